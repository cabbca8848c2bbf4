/*
 * Drives the real tone editor page through its own controls against a simulated keyboard, then
 * checks each edit in up to four places: the control, the tone model, the ini store and a
 * converted tone file. Tests build a page, pick hex layer, add generated waves and set values;
 * many then destroy that page and build a second one, so that only the store or the file can carry
 * the state across. Environment variables and the main data directory are pointed at temporary
 * folders in initTestCase, before the first page exists. The store is shared by all tests and is
 * emptied before each one, data rows included. Layer numbers in the helpers and in tone blocks
 * count from 0, while control names and store keys count from 1.
 */
#include "../../../../wend/source/etc/Settings.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "VelkSession.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

#include <memory>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::ToneEditDelegate;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;

// Reads one parameter from the page's tone model. An empty block picks the overload without a
// block, for parameters that belong to the whole tone; {3} addresses layer 4 and {3, 2} an entry
// inside that layer.
uint held(Page &page, PS::Category category, ushort psId, ToneEditDelegate::Block block = {})
{
    // A marker that no comparison here expects, so a getParameter that leaves v untouched shows up
    // as a mismatch instead of passing as 0.
    uint v = 0xdead;
    if (block.isEmpty())
        page.toneModel().getParameter(v, category, 0, psId, false);
    else
        page.toneModel().getParameter(v, category, 0, psId, block, false);
    return v;
}

// Opens the last edit status file independently of the page; the caller owns the result. In user
// scope the path follows XDG_CONFIG_HOME, so this finds the page's file only after initTestCase
// has set that variable. Flush the page first, otherwise recent edits may not be in it.
QSettings *openStore()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope,
                         QStringLiteral("KAVRO/ZIB/BrimletHVK"),
                         QStringLiteral("last_edit_status"));
}

// Finds a control by object name and aborts the whole run if the name or the type does not match.
// Callers can therefore use the result without a null check.
template<typename T>
T *control(Page &page, const char *name)
{
    T *w = page.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Switches layers by a real click, so the page runs its own save and refill. The argument counts
// from 0: showLayer(page, 4) clicks layer5SelectRadioButton.
void showLayer(Page &page, int layer)
{
    control<QRadioButton>(page, qPrintable(QStringLiteral("layer%1SelectRadioButton").arg(layer + 1)))
            ->click();
}

} // namespace

