/*
 * Drives the tone builder page in hex-layer mode through its own controls, and compares what the
 * page shows, what its tone model stores and what reaches a simulated keyboard. One page and one
 * keyboard are built before the first test and shared by the tests that follow, so a test begins
 * with a new tone, after releasing whatever an earlier Convert left locked. Edits go in through
 * buttons, boxes, envelope corners or direct slot calls; the results are read from the getters,
 * from raw stored parameters, or from a list that write hooks on the keyboard fill under a mutex.
 * Layers, steps and key boxes are counted from 0 in the code, while the prose and the button names
 * count layers from 1.
 */
#include "../../../../wend/source/etc/Settings.h"
#include "GraphicalEnvelopeAdjuster.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "PsUtility.h"
#include "CommandQueue.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneLoadSimulation.h"
#include "VelkSession.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

#include <functional>
#include <memory>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::ToneEditDelegate;
using nuv::velk::data::WavePlacement;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;

// Sets a spin box or combo box so that its change signal runs even when it already
// shows the value.
void setControl(QWidget *control, int value)
{
    // Qt sends no change signal when a control is given the value it already has, so the control
    // is first moved to some other value with its signals blocked, then to the wanted one with
    // signals on. Slots on the control's own signals thus see one change, the real one.
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        {
            // The blocker lives only in the inner braces. Were it still alive at the second
            // setValue, the page would not hear of the edit. A spin box asked for its minimum is
            // parked at its maximum, and otherwise at its minimum, so the two values differ
            // whenever the range holds more than one.
            const QSignalBlocker block(spin);
            spin->setValue(value == spin->minimum() ? spin->maximum() : spin->minimum());
        }
        spin->setValue(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        {
            // Index 0 is parked at 1 and other indexes at 0, so the second call is a change for a
            // list of two entries or more.
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(value == 0 ? 1 : 0);
        }
        combo->setCurrentIndex(value);
    }
}

// Reads back what setControl sets: a spin box's value or a combo box's index. A null pointer or
// another kind of widget gives -1, which is also the index of a combo box with nothing chosen.
int controlValue(QWidget *control)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentIndex();
    return -1;
}

// One parameter write as the keyboard received it, cut down to what the live edit test compares:
// which area it went to, which block in it, which parameter, and the first value sent.
struct Write
{
    // Together with psNumber this names the area written to; the live edit test compares the pair
    // with the area worked out from the serial number the simulated load gave back.
    int memType;
    unsigned psNumber;
    // The first block index of the address. For a layer's split set it is the wave's position in
    // the layer, so it tells wave A from wave B on layer 2.
    unsigned block;
    unsigned id;
    // Unsigned as sent, so a negative tune arrives in its 16-bit form: -256 is 65280.
    unsigned value;
};

} // namespace

// Lets the parameter table carry a getter as a column, since QtTest keeps test data by meta type.
// The macro has to stand at global scope, outside the unnamed namespace, and before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::function<int(Page &)>)

