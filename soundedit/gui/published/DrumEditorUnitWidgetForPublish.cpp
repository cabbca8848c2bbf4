/*
 * Binds the controls of one drum instrument to the DRUM parameters of its key, the first block
 * number of each part. Changes go out through setPsDataValueFromParts and stored values come back
 * through reloadWidget; the two must stay matched for the dials that do not show the stored
 * number: the halved ones, the coarse and fine pair and the pitch attack. changeInstBlock moves
 * the unit to another key without rebuilding it. The envelope graphs are built on this unit, and
 * getEnvelopeData gives envelope values on the dials' scale.
 */
#include "DrumEditorUnitWidgetForPublish.h"

#include "DrumEditorWidgetForPublish.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "ParameterAttrib.h"
#include "PartsSyncButton.h"
#include "PartsSynchronizer.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "ToneEnvGraphWidgetSub.h"
#include "UimAccessor.h"
#include "ui_DrumEditorUnitWidgetForPublish.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QMutex>

#include <cstdlib>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::data::KeyboardInfo;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsDataConverter;
using nuv::velk::data::PsItemStringTable;

namespace {

// DRUM parameter ids of one instrument.
enum : unsigned int {
    AssignGroup = 0,
    RxNoteOff = 2,
    PitchKeyCent = 5,
    TvfCutoff = 6,
    TvfResonance = 7,
    TvfEnvDepth = 8,
    Volume = 9,
    Pan = 10,
    ChorusSend = 11,
    ReverbSend = 12,
    DelaySend = 13,
    Dsp = 14,
    InstrumentUiNumber = 15,
    PitchEnvLevel = 16,
    PitchEnvRate = 17,
};

// SYSTEM parameters of the keyboard's memory window.
enum : unsigned short { SystemMemAddress = 48, SystemMemWordData = 51 };

// Rounds down, where a plain division would round a negative towards zero: -3 gives -2, not -1.
int floorDiv2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Gives twice the distance from 512 for a dial distance q. q must be 1 to 64, since the tables are
// indexed without a check. The ends come from tables and the middle from a line: 10 gives 96, 11
// gives 104, 54 gives 448, 55 gives 464.
int attackRange(int q)
{
    static const int low[] = {42, 48, 54, 60, 66, 72, 78, 84, 90, 96};
    static const int high[] = {464, 480, 512, 544, 576, 608, 672, 736, 864, 1023};
    if (q <= 10)
        return low[q - 1];
    if (q <= 54)
        return 8 * q + 16;
    return high[q - 55];
}

// Text that is not a number counts as 0.
int halfOfText(const QString &text) { return text.toInt() / 2; }

} // namespace

DrumEditorUnitWidgetForPublish::DrumEditorUnitWidgetForPublish(int index,
                                                               DrumEditorWidgetForPublish *page)
    : EditorWidgetBase(page)
    , m_page(page)
    , ui(new Ui_DrumEditorUnitWidgetForPublish)
    , m_index(index)
    , m_key(index)
{
    ui->setupUi(this);
}

DrumEditorUnitWidgetForPublish::~DrumEditorUnitWidgetForPublish() { delete ui; }

PS::Category DrumEditorUnitWidgetForPublish::category() const { return PS::DRUM; }

// The stored number runs against the dial around 512. Dial 20 gives r = 176 and stores 512 - 88 =
// 424, while -20 stores 600; the ends 63 and -64 store 80 and 1023. The clamp also keeps
// attackRange inside its tables.
int DrumEditorUnitWidgetForPublish::pitchAttackToPs(int dial)
{
    const int q = qBound(-64, dial, 63);
    if (q == 0)
        return 512;
    const int r = attackRange(std::abs(q));
    return q < 0 ? 512 + floorDiv2(r) : 512 + floorDiv2(-r);
}

// Inverts pitchAttackToPs in bands of l, the doubled distance from 512, so the limits here and
// attackRange must change together. Stored 424 gives h = -176, m = 132 - 44 = 88 and the dial 20.
// Each dial position from -64 to 63 comes back unchanged.
int DrumEditorUnitWidgetForPublish::pitchAttackFromPs(int ps)
{
    const int h = 2 * ps - 1024;
    if (h == 0)
        return 0;
    const int l = std::abs(h);
    int m = 0;
    // Closer to 512 than the first dial step: 500 reads as 0 and 520 as -1.
    if (l < 42)
        m = 127;
    else if (l < 96)
        m = 140 - l / 3;
    else if (l < 448)
        m = 132 - l / 4;
    else if (l < 480)
        m = 76 - l / 8;
    else if (l < 608)
        m = 46 - l / 16;
    else if (l < 736)
        m = 27 - l / 32;
    else if (l < 865)
        m = 15 - l / 64;
    else if (l < 929)
        m = 1;
    return h > 0 ? floorDiv2(m - 128) : floorDiv2(128 - m);
}

