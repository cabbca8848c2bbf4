/*
 * Builds one zone row from its form, keeps the zone index it was given, and deletes the form
 * object on destruction.
 */
#include "ParameterEditorHomeZoneWidget.h"

#include "ui_ParameterEditorHomeZoneWidget.h"

namespace nuv::rula::gui {

ParameterEditorHomeZoneWidget::ParameterEditorHomeZoneWidget(int zone, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ParameterEditorHomeZoneWidget)
    , m_zone(zone)
{
    ui->setupUi(this);
}

ParameterEditorHomeZoneWidget::~ParameterEditorHomeZoneWidget()
{
    delete ui;
}

} // namespace nuv::rula::gui
