#pragma once

#include "GrabbableScrollAreaMixin.h"

#include <QScrollArea>

namespace nuv::velk::gui {

// The scroll area of the editor pages: a right-button drag anywhere inside, on the
// background or on a control, scrolls the page and opens no context menu.
class GrabbableScrollArea : public QScrollArea, public GrabbableScrollAreaMixin
{
    Q_OBJECT
public:
    explicit GrabbableScrollArea(QWidget *parent = nullptr);

    void onMousePress();
    void onMouseMove();
    // Called once the content is built, so that drags on the controls scroll the page.
    void updateEventFilters();
    void updateEventFilters(QWidget *widget);

    bool isPressed() const { return m_pressed; }
    bool isMoved() const { return m_moved; }

Q_SIGNALS:
    void afterMouseRelease();

public Q_SLOTS:
    void onAfterMouseRelease();
    void onMouseRelease();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_pressed = false;
    bool m_moved = false;
};

} // namespace nuv::velk::gui
