#pragma once

#include <QCursor>
#include <QPoint>

class QAbstractScrollArea;

namespace nuv::velk::gui {

// Drag-to-scroll for any scroll area: the content follows the pointer from where the
// drag started. Its user decides which button and which events make a drag.
class GrabbableScrollAreaMixin
{
public:
    explicit GrabbableScrollAreaMixin(QAbstractScrollArea *area);

    void startGrab();
    void grabbing();
    void endGrab();

private:
    QAbstractScrollArea *m_area;
    QPoint m_grabStartPos;
    QPoint m_grabStartScrollPos;
    QCursor m_normalCursor;
};

} // namespace nuv::velk::gui
