// The tone builder's last edit status, and the drum and hex-layer slots whose editing
// comes with those pages.

#include "DspParameterType.h"
#include "SampleFileConversion.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>


namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Keys of the melody section after the wave entries, in the order of writing; each is
// its control's object name without the ending SpinBox or ComboBox.
const char *const melodyKeys[] = {
        "melodyReverbSendSpinBox", "melodyChorusSendSpinBox", "melodyDelaySendSpinBox",
        "melodyPanPositionComboBox", "melodyDynamicPanningComboBox",
        "melodyPortamentoModeComboBox", "melodyPortamentoTimeSpinBox",
        "melodyPitchBendModeComboBox", "melodyOctaveShiftSpinBox", "melodyStretchTuneComboBox",
        "melodyPitchEnvInitialLevelSpinBox", "melodyPitchEnvAttackTimeSpinBox",
        "melodyPitchEnvReleaseLevelSpinBox", "melodyPitchEnvReleaseTimeSpinBox",
        "melodyCutoffSpinBox", "melodyResonanceSpinBox", "melodyFilterVelocitySenceSpinBox",
        "melodyFilterEnvDepthSpinBox", "melodyFilterEnvInitialLevelSpinBox",
        "melodyFilterEnvAttackLevelSpinBox", "melodyFilterEnvAttackTimeSpinBox",
        "melodyFilterEnvDecayLevelSpinBox", "melodyFilterEnvDecayTimeSpinBox",
        "melodyFilterEnvReleaseLevelSpinBox", "melodyFilterEnvReleaseTimeSpinBox",
        "melodyAmpVolumeSpinBox", "melodyAmpVelocitySenceSpinBox",
        "melodyAmpEnvInitialLevelSpinBox", "melodyAmpEnvAttackLevelSpinBox",
        "melodyAmpEnvAttackTimeSpinBox", "melodyAmpEnvDecayLevelSpinBox",
        "melodyAmpEnvDecayTimeSpinBox", "melodyAmpEnvReleaseTimeSpinBox", "lfoPitchFormComboBox",
        "lfoPitchRateSpinBox", "lfoPitchDepthSpinBox", "lfoPitchDelaySpinBox",
        "lfoPitchRiseSpinBox", "lfoPitchModDepthSpinBox", "lfoFilterAmpFormComboBox",
        "lfoFilterAmpRateSpinBox", "lfoFilterDepthSpinBox", "lfoFilterDelaySpinBox",
        "lfoFilterRiseSpinBox", "lfoFilterModDepthSpinBox", "lfoAmpDepthSpinBox",
        "lfoAmpDelaySpinBox", "lfoAmpRiseSpinBox", "lfoAmpModDepthSpinBox"};

// Saving looks these up as object names on the page, so a renamed control drops out of the store
// without a compile error.
const char *const drumKeys[] = {"drumReverbSendSpinBox", "drumChorusSendSpinBox",
                                "drumDelaySendSpinBox", "drumPanPositionComboBox",
                                "drumDynamicPanningComboBox"};

// Turns a control's object name into its store key by cutting the widget type off the end:
// melodyCutoffSpinBox gives melodyCutoff. A name with neither ending comes back whole. Saving and
// loading both go through here, so the keys they use agree.
QString storeKey(const QString &objectName)
{
    QString key = objectName;
    if (key.endsWith(QLatin1String("SpinBox")))
        key.chop(7);
    else if (key.endsWith(QLatin1String("ComboBox")))
        key.chop(8);
    return key;
}

// Describes one stored value of a drum instrument: the ending of its key, where the tone holds it,
// and how the held number becomes the number stored.
struct InstKey
{
    const char *suffix;
    unsigned short psId;
    // When set, step follows the instrument number in the parameter's block; otherwise step is
    // ignored.
    bool stepped;
    int step;
    // Held stores the number unchanged. The other rules convert it first, in the switch of
    // saveDrumLastEditStatus, which needs a case for each rule added here.
    enum Rule { Held, KeyPart, CentPart, Centred, RateAsTime, Pan } rule;
};

