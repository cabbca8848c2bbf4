/*
 * Edits a tone: its timbres for key-on and key-off, effect and resonance settings, and eight
 * envelopes in windows of their own. Each timbre type selector decides which list and category its
 * number selector uses. Loading a set also tells the keyboard's chosen stage part to play that
 * tone, and while the send option is checked, values sent for a set outside user memory are sent
 * again to the work area. Changes in the container are passed on as signals. The selected stage
 * part is kept in the settings between sessions.
 */
#include "ToneEditorWidget.h"

#include "EditorPartsLineEdit.h"
#include "KeyboardCommunicatorVelk.h"
#include "LookupComboBox.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Settings.h"
#include "ToneEditorWidgetSub.h"
#include "ToneParameterNameDelegate.h"
#include "ui_ToneEditorWidget.h"

#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::sysex::BlockNumber;
using nuv::lodge::sysex::PS::PsUtility;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
using nuv::velk::data::Settings;

namespace {

// TONE parameter ids.
enum : unsigned int {
    KeyOnTimbreType = 1,
    KeyOnTimbreNum = 2,
    KeyOffTimbreType = 19,
    KeyOffTimbreNum = 20,
    LineSelect = 40,
    ToneChanged = 74,
};
constexpr unsigned int PatchPartToneNum = 228;
constexpr int SyncPartCount = 48;
const char *const SyncPartKey = "ToneSyncPart";

// Indexes into m_envelopes. The constructor's envelope list and its buttons array must both keep
// this order, or a button would open or follow the wrong window.
enum Envelope { KeyOnKff, KeyOnTva, KeyOnTvf, KeyOnPitch, KeyOffKff, KeyOffTva, KeyOffTvf, KeyOffPitch };

} // namespace

PS::Category ToneEnvelopeEditorBase::category() const { return PS::TONE; }

ToneEditorWidget::ToneEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_ToneEditorWidget)
{
    m_envelopes = {new ToneKffEnvelopeEditorWidget(this),       new ToneTvaEnvelopeEditorWidget(this),
                   new ToneTvfEnvelopeEditorWidget(this),       new TonePitchEnvelopeEditorWidget(this),
                   new ToneKeyOffKffEnvelopeEditorWidget(this), new ToneKeyOffTvaEnvelopeEditorWidget(this),
                   new ToneKeyOffTvfEnvelopeEditorWidget(this),
                   new ToneKeyOffPitchEnvelopeEditorWidget(this)};
    ui->setupUi(this);
    QWidget *const buttons[] = {ui->kffEnvButton,       ui->tvaEnvButton,       ui->tvfEnvButton,
                                ui->pitchEnvButton,     ui->keyOffKffEnvButton, ui->keyOffTvaEnvButton,
                                ui->keyOffTvfEnvButton, ui->keyOffPitchEnvButton};
    // Pairs window and button by index: closing a window sets the enabled state of the button that
    // openEnvelope() disabled.
    for (int i = 0; i < m_envelopes.size(); ++i)
        connect(m_envelopes[i], &EditorWidgetBase::closed, buttons[i], &QWidget::setEnabled);
    // The rows are added before saveSyncPart() is connected. The first row added to an empty
    // QComboBox becomes current, and with the slot already connected that would overwrite the
    // stored part with 0.
    for (int i = 1; i <= SyncPartCount; ++i)
        ui->syncPartCombobox->addItem(QString::number(i));
    connect(ui->syncPartCombobox, SIGNAL(currentIndexChanged(int)), this, SLOT(saveSyncPart(int)));
}

// The envelope windows were created with this page as parent and are destroyed with it, so only
// the form object needs deleting.
ToneEditorWidget::~ToneEditorWidget() { delete ui; }

PS::Category ToneEditorWidget::category() const { return PS::TONE; }

DataNameLineEdit *ToneEditorWidget::nameLineEdit() const { return ui->name; }

