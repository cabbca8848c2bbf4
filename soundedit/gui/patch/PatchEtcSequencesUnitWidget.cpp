/*
 * Edits the tempo, keeps two key range pairs in order and converts between a flat list index and a
 * preset or user area for the data-select operations. In the flat index the preset areas come
 * first, so the preset count of a category is also the offset of its first user area. The selector
 * dialog and the button captions both depend on that layout.
 */
#include "PatchEtcSequencesUnitWidget.h"

#include "DataCategory.h"
#include "EditDataSelector.h"
#include "KeyboardInfo.h"
#include "PsUtility.h"
#include "ui_PatchEtcSequencesUnitWidget.h"

#include <QToolButton>

#include <memory>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::data::DataCategory;
using nuv::lodge::data::KeyboardInfo;
using nuv::rula::gui::EditDataSelector;

namespace {

int presetAreaCount(PS::Category category)
{
    return PS::PsUtility::categoryInfo(category, false).areaCount[PS::Preset];
}

} // namespace

PatchEtcSequencesUnitWidget::PatchEtcSequencesUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchEtcSequencesUnitWidget)
{
    ui->setupUi(this);
    ui->stepSeqNumber->hide();
    ui->arpeggioType->hide();
    ui->phraseNumber->hide();
}

PatchEtcSequencesUnitWidget::~PatchEtcSequencesUnitWidget()
{
    delete ui;
}

PS::Category PatchEtcSequencesUnitWidget::category() const
{
    return PS::PATCH;
}

void PatchEtcSequencesUnitWidget::initialize()
{
    setupParts(ui->tempo, 282, {}, 0);
    ui->looperBase->hide();
}

void PatchEtcSequencesUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // Both stay null for a control outside the two key ranges, which then goes straight to the
    // base class. When they are set, parts is one of these combo boxes, which makes the cast below
    // valid.
    EditorPartsComboBox *low = nullptr;
    EditorPartsComboBox *high = nullptr;
    if (parts == ui->arpeggioKeyRangeLow || parts == ui->arpeggioKeyRangeHigh) {
        low = ui->arpeggioKeyRangeLow;
        high = ui->arpeggioKeyRangeHigh;
    } else if (parts == ui->phraseKeyRangeLow || parts == ui->phraseKeyRangeHigh) {
        low = ui->phraseKeyRangeLow;
        high = ui->phraseKeyRangeHigh;
    }
    // A crossed pair is pushed apart; the moved box asks again with its new item.
    if (low
        && EditorPartsComboBox::modifyLowHighRelation(static_cast<EditorPartsComboBox *>(parts),
                                                      low, high, false))
        return;
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// With 100 preset areas, index 99 is preset area 99 and index 100 is user area 0. Callers must
// rule out a negative index first, as setDataSelectButtonText does.
void PatchEtcSequencesUnitWidget::indexToAreaAndMemType(PS::Category category, int index,
                                                        int &area, PS::MemType &memType)
{
    const int presets = presetAreaCount(category);
    if (index >= presets) {
        memType = PS::User;
        area = index - presets;
    } else {
        memType = PS::Preset;
        area = index;
    }
}

void PatchEtcSequencesUnitWidget::execDataSelect(PS::Category category, QComboBox *combo)
{
    auto *selector = new EditDataSelector(nullptr);
    const DataCategory *kind = DataCategory::fromPsId(category, 0);
    // Without a known kind or a current keyboard the count is 0, so an index from 0 up opens as a
    // user area.
    const int presets = kind && KeyboardInfo::sm_nowKeyboard
            ? int(KeyboardInfo::sm_nowKeyboard->getPresetDataList(kind).size())
            : 0;
    const int index = combo->currentIndex();
    EditDataSelector::Data start;
    start.memType = index >= presets ? PS::User : PS::Preset;
    start.category = category;
    start.area = index >= presets ? index - presets : index;
    selector->setState(&start);
    // The callback reverses indexToAreaAndMemType: with 100 preset areas, user area 5 selects
    // index 105 and preset area 5 selects index 5. It captures category and combo by value, so it
    // does not rely on the locals of this function.
    selector->openFor(combo, [category, combo](const EditDataSelector::Data &chosen) {
        // A special area is placed like a user one.
        combo->setCurrentIndex(chosen.area
                               + (chosen.memType != PS::Preset ? presetAreaCount(category) : 0));
    });
}

void PatchEtcSequencesUnitWidget::setDataSelectButtonText(int index, PS::Category category,
                                                          QToolButton *button)
{
    // A list without a selection has index -1; the button then keeps its old text.
    if (index < 0)
        return;
    int area = 0;
    PS::MemType memType = PS::Preset;
    indexToAreaAndMemType(category, index, area, memType);
    const EditDataSelector::ButtonText text
            = EditDataSelector::getDataSelectorButtonText(category, memType, area);
    button->setText(text.first + QLatin1Char('\n') + text.second);
}

// What these would pick is not settled: they stay without effect.
void PatchEtcSequencesUnitWidget::on_stepSeqNumberButton_clicked() { }
void PatchEtcSequencesUnitWidget::on_arpeggioTypeButton_clicked() { }
void PatchEtcSequencesUnitWidget::on_phraseNumberButton_clicked() { }
void PatchEtcSequencesUnitWidget::on_stepSeqNumber_currentIndexChanged(int) { }
void PatchEtcSequencesUnitWidget::on_arpeggioType_currentIndexChanged(int) { }
void PatchEtcSequencesUnitWidget::on_phraseNumber_currentIndexChanged(int) { }

} // namespace nuv::velk::gui
