/*
 * Edits the two assignments of a knob, a slider or the modulation wheel, with one class serving
 * all three by choosing parameter names and block indexes from the controller type.
 * reloadListItems_Substance fills the shared item tables, initialize binds the form's parts to
 * parameters, and setPsDataValueFromParts handles each edit and neutralises the old target. The
 * target list, button styles and panel switching are static because the pedal editor uses them as
 * well.
 */
#include "PatchCommonKnobSliEditWidget.h"

#include "ControlChangeNumberName.h"
#include "EditorPartsDial.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PatchCommonControllerFunction.h"
#include "PatchCommonUnitWidget.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "ui_PatchCommonKnobSliEditWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

unsigned int patchId(const QString &name)
{
    return PS::PsUtility::stringToId(PS::PATCH, name);
}

// The parameter name stem of each controller type's assignments.
QString assignablePrefix(PatchCommonKnobSliEditWidget::ControllerType type)
{
    // The stem is completed with PARAM, MSB, LSB, DATATYPE, MAX or MIN; a type outside the enum
    // gives an empty stem.
    switch (type) {
    case PatchCommonKnobSliEditWidget::Knob:
        return QStringLiteral("PATCH_ETC_KNOB_ASSIGNABLE_");
    case PatchCommonKnobSliEditWidget::Slider:
        return QStringLiteral("PATCH_ETC_SLIDER_ASSIGNABLE_");
    case PatchCommonKnobSliEditWidget::Modulation:
        return QStringLiteral("PATCH_ETC_MODULATION_ASSIGNABLE_");
    }
    return {};
}

} // namespace

const QString &PatchCommonKnobSliEditWidget::selectedButtonStyleSheet()
{
    static const QString sheet = QStringLiteral(
            "QPushButton {     border: 1px solid gray;     border-radius: 1px;     "
            "background-color: #C8D5FF;     color: black;     font: bold;}"
            "QPushButton::hover {     border: 1px solid gray;     border-radius: 1px;     "
            "background-color: #D8E5FF;     color: black;     font: bold;}");
    return sheet;
}

const QString &PatchCommonKnobSliEditWidget::normalButtonStyleSheet()
{
    static const QString sheet = QStringLiteral(
            "QPushButton {     border: 1px solid gray;     border-radius: 1px;     "
            "background-color: #A9A9A9;     color: black;}"
            "QPushButton::hover {     border: 1px solid gray;     border-radius: 1px;     "
            "background-color: #B9B9B9;     color: black;     font: bold;}");
    return sheet;
}

PatchCommonKnobSliEditWidget::TargetList PatchCommonKnobSliEditWidget::targetListBase(bool extended)
{
    // The two lists run in parallel: names[i] is shown and values[i] is stored. List order is
    // display order and not value order, so an entry may be moved, but its value must stay as it
    // is.
    TargetList list;
    auto add = [&list](const QString &name, unsigned int value) {
        list.names << name;
        list.values << value;
    };
    // Six entries, one per layer, from a printf pattern.
    auto addLayers = [&add](const char *pattern, unsigned int first) {
        // Layer n gets first + n - 1: with first = 110 the six layers take 110 to 115, and the
        // next block starts at 116. The pattern must hold exactly one integer conversion.
        for (int layer = 1; layer <= 6; ++layer)
            add(QString::asprintf(pattern, layer), first + unsigned(layer - 1));
    };
    add(QStringLiteral("No Assign"), 0);
    // Control change n is stored as n + 1, because 0 means no assignment; hold, control change 64,
    // is 65. resetByPrevTarget relies on this shift. The fixed values resume at 99, so the name
    // list may hold at most 98 entries before values collide.
    const QStringList ccs = data::ControlChangeNumberName::get(data::ControlChangeNumberName::TwoDigits);
    for (int cc = 0; cc < ccs.size(); ++cc)
        add(ccs.at(cc), unsigned(cc) + 1);
    add(QStringLiteral("NRPN"), 99);
    add(QStringLiteral("RPN"), 100);
    add(QStringLiteral("Ch Pressure"), 101);
    // The extended targets came later and carry values after the rest, though they are
    // shown beside their kin.
    if (extended)
        add(QStringLiteral("Zone On/Off"), 176);
    const char *const general[] = {"Tempo",        "EQ Low Gain",  "EQ Mid1 Gain",
                                   "EQ Mid2 Gain", "EQ High Gain", "DSP Bypass"};
    for (unsigned int i = 0; i < 6; ++i)
        add(QString::fromLatin1(general[i]), 102 + i);
    // The extended values run from 176 to 185, above the 168 to 175 that the knob, slider and
    // pedal pages append for themselves.
    if (extended) {
        add(QStringLiteral("SysFx Bypass"), 177);
        add(QStringLiteral("MasFx Bypass"), 178);
    }
    add(QStringLiteral("Ext.Volume"), 108);
    if (extended)
        add(QStringLiteral("Audio Volume"), 179);
    add(QStringLiteral("Layer Detune"), 109);
    if (extended)
        addLayers("Layer%3d On/Off", 180);
    addLayers("Layer%3d Vol", 110);
    addLayers("Layer%3d Pan", 116);
    addLayers("Layer%3dOctShift", 122);
    addLayers("Layer%3dDSPOnOff", 128);
    addLayers("Layer%3dLfoPitch", 134);
    addLayers("Layer%3dLfoFiltr", 140);
    addLayers("Layer%3d Lfo Amp", 146);
    // Takes 152 to 167, so the entries that callers append start at 168.
    for (int n = 1; n <= 16; ++n)
        add(QString::asprintf("DSP Param%3d", n), 152 + unsigned(n - 1));
    return list;
}

