/*
 * Binds the master strip's volume and pan controls to their two patch parameters, with an empty
 * block because neither value belongs to a single part.
 */
#include "MixerMasterUnitWidget.h"

#include "ui_MixerMasterUnitWidget.h"

namespace nuv::velk::gui {

MixerMasterUnitWidget::MixerMasterUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_MixerMasterUnitWidget)
{
    ui->setupUi(this);
}

MixerMasterUnitWidget::~MixerMasterUnitWidget()
{
    delete ui;
}

void MixerMasterUnitWidget::initialize()
{
    setupParts(ui->volume, 3, {}, 0); // PATCH_MASTER_VOLUME
    setupParts(ui->pan, 4, {}, 0); // PATCH_MASTER_PAN
}

} // namespace nuv::velk::gui