// CoarseTune and FineTune read the same parameter, 5, and each keeps one part of it. The two pitch
// envelope entries are the stepped ones, at steps 0 and 1 of their parameters. The suffixes are
// part of the stored key names, so changing one orphans values already stored.
const InstKey instStoreKeys[] = {
        {"NoteOffMode", 2, false, 0, InstKey::Held},
        {"AssignGroup", 0, false, 0, InstKey::Held},
        {"DSP", 14, false, 0, InstKey::Held},
        {"ReverbSend", 12, false, 0, InstKey::Held},
        {"ChorusSend", 11, false, 0, InstKey::Held},
        {"DelaySend", 13, false, 0, InstKey::Held},
        {"CoarseTune", 5, false, 0, InstKey::KeyPart},
        {"FineTune", 5, false, 0, InstKey::CentPart},
        {"PitchEnvInitialLevel", 16, true, 0, InstKey::Centred},
        {"PitchEnvAttackTime", 17, true, 1, InstKey::RateAsTime},
        {"Cutoff", 6, false, 0, InstKey::Centred},
        {"Resonance", 7, false, 0, InstKey::Centred},
        {"FilterEnvDepth", 8, false, 0, InstKey::Held},
        {"FilterEnvInitialLevel", 18, false, 0, InstKey::Centred},
        {"FilterEnvAttackLevel", 20, false, 0, InstKey::Centred},
        {"FilterEnvAttackTime", 19, false, 0, InstKey::Centred},
        {"FilterEnvDecayLevel", 22, false, 0, InstKey::Centred},
        {"FilterEnvDecayTime", 21, false, 0, InstKey::Centred},
        {"AmpVolume", 9, false, 0, InstKey::Held},
        {"AmpPan", 10, false, 0, InstKey::Pan},
        {"AmpEnvInitialLevel", 23, false, 0, InstKey::Centred},
        {"AmpEnvAttackLevel", 25, false, 0, InstKey::Centred},
        {"AmpEnvAttackTime", 24, false, 0, InstKey::Centred},
        {"AmpEnvDecayLevel", 27, false, 0, InstKey::Centred},
        {"AmpEnvDecayTime", 26, false, 0, InstKey::Centred},
};

} // namespace

// A control's value as the store keeps it: a spin box's value, a combo box's index.
bool controlValue(QObject *control, int &value)
{
    // The cast gives null for a null control as well, so a failed lookup falls through to false.
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        value = spin->value();
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // This is -1 when the combo box has nothing selected.
        value = combo->currentIndex();
        return true;
    }
    // The caller's value is left untouched here, so it must check the result before using it.
    return false;
}

// Takes the whole keys out of a 16-bit tuning in which 512 units make one key, rounding to the
// nearest key so that the rest fits instFinePart's signed range. For 0x0300, which is 768, the
// shift gives 1 and the set 0x100 bit adds 1, making 2; the fine part is then -256, and 2 * 512 -
// 256 is 768 again.
int instCoarsePart(unsigned int stored)
{
    const qint16 r = qint16(quint16(stored));
    int coarse = (r >> 9) + ((r & 0x100) ? 1 : 0);
    // Rounding up can reach 64, one past the top, and that wraps to -64: 0x7F00 shifts to 63,
    // rounds to 64 and comes out as -64. Together with its fine part of -256 this is the same
    // 16-bit value.
    if (coarse > 63)
        coarse -= 128;
    return coarse;
}

// Reads the low nine bits as a signed number from -256 to 255, the remainder that goes with
// instCoarsePart's rounding. For 0xFFFF the low bits are 511, which gives -1, while the coarse
// part is 0.
int instFinePart(unsigned int stored)
{
    const int low = int(stored & 0x1ff);
    return low >= 256 ? low - 512 : low;
}