// Takes the third tab-separated field of each line. A shorter or blank line leaves no gap, so
// later names move up one place. A null device gives an empty list.
QStringList DrumEditorUnitWidgetForPublish::parseInstrumentNames(QIODevice *device)
{
    QStringList names;
    while (device && !device->atEnd()) {
        QByteArray line = device->readLine().trimmed();
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() < 3) {
            qDebug() << "Drum instrument line without a name skipped:" << line;
            continue;
        }
        names << fields.at(2);
    }
    return names;
}

// The names are read once per process, for the model that is current at the first call. The second
// test, under the lock, keeps a thread that waited from reading the file again. With no model or
// no readable file the list stays empty.
void DrumEditorUnitWidgetForPublish::reloadListItems_Inst()
{
    static QStringList names;
    static bool loaded = false;
    static QMutex mutex;
    if (!loaded) {
        QMutexLocker lock(&mutex);
        if (!loaded) {
            const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
            if (model) {
                QFile file(QStringLiteral(":/%1/DrumInsts.txt").arg(model->modelCode()));
                if (file.open(QIODevice::ReadOnly))
                    names = parseInstrumentNames(&file);
            }
            loaded = true;
        }
    }
    PsItemStringTable::s_instance.assign({PS::DRUM, InstrumentUiNumber}, names);
}

void DrumEditorUnitWidgetForPublish::reloadListItems_Substance()
{
    reloadListItems_Inst();
    // The position in the list is the group number, with OFF at 0.
    QStringList groups {QStringLiteral("OFF")};
    for (int i = 1; i <= 15; ++i)
        groups << QString::number(i);
    PsItemStringTable::s_instance.assign({PS::DRUM, AssignGroup}, groups);
}

// Shows a parameter in half as many steps. setupParts must come first, because the range and
// offset halved here are the ones it leaves on the dial: a maximum of 127 becomes 63. Membership
// in m_doubleRange is what makes the write double the position and the reload halve the number.
void DrumEditorUnitWidgetForPublish::setupPartsDoubleRange(EditorPartsDial2 *dial, unsigned int id,
                                                           QVector<unsigned short> block)
{
    setupParts(dial, id, block, 0);
    dial->setRange(0, dial->maximum() / 2);
    dial->setDisplayOffset(dial->displayOffset() / 2);
    dial->setValue(dial->displayOffset());
    dial->updateMoveRange();
    m_doubleRange << dial;
}