void ToneEditorWidget::initialize()
{
    const struct
    {
        EditorPartsMixin *parts;
        unsigned int id;
    } bindings[] = {
            {ui->name, 0},
            {ui->sysFxOverride, 48},
            {ui->keyOnTimbreType, KeyOnTimbreType},
            {ui->keyOnTimbreNumber, KeyOnTimbreNum},
            {ui->keyOffTimbreType, KeyOffTimbreType},
            {ui->keyOffTimbreNumber, KeyOffTimbreNum},
            {ui->pronounceKeyOff, 37},
            {ui->keyOffVelocitySelector, 38},
            {ui->hammerResponseEnable, 81},
            {ui->hammerResponseTable, 82},
            {ui->hammerResponseTouchTable, 83},
            {ui->lidSimulatorEnable, 84},
            {ui->lidSimulatorTable, 85},
            {ui->lidSimulatorDepth, 86},
            {ui->damperResonanceEnable, 88},
            {ui->damperResonanceDepth, 90},
            {ui->damperResonanceNoiseEnable, 92},
            {ui->stringResonanceEnable, 89},
            {ui->stringResonanceDepth, 91},
            {ui->ResonatorNumber, 87},
            {ui->exttblNum, 71},
            {ui->exttblType, 72},
    };
    // Tone values have no key or split level, hence the empty block and index 0 throughout.
    for (const auto &b : bindings)
        setupParts(b.parts, b.id, {}, 0);

    for (Envelope e : {KeyOnKff, KeyOnTvf, KeyOnTva, KeyOnPitch, KeyOffKff, KeyOffTvf, KeyOffTva,
                       KeyOffPitch})
        initializeSubUnitWindow(m_envelopes[e]);

    m_lowerPanel = new ToneEditorWidgetSub(this);
    // Unlike the envelopes, this panel is no window: it is set up as a sub unit and placed in the
    // page's own layout.
    initializeSubUnit(m_lowerPanel);
    auto *publish = new QVBoxLayout;
    publish->addWidget(m_lowerPanel);
    ui->publishWidget->setLayout(publish);
    ui->publishWidget->setContentsMargins(0, 0, 0, 0);

    ui->keyOnTimbreNumber->connectSlot(this, SIGNAL(otherEditorRequired(int, QString)));
    connect(ui->keyOnTimbreType, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(reloadKeyOnTimbreNumberWidget(QString)));
    connect(ui->keyOffTimbreType, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(reloadKeyOffTimbreNumberWidget(QString)));
    // The connections above react only to a later change of type, so the lists and categories for
    // the types shown now are set by hand.
    reloadKeyOnTimbreNumberWidget(ui->keyOnTimbreType->currentText());
    reloadKeyOffTimbreNumberWidget(ui->keyOffTimbreType->currentText());

    // If this changes the current row, saveSyncPart() runs and stores the same number again.
    ui->syncPartCombobox->setCurrentIndex(loadSyncPart());
    addCopyPasteMenuItem(this, QStringLiteral("All Tone"), QStringLiteral(".+"));

    // The container must be set before initialize() runs, since connect() makes no connection from
    // a null sender. These string-based forms compare type names as text, so the namespaces have
    // to be spelled as in the signal's declaration.
    connect(psData(),
            SIGNAL(changed(nuv::lodge::sysex::PS::Category, uint, nuv::lodge::sysex::BlockNumber, uint)),
            this,
            SLOT(onPsDataChanged(nuv::lodge::sysex::PS::Category, uint, nuv::lodge::sysex::BlockNumber, uint)));
    connect(psData(),
            SIGNAL(sent(nuv::lodge::sysex::PS::Category, uint, nuv::lodge::sysex::BlockNumber, uint)),
            this,
            SLOT(syncDataToWork(nuv::lodge::sysex::PS::Category, uint, nuv::lodge::sysex::BlockNumber, uint)));
    ui->scrollArea->updateEventFilters();
}

