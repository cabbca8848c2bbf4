/*
 * Fills the form's zone area with a column of four zone rows and turns clicks on two buttons into
 * emitEditorTab() signals carrying a tab number. The constructor builds only the form; the rows
 * appear when initialize() runs.
 */
#include "ParameterEditorHomeWidget.h"

#include "ParameterEditorHomeZoneWidget.h"
#include "ui_ParameterEditorHomeWidget.h"

#include <QVBoxLayout>

namespace nuv::rula::gui {

namespace {
// Editor tabs the home page asks for.
constexpr uint MixerTab = 5;
constexpr uint SettingTab = 6;
constexpr int ZoneCount = 4;
} // namespace

ParameterEditorHomeWidget::ParameterEditorHomeWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ParameterEditorHomeWidget)
{
    ui->setupUi(this);
}

ParameterEditorHomeWidget::~ParameterEditorHomeWidget()
{
    delete ui;
}

// Must run once: setLayout() does not replace a layout already installed, so the rows of a second
// call would stay unplaced.
void ParameterEditorHomeWidget::initialize()
{
    auto *layout = new QVBoxLayout;
    for (int zone = 0; zone < ZoneCount; ++zone)
        layout->addWidget(new ParameterEditorHomeZoneWidget(zone, this));
    ui->zoneWidget->setLayout(layout);
    ui->zoneWidget->setContentsMargins(0, 0, 0, 0);
}

void ParameterEditorHomeWidget::on_mixerButton_clicked()
{
    Q_EMIT emitEditorTab(MixerTab);
}

void ParameterEditorHomeWidget::on_settingButton_clicked()
{
    Q_EMIT emitEditorTab(SettingTab);
}

void ParameterEditorHomeWidget::on_zoneEditButton_clicked() { }

void ParameterEditorHomeWidget::on_systemEffectButton_clicked() { }

void ParameterEditorHomeWidget::on_masterEffectButton_clicked() { }

} // namespace nuv::rula::gui
