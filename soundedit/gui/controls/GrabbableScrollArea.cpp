/*
 * Scrolls the page while the right button drags, whether the drag starts on the background or on a
 * control. Events arrive through the area's own mouse handlers or through the event filter on its
 * descendants, and both lead to the same press, move and release methods. m_pressed lets moves
 * count as a drag, and m_moved tells a drag from a plain click until the queued
 * afterMouseRelease() clears it.
 */
#include "GrabbableScrollArea.h"

#include "EditorPartsMixin.h"

#include <QMouseEvent>

namespace nuv::velk::gui {

GrabbableScrollArea::GrabbableScrollArea(QWidget *parent)
    : QScrollArea(parent)
    , GrabbableScrollAreaMixin(this)
{
    // Queued, so that the release and a context-menu event right after a drag are still
    // seen as part of the drag.
    connect(this, SIGNAL(afterMouseRelease()), this, SLOT(onAfterMouseRelease()),
            Qt::QueuedConnection);
    setBackgroundRole(QPalette::Light);
}

void GrabbableScrollArea::updateEventFilters()
{
    updateEventFilters(this);
}

// Walks the whole tree below the widget. Widgets added later are not covered until this runs
// again.
void GrabbableScrollArea::updateEventFilters(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            w->installEventFilter(this);
            updateEventFilters(w);
        }
        // A control's context menu request ends the grab, so that later moves no longer scroll.
        if (EditorPartsMixin *parts = EditorPartsMixin::fromObject(child))
            connect(parts->asWidget(), SIGNAL(customContextMenuRequested(QPoint)), this,
                    SLOT(onMouseRelease()));
    }
}

void GrabbableScrollArea::onMousePress()
{
    startGrab();
    m_pressed = true;
}

void GrabbableScrollArea::onMouseMove()
{
    grabbing();
    m_moved = true;
}

void GrabbableScrollArea::onMouseRelease()
{
    m_pressed = false;
    endGrab();
    Q_EMIT afterMouseRelease();
}

void GrabbableScrollArea::onAfterMouseRelease()
{
    m_moved = false;
}

void GrabbableScrollArea::mousePressEvent(QMouseEvent *event)
{
    QScrollArea::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        onMousePress();
}

void GrabbableScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    QScrollArea::mouseMoveEvent(event);
    if (m_pressed)
        onMouseMove();
}

void GrabbableScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollArea::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        onMouseRelease();
}

bool GrabbableScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            onMousePress();
        break;
    case QEvent::MouseMove:
        if (m_pressed)
            onMouseMove();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            onMouseRelease();
        // m_moved is still true here because its reset is queued; a release that ends a drag is
        // swallowed, a plain right click passes on to the control.
        if (m_moved)
            return true;
        break;
    case QEvent::ContextMenu:
        if (m_moved)
            return true;
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace nuv::velk::gui
