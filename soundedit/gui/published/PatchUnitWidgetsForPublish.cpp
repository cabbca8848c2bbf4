/*
 * Lets the user pick a part's tone through a button and a selector window, while the hidden tone
 * combo box keeps holding the value. A choice travels from the selector to onSelectTone(), which
 * sets the combo box index; the resulting text change then relabels the button. Other code can
 * change the combo box and the label follows in the same way. The unit also listens to its
 * container and passes on two kinds of news as signals: that part 1's tone was sent, and that a
 * value of its own part changed.
 */
#include "PatchUnitWidgetsForPublish.h"

#include "AreaSwitchInfo.h"
#include "DataCategory.h"
#include "EditDataSelector.h"
#include "KeyboardInfo.h"
#include "PatchEditorWidgetForPublish.h"
#include "PsDataContainer.h"
#include "Styles.h"
#include "ToneNumComboBox.h"
#include "ui_PatchPartUnitWidget.h"

#include <QFontMetrics>
#include <QToolButton>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using lodge::data::DataCategory;
using lodge::data::KeyboardInfo;
using lodge::data::ToneAreaSwitchInfo;
using rula::gui::EditDataSelector;
using data::PsDataContainer;

namespace {
constexpr unsigned int PartToneNumber = 228;
constexpr int PartCount = 4;
} // namespace

PatchPartUnitWidgetForPublish::PatchPartUnitWidgetForPublish(int part, PatchEditorWidget *owner)
    : PatchPartUnitWidget(part, owner)
{ }

PatchPartUnitWidgetForPublish::~PatchPartUnitWidgetForPublish() = default;

void PatchPartUnitWidgetForPublish::initialize()
{
    Ui_PatchPartUnitWidget *ui = getUi();
    const QFont font = lodge::gui::fixedWidthFont();
    ui->toneSelect->setFont(font);
    // The font is fixed-width, so the width of "M" serves for other characters too: room for
    // twelve of them plus 10 pixels.
    ui->toneSelect->setFixedWidth(QFontMetrics(font).horizontalAdvance(QLatin1Char('M')) * 12 + 10);

    PatchPartUnitWidget::initialize();

    // The button replaces the combo box only under the publish page; with another parent the unit
    // stays as the base class set it up.
    if (!qobject_cast<PatchEditorWidgetForPublish *>(parentWidget()))
        return;
    ui->tone->hide();
    ui->toneSelect->show();
    connect(ui->toneSelect, SIGNAL(clicked()), this, SLOT(onToneSelectClick()));
    connect(ui->tone, SIGNAL(currentTextChanged(QString)), this,
            SLOT(onToneComboBoxIndexChanged(QString)));
    // SIGNAL and SLOT signatures are matched as text, so the types are spelled out with their full
    // namespaces and must agree with the declarations. The container has to be bound by now, or
    // neither connection is made.
    if (PsDataContainer *c = psData()) {
        connect(c,
                SIGNAL(sent(nuv::lodge::sysex::PS::Category, uint, nuv::lodge::sysex::BlockNumber,
                            uint)),
                this,
                SLOT(onSentPsData(nuv::lodge::sysex::PS::Category, uint,
                                  nuv::lodge::sysex::BlockNumber, uint)));
        connect(c,
                SIGNAL(changed(nuv::lodge::sysex::PS::Category, uint,
                               nuv::lodge::sysex::BlockNumber, uint)),
                this,
                SLOT(onChangedPsData(nuv::lodge::sysex::PS::Category, uint,
                                     nuv::lodge::sysex::BlockNumber, uint)));
    }
    // A stored tone equal to the list's first item never changes the list, so the button
    // would stay blank.
    onToneComboBoxIndexChanged(ui->tone->currentText());
}

QPair<QString, QString> PatchPartUnitWidgetForPublish::toneNumToAreaAndNameText(unsigned int toneNumber)
{
    // Without a current keyboard the result is a pair of empty strings, which leaves the button
    // with just a line break.
    if (!KeyboardInfo::sm_nowKeyboard)
        return {};
    PS::Category category = PS::MELODY;
    bool preset = true;
    unsigned int area = 0;
    ToneAreaSwitchInfo::toneNumToMemTypeAndArea(toneNumber, &category, &preset, &area);
    return EditDataSelector::getDataSelectorButtonText(category, preset ? PS::Preset : PS::User,
                                                       int(area));
}

