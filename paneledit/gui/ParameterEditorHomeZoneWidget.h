#pragma once

#include <QWidget>

class Ui_ParameterEditorHomeZoneWidget;

namespace nuv::rula::gui {

// One zone row of the home page.
class ParameterEditorHomeZoneWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ParameterEditorHomeZoneWidget(int zone, QWidget *parent = nullptr);
    ~ParameterEditorHomeZoneWidget() override;

    Ui_ParameterEditorHomeZoneWidget *ui;

private:
    int m_zone;
};

} // namespace nuv::rula::gui
