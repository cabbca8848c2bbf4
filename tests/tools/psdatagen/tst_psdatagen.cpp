/*
 * Runs the generator once into a temporary folder, then checks that output from two sides: byte
 * for byte against the committed resources, and table by table against fixed counts and positions.
 * The setup must succeed first, since the later tests read from the folder it filled. The table
 * tests look at the generated copies alone, so they catch a shifted layout even where the
 * committed files hold the same bytes.
 */
#include "PsDataGenerator.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

// The committed resources are exactly what the generator makes, and they keep the
// layout's figures.
class TstPsDataGen : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_out;

    // A file that does not open reads as a marker text, which an existing but empty file cannot
    // equal.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        const QStringList notes = nuv::tools::generatePsData(m_out.path());
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join('\n')));
    }

    void committedFilesMatch()
    {
        const QDir committed(QStringLiteral(BRIMLET_RESOURCES_DIR));
        const QStringList files = nuv::tools::generatedPsDataFiles();
        // Eighty files in all: a list that lost or gained one fails here, before the contents are
        // compared.
        QCOMPARE(files.size(), 2 + 12 + 66);
        for (const QString &file : files) {
            const QByteArray made = readAll(m_out.filePath(file));
            QVERIFY2(made == readAll(committed.filePath(file)),
                     qPrintable(file + " differs from the generator's output; rerun psdatagen"));
        }
    }

    void tablesAreWellFormed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lines");
        // Bytes up to and including the one with the highest used bit; -1 leaves this unchecked.
        // Melody reaches 69 of its 70 bytes, so its highest bit lies in byte 68.
        QTest::addColumn<int>("reach");
        QTest::addColumn<int>("size");
        QTest::newRow("patch") << "patch" << 8615 << 11610 << 26988;
        QTest::newRow("tone") << "tone" << 263 << 415 << 416;
        QTest::newRow("melody") << "melody" << 63 << 69 << 70;
        QTest::newRow("drum") << "drum" << 16532 << 21270 << 21272;
        QTest::newRow("layertone") << "layertone" << 476 << 546 << 548;
        QTest::newRow("drawbar") << "drawbar" << 20 << -1 << 16;
        QTest::newRow("split") << "split" << 389 << 545 << 546;
        QTest::newRow("inst") << "inst" << 71 << 118 << 118;
        QTest::newRow("waveparam") << "waveparam" << 49 << 177 << 180;
        QTest::newRow("wavedata") << "wavedata" << 2 << 8 << 8;
        QTest::newRow("dsp") << "dsp" << 34 << 37 << 120;
        QTest::newRow("spec") << "spec" << 77 << 77 << 80;
    }
    void tablesAreWellFormed()
    {
        QFETCH(QString, file);
        QFETCH(int, lines);
        QFETCH(int, reach);
        QFETCH(int, size);
        // A final line break, if left on, would split off an empty last row and put the count one
        // too high.
        const QList<QByteArray> rows
                = readAll(m_out.filePath("bitplace/" + file + ".csv")).trimmed().split('\n');
        QCOMPARE(rows.size(), lines);
        QVector<bool> used(size * 8, false);
        unsigned int top = 0;
        QSet<QByteArray> keys;
        for (const QByteArray &row : rows) {
            const QList<QByteArray> f = row.split(',');
            QCOMPARE(f.size(), 3);
            QVERIFY2(!keys.contains(f[0]), f[0].constData());
            keys.insert(f[0]);
            const unsigned int first = f[1].toUInt(), last = f[2].toUInt();
            QVERIFY(first <= last);
            // A field must fit in the four bytes that start at its first byte: bits 15520 to 15535
            // give 0 + 16.
            QVERIFY2((first % 8) + (last - first + 1) <= 32, row.constData());
            // Has to come before the loop below, which uses the bit number as an index.
            QVERIFY2(int(last) < size * 8, row.constData());
            for (unsigned int b = first; b <= last; ++b) {
                // A bit belongs to one row at most, so overlapping fields fail at the second row.
                QVERIFY2(!used[int(b)], row.constData());
                used[int(b)] = true;
            }
            top = qMax(top, last);
        }
        if (reach > 0)
            QCOMPARE(int(top / 8 + 1), reach);
    }

    // Each tone run of a stage setting starts where the stage-setting layout puts it.
    void stageSettingRuns()
    {
        const QList<QByteArray> rows
                = readAll(m_out.filePath("bitplace/patch.csv")).trimmed().split('\n');
        QVERIFY(rows.contains(
                "0:0|PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0,15520,15535"));
        // Takes the first matching row in file order, not the lowest position, and turns its first
        // bit into a byte: 15520 / 8 is 1940.
        auto firstByte = [&](const QRegularExpression &match) {
            for (const QByteArray &row : rows) {
                if (match.match(QString::fromLatin1(row)).hasMatch())
                    return int(row.split(',').at(1).toUInt() / 8);
            }
            return -1;
        };
        // The runs lie 412 bytes apart, and 3176 + 412 is 3588, where the layer tone rows begin.
        // Those two runs lie 536 apart, and 4124 + 536 is 4660, where the drum rows begin.
        const int tone[] = {1940, 2352, 2764, 3176};
        for (int part = 0; part < 4; ++part)
            QCOMPARE(firstByte(QRegularExpression(
                             QStringLiteral("^%1[0-9:]*\\|PATCH_TONE_").arg(part))),
                     tone[part]);
        QCOMPARE(firstByte(QRegularExpression("^4[0-9:]*\\|PATCH_TONE_")), -1);
        QCOMPARE(firstByte(QRegularExpression("^0[0-9:]*\\|PATCH_LAYERTONE_")), 3588);
        QCOMPARE(firstByte(QRegularExpression("^1[0-9:]*\\|PATCH_LAYERTONE_")), 4124);
        QCOMPARE(firstByte(QRegularExpression("\\|PATCH_DRUM_")), 4660);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TstPsDataGen)
#include "tst_psdatagen.moc"
