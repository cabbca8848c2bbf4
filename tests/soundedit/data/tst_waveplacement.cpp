/*
 * Checks how wave placements are named, compared and laid out for melody, drum and stereo use. The
 * layout cases build small placement lists, pass them through set() or unset(), and compare the
 * result as one string, so that order, indices and channel are checked together. WAV files with
 * one, two and three channels are written once at the start, because stereo layout and path
 * setting depend on the channel count. The cases share these files and only read them.
 */
#include "WaveFileHeader.h"
#include "WaveFileInfo.h"
#include "WavePlacementLayout.h"

#include "WaveFixtures.h"

#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::data;

namespace {

// The wave starts as its own pair, so a p value that differs from w in a result was set by the
// layout. The casts keep both indices within 0 to 255, and the channel stays at its default.
WavePlacement placement(int wave, int split, const QString &path = QString())
{
    WavePlacement p;
    p.waveIndex = quint8(wave);
    p.pairedWaveIndex = quint8(wave);
    p.splitIndex = quint8(split);
    p.waveFilePath = path;
    return p;
}

// (wave, split, channel, paired) of each placement, for compact comparisons.
QString describe(const std::vector<WavePlacement> &list)
{
    // Wave 1, split 3 on the default channel reads "w1 s3 c2 p1", where c2 is ConvertMix. An empty
    // list gives an empty string.
    QStringList out;
    for (const WavePlacement &p : list)
        out << QStringLiteral("w%1 s%2 c%3 p%4")
                        .arg(p.waveIndex)
                        .arg(p.splitIndex)
                        .arg(int(p.convertChannel))
                        .arg(p.pairedWaveIndex);
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestWavePlacement : public QObject
{
    Q_OBJECT

private:
    // Deletes the directory and the files in it when the test object is destroyed, so the paths
    // below stay valid for the whole run.
    QTemporaryDir m_dir;
    QString m_mono;
    QString m_stereo;
    QString m_three;

private slots:
    void initTestCase()
    {
        // The file names are test input too: setWaveFilePath() expects "_002" to be dropped from
        // the first and the second to be cut at its first dot.
        m_mono = m_dir.filePath(QStringLiteral("Horn_002.wav"));
        m_stereo = m_dir.filePath(QStringLiteral("Pad.take.wav"));
        QVERIFY(nuv::test::writeFile(m_mono, nuv::test::wavFile(nuv::test::noise16(64, 1))));
        QVERIFY(nuv::test::writeFile(m_stereo, nuv::test::wavFile(nuv::test::noise16(128, 2), 2)));
        m_three = m_dir.filePath(QStringLiteral("three.wav"));
        QVERIFY(nuv::test::writeFile(m_three, nuv::test::wavFile(nuv::test::noise16(96, 3), 3)));
    }

    void defaults()
    {
        const WavePlacement p;
        QCOMPARE(int(p.keyRangeHigh), 127);
        QCOMPARE(int(p.originalKey), 60);
        QCOMPARE(int(p.ampOffset), 128);
        QCOMPARE(p.convertChannel, ConvertMix);
        QCOMPARE(p.channelCount, 1);
        QCOMPARE(p.samplingRate, 44100);
    }

    // Only a final underscore with exactly three digits is removed, and only once: "A_001_002"
    // loses "_002" but keeps "_001", while two or four digits stay.
    void setName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("numbered") << "Kick_001"
                                  << "Kick";
        QTest::newRow("two digits") << "Kick_01"
                                    << "Kick_01";
        QTest::newRow("twice numbered") << "A_001_002"
                                        << "A_001";
        QTest::newRow("letter") << "Strings_12a"
                                << "Strings_12a";
        QTest::newRow("strings") << "Strings_123"
                                 << "Strings";
        QTest::newRow("only number") << "_123"
                                     << "";
        QTest::newRow("four digits") << "Bass_1234"
                                     << "Bass_1234";
        // A line break before the number must neither prevent the match nor be removed with it.
        QTest::newRow("line break") << "a\n_123"
                                    << "a\n";
    }
    void setName()
    {
        QFETCH(QString, text);
        WavePlacement p;
        p.setName(text);
        QTEST(p.getName(), "name");
    }

    void setWaveFilePath()
    {
        WavePlacement p;
        p.setWaveFilePath(m_mono, 0);
        QCOMPARE(p.getName(), QStringLiteral("Horn"));
        QCOMPARE(p.getWaveFilePath(), m_mono);
        QCOMPARE(p.channelCount, 1);
        // With 1 as second argument the channel count follows the new file but the name stays. The
        // later call with 0 takes the name from the file as well.
        p.setWaveFilePath(m_stereo, 1);
        QCOMPARE(p.getName(), QStringLiteral("Horn"));
        QCOMPARE(p.channelCount, 2);
        p.setWaveFilePath(m_stereo, 0);
        QCOMPARE(p.getName(), QStringLiteral("Pad"));
    }

    void equality()
    {
        WavePlacement a = placement(1, 2, m_mono);
        WavePlacement b = placement(1, 2, m_stereo);
        a.name = QStringLiteral("a");
        b.pairedWaveIndex = 9;
        b.channelCount = 2;
        // Path, name, paired wave and channel count all differ at this point, and none of them
        // counts for equality.
        QVERIFY(a == b);
        b.pitchKeyCent = 1;
        QVERIFY(a != b);
        // Copying removes the pitch difference, so the channel alone decides the next comparison.
        b = a;
        b.convertChannel = ConvertLeft;
        QVERIFY(a != b);
    }

    // Placements are ordered by wave index, and ties keep their input order: splits 1 and 3 of
    // wave 1, then splits 0 and 2 of wave 3. unset() returns the list in the order given.
    void baseSetSortsStably()
    {
        std::vector<WavePlacement> in
                = {placement(3, 0), placement(1, 1), placement(3, 2), placement(1, 3)};
        MelodyWaveLayout layout;
        QCOMPARE(describe(layout.set(in)),
                 QStringLiteral("w1 s1 c2 p1, w1 s3 c2 p1, w3 s0 c2 p3, w3 s2 c2 p3"));
        QCOMPARE(describe(layout.unset(in)), describe(in));
    }

    // The drum layout keeps the input order and numbers waves by position, so two placements
    // sharing wave 5 become waves 0 and 1. The paired index still holds the original number.
    void drumSetRenumbers()
    {
        DrumWaveLayout layout;
        const auto out = layout.set({placement(5, 0), placement(5, 1), placement(2, 2)});
        QCOMPARE(describe(out), QStringLiteral("w0 s0 c2 p5, w1 s1 c2 p5, w2 s2 c2 p2"));
    }

    void stereoSet_data()
    {
        QTest::addColumn<QString>("files"); // per placement: m mono, s stereo, t three channels
        QTest::addColumn<QList<int>>("waves");
        QTest::addColumn<QList<int>>("splits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one mono") << "m" << QList<int> {0} << QList<int> {0}
                                  << "w0 s0 c0 p0, w0 s1 c1 p0";
        // The right copies start above the highest wave and split in use, here at 2 for both.
        // Stereo wave 0 gets right wave 0 + 2 and split 0 + 2, and the two waves name each other
        // as pair. The mono wave has one channel to share, so its right copy stays on wave 1,
        // paired with itself, and only its split moves, to 1 + 2 = 3.
        QTest::newRow("stereo and mono") << "sm" << QList<int> {0, 1} << QList<int> {0, 1}
                                         << "w0 s0 c0 p2, w1 s1 c0 p1, w1 s3 c1 p1, w2 s2 c1 p0";
        // Both placements share wave 0, so the right side needs just wave 1, while the splits move
        // up by 2.
        QTest::newRow("shared stereo") << "ss" << QList<int> {0, 0} << QList<int> {0, 1}
                                       << "w0 s0 c0 p1, w0 s1 c0 p1, w1 s2 c1 p0, w1 s3 c1 p0";
        // The three-channel placement is left out; the mono one keeps wave 1 instead of being
        // renumbered.
        QTest::newRow("three channels")
                << "tm" << QList<int> {0, 1} << QList<int> {0, 0} << "w1 s0 c0 p1, w1 s1 c1 p1";
        QTest::newRow("empty") << "" << QList<int> {} << QList<int> {} << "";
    }
    void stereoSet()
    {
        QFETCH(QString, files);
        QFETCH(QList<int>, waves);
        QFETCH(QList<int>, splits);
        std::vector<WavePlacement> in;
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files[i] == 'm' ? m_mono : files[i] == 's' ? m_stereo : m_three;
            in.push_back(placement(waves[i], splits[i], path));
        }
        StereoMelodyWaveLayout layout;
        const auto out = layout.set(in);
        QTEST(describe(out), "expected");

        // unset gives back exactly the left copies.
        std::vector<WavePlacement> lefts;
        for (const WavePlacement &p : out)
            if (p.convertChannel == ConvertLeft)
                lefts.push_back(p);
        QCOMPARE(describe(layout.unset(out)), describe(lefts));
    }

