/*
 * Runs one mixer strip, binding its controls to one part's patch parameters and keeping them in
 * step with the keyboard. The visible tone button opens a selector whose choice goes through
 * selectTone to a hidden combo box; that combo box is the control bound to the tone number, and
 * its text change relabels the button. Changes from another parameter set arrive through
 * setPsDataByLink, and a new tone number there makes the strip read dependent values back from the
 * keyboard. initialize must run before the strip is used, as it makes the bindings, connections
 * and sync button.
 */
#include "MixerPartUnitWidget.h"

#include "AreaSwitchInfo.h"
#include "ControlChangeNumberName.h"
#include "DataCategory.h"
#include "EditDataSelector.h"
#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsSlider.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "MixerEditorWidget.h"
#include "PartsSyncButton.h"
#include "PartUnitLink.h"
#include "PartsSynchronizer.h"
#include "PatchZoneUnitWidget.h"
#include "PsDataContainer.h"
#include "Styles.h"
#include "ToneNumComboBox.h"
#include "WaitingNotifierWindow.h"
#include "ui_MixerPartUnitWidget.h"

#include <QLayout>

#include <memory>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using data::PsDataContainer;
using lodge::data::KeyboardInfo;
using lodge::data::ToneAreaSwitchInfo;

namespace {

// Parameter ids within the PATCH category. An id does not say which part is meant; the block
// passed beside it does.
enum PatchId : unsigned int {
    PartEnable = 224,
    ToneNum = 228,
    FineTune = 229,
    CoarseTune = 230,
    ResonanceEnable = 232,
    ResonanceReturnLevel = 233,
    Volume = 234,
    Pan = 236,
    ChoSend = 237,
    RevSend = 238,
    DelSend = 239,
    BendRange = 240,
    ZoneBendRangeLow = 290,
    ZoneBendRangeHigh = 291,
};

// Only these parts have a tone set of their own in the keyboard's work memory.
constexpr int LivePartCount = 4;

// After a failed read; none when the keyboard was only busy (the read not executed).
void communicationError(const comm::KeyboardCommunicatorVelk *comm)
{
    // A null communicator counts as a failure too and brings up the message.
    if (!comm || !comm->lastReadNotExecuted())
        lodge::gui::MessageDialog::request(lodge::gui::MessageDialog::Type::CommunicationError);
}

} // namespace

MixerPartUnitWidget::MixerPartUnitWidget(int part, MixerEditorWidget *page)
    : EditorWidgetBase(page)
    , ui(new Ui_MixerPartUnitWidget)
    , m_part(part)
    , m_page(page)
{
    ui->setupUi(this);
    ui->toneSelect->setFont(lodge::gui::fixedWidthFont());
}

MixerPartUnitWidget::~MixerPartUnitWidget()
{
    // The form is a plain object outside Qt's parent and child ownership, so it has to be deleted
    // here.
    delete ui;
}

