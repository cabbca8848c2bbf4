#pragma once

#include <QWheelEvent>
#include <cstdlib>

namespace nuv {

// The wheel's dominant axis, as one signed number: the controls step by its sign only.
inline int wheelDelta(const QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    return std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
}

} // namespace nuv
