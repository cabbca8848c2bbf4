/*
 * Turns a held mouse button into a stream of horizontal steps and shows the hold by a sunken
 * frame.
 */
#include "MouseTracker.h"

#include <QMouseEvent>

namespace nuv::velk::gui {

MouseTracker::MouseTracker(QWidget *parent)
    : QFrame(parent)
{
    setFrameShadow(QFrame::Raised);
}

void MouseTracker::mousePressEvent(QMouseEvent *event)
{
    m_lastX = qRound(event->localPos().x());
    m_pressing = true;
    setFrameShadow(QFrame::Sunken);
    event->accept();
}

void MouseTracker::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressing) {
        const int x = qRound(event->localPos().x());
        // The step is counted from the previous event, not from the press: pressed at 10, moves to
        // 15 and 12 send 5 and -3.
        Q_EMIT tracking(x - m_lastX);
        m_lastX = x;
    }
    event->accept();
}

void MouseTracker::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressing = false;
    setFrameShadow(QFrame::Raised);
    event->accept();
}

} // namespace nuv::velk::gui