void ToneEditorWidgetForPublish::fillThroughHandlers(bool fromStore,
                                                     const std::function<void(bool)> &fill)
{
    // Stored values reach the tone through the controls' handlers, which run only for a
    // change: the controls show the tone first, or a stored value that equals what a
    // control happened to show would never be written.
    if (fromStore)
        fill(false);
    // With fromStore false this is the only run. With it true, this second run is the one that
    // applies the stored values, so fill has to bear being called twice.
    fill(fromStore);
}

// In milliseconds. It is read when the timer is created, so a later change does not reach a timer
// that already exists.
int ToneEditorWidgetForPublish::s_storeWriteDelay = 2000;

// Sets up the delayed write: each change restarts one single-shot timer, so a run of quick changes
// ends in a single save once they have paused for the delay.
void ToneEditorWidgetForPublish::watchStoredChanges()
{
    // A second call must not connect the signals again or replace the timer.
    if (storeWriteTimer)
        return;
    storeWriteTimer = new QTimer(this);
    storeWriteTimer->setSingleShot(true);
    storeWriteTimer->setInterval(s_storeWriteDelay);
    connect(storeWriteTimer, &QTimer::timeout, this, [this] { saveLastEditStatus(); });
    // What the store keeps changes through the tone's parameters, the name, the layout and
    // the waves' own values. Following those rather than the controls counts every control:
    // a knob or an envelope corner sets its twin in silence, and a detached tab's controls
    // are not the page's children.
    const auto restart = QOverload<>::of(&QTimer::start);
    // The overload without arguments is chosen so that a restart uses the interval set above,
    // whatever arguments the signals carry.
    connect(&toneEditDelegate, &nuv::velk::data::ToneEditDelegate::edited, storeWriteTimer,
            restart);
    connect(ui->toneFileNameLineEdit, &QLineEdit::textChanged, storeWriteTimer, restart);
    connect(ui->waveLayout, &WaveLayout::waveLayoutChanged, storeWriteTimer, restart);
    connect(ui->waveLayout, &WaveLayout::waveAreaDeleted, storeWriteTimer, restart);
    connect(ui->waveLayout, &WaveLayout::instWaveCopied, storeWriteTimer, restart);
}

// For changes that none of the watched signals reports, such as a wave's own values. Before
// watchStoredChanges has made the timer, this does nothing.
void ToneEditorWidgetForPublish::storedValueChanged()
{
    if (storeWriteTimer)
        storeWriteTimer->start();
}

// Gives write access to a wave's values and counts as a change even if the caller writes nothing.
// Restarting the timer before the caller has written is fine, since the timeout comes only through
// the event loop. An area without an entry gets a default one.
ToneEditorWidgetForPublish::UIWaveParameter &
ToneEditorWidgetForPublish::editedWaveParameter(WaveArea *area)
{
    storedValueChanged();
    return uiWaveParameters[area];
}

// Saves the page's present state without waiting for the timer, then returns the result of
// flushing the store. Before the last edit has been restored the save does nothing, and only the
// flush takes place.
bool ToneEditorWidgetForPublish::flushLastEditStatus()
{
    saveLastEditStatus();
    return lastEditStatus.flush();
}

