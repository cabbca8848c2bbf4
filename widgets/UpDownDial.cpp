/*
 * Turns vertical mouse travel and wheel turns into dial values; a left press sets the base that
 * later moves are measured from.
 */
#include "UpDownDial.h"
#include "WheelDelta.h"

#include <QMouseEvent>
#include <climits>

namespace nuv {

UpDownDial::UpDownDial(QWidget *parent)
    : QDial(parent)
{ }

void UpDownDial::updateBase(int y)
{
    m_dragBasePosition = y;
    m_dragBaseValue = value();
}

void UpDownDial::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setSliderDown(true);
    m_pressPosition = qRound(event->localPos().y());
    updateBase(m_pressPosition);
}

void UpDownDial::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setSliderDown(false);
}

void UpDownDial::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown())
        return;
    const int y = qRound(event->localPos().y());
    // With a move step of 0.5 and a base value of 64, ten pixels up give 64 + 5 = 69; measuring
    // from the base keeps the fractions that single-pixel moves would lose.
    const double target = m_dragBaseValue - (y - m_dragBasePosition) * m_moveStep;
    // Converting a double outside int's range is undefined, so it is bounded first.
    const int v = static_cast<int>(qBound(double(INT_MIN), target, double(INT_MAX)));
    setValue(v);
    // Re-anchor at the ends so that turning back acts with the first pixel.
    if (v < minimum() || v > maximum())
        updateBase(y);
}

void UpDownDial::wheelEvent(QWheelEvent *event)
{
    setValue(wheelDelta(event) < 0 ? value() - m_wheelStep : value() + m_wheelStep);
    event->accept();
}

} // namespace nuv