void DrumEditorUnitWidgetForPublish::initialize()
{
    const auto key = static_cast<unsigned short>(m_key);
    const Block block {key};
    setupParts(ui->instselect, InstrumentUiNumber, block, 0);
    setupParts(ui->rxNoteOff, RxNoteOff, block, 0);
    setupPartsDoubleRange(ui->volume, Volume, block);
    setupParts(ui->reverbSend, ReverbSend, block, 0);
    setupParts(ui->assignGroup, AssignGroup, block, 0);
    setupParts(ui->pan, Pan, block, 0);
    setupParts(ui->chorusSend, ChorusSend, block, 0);
    setupParts(ui->delaySend, DelaySend, block, 0);
    setupParts(ui->dspButton, Dsp, block, 0);
    // The two pitch envelope parameters carry a second block number, 0 for the level and 1 for the
    // rate. changeInstBlock replaces the first number alone, so this one survives a change of key.
    setupPartsDoubleRange(ui->pitchInitLevel, PitchEnvLevel, {key, 0});
    setupParts(ui->pitchAttackTime, PitchEnvRate, {key, 1}, 0);
    // This dial works in signed steps rather than stored numbers, so its range, default and offset
    // are replaced after setupParts.
    ui->pitchAttackTime->setRange(-64, 63);
    ui->pitchAttackTime->setDefaultValue(0);
    ui->pitchAttackTime->setDisplayOffset(0);
    ui->pitchAttackTime->updateMoveRange();
    setupPartsDoubleRange(ui->tvfCutOff, TvfCutoff, block);
    setupPartsDoubleRange(ui->tvfResonance, TvfResonance, block);
    setupParts(ui->tvfEnvelopeDepth, TvfEnvDepth, block, 0);
    const struct
    {
        EditorPartsDial2 *dial;
        unsigned int id;
    } envelopes[] = {{ui->tvfInitLevel, 18},   {ui->tvfAttackTime, 19},  {ui->tvfAttackLevel, 20},
                     {ui->tvfDecayTime, 21},   {ui->tvfDecayLevel, 22},  {ui->tvaInitLevel, 23},
                     {ui->tvaAttackTime, 24},  {ui->tvaAttackLevel, 25}, {ui->tvaDecayTime, 26},
                     {ui->tvaDecayLevel, 27}};
    for (const auto &e : envelopes)
        setupPartsDoubleRange(e.dial, e.id, block);
    // Both dials are bound to one stored number, which is joined on writing and split on
    // reloading.
    setupParts(ui->dcoCoarse, PitchKeyCent, block, 0);
    setupParts(ui->dcoFine, PitchKeyCent, block, 0);

    const int coarseOffset = ui->dcoCoarse->displayOffset();
    ui->dcoCoarse->setRange(coarseOffset - 24, coarseOffset + 24);
    ui->dcoCoarse->updateMoveRange();
    ui->dcoCoarse->setProperty("COARSE_TUNE", true);
    const int cent = PsDataConverter::PitchCent().offset();
    // The range runs from cent steps below the display offset to cent - 1 above it. If cent were
    // 256, the offset would be 512 and the range 256 to 767.
    ui->dcoFine->setDisplayOffset(cent + 256);
    ui->dcoFine->setRange(256, 2 * cent + 255);
    ui->dcoFine->updateMoveRange();
    ui->dcoFine->setProperty("FINE_TUNE", true);

    m_noteNames = data::MidiNoteName::get();
    ui->instGroupBox->setTitle(QStringLiteral("%1").arg(m_noteNames.value(m_key)));

    const struct
    {
        EditorWidgetBase *graph;
        QWidget *holder;
    } graphs[] = {{new DrumPitchEnvGraphWidgetSub(this), ui->pitchEnvelopeGraph},
                  {new DrumFilterEnvGraphWidgetSub(this), ui->filterEnvelopeGraph},
                  {new DrumAmpEnvGraphWidgetSub(this), ui->ampEnvelopeGraph}};
    for (const auto &g : graphs) {
        initializeSubUnit(g.graph);
        auto *layout = new QHBoxLayout;
        layout->addWidget(g.graph);
        g.holder->setLayout(layout);
    }

    // Both limits at 0 start the sections folded, the state foldSection recognises by the minimum
    // height.
    for (QWidget *w : {ui->pitchEnvelopeWidget, ui->filterEnvelopeWidget, ui->ampEnvelopeWidget}) {
        w->setMinimumHeight(0);
        w->setMaximumHeight(0);
    }

    // Comes after the setupParts calls because partsList() is handed over here. Without a
    // synchroniser the unit gets no sync button.
    if (PartsSynchronizer *sync = synchronizer()) {
        // Named after the fixed index, not the key, so the group stays the same when the unit
        // shows another key.
        const QString group = QString::number(m_index);
        m_syncButton = new PartsSyncButton(sync, group, this);
        ui->syncButtonBase->layout()->addWidget(m_syncButton);
        sync->syncControllers.append(m_syncButton);
        sync->registerPartsList(partsList(), group, true);
        m_syncButton->setOnOff(false);
    }
}