// Rebuilds the whole store from the page and the tone, then hands it over for writing. onceWritten
// runs only if that write succeeds; it is dropped when the write fails or when the early return
// below is taken.
void ToneEditorWidgetForPublish::saveLastEditStatus(std::function<void()> onceWritten)
{
    // The store holds the user's edit until it has been restored: an early quit keeps it.
    if (!lastEditRestored())
        return;
    // This write takes in the changes a pending one waited for, and those that reading
    // the page makes.
    const auto written = qScopeGuard([this, &onceWritten] {
        // The guard runs at each return after this point, when all values have been set. Stopping
        // the timer that late also cancels restarts caused by reading the page, which would
        // otherwise lead to one save after another.
        if (storeWriteTimer)
            storeWriteTimer->stop();
        lastEditStatus.save([run = std::move(onceWritten)](bool succeeded) {
            if (succeeded && run)
                run();
        });
    });
    // Starting from nothing keeps entries of deleted waves, or of another timbre type, from
    // staying beside the new ones.
    lastEditStatus.clear();
    lastEditStatus.setValue(QStringLiteral("version"), QStringLiteral("1.1.0.0"));
    lastEditStatus.setValue(QStringLiteral("toneFileName"), ui->toneFileNameLineEdit->text());
    // Until the timbre controls are set up, only the version and the name can be stored.
    if (!timbreUiSetUp) {
        // On its way at once: an end that no handler sees may follow.
        return;
    }
    const int type = int(ui->waveLayout->getTimbreType());
    lastEditStatus.setValue(QStringLiteral("timbreType"), type);
    if (type == WaveLayout::Drum)
        saveDrumLastEditStatus();
    else if (type == WaveLayout::HexLayer)
        saveHexLayerLastEditStatus();
    else
        saveMelodyLastEditStatus();

    const int algorithmIndex = ui->dspAlgorithmComboBox->currentIndex();
    lastEditStatus.setValue(QStringLiteral("dspAlgorithm"), algorithmIndex);
    // With no algorithm selected the index is -1, and no parameters are stored.
    if (algorithmIndex >= 0 && algorithmIndex < dspAlgorithmList.algorithms.size()) {
        const auto &parameters = dspAlgorithmList.algorithms[algorithmIndex].parameters;
        // Sixteen is also the number loadLastEditStatus looks for; the two limits have to change
        // together.
        for (int i = 0; i < parameters.size() && i < 16; ++i) {
            const QString n = QString::number(i + 1);
            // Each parameter is stored under one of two keys, depending on which control shows it,
            // and the key that exists tells the loader which it was. A parameter without a type
            // counts as a number. Numbers in keys start at 1, so index 0 becomes
            // dspParameterSpinBox1.
            if (parameters[i].type && parameters[i].type->isEnumerated())
                lastEditStatus.setValue(QStringLiteral("dspParameterComboBox") + n,
                                        dspParameterComboBoxes[i]->currentIndex());
            else
                lastEditStatus.setValue(QStringLiteral("dspParameterSpinBox") + n,
                                        dspParameterSpinBoxes[i]->value());
        }
    }
}

// Lists the wave areas from the bottom of the stack to the top, which fixes the wave numbers in
// the store.
QList<WaveArea *> ToneEditorWidgetForPublish::storedAreaOrder() const
{
    // Descending order puts the topmost item first, hence the walk from the end below. The scene
    // holds other items too, which the cast filters out.
    const QList<QGraphicsItem *> items = ui->waveLayout->scene()->items(Qt::DescendingOrder);
    QList<WaveArea *> areas;
    for (int i = items.size() - 1; i >= 0; --i)
        if (auto *area = dynamic_cast<WaveArea *>(items[i]))
            areas << area;
    return areas;
}

