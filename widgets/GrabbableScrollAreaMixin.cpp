/*
 * Scrolls an area by the distance the pointer has travelled. startGrab stores the pointer and
 * slider positions, grabbing computes new slider positions from them, and endGrab restores the
 * cursor the area had at construction, so startGrab has to come first.
 */
#include "GrabbableScrollAreaMixin.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace nuv::velk::gui {

GrabbableScrollAreaMixin::GrabbableScrollAreaMixin(QAbstractScrollArea *area)
    : m_area(area)
    , m_normalCursor(area->cursor())
{ }

void GrabbableScrollAreaMixin::startGrab()
{
    m_grabStartPos = QCursor::pos();
    m_grabStartScrollPos = QPoint(m_area->horizontalScrollBar()->sliderPosition(),
                                  m_area->verticalScrollBar()->sliderPosition());
}

void GrabbableScrollAreaMixin::grabbing()
{
    // Measured from the start rather than the last call: a pointer going from 100 to 80 with the
    // slider at 50 gives 70.
    const QPoint p = QCursor::pos();
    m_area->horizontalScrollBar()->setSliderPosition(m_grabStartPos.x() - p.x()
                                                     + m_grabStartScrollPos.x());
    m_area->verticalScrollBar()->setSliderPosition(m_grabStartPos.y() - p.y()
                                                   + m_grabStartScrollPos.y());
    m_area->setCursor(Qt::OpenHandCursor);
}

void GrabbableScrollAreaMixin::endGrab()
{
    m_area->setCursor(m_normalCursor);
}

} // namespace nuv::velk::gui