void ToneEditorWidget::reloadListItems_Substance()
{
    QStringList names;
    QList<unsigned int> values;
    // Names and values are parallel lists: the value at a position is the one stored for the name
    // at that position.
    for (const TimbreTypeInfo &type : timbreTypeList) {
        names << type.name;
        values << type.value;
    }
    auto &table = PsItemStringTable::s_instance;
    table.assign({PS::TONE, KeyOnTimbreType}, names, values);
    table.assign({PS::TONE, KeyOffTimbreType}, names, values);

    auto *keyOff = new KeyOffToneParameterNameDelegate;
    keyOff->initialize();
    // The delegate is registered before the number selector is refilled, because the refill asks
    // the table for the list under this same id.
    table.assignDelegate({PS::TONE, KeyOffTimbreNum}, keyOff);
    reloadKeyOffTimbreNumberWidget(ui->keyOffTimbreType->currentText());
    auto *keyOn = new KeyOnToneParameterNameDelegate;
    keyOn->initialize();
    table.assignDelegate({PS::TONE, KeyOnTimbreNum}, keyOn);
    reloadKeyOnTimbreNumberWidget(ui->keyOnTimbreType->currentText());
}

void ToneEditorWidget::reloadTimbreNumberWidget(unsigned int numberId, PsLookupComboBox *number,
                                                const QString &type)
{
    auto &table = PsItemStringTable::s_instance;
    number->assignItemList(table.getList({PS::TONE, numberId}, psData(), {}, 0));
    // The category follows the type and is found by displayed name; the first match wins. A name
    // that is not in the list, such as an empty one, leaves the category as it was.
    for (const TimbreTypeInfo &info : timbreTypeList) {
        if (info.name == type) {
            number->category = info.category;
            break;
        }
    }
}

void ToneEditorWidget::reloadKeyOnTimbreNumberWidget(QString type)
{
    reloadTimbreNumberWidget(KeyOnTimbreNum, ui->keyOnTimbreNumber, type);
}

void ToneEditorWidget::reloadKeyOffTimbreNumberWidget(QString type)
{
    reloadTimbreNumberWidget(KeyOffTimbreNum, ui->keyOffTimbreNumber, type);
}

void ToneEditorWidget::reload()
{
    EditorWidgetBase::reload();
    PsDataContainer *container = psData();
    // Without a container, or with a locked one, only the controls are refreshed: nothing is sent
    // and ToneChanged is not set.
    if (!container || container->isLocked())
        return;
    // The stage part plays the edited tone: its serial is the set's number after the first
    // serial of its memory. TONE has no download areas, so such a set names no tone.
    const PS::MemType memType = container->memType();
    // The range test also protects the firstSerial lookup below, which uses the memory type as its
    // index.
    if (memType != PS::Dwl && memType >= 0 && memType < PS::MemTypeCount) {
        const int first = PsUtility::categoryInfo(PS::TONE).firstSerial[memType];
        // currentIndex() is -1 when no row is selected, and the cast would turn that into 65535,
        // so it is raised to 0. Parts count from 0 here: the row labelled 1 is part 0.
        const auto part = static_cast<unsigned short>(qMax(0, ui->syncPartCombobox->currentIndex()));
        // If the first serial of a memory were 100, set number 5 would be sent as 105. The part
        // goes in the block, and the target is the work area.
        PsDataContainer::keyComm()->sendParameter(PS::PATCH, PatchPartToneNum,
                                                  unsigned(container->psNumber() + first), 0, 0,
                                                  {part}, PS::Work);
    }
    // This also runs for a set in the download area, for which no serial was sent.
    container->setData(QStringLiteral("1"), ToneChanged, {}, 0, false);
}

void ToneEditorWidget::setPsData(PsDataContainer *container)
{
    // All envelope windows are moved to the new container before the base class handles it,
    // without reloading at this point.
    for (EnvelopeEditorWidget *editor : m_envelopes)
        editor->setPsDataWithoutReload(container);
    EditorWidgetBase::setPsData(container);
}

