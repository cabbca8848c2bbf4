#pragma once

#include "GrabbableScrollAreaMixin.h"

#include <QListWidget>

namespace nuv::lodge::gui {

// A list that scrolls when dragged with the right mouse button.
class GrabbableListWidget : public QListWidget, public velk::gui::GrabbableScrollAreaMixin
{
    Q_OBJECT

public:
    explicit GrabbableListWidget(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace nuv::lodge::gui
