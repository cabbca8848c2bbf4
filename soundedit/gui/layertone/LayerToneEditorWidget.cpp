/*
 * Builds the editor page for one layer tone: it binds the tone-wide controls and LFO controls to
 * their parameters, creates six oscillator units and fills the shared lists from which the
 * controls take their item names. initialize() sets the parts synchronizer before it creates the
 * units, because a unit adds its sync button only if it finds one. The split list is read from a
 * resource into a process-wide cache, which also fills the static table from UI number to actual
 * split number that the units search backwards. Fold requests from one unit come back here and are
 * passed to the whole row.
 */
#include "LayerToneEditorWidget.h"

#include "KeyboardCommunicatorVelk.h"
#include "LayerToneOscUnitWidget.h"
#include "LfoWaveHosts.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "ui_LayerToneEditorWidget.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMutex>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;

QHash<unsigned int, unsigned int> LayerToneEditorWidget::s_layerSplitActualNumbers;

namespace {

// Parameter ids are counted separately in each category. SpecInitByWave belongs to PS::SPEC, while
// the other ids here are used with PS::LAYERTONE, where 58 is bound to a filter LFO dial. Sending
// an id with the wrong category would address another parameter.
enum : unsigned int {
    OscKeyRangeLow = 4,
    OscKeyRangeHigh = 5,
    OscPitchKeyFollowBase = 19,
    OscFilterKeyFollowBase = 28,
    OscAmpKeyFollowBase = 36,
    OscFilterHighKeyFollowBase = 40,
    OscAmpHighKeyFollowBase = 42,
    Volume = 45,
    DetuneNumber = 46,
    PitchLock = 47,
    VibWave = 49,
    LfoWave = 56,
    SpecInitByWave = 58,
};

struct SplitCache
{
    // Both lists share one index: names[i] is the text shown for uiNumbers[i], so they must be
    // appended to together.
    QStringList names;
    QList<unsigned int> uiNumbers;
    bool loaded = false;
    int reads = 0;
    QMutex mutex;
};

SplitCache &splitCache()
{
    static SplitCache cache;
    return cache;
}

} // namespace

// A null device gives an empty list. The line "7<tab>Grand<tab>1203" becomes {7, "Grand", 1203}.
// trimmed() also removes tabs at the ends of a line, so a line whose last field is empty has two
// fields left and is dropped. Fields after the third are ignored, and a number that cannot be read
// becomes 0.
QList<LayerToneSplitEntry> parseLayerToneSplitList(QIODevice *device)
{
    QList<LayerToneSplitEntry> entries;
    while (device && !device->atEnd()) {
        const QStringList fields = QString::fromUtf8(device->readLine().trimmed()).split('\t');
        if (fields.size() < 3)
            continue;
        entries.append({fields.at(0).toUInt(), fields.at(1), fields.at(2).toUInt()});
    }
    return entries;
}

// For envelope levels and times only the text up to the first colon is cut, so a second specifier
// stays in the key: "2:3:ENVELOPE_LEVEL" becomes "3:ENVELOPE_LEVEL". Two oscillators then match on
// the same step but not across steps. A key without a colon is returned unchanged, and other keys
// take the base class rule.
QString LayerTonePartsSynchronizer::removeBlockSpecifierFromPsKey(QString key)
{
    if (key.contains(QLatin1String("ENVELOPE"))
        && (key.contains(QLatin1String("LEVEL")) || key.contains(QLatin1String("TIME")))) {
        const int colon = key.indexOf(':');
        return colon < 0 ? key : key.mid(colon + 1);
    }
    return PartsSynchronizer::removeBlockSpecifierFromPsKey(key);
}

LayerToneEditorWidget::LayerToneEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_LayerToneEditorWidget)
{
    ui->setupUi(this);
}

LayerToneEditorWidget::~LayerToneEditorWidget() { delete ui; }

PS::Category LayerToneEditorWidget::category() const { return PS::LAYERTONE; }