void DrumEditorUnitWidgetForPublish::setPsDataValueFromParts(QWidget *parts, QString value)
{
    PsDataContainer *c = psData();
    if (!c)
        return;
    if (auto *dial = qobject_cast<EditorPartsDial2 *>(parts); dial && m_doubleRange.contains(dial)) {
        const int d = dial->value();
        const unsigned int id = dial->property("PSID").toUInt();
        // Doubling cannot reach an odd maximum, so the top position stores the parameter's own
        // maximum: with 127, dial 62 stores 124 and dial 63 stores 127, not 126.
        const int stored = d == dial->maximum()
                ? static_cast<int>(PsGetParameterAttrib(PS::DRUM, id).maximum)
                : 2 * d;
        dial->setValueToPsData(c, QString::number(stored));
        return;
    }
    if (parts == ui->dcoCoarse || parts == ui->dcoFine) {
        // Either dial rewrites the whole number, so both positions are read whichever one moved.
        // reloadWidget takes the added 64 off again.
        const unsigned int ps = PsDataConverter::PitchKeyCent().simpleFaderToPs(
                static_cast<unsigned long long>(ui->dcoCoarse->value() + 64),
                static_cast<unsigned long long>(ui->dcoFine->value()));
        ui->dcoCoarse->setValueToPsData(c, QString::number(ps));
        return;
    }
    if (parts == ui->pitchAttackTime) {
        const unsigned int id = parts->property("PSID").toUInt();
        // The block is built from m_key, not from the dial's PSBLOCK property, so m_key has to
        // follow each change of key.
        c->setData(QString::number(pitchAttackToPs(value.toInt())), id,
                   {static_cast<unsigned short>(m_key), 1}, 0, true);
        return;
    }
    if (parts == ui->instselect) {
        chooseInstrument(parts, value);
        return;
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// Where the model needs the memory window, the instrument is written only after the connected
// keyboard has matched the current model and goToBase has succeeded. The first failure sets
// refused, which skips the remaining checks. Without a model, or with one that does not need the
// window, the value goes straight to the base class.
void DrumEditorUnitWidgetForPublish::chooseInstrument(QWidget *parts, const QString &value)
{
    using nuv::lodge::comm::CommandErrorCode;
    KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (model && model->writesDrumBlockToMemory()) {
        // This firmware takes the instrument's key through the memory window first.
        auto *comm = nuv::lodge::comm::KeyboardCommunicator::instance();
        // Each read's outcome is taken before the next call asks anything else.
        CommandErrorCode::T refused
                = comm ? CommandErrorCode::NoError : CommandErrorCode::CommunicationError;
        const QString name = comm ? comm->getModelName().trimmed() : QString();
        if (comm && name.isEmpty())
            refused = comm->lastReadError();
        if (refused == CommandErrorCode::NoError) {
            // The revision is used only once lastReadNotExecuted() has ruled out a refused read.
            // Name and revision must then lead to the very KeyboardInfo object that is current.
            const unsigned revision = comm->getRevision();
            if (comm->lastReadNotExecuted())
                refused = CommandErrorCode::NotExecuted;
            else if (KeyboardInfo::fromNameAndRevision(name, revision) != model)
                refused = CommandErrorCode::CommunicationError;
        }
        if (refused == CommandErrorCode::NoError && !nuv::lodge::etc::UimAccessor::goToBase())
            refused = comm->lastReadError();
        if (refused != CommandErrorCode::NoError) {
            // Nothing was written: the box goes back to the instrument the data hold.
            if (auto *mixin = dynamic_cast<EditorPartsMixin *>(parts))
                reloadWidget(mixin);
            nuv::lodge::gui::MessageDialog::requestForAction(refused);
            return;
        }
        const unsigned int k = getPsBlockFromParts(parts).value(0);
        // The address goes out before the key, since it selects where the key is written. comm
        // cannot be null here, as that case has already returned.
        comm->sendParameter(PS::SYSTEM, SystemMemAddress, model->drumBlockMemoryAddress(), 0, 0,
                            {}, PS::Work);
        comm->sendParameter(PS::SYSTEM, SystemMemWordData, k, 0, 0, {}, PS::Work);
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void DrumEditorUnitWidgetForPublish::reloadWidget(EditorPartsMixin *parts)
{
    PsDataContainer *c = psData();
    if (c && (parts == ui->dcoCoarse || parts == ui->dcoFine)) {
        unsigned long long coarse = 0;
        unsigned long long fine = 0;
        // The split yields both positions, but only the dial asked for is set; the other needs its
        // own call.
        PsDataConverter::PitchKeyCent().psToSimpleFader(getPsData(parts).toUInt(), &coarse, &fine);
        if (parts == ui->dcoCoarse)
            ui->dcoCoarse->setValue(static_cast<int>(coarse) - 64);
        else
            ui->dcoFine->setValue(static_cast<int>(fine));
        return;
    }
    if (c && parts == ui->pitchAttackTime) {
        ui->pitchAttackTime->setValue(pitchAttackFromPs(static_cast<int>(
                c->getDataAsPsValue(EditorPartsMixin::psKeyOf(ui->pitchAttackTime, c)))));
        return;
    }
    if (auto *dial = dynamic_cast<EditorPartsDial2 *>(parts); c && dial && m_doubleRange.contains(dial)) {
        // The shift drops the lowest bit, so a stored 127 returns to the top position 63.
        dial->setValue(static_cast<int>(c->getDataAsPsValue(EditorPartsMixin::psKeyOf(dial, c)) >> 1));
        return;
    }
    EditorWidgetBase::reloadWidget(parts);
}

int DrumEditorUnitWidgetForPublish::storedHalf(EditorPartsMixin *parts)
{
    return halfOfText(getPsData(parts));
}

// Serves envelope 0 for pitch, 1 for filter and 2 for amp, as a level or a time per step. Other
// envelopes and steps outside 0 to 3 of the filter and amp give 0.
int DrumEditorUnitWidgetForPublish::getEnvelopeData(int step, unsigned int envelope, bool level)
{
    if (envelope == 0) {
        if (step == 0)
            return level ? storedHalf(ui->pitchInitLevel) : 0;
        // Moves the dial's -64 to 63 up to 0 to 127: stored 424 is dial 20 and gives 84.
        if (step == 1 && !level)
            return pitchAttackFromPs(getPsData(ui->pitchAttackTime).toInt()) + 64;
        // The remaining pitch points have no dial: levels rest at 64 and times at 0.
        return level ? 64 : 0;
    }
    if (envelope != 1 && envelope != 2)
        return 0;
    const bool filter = envelope == 1;
    switch (step) {
    case 0:
        return level ? storedHalf(filter ? ui->tvfInitLevel : ui->tvaInitLevel) : 0;
    case 1:
        return storedHalf(level ? (filter ? ui->tvfAttackLevel : ui->tvaAttackLevel)
                                : (filter ? ui->tvfAttackTime : ui->tvaAttackTime));
    case 2:
        return storedHalf(level ? (filter ? ui->tvfDecayLevel : ui->tvaDecayLevel)
                                : (filter ? ui->tvfDecayTime : ui->tvaDecayTime));
    // No dial stands behind this step, so level and time are both 64.
    case 3:
        return 64;
    default:
        return 0;
    }
}

// Rewrites the first block number of the parts, then reloads. In the other order the reload would
// still read the old key. Parts that are not widgets or have no block are passed over.
void DrumEditorUnitWidgetForPublish::changeInstBlock(int key)
{
    for (EditorPartsMixin *parts : partsList()) {
        QWidget *w = dynamic_cast<QWidget *>(parts);
        if (!w)
            continue;
        QVariantList block = w->property("PSBLOCK").toList();
        if (block.isEmpty())
            continue;
        block[0] = QVariant::fromValue<qulonglong>(static_cast<qulonglong>(key));
        w->setProperty("PSBLOCK", block);
    }
    reload();
    m_key = key;
    ui->instGroupBox->setTitle(QStringLiteral("%1").arg(m_noteNames.value(key)));
}

// The section's minimum height is itself the fold state, 0 meaning folded, so height must not be
// 0. button has to be a QAbstractButton, as the cast is not checked.
void DrumEditorUnitWidgetForPublish::foldSection(QWidget *section, int height, QWidget *button,
                                                 QWidget *group, QWidget *box)
{
    const bool unfold = section->minimumHeight() == 0;
    section->setMinimumHeight(unfold ? height : 0);
    section->setMaximumHeight(unfold ? height : 0);
    static_cast<QAbstractButton *>(button)->setChecked(unfold);
    // Runs once the section has its new height, with this widget last.
    for (QWidget *w : {group, box, ui->root, static_cast<QWidget *>(ui->instGroupBox),
                       static_cast<QWidget *>(this)})
        setWidgetSizeMinimumHeight(w);
}

void DrumEditorUnitWidgetForPublish::execPitchEnvelopeWidgetSizeChange()
{
    foldSection(ui->pitchEnvelopeWidget, 200, ui->pitchEnvelopeButton, ui->pitchEnvelopeGroupBox,
                ui->pitchGroupBox);
}

void DrumEditorUnitWidgetForPublish::execFilterEnvelopeWidgetSizeChange()
{
    foldSection(ui->filterEnvelopeWidget, 300, ui->filterEnvelopeButton,
                ui->filterEnvelopeGroupBox, ui->filterGroupBox);
}

void DrumEditorUnitWidgetForPublish::execAmpEnvelopeWidgetSizeChange()
{
    foldSection(ui->ampEnvelopeWidget, 300, ui->ampEnvelopeButton, ui->ampEnvelopeGroupBox,
                ui->ampGroupBox);
}

// A click goes to the page instead of folding here; execPitchEnvelopeWidgetSizeChange folds this
// unit alone. The filter and amp buttons work the same way.
void DrumEditorUnitWidgetForPublish::on_pitchEnvelopeButton_clicked() { m_page->changeAllPitchEnvelopeWidgetSize(); }

void DrumEditorUnitWidgetForPublish::on_filterEnvelopeButton_clicked() { m_page->changeAllFilterEnvelopeWidgetSize(); }

void DrumEditorUnitWidgetForPublish::on_ampEnvelopeButton_clicked() { m_page->changeAllAmpEnvelopeWidgetSize(); }

} // namespace nuv::velk::gui