void PatchPartUnitWidgetForPublish::onToneComboBoxIndexChanged(QString text)
{
    PsDataContainer *c = psData();
    if (!c || text.isEmpty())
        return;
    // The combo box text is first turned back into the stored tone number, from which the area and
    // name are then derived. Empty text, as when the list is cleared, leaves the old label
    // standing.
    const unsigned int tone = c->stringToPsValue(text, getPsKeyFromParts(getUi()->tone));
    const QPair<QString, QString> texts = toneNumToAreaAndNameText(tone);
    getUi()->toneSelect->setText(texts.first + QLatin1Char('\n') + texts.second);
}

void PatchPartUnitWidgetForPublish::onToneSelectClick()
{
    PsDataContainer *c = psData();
    if (!c || !KeyboardInfo::sm_nowKeyboard)
        return;
    auto *selector = new EditDataSelector(nullptr);
    // The selector opens on the tone now held by the combo box, converted to the category, bank
    // and area that its record uses.
    const unsigned int tone
            = c->stringToPsValue(getUi()->tone->currentText(), getPsKeyFromParts(getUi()->tone));
    PS::Category category = PS::MELODY;
    bool preset = true;
    unsigned int area = 0;
    ToneAreaSwitchInfo::toneNumToMemTypeAndArea(tone, &category, &preset, &area);
    EditDataSelector::Data record;
    // 0 stands for preset and 1 for user; the callback below reads the choice back by the same
    // rule.
    record.memType = preset ? 0 : 1;
    record.category = category;
    record.area = int(area);
    selector->setupForToneAreaSelection(unsigned(part()));
    selector->setState(&record);
    selector->openFor(this, [this](const EditDataSelector::Data &chosen) {
        // The bulk session is checked when the choice arrives, not when the window opens, since
        // things may have changed in between.
        if (checkBulkSessionEnabled())
            onSelectTone(chosen.memType == 0, chosen.category, chosen.area, chosen.areaText);
    });
}

void PatchPartUnitWidgetForPublish::onSelectTone(bool isPreset, PS::Category category, int area,
                                                 QString)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (area < 0 || !model)
        return;
    // User tones follow the presets of their category in the list. With 100 presets, user area 3
    // becomes list index 103, while preset area 3 stays 3. An unknown category adds nothing.
    int listIndex = area;
    if (!isPreset) {
        const DataCategory *kind = DataCategory::fromPsId(category, 0);
        listIndex += kind ? model->getPresetDataList(kind).size() : 0;
    }
    ToneAreaSwitchInfo info;
    info.m_category = category;
    // Setting the index on the hidden combo box, rather than writing the data here, keeps the
    // button label in step through currentTextChanged.
    getUi()->tone->setCurrentIndex(int(info.listIndexToArea(unsigned(listIndex))));
}

void PatchPartUnitWidgetForPublish::onSentPsData(PS::Category category, uint id,
                                                 nuv::lodge::sysex::BlockNumber block, uint)
{
    // The first block element is the part counted from 0, so only the unit of part 0 reports, and
    // only for the tone number.
    if (category == PS::PATCH && id == PartToneNumber && part() == 0 && !block.isEmpty()
        && block.first() == 0)
        Q_EMIT part1ToneSent();
}

void PatchPartUnitWidgetForPublish::onChangedPsData(PS::Category category, uint id,
                                                    nuv::lodge::sysex::BlockNumber block, uint index)
{
    PsDataContainer *c = psData();
    // Each unit hears about changes to every part and drops those that are not its own: unit 2
    // ignores a block beginning with 3. An empty block has to be ruled out before first() is
    // called.
    if (!c || category != PS::PATCH || part() >= PartCount || block.isEmpty()
        || block.first() != part())
        return;
    Q_EMIT part1234Changed(uint(part()), id, c->getData(id, block, index));
}

void PatchPartUnitWidgetForPublish::setPart1ToneAreaWithoutSend(int index)
{
    PsDataContainer *c = psData();
    if (part() != 0 || !c)
        return;
    // The combo box emits its signals during setCurrentIndex(), so the change is handled while the
    // counter is one lower. The increment afterwards must stay paired with this decrement, which
    // is why the early return comes first.
    --c->m_sendCounter;
    getUi()->tone->setCurrentIndex(index);
    ++c->m_sendCounter;
}

PatchCommonUnitWidgetForPublish::~PatchCommonUnitWidgetForPublish() = default;
PatchSystemEffectWidgetForPublish::~PatchSystemEffectWidgetForPublish() = default;
PatchMasterEffectWidgetForPublish::~PatchMasterEffectWidgetForPublish() = default;

} // namespace nuv::velk::gui