void ToneEditorWidgetForPublish::saveMelodyLastEditStatus()
{
    lastEditStatus.setValue(QStringLiteral("melodyFormat"),
                            ui->monauralRadioButton->isChecked() ? QStringLiteral("Mono")
                                                                 : QStringLiteral("Stereo"));
    int number = 0;
    for (WaveArea *area : storedAreaOrder()) {
        const QString prefix = QStringLiteral("wave") + QString::number(++number);
        const WaveArea::KeyVelocityRange range = area->keyVelocityRange();
        // Reading with value() and a default neither adds an entry nor restarts the timer, as
        // editedWaveParameter would.
        const UIWaveParameter parameter = uiWaveParameters.value(area, UIWaveParameter());
        lastEditStatus.setValue(prefix + QStringLiteral("DataPath"), area->DataPath());
        storeConversion(prefix, area->convertedFrom(), area->convertedFormat());
        lastEditStatus.setValue(prefix + QStringLiteral("KeyLow"), range.keyLow);
        lastEditStatus.setValue(prefix + QStringLiteral("KeyHigh"), range.keyHigh);
        lastEditStatus.setValue(prefix + QStringLiteral("VelocityLow"), range.velocityLow);
        lastEditStatus.setValue(prefix + QStringLiteral("VelocityHigh"), range.velocityHigh);
        lastEditStatus.setValue(prefix + QStringLiteral("Volume"), int(parameter.volume));
        lastEditStatus.setValue(prefix + QStringLiteral("OriginalKeyName"),
                                int(parameter.originalKeyName));
        lastEditStatus.setValue(prefix + QStringLiteral("OriginalKeyOctave"),
                                int(parameter.originalKeyOctave));
        lastEditStatus.setValue(prefix + QStringLiteral("Cent"), int(parameter.cent));
    }
    for (const char *name : melodyKeys) {
        int value = 0;
        // A control that isn't found leaves its key out, and the loader skips keys that are
        // absent.
        if (controlValue(pageChild<QObject *>(QLatin1String(name)), value))
            lastEditStatus.setValue(storeKey(QLatin1String(name)), value);
    }
}

void ToneEditorWidgetForPublish::saveDrumLastEditStatus()
{
    int number = 0;
    for (WaveArea *area : storedAreaOrder()) {
        const QString prefix = QStringLiteral("wave") + QString::number(++number);
        lastEditStatus.setValue(prefix + QStringLiteral("DataPath"), area->DataPath());
        storeConversion(prefix, area->convertedFrom(), area->convertedFormat());
        // A drum wave is stored with one key, the low end of its range, and without the velocity
        // range and wave values that melody keeps.
        lastEditStatus.setValue(prefix + QStringLiteral("Key"), area->keyVelocityRange().keyLow);
    }
    for (const char *name : drumKeys) {
        int value = 0;
        if (controlValue(pageChild<QObject *>(QLatin1String(name)), value))
            lastEditStatus.setValue(storeKey(QLatin1String(name)), value);
    }
    // Instrument values come from the tone rather than from controls, so all 128 are stored
    // whichever one the page shows. Instrument 0 is written as inst1, and 25 entries each make
    // 3200 values per save.
    for (int instrument = 0; instrument < 128; ++instrument) {
        const QString prefix = QStringLiteral("inst") + QString::number(instrument + 1);
        for (const InstKey &key : instStoreKeys) {
            uint v = 0;
            // The block addresses the value: the instrument first, then the step for stepped
            // parameters.
            Block block {ushort(instrument)};
            if (key.stepped)
                block << ushort(key.step);
            toneEditDelegate.getParameter(v, PS::DRUM, 0, key.psId, block, false);
            int stored = int(v);
            switch (key.rule) {
            case InstKey::KeyPart:
                stored = instCoarsePart(v);
                break;
            case InstKey::CentPart:
                stored = instFinePart(v);
                break;
            case InstKey::Centred:
                stored = centredLevelControl(v);
                break;
            case InstKey::RateAsTime:
                stored = timeControl(v);
                break;
            case InstKey::Pan:
                // Moves the middle to zero: a held 64 is stored as 0, and a held 0 as -64.
                stored = int(v) - 64;
                break;
            case InstKey::Held:
                break;
            }
            lastEditStatus.setValue(prefix + QLatin1String(key.suffix), stored);
        }
    }
}

void ToneEditorWidgetForPublish::storeConversion(const QString &prefix, const QUrl &source,
                                                 const QString &format)
{
    // A wave that was not converted gets neither key, and addStoredWaveArea then reads both as
    // empty.
    if (source.isEmpty())
        return;
    lastEditStatus.setValue(prefix + QStringLiteral("SourcePath"), source);
    lastEditStatus.setValue(prefix + QStringLiteral("SourceFormat"), format);
}

