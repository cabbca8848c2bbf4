/*
 * Binds the four knob target lists of a stage setting to one parameter, told apart by block.
 */
#include "PatchEtcControllerUnitWidget.h"

#include "ui_PatchEtcControllerUnitWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {
constexpr unsigned int KnobAssignableParamId = 255;
}

PatchEtcControllerUnitWidget::PatchEtcControllerUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchEtcControllerUnitWidget)
{
    ui->setupUi(this);
}

PatchEtcControllerUnitWidget::~PatchEtcControllerUnitWidget()
{
    delete ui;
}

PS::Category PatchEtcControllerUnitWidget::category() const
{
    return PS::PATCH;
}

void PatchEtcControllerUnitWidget::initialize()
{
    // The layout keeps two assignments per knob; each list edits the knob's first one.
    const QList<EditorPartsMixin *> targets {ui->knob1Target, ui->knob2Target, ui->knob3Target,
                                             ui->knob4Target};
    // The position in targets becomes the first block number, so the order of that list matters:
    // knob3Target sits at position 2 and edits block {2, 0}.
    for (int knob = 0; knob < targets.size(); ++knob)
        setupParts(targets[knob], KnobAssignableParamId,
                   {static_cast<unsigned short>(knob), 0}, 0);
}

} // namespace nuv::velk::gui
