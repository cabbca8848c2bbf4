/*
 * Connects the compressor and equaliser controls to patch parameters that are looked up by name
 * rather than by number. The controls are bound in initialize, while reloadListItems_Substance
 * fills the shared item table, choosing a short or a long set of frequencies by keyboard model. A
 * stored value has to mean the same frequency in both sets, which is why the long lists carry
 * explicit values.
 */
#include "PatchMasterEffectWidget.h"

#include "EditorPartsDial.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "ui_PatchMasterEffectWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// The name is resolved at run time, so a misspelt one is not caught by the compiler.
unsigned int patchId(const char *name)
{
    return PS::PsUtility::stringToId(PS::PATCH, QString::fromLatin1(name));
}

QStringList names(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromLatin1(t);
    return list;
}

} // namespace

PatchMasterEffectWidget::PatchMasterEffectWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchMasterEffectWidget)
{
    ui->setupUi(this);
}

PatchMasterEffectWidget::~PatchMasterEffectWidget()
{
    delete ui;
}

void PatchMasterEffectWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assign({PS::PATCH, patchId("PATCH_COMP_POSITION")}, names({"Pre EQ", "Post EQ"}));

    const PS::Category patch = PS::PATCH;
    const unsigned int low = patchId("PATCH_MAS_EQ_LOW_FREQ");
    const unsigned int mid1 = patchId("PATCH_MAS_EQ_MID1_FREQ");
    const unsigned int mid2 = patchId("PATCH_MAS_EQ_MID2_FREQ");
    const unsigned int high = patchId("PATCH_MAS_EQ_HIGH_FREQ");
    const auto *model = lodge::data::KeyboardInfo::sm_nowKeyboard;
    // With no current keyboard the short lists are used.
    if (model && model->hasExtendedEqFrequencies()) {
        // Ascending frequency; the frequencies of the short lists keep their values there,
        // the added ones follow them.
        table.assign({patch, low},
                     names({"50Hz", "63Hz", "80Hz", "100Hz", "125Hz", "160Hz", "200Hz", "250Hz",
                            "315Hz", "400Hz", "500Hz", "630Hz", "800Hz"}),
                     {3, 4, 5, 6, 7, 8, 0, 9, 10, 1, 11, 12, 2});
        const QStringList midNames = names({"100Hz",  "125Hz",  "160Hz",  "200Hz",  "250Hz",
                                            "315Hz",  "400Hz",  "500Hz",  "630Hz",  "800Hz",
                                            "1.0kHz", "1.3kHz", "1.6kHz", "2.0kHz", "2.5kHz",
                                            "3.2kHz", "4.0kHz", "5.0kHz", "6.3kHz", "8.0kHz"});
        // One value per name, in the same order: 100Hz to 800Hz take 8 to 17, 1.0kHz to 5.0kHz
        // keep 0 to 7 from the short list, and 6.3kHz and 8.0kHz take 18 and 19. Reordering one
        // list without the other would tie a text to the value of a different frequency.
        const QList<unsigned int> midValues {8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                             0, 1, 2,  3,  4,  5,  6,  7,  18, 19};
        table.assign({patch, mid1}, midNames, midValues);
        table.assign({patch, mid2}, midNames, midValues);
        // Here 6.0kHz, 8.0kHz and 10kHz keep 0, 1 and 2; the five lower ones take 3 to 7 and the
        // two higher ones 8 and 9.
        table.assign({patch, high},
                     names({"2.0kHz", "2.5kHz", "3.2kHz", "4.0kHz", "5.0kHz", "6.0kHz", "8.0kHz",
                            "10kHz", "13kHz", "16kHz"}),
                     {3, 4, 5, 6, 7, 0, 1, 2, 8, 9});
    } else {
        // These lists give no values, so an item stands for its position: 200Hz is 0, 400Hz is 1
        // and 800Hz is 2, the values the long list above repeats for the same texts.
        table.assign({patch, low}, names({"200Hz", "400Hz", "800Hz"}));
        const QStringList midNames = names({"1.0kHz", "1.3kHz", "1.6kHz", "2.0kHz", "2.5kHz",
                                            "3.2kHz", "4.0kHz", "5.0kHz"});
        table.assign({patch, mid1}, midNames);
        table.assign({patch, mid2}, midNames);
        table.assign({patch, high}, names({"6.0kHz", "8.0kHz", "10.0kHz"}));
    }
}

void PatchMasterEffectWidget::initialize()
{
    const struct {
        EditorPartsMixin *parts;
        const char *key;
    } bindings[] = {
            {ui->comAttack, "PATCH_MAS_LIM_ATTACK"},
            {ui->comLevel, "PATCH_MAS_LIM_LEVEL"},
            {ui->comRatio, "PATCH_MAS_LIM_RATIO"},
            {ui->comThreshold, "PATCH_MAS_LIM_THRESHOLD"},
            {ui->comRelease, "PATCH_MAS_LIM_RELEASE"},
            {ui->comPosition, "PATCH_COMP_POSITION"},
            {ui->EQLowGain, "PATCH_MAS_EQ_LOW_GAIN"},
            {ui->EQMid1Gain, "PATCH_MAS_EQ_MID1_GAIN"},
            {ui->EQMid2Gain, "PATCH_MAS_EQ_MID2_GAIN"},
            {ui->EQHighGain, "PATCH_MAS_EQ_HIGH_GAIN"},
            {ui->EQInputLevel, "PATCH_MAS_EQ_INPUT"},
            {ui->EQOutputLevel, "PATCH_MAS_EQ_OUTPUT"},
            {ui->EQLowFrequency, "PATCH_MAS_EQ_LOW_FREQ"},
            {ui->EQMid1Frequency, "PATCH_MAS_EQ_MID1_FREQ"},
            {ui->EQMid2Frequency, "PATCH_MAS_EQ_MID2_FREQ"},
            {ui->EQHighFrequency, "PATCH_MAS_EQ_HIGH_FREQ"},
    };
    // The block is empty because these parameters exist once per setting, unlike the zone
    // controls, whose block is the zone number.
    for (const auto &b : bindings)
        setupParts(b.parts, patchId(b.key), {}, 0);
}

} // namespace nuv::velk::gui
