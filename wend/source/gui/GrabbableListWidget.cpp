/*
 * Passes mouse events to the base list first and then to the grab mixin, so a right-button drag
 * scrolls the list.
 */
#include "GrabbableListWidget.h"

#include <QMouseEvent>

namespace nuv::lodge::gui {

GrabbableListWidget::GrabbableListWidget(QWidget *parent)
    : QListWidget(parent)
    , GrabbableScrollAreaMixin(this)
{ }

void GrabbableListWidget::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    if (event->buttons() == Qt::RightButton)
        startGrab();
}

void GrabbableListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    // At a release buttons() no longer holds the button let go, so button() is asked.
    if (event->button() == Qt::RightButton)
        endGrab();
}

void GrabbableListWidget::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    if (event->buttons() == Qt::RightButton)
        grabbing();
}

} // namespace nuv::lodge::gui
