/*
 * Edits one pedal: two assignments shown one at a time, plus rates and a mode that belong to the
 * pedal as a whole. It follows the knob and slider editor closely and borrows its target list,
 * panel switching and button styles, so a change there shows up here too. Item tables are filled
 * by reloadListItems_Substance, parts are bound in initialize, and a change of target goes on to
 * resetByPrevTarget.
 */
#include "PatchCommonPedalEditWidget.h"

#include "EditorPartsDial.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PatchCommonControllerFunction.h"
#include "PatchCommonKnobSliEditWidget.h"
#include "PatchCommonUnitWidget.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "ui_PatchCommonPedalEditWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

unsigned int patchId(const char *name)
{
    return PS::PsUtility::stringToId(PS::PATCH, QString::fromLatin1(name));
}

} // namespace

PatchCommonPedalEditWidget::PatchCommonPedalEditWidget(PatchCommonUnitWidget *owner, int pedalIndex)
    : EditorWidgetBase(owner)
    , ui(new Ui_PatchCommonPedalEditWidget)
    , m_pedalIndex(pedalIndex)
{
    ui->setupUi(this);
    // The int is the button's id, set in initialize to the assignment number.
    connect(ui->buttonGroup, SIGNAL(buttonClicked(int)), this, SLOT(setAssignId(int)));
}

PatchCommonPedalEditWidget::~PatchCommonPedalEditWidget()
{
    // The form's widgets belong to this widget through Qt's parent chain; the struct that points
    // to them does not.
    delete ui;
}

void PatchCommonPedalEditWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assign({PS::PATCH, patchId("PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_DATATYPE")},
                 {QStringLiteral("MSB"), QStringLiteral("LSB")});
    const auto *model = lodge::data::KeyboardInfo::sm_nowKeyboard;
    // A pedal drives no pedal rates; it starts and stops the players instead.
    auto targets = PatchCommonKnobSliEditWidget::targetListBase(model
                                                                && model->hasExtendedAssignTargets());
    const char *const players[] = {"Arp HoldOn/Off", "Song Str/Stp", "Phrase Str/Stp",
                                   "Audio Str/Stp"};
    for (unsigned int i = 0; i < 4; ++i) {
        targets.names << QString::fromLatin1(players[i]);
        // Gives 172 to 175, directly after the knob page's 168 to 171, so that the two pages' own
        // entries do not share numbers.
        targets.values << 172 + i;
    }
    // Names and values have to stay the same length, which is why the loop above appends to both.
    table.assign({PS::PATCH, patchId("PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_PARAM")}, targets.names,
                 targets.values);
    table.assign({PS::PATCH, patchId("PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_ADDITIONAL_PEDAL_TOGGLE_FLAG")},
                 {QStringLiteral("Momentary"), QStringLiteral("Toggle")});
}

void PatchCommonPedalEditWidget::initialize()
{
    // The ids double as assignment numbers and as the values showAssignment accepts.
    ui->buttonGroup->setId(ui->pushButton_1, 0);
    ui->buttonGroup->setId(ui->pushButton_2, 1);
    m_assignId = 0;
    PatchCommonKnobSliEditWidget::showAssignment(0, ui->pushButton_1, ui->pushButton_2,
                                                 ui->targetwidget1, ui->targetwidget2, true);

    // The pedal's index leads every block below: {pedal, a} for one assignment's parameters,
    // {pedal} alone for the rates, which the pedal holds once.
    const ushort pedal = ushort(m_pedalIndex);
    const struct {
        EditorPartsMixin *parts[2];
        const char *key;
    } bindings[] = {
            {{ui->Target, ui->Target2}, "PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_PARAM"},
            {{ui->MSB, ui->MSB2}, "PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_MSB"},
            {{ui->LSB, ui->LSB2}, "PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_LSB"},
            {{ui->SendData, ui->SendData2}, "PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_DATATYPE"},
            {{ui->maxValue, ui->maxValue2}, "PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_MAX"},
            {{ui->minValue, ui->minValue2}, "PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_MIN"},
    };
    // Column a of the table goes with assignment a: Target edits {pedal, 0} and Target2 edits
    // {pedal, 1}.
    for (unsigned short a = 0; a < 2; ++a)
        for (const auto &b : bindings)
            setupParts(b.parts[a], patchId(b.key), {pedal, a}, 0);
    setupParts(ui->onRate, patchId("PATCH_ETC_PEDAL_ON_RATE"), {pedal}, 0);
    setupParts(ui->offRate, patchId("PATCH_ETC_PEDAL_OFF_RATE"), {pedal}, 0);
    // The mode row stands for the whole pedal, but the keyboard keeps one flag per
    // assignment: the row edits the first assignment's, the one stored flag it can show.
    setupParts(ui->toggleMode,
               patchId("PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_ADDITIONAL_PEDAL_TOGGLE_FLAG"),
               {pedal, 0}, 0);
    const auto *model = lodge::data::KeyboardInfo::sm_nowKeyboard;
    // Hides the row after its part has been bound, so the binding is the same on every model and
    // the difference is in what is shown.
    if (!model || !model->hasPedalExtraPart())
        ui->toggleModeWidget->hide();
    ui->groupBox->setTitle(QStringLiteral("Pedal %1").arg(m_pedalIndex + 1));
}

void PatchCommonPedalEditWidget::setAssignId(int id)
{
    // Kept for changeParameterEdit, which shows this assignment's panel again.
    m_assignId = id;
    PatchCommonKnobSliEditWidget::showAssignment(id, ui->pushButton_1, ui->pushButton_2,
                                                 ui->targetwidget1, ui->targetwidget2, true);
}

void PatchCommonPedalEditWidget::changeParameterEdit()
{
    // Passing false keeps the button styles as they are; just the panels are set again.
    PatchCommonKnobSliEditWidget::showAssignment(m_assignId, ui->pushButton_1, ui->pushButton_2,
                                                 ui->targetwidget1, ui->targetwidget2, false);
}

void PatchCommonPedalEditWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // The new value goes to the base class first, while the part's last value still names the old
    // target for the reset below.
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
    EditorPartsMixin *target = parts == ui->Target ? static_cast<EditorPartsMixin *>(ui->Target)
            : parts == ui->Target2                 ? ui->Target2
                                                   : nullptr;
    // A reset concerns the two target parts; other edits end here.
    if (!target)
        return;
    // Each pedal has its own parameter that says in which zones it acts: index 0 reads PEDAL1,
    // index 1 reads PEDAL2. Another index would be edited without any reset.
    if (m_pedalIndex == 0)
        PatchCommonControllerFunction::resetByPrevTarget(this, target,
                                                         patchId("PATCH_ETC_ZONE_PEDAL1_ENABLE"));
    else if (m_pedalIndex == 1)
        PatchCommonControllerFunction::resetByPrevTarget(this, target,
                                                         patchId("PATCH_ETC_ZONE_PEDAL2_ENABLE"));
}

} // namespace nuv::velk::gui