void LayerToneEditorWidget::initialize()
{
    setSynchronizer(new LayerTonePartsSynchronizer(psData(), this));

    // The last number is the index within a parameter. The three pitch locks share one id and
    // differ only in this index, 0 to 2.
    const struct
    {
        EditorPartsMixin *parts;
        unsigned int id;
        int index;
    } bindings[] = {
            {ui->volume, Volume, 0},           {ui->lfoVibRate, 50, 0},
            {ui->lfoVibAutoDelay, 51, 0},      {ui->lfoVibAutoRise, 52, 0},
            {ui->lfoVibAutoDepth, 53, 0},      {ui->lfoVibModDepth, 54, 0},
            {ui->lfoVibAfterDepth, 55, 0},     {ui->lfoAmpRate, 57, 0},
            {ui->lfoAmpAutoDelay, 63, 0},      {ui->lfoAmpAutoRise, 64, 0},
            {ui->lfoAmpAutoDepth, 65, 0},      {ui->lfoAmpModDepth, 66, 0},
            {ui->lfoAmpAfterDepth, 67, 0},     {ui->lfoFilterAutoDelay, 58, 0},
            {ui->lfoFilterAutoRise, 59, 0},    {ui->lfoFilterAutoDepth, 60, 0},
            {ui->lfoFilterModDepth, 61, 0},    {ui->lfoFilterAfterDepth, 62, 0},
            {ui->pitch1and2Lock, PitchLock, 0}, {ui->pitch3and4Lock, PitchLock, 1},
            {ui->pitch5and6Lock, PitchLock, 2}, {ui->detuneNumber, DetuneNumber, 0},
    };
    for (const auto &b : bindings)
        setupParts(b.parts, b.id, {}, b.index);

    auto *layout = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto *unit = new LayerToneOscUnitWidgetForPublish(i, this);
        m_units.append(unit);
        initializeSubUnit(unit);
        layout->addWidget(unit, 0);
    }
    ui->testWidget->setLayout(layout);
    ui->testWidget->setContentsMargins(0, 0, 0, 0);

    installLfoWaveSelectors(this, PS::LAYERTONE, VibWave, ui->lfoVibWave, LfoWave, ui->lfoAmpWave);

    addCopyPasteMenuItem(this, QStringLiteral("All Layertone"), QStringLiteral(".+"));
    ui->scrollArea->updateEventFilters();
    // Equal minimum and maximum heights pin both boxes at 90 pixels, whatever the layout would
    // give them.
    for (QWidget *box : {static_cast<QWidget *>(ui->generalGroupBox),
                         static_cast<QWidget *>(ui->pitchLockGroupBox)}) {
        box->setMinimumHeight(90);
        box->setMaximumHeight(90);
    }
}

QList<EditorWidgetBase *> LayerToneEditorWidget::editorUnitList() { return m_units; }

int LayerToneEditorWidget::splitResourceReads() { return splitCache().reads; }

void LayerToneEditorWidget::reloadListItems_OscSplit()
{
    SplitCache &cache = splitCache();
    if (!cache.loaded) {
        QMutexLocker locker(&cache.mutex);
        if (!cache.loaded) {
            QFile file(QStringLiteral(":/517/LayerToneSplits.txt"));
            file.open(QIODevice::ReadOnly);
            ++cache.reads;
            for (const LayerToneSplitEntry &e : parseLayerToneSplitList(&file)) {
                cache.uiNumbers.append(e.uiNumber);
                cache.names.append(e.name);
                // The hash keeps one entry per UI number, so a repeated number takes the actual
                // number of its last line, while the two lists keep both lines.
                s_layerSplitActualNumbers.insert(e.uiNumber, e.actualNumber);
            }
            cache.loaded = true;
        }
    }
    auto &table = PsItemStringTable::s_instance;
    table.assign({PS::LAYERTONE, 2}, cache.names, cache.uiNumbers);
    table.assignPsList({PS::LAYERTONE, 1}, PS::SPLIT);
}

