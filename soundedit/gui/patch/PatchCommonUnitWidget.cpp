/*
 * Builds the Common tab: it binds the tab's own parts, then creates and initializes one sub-editor
 * for each knob, slider, wheel and pedal. The phrase is chosen through a button, while a hidden
 * combo box holds the bound value as an index. A click opens the selector, the pick sets the
 * combo's index, and the index change rewrites the button's text.
 */
#include "PatchCommonUnitWidget.h"

#include "DataCategory.h"
#include "EditDataSelector.h"
#include "EditorPartsDial.h"
#include "GrabbableScrollArea.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PatchCommonKnobSliEditWidget.h"
#include "PatchCommonPedalEditWidget.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Styles.h"
#include "ui_PatchCommonUnitWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>


namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::rula::gui::EditDataSelector;

namespace {

unsigned int patchId(const char *name)
{
    return PS::PsUtility::stringToId(PS::PATCH, QString::fromLatin1(name));
}

int presetAreaCount(PS::Category category)
{
    // Marks where user areas begin in a combo index, since the preset areas are counted first.
    return PS::PsUtility::categoryInfo(category).areaCount[PS::Preset];
}

} // namespace

PatchCommonUnitWidget::PatchCommonUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchCommonUnitWidget)
{
    ui->setupUi(this);
    // The combo stays hidden but in use: it carries the phrase parameter, and the button shows
    // what it holds.
    ui->phraseCombo->hide();
    ui->phraseButton->setFont(lodge::gui::fixedWidthFont());
}

PatchCommonUnitWidget::~PatchCommonUnitWidget()
{
    delete ui;
}

void PatchCommonUnitWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assign({PS::PATCH, patchId("PATCH_ETC_ADDITIONAL_ARPEGGIO_HOLD")},
                 {QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Hold")});
    QStringList phrases;
    phrases.reserve(1000);
    // Item n is the text of n, from "0" to "999", so the text and the index of an entry agree.
    for (int n = 0; n < 1000; ++n)
        phrases << QString::number(n);
    table.assign({PS::PATCH, patchId("PATCH_ETC_PHRASE_SEQ_NUMBER")}, phrases);
}

void PatchCommonUnitWidget::initialize()
{
    // These parameters exist once per stage setting, hence the empty block.
    setupParts(ui->tempo, patchId("PATCH_ETC_TEMPO"), {}, 0);
    setupParts(ui->arpCombo, patchId("PATCH_ETC_ADDITIONAL_ARPEGGIO_HOLD"), {}, 0);
    setupParts(ui->phraseCombo, patchId("PATCH_ETC_PHRASE_SEQ_NUMBER"), {}, 0);
    setupParts(ui->hammerresponse, patchId("PATCH_ETC_HAMMER_RESPONSE"), {}, 0);

    auto install = [](QLayout *layout, QWidget *host) {
        layout->setContentsMargins(3, 3, 3, 3);
        // setLayout also makes the host the parent of the widgets in the layout; until then the
        // sub-editors are children of this tab.
        host->setLayout(layout);
    };
    auto *knobs = new QHBoxLayout;
    for (int k = 0; k < 4; ++k) {
        auto *editor = new PatchCommonKnobSliEditWidget(this, k, PatchCommonKnobSliEditWidget::Knob);
        // The editor sets its button ids, titles and bindings during this step, so each new editor
        // needs it.
        initializeSubUnit(editor);
        knobs->addWidget(editor);
    }
    install(knobs, ui->knobEditWidget);

    auto *sliders = new QGridLayout;
    for (int s = 0; s < 6; ++s) {
        auto *editor = new PatchCommonKnobSliEditWidget(this, s, PatchCommonKnobSliEditWidget::Slider);
        initializeSubUnit(editor);
        // Three sliders to a row: s = 4, slider 5, lands in row 1, column 1.
        sliders->addWidget(editor, s / 3, s % 3);
    }
    install(sliders, ui->sliderEditWidget);

    auto *modulation = new QHBoxLayout;
    // There is one wheel; its index 0 is a placeholder, as the editor leaves it out of the wheel's
    // blocks and title.
    auto *wheel = new PatchCommonKnobSliEditWidget(this, 0, PatchCommonKnobSliEditWidget::Modulation);
    initializeSubUnit(wheel);
    modulation->addWidget(wheel);
    install(modulation, ui->modEditWidget);

    auto *pedals = new QHBoxLayout;
    for (int p = 0; p < 2; ++p) {
        auto *editor = new PatchCommonPedalEditWidget(this, p);
        initializeSubUnit(editor);
        pedals->addWidget(editor);
    }
    install(pedals, ui->pedalEditWidget);

    ui->scrollArea->updateEventFilters();
    ui->phraseButton->setStyleSheet(panelDataSelectorStyleSheet(QStringLiteral("QToolButton")));
}

void PatchCommonUnitWidget::indexToAreaAndMemType(PS::Category category, int index, int &area,
                                                  PS::MemType &memType)
{
    // With 10 preset areas, index 9 is preset area 9 and index 12 is user area 2. With none, every
    // index from 0 up is a user area. A negative index would come out as a negative preset area,
    // so callers must rule it out first.
    const int presets = presetAreaCount(category);
    if (index < presets) {
        memType = PS::Preset;
        area = index;
    } else {
        memType = PS::User;
        area = index - presets;
    }
}

void PatchCommonUnitWidget::execDataSelect(PS::Category category, QComboBox *combo)
{
    auto *selector = new EditDataSelector(nullptr);

    // The selector is opened on the model's preset name list, so that list's length
    // splits the index; the catalogue's preset count turns the pick back into one. Both
    // are 0 for phrases.
    int presetNames = 0;
    const auto *model = lodge::data::KeyboardInfo::sm_nowKeyboard;
    // Without a model or a matching data category the count stays 0, and an index from 0 up is
    // opened as a user area.
    if (const auto *dataCategory = lodge::data::DataCategory::fromPsId(category, 0); model && dataCategory)
        presetNames = model->getPresetDataList(dataCategory).size();
    const int index = combo->currentIndex();
    EditDataSelector::Data record;
    record.category = category;
    // In the selector's record 1 stands for user and 0 for preset, the same reading that the
    // callback below applies to the pick.
    record.memType = index >= presetNames ? 1 : 0;
    record.area = index >= presetNames ? index - presetNames : index;
    if (category == PS::PHRASEDIR)
        selector->setupForUserAreaSelection();
    selector->setState(&record);
    // Turns the pick back into an index: with 20 preset areas, user area 3 becomes 23. Setting it
    // fires currentIndexChanged, which updates the phrase button; picking the current entry again
    // changes nothing. The callback holds a plain pointer, so the combo must still exist when the
    // pick arrives.
    selector->openFor(combo, [category, combo](const EditDataSelector::Data &chosen) {
        combo->setCurrentIndex(chosen.memType != 0 ? chosen.area + presetAreaCount(category)
                                                   : chosen.area);
    });
}

void PatchCommonUnitWidget::setDataSelectButtonText(int index, PS::Category category,
                                                    QToolButton *button)
{
    // A combo with no current item reports -1; the button then keeps its text.
    if (index < 0)
        return;
    int area = 0;
    PS::MemType memType = PS::Preset;
    indexToAreaAndMemType(category, index, area, memType);
    const EditDataSelector::ButtonText text
            = EditDataSelector::getDataSelectorButtonText(category, memType, area);
    button->setText(text.first + QLatin1Char('\n') + text.second);
}

// Connected by setupUi through its name, on_<object>_<signal>, as is the slot below; renaming the
// slot or the form's widget breaks the link without a compile error.
void PatchCommonUnitWidget::on_phraseButton_clicked()
{
    execDataSelect(PS::PHRASEDIR, ui->phraseCombo);
}

void PatchCommonUnitWidget::on_phraseCombo_currentIndexChanged(int index)
{
    // Runs for every index change, whether it comes from the selector or from a value loaded into
    // the combo, so the button follows both.
    setDataSelectButtonText(index, PS::PHRASEDIR, ui->phraseButton);
}

} // namespace nuv::velk::gui
