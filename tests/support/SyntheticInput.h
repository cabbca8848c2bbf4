#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

// Mouse input delivered straight to a widget, with the buttons that are held during the
// event spelled out (QTest's mouse moves carry no buttons).
namespace SyntheticInput {

inline bool mouse(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                  Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

inline bool press(QWidget *widget, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
{
    return mouse(widget, QEvent::MouseButtonPress, pos, button, button);
}

inline bool move(QWidget *widget, const QPointF &pos, Qt::MouseButtons held = Qt::LeftButton)
{
    return mouse(widget, QEvent::MouseMove, pos, Qt::NoButton, held);
}

inline bool release(QWidget *widget, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
{
    return mouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// One wheel notch (120 eighths of a degree) per unit of `notches`; 0 sends a zero delta.
inline bool wheel(QWidget *widget, int notches, const QPointF &pos = QPointF(2, 2))
{
    QWheelEvent event(pos, widget->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace SyntheticInput