void MixerPartUnitWidget::initialize()
{
    // The ids are the same for all strips and block() tells them apart: the strip with m_part 5
    // binds Volume as id 234 in block {5}.
    const QList<QPair<EditorPartsMixin *, unsigned int>> bindings {
            {ui->partOnOff, PartEnable},        {ui->volume, Volume},
            {ui->tone, ToneNum},                {ui->coarseTune, CoarseTune},
            {ui->bendRange, BendRange},         {ui->pan, Pan},
            {ui->reverbSend, RevSend},          {ui->chorusSend, ChoSend},
            {ui->delaySend, DelSend},           {ui->resonanceSend, ResonanceEnable},
            {ui->resonanceReturnLevel, ResonanceReturnLevel}, {ui->fineTune, FineTune}};
    for (const auto &b : bindings)
        setupParts(b.first, b.second, block(), 0);
    // The fine tune keeps the range and centre of its attribute and the plain read and
    // write paths: the cent converter meant for it gives 0 for every value, which would
    // store the lowest tuning instead of the centre.

    connect(ui->toneSelect, SIGNAL(clicked()), this, SLOT(onToneSelectClicked()));
    connect(ui->tone, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(setToneNameTextFromToneComboBoxText(QString)));

    if (m_part < LivePartCount)
        ui->tone->waitOnUndo = true;
    // The combo box stays the bound control and holds the tone number; the user sees and clicks
    // toneSelect instead.
    ui->tone->hide();

    ui->partGroupBox->setTitle(tr("Part %1").arg(m_part + 1));

    // Without a synchronizer m_syncButton stays null, which setSyncButtonState allows for. The
    // sync id is the zero-based part index as text, so the strip titled Part 1 has the id 0.
    if (PartsSynchronizer *sync = synchronizer()) {
        m_syncButton = new PartsSyncButton(sync, getSyncId(m_part), this);
        sync->syncControllers.append(m_syncButton);
        ui->syncButtonBase->layout()->addWidget(m_syncButton);
        sync->registerPartsList(partsList(), getSyncId(m_part), true);
        m_syncButton->setOnOff(false);
    }

    if (PsDataContainer *c = psData())
        connect(c,
                SIGNAL(changed(nuv::lodge::sysex::PS::Category, uint,
                               nuv::lodge::sysex::BlockNumber, uint)),
                this,
                SLOT(onChangedPsData(nuv::lodge::sysex::PS::Category, uint,
                                     nuv::lodge::sysex::BlockNumber, uint)));

    if (m_part >= LivePartCount)
        ui->resonanceGroupBox->hide();
    // Starts disabled; followToneNumber and onChangedPsData enable it once the part's tone turns
    // out to have a resonance.
    ui->resonanceReturnLevel->setEnabled(false);
    ui->toneSelect->setStyleSheet(panelDataSelectorStyleSheet(QStringLiteral("QToolButton")));
    // A reload that finds the tone already selected changes no index, so the button is
    // labelled here once.
    setToneNameTextFromToneComboBoxText(ui->tone->currentText());
}

void MixerPartUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

void MixerPartUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
    if (parts == ui->bendRange) {
        // The zone of the part follows, unsent: the part's own value went out already.
        if (PsDataContainer *c = psData()) {
            // Both ends of the zone get the same value: a bend range of 2 is written as 2 to the
            // high id and 2 to the low id.
            c->setData(value, ZoneBendRangeHigh, block(), 0, false);
            c->setData(value, ZoneBendRangeLow, block(), 0, false);
        }
    }
}

QList<EditorPartsMixin *> MixerPartUnitWidget::getLinkagePartsListForUndo(EditorPartsMixin *parts)
{
    // The four controls named here are the ones followToneNumber may overwrite after a tone
    // change, so undoing the tone has to take them along. Keep the two lists in step.
    return partlink::withToneFollowers(
            EditorWidgetBase::getLinkagePartsListForUndo(parts), parts, ui->tone,
            {ui->reverbSend, ui->chorusSend, ui->delaySend, ui->resonanceReturnLevel});
}

void MixerPartUnitWidget::setPsDataByLink(PsDataContainer *source, const QString &key)
{
    // The follower describes how this strip reacts to a change made in another set: bend range is
    // listed for copying, while a new tone number or tone name is handed to the callbacks, which
    // work on this widget.
    partlink::Follower follower;
    follower.part = m_part;
    follower.copiedIds = {BendRange};
    follower.toneNumberChanged = [this](unsigned int value) { followToneNumber(value); };
    follower.toneRenamed = [this](const QString &name) { replaceToneSelectorToneName(name); };
    partlink::follow(*this, follower, source, key);
}