// The hex-layer tone on the tone builder page against the simulated keyboard: the six
// layers with their waves, Convert, the live writes of the layer waves and the map from
// every hex-layer control to its tone parameter.
class TestHexLayerPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    // This and the next two directories replace the user's data and config locations and the
    // program's main data directory, so stored state and converted tone files end up in folders
    // that are removed with the test object.
    QTemporaryDir m_dataHome;
    QTemporaryDir m_config;
    QTemporaryDir m_data;
    // Holds the generated wave files. They stay for the whole run, so tests can share a file by
    // its name.
    QTemporaryDir m_waves;
    KeyboardSimulator m_keyboard;
    nuv::test::SimulatedToneEditor m_editor;
    nuv::test::SimulatedAreas m_areas;
    std::unique_ptr<Page> m_page;
    // Guards m_writes: the hooks append to it while handling a keyboard write, and writes and
    // clearWrites read and empty it from the test.
    QMutex m_mutex;
    QMap<int, QList<Write>> m_writes; // by category
    // Set once the parameter map test has made its tone. The later rows of that table then edit
    // the same tone, with the values earlier rows left in it.
    bool m_mapTone = false;

    // Usable from initTestCase, which builds the page, until cleanupTestCase destroys it; outside
    // that span m_page is null.
    Page &page() { return *m_page; }
    Ui_ToneEditorWidgetForPublish *ui() { return m_page->form(); }

    // Gives the path of a noise wave, writing the file only at the first call for its name. The
    // seed therefore counts just that once, and a later call with the same name is a cheap way to
    // get the path again for a comparison.
    QString wave(const QString &name, quint32 seed)
    {
        const QString path = QDir(m_waves.path()).filePath(name);
        if (!QFileInfo::exists(path))
            nuv::test::writeFile(path, nuv::test::wavFile(nuv::test::noise16(4000, seed)));
        return path;
    }

    // Turns a layer index into the button's object name, which counts from 1: index 4 finds
    // layer5SelectRadioButton. An index outside 0 to 5 is not expected, as callers use the result
    // without a check.
    QRadioButton *layerButton(int layer)
    {
        return page().findChild<QRadioButton *>(
                QStringLiteral("layer%1SelectRadioButton").arg(layer + 1));
    }

    // Clicks instead of setting the checked state, because a click is also signalled for a button
    // that is already checked. The test that presses the shown layer's button a second time
    // depends on this.
    void showLayer(int layer) { layerButton(layer)->click(); }

    // Finds a wave on the shown layer by the exact low end of its key range and returns null when
    // there is none. Convert moves range ends, so the key to ask for changes: wave B is at 60
    // before a Convert and at 41 after it.
    WaveArea *areaAt(int keyLow)
    {
        for (WaveArea *area : tonebuilder::waveAreas(page()))
            if (area->keyVelocityRange().keyLow == keyLow)
                return area;
        return nullptr;
    }

    // Clears the scene's selection first, so that picking the wave that is already selected still
    // passes through the unselected state. Null leaves nothing selected, which is how a test shows
    // the wave controls without a wave.
    void select(WaveArea *area)
    {
        ui()->waveLayout->scene()->clearSelection();
        if (area)
            area->setSelected(true);
    }

    // A wave put on the shown layer and selected, as a drop leaves it.
    WaveArea *place(int keyLow, int keyHigh, const QString &file)
    {
        // Each placed wave gets the same last two bounds, so the waves of a test differ in keys
        // and file. The layer has to be shown before the call, as the wave goes to the layout that
        // is on view.
        WaveArea::KeyVelocityRange range {keyLow, keyHigh, 116, 127};
        QUrl url = QUrl::fromLocalFile(file);
        WaveArea *area = ui()->waveLayout->addWaveArea(range, url);
        select(area);
        return area;
    }

    // A new hex-layer tone on layer 1, with the keyboard released.
    void freshTone()
    {
        // The order matters. A tone converted by an earlier test keeps the layout locked until it
        // is released, and message boxes still open would be taken for those of the next test.
        // Only then is the tone set back to its start, and layer 1 shown so that the caller knows
        // where it stands.
        page().on_releaseWavePushButton_clicked();
        closeBoxes(&page());
        page().editInitialize(true);
        showLayer(0);
    }

    // Waves A (keys 0..40) and B (60..100) on layer 2, C (20..50) on layer 5; B and C
    // carry values of their own.
    void twoLayers()
    {
        // The control edits below reach a wave because place leaves it selected: 90, 10 and
        // channel 0 go to B, and 70 to C. A gets no edit, so it can be checked for the defaults.
        // On return layer 5 is shown with C selected, and callers rely on that.
        freshTone();
        showLayer(1);
        place(0, 40, wave(QStringLiteral("A.wav"), 1));
        place(60, 100, wave(QStringLiteral("B.wav"), 2));
        ui()->layerWaveVolumeSpinBox->setValue(90);
        ui()->layerWaveFineTuneSpinBox->setValue(10);
        ui()->layerWaveImportChannelComboBox->setCurrentIndex(0);
        showLayer(4);
        place(20, 50, wave(QStringLiteral("C.wav"), 3));
        ui()->layerWaveVolumeSpinBox->setValue(70);
    }

    // Presses the Convert button and returns the text of the first message box, or an empty string
    // if none came. The button must be enabled, since a click on a disabled one does nothing. The
    // boxes are closed before returning, so the next call reads its own message.
    QString convert(const QString &name)
    {
        ui()->toneFileNameLineEdit->setText(name);
        ui()->outputEditTargetToneFileButton->click();
        // The file work goes on after the click returns, so the boxes and the written file can be
        // judged only once it has ended. A timeout is recorded as a failure but does not leave
        // this helper; the text is still returned to the caller.
        if (!QTest::qWaitFor([&] { return !page().toneFileWorkRunning(); }, 30000))
            QTest::qFail("the Convert's file work did not end", __FILE__, __LINE__);
        const QStringList boxes = boxTexts(&page());
        closeBoxes(&page());
        return boxes.value(0);
    }

    // Gives the recorded writes of one category, oldest first, or an empty list if there are none.
    // Writes of several hooked ids share a category's list, as for the wave parameters 6 and 1, so
    // the caller has to look at the id too.
    QList<Write> writes(int category)
    {
        // Settles before taking the lock. The hook needs the same mutex to record a write, so
        // holding it while writes are still on their way would stop them from being recorded.
        nuv::test::settleVelk();
        QMutexLocker lock(&m_mutex);
        return m_writes.value(category);
    }

    // Lets earlier writes arrive before emptying the list; one that came in later would otherwise
    // be counted as the result of the next edit.
    void clearWrites()
    {
        nuv::test::settleVelk();
        QMutexLocker lock(&m_mutex);
        m_writes.clear();
    }

    // Starts recording writes to one parameter. Writes to ids without a hook are not seen, so an
    // empty list speaks only for the three ids set up in initTestCase.
    void hook(int category, unsigned id)
    {
        m_keyboard.setWriteHook(category, id,
                                [this, category](const KeyboardSimulator::Address &a,
                                                 const QVector<unsigned> &v) {
                                    // Several hooks and the test share the map, so the append is
                                    // done under the lock. An empty value list is recorded as 0.
                                    QMutexLocker lock(&m_mutex);
                                    m_writes[category].append({a.memType, a.psNumber,
                                                               a.blocks[0], a.id, v.value(0)});
                                });
    }

    // Reads the raw number kept in the tone model, before the page's getters turn it into what the
    // user sees. Comparing both sides shows a wrong offset that the setter and the getter would
    // otherwise cancel out.
    static uint storedValue(Page &page, int category, ushort psId, ToneEditDelegate::Block block,
                       int element = 0)
    {
        // A marker that no expected value in these tests equals, so a read that leaves the
        // variable untouched fails the comparison instead of passing as 0.
        uint v = 0xdead;
        page.toneModel().getParameter(v, PS::Category(category), 0, psId, block, uchar(element),
                                      false);
        return v;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment and the data directory are set before the connection is made and the
        // page is built, so that neither starts out with the user's own folders.
        tonebuilder::restorePagesWhenBuilt();
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = m_data.path();
        // The keyboard has to answer before the page exists. The editor and area simulations are
        // added to it next, so the page finds a complete keyboard when it starts.
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_editor.install(m_keyboard);
        m_editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
        m_areas.install(m_keyboard);
        // The connection test shows what this count decides: with 4 user areas the keyboard is
        // taken to accept hex-layer tones, with 1 it is not. Tests that change it have to put 4
        // back.
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
        // The three parameters the live edit test watches: 34 in the split set follows a wave's
        // volume, 6 in the wave parameters its original key, and 1 its fine tune.
        hook(PS::SPLIT, 34);
        hook(PS::WAVEPARAM, 6);
        hook(PS::WAVEPARAM, 1);
        // Emptied before the page is built, so that no stored last edit can shape the tone the
        // tests begin with.
        tonebuilder::clearLastEditStore();
        m_page.reset(new Page);
        // Picks the tone type as a user does, first the choice and then OK. The wait that follows
        // matters because Convert cannot go ahead until the download area is known.
        ui()->hexLayerRadioButton->setChecked(true);
        ui()->timberSelectOKPushButton->click();
        page().onAppInitializeFinished();
        // Convert waits for the keyboard's download area.
        QTRY_VERIFY(!page().downloadAreaAwaited());
    }

    void cleanupTestCase()
    {
        // The page is destroyed while the communicator still exists, and the store is cleared
        // after that, so anything the page may leave there on its way out is removed too. A load
        // wait still running is cancelled before the communicator is deleted.
        m_page.reset();
        tonebuilder::clearLastEditStore();
        nuv::velk::comm::KeyboardCommunicatorVelk::instance()->cancelToWaitLoadCompleted();
        delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    }

    void switchingLayersKeepsWavesAndValues()
    {
        // The helper leaves layer 5 on view, so the first cutoff, 20, belongs to index 4 and the
        // second, 10, to index 1. Layer 1 is not touched and serves as the control case at the
        // end.
        twoLayers();
        ui()->layerCutoffSpinBox->setValue(20);
        showLayer(1);
        ui()->layerCutoffSpinBox->setValue(10);
        QCOMPARE(tonebuilder::waveAreas(page()).size(), 2);
        // Waves are looked up again after each switch of layer instead of being kept in a pointer
        // from before it.
        WaveArea *b = areaAt(60);
        QVERIFY(areaAt(0) && b);
        QCOMPARE(b->keyVelocityRange().keyHigh, 100);
        QCOMPARE(b->DataPath(), QUrl::fromLocalFile(wave(QStringLiteral("B.wav"), 2)));
        // The parameters are kept per wave area, not per layer or control. B's 90, 10 and 0 must
        // have survived the showing of layer 5, where the same spin box was set to 70.
        const Page::UIWaveParameter p = page().waveParameters().value(b);
        QCOMPARE(p.volume, qint16(90));
        QCOMPARE(p.cent, qint16(10));
        QCOMPARE(p.importChannel, qint8(0));
        // A wave the user never touched keeps the defaults of its first selection.
        const Page::UIWaveParameter a = page().waveParameters().value(areaAt(0));
        // A was selected when it was placed and lost the selection to B before the controls were
        // changed. Were B's edits to leak, this would read 90 and 0 instead of 128 and 2.
        QCOMPARE(a.volume, qint16(128));
        QCOMPARE(a.importChannel, qint8(2));

        // Selecting shows the wave; the shown layer's button keeps its waves.
        select(b);
        QVERIFY(ui()->layerWaveGroupBox->isEnabled());
        QCOMPARE(ui()->layerWaveFileNameLabel->text(), QStringLiteral("B.wav"));
        QCOMPARE(ui()->layerWaveVolumeSpinBox->value(), 90);
        QCOMPARE(ui()->layerWaveImportChannelComboBox->currentIndex(), 0);
        // Pressing the button of the layer already shown must not reload it as empty or double its
        // waves. It does drop the selection, so the wave group is disabled and its name label goes
        // back to the text for no wave.
        showLayer(1);
        QCOMPARE(tonebuilder::waveAreas(page()).size(), 2);
        QVERIFY(!ui()->layerWaveGroupBox->isEnabled());
        QCOMPARE(ui()->layerWaveFileNameLabel->text(), QStringLiteral("Not Selected"));

        showLayer(4);
        QCOMPARE(tonebuilder::waveAreas(page()).size(), 1);
        QCOMPARE(page().waveParameters().value(areaAt(20)).volume, qint16(70));
        showLayer(0);
        QVERIFY(tonebuilder::waveAreas(page()).isEmpty());

        // The getters take a layer index and must answer for hidden layers as well. Starting from
        // -1 means that a getter that writes nothing cannot pass.
        int cutoff = -1;
        page().getLayerCutoff(1, &cutoff);
        QCOMPARE(cutoff, 10);
        page().getLayerCutoff(4, &cutoff);
        QCOMPARE(cutoff, 20);
        page().getLayerCutoff(0, &cutoff);
        QCOMPARE(cutoff, 127);
    }

    void missingWaveFiles()
    {
        // Layer 4 gets the wave whose file will vanish, and layer 2 a good one. The file is
        // removed while layer 2 is on view, so the first Convert has to find the loss on a hidden
        // layer.
        freshTone();
        showLayer(1);
        place(0, 40, wave(QStringLiteral("A.wav"), 1));
        showLayer(3);
        // Written straight to disk under its own name, since the waves made by the helper are
        // shared with other tests and must not be deleted.
        const QString gone = QDir(m_waves.path()).filePath(QStringLiteral("Gone.wav"));
        nuv::test::writeFile(gone, nuv::test::wavFile(nuv::test::noise16(4000, 9)));
        place(10, 20, gone);
        showLayer(1);
        QVERIFY(QFile::remove(gone));

        // The hidden layer's wave stops Convert as a shown one does, named.
        QCOMPARE(convert(QStringLiteral("GONE")),
                 QStringLiteral("Waveform files does not exist.\n") + QDir::toNativeSeparators(gone));
        // A refused Convert leaves no tone file and keeps the layout unlocked, so the user can
        // still mend the tone.
        QVERIFY(!QFileInfo::exists(QDir(m_data.path()).filePath(QStringLiteral("GONE.zlt"))));
        QVERIFY(ui()->waveLayout->acceptDrops());

        // Shown again, the layer keeps the wave as missing once its file has been looked
        // for, named, and Convert still stops; deleted by the user, it is gone.
        showLayer(3);
        // The message comes some time after the layer is shown, hence the wait. It is closed
        // before the next Convert, because that helper returns the first open box and would
        // otherwise read this one.
        QTRY_VERIFY_WITH_TIMEOUT(!tonebuilder::boxTexts(&page()).isEmpty(), 30000);
        QCOMPARE(tonebuilder::boxTexts(&page()),
                 QStringList {QStringLiteral("Waveform files does not exist.\n")
                              + QDir::toNativeSeparators(gone)});
        closeBoxes(&page());
        QCOMPARE(tonebuilder::waveAreas(page()).size(), 1);
        WaveArea *missing = tonebuilder::waveAreas(page()).first();
        // The wave is kept in the layout and marked, not dropped. This lets the user see which one
        // is lost, and it is also why the second Convert still stops.
        QCOMPARE(missing->fileState(), WaveArea::Gone);
        QCOMPARE(convert(QStringLiteral("GONE")),
                 QStringLiteral("Waveform files does not exist.\n") + QDir::toNativeSeparators(gone));
        ui()->waveLayout->scene()->clearSelection();
        missing->setSelected(true);
        // Deleting goes through the layout's key handling and acts on the selected wave. With it
        // gone, only wave A on layer 2 is left and the same Convert succeeds.
        QTest::keyClick(ui()->waveLayout, Qt::Key_Delete);
        QVERIFY(tonebuilder::waveAreas(page()).isEmpty());
        showLayer(1);
        QCOMPARE(convert(QStringLiteral("GONE")),
                 QStringLiteral("The procedure completed successfully.\nLoad the file into HVK "
                                "by using USB Flash drive."));
        // A successful Convert starts a wait for the keyboard to load the file. No load follows
        // here, so the wait is ended instead of being left to the next test.
        page().toneModel().cancelToWaitLoadCompleted();
    }

    void sixteenWavesALayerAtMost()
    {
        freshTone();
        showLayer(5);
        const QString file = wave(QStringLiteral("A.wav"), 1);
        // Sixteen waves on keys 0 to 15, one key each, sit exactly at the limit: a size is shown
        // and Convert is offered. They share one file, so the limit is seen to count placed waves
        // and not files.
        for (int key = 0; key < 16; ++key)
            place(key, key, file);
        page().checkDataSize();
        QVERIFY(ui()->dataSizeLabel->text() != QLatin1String("- Byte"));
        QVERIFY(ui()->wavesNotAssignableLabel->text().isEmpty());
        QVERIFY(ui()->outputEditTargetToneFileButton->isEnabled());

        // The seventeenth wave goes on the free key 16, so it overlaps nothing and the count alone
        // makes the layer unusable. The size is asked for directly so that the labels are current
        // when they are read.
        place(16, 16, file);
        page().checkDataSize();
        QCOMPARE(ui()->dataSizeLabel->text(), QStringLiteral("- Byte"));
        QCOMPARE(ui()->wavesNotAssignableLabel->text(), QStringLiteral("Not Available."));
        QVERIFY(!ui()->outputEditTargetToneFileButton->isEnabled());
        // Convert refuses such a layer without a word and writes nothing.
        ui()->toneFileNameLineEdit->setText(QStringLiteral("MANY"));
        // The slot is called directly because the button is disabled and would ignore a click.
        // This shows that the refusal is in the slot too, and does not rest on the button's state.
        page().on_outputEditTargetToneFileButton_clicked();
        // Waits as after a real Convert, so that a box or file produced late by started work would
        // be noticed by the checks below.
        QVERIFY(QTest::qWaitFor([&] { return !page().toneFileWorkRunning(); }, 30000));
        QVERIFY(boxTexts(&page()).isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(m_data.path()).filePath(QStringLiteral("MANY.zlt"))));
        QVERIFY(ui()->waveLayout->acceptDrops());
    }

    void convertSwitchesOnOnlyTheLayersWithWaves()
    {
        // The switches are turned off for all six layers first, so the two found on afterwards
        // must have been set by Convert. Those with waves are indexes 1 and 4.
        twoLayers();
        for (int layer = 0; layer < 6; ++layer)
            page().setLayerOn(layer, 0);
        // The shown layer has no wave: the tone is written all the same.
        showLayer(0);
        // Layer 1, which is on view, is empty; Convert has to look at the whole tone and not just
        // at the layout.
        QCOMPARE(convert(QStringLiteral("HEX")),
                 QStringLiteral("The procedure completed successfully.\nLoad the file into HVK "
                                "by using USB Flash drive."));
        page().toneModel().cancelToWaitLoadCompleted();
        QVERIFY(QFileInfo::exists(QDir(m_data.path()).filePath(QStringLiteral("HEX.zlt"))));
        for (int layer = 0; layer < 6; ++layer) {
            int on = -1;
            page().getLayerOn(layer, &on);
            QCOMPARE(on, layer == 1 || layer == 4 ? 1 : 0);
        }

        // Convert spreads the waves of a layer over the full key range. A holds 0 to 40, so B,
        // placed on 60 to 100, now starts at 41 and ends at 127; C is alone on its layer and takes
        // 0 to 127. The wave index runs on through the tone, while the position starts again at 0
        // in each layer.
        const std::vector<WavePlacement> placements = page().toneModel().getWavePlacements();
        QCOMPARE(int(placements.size()), 3);
        const struct { int wave, layer, position, keyLow, keyHigh, amp, channel; } expected[] = {
                {0, 1, 0, 0, 40, 128, 2}, {1, 1, 1, 41, 127, 90, 0}, {2, 4, 0, 0, 127, 70, 2}};
        for (int i = 0; i < 3; ++i) {
            const WavePlacement &p = placements[std::size_t(i)];
            QCOMPARE(int(p.waveIndex), expected[i].wave);
            QCOMPARE(int(p.splitIndex), expected[i].layer);
            QCOMPARE(int(p.waveSplitIndex), expected[i].position);
            QCOMPARE(int(p.waveSplitKeyLow), expected[i].keyLow);
            QCOMPARE(int(p.waveSplitKeyHigh), expected[i].keyHigh);
            QCOMPARE(int(p.ampOffset), expected[i].amp);
            QCOMPARE(int(p.convertChannel), expected[i].channel);
        }
        // The fine tune is stored in the tone's own unit, not in cents. The live edit test gives
        // the scale: 25 cents become 128 and -50 become -256.
        QCOMPARE(int(placements[1].pitchKeyCent), Page::TGFineTune(10));
        // The layout shows the layer it showed, locked.
        QVERIFY(tonebuilder::waveAreas(page()).isEmpty());
        QVERIFY(!ui()->waveLayout->acceptDrops());
    }

    // A converted tone waiting for its load when the keyboard comes back: whether that
    // keyboard takes hex-layer tones is asked through the queue, so the connection's
    // handler returns before the answer, as it does with a slow keyboard; the answer
    // locks the keyboard again, or says it takes none and releases the tone. A Release
    // before the answer leaves it nothing to do. The read used to hold the window at
    // every connection.
    void connectionAsksForHexLayerSupport_data()
    {
        // The last row pairs a refusing keyboard with a Release made before its answer. It must
        // look the same to the user as having nothing to ask about, so no message is expected even
        // though the count is 1.
        QTest::addColumn<unsigned>("areas"); // the keyboard's user hex-layer areas
        QTest::addColumn<bool>("releasedFirst");
        QTest::newRow("takes hex-layer tones") << 4u << false;
        QTest::newRow("takes none") << 1u << false;
        QTest::newRow("takes none, released before the answer") << 1u << true;
    }
    void connectionAsksForHexLayerSupport()
    {
        // Follows one converted tone through a lost and a regained connection, checking the page
        // twice: before the keyboard's answer, and after it.
        QFETCH(unsigned, areas);
        QFETCH(bool, releasedFirst);
        freshTone();
        showLayer(1);
        place(0, 40, wave(QStringLiteral("A.wav"), 1));
        QVERIFY(convert(QStringLiteral("HEXBACK")).startsWith("The procedure completed"));
        QCOMPARE(page().toneModel().getWaitLoadStatus(), 1);
        // Changed only after the Convert, so the tone is made under the usual four areas and the
        // new count is first met by the question asked on reconnection.
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, areas);
        // A failing QCOMPARE returns from the function at once. The guard still puts the area
        // count back and closes the boxes, so the later tests are not caught by this one's
        // keyboard.
        const auto restore = qScopeGuard([this] {
            m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
            closeBoxes(&page());
        });
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();

        // Losing the connection ends the load wait, and the test lets that happen before it
        // reports the new connection. Otherwise the wait seen at the end could be the old one and
        // not a new start.
        page().onFailMidiDeviceConnection();
        QTRY_VERIFY(!comm->isWaitingLoadCompleted());
        page().onSuccessMidiDeviceConnection();
        // Nothing of the answer yet.
        QCOMPARE(page().toneModel().getWaitLoadStatus(), 0);
        // Between the connection and the answer, the tone is neither refused nor waiting for a
        // load again. The layout stays locked from the Convert meanwhile, so the wave placement
        // cannot be changed by a drop.
        QCOMPARE(boxTexts(&page()), QStringList());
        QVERIFY(!ui()->waveLayout->acceptDrops());
        if (releasedFirst)
            ui()->releaseWavePushButton->click();
        // Asked after the connection's reads, answered after them.
        bool after = false;
        nuv::lodge::etc::Owner asker;
        // Used as a marker: once this read's answer is in, the page's earlier question has been
        // answered too. It replaces a fixed delay, which could pass too early in the rows where
        // nothing is expected to happen.
        comm->beginReads([](PS::PsKeyboardLink &) { return QVariant(true); }, asker.ticket(),
                         [&after](std::optional<QVariant>) { after = true; });
        QTRY_VERIFY_WITH_TIMEOUT(after, 30000);

        // Three outcomes are checked. A keyboard with 4 areas locks the page and starts the wait
        // again; one with 1 area shows the message and unlocks; a tone released beforehand is
        // unlocked without a message.
        const bool takes = areas > 1;
        QCOMPARE(boxTexts(&page()),
                 takes || releasedFirst
                         ? QStringList()
                         : QStringList {"The connected HVK does not support Hex Layer tone."});
        QCOMPARE(ui()->waveLayout->acceptDrops(), !takes);
        QCOMPARE(ui()->outputEditTargetToneFileButton->isEnabled(), !takes);
        QCOMPARE(page().toneModel().getWaitLoadStatus(), takes ? 1 : 0);
        QCOMPARE(comm->isWaitingLoadCompleted(), takes);
    }

    void liveEditsReachTheirLayersSets()
    {
        // Goes the whole way from Convert through a simulated load to live editing, then makes
        // single wave edits and checks that each lands in the right area, block and parameter of
        // the keyboard.
        twoLayers();
        showLayer(1);
        QCOMPARE(convert(QStringLiteral("LIVE")),
                 QStringLiteral("The procedure completed successfully.\nLoad the file into HVK "
                                "by using USB Flash drive."));
        // The wait drops a report that comes before it starts.
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        // The load is reported only after the wait has begun and the normal command queue has run
        // empty; a report sent sooner would be lost and the tone would not become live.
        QTRY_VERIFY(comm->isWaitingLoadCompleted()
                    && comm->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal));
        QTest::qWait(20);
        nuv::test::toneload::Placed placed;
        // Plays the part of the keyboard loading the converted file. It fills in placed with the
        // serial numbers of the loaded sets, which the steps below use to find the area an edit
        // should reach.
        QVERIFY(nuv::test::toneload::keyboardLoads(
                m_keyboard, QDir(m_data.path()).filePath(QStringLiteral("LIVE.zlt")),
                PS::LAYERTONE, {}, 0, &placed));
        QTRY_COMPARE(page().toneModel().getEditMode(), ToneEditDelegate::EditWithKeyboard);
        // One split set for each layer that has waves, and one wave parameter set for each wave.
        // So split sets 0 and 1 belong to layers 2 and 5, and wave sets 0, 1 and 2 to A, B and C.
        QCOMPARE(placed.serials.value(PS::SPLIT).size(), 2);
        QCOMPARE(placed.serials.value(PS::WAVEPARAM).size(), 3);

        // Convert closed the gaps: A 0..40 and B 41..127 on layer 2, C 0..127 on layer 5.
        // Each row: what the user does first, then one edit of a wave and where it lands.
        enum Before { Nothing, SwitchAway, KeyPress };
        // keyLow names the wave by its place after the Convert, set picks the serial number within
        // the category, and block is the wave's position in its layer for split sets and 0 for
        // wave parameters.
        const struct
        {
            Before before;
            int layer, keyLow;
            const char *control;
            int value;
            int category, set, block, id;
            // The raw number expected on the wire. An original key is name + 12 * octave: 86 is
            // name 2 with octave 7, and 45 is name 9 with octave 3, although the step changes just
            // one of the two boxes. Cents are scaled, 25 giving 128, and -50 giving -256 in 16
            // bits.
            unsigned sent;
        } steps[] = {
                {Nothing, 1, 41, "layerWaveVolumeSpinBox", 77, PS::SPLIT, 0, 1, 34, 77},
                {Nothing, 1, 41, "layerWaveOriginalKeyNameComboBox", 2, PS::WAVEPARAM, 1, 0, 6,
                 86},
                {Nothing, 1, 41, "layerWaveFineTuneSpinBox", 25, PS::WAVEPARAM, 1, 0, 1, 128},
                {Nothing, 1, 0, "layerWaveVolumeSpinBox", 66, PS::SPLIT, 0, 0, 34, 66},
                {SwitchAway, 1, 41, "layerWaveVolumeSpinBox", 55, PS::SPLIT, 0, 1, 34, 55},
                {KeyPress, 1, 41, "layerWaveVolumeSpinBox", 44, PS::SPLIT, 0, 1, 34, 44},
                {KeyPress, 1, 0, "layerWaveOriginalKeyOctaveComboBox", 3, PS::WAVEPARAM, 0, 0, 6,
                 36},
                {Nothing, 4, 0, "layerWaveVolumeSpinBox", 33, PS::SPLIT, 1, 0, 34, 33},
                {Nothing, 4, 0, "layerWaveOriginalKeyNameComboBox", 9, PS::WAVEPARAM, 2, 0, 6,
                 45},
                {Nothing, 4, 0, "layerWaveFineTuneSpinBox", -50, PS::WAVEPARAM, 2, 0, 1,
                 quint16(-256)},
        };
        for (const auto &step : steps) {
            const QByteArray what = QByteArray(step.control) + " " + QByteArray::number(step.value);
            // Shows the other layer with waves before coming back, so the edit is made on a layer
            // that was hidden and shown again while live. Its waves must still lead to the same
            // blocks.
            if (step.before == SwitchAway)
                showLayer(step.layer == 1 ? 4 : 1);
            showLayer(step.layer);
            // Sends a key press to the neighbour on layer 2 before the row's own wave is selected.
            // The edit must still go to the selected wave's block and not to the one that had the
            // key press.
            if (step.before == KeyPress) {
                select(areaAt(step.keyLow == 0 ? 41 : 0));
                QTest::keyClick(ui()->waveLayout, Qt::Key_Right);
            }
            select(areaAt(step.keyLow));
            QVERIFY2(ui()->layerWaveGroupBox->isEnabled(), what);
            // A layer shown while the tone is live keeps its waves in place.
            QVERIFY(!(areaAt(step.keyLow)->flags() & QGraphicsItem::ItemIsMovable));
            // Emptied after the layer and the wave have been chosen, so that writes caused by
            // showing them are not taken for the edit.
            clearWrites();
            // The control is changed even where it already shows the value, so a step does not
            // depend on what earlier steps left in it.
            setControl(page().findChild<QWidget *>(QLatin1String(step.control)), step.value);
            const QList<Write> sent = writes(step.category);
            QVERIFY2(!sent.isEmpty(), what);
            // The load decides where the sets go, so the expected area is worked out from the
            // serial number instead of being written into the table.
            const PS::PsAreaInfo area = PS::PsUtility::serialNumberToAreaInfo(
                    PS::Category(step.category), placed.serials.value(step.category).value(step.set));
            // An edit may cause more than one write to the category; the last one is what the
            // keyboard ends up with.
            const Write &last = sent.last();
            // The address and the value are compared as one text, so a failure shows the step and
            // all the differing parts together.
            const QString format = QStringLiteral("%1: area %2/%3 id %4 block %5 value %6");
            QCOMPARE(format.arg(QString::fromLatin1(what)).arg(last.memType).arg(last.psNumber)
                             .arg(last.id).arg(last.block).arg(last.value),
                     format.arg(QString::fromLatin1(what)).arg(int(area.memType)).arg(area.number)
                             .arg(step.id).arg(step.block).arg(step.sent));
        }

        // The import channel stays on the computer.
        clearWrites();
        // Checked against the recorded split and wave parameter ids. The release after it ends
        // live editing.
        setControl(ui()->layerWaveImportChannelComboBox, 1);
        QVERIFY(writes(PS::SPLIT).isEmpty() && writes(PS::WAVEPARAM).isEmpty());
        page().on_releaseWavePushButton_clicked();
    }

    // Each row sets one control, expects a raw number in the tone and a value back from the
    // getter. Rows with an empty control name work the other way: they put a raw number in the
    // tone and check only how the getter reads it, mostly for numbers no control can produce.
    void parameterMapBothWays_data()
    {
        // These settings are made through the controls in the order listed, so the page's
        // corrections also run between them. They are needed because the rows share one tone and
        // would otherwise meet leftovers.
        QTest::addColumn<QStringList>("before"); // control=value, set first
        QTest::addColumn<QString>("control"); // empty: the stored value is put in the tone
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("psId");
        QTest::addColumn<int>("step"); // -1: block [layer], -2: no block
        // The index inside a parameter that holds several values at one address. Only the pitch
        // locks use it here: 1 for layers 3 and 4, 2 for layers 5 and 6.
        QTest::addColumn<int>("element");
        QTest::addColumn<uint>("stored");
        QTest::addColumn<int>("shown"); // the control afterwards, -999: not checked
        QTest::addColumn<std::function<int(Page &)>>("getter");
        QTest::addColumn<int>("read"); // what the getter gives back

        using G = std::function<int(Page &)>;
        const int layer = 2; // every layer control writes the shown layer
        // Wraps a getter that answers through a pointer. The variable starts at -999, outside what
        // the controls hold, so a getter that leaves it alone can be told from one that answers 0.
        const auto value = [](void (Page::*get)(int *)) {
            return G([get](Page &p) { int v = -999; (p.*get)(&v); return v; });
        };
        const auto layered = [layer](void (Page::*get)(int, int *)) {
            return G([get, layer](Page &p) { int v = -999; (p.*get)(layer, &v); return v; });
        };
        // Joins the two answers of a key getter into one key number, name + 12 * octave: name 2
        // and octave 4 give 50.
        const auto key = [layer](void (Page::*get)(int, int *, int *)) {
            return G([get, layer](Page &p) {
                int name = -99, octave = -99;
                (p.*get)(layer, &name, &octave);
                return name + 12 * octave;
            });
        };
        const auto stepped = [layer](void (Page::*get)(int, int, int *), int step) {
            return G([get, layer, step](Page &p) { int v = -999; (p.*get)(layer, step, &v); return v; });
        };
        const auto lock = [](int pair) {
            return G([pair](Page &p) { int v = -999; p.getHexPitchLockLayer(pair, &v); return v; });
        };
        // For controls checked by their stored number alone. It returns the same -999 that those
        // rows expect, so the last comparison passes without testing a getter.
        const G none = [](Page &) { return -999; };
        const int T = PS::TONE, L = PS::LAYERTONE;
        const QStringList nothing;

        // Tone-wide controls.
        QTest::newRow("mode") << nothing << "hexModeComboBox" << 2 << L << 48 << -2 << 0 << 2u << 2 << value(&Page::getHexMode) << 2;
        QTest::newRow("volume") << nothing << "hexVolumeSpinBox" << 90 << L << 45 << -2 << 0 << 90u << 90 << value(&Page::getHexVolume) << 90;
        QTest::newRow("key off velocity") << nothing << "hexKeyOffVelocityModeComboBox" << 1 << T << 38 << -2 << 0 << 1u << 1 << value(&Page::getHexKeyOffVelocityMode) << 1;
        QTest::newRow("legato") << nothing << "hexLegatoComboBox" << 1 << T << 95 << -2 << 0 << 1u << 1 << value(&Page::getHexLegato) << 1;
        QTest::newRow("pitch bend") << nothing << "hexPitchBendModeComboBox" << 1 << T << 105 << -2 << 0 << 1u << 1 << value(&Page::getHexPitchBendMode) << 1;
        QTest::newRow("reverb") << nothing << "hexReverbSendSpinBox" << 33 << T << 50 << -2 << 0 << 33u << 33 << none << -999;
        QTest::newRow("chorus") << nothing << "hexChorusSendSpinBox" << 34 << T << 49 << -2 << 0 << 34u << 34 << none << -999;
        QTest::newRow("delay") << nothing << "hexDelaySendSpinBox" << 35 << T << 51 << -2 << 0 << 35u << 35 << none << -999;
        QTest::newRow("detune") << nothing << "hexDetuneSpinBox" << 31 << L << 46 << -2 << 0 << 31u << 31 << value(&Page::getHexDetune) << 31;
        QTest::newRow("pitch lock 3&4") << nothing << "hexPitchLockLayer34ComboBox" << 1 << L << 47 << -2 << 1 << 1u << 1 << lock(1) << 1;
        QTest::newRow("pitch lock 5&6") << nothing << "hexPitchLockLayer56ComboBox" << 1 << L << 47 << -2 << 2 << 1u << 1 << lock(2) << 1;
        QTest::newRow("stretch tune") << nothing << "hexStretchTuneComboBox" << 7 << T << 73 << -2 << 0 << 7u << 7 << none << -999;
        QTest::newRow("portamento mode") << nothing << "hexPortamentoModeComboBox" << 2 << T << 94 << -2 << 0 << 2u << 2 << none << -999;
        QTest::newRow("portamento time") << nothing << "hexPortamentoTimeSpinBox" << 100 << T << 93 << -2 << 0 << 100u << 100 << none << -999;
        QTest::newRow("chromatic") << nothing << "hexChromaticComboBox" << 1 << T << 99 << -2 << 0 << 1u << 1 << value(&Page::getHexChromatic) << 1;
        QTest::newRow("pan position") << nothing << "hexPanPositionComboBox" << 0 << T << 76 << -2 << 0 << 0u << 0 << none << -999;
        QTest::newRow("dynamic panning") << nothing << "hexDynamicPanningComboBox" << 1 << T << 75 << -2 << 0 << 1u << 1 << none << -999;
        // A stored number outside the control's list is read as the first entry, for the mode and
        // in the next row for legato.
        QTest::newRow("stored mode 5 reads 0") << nothing << "" << 0 << L << 48 << -2 << 0 << 5u << -999 << value(&Page::getHexMode) << 0;
        QTest::newRow("stored legato 3 reads 0") << nothing << "" << 0 << T << 95 << -2 << 0 << 3u << -999 << value(&Page::getHexLegato) << 0;

        // Layer controls.
        QTest::newRow("on") << nothing << "layerOnComboBox" << 0 << L << 0 << -1 << 0 << 0u << 0 << layered(&Page::getLayerOn) << 0;
        QTest::newRow("start trigger") << nothing << "layerStartTriggerComboBox" << 1 << L << 3 << -1 << 0 << 1u << 1 << layered(&Page::getLayerStartTrigger) << 1;
        QTest::newRow("dsp") << nothing << "layerDSPComboBox" << 0 << L << 8 << -1 << 0 << 0u << 0 << layered(&Page::getLayerDSP) << 0;
        // Unlike the mode, the layer switch getter does not write its result for a stored 2, so
        // the -999 put in by the wrapper comes back. A caller has to give its variable a start
        // value.
        QTest::newRow("stored on 2 left alone") << nothing << "" << 0 << L << 0 << -1 << 0 << 2u << -999 << layered(&Page::getLayerOn) << -999;
        QTest::newRow("reverb send") << nothing << "layerReverbSendSpinBox" << 5 << L << 9 << -1 << 0 << 5u << 5 << layered(&Page::getLayerReverbSend) << 5;
        QTest::newRow("chorus send") << nothing << "layerChorusSendSpinBox" << 6 << L << 10 << -1 << 0 << 6u << 6 << layered(&Page::getLayerChorusSend) << 6;
        QTest::newRow("delay send") << nothing << "layerDelaySendSpinBox" << 7 << L << 11 << -1 << 0 << 7u << 7 << layered(&Page::getLayerDelaySend) << 7;
        // Octave shifts are stored with 4 added, so -2 becomes 2 and +2 becomes 6. Coarse tune
        // adds 64 in the same manner: -24 is stored as 40.
        QTest::newRow("octave -2") << nothing << "layerOctaveShiftSpinBox" << -2 << L << 17 << -1 << 0 << 2u << -2 << layered(&Page::getLayerOctaveShift) << -2;
        QTest::newRow("octave +2") << nothing << "layerOctaveShiftSpinBox" << 2 << L << 17 << -1 << 0 << 6u << 2 << layered(&Page::getLayerOctaveShift) << 2;
        QTest::newRow("coarse -24") << nothing << "layerCoarseTuneSpinBox" << -24 << L << 15 << -1 << 0 << 40u << -24 << layered(&Page::getLayerCoarseTune) << -24;
        // Fine tune has no offset; a negative number is kept in 16-bit two's complement, so -1 is
        // 0xffff and -256 is 0xff00.
        QTest::newRow("fine -1") << nothing << "layerFineTuneSpinBox" << -1 << L << 16 << -1 << 0 << 0xffffu << -1 << layered(&Page::getLayerFineTune) << -1;
        QTest::newRow("fine -256") << nothing << "layerFineTuneSpinBox" << -256 << L << 16 << -1 << 0 << 0xff00u << -256 << layered(&Page::getLayerFineTune) << -256;
        QTest::newRow("fine 255") << nothing << "layerFineTuneSpinBox" << 255 << L << 16 << -1 << 0 << 255u << 255 << layered(&Page::getLayerFineTune) << 255;
        // Key follow amounts add 128, which puts -128 at 0. The split shift in the next row adds
        // 12.
        QTest::newRow("pitch key follow -128") << nothing << "layerPitchKeyFollowSpinBox" << -128 << L << 18 << -1 << 0 << 0u << -128 << layered(&Page::getLayerPitchKeyFollow) << -128;
        QTest::newRow("split shift -12") << nothing << "layerPitchSplitShiftSpinBox" << -12 << L << 22 << -1 << 0 << 0u << -12 << layered(&Page::getLayerPitchSplitShift) << -12;
        // The LFO depths are stored doubled, 64 as 128 and 126 as 252, but the top value 127 goes
        // to 255 and not 254, so the stored range is reached in full. Read back, 255 gives 127
        // again.
        QTest::newRow("pitch lfo 127") << nothing << "layerPitchLFOLayerDepthSpinBox" << 127 << L << 12 << -1 << 0 << 255u << 127 << layered(&Page::getLayerPitchLFOLayerDepth) << 127;
        QTest::newRow("pitch lfo 126") << nothing << "layerPitchLFOLayerDepthSpinBox" << 126 << L << 12 << -1 << 0 << 252u << 126 << layered(&Page::getLayerPitchLFOLayerDepth) << 126;
        QTest::newRow("filter lfo 64") << nothing << "layerFilterLFOLayerDepthSpinBox" << 64 << L << 13 << -1 << 0 << 128u << 64 << layered(&Page::getLayerFilterLFOLayerDepth) << 64;
        QTest::newRow("amp lfo 0") << nothing << "layerAmpLFOLayerDepthSpinBox" << 0 << L << 14 << -1 << 0 << 0u << 0 << layered(&Page::getLayerAmpLFOLayerDepth) << 0;
        QTest::newRow("stored lfo 255 reads 127") << nothing << "" << 0 << L << 14 << -1 << 0 << 255u << -999 << layered(&Page::getLayerAmpLFOLayerDepth) << 127;
        // The filter list is in another order than the stored numbers: entries 0 to 4 are stored
        // as 3, 4, 0, 2 and 1. Both directions are checked for each entry, and the unknown number
        // 7 reads as entry 0.
        QTest::newRow("filter LPF1") << nothing << "layerFilterTypeComboBox" << 0 << L << 23 << -1 << 0 << 3u << 0 << layered(&Page::getLayerFilterType) << 0;
        QTest::newRow("filter LPF2") << nothing << "layerFilterTypeComboBox" << 1 << L << 23 << -1 << 0 << 4u << 1 << layered(&Page::getLayerFilterType) << 1;
        QTest::newRow("filter LPF3") << nothing << "layerFilterTypeComboBox" << 2 << L << 23 << -1 << 0 << 0u << 2 << layered(&Page::getLayerFilterType) << 2;
        QTest::newRow("filter BPF") << nothing << "layerFilterTypeComboBox" << 3 << L << 23 << -1 << 0 << 2u << 3 << layered(&Page::getLayerFilterType) << 3;
        QTest::newRow("filter HPF") << nothing << "layerFilterTypeComboBox" << 4 << L << 23 << -1 << 0 << 1u << 4 << layered(&Page::getLayerFilterType) << 4;
        QTest::newRow("stored filter 7 reads LPF1") << nothing << "" << 0 << L << 23 << -1 << 0 << 7u << -999 << layered(&Page::getLayerFilterType) << 0;
        QTest::newRow("cutoff") << nothing << "layerCutoffSpinBox" << 10 << L << 24 << -1 << 0 << 10u << 10 << layered(&Page::getLayerCutoff) << 10;
        QTest::newRow("resonance") << nothing << "layerResonanceSpinBox" << 20 << L << 25 << -1 << 0 << 20u << 20 << layered(&Page::getLayerResonance) << 20;
        // Velocity sense, pan and decay follow add 64: -64 is stored as 0, 10 as 74 and 63 as 127.
        QTest::newRow("filter velocity -64") << nothing << "layerFilterVelocitySenceSpinBox" << -64 << L << 26 << -1 << 0 << 0u << -64 << layered(&Page::getLayerFilterVelocitySence) << -64;
        QTest::newRow("filter env depth") << nothing << "layerFilterEnvDepthSpinBox" << 30 << L << 29 << -1 << 0 << 30u << 30 << layered(&Page::getLayerFilterEnvDepth) << 30;
        QTest::newRow("filter decay follow 63") << nothing << "layerFilterDecayTimeKeyFollowSpinBox" << 63 << L << 43 << -1 << 0 << 127u << 63 << layered(&Page::getLayerFilterDecayTimeKeyFollow) << 63;
        QTest::newRow("filter low follow -128") << nothing << "layerFilterLowKeyFollowSpinBox" << -128 << L << 27 << -1 << 0 << 0u << -128 << layered(&Page::getLayerFilterLowKeyFollow) << -128;
        QTest::newRow("filter high follow 127") << nothing << "layerFilterHighKeyFollowSpinBox" << 127 << L << 39 << -1 << 0 << 255u << 127 << layered(&Page::getLayerFilterHighKeyFollow) << 127;
        QTest::newRow("amp volume") << nothing << "layerAmpVolumeSpinBox" << 90 << L << 32 << -1 << 0 << 90u << 90 << layered(&Page::getLayerAmpVolume) << 90;
        QTest::newRow("amp pan -64") << nothing << "layerAmpPanSpinBox" << -64 << L << 33 << -1 << 0 << 0u << -64 << layered(&Page::getLayerAmpPan) << -64;
        QTest::newRow("amp pan 63") << nothing << "layerAmpPanSpinBox" << 63 << L << 33 << -1 << 0 << 127u << 63 << layered(&Page::getLayerAmpPan) << 63;
        QTest::newRow("amp velocity") << nothing << "layerAmpVelocitySenceSpinBox" << 10 << L << 34 << -1 << 0 << 74u << 10 << layered(&Page::getLayerAmpVelocitySence) << 10;
        QTest::newRow("amp decay follow") << nothing << "layerAmpDecayTimeKeyFollowSpinBox" << -10 << L << 44 << -1 << 0 << 54u << -10 << layered(&Page::getLayerAmpDecayTimeKeyFollow) << -10;
        QTest::newRow("amp low follow") << nothing << "layerAmpLowKeyFollowSpinBox" << 1 << L << 35 << -1 << 0 << 129u << 1 << layered(&Page::getLayerAmpLowKeyFollow) << 1;
        QTest::newRow("amp high follow") << nothing << "layerAmpHighKeyFollowSpinBox" << -1 << L << 41 << -1 << 0 << 127u << -1 << layered(&Page::getLayerAmpHighKeyFollow) << -1;

        // Velocity and key pairs, with their corrections.
        QTest::newRow("velocity low above high") << QStringList {"layerVelocityRangeHighSpinBox=90"} << "layerVelocityRangeLowSpinBox" << 100 << L << 6 << -1 << 0 << 90u << 90 << layered(&Page::getLayerVelocityRangeLow) << 90;
        // A low or high velocity moved past its partner stops at the partner, which itself stays
        // put: with low at 50, a high of 40 becomes 50.
        QTest::newRow("velocity high below low") << QStringList {"layerVelocityRangeLowSpinBox=50"} << "layerVelocityRangeHighSpinBox" << 40 << L << 7 << -1 << 0 << 50u << 50 << layered(&Page::getLayerVelocityRangeHigh) << 50;
        QTest::newRow("velocity high") << QStringList {"layerVelocityRangeLowSpinBox=0"} << "layerVelocityRangeHighSpinBox" << 100 << L << 7 << -1 << 0 << 100u << 100 << layered(&Page::getLayerVelocityRangeHigh) << 100;
        // Builds a high end of 60, which is name 0 with octave index 5. The low octave is set as
        // well, so that the next pick, D, makes 62 and breaks the order.
        const QStringList highC4 {"layerKeyRangeLowOctaveComboBox=5", "layerKeyRangeHighNameComboBox=0", "layerKeyRangeHighOctaveComboBox=5"};
        // 62 lies above the high end of 60. The page keeps the picked name and goes down an octave
        // to 50, so the name box still shows entry 2.
        QTest::newRow("low D4 above high C4 is D3") << highC4 << "layerKeyRangeLowNameComboBox" << 2 << L << 4 << -1 << 0 << 50u << 2 << key(&Page::getLayerKeyRangeLow) << 50;
        QTest::newRow("low octave") << QStringList {"layerKeyRangeLowOctaveComboBox=0", "layerKeyRangeLowNameComboBox=3"} << "layerKeyRangeLowOctaveComboBox" << 2 << L << 4 << -1 << 0 << 27u << 2 << key(&Page::getLayerKeyRangeLow) << 27;
        // Octave index 10 with name 9 would be 129, past the last key. It becomes 127, which is
        // name 7 in the same octave, so the name box jumps from 9 to 7.
        QTest::newRow("high A9 is G9") << QStringList {"layerKeyRangeHighOctaveComboBox=10"} << "layerKeyRangeHighNameComboBox" << 9 << L << 5 << -1 << 0 << 127u << 7 << key(&Page::getLayerKeyRangeHigh) << 127;
        // An octave pick is corrected differently from a name pick: octave 4 gives at most 59,
        // below the low end of 60, so the key stops at 60 and the octave box goes back to 5.
        QTest::newRow("high below low") << QStringList {"layerKeyRangeLowNameComboBox=0", "layerKeyRangeLowOctaveComboBox=5"} << "layerKeyRangeHighOctaveComboBox" << 4 << L << 5 << -1 << 0 << 60u << 5 << key(&Page::getLayerKeyRangeHigh) << 60;
        QTest::newRow("pitch base A9 is G9") << QStringList {"layerPitchKeyFollowBaseNameComboBox=0", "layerPitchKeyFollowBaseOctaveComboBox=10"} << "layerPitchKeyFollowBaseNameComboBox" << 9 << L << 19 << -1 << 0 << 127u << 7 << key(&Page::getLayerPitchKeyFollowBase) << 127;
        QTest::newRow("pitch base") << QStringList {"layerPitchKeyFollowBaseNameComboBox=0"} << "layerPitchKeyFollowBaseOctaveComboBox" << 3 << L << 19 << -1 << 0 << 36u << 3 << key(&Page::getLayerPitchKeyFollowBase) << 36;
        QTest::newRow("filter low base D4 above high base C4 is D3") << QStringList {"layerFilterHighKeyFollowBaseNameComboBox=0", "layerFilterHighKeyFollowBaseOctaveComboBox=5", "layerFilterLowKeyFollowBaseOctaveComboBox=5"} << "layerFilterLowKeyFollowBaseNameComboBox" << 2 << L << 28 << -1 << 0 << 50u << 2 << key(&Page::getLayerFilterLowKeyFollowBase) << 50;
        QTest::newRow("filter high base") << QStringList {"layerFilterLowKeyFollowBaseOctaveComboBox=2"} << "layerFilterHighKeyFollowBaseOctaveComboBox" << 6 << L << 40 << -1 << 0 << 72u << 6 << key(&Page::getLayerFilterHighKeyFollowBase) << 72;
        QTest::newRow("amp high base below low base") << QStringList {"layerAmpLowKeyFollowBaseNameComboBox=0", "layerAmpLowKeyFollowBaseOctaveComboBox=5"} << "layerAmpHighKeyFollowBaseOctaveComboBox" << 4 << L << 42 << -1 << 0 << 60u << 5 << key(&Page::getLayerAmpHighKeyFollowBase) << 60;
        QTest::newRow("amp high base A9 is G9") << QStringList {"layerAmpHighKeyFollowBaseOctaveComboBox=10"} << "layerAmpHighKeyFollowBaseNameComboBox" << 9 << L << 42 << -1 << 0 << 127u << 7 << key(&Page::getLayerAmpHighKeyFollowBase) << 127;
        QTest::newRow("amp low base") << QStringList {"layerAmpHighKeyFollowBaseOctaveComboBox=10"} << "layerAmpLowKeyFollowBaseNameComboBox" << 4 << L << 36 << -1 << 0 << 64u << 4 << key(&Page::getLayerAmpLowKeyFollowBase) << 64;

        // Envelope steps at [layer, step].
        QTest::newRow("pitch initial -256") << nothing << "layerPitchEnvInitialLevelSpinBox" << -256 << L << 20 << 0 << 0 << 0u << -256 << stepped(&Page::getLayerPitchEnvLevel, 0) << -256;
        // Pitch levels add 256, so the range from -256 to 255 is stored as 0 to 511. Times, and
        // the filter and amp levels, are stored as shown.
        QTest::newRow("pitch release 255") << nothing << "layerPitchEnvReleaseLevelSpinBox" << 255 << L << 20 << 3 << 0 << 511u << 255 << stepped(&Page::getLayerPitchEnvLevel, 3) << 255;
        QTest::newRow("pitch decay time") << nothing << "layerPitchEnvDecayTimeSpinBox" << 50 << L << 21 << 2 << 0 << 50u << 50 << stepped(&Page::getLayerPitchEnvTime, 2) << 50;
        // Step numbers count from the Initial level at 0, so Decay 3 is step 4 and the two
        // Releases are steps 5 and 6. Level and time sit under different parameter ids at the same
        // step.
        QTest::newRow("filter decay 3 level") << nothing << "layerFilterEnvDecay3LevelSpinBox" << 70 << L << 30 << 4 << 0 << 70u << 70 << stepped(&Page::getLayerFilterEnvLevel, 4) << 70;
        QTest::newRow("filter release 2 time") << nothing << "layerFilterEnvRelease2TimeSpinBox" << 80 << L << 31 << 6 << 0 << 80u << 80 << stepped(&Page::getLayerFilterEnvTime, 6) << 80;
        QTest::newRow("amp decay 1 level") << nothing << "layerAmpEnvDecay1LevelSpinBox" << 90 << L << 37 << 2 << 0 << 90u << 90 << stepped(&Page::getLayerAmpEnvLevel, 2) << 90;
        QTest::newRow("amp release 1 time") << nothing << "layerAmpEnvRelease1TimeSpinBox" << 100 << L << 38 << 5 << 0 << 100u << 100 << stepped(&Page::getLayerAmpEnvTime, 5) << 100;
    }

    void parameterMapBothWays()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(int, category);
        QFETCH(int, psId);
        QFETCH(int, step);
        QFETCH(int, element);
        QFETCH(uint, stored);
        QFETCH(int, shown);
        QFETCH(std::function<int(Page &)>, getter);
        QFETCH(int, read);

        // One tone for the whole table: each row sets what it reads.
        if (!m_mapTone) {
            freshTone();
            m_mapTone = true;
        }
        // Shown again for each row, because the layer controls write to the layer on view and the
        // table's getters read index 2.
        showLayer(2);
        const ToneEditDelegate::Block block = step == -2 ? ToneEditDelegate::Block()
                : step == -1                             ? ToneEditDelegate::Block {2}
                                                         : ToneEditDelegate::Block {2, ushort(step)};
        // A setting is "object name=number". The names are looked up on the page and set through
        // setControl, so a setting equal to the current value still runs its slot.
        for (const QString &setting : before) {
            const QStringList parts = setting.split(QLatin1Char('='));
            setControl(page().findChild<QWidget *>(parts[0]), parts[1].toInt());
        }
        // Writes the raw number past the controls, as a tone from elsewhere could hold it. The
        // controls are not looked at in this case, since they are not told of the change.
        if (control.isEmpty()) {
            page().toneModel().setParameter(stored, PS::Category(category), 0, ushort(psId), block,
                                            uchar(element));
        } else {
            QWidget *widget = page().findChild<QWidget *>(control);
            QVERIFY(widget);
            setControl(widget, value);
            // The stored number is checked before the control's own value: a corrected entry has
            // to be right in the tone and also shown to the user.
            QCOMPARE(storedValue(page(), category, ushort(psId), block, element), stored);
            if (shown != -999)
                QCOMPARE(controlValue(widget), shown);
        }
        QCOMPARE(getter(page()), read);
    }

    // A key picked in its boxes' lists, its note name first, then its octave: the rule that
    // High is at least Low keeps the name picked, so the octave picked next gives the key
    // the user meant. An octave that puts the key past the other end still meets it.
    void keyPickedNameThenOctave_data()
    {
        // Names the start of the object names, to which the test adds Name or Octave. The same
        // text picks the getter and setter, so a row needs no pointers.
        QTest::addColumn<QString>("pair"); // the end edited; its other end is set first
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("otherKey");
        QTest::addColumn<int>("ownKey");
        QTest::addColumn<QStringList>("typed"); // "name:G" or "octave:5", in order
        // The key number expected after the last pick, both in the boxes and in the tone.
        QTest::addColumn<int>("key");
        const QString high = QStringLiteral("layerKeyRangeHigh");
        const QString low = QStringLiteral("layerKeyRangeLow");
        // A4 is 69, B4 71, G5 79, B3 59.
        QTest::newRow("high G then 5 over low A4") << high << low << 69 << 71 << QStringList {"name:G", "octave:5"} << 79;
        // Starting from B4 over a low of A4, octave 5 gives B5, 83, and G then gives 79. In the
        // row before, G comes first: 67 is below 69, so it goes up an octave to 79 and the later 5
        // changes nothing. Stopping at 69 would have turned the name into A, and the 5 would then
        // have given 81.
        QTest::newRow("high 5 then G over low A4") << high << low << 69 << 71 << QStringList {"octave:5", "name:G"} << 79;
        QTest::newRow("high G alone over low A4") << high << low << 69 << 71 << QStringList {"name:G"} << 79;
        // An octave pick meets the other end: B3 is 59, below the low end of 69, so the key
        // becomes 69.
        QTest::newRow("high octave 3 under low A4") << high << low << 69 << 71 << QStringList {"octave:3"} << 69;
        // The same rule seen from the low end: B4 is 71, above 69, so it goes down an octave to
        // 59.
        QTest::newRow("low B then 3 under high A4") << low << high << 69 << 69 << QStringList {"name:B", "octave:3"} << 59;
        QTest::newRow("low octave 5 over high A4") << low << high << 69 << 69 << QStringList {"octave:5"} << 69;
        QTest::newRow("filter high base G then 5") << QStringLiteral("layerFilterHighKeyFollowBase") << QStringLiteral("layerFilterLowKeyFollowBase") << 69 << 71 << QStringList {"name:G", "octave:5"} << 79;
        QTest::newRow("amp low base B then 3") << QStringLiteral("layerAmpLowKeyFollowBase") << QStringLiteral("layerAmpHighKeyFollowBase") << 69 << 69 << QStringList {"name:B", "octave:3"} << 59;
    }
    void keyPickedNameThenOctave()
    {
        QFETCH(QString, pair);
        QFETCH(QString, other);
        QFETCH(int, otherKey);
        QFETCH(int, ownKey);
        QFETCH(QStringList, typed);
        QFETCH(int, key);
        using Get = void (Page::*)(int, int *, int *);
        using Set = void (Page::*)(int, int, int);
        // Pairs each key end with its getter and setter. The setters put the starting keys
        // straight into the tone, past the boxes and their corrections.
        const QHash<QString, QPair<Get, Set>> ends {
                {QStringLiteral("layerKeyRangeHigh"), {&Page::getLayerKeyRangeHigh, &Page::setLayerKeyRangeHigh}},
                {QStringLiteral("layerKeyRangeLow"), {&Page::getLayerKeyRangeLow, &Page::setLayerKeyRangeLow}},
                {QStringLiteral("layerFilterHighKeyFollowBase"), {&Page::getLayerFilterHighKeyFollowBase, &Page::setLayerFilterHighKeyFollowBase}},
                {QStringLiteral("layerFilterLowKeyFollowBase"), {&Page::getLayerFilterLowKeyFollowBase, &Page::setLayerFilterLowKeyFollowBase}},
                {QStringLiteral("layerAmpHighKeyFollowBase"), {&Page::getLayerAmpHighKeyFollowBase, &Page::setLayerAmpHighKeyFollowBase}},
                {QStringLiteral("layerAmpLowKeyFollowBase"), {&Page::getLayerAmpLowKeyFollowBase, &Page::setLayerAmpLowKeyFollowBase}}};
        const auto box = [this](const QString &end, const char *part) {
            return page().findChild<QComboBox *>(end + QLatin1String(part) + QLatin1String("ComboBox"));
        };
        // Both ends put in the tone, then shown as a layer switch shows them.
        freshTone();
        (page().*ends.value(other).second)(2, otherKey % 12, otherKey / 12);
        (page().*ends.value(pair).second)(2, ownKey % 12, ownKey / 12);
        // The keys were set on layer 3 while layer 1 was on view, so showing layer 3 fills the
        // boxes from the tone. The two comparisons below make sure that the start is right before
        // a pick is judged.
        showLayer(2);
        QCOMPARE(box(pair, "Name")->currentIndex() + 12 * box(pair, "Octave")->currentIndex(), ownKey);
        QCOMPARE(box(other, "Name")->currentIndex() + 12 * box(other, "Octave")->currentIndex(), otherKey);
        // The lists open as popups and take a key press, which needs a visible and active window.
        page().show();
        QVERIFY(QTest::qWaitForWindowActive(&page()));
        for (const QString &step : typed) {
            const QStringList parts = step.split(QLatin1Char(':'));
            // Only the box of the edited end is used; the other end keeps its key through the
            // picks.
            QComboBox *combo = box(pair, parts[0] == QLatin1String("name") ? "Name" : "Octave");
            // Picked in the box's open list, moved to and taken with Return: the box
            // changes once, at the pick.
            const int item = combo->findText(parts[1]);
            // Items are found by their text because text and index differ: octave 4 is entry 5, so
            // the 5 of these rows is entry 6.
            QVERIFY(item >= 0);
            combo->showPopup();
            QAbstractItemView *list = combo->view();
            QTRY_VERIFY(list->isVisible());
            list->setCurrentIndex(list->model()->index(item, 0));
            QTest::keyClick(list, Qt::Key_Return);
            // Waits for the list to close before the next pick opens another one.
            QTRY_VERIFY(!list->isVisible());
        }
        // The boxes and the tone are checked apart, since a correction could reach one and not the
        // other.
        QCOMPARE(box(pair, "Name")->currentIndex() + 12 * box(pair, "Octave")->currentIndex(), key);
        int name = -1;
        int octave = -1;
        (page().*ends.value(pair).first)(2, &name, &octave);
        QCOMPARE(name + 12 * octave, key);
    }

    void writesGoToTheShownLayerOnly()
    {
        // A new tone has resonance 0 on its six layers, so a single 77 on layer 4 shows that the
        // edit was not spread or sent to the wrong one.
        freshTone();
        showLayer(3);
        setControl(ui()->layerResonanceSpinBox, 77);
        for (int layer = 0; layer < 6; ++layer) {
            int v = -1;
            page().getLayerResonance(layer, &v);
            QCOMPARE(v, layer == 3 ? 77 : 0);
        }
    }

    void envelopeCornersWriteTimeAndLevel()
    {
        freshTone();
        showLayer(1);
        // Dragging amp Release 2 writes its time and the corner's fixed level 0.
        page().setLayerAmpEnvLevel(1, 6, 5);
        // The level was set to 5 beforehand, so the 0 found below comes from the corner and is not
        // simply the start value. Moving the time of a corner sends its level along.
        ui()->layerAmpGraphicalEnvelopeAdjuster->setTime(6, 30);
        QCOMPARE(storedValue(page(), PS::LAYERTONE, 38, {1, 6}), 30u);
        QCOMPARE(storedValue(page(), PS::LAYERTONE, 37, {1, 6}), 0u);
        QCOMPARE(ui()->layerAmpEnvRelease2TimeSpinBox->value(), 30);

        // A time spin box moves its corner, which writes the step's time and level.
        setControl(ui()->layerPitchEnvAttackLevelSpinBox, -100);
        // The level set just before must survive the time edit: -100 is stored as 156, since pitch
        // levels add 256. A corner that had missed the level edit would write its old level over
        // it.
        setControl(ui()->layerPitchEnvAttackTimeSpinBox, 40);
        QCOMPARE(storedValue(page(), PS::LAYERTONE, 21, {1, 1}), 40u);
        QCOMPARE(storedValue(page(), PS::LAYERTONE, 20, {1, 1}), 156u);
        QCOMPARE(ui()->layerPitchEnvAttackLevelSpinBox->value(), -100);

        // The corner's ranges hold: the filter's Initial corner keeps time 0.
        ui()->layerFilterGraphicalEnvelopeAdjuster->setTime(3, 200);
        // 200 lies past the corner's limit of 127. The limited time has to reach both the spin box
        // and the tone.
        QCOMPARE(ui()->layerFilterEnvDecay2TimeSpinBox->value(), 127);
        QCOMPARE(storedValue(page(), PS::LAYERTONE, 31, {1, 3}), 127u);
        // Calls the slot as the adjuster would, with corner, time and level. The Initial step has
        // a level but no time to set, so only the level is checked.
        page().on_layerFilterGraphicalEnvelopeAdjuster_cornerPosChanged(0, 0, 99);
        QCOMPARE(ui()->layerFilterEnvInitialLevelSpinBox->value(), 99);
        QCOMPARE(storedValue(page(), PS::LAYERTONE, 30, {1, 0}), 99u);
        // A corner index without a step writes nothing.
        page().on_layerPitchGraphicalEnvelopeAdjuster_cornerPosChanged(4, 10, 10);
        // The pitch envelope has steps 0 to 3. Index 4 must be ignored, and the last real step
        // still has time 0, not 10.
        QCOMPARE(storedValue(page(), PS::LAYERTONE, 21, {1, 3}), 0u);
    }

    void layerWaveKeyTuneAndListen()
    {
        freshTone();
        showLayer(0);
        WaveArea *area = place(0, 127, wave(QStringLiteral("A.wav"), 1));
        QCOMPARE(ui()->layerWaveOriginalKeyOctaveComboBox->currentIndex(), 5); // C 4
        // The octave goes first, to 10, so that name 9 then makes 129 and is brought back to 127,
        // which is name 7. The result is checked in the boxes and in the wave's own parameters.
        setControl(ui()->layerWaveOriginalKeyOctaveComboBox, 10);
        setControl(ui()->layerWaveOriginalKeyNameComboBox, 9);
        QCOMPARE(ui()->layerWaveOriginalKeyNameComboBox->currentIndex(), 7);
        QCOMPARE(ui()->layerWaveOriginalKeyOctaveComboBox->currentIndex(), 10);
        QCOMPARE(page().waveParameters().value(area).originalKeyName, qint8(7));
        // The dial reaches 100 cents, which the spin box cannot show.
        ui()->layerWaveFineTuneDial->setValue(100);
        // The spin box stops at 99 when it follows the dial. That 99 must not be written back as
        // if the user had entered it, so the wave keeps 100.
        QCOMPARE(page().waveParameters().value(area).cent, qint16(100));
        QCOMPARE(ui()->layerWaveFineTuneSpinBox->value(), 99);
        ui()->layerWaveVolumeVerticalSlider->setValue(12);
        QCOMPARE(ui()->layerWaveVolumeSpinBox->value(), 12);
        QCOMPARE(page().waveParameters().value(area).volume, qint16(12));
        // Listening plays the selected wave; the captions of all three buttons follow.
        ui()->layerListenButton->click();
        // The wave is read off the GUI thread and handed to the player.
        QTRY_COMPARE(page().player().media().request().url(), area->DataPath());
        // The player's state is handed to the slot directly, so the captions are tested without
        // depending on sound output.
        page().on_mediaPlayer_stateChanged(QMediaPlayer::PlayingState);
        for (QPushButton *button : {ui()->layerListenButton, ui()->melodyListenButton})
            QCOMPARE(button->text(), QStringLiteral("Stop"));
        page().on_mediaPlayer_stateChanged(QMediaPlayer::PausedState);
        QCOMPARE(ui()->layerListenButton->text(), QStringLiteral("Listen"));

        // Nothing selected: the controls show the defaults and change no wave.
        select(nullptr);
        // Showing the defaults sets the same controls that edit a wave. The wave that was selected
        // before must not take the 128 and keeps its 12.
        QCOMPARE(ui()->layerWaveVolumeSpinBox->value(), 128);
        QCOMPARE(ui()->layerWaveImportChannelComboBox->currentIndex(), 2);
        QCOMPARE(page().waveParameters().value(area).volume, qint16(12));
    }
};

// Supplies the program's entry point for this test class. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
BRIMLET_TEST_MAIN(TestHexLayerPage)
#include "tst_hexlayerpage.moc"
