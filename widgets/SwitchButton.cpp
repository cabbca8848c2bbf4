/*
 * Keeps one of two states, paints its pixmap stretched over the widget and changes state from
 * setState or a mouse press, both through the same signals.
 */
#include "SwitchButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace nuv {

SwitchButton::SwitchButton(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void SwitchButton::setPixmaps(const QPixmap &side1, const QPixmap &side2)
{
    m_side1Pixmap = side1;
    m_side2Pixmap = side2;
    update();
}

void SwitchButton::setState(State state)
{
    // A repeat of the current state ends here, so two switches wired to each other don't signal
    // back and forth.
    if (state == m_state)
        return;
    m_state = state;
    if (state == Side2)
        Q_EMIT side2Pushed();
    else if (state == Side1)
        Q_EMIT side1Pushed();
    Q_EMIT stateChanged(m_state);
    update();
}

void SwitchButton::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const QPixmap *pixmap = nullptr;
    if (m_state == Side2)
        pixmap = &m_side2Pixmap;
    else if (m_state == Side1)
        pixmap = &m_side1Pixmap;
    if (!pixmap || pixmap->isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), *pixmap, pixmap->rect());
}

void SwitchButton::mousePressEvent(QMouseEvent *event)
{
    State pressed;
    // Vertical puts side 1 at the bottom: at height 40, y = 20 gives Side2 and y = 21 gives Side1.
    if (m_orientation == Qt::Horizontal)
        pressed = qRound(event->localPos().x()) <= width() / 2 ? Side1 : Side2;
    else if (m_orientation == Qt::Vertical)
        pressed = qRound(event->localPos().y()) <= height() / 2 ? Side2 : Side1;
    else
        return;
    setState(pressed);
}

} // namespace nuv