// The split lists come through a virtual call, so a derived page can replace them and still get
// the wave and note lists set here.
void LayerToneEditorWidget::reloadListItems_Substance()
{
    reloadListItems_OscSplit();
    auto &table = PsItemStringTable::s_instance;
    table.assignLfoWaveList({PS::LAYERTONE, VibWave});
    table.assignLfoWaveList({PS::LAYERTONE, LfoWave});
    const QStringList notes = nuv::velk::data::MidiNoteName::get();
    for (unsigned int id : {OscKeyRangeLow, OscKeyRangeHigh, OscPitchKeyFollowBase,
                            OscFilterKeyFollowBase, OscAmpKeyFollowBase,
                            OscFilterHighKeyFollowBase, OscAmpHighKeyFollowBase})
        table.assign({PS::LAYERTONE, id}, notes);
}

bool LayerToneEditorWidget::isCheckOverride() { return ui->overrideFromSplit->isOn(); }

void LayerToneEditorWidget::setCheckOverride(bool on) { ui->overrideFromSplit->setOnOff(on); }

LayerToneOscUnitWidget *LayerToneEditorWidget::createOscUnitWidget(int index)
{
    return new LayerToneOscUnitWidget(index, this);
}

QLayout *LayerToneEditorWidget::createOscWidgetLayout(QWidget *parent)
{
    return new QHBoxLayout(parent);
}

void LayerToneEditorWidget::addOscWidgetToLayout(QLayout *layout, QWidget *unit, int index)
{
    if (auto *box = qobject_cast<QHBoxLayout *>(layout))
        box->addWidget(unit, index);
}

// Tells the keyboard whether choosing a wave also initialises the oscillator. QWidget::isVisible()
// is false while a parent is hidden too, so nothing is sent unless the switch is really on show.
void LayerToneEditorWidget::sendInitByWave(bool on)
{
    if (!ui->overrideFromSplit->isVisible())
        return;
    PsDataContainer::keyComm()->sendParameter(PS::SPEC, SpecInitByWave, on ? 1 : 0, 0, 0, {},
                                              PS::Work);
}

// The name follows the on_<object>_<signal> pattern by which Qt's connectSlotsByName() finds
// slots, so the widget and this slot have to be renamed together.
void LayerToneEditorWidget::on_overrideFromSplit_clicked()
{
    sendInitByWave(ui->overrideFromSplit->isOn());
}

// Runs fn on a copy of the unit list, so a change to m_units during the loop cannot disturb it.
// Entries that are not oscillator units are skipped. The container's height is worked out after
// the loop, when the units have their new sizes.
template<typename Fn>
void LayerToneEditorWidget::forEachUnit(Fn &&fn)
{
    const QList<EditorWidgetBase *> units = m_units;
    for (EditorWidgetBase *unit : units)
        if (auto *osc = dynamic_cast<LayerToneOscUnitWidget *>(unit))
            fn(osc);
    setWidgetSizeMinimumHeight(ui->testWidget);
}

void LayerToneEditorWidget::changeAllPitchEnvelopeWidgetSize()
{
    forEachUnit([](LayerToneOscUnitWidget *u) { u->execPitchEnvelopeWidgetSizeChange(); });
}

void LayerToneEditorWidget::changeAllFilterEnvelopeWidgetSize()
{
    forEachUnit([](LayerToneOscUnitWidget *u) { u->execFilterEnvelopeWidgetSizeChange(); });
}

void LayerToneEditorWidget::changeAllAmpEnvelopeWidgetSize()
{
    forEachUnit([](LayerToneOscUnitWidget *u) { u->execAmpEnvelopeWidgetSizeChange(); });
}

void LayerToneEditorWidget::createScrollAreaLayout() { setWidgetSizeMinimumHeight(ui->testWidget); }

void LayerToneEditorWidget::resetWidgetTabPosition() { ui->tabWidget->setCurrentIndex(0); }

} // namespace nuv::velk::gui
