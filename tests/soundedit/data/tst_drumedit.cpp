/*
 * Runs the drum editing strategy against a simulated keyboard. A drum tone holds one tone set and
 * one drum set, plus instrument and wave parameter sets that follow its wave placements, and
 * beside them a base drum that supplies the keys without a wave. Tests build a tone, change it,
 * and compare its sets, its saved file or the traffic the simulator saw. Keyboard, communicator
 * and write log are shared by the class, so init() settles and clears before each test, and the
 * test that closes the device has to run last.
 */
#include "HvkFile.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ToneEditDelegate.h"
#include "ToneFixtures.h"
#include "ToneLoadSimulation.h"
#include "ToneStrategyFixture.h"
#include "VelkSession.h"

#include <QtTest>
#include "TestMain.h"

using namespace nuv::test::strategy;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::DrumEditDelegate;

namespace {

// Parameter ids inside a drum set, where the block starts with the key: Volume takes {key}, the
// others {key, n}. SplitsNumber at {key, 0} holds the serial number of the key's instrument; the
// other three are what markKeys() writes and keyValues() reads.
enum : unsigned { Volume = 9, SplitsNumber = 29, SplitsVolume = 32, EnvelopeRate = 17 };

// Turns raw struct bytes back into a container so that single parameters can be read. The unlock
// has to come first, since a locked container ignores an image assigned to it.
QSharedPointer<PsDataContainer> decoded(PS::Category category, const QByteArray &bytes)
{
    auto set = QSharedPointer<PsDataContainer>::create(category);
    set->unlock();
    PsAllParameterHandler::assignBinaryToPsData(set.data(), bytes);
    return set;
}

// Marks every key of a drum set with values of its own in the three parameter lists.
void markKeys(const QSharedPointer<PsDataContainer> &set)
{
    // Keys that share one value differ in another, so a mixed-up key shows: key 10 gets 10, 11, 12
    // and key 110 gets 10, 21, 32.
    for (ushort key = 0; key < 128; ++key) {
        set->setData(uint(key % 100), Volume, {key}, 0, false);
        set->setData(uint(key % 90 + 1), SplitsVolume, {key, 3}, 0, false);
        set->setData(uint(key % 80 + 2), EnvelopeRate, {key, 2}, 0, false);
    }
}

QList<uint> keyValues(const QSharedPointer<PsDataContainer> &set, ushort key)
{
    return {set->getDataAsPsValue(Volume, {key}, 0),
            set->getDataAsPsValue(SplitsVolume, {key, 3}, 0),
            set->getDataAsPsValue(EnvelopeRate, {key, 2}, 0)};
}

// Blocks fill from index 0 and those not given keep the defaults of Address; the list must fit the
// array.
KeyboardSimulator::Address at(int category, int memType, unsigned number, unsigned id,
                              std::initializer_list<unsigned short> blocks = {})
{
    KeyboardSimulator::Address a;
    a.category = category;
    a.memType = memType;
    a.psNumber = number;
    int i = 0;
    for (unsigned short b : blocks)
        a.blocks[size_t(i++)] = b;
    a.id = id;
    return a;
}

using KeyMap = QMap<int, int>;

} // namespace

