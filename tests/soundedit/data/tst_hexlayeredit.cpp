/*
 * Drives the hex-layer delegate against a simulated keyboard. The tests place generated waves on
 * layers, then look at the parameter containers, sizes, saved files or keyboard writes that
 * result. One simulator connection, one write log and the temporary directories serve all tests;
 * init() lets pending traffic finish and empties the log before each of them. The test that closes
 * the communicator has to stay last, since the connection is made only once.
 */
#include "KeyboardCommunicatorVelk.h"
#include "ToneFixtures.h"
#include "ToneStrategyFixture.h"
#include "VelkSession.h"

#include <QtTest>

#include <stdexcept>
#include "TestMain.h"

using namespace nuv::test::strategy;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::HexLayerEditDelegate;

namespace {
// Parameter numbers as the containers take them. The first three belong to the layer tone and are
// addressed by oscillator, which is the layer; the last belongs to the split and is addressed by
// wave split.
enum : unsigned { OscSplitNumber = 1, OscKeyLow = 4, OscVelocityHigh = 7, SplitWaveNumber = 31 };
}

// The hex-layer strategy: sizes, layers to splits, loading, live edits, and the
// keyboard's numbers when it does not answer.
class TestHexLayerEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    // These directories stand in for the user's own data and receive the waves, and they are
    // removed when the test object is destroyed.
    QTemporaryDir m_dataHome;
    QTemporaryDir m_waves;
    KeyboardSimulator m_keyboard;
    WriteLog m_writes;

    // All tests write into the same directory, so each wave needs a file name of its own.
    QString wav(const QString &name, int samples)
    {
        return writeWav(QDir(m_waves.path()), name, nuv::test::noise16(samples, 9));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both variables are set before connecting, so that directory lookups from then on lead to
        // the temporary directories.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        // Only these two parameters are logged; liveEditsReachWorkLayerTone() counts on exactly
        // them.
        m_writes.watch(m_keyboard, PS::LAYERTONE, OscKeyLow);
        m_writes.watch(m_keyboard, PS::SPLIT, 29);
    }
    void cleanupTestCase() { delete KeyboardCommunicatorVelk::instance(); }
    // Settling comes before clearing, otherwise late writes from the previous test could land in
    // the emptied log.
    void init()
    {
        nuv::test::settleVelk();
        m_writes.clear();
    }

    // No placements give 0, without even the fixed parts. With 150 samples of two bytes, d is 300,
    // so one wave needs 416 + 548 + 546 + 300 + 188 = 1998. A second wave on the same layer adds
    // 546 + 300 + 188 and brings the total to 3032.
    void dataSize()
    {
        auto tone = hexLayer();
        QCOMPARE(tone->getDataSize({}), quint64(0));
        const int samples = 150;
        const QString a = wav("a.wav", samples);
        const QString b = wav("b.wav", samples);
        const quint64 d = 2 * samples;
        QCOMPARE(tone->getDataSize({place(a, 0, 2)}), quint64(416 + 548 + 546 + d + 188));
        // The split is counted once per wave.
        QCOMPARE(tone->getDataSize({place(a, 0, 2), place(b, 1, 2, 1)}),
                 quint64(416 + 548 + 2 * 546 + 2 * d + 2 * 188));
    }

    // Each layer in use gets a split of its own, numbered in layer order from the first user
    // split: layer 1 gets 1830 and layer 4 gets 1831. Layers without a wave hold the marker 778.
    void layersToSplits()
    {
        auto tone = hexLayer();
        const auto &toneSet = tone->containers(PS::TONE)[0];
        QCOMPARE(toneSet->getDataAsPsValue(1, {}, 0), 5u);
        QCOMPARE(toneSet->getDataAsPsValue(2, {}, 0), userTop(PS::LAYERTONE));
        const QString a = wav("l1.wav", 100);
        const QString b = wav("l4.wav", 100);
        tone->setWavePlacements({place(a, 0, 1), place(b, 1, 4, 2)});
        const auto &splits = tone->containers(PS::SPLIT);
        QCOMPARE(splits.size(), std::size_t(2));
        QCOMPARE(splits[0]->psNumber(), 0);
        QCOMPARE(splits[1]->psNumber(), 1);
        QCOMPARE(userTop(PS::SPLIT), 1830u);
        const auto &layerTone = tone->containers(PS::LAYERTONE)[0];
        const uint expected[] = {778, 1830, 778, 778, 1831, 778};
        for (ushort layer = 0; layer < 6; ++layer)
            QCOMPARE(layerTone->getDataAsPsValue(OscSplitNumber, {layer}, 0), expected[layer]);
        // Wave split 2 of the second split points to wave index 1, counted from the first user
        // wave number.
        QCOMPARE(splits[1]->getDataAsPsValue(SplitWaveNumber, {2}, 0), userTop(PS::WAVEPARAM) + 1);
        QCOMPARE(tone->containers(PS::WAVEPARAM).size(), std::size_t(2));

        // A wave index of its own on layer 3, wave split 2.
        tone->setWavePlacements({place(a, 5, 3, 2)});
        // The placement's wave index 5 counts here, not its position in the list. The new
        // placements replace the old ones, so layer 1 goes back to the marker and layer 3 takes
        // the first split.
        QCOMPARE(tone->containers(PS::SPLIT)[0]->getDataAsPsValue(SplitWaveNumber, {2}, 0), 2105u);
        QCOMPARE(layerTone->getDataAsPsValue(OscSplitNumber, {1}, 0), 778u);
        QCOMPARE(layerTone->getDataAsPsValue(OscSplitNumber, {3}, 0), 1830u);
    }

    // A wave parameter index maps to a number made from layer and wave split; 19 agrees with 1 *
    // 16 + 3 for layer 1 and wave split 3. A layer tone index is returned unchanged, and an index
    // with no placement behind it gives 0xFFFF.
    void indicesToNumbers()
    {
        auto tone = hexLayer();
        tone->setWavePlacements({place(wav("i.wav", 50), 0, 1, 3)});
        QCOMPARE(tone->indecies_to_num(PS::WAVEPARAM, 0), ushort(19));
        QCOMPARE(tone->indecies_to_num(PS::LAYERTONE, 4), ushort(4));
        QCOMPARE(tone->indecies_to_num(PS::WAVEPARAM, 7), ushort(0xFFFF));
    }

    // Oscillators with the marker split, or a user split the file does not carry, give no
    // placement.
    void loadRebuildsPlacements()
    {
        auto tone = hexLayer();
        const QString a = wav("r0.wav", 100);
        const QString b = wav("r1.wav", 110);
        tone->setWavePlacements({place(a, 0, 0), place(b, 1, 5, 4)});
        auto &layerTone = tone->containers(PS::LAYERTONE)[0];
        layerTone->setData(30u, OscKeyLow, {5}, 0, false);
        layerTone->setData(90u, OscVelocityHigh, {5}, 0, false);
        // The file carries two splits, at the first user number and the one after it, so three
        // past the first refers to nothing in the file and layer 3 must not turn into a placement.
        layerTone->setData(userTop(PS::SPLIT) + 3, OscSplitNumber, {3}, 0, false);
        const QString file = QDir(m_waves.path()).filePath("layers.zlt");
        QCOMPARE(tone->save(file), nuv::velk::data::SaveSuccess);

        // A fresh delegate is used so that the placements can come only from the file.
        auto loaded = hexLayer();
        QCOMPARE(loaded->load(file), 0);
        const auto &placements = loaded->storedPlacements();
        QCOMPARE(placements.size(), std::size_t(2));
        QCOMPARE(int(placements[0].splitIndex), 0);
        QCOMPARE(int(placements[1].splitIndex), 5);
        QCOMPARE(int(placements[1].waveSplitIndex), 4);
        QCOMPARE(int(placements[1].keyRangeLow), 30);
        QCOMPARE(int(placements[1].velocityRangeHigh), 90);
        QCOMPARE(int(placements[1].waveIndex), 1);
        // Loading unpacks both waves into temporary files, which stay until deleteTempWavs() is
        // called.
        QCOMPARE(loaded->tempWavs().size(), 2);
        loaded->deleteTempWavs();
    }

    // One edit of the layer tone gives two writes: first to its user number 4, then the same value
    // to number 0 in work memory. The split edit gives a single write.
    void liveEditsReachWorkLayerTone()
    {
        auto tone = hexLayer();
        tone->setWavePlacements({place(wav("e.wav", 60), 0, 2)});
        tone->containers(PS::LAYERTONE)[0]->setPsRelationship(PS::User, 4);
        tone->containers(PS::SPLIT)[0]->setPsRelationship(PS::User, 8);
        tone->setSysExEnabled(true);
        tone->setParameter(20, PS::LAYERTONE, 0, OscKeyLow, Block {2});
        tone->setParameter(21, PS::SPLIT, 0, 29, Block {0});
        nuv::test::settleVelk();
        const auto layers = m_writes.of(PS::LAYERTONE, OscKeyLow);
        QCOMPARE(layers.size(), 2);
        QCOMPARE(layers[0].memType, int(PS::User));
        QCOMPARE(layers[0].psNumber, 4u);
        QCOMPARE(layers[1].memType, int(PS::Work));
        QCOMPARE(layers[1].psNumber, 0u);
        QCOMPARE(layers[1].first, 20u);
        QCOMPARE(m_writes.of(PS::SPLIT, 29).size(), 1);
    }

    // Last: closes the device.
    void silentKeyboard()
    {
        auto tone = hexLayer();
        tone->setWavePlacements({place(wav("s.wav", 100), 0, 1)});
        // The device is closed only after the placements are set, so the number query that follows
        // gets no answer. Each category then falls back to its first user number, one for the
        // single wave.
        KeyboardCommunicatorVelk::instance()->close();
        tone->getDataNumbers();
        for (PS::Category c : {PS::TONE, PS::LAYERTONE, PS::SPLIT, PS::WAVEPARAM})
            QCOMPARE(tone->psNumbers(c), std::vector<unsigned short> {ushort(userTop(c))});
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestHexLayerEdit)
#include "tst_hexlayeredit.moc"