    // At a Convert the worker's check has read each wave's header; an area whose facts
    // are not in yet (a share that failed its inspection) is laid out from that header,
    // with no read of the file on the window's thread.
    void stereoSetTakesTheHeadersReadAlready()
    {
        StereoMelodyWaveLayout::KnownHeaders known;
        for (const QString &path : {m_stereo, m_mono})
            known.insert(path, std::shared_ptr<const nuv::lodge::file::WaveFileHeader>(
                                       WaveFileInfo(path).readHeader()));
        // Both headers must have been read, or the count below would not be testing the supplied
        // ones.
        QVERIFY(known.value(m_stereo) && known.value(m_mono));
        // Taken after the reads above, so that only a read made by set() can change it.
        const int calls = WaveFileInfo::guiThreadReads();
        StereoMelodyWaveLayout layout;
        const auto out = layout.set({placement(0, 0, m_stereo), placement(1, 1, m_mono)}, known);
        QCOMPARE(WaveFileInfo::guiThreadReads(), calls);
        QCOMPARE(describe(out), QStringLiteral("w0 s0 c0 p2, w1 s1 c0 p1, w1 s3 c1 p1, w2 s2 c1 p0"));
    }

    void stereoTops()
    {
        // The top is one past the highest index, so wave 3 gives 4. At 255 there is no next index
        // within eight bits, and the result is 0, not 256.
        const std::vector<WavePlacement> list = {placement(255, 255), placement(3, 1)};
        QCOMPARE(int(StereoMelodyWaveLayout::get_rch_offset_top(list)), 0);
        QCOMPARE(int(StereoMelodyWaveLayout::get_rch_split_index_top(list)), 0);
        QCOMPARE(int(StereoMelodyWaveLayout::get_rch_offset_top({placement(3, 1)})), 4);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestWavePlacement)
#include "tst_waveplacement.moc"