// The drum strategy against the simulated keyboard: sets per placement, sizes, loading,
// live edits, the keyboard's numbers, the base drum and the instrument operations.
class TestDrumEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    QTemporaryDir m_dataHome;
    QTemporaryDir m_waves;
    KeyboardSimulator m_keyboard;
    nuv::test::SimulatedToneEditor m_editor;
    WriteLog m_writes;
    // Built once: decoding a drum set is slow in a checked build.
    QSharedPointer<PsDataContainer> m_marked;
    // The drum set as a new tone has it, without marks. copyAndReset() takes it as what a reset
    // key must return to, while m_marked is the same set after markKeys().
    QSharedPointer<PsDataContainer> m_image;

    QString wav(const QString &name, int samples)
    {
        return writeWav(QDir(m_waves.path()), name, nuv::test::noise16(samples, 3));
    }
    QString path(const QString &name) const { return QDir(m_waves.path()).filePath(name); }
    // The key a placement belongs to goes into instrumentIndex, the field in which load() gives it
    // back.
    static WavePlacement onKey(const QString &file, int wave, int key)
    {
        WavePlacement p = place(file, wave, 0);
        p.instrumentIndex = quint8(key);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_editor.install(m_keyboard);
        // Only these three parameters are logged, so a test that calls m_writes.of() must use one
        // of these category and id pairs.
        m_writes.watch(m_keyboard, PS::DRUM, Volume);
        m_writes.watch(m_keyboard, PS::INST, 1);
        m_writes.watch(m_keyboard, PS::WAVEPARAM, 6);
        auto reference = drum();
        m_image = reference->containers(PS::DRUM)[0];
        m_marked = QSharedPointer<PsDataContainer>::create(PS::DRUM);
        m_marked->unlock();
        m_marked->assign(m_image.data());
        markKeys(m_marked);
    }
    // Deleting the shared communicator here ends it while the simulator member still exists.
    void cleanupTestCase() { delete KeyboardCommunicatorVelk::instance(); }
    void init()
    {
        // Settling first lets writes still under way from the previous test reach the log before
        // it is emptied; the other way round they would count for the next test.
        nuv::test::settleVelk();
        m_writes.clear();
    }

    void freshStrategy()
    {
        auto tone = drum();
        QCOMPARE(tone->containers(PS::TONE).size(), std::size_t(1));
        QCOMPARE(tone->containers(PS::DRUM).size(), std::size_t(1));
        QVERIFY(tone->containers(PS::INST).empty());
        const auto &set = tone->containers(PS::DRUM)[0];
        for (ushort key = 0; key < 128; ++key) {
            QCOMPARE(set->getDataAsPsValue(Volume, {key}, 0), 127u);
            QCOMPARE(tone->baseDrum()->getDataAsPsValue(Volume, {key}, 0), 127u);
            QVERIFY(!tone->isInstAssigned(uchar(key)));
        }
        // Keys run from 0 to 127, and a number past them counts as not assigned rather than as an
        // error.
        QVERIFY(!tone->isInstAssigned(200));
        const auto &toneSet = tone->containers(PS::TONE)[0];
        // Parameter 1 of the tone set is the kind of tone, 2 for a drum (baseDrumFromKeyboard()
        // uses 0 for a melody). Parameter 2 is the serial number of its drum set, here the first
        // user drum.
        QCOMPARE(toneSet->getDataAsPsValue(1, {}, 0), 2u);
        QCOMPARE(toneSet->getDataAsPsValue(2, {}, 0), userTop(PS::DRUM));
        QCOMPARE(tone->type2category(), PS::DRUM);
    }

    // A restore makes its drum on a worker and moves it: the drum is the one made here,
    // it and its sets live on the thread it went to, and its first edit there leaves the
    // base drum as it was.
    void madeOnAWorker()
    {
        std::unique_ptr<DrumEditDelegate> moved;
        QThread *const home = QThread::currentThread();
        std::unique_ptr<QThread> worker(QThread::create([&moved, home] {
            std::shared_ptr<UserWaveToneGenerator> writer
                    = std::make_shared<nuv::velk::data::UserWaveZdrGenerator>();
            moved = std::make_unique<DrumEditDelegate>(writer);
            // A QObject can be pushed to another thread only from the one it lives on, so the move
            // has to happen here, on the worker.
            moved->moveWithSets(home);
        }));
        worker->start();
        // The worker writes moved through a reference, so it may be read here only after the wait
        // has seen the thread end.
        QVERIFY(worker->wait(30000));
        QVERIFY(moved);
        QCOMPARE(moved->thread(), home);
        QCOMPARE(moved->baseDrum()->thread(), home);

        const auto atOnce = drum();
        for (const PS::Category category : {PS::TONE, PS::DRUM}) {
            QCOMPARE(moved->containers(category).size(), atOnce->containers(category).size());
            for (std::size_t i = 0; i < moved->containers(category).size(); ++i) {
                const auto &set = moved->containers(category)[i];
                QCOMPARE(set->values(), atOnce->containers(category)[i]->values());
                QCOMPARE(set->thread(), home);
            }
        }
        QCOMPARE(moved->baseDrum()->values(), atOnce->baseDrum()->values());
        const auto &set = moved->containers(PS::DRUM)[0];
        set->setData(5u, Volume, {7}, 0, false);
        QCOMPARE(set->getDataAsPsValue(Volume, {7}, 0), 5u);
        QCOMPARE(moved->baseDrum()->getDataAsPsValue(Volume, {7}, 0), 127u);
    }

    void dataSize()
    {
        auto tone = drum();
        QCOMPARE(tone->getDataSize({}), quint64(0));
        const int samples = 250;
        const QString a = wav("size.wav", samples);
        // The tone costs 416 + 21272 bytes once; a placement adds two bytes for each of its 250
        // samples and 306 more, which makes 22494. A second placement of the same file adds its
        // samples and its 306 again, 23300 in all: the wave is not counted as shared.
        QCOMPARE(tone->getDataSize({onKey(a, 0, 36)}), quint64(416 + 21272 + 2 * samples + 306));
        QCOMPARE(tone->getDataSize({onKey(a, 0, 36), onKey(a, 1, 40)}),
                 quint64(416 + 21272 + 2 * 2 * samples + 2 * 306));
    }

    void placementsToSets()
    {
        auto tone = drum();
        const QString a = wav("k36.wav", 100);
        const QString b = wav("k38.wav", 120);
        tone->setWavePlacements({onKey(a, 0, 36), onKey(b, 1, 38)});
        // Placements build a chain of serial numbers: the key's SplitsNumber names an instrument,
        // and the instrument's parameter 1 names a wave parameter set. Placement order decides the
        // number, so key 36 leads to 1000 and 2100, key 38 to 1001 and 2101.
        const auto &insts = tone->containers(PS::INST);
        QCOMPARE(insts.size(), std::size_t(2));
        QCOMPARE(insts[0]->psNumber(), 0);
        QCOMPARE(insts[1]->psNumber(), 1);
        QCOMPARE(insts[0]->getDataAsPsValue(1, {}, 0), userTop(PS::WAVEPARAM));
        QCOMPARE(insts[1]->getDataAsPsValue(1, {}, 0), userTop(PS::WAVEPARAM) + 1);
        const auto &set = tone->containers(PS::DRUM)[0];
        QCOMPARE(set->getDataAsPsValue(SplitsNumber, {36, 0}, 0), userTop(PS::INST));
        QCOMPARE(set->getDataAsPsValue(SplitsNumber, {38, 0}, 0), userTop(PS::INST) + 1);
        QCOMPARE(set->getDataAsPsValue(SplitsNumber, {37, 0}, 0), 0u);
        QCOMPARE(tone->containers(PS::WAVEPARAM).size(), std::size_t(2));
        QCOMPARE(userTop(PS::INST), 1000u);
        QCOMPARE(userTop(PS::WAVEPARAM), 2100u);

        // Fewer placements: the sets follow, the key left keeps its number.
        tone->setWavePlacements({onKey(b, 0, 38)});
        QCOMPARE(tone->containers(PS::INST).size(), std::size_t(1));
        // Instruments are numbered again from the first placement, so key 38 drops from 1001 to
        // 1000. Key 36 still holds its old 1000, which means that a number in the drum set alone
        // does not prove that the key has a placement.
        QCOMPARE(set->getDataAsPsValue(SplitsNumber, {38, 0}, 0), userTop(PS::INST));
        QCOMPARE(set->getDataAsPsValue(SplitsNumber, {36, 0}, 0), userTop(PS::INST));
    }

    // The file's drum is the user's keys over the base drum, and carries the base drum
    // after its body; loading it gives back the placements and the base drum. A key a
    // wave has left keeps its number in the tone but is the base drum's in the file.
    void saveMergesAndLoadRestores()
    {
        auto tone = drum();
        const QString a = wav("k40.wav", 200);
        tone->setWavePlacements({onKey(a, 0, 40), onKey(a, 1, 41)});
        tone->setWavePlacements({onKey(a, 0, 40)});
        // Marks give each base key values of its own, so the comparisons below show which drum a
        // saved key came from.
        markKeys(tone->baseDrum());
        const auto &own = tone->containers(PS::DRUM)[0];
        QVERIFY(own->getDataAsPsValue(SplitsNumber, {41, 0}, 0) >= userTop(PS::INST));
        own->setData(22u, Volume, {40}, 0, false);
        // This edit sits on a key without a wave, so it must stay out of the file: key 41 as
        // written is compared with the base drum below.
        own->setData(11u, Volume, {41}, 0, false);
        const QByteArray ownBefore = PsAllParameterHandler::psDataToBinary(own.data());
        const QString file = path("merge.zdr");
        QCOMPARE(tone->save(file), nuv::velk::data::SaveSuccess);
        // Saving changes neither set.
        QCOMPARE(PsAllParameterHandler::psDataToBinary(own.data()), ownBefore);

        const auto reader = nuv::lodge::file::HvkFile::create(PS::DRUM);
        QCOMPARE(reader->loadFromFile(file), 0);
        QSharedPointer<PsDataContainer> written;
        for (const auto &body : reader->dataList())
            if (body.category == PS::DRUM)
                written = decoded(PS::DRUM, body.data);
        QVERIFY(written);
        QCOMPARE(written->getDataAsPsValue(Volume, {40}, 0), 22u);
        for (ushort key : {0, 39, 41, 127})
            QCOMPARE(keyValues(written, key), keyValues(tone->baseDrum(), key));
        QCOMPARE(written->getDataAsPsValue(SplitsNumber, {41, 0}, 0),
                 tone->baseDrum()->getDataAsPsValue(SplitsNumber, {41, 0}, 0));
        // The merged body has lost what the base drum held under the user's keys. The single
        // extend block carries the whole base drum, so that key 40 can be restored too.
        QCOMPARE(reader->extendData().size(), 1);
        QCOMPARE(reader->extendData().first().data,
                 PsAllParameterHandler::psDataToBinary(tone->baseDrum().data()));

        auto loaded = drum();
        QCOMPARE(loaded->load(file), 0);
        QCOMPARE(loaded->storedPlacements().size(), std::size_t(1));
        QCOMPARE(int(loaded->storedPlacements()[0].instrumentIndex), 40);
        QCOMPARE(int(loaded->storedPlacements()[0].waveIndex), 0);
        for (ushort key : {0, 40, 77})
            QCOMPARE(keyValues(loaded->baseDrum(), key), keyValues(tone->baseDrum(), key));
        // load() leaves the file's waves behind as temporary WAV files, so the tests that load a
        // file end by deleting them.
        loaded->deleteTempWavs();
    }

    void loadRebuildsOnePlacement()
    {
        auto tone = drum();
        tone->setWavePlacements({onKey(wav("k50.wav", 90), 0, 50)});
        // Parameter 6 of the wave parameter set comes back as the placement's originalKey, so 61
        // can be followed through the file.
        tone->containers(PS::WAVEPARAM)[0]->setData(61u, 6, {}, 0, false);
        const QString file = path("k50.zdr");
        QCOMPARE(tone->save(file), nuv::velk::data::SaveSuccess);
        auto loaded = drum();
        QCOMPARE(loaded->load(file), 0);
        const auto &placements = loaded->storedPlacements();
        QCOMPARE(placements.size(), std::size_t(1));
        QCOMPARE(int(placements[0].instrumentIndex), 50);
        QCOMPARE(int(placements[0].originalKey), 61);
        QCOMPARE(loaded->containers(PS::INST).size(), std::size_t(1));
        QCOMPARE(loaded->tempWavs().size(), 1);
        loaded->deleteTempWavs();
    }

    void liveEditsReachWorkDrum()
    {
        auto tone = drum();
        tone->setWavePlacements({onKey(wav("live.wav", 80), 0, 36)});
        tone->containers(PS::DRUM)[0]->setPsRelationship(PS::User, 4);
        tone->containers(PS::INST)[0]->setPsRelationship(PS::User, 9);
        tone->containers(PS::WAVEPARAM)[0]->setPsRelationship(PS::User, 12);
        tone->setSysExEnabled(true);
        tone->setParameter(90, PS::DRUM, 0, Volume, Block {36});
        tone->setParameter(2101, PS::INST, 0, 1);
        tone->setParameter(60, PS::WAVEPARAM, 0, 6);
        // An edit made from here on is not sent, so 91 must not turn up in the log.
        tone->setSysExEnabled(false);
        tone->setParameter(91, PS::DRUM, 0, Volume, Block {36});
        nuv::test::settleVelk();
        // One volume edit gives two writes in a fixed order, first to user drum 4, the number set
        // above, and then to work drum 0. The instrument and wave parameter edits give one write
        // each.
        const auto drums = m_writes.of(PS::DRUM, Volume);
        QCOMPARE(drums.size(), 2);
        QCOMPARE(drums[0].memType, int(PS::User));
        QCOMPARE(drums[0].psNumber, 4u);
        QCOMPARE(drums[1].memType, int(PS::Work));
        QCOMPARE(drums[1].psNumber, 0u);
        QCOMPARE(drums[1].first, 90u);
        QCOMPARE(m_writes.of(PS::INST, 1).size(), 1);
        QCOMPARE(m_writes.of(PS::INST, 1)[0].psNumber, 9u);
        QCOMPARE(m_writes.of(PS::WAVEPARAM, 6).size(), 1);
    }

    // Values a restore stored in a drum before the tone took it are the tone's edits, as
    // values set through the tone are: none is sent while the tone is edited alone, and
    // once it is live each reaches the keyboard as the same value set does.
    void storedValuesTakenAsEdits()
    {
        using nuv::velk::data::ToneEditDelegate;
        // Plays one run on a fresh tone and returns what the keyboard received once it was live.
        // With stored true the values go into the strategy before adoption and are then declared
        // through takeWritten(); otherwise they are set through the tone. Equal results mean that
        // the keyboard cannot tell the two routes apart.
        const auto sentOnceLive = [this](bool stored) {
            ToneEditDelegate tone;
            tone.setEditMode(ToneEditDelegate::EditLocal);
            const auto made = ToneEditDelegate::makeStrategy(nuv::velk::data::TimbreDrum,
                                                             ToneEditDelegate::ChannelMono);
            std::vector<ToneEditDelegate::Written> writes;
            for (const ushort key : {36, 38}) {
                writes.push_back({PS::DRUM, 0, Volume, {key}, 0, 40u + key});
                if (stored)
                    made->setParameter(40u + key, PS::DRUM, 0, Volume, Block {key}, 0);
            }
            tone.adoptTone(nuv::velk::data::TimbreDrum, ToneEditDelegate::ChannelMono, made);
            // The spy starts after adoption, so what it counts is the one signal that
            // takeWritten() gives for both values.
            QSignalSpy edited(&tone, &ToneEditDelegate::edited);
            if (stored) {
                tone.takeWritten(writes);
                // A failing QCOMPARE or QVERIFY runs a plain return, which would not compile in a
                // lambda that returns a list. The inner lambda takes that return instead, so a
                // failure does not stop the run and the caller has to ask currentTestFailed().
                [&] { QCOMPARE(edited.count(), 1); }();
            } else {
                for (const auto &value : writes)
                    tone.setParameter(value.value, value.category, value.index, value.psId,
                                      value.block, value.element);
            }
            uint held = 0;
            tone.getParameter(held, PS::DRUM, 0, Volume, Block {36}, false);
            [&] { QCOMPARE(held, 76u); }();
            nuv::test::settleVelk();
            [&] { QVERIFY(m_writes.of(PS::DRUM, Volume).isEmpty()); }();
            tone.setEditMode(ToneEditDelegate::EditWithKeyboard);
            nuv::test::settleVelk();
            QList<QPair<int, uint>> sent;
            for (const auto &write : m_writes.of(PS::DRUM, Volume))
                sent << qMakePair(write.memType, write.first);
            // Going back to local editing and emptying the log gives the second run the same start
            // as the first.
            tone.setEditMode(ToneEditDelegate::EditLocal);
            m_writes.clear();
            return sent;
        };
        const auto taken = sentOnceLive(true);
        QVERIFY(!QTest::currentTestFailed());
        const auto set = sentOnceLive(false);
        QVERIFY(!QTest::currentTestFailed());
        // Two empty lists would compare equal as well, so the first must hold something.
        QVERIFY(!taken.isEmpty());
        QCOMPARE(taken, set);
    }

    void numbersAfterSimulatedLoad()
    {
        auto saved = drum();
        saved->setWavePlacements({onKey(wav("n36.wav", 100), 0, 36),
                                  onKey(wav("n38.wav", 110), 1, 38)});
        const QString file = path("numbers.zdr");
        QCOMPARE(saved->save(file), nuv::velk::data::SaveSuccess);
        nuv::test::toneload::Placed where;
        // Puts the saved file's sets on the simulator at the places given here; where.serials then
        // holds the serial numbers the tone should find.
        QVERIFY(nuv::test::toneload::simulateToneLoad(
                m_keyboard, file, PS::DRUM,
                {{PS::TONE, 5}, {PS::DRUM, 2}, {PS::INST, 7}, {PS::WAVEPARAM, 20}}, &where));
        auto tone = drum();
        QCOMPARE(tone->load(file), 0);
        // The numbers are read from the keyboard and must fit the sets the tone already has, so
        // load() comes first. silentKeyboard() shows the exception when they do not fit.
        tone->getDataNumbers();
        for (int c : {int(PS::TONE), int(PS::DRUM), int(PS::INST), int(PS::WAVEPARAM)}) {
            const auto category = PS::Category(c);
            const auto &sets = tone->containers(category);
            const auto &numbers = tone->psNumbers(category);
            QCOMPARE(int(numbers.size()), where.serials[c].size());
            QCOMPARE(sets.size(), numbers.size());
            for (std::size_t i = 0; i < sets.size(); ++i) {
                QCOMPARE(int(numbers[i]), where.serials[c][int(i)]);
                const auto area = PS::PsUtility::serialNumberToAreaInfo(category, numbers[i]);
                QCOMPARE(sets[i]->memType(), area.memType);
                QCOMPARE(sets[i]->psNumber(), area.number);
            }
        }
        tone->deleteTempWavs();
    }

    void copyAndReset_data()
    {
        QTest::addColumn<int>("operation"); // 0 copy, 1 reset
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("count");
        // destination key -> source key; every other key keeps its own values
        QTest::addColumn<KeyMap>("expected");
        QTest::addColumn<QList<int>>("resetKeys");

        // Destination 120 leaves room for eight of the 20 keys, so only keys 10 to 17 arrive, at
        // 120 to 127.
        QMap<int, int> tail;
        for (int i = 0; i < 8; ++i)
            tail[120 + i] = 10 + i;
        QTest::newRow("copy clipped at the top") << 0 << 10 << 120 << 20 << tail << QList<int>();
        // More than 128 keys is refused as a whole, not clipped.
        QTest::newRow("copy too many") << 0 << 0 << 0 << 129 << QMap<int, int>() << QList<int>();
        // Keys are copied upwards one at a time within the same set, so key 2 takes what key 1 has
        // just received, and keys 1 to 3 end up as key 0.
        QTest::newRow("copy overlapping upwards")
                << 0 << 0 << 1 << 3 << QMap<int, int> {{1, 0}, {2, 0}, {3, 0}} << QList<int>();
        // Here the source runs out: keys 120 to 127 land on 0 to 7 and the other twelve are
        // dropped.
        QMap<int, int> head;
        for (int i = 0; i < 8; ++i)
            head[i] = 120 + i;
        QTest::newRow("copy from the top keys only") << 0 << 120 << 0 << 20 << head << QList<int>();
        QTest::newRow("reset out of range") << 1 << 200 << 0 << 0 << QMap<int, int>() << QList<int>();
        QTest::newRow("reset one key") << 1 << 5 << 0 << 0 << QMap<int, int>() << QList<int> {5};
    }
    void copyAndReset()
    {
        QFETCH(int, operation);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, count);
        // KeyMap stands for QMap<int, int>, whose comma would split the macro's arguments.
        QFETCH(KeyMap, expected);
        QFETCH(QList<int>, resetKeys);
        auto tone = drum();
        const auto &set = tone->containers(PS::DRUM)[0];
        markKeys(set);
        // The operation works in place, so the values from before it are read from m_marked, which
        // carries the same marks.
        const auto &original = m_marked;
        if (operation == 0)
            tone->copyInstParameters(uchar(from), uchar(to), ulong(count));
        else
            tone->resetInstParameters(uchar(from));
        const auto &image = m_image;
        for (ushort key = 0; key < 128; ++key) {
            const QList<uint> got = keyValues(set, key);
            if (resetKeys.contains(key))
                QCOMPARE(got, keyValues(image, key));
            else
                QCOMPARE(got, keyValues(original, ushort(expected.value(key, key))));
        }
        if (!resetKeys.isEmpty())
            QCOMPARE(set->getDataAsPsValue(Volume, {5}, 0), 127u);
    }

    // The keyboard plays a drum tone on part 0 with instruments on keys 36 and 38.
    void baseDrumFromKeyboard()
    {
        // The strategy finds the drum by following serial numbers: patch parameter 228 names the
        // tone, the tone's parameter 1 must be 2, and its parameter 2 names the drum. The setup
        // writes each set at the area its serial number stands for.
        const unsigned toneSerial = userTop(PS::TONE) + 3;
        const unsigned drumSerial = userTop(PS::DRUM) + 2;
        m_keyboard.setParameter(at(PS::PATCH, PS::Work, 0, 228), {toneSerial});
        const auto toneArea = PS::PsUtility::serialNumberToAreaInfo(PS::TONE, int(toneSerial));
        m_keyboard.setParameter(at(PS::TONE, toneArea.memType, unsigned(toneArea.number), 1), {2});
        m_keyboard.setParameter(at(PS::TONE, toneArea.memType, unsigned(toneArea.number), 2),
                                {drumSerial});
        const auto drumArea = PS::PsUtility::serialNumberToAreaInfo(PS::DRUM, int(drumSerial));
        const int m = drumArea.memType;
        const unsigned n = unsigned(drumArea.number);
        // Keys 36 and 38 get 1236 and 1238, above the first user instrument 1000; the rest get 0
        // and so count as having no instrument.
        for (unsigned short key = 0; key < 128; ++key)
            m_keyboard.setParameter(at(PS::DRUM, m, n, SplitsNumber, {key, 0}),
                                    {key == 36 || key == 38 ? 1200u + key : 0u});
        m_keyboard.setParameter(at(PS::DRUM, m, n, Volume, {36}), {77});
        m_keyboard.setParameter(at(PS::DRUM, m, n, SplitsVolume, {38, 3}), {66});
        m_keyboard.setParameter(at(PS::DRUM, m, n, Volume, {37}), {55}); // no instrument

        auto tone = drum();
        QSignalSpy keys(tone.get(), SIGNAL(instParametersGot(int)));
        const int logStart = m_keyboard.receivedMessages().size();
        QVERIFY(tone->getBaseDrum());
        const auto reads = receivedSince(m_keyboard, logStart);
        QCOMPARE(countOf(reads, nuv::lodge::sysex::IPR, PS::PATCH, 228), 1);
        // Each key is asked for its instrument number, 128 reads, and only a key that has a user
        // instrument is read further, with 144 reads. That makes 3 + 128 + 288 = 419 in all, of
        // which 128 + 32 ask for SplitsNumber.
        QCOMPARE(countOf(reads, nuv::lodge::sysex::IPR, PS::DRUM, SplitsNumber), 128 + 2 * 16);
        QCOMPARE(int(std::count_if(reads.begin(), reads.end(),
                                   [](const Received &r) { return r.action == 0; })),
                 3 + 128 + 2 * 144);
        // The signal comes for each key in rising order, those without an instrument included.
        QCOMPARE(keys.size(), 128);
        for (int key = 0; key < 128; ++key)
            QCOMPARE(keys[key][0].toInt(), key);
        const auto &base = tone->baseDrum();
        QCOMPARE(base->getDataAsPsValue(Volume, {36}, 0), 77u);
        QCOMPARE(base->getDataAsPsValue(SplitsVolume, {38, 3}, 0), 66u);
        // Key 37 holds 55 on the keyboard but has no instrument, so that volume does not arrive.
        // Nor does the key keep the 127 of a new base drum.
        QCOMPARE(base->getDataAsPsValue(Volume, {37}, 0), 0u); // the image's
        QVERIFY(tone->isInstAssigned(36));
        QVERIFY(tone->isInstAssigned(38));
        QVERIFY(!tone->isInstAssigned(37));
        // The tone's own drum is untouched.
        QCOMPARE(tone->containers(PS::DRUM)[0]->getDataAsPsValue(Volume, {36}, 0), 127u);

        // A melody tone on part 0: nothing changes, nothing is announced.
        m_keyboard.setParameter(at(PS::TONE, toneArea.memType, unsigned(toneArea.number), 1), {0});
        auto other = drum();
        QSignalSpy none(other.get(), SIGNAL(instParametersGot(int)));
        const QByteArray baseBefore = PsAllParameterHandler::psDataToBinary(other->baseDrum().data());
        QVERIFY(!other->getBaseDrum());
        QCOMPARE(none.size(), 0);
        QCOMPARE(PsAllParameterHandler::psDataToBinary(other->baseDrum().data()), baseBefore);
    }

    // Last: closes the device. A silent keyboard makes every key's read count as the
    // first user instrument, which no longer matches the tone's sets.
    void silentKeyboard()
    {
        auto tone = drum();
        tone->setWavePlacements({onKey(wav("s.wav", 100), 0, 36)});
        KeyboardCommunicatorVelk::instance()->close();
        QVERIFY(!tone->getBaseDrum());
        // The 128 keys yield 128 instrument numbers for a tone with one instrument set, hence the
        // exception. The numbers gathered by then are kept, and the comparisons below read them.
        QVERIFY_EXCEPTION_THROWN(tone->getDataNumbers(), std::out_of_range);
        QCOMPARE(tone->psNumbers(PS::DRUM), std::vector<unsigned short> {ushort(userTop(PS::DRUM))});
        QCOMPARE(tone->psNumbers(PS::INST),
                 std::vector<unsigned short>(128, ushort(userTop(PS::INST))));
        QCOMPARE(tone->psNumbers(PS::WAVEPARAM),
                 std::vector<unsigned short> {ushort(userTop(PS::WAVEPARAM))});
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestDrumEdit)
#include "tst_drumedit.moc"