PatchCommonKnobSliEditWidget::PatchCommonKnobSliEditWidget(PatchCommonUnitWidget *owner, int index,
                                                           ControllerType type)
    : EditorWidgetBase(owner)
    , ui(new Ui_PatchCommonKnobSliEditWidget)
    , m_index(index)
    , m_type(type)
{
    ui->setupUi(this);
    // buttonClicked(int) delivers the ids that initialize gives the buttons, which are also the
    // assignment numbers.
    connect(ui->buttonGroup, SIGNAL(buttonClicked(int)), this, SLOT(setAssignId(int)));
}

PatchCommonKnobSliEditWidget::~PatchCommonKnobSliEditWidget()
{
    // Frees just the struct of pointers; the widgets are children of this widget and go with it.
    delete ui;
}

void PatchCommonKnobSliEditWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    const QStringList sendData {QStringLiteral("MSB"), QStringLiteral("LSB")};
    const auto *model = lodge::data::KeyboardInfo::sm_nowKeyboard;
    // With no keyboard model known, the list leaves the extended targets out.
    TargetList targets = targetListBase(model && model->hasExtendedAssignTargets());
    const char *const pedalRates[] = {"Pedal1 On Rate", "Pedal1 OffRate", "Pedal2 On Rate",
                                      "Pedal2 OffRate"};
    for (unsigned int i = 0; i < 4; ++i) {
        targets.names << QString::fromLatin1(pedalRates[i]);
        // Gives 168 to 171; the pedal page uses 172 to 175 for its own additions, so a number
        // means the same target on both pages.
        targets.values << 168 + i;
    }
    // The tables are keyed by parameter and not by editor, so one call covers all three controller
    // types, whatever type this editor has.
    for (ControllerType type : {Knob, Slider, Modulation}) {
        const QString prefix = assignablePrefix(type);
        table.assign({PS::PATCH, patchId(prefix + QStringLiteral("DATATYPE"))}, sendData);
        // The values are passed explicitly because an item's position does not give its value: the
        // extended targets sit in the middle of the list with numbers above 175.
        table.assign({PS::PATCH, patchId(prefix + QStringLiteral("PARAM"))}, targets.names,
                     targets.values);
    }
}