// Reads back what the save methods wrote under the same wave prefix. The range goes on by
// reference, so the caller should not count on it staying unchanged.
WaveArea *ToneEditorWidgetForPublish::addStoredWaveArea(WaveArea::KeyVelocityRange &range,
                                                        const QString &prefix)
{
    const auto stored = [&](const char *suffix) {
        return lastEditStatus.value(prefix + QLatin1String(suffix));
    };
    return ui->waveLayout->addStoredWaveArea(range, stored("DataPath").toUrl(),
                                             stored("SourcePath").toUrl(),
                                             stored("SourceFormat").toString());
}

// Removes converted copies that neither the store nor a deleted area names. The store must already
// hold the current waves, because a copy it does not name is removed.
void ToneEditorWidgetForPublish::dropUnnamedConvertedWaves()
{
    // A conversion begun since the store was handed over may have found a copy no wave
    // names yet: the copies go once the last one has ended and the store names what it
    // gave. One ended for nothing gives its copy to no one.
    if (ui->waveLayout->hasWantedConversions()) {
        // Notes that copies remain to be cleared, since nothing is removed on this path.
        m_discardedCopyWritten = true;
        return;
    }
    QStringList named;
    // Matching on the ending finds the path of each wave whatever its number, for melody and drum
    // alike.
    for (const QString &key : lastEditStatus.allKeys())
        if (key.endsWith(QLatin1String("DataPath")))
            named << lastEditStatus.value(key).toUrl().toLocalFile();
    // Deleted areas the reset question may still put back keep theirs.
    for (const DeletedInst &deleted : deletedInsts)
        named << deleted.area->DataPath().toLocalFile();
    nuv::lodge::audio::SampleFileConversion::removeCopiesExcept(named);
}

// Restores the melody controls and the effect. The tone's name, its timbre type and its waves are
// not read here.
void ToneEditorWidgetForPublish::loadLastEditStatus()
{
    // Each value goes through its control's handler, as the user's change would.
    for (const char *name : melodyKeys) {
        const QString key = storeKey(QLatin1String(name));
        // An absent key leaves its control as it is, rather than setting it to 0.
        if (!lastEditStatus.contains(key))
            continue;
        const int value = lastEditStatus.value(key).toInt();
        const QString signal = QLatin1String(name).endsWith(QLatin1String("ComboBox"))
                ? QStringLiteral("_currentIndexChanged")
                : QStringLiteral("_valueChanged");
        // Builds the handler's name from the control's, for example
        // on_melodyCutoffSpinBox_valueChanged. The match is made at run time, so a renamed handler
        // still compiles but its value is no longer restored.
        const QByteArray slot = (QStringLiteral("on_") + QLatin1String(name) + signal).toLatin1();
        // The direct call finishes each handler before the next value is read, which keeps the
        // order of melodyKeys. The handler must be a slot or invokable method taking one int.
        QMetaObject::invokeMethod(this, slot.constData(), Qt::DirectConnection, Q_ARG(int, value));
    }
    // The algorithm goes before its parameters, because what each numbered parameter means depends
    // on it.
    if (lastEditStatus.contains(QStringLiteral("dspAlgorithm")))
        on_dspAlgorithmComboBox_currentIndexChanged(
                lastEditStatus.value(QStringLiteral("dspAlgorithm")).toInt());
    // A save writes at most one of the two keys for a number, so at most one call is made for
    // each. The spin box key carries a value and the combo box key an index, and both go to the
    // same handler.
    for (int n = 1; n <= 16; ++n) {
        const QString spinKey = QStringLiteral("dspParameterSpinBox") + QString::number(n);
        if (lastEditStatus.contains(spinKey))
            dspParameterChanged(n, lastEditStatus.value(spinKey).toInt());
        const QString comboKey = QStringLiteral("dspParameterComboBox") + QString::number(n);
        if (lastEditStatus.contains(comboKey))
            dspParameterChanged(n, lastEditStatus.value(comboKey).toInt());
    }
}

} // namespace nuv::velk::gui