void MixerPartUnitWidget::followToneNumber(unsigned int value)
{
    PsDataContainer *c = psData();
    // The counter stays raised while the tone and return level are put into their controls, and
    // each way out below has to lower it exactly once.
    ++c->m_signalCounter;
    // The row in the combo box is the tone number itself, so no conversion is needed.
    ui->tone->setCurrentIndex(int(value));
    comm::KeyboardCommunicatorVelk *comm = PsDataContainer::keyComm();
    bool ok = false;
    // The return level is a value of each part.
    const unsigned int level = comm ? comm->receiveParameter(PS::PATCH, ResonanceReturnLevel, 0,
                                                             0, block(), PS::Work, &ok)
                                    : 0;
    // ok is still false when there is no communicator, so that case leaves here as well and comm
    // can be used without a test further down. The tone row set above is kept.
    if (!ok) {
        --c->m_signalCounter;
        communicationError(comm);
        return;
    }
    ui->resonanceReturnLevel->setValue(int(level));
    --c->m_signalCounter;
    ui->resonanceReturnLevel->setEnabled(isResonanceReturnEditable());
    if (m_part < LivePartCount)
        return;
    const QList<QPair<unsigned int, EditorPartsDial2 *>> sends {
            {ChoSend, ui->chorusSend}, {DelSend, ui->delaySend}, {RevSend, ui->reverbSend}};
    for (const auto &send : sends) {
        // A failed read ends the loop; sends handled before it keep their new values and the rest
        // stay as they were.
        const unsigned int v =
                comm->receiveParameter(PS::PATCH, send.first, 0, 0, block(), PS::Work, &ok);
        if (!ok) {
            communicationError(comm);
            return;
        }
        send.second->setValue(int(v));
    }
}

bool MixerPartUnitWidget::isResonanceReturnVisible() const
{
    // Answers from the enabled state of the dial and not from whether it is shown, so it is false
    // until a resonance check has enabled it.
    return ui->resonanceReturnLevel->isEnabled();
}

bool MixerPartUnitWidget::isResonanceReturnEditable()
{
    // Parts 4 and up are answered without asking partlink. For the others the present enabled
    // state is handed over along with the part.
    return m_part < LivePartCount
            && partlink::resonanceOn(m_part, ui->resonanceReturnLevel->isEnabled());
}

void MixerPartUnitWidget::onChangedPsData(PS::Category category, uint id,
                                          lodge::sysex::BlockNumber block, uint)
{
    // The change signal covers the whole patch, so other ids and other parts are filtered out. The
    // test for an empty block has to come before first().
    if (category == PS::PATCH && id == ToneNum && !block.isEmpty() && block.first() == m_part)
        ui->resonanceReturnLevel->setEnabled(isResonanceReturnEditable());
}

void MixerPartUnitWidget::setSyncButtonState(bool b)
{
    if (m_syncButton)
        m_syncButton->setOnOff(b);
}

void MixerPartUnitWidget::setPart1ToneAreaWithoutSend(int toneNumber)
{
    PsDataContainer *c = psData();
    if (m_part != 0 || !c)
        return;
    // The send counter is lowered around the change of row and restored afterwards, so a tone that
    // came from outside is not sent out again. The two steps must stay paired.
    --c->m_sendCounter;
    ui->tone->setCurrentIndex(toneNumber);
    ++c->m_sendCounter;
}

void MixerPartUnitWidget::setPart1DspLineWithoutSend(bool) { }

void MixerPartUnitWidget::setPart1234DataWithoutSend(uint part, uint psId, QString value)
{
    PsDataContainer *c = psData();
    if (!c || int(part) != m_part)
        return;
    EditorPartsMixin *target = nullptr;
    switch (psId) {
    case ToneNum: target = ui->tone; break;
    case FineTune: target = ui->fineTune; break;
    case ResonanceEnable: target = ui->resonanceSend; break;
    case ResonanceReturnLevel: target = ui->resonanceReturnLevel; break;
    case Volume: target = ui->volume; break;
    case Pan: target = ui->pan; break;
    case ChoSend: target = ui->chorusSend; break;
    case RevSend: target = ui->reverbSend; break;
    case DelSend: target = ui->delaySend; break;
    // Ids without a case, such as CoarseTune or BendRange, are dropped before anything is stored.
    default: return;
    }
    // Stored first because reloadWidget gets just the control and not the value, so the new value
    // has to be in the container by then.
    c->setData(value, psId, block(), 0, false);
    // A part that reports what it is shown would send it back: the value came from the
    // keyboard's side and must stay unsent.
    --c->m_sendCounter;
    reloadWidget(target);
    ++c->m_sendCounter;
}