void PatchCommonKnobSliEditWidget::initialize()
{
    // Ids 0 and 1 must be set here, since a button group numbers its buttons with negative ids by
    // default and showAssignment ignores those.
    ui->buttonGroup->setId(ui->pushButton_1, 0);
    ui->buttonGroup->setId(ui->pushButton_2, 1);
    m_assignId = 0;
    showAssignment(0, ui->pushButton_1, ui->pushButton_2, ui->parameter1, ui->parameter2, true);
    switch (m_type) {
    case Knob:
        ui->groupBox->setTitle(QStringLiteral("Knob %1").arg(m_index + 1));
        break;
    case Slider:
        ui->groupBox->setTitle(QStringLiteral("Slider %1").arg(m_index + 1));
        break;
    case Modulation:
        ui->groupBox->setTitle(QStringLiteral("Modulation"));
        break;
    default:
        // Leaves before the binding below, which would otherwise look up names without a stem.
        return;
    }
    const QString prefix = assignablePrefix(m_type);
    const struct {
        EditorPartsMixin *parts[2];
        const char *value;
    } bindings[] = {
            {{ui->Target, ui->Target_2}, "PARAM"},  {{ui->MSB, ui->MSB_2}, "MSB"},
            {{ui->LSB, ui->LSB_2}, "LSB"},          {{ui->SendData, ui->SendData_2}, "DATATYPE"},
            {{ui->Max, ui->Max_2}, "MAX"},          {{ui->Min, ui->Min_2}, "MIN"},
    };
    // The block addresses one stored assignment: the second one of slider 3 is {2, 1}, the wheel's
    // second one is {1}.
    for (unsigned short a = 0; a < 2; ++a) {
        // The modulation wheel is one controller: its assignment alone is the block.
        const Block block = m_type == Modulation ? Block {a} : Block {ushort(m_index), a};
        for (const auto &b : bindings)
            setupParts(b.parts[a], patchId(prefix + QString::fromLatin1(b.value)), block, 0);
    }
    changeParameterEdit();
}

void PatchCommonKnobSliEditWidget::showAssignment(int id, QAbstractButton *first,
                                                  QAbstractButton *second, QWidget *firstPanel,
                                                  QWidget *secondPanel, bool restyle)
{
    // Without this check an id such as -1 would hide both panels.
    if (id != 0 && id != 1)
        return;
    if (restyle) {
        first->setStyleSheet(id == 0 ? selectedButtonStyleSheet() : normalButtonStyleSheet());
        second->setStyleSheet(id == 1 ? selectedButtonStyleSheet() : normalButtonStyleSheet());
    }
    firstPanel->setVisible(id == 0);
    secondPanel->setVisible(id == 1);
}

void PatchCommonKnobSliEditWidget::setAssignId(int id)
{
    // Remembered so that changeParameterEdit can show the same panel again.
    m_assignId = id;
    showAssignment(id, ui->pushButton_1, ui->pushButton_2, ui->parameter1, ui->parameter2, true);
}

void PatchCommonKnobSliEditWidget::changeParameterEdit()
{
    // Restores the panels' visibility for the current assignment and leaves the button styles
    // alone.
    showAssignment(m_assignId, ui->pushButton_1, ui->pushButton_2, ui->parameter1, ui->parameter2,
                   false);
}

void PatchCommonKnobSliEditWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // The base class handles the new value first. The reset below works from the part's last
    // value, which must still be the old target at this point.
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
    EditorPartsMixin *target = parts == ui->Target ? static_cast<EditorPartsMixin *>(ui->Target)
            : parts == ui->Target_2                ? ui->Target_2
                                                   : nullptr;
    // Edits of the other parts, such as MSB or Max, leave the target alone and need no reset.
    if (!target)
        return;
    // Picks the parameter that tells, per zone, whether this controller acts there. The names
    // count from 1 while m_index counts from 0, so slider index 2 reads
    // PATCH_ETC_ZONE_SLIDER3_ENABLE. The bounds match the six sliders and four knobs that the
    // Common tab creates; an index outside them ends without a reset.
    unsigned int enableId = 0;
    if (m_type == Modulation)
        enableId = patchId(QStringLiteral("PATCH_ETC_ZONE_WHEEL_ENABLE"));
    else if (m_type == Slider && m_index >= 0 && m_index < 6)
        enableId = patchId(QStringLiteral("PATCH_ETC_ZONE_SLIDER%1_ENABLE").arg(m_index + 1));
    else if (m_type == Knob && m_index >= 0 && m_index < 4)
        enableId = patchId(QStringLiteral("PATCH_ETC_ZONE_KNOB%1_ENABLE").arg(m_index + 1));
    else
        return;
    PatchCommonControllerFunction::resetByPrevTarget(this, target, enableId);
}

} // namespace nuv::velk::gui