// The hex-layer page filled from the tone and from the last edit status, the hex-layer
// section of that store with its restore at the next start, and hex-layer tone files
// opened again.
class TestHexLayerStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    // These folders are deleted with the test object, along with the waves, store and tone files
    // written there.
    QTemporaryDir m_dataHome;
    QTemporaryDir m_config;
    QTemporaryDir m_data;
    QTemporaryDir m_waves;
    // Declared before the two simulators installed on it, so it is destroyed after them.
    KeyboardSimulator m_keyboard;
    nuv::test::SimulatedToneEditor m_editor;
    // Answers the hex-layer user-area count, which says the keyboard takes such tones.
    nuv::test::SimulatedAreas m_areas;
    // Shared by the rows of fillShowsTheTone only. It has to be gone before cleanupTestCase
    // deletes the communicator.
    std::unique_ptr<Page> m_page;

    // Returns the URL of a generated wave, writing the file only when it is absent. The seed
    // counts only on that first call, so a name has to keep the same seed throughout the tests.
    // Calling this after a file was removed would create it again.
    QUrl wave(const QString &name, quint32 seed)
    {
        const QString path = QDir(m_waves.path()).filePath(name);
        if (!QFileInfo::exists(path))
            nuv::test::writeFile(path, nuv::test::wavFile(nuv::test::noise16(4000, seed)));
        return QUrl::fromLocalFile(path);
    }

    // The wave areas of the layer shown at the moment; other layers need a showLayer first.
    static QList<WaveArea *> areas(Page &page) { return tonebuilder::waveAreas(page); }

    // Matches on the low key alone and gives null when no shown area starts there. With two areas
    // on the same low key the first in list order wins.
    static WaveArea *areaOnKey(Page &page, int key)
    {
        for (WaveArea *area : areas(page))
            if (area->keyVelocityRange().keyLow == key)
                return area;
        return nullptr;
    }

    // Takes the page through the type choice to an initialized hex-layer edit: the choice is
    // confirmed first, then the steps that follow application start are run by hand, since no main
    // window does it here.
    static void chooseHex(Page &page)
    {
        page.form()->hexLayerRadioButton->setChecked(true);
        page.form()->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        page.editInitialize(false);
    }

    // Adds a wave to the shown layer over the given keys, always with velocity 116 to 127, and
    // leaves it as the only selected area. Wave controls set right after this call therefore apply
    // to the new wave. Returns null when the layout refuses the area.
    WaveArea *addWave(Page &page, int low, int high, const QString &name, quint32 seed)
    {
        WaveArea::KeyVelocityRange range {low, high, 116, 127};
        QUrl url = wave(name, seed);
        WaveArea *area = page.form()->waveLayout->addWaveArea(range, url);
        if (area) {
            // The selection gives the area its values, as a drop does.
            page.form()->waveLayout->scene()->clearSelection();
            area->setSelected(true);
        }
        return area;
    }

    // Two waves on layer 2, one on layer 5 (left shown), with their own values.
    void layers2And5(Page &page)
    {
        // A QVERIFY that fails in this helper leaves the helper only; the calling test carries on
        // with whatever was added so far.
        chooseHex(page);
        showLayer(page, 1);
        QVERIFY(addWave(page, 0, 40, QStringLiteral("L2a.wav"), 21));
        // Goes to L2a.wav, which is still the selected area; the next addWave moves the selection,
        // so the values after it land on L2b.wav.
        control<QSpinBox>(page, "layerWaveVolumeSpinBox")->setValue(90);
        QVERIFY(addWave(page, 41, 90, QStringLiteral("L2b.wav"), 22));
        control<QComboBox>(page, "layerWaveImportChannelComboBox")->setCurrentIndex(1);
        control<QSpinBox>(page, "layerWaveFineTuneSpinBox")->setValue(-50);
        showLayer(page, 4);
        QVERIFY(addWave(page, 60, 127, QStringLiteral("L5.wav"), 25));
        control<QComboBox>(page, "layerWaveOriginalKeyNameComboBox")->setCurrentIndex(2);
        // With nothing selected, later control changes cannot alter the values of L5.wav by
        // accident.
        page.form()->waveLayout->scene()->clearSelection();
    }

    // Converts the page's tone to a file and returns the path where it is expected, without
    // checking that it is there; callers do that. The conversion runs in the background, so this
    // waits up to 30 seconds. A timeout is recorded as a failure but does not return early.
    QString convert(Page &page, const QString &name)
    {
        page.form()->toneFileNameLineEdit->setText(name);
        page.form()->outputEditTargetToneFileButton->click();
        if (!QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000))
            QTest::qFail("the Convert's file work did not end", __FILE__, __LINE__);
        closeBoxes(&page);
        page.toneModel().cancelToWaitLoadCompleted();
        return QDir(m_data.path()).filePath(name + QStringLiteral(".zlt"));
    }

    // Opens a tone file and returns the texts of the message boxes it raised, so an empty list
    // means that nothing was complained about.
    static QStringList open(Page &page, const QString &path)
    {
        return tonebuilder::openTone(page, path);
    }

    // The shown areas as (key low, key high, velocity low, velocity high, volume, import
    // channel, cent), in key order.
    static QList<QVector<int>> currentWaves(Page &page)
    {
        QList<QVector<int>> waves;
        for (WaveArea *area : areas(page)) {
            const WaveArea::KeyVelocityRange range = area->keyVelocityRange();
            const Page::UIWaveParameter p = page.waveParameters().value(area);
            waves << QVector<int> {range.keyLow, range.keyHigh, range.velocityLow,
                                   range.velocityHigh, p.volume, p.importChannel, p.cent};
        }
        // Vectors compare element by element, so this orders by low key and then by the following
        // fields. Lists from two pages can then be compared whatever order their areas were added
        // in.
        std::sort(waves.begin(), waves.end());
        return waves;
    }

    // The first DSP parameter as shown, moved off its default first when asked.
    static int dspParameter1(Page &page, bool change)
    {
        // The algorithm decides whether its first parameter is shown as a list or as a number.
        // isVisibleTo tells which one is in use even while the page itself has never been shown.
        auto *combo = control<QComboBox>(page, "dspParameter1ComboBox");
        auto *spin = control<QSpinBox>(page, "dspParameter1SpinBox");
        if (combo->isVisibleTo(&page)) {
            if (change)
                combo->setCurrentIndex(combo->currentIndex() == 1 ? 0 : 1);
            return combo->currentIndex();
        }
        // Jumps to the opposite end when already at the minimum, so the value changes whatever the
        // default was.
        if (change)
            spin->setValue(spin->value() == spin->minimum() ? spin->maximum() : spin->minimum());
        return spin->value();
    }

    // Leaves the requested layer shown afterwards. Where the next step depends on the shown layer,
    // the order of these calls matters.
    static QList<QVector<int>> layerWaves(Page &page, int layer)
    {
        showLayer(page, layer);
        return currentWaves(page);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first page is built, because the restart tests rely on a page
        // restoring the last edit in its constructor.
        tonebuilder::restorePagesWhenBuilt();
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        // The home on the temporary folders' volume: a tone file that Convert replaces
        // goes to the home's Trash (under XDG_DATA_HOME), wherever the build is.
        qputenv("HOME", m_dataHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        // Convert writes its tone files to this directory, which is where convert() looks for
        // them.
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = m_data.path();
        // The connection comes before the simulators are installed and given their sizes, and
        // before a page is built that may ask for them.
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_editor.install(m_keyboard);
        m_editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
        m_areas.install(m_keyboard);
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
    }

    void cleanupTestCase()
    {
        // The page goes first because it may still use the communicator, and pending work on the
        // communicator is ended before the instance is deleted.
        m_page.reset();
        tonebuilder::clearLastEditStore();
        nuv::velk::comm::KeyboardCommunicatorVelk::instance()->cancelToWaitLoadCompleted();
        delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    }

    // Runs before each test and each data row, so no page starts from what an earlier one left in
    // the store.
    void init() { tonebuilder::clearLastEditStore(); }

    // Each row puts a raw value into the tone and gives what the control must show. Combo rows
    // with values such as mode 3 or portamento 5 expect the first entry. LFO depths are held with
    // an offset of 128: 128 shows as 0 and 0 shows as -128, while the rate is shown as it is.
    void fillShowsTheTone_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("psId");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("shown");
        QTest::newRow("mode 2") << "hexModeComboBox" << int(PS::LAYERTONE) << 48 << 2u << 2;
        QTest::newRow("mode 3") << "hexModeComboBox" << int(PS::LAYERTONE) << 48 << 3u << 0;
        QTest::newRow("legato 1") << "hexLegatoComboBox" << int(PS::TONE) << 95 << 1u << 1;
        QTest::newRow("portamento 5") << "hexPortamentoModeComboBox" << int(PS::TONE) << 94 << 5u << 0;
        QTest::newRow("pan 2") << "hexPanPositionComboBox" << int(PS::TONE) << 76 << 2u << 0;
        QTest::newRow("volume") << "hexVolumeSpinBox" << int(PS::LAYERTONE) << 45 << 77u << 77;
        QTest::newRow("lfo depth 128") << "lfoPitchDepthSpinBox" << int(PS::LAYERTONE) << 53 << 128u << 0;
        QTest::newRow("lfo depth 0") << "lfoAmpDepthSpinBox" << int(PS::LAYERTONE) << 65 << 0u << -128;
        QTest::newRow("lfo rate") << "lfoFilterAmpRateSpinBox" << int(PS::LAYERTONE) << 57 << 99u << 99;
    }

    void fillShowsTheTone()
    {
        QFETCH(QString, control);
        QFETCH(int, category);
        QFETCH(int, psId);
        QFETCH(uint, value);
        QFETCH(int, shown);
        // One page for the table: building one takes seconds under the sanitizers.
        if (!m_page) {
            m_page.reset(new Page);
            chooseHex(*m_page);
        }
        Page *page = m_page.get();
        // Written straight to the model, so the control knows nothing of it until the refill. The
        // false argument fills from the tone, true from the store.
        page->toneModel().setParameter(value, PS::Category(category), 0, ushort(psId));
        page->resetHexLayerParameters(false);
        QWidget *w = page->findChild<QWidget *>(control);
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            QCOMPARE(spin->value(), shown);
        else
            QCOMPARE(qobject_cast<QComboBox *>(w)->currentIndex(), shown);
    }

    void fillStartsOnLayer1AndShowsIt()
    {
        // Frees the page kept by the table test, so that it does not live on beside the pages of
        // the tests that follow.
        m_page.reset();
        Page page;
        chooseHex(page);
        page.setLayerAmpVolume(0, 31);
        page.setLayerAmpVolume(3, 99);
        // Layer 1, name index 0, octave 5; the two combo boxes are checked for exactly this pair
        // after the refill.
        page.setLayerKeyRangeLow(0, 0, 5);
        showLayer(page, 3);
        QCOMPARE(control<QSpinBox>(page, "layerAmpVolumeSpinBox")->value(), 99);

        // A new tone started with layer 4 shown: the controls and their writes are
        // layer 1's.
        page.resetHexLayerParameters(false);
        QVERIFY(control<QRadioButton>(page, "layer1SelectRadioButton")->isChecked());
        QCOMPARE(control<QSpinBox>(page, "layerAmpVolumeSpinBox")->value(), 31);
        QCOMPARE(control<QComboBox>(page, "layerKeyRangeLowNameComboBox")->currentIndex(), 0);
        QCOMPARE(control<QComboBox>(page, "layerKeyRangeLowOctaveComboBox")->currentIndex(), 5);
        control<QSpinBox>(page, "layerAmpVolumeSpinBox")->setValue(40);
        // The 40 typed after the refill must reach layer 1, and layer 4 must keep its 99. If only
        // the radio button had been reset and not the page's current layer, the write would have
        // gone to layer 4.
        QCOMPARE(held(page, PS::LAYERTONE, 32, {0}), 40u);
        QCOMPARE(held(page, PS::LAYERTONE, 32, {3}), 99u);
        // No wave has been added, so these are the resting values of the wave controls: volume 128
        // and the third import channel entry.
        QCOMPARE(control<QSpinBox>(page, "layerWaveVolumeSpinBox")->value(), 128);
        QCOMPARE(control<QComboBox>(page, "layerWaveImportChannelComboBox")->currentIndex(), 2);

        // The store's per-layer groups: the first key decides, a missing octave is 0.
        page.store().clear();
        page.store().setValue(QStringLiteral("layer3AmpVolume"), 12);
        page.store().setValue(QStringLiteral("layer2KeyRangeLowName"), 4);
        page.store().setValue(QStringLiteral("layer5KeyRangeLowOctave"), 3);
        page.store().setValue(QStringLiteral("layer4PitchEnvDecayLevel"), -100);
        // Taken before the refill, because an octave without a name must leave layer 5's low key
        // as it was, whatever that value is.
        const uint layer5Low = held(page, PS::LAYERTONE, 4, {4});
        page.resetHexLayerParameters(true);
        QCOMPARE(held(page, PS::LAYERTONE, 32, {2}), 12u);
        QCOMPARE(held(page, PS::LAYERTONE, 4, {1}), 4u);
        QCOMPARE(held(page, PS::LAYERTONE, 4, {4}), layer5Low);
        // The stored -100 arrives in the tone as 156, which is 256 more, in layer 4's entry 2.
        QCOMPARE(held(page, PS::LAYERTONE, 20, {3, 2}), 156u);
        // The store has no volume for layer 1, so the 40 set earlier stays: missing keys leave the
        // tone alone.
        QCOMPARE(control<QSpinBox>(page, "layerAmpVolumeSpinBox")->value(), 40);
    }

    void storeSectionHoldsEveryLayer()
    {
        Page page;
        layers2And5(page);
        page.setLayerKeyRangeLow(0, 0, 5);
        page.setLayerAmpVolume(2, 77);
        control<QSpinBox>(page, "hexVolumeSpinBox")->setValue(66);
        control<QSpinBox>(page, "lfoPitchDepthSpinBox")->setValue(-20);
        // A value outside the DSP box's list gives its getter nothing to say: 0 is stored.
        page.toneModel().setParameter(5, PS::LAYERTONE, 0, 8, ToneEditDelegate::Block {3});
        QCOMPARE(held(page, PS::LAYERTONE, 8, {3}), 5u);
        // Added on the shown layer after the last switch.
        QVERIFY(addWave(page, 0, 30, QStringLiteral("L5b.wav"), 26));
        // Writes the pending state now. The wave added just before was never followed by a layer
        // switch, so the flush itself has to collect the shown layer's areas.
        QVERIFY(page.flushLastEditStatus());

        std::unique_ptr<QSettings> store(openStore());
        const QStringList keys = store->allKeys();
        // The capital after the digit separates layer parameters such as layer3AmpVolume from wave
        // keys such as layer2wave1Volume, which go on in lower case and are counted by the second
        // pattern.
        const QRegularExpression layerKey(QStringLiteral("^layer[1-6][A-Z]"));
        const QRegularExpression waveKey(QStringLiteral("^layer([1-6])wave(\\d+)"));
        int hex = 0, lfo = 0, layer = 0;
        // Counts keys per wave under names such as "2/1" for layer 2, wave 1. A wave stored for a
        // wrong layer or with a field missing then shows up in the comparison with the expected
        // map.
        QMap<QString, int> waveKeys;
        for (const QString &key : keys) {
            hex += key.startsWith(QLatin1String("hex"));
            lfo += key.startsWith(QLatin1String("lfo"));
            layer += layerKey.match(key).hasMatch();
            const QRegularExpressionMatch m = waveKey.match(key);
            if (m.hasMatch())
                ++waveKeys[m.captured(1) + QLatin1Char('/') + m.captured(2)];
            // A hex-layer store must hold nothing from the melody section, nor wave keys without a
            // layer in front.
            QVERIFY2(!key.startsWith(QLatin1String("melody")) && !key.startsWith(QLatin1String("wave")),
                     qPrintable(key));
        }
        QCOMPARE(hex, 18);
        QCOMPARE(lfo, 16);
        // Six layers of 76 keys each. A parameter added to or dropped from the stored layer
        // section changes this by 6.
        QCOMPARE(layer, 456);
        const QMap<QString, int> expected {{"2/1", 8}, {"2/2", 8}, {"5/1", 8}, {"5/2", 8}};
        QCOMPARE(waveKeys, expected);

        QCOMPARE(store->value(QStringLiteral("timbreType")).toInt(), 2);
        QCOMPARE(store->value(QStringLiteral("hexVolume")).toInt(), 66);
        QCOMPARE(store->value(QStringLiteral("lfoPitchDepth")).toInt(), -20);
        QCOMPARE(store->value(QStringLiteral("layer1KeyRangeLowName")).toInt(), 0);
        QCOMPARE(store->value(QStringLiteral("layer1KeyRangeLowOctave")).toInt(), 5);
        QCOMPARE(store->value(QStringLiteral("layer3AmpVolume")).toInt(), 77);
        QCOMPARE(store->value(QStringLiteral("layer6AmpEnvRelease2Time")).toInt(),
                 int(held(page, PS::LAYERTONE, 38, {5, 6})));
        // The second release has a time but no level of its own, so no key may be written for one.
        QVERIFY(!store->contains(QStringLiteral("layer1AmpEnvRelease2Level")));
        QCOMPARE(store->value(QStringLiteral("layer4DSP")).toInt(), 0);
        // Waves in list order with their values; the path is a URL value.
        const QVariant path = store->value(QStringLiteral("layer2wave1DataPath"));
        QCOMPARE(path.userType(), int(QMetaType::QUrl));
        QCOMPARE(path.toUrl(), wave(QStringLiteral("L2a.wav"), 21));
        QCOMPARE(store->value(QStringLiteral("layer2wave1Volume")).toInt(), 90);
        QCOMPARE(store->value(QStringLiteral("layer2wave2KeyLow")).toInt(), 41);
        QCOMPARE(store->value(QStringLiteral("layer2wave2KeyHigh")).toInt(), 90);
        QCOMPARE(store->value(QStringLiteral("layer2wave2ImportChannel")).toInt(), 1);
        QCOMPARE(store->value(QStringLiteral("layer2wave2Cent")).toInt(), -50);
        QCOMPARE(store->value(QStringLiteral("layer5wave1OriginalKeyName")).toInt(), 2);
        // L5b.wav starts at key 0 yet is stored second, after L5.wav at key 60: waves are numbered
        // in the order they were added, not by key.
        QCOMPARE(store->value(QStringLiteral("layer5wave2KeyLow")).toInt(), 0);
    }

    // A layer's velocity range typed with the keyboard into its box and left with Tab or
    // Enter, or stepped with an arrow key: High is held at least Low once the edit ends,
    // not at each digit. What the boxes show then is what the tone, the store and the
    // converted file hold.
    void typedVelocityRangeStaysAsTyped_data()
    {
        QTest::addColumn<QString>("edited");
        // The value given beforehand to the box that is not typed into. The low and high columns
        // are what both boxes must show at the end.
        QTest::addColumn<int>("other");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        const QString high = QStringLiteral("layerVelocityRangeHighSpinBox");
        const QString low = QStringLiteral("layerVelocityRangeLowSpinBox");
        // After the first digit the box reads 1, which is below Low 7. Raising it to 7 at that
        // moment would spoil the digits still to come, so this row fails if the limit is applied
        // while typing.
        QTest::newRow("High 110 over Low 7") << high << 7 << QStringList {"110", "Tab"} << 7 << 110;
        QTest::newRow("High 50 over Low 7, Enter") << high << 7 << QStringList {"50", "Return"} << 7 << 50;
        QTest::newRow("High 3 under Low 7") << high << 7 << QStringList {"3", "Tab"} << 7 << 7;
        // Tab ends the edit at 7, then Down would step to 6 and must be brought back to 7. The key
        // is sent to the box itself, so it arrives although Tab has moved the focus away.
        QTest::newRow("High stepped under Low") << high << 7 << QStringList {"7", "Tab", "Down"} << 7 << 7;
        QTest::newRow("Low 50 under High 100") << low << 100 << QStringList {"50", "Tab"} << 50 << 100;
        // The edited box gives way, not the other one: Low is pulled down to 100 and High stays.
        QTest::newRow("Low 120 over High 100") << low << 100 << QStringList {"120", "Tab"} << 100 << 100;
    }
    void typedVelocityRangeStaysAsTyped()
    {
        QFETCH(QString, edited);
        QFETCH(int, other);
        QFETCH(QStringList, keys);
        QFETCH(int, low);
        QFETCH(int, high);
        // Lives outside the block so that the first page is destroyed before the second one opens
        // the file.
        QString file;
        {
            Page page;
            chooseHex(page);
            QVERIFY(addWave(page, 0, 127, QStringLiteral("L1.wav"), 20));
            page.show();
            // A widget only has the focus inside an active window, and leaving the box with Tab
            // must produce a real loss of focus.
            QVERIFY(QTest::qWaitForWindowActive(&page));
            auto *lowBox = control<QSpinBox>(page, "layerVelocityRangeLowSpinBox");
            auto *highBox = control<QSpinBox>(page, "layerVelocityRangeHighSpinBox");
            QSpinBox *box = edited == lowBox->objectName() ? lowBox : highBox;
            (box == lowBox ? highBox : lowBox)->setValue(other);
            box->setFocus();
            QVERIFY(box->hasFocus());
            // The typed digits replace the old value instead of being inserted into it.
            box->selectAll();
            for (const QString &key : keys) {
                if (key == QLatin1String("Tab"))
                    QTest::keyClick(box, Qt::Key_Tab);
                else if (key == QLatin1String("Return"))
                    QTest::keyClick(box, Qt::Key_Return);
                else if (key == QLatin1String("Down"))
                    QTest::keyClick(box, Qt::Key_Down);
                else
                    QTest::keyClicks(box, key);
            }
            QCOMPARE(lowBox->value(), low);
            QCOMPARE(highBox->value(), high);
            QCOMPARE(held(page, PS::LAYERTONE, 6, {0}), uint(low));
            QCOMPARE(held(page, PS::LAYERTONE, 7, {0}), uint(high));
            QVERIFY(page.flushLastEditStatus());
            std::unique_ptr<QSettings> store(openStore());
            QCOMPARE(store->value(QStringLiteral("layer1VelocityRangeLow")).toInt(), low);
            QCOMPARE(store->value(QStringLiteral("layer1VelocityRangeHigh")).toInt(), high);
            file = convert(page, QStringLiteral("TYPEDVEL"));
            QVERIFY(QFileInfo::exists(file));
        }
        Page page;
        // The new page may have come up with the last edit, which holds the same range. Choosing
        // melody first makes the opened file the source of the values checked below.
        page.form()->melodyRadioButton->setChecked(true);
        page.form()->timberSelectOKPushButton->click();
        QCOMPARE(open(page, file), QStringList());
        QCOMPARE(control<QSpinBox>(page, "layerVelocityRangeLowSpinBox")->value(), low);
        QCOMPARE(control<QSpinBox>(page, "layerVelocityRangeHighSpinBox")->value(), high);
    }

    // A start restores torn-off tabs while the type choice shows all four; hex layer then
    // takes out the tab before the LFO one. The controls in the LFO window are still the
    // page's: stored, and back in that window at the next start.
    void lfoTabDetachedBeforeTheChoiceIsStored()
    {
        {
            Page page;
            auto *tabs = page.form()->tabWidget;
            // Detached before the type is chosen, in the order of a start that restores torn-off
            // tabs.
            tabs->detachTab(tabs->indexOf(page.form()->tabLFO), false);
            chooseHex(page);
            QSpinBox *rate = page.form()->lfoPitchRateSpinBox;
            // Makes sure the control really sits in a separate window; otherwise the checks after
            // it would show nothing about detached tabs.
            QVERIFY(rate->window() != page.window());
            rate->setValue(77);
            QCOMPARE(held(page, PS::LAYERTONE, 50), 77u);
            QVERIFY(page.flushLastEditStatus());
            std::unique_ptr<QSettings> store(openStore());
            QCOMPARE(store->value(QStringLiteral("lfoPitchRate")).toInt(), 77);
            tabs->closeAllDetachedWindows();
        }
        Page next;
        // Torn off again before the start is finished, so the restored rate has to find its
        // control in the separate window.
        next.form()->tabWidget->detachTab(next.form()->tabWidget->indexOf(next.form()->tabLFO),
                                          false);
        next.onAppInitializeFinished();
        QCOMPARE(next.form()->lfoPitchRateSpinBox->value(), 77);
        QCOMPARE(held(next, PS::LAYERTONE, 50), 77u);
        next.form()->tabWidget->closeAllDetachedWindows();
    }

    void restartBringsTheHexToneBack()
    {
        // A wave whose file is gone by the next start is named and kept as missing, the
        // next still comes.
        const QUrl gone = wave(QStringLiteral("Gone.wav"), 30);
        {
            Page page;
            chooseHex(page);
            showLayer(page, 1);
            QVERIFY(addWave(page, 0, 20, QStringLiteral("Gone.wav"), 30));
            QVERIFY(addWave(page, 21, 50, QStringLiteral("L2b.wav"), 22));
            control<QSpinBox>(page, "layerWaveVolumeSpinBox")->setValue(70);
            showLayer(page, 4);
            QVERIFY(addWave(page, 60, 127, QStringLiteral("L5.wav"), 25));
            control<QComboBox>(page, "layerWaveOriginalKeyNameComboBox")->setCurrentIndex(2);
            page.setLayerAmpVolume(2, 55);
            control<QSpinBox>(page, "hexDetuneSpinBox")->setValue(9);
            control<QComboBox>(page, "hexChromaticComboBox")->setCurrentIndex(1);
            control<QSpinBox>(page, "lfoAmpRiseSpinBox")->setValue(33);
            // What a fresh form shows but the tone's defaults are not.
            control<QSpinBox>(page, "hexReverbSendSpinBox")->setValue(0);
            control<QComboBox>(page, "hexPanPositionComboBox")->setCurrentIndex(0);
        }
        // Removed after the first page has gone and before the next one is built. No flush was
        // called in the block, so the page must have stored its state by itself.
        QVERIFY(QFile::remove(gone.toLocalFile()));

        Page next;
        // Checked before onAppInitializeFinished: the constructor alone must bring back the type,
        // the controls and the tone values. The waves come only with the later step.
        QCOMPARE(next.form()->waveLayout->getTimbreType(), WaveLayout::HexLayer);
        QCOMPARE(control<QSpinBox>(next, "hexDetuneSpinBox")->value(), 9);
        QCOMPARE(held(next, PS::LAYERTONE, 46), 9u);
        QCOMPARE(held(next, PS::TONE, 99), 1u);
        QCOMPARE(control<QSpinBox>(next, "lfoAmpRiseSpinBox")->value(), 33);
        QCOMPARE(held(next, PS::LAYERTONE, 64), 33u);
        QCOMPARE(held(next, PS::LAYERTONE, 32, {2}), 55u);
        QCOMPARE(held(next, PS::TONE, 50), 0u);
        QCOMPARE(held(next, PS::TONE, 76), 0u);

        next.onAppInitializeFinished();
        // The waves are converted in the background; the boxes and areas are read only once that
        // is over.
        QVERIFY(nuv::test::awaitConversions(next.form()->waveLayout));
        QCOMPARE(tonebuilder::boxTexts(&next),
                 QStringList {QStringLiteral("Waveform files does not exist.\n")
                              + QDir::toNativeSeparators(gone.toLocalFile())});
        tonebuilder::closeBoxes(&next);
        QVERIFY(control<QRadioButton>(next, "layer1SelectRadioButton")->isChecked());
        // The page starts on layer 1, which had no waves, although layer 5 was shown when the
        // first page ended.
        QVERIFY(areas(next).isEmpty());
        const QList<QVector<int>> layer2 = layerWaves(next, 1);
        QCOMPARE(layer2.size(), 2);
        // Keys 21 to 50, the velocity given by addWave, the volume set to 70, then import channel
        // 2 and cent 0, which were never touched.
        QVERIFY(layer2.contains(QVector<int> {21, 50, 116, 127, 70, 2, 0}));
        showLayer(next, 1);
        WaveArea *missing = areaOnKey(next, 0);
        QVERIFY(missing);
        // The area of the missing file keeps its place on key 0 and is only marked, so the layer
        // still has both waves.
        QCOMPARE(missing->fileState(), WaveArea::Gone);
        showLayer(next, 4);
        QCOMPARE(areas(next).size(), 1);
        WaveArea *area = areaOnKey(next, 60);
        QVERIFY(area);
        QCOMPARE(area->keyVelocityRange().velocityLow, 116);
        QCOMPARE(int(next.waveParameters().value(area).originalKeyName), 2);
    }

    void openBringsBackAHexFile()
    {
        QString file;
        QList<QVector<int>> layer1, layer2;
        int dspShown = 0;
        {
            Page page;
            layers2And5(page);
            showLayer(page, 0);
            QVERIFY(addWave(page, 10, 70, QStringLiteral("L1.wav"), 20));
            page.setLayerCutoff(4, 50);
            control<QSpinBox>(page, "hexVolumeSpinBox")->setValue(88);
            control<QComboBox>(page, "hexModeComboBox")->setCurrentIndex(2);
            control<QSpinBox>(page, "lfoFilterDepthSpinBox")->setValue(15);
            // Chosen before the first parameter is read or moved, since the algorithm decides
            // which control shows it.
            page.form()->dspAlgorithmComboBox->setCurrentIndex(3);
            // Moved off its default so that a file that lost the parameter could not pass by
            // showing the default again.
            dspShown = dspParameter1(page, true);
            file = convert(page, QStringLiteral("HEXTONE"));
            QVERIFY(QFileInfo::exists(file));
            // Convert fits the areas to the layout: what it wrote is what they are now.
            layer2 = layerWaves(page, 1);
            layer1 = layerWaves(page, 0);
        }
        QCOMPARE(layer2.size(), 2);
        // Fixed numbers beside the list comparison below: index 1 is the wave from key 41, with
        // import channel 1 and cent -50. Two lists that had both lost these values would otherwise
        // still compare equal.
        QCOMPARE(layer2[1][5], 1);
        QCOMPARE(layer2[1][6], -50);
        Page page;
        page.form()->melodyRadioButton->setChecked(true);
        page.form()->timberSelectOKPushButton->click();
        QCOMPARE(open(page, file), QStringList());
        QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::HexLayer);
        QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("HEXTONE"));
        QVERIFY(control<QRadioButton>(page, "layer1SelectRadioButton")->isChecked());
        QCOMPARE(currentWaves(page), layer1);
        QCOMPARE(control<QSpinBox>(page, "hexVolumeSpinBox")->value(), 88);
        QCOMPARE(control<QComboBox>(page, "hexModeComboBox")->currentIndex(), 2);
        QCOMPARE(control<QSpinBox>(page, "lfoFilterDepthSpinBox")->value(), 15);
        QCOMPARE(page.form()->dspAlgorithmComboBox->currentIndex(), 3);
        QCOMPARE(dspParameter1(page, false), dspShown);
        // Layer 1 was compared as shown right after opening; this switches to layer 2, so waves of
        // a layer not yet shown are proven to be loaded too.
        QCOMPARE(layerWaves(page, 1), layer2);
        showLayer(page, 4);
        QCOMPARE(control<QSpinBox>(page, "layerCutoffSpinBox")->value(), 50);
        QCOMPARE(areas(page).size(), 1);
        // Layers 3, 4 and 6 never got a wave and must not pick up one from a neighbouring layer.
        for (int layer : {2, 3, 5}) {
            showLayer(page, layer);
            QVERIFY(areas(page).isEmpty());
        }
    }

    // Two ways to fail: bytes that are no tone file at all, and a properly converted file whose
    // algorithm value the open must refuse.
    void failedHexLoadGoesBackToTheLastEdit_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("garbage") << QByteArray("garbage");
        QTest::newRow("unknown algorithm") << QByteArray("algorithm");
    }

    void failedHexLoadGoesBackToTheLastEdit()
    {
        QFETCH(QByteArray, how);
        QString broken;
        if (how == "garbage") {
            broken = QDir(m_data.path()).filePath(QStringLiteral("BROKEN.zlt"));
            nuv::test::writeFile(broken, QByteArray(300, '\x5a'));
        } else {
            Page writer;
            chooseHex(writer);
            QVERIFY(addWave(writer, 0, 127, QStringLiteral("L1.wav"), 20));
            // Set in the model directly, past the combo box, so that Convert writes a value the
            // box would not offer.
            writer.toneModel().setParameter(25, PS::TONE, 0, 78);
            broken = convert(writer, QStringLiteral("ALGO"));
            QVERIFY(QFileInfo::exists(broken));
        }
        Page page;
        layers2And5(page);
        control<QSpinBox>(page, "hexVolumeSpinBox")->setValue(61);
        page.setLayerResonance(1, 44);
        // Exactly one message is expected. The edits above were not flushed by the test, so the
        // page itself has to keep them through the failed load.
        QCOMPARE(open(page, broken), QStringList {QStringLiteral("File Format Error")});
        QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::HexLayer);
        QCOMPARE(control<QSpinBox>(page, "hexVolumeSpinBox")->value(), 61);
        QCOMPARE(held(page, PS::LAYERTONE, 45), 61u);
        // Layer 2's resonance, set while layer 5 was shown, must return to its own layer, along
        // with both of that layer's waves.
        QCOMPARE(held(page, PS::LAYERTONE, 25, {1}), 44u);
        QCOMPARE(layerWaves(page, 1).size(), 2);
    }

    // Opens altered copies of a converted file on one and the same page. There is no check on the
    // tone that results: a crash or a hang ends the run, and that is what the test looks for.
    void mutatedHexFilesNeitherCrashNorHang()
    {
        QString file;
        {
            Page page;
            layers2And5(page);
            file = convert(page, QStringLiteral("SOURCE"));
        }
        Page page;
        chooseHex(page);
        // A fixed seed gives the same alterations on every run, so a failure can be repeated.
        QRandomGenerator random(11);
        const int refused = tonebuilder::openMutatedCopies(page, file, m_data.path(), random);
        // At least one copy must be refused, which shows that the alterations reach data the
        // loader checks. Copies that still open are allowed.
        QVERIFY(refused > 0);
    }
};

BRIMLET_TEST_MAIN(TestHexLayerStore)
#include "tst_hexlayerstore.moc"