void MixerPartUnitWidget::onToneSelectClicked()
{
    PsDataContainer *c = psData();
    if (!c || !KeyboardInfo::sm_nowKeyboard)
        return;
    auto *selector = new rula::gui::EditDataSelector(nullptr);
    // The current tone is taken from the combo box text and split into category, memory type and
    // area, so that the selector opens on the tone in use.
    const unsigned int tone = c->stringToPsValue(ui->tone->currentText(), getPsKeyFromParts(ui->tone));
    PS::Category timbre = PS::MELODY;
    bool preset = true;
    unsigned int area = 0;
    ToneAreaSwitchInfo::toneNumToMemTypeAndArea(tone, &timbre, &preset, &area);
    rula::gui::EditDataSelector::Data record;
    record.memType = preset ? 0 : 1;
    record.category = timbre;
    record.area = int(area);
    selector->setupForToneAreaSelection(unsigned(m_part));
    selector->setState(&record);
    selector->openFor(this, [this](const rula::gui::EditDataSelector::Data &chosen) {
        // Runs when the user has chosen, which may be long after the click, so the session is
        // tested at this point. selectTone tests again because a synchronised strip beyond part 3
        // can reach a live part too.
        if (m_part < LivePartCount && !checkBulkSessionEnabled())
            return;
        selectTone(chosen.memType == 0 ? PS::Preset : PS::User, chosen.category, chosen.area);
    });
}

// Tells whether a tone change here also touches one of parts 0 to 3, directly or through
// synchronisation. With sync on for parts 10 and 2, part 10 gives true; with sync on for 10 and 20
// alone it gives false.
bool MixerPartUnitWidget::reachesLivePart() const
{
    if (m_part < LivePartCount)
        return true;
    const PartsSynchronizer *sync = synchronizer();
    if (!sync || !sync->isActive(getSyncId(m_part)))
        return false;
    for (int p = 0; p < LivePartCount; ++p)
        if (sync->isActive(getSyncId(p)))
            return true;
    return false;
}

void MixerPartUnitWidget::selectTone(PS::MemType memType, PS::Category category, int area)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (area < 0 || !model)
        return;
    // User tones follow the presets of their category in the list: with 300 presets, user area 5
    // becomes list index 305, while preset area 5 stays 5. An unknown category adds nothing.
    int listIndex = area;
    if (memType != PS::Preset) {
        const lodge::data::DataCategory *kind = lodge::data::DataCategory::fromPsId(category, 0);
        listIndex += kind ? model->getPresetDataList(kind).size() : 0;
    }
    ToneAreaSwitchInfo info;
    info.m_category = category;
    const unsigned int toneNumber = info.listIndexToArea(unsigned(listIndex));

    // Declared outside the branch so that the window lives until the function returns and covers
    // the change of row below.
    std::unique_ptr<lodge::gui::WaitingNotifierWindow> wait;
    if (reachesLivePart()) {
        if (!checkBulkSessionEnabled())
            return;
        wait = std::make_unique<lodge::gui::WaitingNotifierWindow>(nullptr);
        wait->display();
    }
    // This change of row is what carries out the selection.
    ui->tone->setCurrentIndex(int(toneNumber));
}

void MixerPartUnitWidget::setToneNameTextFromToneComboBoxText(QString text)
{
    PsDataContainer *c = psData();
    if (!c)
        return;
    const unsigned int tone = c->stringToPsValue(text, getPsKeyFromParts(ui->tone));
    const QPair<QString, QString> texts =
            PatchZoneUnitWidget::toneNumToAreaAndNameText(tone, unsigned(m_part));
    // The label has two lines, area first and tone name second. replaceToneSelectorToneName relies
    // on that layout.
    ui->toneSelect->setText(texts.first + "\n" + texts.second);
}

void MixerPartUnitWidget::replaceToneSelectorToneName(QString name)
{
    // Keeps the area line and replaces the name, for a tone that was renamed while its number
    // stayed the same.
    const QStringList lines = ui->toneSelect->text().split('\n');
    ui->toneSelect->setText(lines.value(0) + "\n" + name);
}

} // namespace nuv::velk::gui
