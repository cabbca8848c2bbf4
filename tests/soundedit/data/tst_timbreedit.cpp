/*
 * Drives the tone editing strategies against one simulated keyboard that is shared by all tests. A
 * test builds its own strategy, changes parameters or wave placements, and then checks the PS
 * containers, the files saved or the writes the keyboard received. Traffic has to settle before
 * the log or the keyboard is read. The order of the slots matters at the end: the last one closes
 * the connection that the others need.
 */
#include "DspAlgorithm.h"
#include "KeyboardCommunicatorVelk.h"
#include "ToneFixtures.h"
#include "ToneLoadSimulation.h"
#include "ToneStrategyFixture.h"
#include "VelkSession.h"
#include "WaveFileInfo.h"

#include <QtTest>

#include <stdexcept>
#include "TestMain.h"

using namespace nuv::test::strategy;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::DspAlgorithmList;

// The strategy base through the mono melody strategy: writes and their keyboard
// traffic, the DSP rule, names, saving, sizes, numbers and wave parameter sets.
class TestTimbreEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    QTemporaryDir m_dataHome;
    QTemporaryDir m_waves;
    KeyboardSimulator m_keyboard;
    WriteLog m_writes;
    DspAlgorithmList m_dsp;

    // Writes a wave file of 16-bit noise. samples counts per channel, so the total is samples
    // times channels and a mono file of 500 holds 1000 data bytes.
    QString wav(const QString &name, int samples, quint16 channels = 1)
    {
        return writeWav(QDir(m_waves.path()), name, nuv::test::noise16(samples * channels, 7),
                        channels);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The variables are set before the connection is made, so that lookups of these
        // directories from then on end in temporary ones.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        // Tests that query m_writes rely on these parameters being watched; a test that counts
        // writes to another one has to add it here.
        for (unsigned id : {40u, 75u, 78u, 79u, 80u})
            m_writes.watch(m_keyboard, PS::TONE, id);
        m_writes.watch(m_keyboard, PS::MELODY, 5);
        m_writes.watch(m_keyboard, PS::SPLIT, 29);
        m_dsp.initialize();
    }
    // Deletes the communicator while m_keyboard, a member of this object, still exists.
    void cleanupTestCase() { delete KeyboardCommunicatorVelk::instance(); }
    void init()
    {
        // Settling comes before clearing, otherwise late writes of the previous test would be
        // counted in the next one.
        nuv::test::settleVelk();
        m_writes.clear();
    }

    void freshSets()
    {
        auto tone = mono();
        QCOMPARE(tone->containers(PS::TONE).size(), std::size_t(1));
        QCOMPARE(tone->containers(PS::MELODY).size(), std::size_t(1));
        QVERIFY(tone->containers(PS::SPLIT).empty());
        QVERIFY(tone->containers(PS::WAVEPARAM).empty());
        // A start value that no check below expects, so a getParameter that returned true without
        // storing anything would be noticed.
        uint v = 99;
        QVERIFY(tone->getParameter(v, PS::TONE, 0, 2, false));
        // A new tone set already points at its melody set through parameter 2, with the top user
        // number as the placeholder until real numbers are known.
        QCOMPARE(v, userTop(PS::MELODY));
        QVERIFY(tone->getParameter(v, PS::TONE, 0, 1, false));
        QCOMPARE(v, 0u);
        QVERIFY(tone->getParameter(v, PS::MELODY, 0, 1, false));
        QCOMPARE(v, 0u); // mono
        QCOMPARE(tone->type2category(), PS::MELODY);
        QVERIFY(stereo()->getParameter(v, PS::MELODY, 0, 1, false));
        QCOMPARE(v, 1u);
    }

    void dspRule_data()
    {
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<bool>("sysEx");
        QTest::newRow("through") << "Through" << false;
        QTest::newRow("rotary, synchronised") << "Rotary" << true;
        QTest::newRow("unknown id") << QString() << true;
    }
    // Choosing an algorithm also fills its default parameters and sets the line switch, parameter
    // 40: 0 for Through, 1 for anything else, an unknown id included.
    void dspRule()
    {
        QFETCH(QString, algorithm);
        QFETCH(bool, sysEx);
        auto tone = mono();
        const nuv::velk::data::DspAlgorithm *alg
                = algorithm.isEmpty() ? nullptr : m_dsp.searchByName(algorithm);
        // A misspelt name would give a null pointer and quietly turn the row into the unknown id
        // case.
        QVERIFY(algorithm.isEmpty() || alg);
        const uint id = alg ? uint(alg->id) : 1000u;
        // Fills all 32 values with 5 first, so the checks below prove that entries beyond the
        // algorithm's own parameters are reset to 0 and not just left alone.
        for (uint e = 0; e < 32; ++e)
            tone->containers(PS::TONE)[0]->setData(5u, 79, {}, e, false);
        tone->setSysExEnabled(sysEx);
        tone->setParameter(id, PS::TONE, 0, 78);
        nuv::test::settleVelk();

        const auto &set = tone->containers(PS::TONE)[0];
        QCOMPARE(set->getDataAsPsValue(40, {}, 0), algorithm == "Through" ? 0u : 1u);
        for (int j = 0; j < 32; ++j) {
            const int expected
                    = alg && j < alg->parameters.size() ? alg->parameters[j].defaultValue : 0;
            QCOMPARE(int(set->getDataAsPsValue(79, {}, uint(j))), expected);
        }
        for (int j = 0; j < 16; ++j) {
            // Hidden values are compared in their low 20 bits. A default of -1 would therefore be
            // expected as 0xFFFFF.
            const int expected = alg && j < alg->hiddenParameters.size()
                    ? alg->hiddenParameters[j].defaultValue & 0xFFFFF
                    : 0;
            QCOMPARE(int(set->getDataAsPsValue(80, {}, uint(j))) & 0xFFFFF, expected);
        }
        // The defaults stay on the computer; the choice and the line go out when synchronised.
        QVERIFY(m_writes.of(PS::TONE, 79).isEmpty());
        QVERIFY(m_writes.of(PS::TONE, 80).isEmpty());
        // Two writes each: one for the tone's own set and one for its Work mirror.
        QCOMPARE(m_writes.of(PS::TONE, 78).size(), sysEx ? 2 : 0);
        QCOMPARE(m_writes.of(PS::TONE, 40).size(), sysEx ? 2 : 0);
    }

    // Shows where a write goes. A tone parameter is sent twice, a melody parameter once, and with
    // synchronisation off the value 22 is only stored in the container.
    void synchronisedWrites()
    {
        auto tone = mono();
        tone->setSysExEnabled(true);
        tone->containers(PS::TONE)[0]->setPsRelationship(PS::User, 4);
        tone->setParameter(33, PS::TONE, 0, 75);
        tone->setParameter(21, PS::MELODY, 0, 5, Block {0});
        tone->setSysExEnabled(false);
        tone->setParameter(22, PS::MELODY, 0, 5, Block {0});
        nuv::test::settleVelk();
        const auto toneWrites = m_writes.of(PS::TONE, 75);
        QCOMPARE(toneWrites.size(), 2); // its own set, then the Work mirror
        QCOMPARE(toneWrites[0].memType, int(PS::User));
        QCOMPARE(toneWrites[0].psNumber, 4u);
        QCOMPARE(toneWrites[1].memType, int(PS::Work));
        QCOMPARE(toneWrites[1].psNumber, 0u);
        QCOMPARE(m_writes.of(PS::MELODY, 5).size(), 1);
        uint v = 0;
        QVERIFY(tone->getParameter(v, PS::MELODY, 0, 5, Block {0}, false));
        QCOMPARE(v, 22u);
    }

    // A write to an index that has no container is ignored and sends nothing. A read returns false
    // and leaves the output untouched, so v is still 77.
    void indexWithoutContainer()
    {
        auto tone = mono();
        tone->setSysExEnabled(true);
        tone->setParameter(9, PS::SPLIT, 3, 29, Block {0});
        tone->setParameter(9, PS::TONE, 1, 75);
        nuv::test::settleVelk();
        QVERIFY(m_writes.of(PS::SPLIT, 29).isEmpty());
        QVERIFY(m_writes.of(PS::TONE, 75).isEmpty());
        uint v = 77;
        QVERIFY(!tone->getParameter(v, PS::SPLIT, 0, 29, Block {0}, false));
        QVERIFY(!tone->getParameter(v, PS::TONE, 2, 75, false));
        QCOMPARE(v, 77u);
        // A set without a keyboard number cannot be read from the keyboard.
        tone->setWavePlacements({place(wav("a.wav", 100), 0, 0)});
        QVERIFY(!tone->getParameter(v, PS::SPLIT, 0, 29, Block {0}, true));
    }

    // The keyboard shows printable ASCII: any other letter becomes "_", never a code 0
    // that would end the name early.
    void toneName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("ASCII") << "Bell" << QByteArray("Bell");
        // Replacement works per character and not per UTF-8 byte: the five Japanese characters
        // give five underscores, then the blank, R and one more underscore.
        QTest::newRow("other scripts") << "ピアノ音色 Ré" << QByteArray("_____ R_");
        QTest::newRow("Latin-1") << "Café ñ" << QByteArray("Caf_ _");
        // The two control codes differ: the tab becomes an underscore, the NUL a blank.
        QTest::newRow("control and NUL")
                << QString("A\tB" + QString(QChar(0)) + "C") << QByteArray("A_B C");
        // A name of full length fills all 16 places and leaves no closing zero.
        QTest::newRow("sixteen") << "0123456789ABCDEF" << QByteArray("0123456789ABCDEF");
    }
    void toneName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, stored);
        // Shorter names are padded with zeros, so leftovers behind the name would fail the
        // comparison.
        const QByteArray padded = stored.leftJustified(16, '\0');
        auto tone = mono();
        tone->setSysExEnabled(true);
        tone->setToneName(name);
        nuv::test::settleVelk();
        const auto &set = tone->containers(PS::TONE)[0];
        KeyboardSimulator::Address sent;
        sent.category = PS::TONE;
        sent.memType = PS::Work;
        const QVector<unsigned> shown = m_keyboard.parameter(sent);
        QCOMPARE(shown.size(), 16);
        for (uint e = 0; e < 16; ++e) {
            QCOMPARE(set->getDataAsPsValue(0, {}, e), uint(uchar(padded[int(e)])));
            QCOMPARE(shown[int(e)], uint(uchar(padded[int(e)])));
        }
    }

    void saveResults()
    {
        auto tone = mono();
        const QString a = wav("save.wav", 200);
        tone->setWavePlacements({place(a, 0, 0)});
        const QDir out(m_waves.path());
        QCOMPARE(tone->save(out.filePath("tone.ztn")), nuv::velk::data::SaveSuccess);
        const QByteArray file = nuv::test::tone::readAll(out.filePath("tone.ztn"));
        QVERIFY(!file.isEmpty());
        // The checksum is stored at bytes 12 to 15, lowest byte first: 78 56 34 12 would read as
        // 0x12345678. The uchar casts keep bytes above 0x7F from being sign-extended.
        QCOMPARE(tone->getCRC32(),
                 quint32(uchar(file[12])) | quint32(uchar(file[13])) << 8
                         | quint32(uchar(file[14])) << 16 | quint32(uchar(file[15])) << 24);
        // Here a missing directory is an error; save does not create it as PsDataContainer does.
        QCOMPARE(tone->save(out.filePath("missing/dir/tone.ztn")), nuv::velk::data::SaveOpenFailed);
        // A copy has no writer: no data.
        MelodyEditDelegate copy(*tone);
        QCOMPARE(copy.save(out.filePath("copy.ztn")), nuv::velk::data::SaveNoData);
        QVERIFY(QFile::remove(a));
        // The wave is read again when saving, so deleting it after it was placed makes the save
        // fail even though the output can be opened.
        QCOMPARE(tone->save(out.filePath("gone.ztn")), nuv::velk::data::SaveWriteFailed);
    }

    void placementsToSets()
    {
        auto tone = mono();
        tone->setWavePlacements({});
        QVERIFY(tone->storedPlacements().empty());
        QVERIFY(tone->containers(PS::SPLIT).empty());

        const QString a = wav("p.wav", 300);
        // The arguments after the path are the wave index 5, the split index 2 and the block 3
        // within that split.
        WavePlacement high = place(a, 5, 2, 3);
        high.keyRangeLow = 40;
        high.velocityRangeHigh = 90;
        high.ampOffset = 100;
        tone->setWavePlacements({place(a, 0, 0), high});
        auto &splits = tone->containers(PS::SPLIT);
        // The highest split index decides the count: indices 0 and 2 give three sets, and the
        // unused split 1 exists too.
        QCOMPARE(splits.size(), std::size_t(3));
        for (std::size_t i = 0; i < splits.size(); ++i)
            QCOMPARE(splits[i]->psNumber(), int(i));
        const auto &melody = tone->containers(PS::MELODY)[0];
        // Links are stored as the top user number plus the index, so melody block 2 names split 2
        // and the split's block 3 names wave 5.
        QCOMPARE(melody->getDataAsPsValue(4, {2}, 0), userTop(PS::SPLIT) + 2);
        QCOMPARE(melody->getDataAsPsValue(7, {2}, 0), 40u);
        QCOMPARE(melody->getDataAsPsValue(6, {2}, 0), 90u);
        QCOMPARE(splits[2]->getDataAsPsValue(31, {3}, 0), userTop(PS::WAVEPARAM) + 5);
        QCOMPARE(splits[2]->getDataAsPsValue(34, {3}, 0), 100u);
        // For wave parameters the number packs split and block of the placement, here 2 * 16 + 3 =
        // 35; for the tone it is the plain index.
        QCOMPARE(tone->indecies_to_num(PS::WAVEPARAM, 1), ushort(2 * 16 + 3));
        QCOMPARE(tone->indecies_to_num(PS::TONE, 1), ushort(1));

        // Split edits go with the next change of placements; tone and melody edits stay.
        tone->setParameter(77, PS::SPLIT, 0, 29, Block {0});
        tone->setParameter(33, PS::TONE, 0, 75);
        tone->setParameter(12, PS::MELODY, 0, 5, Block {5});
        // Split 1 was not edited, so its value serves as the default. It must be read before the
        // next call, which rebuilds the split sets.
        const uint image = splits[1]->getDataAsPsValue(29, {0}, 0);
        tone->setWavePlacements({place(a, 0, 1)});
        QCOMPARE(tone->containers(PS::SPLIT).size(), std::size_t(2));
        QCOMPARE(tone->containers(PS::SPLIT)[0]->getDataAsPsValue(29, {0}, 0), image);
        uint v = 0;
        QVERIFY(tone->getParameter(v, PS::TONE, 0, 75, false));
        QCOMPARE(v, 33u);
        QVERIFY(tone->getParameter(v, PS::MELODY, 0, 5, Block {5}, false));
        QCOMPARE(v, 12u);
    }

    // The size is the fixed structures plus 188 bytes per wave parameter set and the sample data.
    // With no placements it is 0, not the size of an empty tone.
    void dataSize()
    {
        auto tone = mono();
        const QString a = wav("d.wav", 500);
        const quint64 d = nuv::velk::data::WaveFileInfo(a).getDataSize();
        QCOMPARE(d, quint64(1000));
        QCOMPARE(tone->getDataSize({}), quint64(0));
        QCOMPARE(tone->getDataSize({place(a, 0, 0)}), 416 + 70 + 546 + 188 + d);
        // Counts come from the highest indices.
        QCOMPARE(tone->getDataSize({place(a, 0, 0), place(a, 2, 0)}),
                 416 + 70 + 546 + 3 * 188 + 2 * d);
        const QString broken = QDir(m_waves.path()).filePath("broken.wav");
        QVERIFY(nuv::test::writeFile(broken, "RIFF"));
        // Wave 0 is used by three splits but counted once, and the file without a usable header
        // adds nothing.
        QCOMPARE(TimbreEditDelegate::get_wave_size(
                         {place(a, 0, 0), place(a, 0, 1), place(a, 0, 2), place(broken, 1, 0)}),
                 quint32(1000));
        QCOMPARE(TimbreEditDelegate::get_number_of_waves({place(a, 0, 0), place(a, 4, 0)}), 5u);
    }

    // Numbers are sorted and freed of duplicates in place, and the map gives each its rank: 7, 3,
    // 7, 9 become 3, 7, 9 with ranks 0, 1, 2.
    void numberRanks()
    {
        auto tone = mono();
        TimbreEditDelegate::RankMap ranks;
        std::vector<uint> numbers {7, 3, 7, 9};
        tone->set_ps_numbers(ranks, numbers, PS::SPLIT);
        QCOMPARE(numbers, (std::vector<uint> {3, 7, 9}));
        QCOMPARE(ranks[PS::SPLIT], (std::map<uint, uint> {{3, 0}, {7, 1}, {9, 2}}));
        std::vector<uint> none;
        tone->set_ps_numbers(ranks, none, PS::WAVEPARAM);
        // An empty list still creates its entry; otherwise at() would throw.
        QVERIFY(ranks.at(PS::WAVEPARAM).empty());
        // An absent number yields the size of the list, so a caller has to compare before using
        // the result as an index.
        QCOMPARE(TimbreEditDelegate::find_number({3, 7}, 8), std::size_t(2));
        QCOMPARE(TimbreEditDelegate::find_number({3, 7}, 7), std::size_t(1));

        auto &waves = tone->containers(PS::WAVEPARAM);
        for (int i = 0; i < 4; ++i) {
            waves.push_back(QSharedPointer<PsDataContainer>::create(PS::WAVEPARAM));
            waves.back()->setPsRelationship(PS::Work, i);
        }
        // Each wave set's current number is taken as a rank and replaced by the number of that
        // rank, so set 1 becomes 7. Set 3 stays, although 3 does occur as a number in the map.
        tone->set_wave_psnumber(ranks[PS::SPLIT]);
        QCOMPARE(waves[0]->psNumber(), 3);
        QCOMPARE(waves[1]->psNumber(), 7);
        QCOMPARE(waves[2]->psNumber(), 9);
        QCOMPARE(waves[3]->psNumber(), 3); // no rank 3: unchanged
    }

    void waveParameterSet_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("missing");
        QTest::newRow("mono, no loop") << 1 << 0 << 0;
        QTest::newRow("stereo, no loop") << 2 << 0 << 0;
        QTest::newRow("one loop") << 1 << 1 << 0;
        QTest::newRow("three loops, two kept") << 1 << 3 << 0;
        // The data chunk keeps its announced length, as the samples written do.
        QTest::newRow("mono, cut short") << 1 << 0 << 1000;
        QTest::newRow("stereo, cut short") << 2 << 0 << 1000;
    }
    void waveParameterSet()
    {
        QFETCH(int, channels);
        QFETCH(int, loops);
        QFETCH(int, missing);
        QList<nuv::lodge::file::WaveFileHeader::Loop> list;
        for (int k = 0; k < loops; ++k) {
            nuv::lodge::file::WaveFileHeader::Loop l;
            l.start = quint32(10 + k);
            l.end = quint32(400 + k);
            list.append(l);
        }
        // 1000 frames of 16-bit samples, whatever the channel count.
        const int bytes = 2000 * channels;
        const QString path = writeWav(QDir(m_waves.path()),
                                      QStringLiteral("w%1%2.wav").arg(channels).arg(loops),
                                      nuv::test::noise16(bytes / 2, 3), quint16(channels), list);
        if (missing > 0)
            QVERIFY(nuv::test::writeFile(
                    path, nuv::test::cutShort(nuv::test::tone::readAll(path), missing)));
        auto tone = mono();
        WavePlacement p = place(path, 0, 0);
        // One above the range of three keys too many: 130 is beyond the highest key and must be
        // stored as 127.
        p.originalKey = 130;
        p.pitchKeyCent = 0x1234;
        // The set's number is the sum of the last two arguments, 502. The second call finds the
        // wave already present and must neither add a set nor renumber it to 500.
        tone->set_wave(p, 500, 2);
        tone->set_wave(p, 500, 0); // already there
        auto &waves = tone->containers(PS::WAVEPARAM);
        QCOMPARE(waves.size(), std::size_t(1));
        const auto &w = waves[0];
        QCOMPARE(w->psNumber(), 502);
        QCOMPARE(w->getDataAsPsValue(6, {}, 0), 127u);
        QCOMPARE(w->getDataAsPsValue(1, {}, 0), 0x1234u);
        QCOMPARE(w->getDataAsPsValue(5, {}, 0), 32u);
        QCOMPARE(w->getDataAsPsValue(4, {}, 0), 3u);
        QCOMPARE(w->getDataAsPsValue(0, {}, 0), 44100u);
        for (ushort b = 0; b < 4; ++b)
            QCOMPARE(w->getDataAsPsValue(7, {b}, 0), 1u);
        for (ushort b = 0; b < 2; ++b) {
            QCOMPARE(w->getDataAsPsValue(2, {b}, 0), 8192u);
            QCOMPARE(w->getDataAsPsValue(3, {b}, 0), 0u);
            if (loops == 0) {
                // Without loops, both points rest on the last frame: 2000 / 2 - 1 and 4000 / 4 - 1
                // are both 999. The rows cut short by 1000 bytes expect 999 as well.
                const uint last = uint(bytes / (channels == 2 ? 4 : 2) - 1);
                QCOMPARE(w->getDataAsPsValue(13, {b}, 0), last);
                QCOMPARE(w->getDataAsPsValue(15, {b}, 0), last);
            } else if (b < loops) {
                // Parameter 13 takes the loop start and 15 its end. Only two blocks are compared,
                // so the third loop, 12 to 402, has no place here.
                QCOMPARE(w->getDataAsPsValue(13, {b}, 0), 10u + b);
                QCOMPARE(w->getDataAsPsValue(15, {b}, 0), 400u + b);
            }
        }
        // An unreadable file gets no set.
        auto other = mono();
        other->set_wave(place(QDir(m_waves.path()).filePath("none.wav"), 0, 0), 500, 0);
        QVERIFY(other->containers(PS::WAVEPARAM).empty());
    }

    void numbersAfterSimulatedLoad()
    {
        const QString a = wav("n1.wav", 300);
        const QString b = wav("n2.wav", 200);
        auto saved = mono();
        // Two waves and two splits; the first wave is used in both splits.
        saved->setWavePlacements({place(a, 0, 0), place(b, 1, 1), place(a, 0, 1, 1)});
        const QString path = QDir(m_waves.path()).filePath("numbers.ztn");
        QCOMPARE(saved->save(path), nuv::velk::data::SaveSuccess);

        // The keyboard reports the standard tone areas.
        m_keyboard.setParameter(KeyboardSimulator::systemAddress(207),
                                {PS::PsUtility::StandardUserDataAreaSize});
        nuv::test::toneload::Placed where;
        // Plays the load on the simulated keyboard with a first serial number for each category
        // and records in where which numbers the sets received. The strategy must later find the
        // same ones by asking the keyboard.
        QVERIFY(nuv::test::toneload::simulateToneLoad(
                m_keyboard, path, PS::MELODY,
                {{PS::TONE, 5}, {PS::MELODY, 3}, {PS::SPLIT, 10}, {PS::WAVEPARAM, 20}}, &where));
        auto tone = mono();
        QCOMPARE(tone->load(path), 0);
        // load restores the sets from the file; this call then fetches their numbers from the
        // keyboard and binds each set to its memory area.
        tone->getDataNumbers();
        const int serials[] = {PS::TONE, PS::MELODY, PS::SPLIT, PS::WAVEPARAM};
        for (int c : serials) {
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
        QCOMPARE(tone->getToneNumber(), 5u);
        // The next synchronised write goes to the bound area.
        tone->setSysExEnabled(true);
        tone->setParameter(44, PS::SPLIT, 1, 29, Block {0});
        nuv::test::settleVelk();
        const auto writes = m_writes.of(PS::SPLIT, 29);
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes[0].memType, int(PS::User));
        // Splits were placed from serial 10 on, so split 1 is user number 11.
        QCOMPARE(writes[0].psNumber, 11u);
        uint v = 0;
        // Reads from the keyboard this time, which works because the split is now bound to a real
        // number.
        QVERIFY(tone->getParameter(v, PS::SPLIT, 1, 29, Block {0}, true));
        QCOMPARE(v, 44u);
    }

    // Last: closes the device.
    void silentKeyboard()
    {
        auto tone = mono();
        tone->setWavePlacements({place(wav("s.wav", 100), 0, 0)});
        KeyboardCommunicatorVelk::instance()->close();
        // With the device closed no numbers can be fetched. The call throws, but the lists are
        // left filled with the top user numbers: eight entries for splits and one for each other
        // category.
        QVERIFY_EXCEPTION_THROWN(tone->getDataNumbers(), std::out_of_range);
        QCOMPARE(tone->psNumbers(PS::TONE),
                 std::vector<unsigned short> {ushort(userTop(PS::TONE))});
        QCOMPARE(tone->psNumbers(PS::MELODY),
                 std::vector<unsigned short> {ushort(userTop(PS::MELODY))});
        QCOMPARE(tone->psNumbers(PS::SPLIT),
                 std::vector<unsigned short>(8, ushort(userTop(PS::SPLIT))));
        QCOMPARE(tone->psNumbers(PS::WAVEPARAM),
                 std::vector<unsigned short> {ushort(userTop(PS::WAVEPARAM))});
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestTimbreEdit)
#include "tst_timbreedit.moc"