void ToneEditorWidget::setupForPublish() { EditorWidgetBase::setupForPublish(); }

// Runs after the container reports a value as sent. The signal carries only the address, so the
// value is read from the container. Other categories, sets in user memory and an unchecked send
// option end it without sending.
void ToneEditorWidget::syncDataToWork(PS::Category category, unsigned int psId, BlockNumber block,
                                      unsigned int index)
{
    PsDataContainer *container = psData();
    if (category != PS::TONE || !container || container->memType() == PS::User
        || !ui->sendDataToWork->isChecked())
        return;
    PsDataContainer::keyComm()->sendParameter(PS::TONE, static_cast<unsigned short>(psId),
                                              container->getDataAsPsValue(psId, block, index),
                                              static_cast<unsigned short>(index), 0, block,
                                              PS::Work);
}

void ToneEditorWidget::onPsDataChanged(PS::Category category, unsigned int id, BlockNumber block,
                                       unsigned int index)
{
    if (category != PS::TONE)
        return;
    // Line select goes out only through its own signal, where any value other than 0 counts as
    // true; every other tone parameter goes out with its id and value.
    if (id == LineSelect)
        emit dspLineSelectChanged(psData()->getDataAsPsValue(id, block, index) != 0);
    else
        emit parameterChanged(id, psData()->getData(id, block, index));
}

void ToneEditorWidget::saveSyncPart(int index)
{
    if (!Settings::s_current)
        return;
    // The row is stored, not its label, so part 5 is saved as 4. It is written out at once rather
    // than when the page closes.
    Settings::s_current->m_values[QLatin1String(SyncPartKey)] = index;
    Settings::s_current->save();
}

int ToneEditorWidget::loadSyncPart()
{
    if (!Settings::s_current)
        return 0;
    // A missing entry converts to 0, so the first part is selected when nothing has been saved
    // yet.
    return Settings::s_current->m_values.value(QLatin1String(SyncPartKey)).toInt();
}

// The button stays disabled while the window is open; the connection made in the constructor sets
// it again on closing.
void ToneEditorWidget::openEnvelope(EnvelopeEditorWidget *editor, QWidget *button)
{
    editor->show();
    button->setEnabled(false);
}

// These slots are connected by name when setupUi() runs, so each name must match the object name
// of its button. Renaming either one breaks the link without a compile error.
void ToneEditorWidget::on_kffEnvButton_clicked() { openEnvelope(m_envelopes[KeyOnKff], ui->kffEnvButton); }
void ToneEditorWidget::on_tvaEnvButton_clicked() { openEnvelope(m_envelopes[KeyOnTva], ui->tvaEnvButton); }
void ToneEditorWidget::on_tvfEnvButton_clicked() { openEnvelope(m_envelopes[KeyOnTvf], ui->tvfEnvButton); }
void ToneEditorWidget::on_pitchEnvButton_clicked()
{
    openEnvelope(m_envelopes[KeyOnPitch], ui->pitchEnvButton);
}
void ToneEditorWidget::on_keyOffKffEnvButton_clicked()
{
    openEnvelope(m_envelopes[KeyOffKff], ui->keyOffKffEnvButton);
}
void ToneEditorWidget::on_keyOffTvfEnvButton_clicked()
{
    openEnvelope(m_envelopes[KeyOffTvf], ui->keyOffTvfEnvButton);
}
void ToneEditorWidget::on_keyOffTvaEnvButton_clicked()
{
    openEnvelope(m_envelopes[KeyOffTva], ui->keyOffTvaEnvButton);
}
void ToneEditorWidget::on_keyOffPitchEnvButton_clicked()
{
    // KeyOffPitch is index 7, so m_envelopes must hold all eight windows for this access to be in
    // range.
    openEnvelope(m_envelopes[KeyOffPitch], ui->keyOffPitchEnvButton);
}

} // namespace nuv::velk::gui
