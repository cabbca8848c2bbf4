
/*
 * Writes wave parameter sets and sample files to a temporary directory, has UserWaveFileGenerator
 * build one output file from a list of their names, and checks that file byte by byte. The
 * directory reaches the code under test through the global Settings::s_current, which has to be
 * set before a wave is added. The tests share one output path that is cleared before each test and
 * each data row, so a file found there was written by the running one.
 */
#include "Encrypter.h"
#include "FileSizeLimit.h"
#include "HvkFile.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsStructSizeHandler.h"
#include "ScramblerKey.h"
#include "Settings.h"
#include "ToneFixtures.h"
#include "UserWaveFileGenerator.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// Reads four bytes, lowest first: 01 02 00 00 gives 0x0201, or 513. The uchar casts keep bytes
// from 0x80 up from being sign-extended into the higher ones. The caller must make sure that at +
// 4 bytes exist.
quint32 u32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
            | quint32(uchar(b[at + 3])) << 24;
}

using nuv::test::tone::readAll;

} // namespace

class TstWaveFileGenerator : public QObject
{
    Q_OBJECT
    Settings m_settings{QString(), false};
    QTemporaryDir m_dir;

    // Saves a parameter set, then loads it into a second container, because the path of the sample
    // file is asked of a loaded set. A failed QVERIFY here leaves just this helper; the calling
    // test goes on.
    void addWave(const QString &name, const QString &format, const QByteArray &data)
    {
        PsDataContainer c(PS::WAVEPARAM);
        c.unlock();
        c.setData(format, 4, {}, 0, false);
        c.save(UserWaveToneGenerator::getPsFileFullPath(PS::WAVEPARAM, name));
        QSharedPointer<PsDataContainer> ptr(new PsDataContainer(PS::WAVEPARAM));
        ptr->load(UserWaveToneGenerator::getPsFileFullPath(PS::WAVEPARAM, name), name, PS::User, 0);
        QFile out(UserWaveToneGenerator::getWaveDataFilePath(ptr));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
    }

    QString outPath() const { return m_dir.filePath(QStringLiteral("out.ztn")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::s_current = &m_settings;
        PsItemStringTable::s_instance.initialize();
        // Makes the temporary directory the place for WAVEPARAM files, so the paths built in
        // addWave() lead there.
        m_settings.m_values[Settings::generatePsDataKey(PS::WAVEPARAM,
                                                        Settings::PsDataType::Directory)]
                = m_dir.path();
    }
    // The global points at a member of this object and must not outlive it.
    void cleanupTestCase() { Settings::s_current = nullptr; }
    void init() { QFile::remove(outPath()); }

    void emptyList()
    {
        UserWaveFileGenerator g;
        QString path = outPath();
        g.generate(PS::User, {}, path);
        const QByteArray f = readAll(path);
        // Eight bytes of signature and four 32-bit numbers, with nothing after them: 8 + 4 * 4 =
        // 24.
        QCOMPARE(f.size(), 24);
        // The length is given because the text starts with a zero byte, which would otherwise end
        // it at once.
        QCOMPARE(f.left(8), QByteArray("\0ZTNFK26", 8));
        QCOMPARE(u32(f, 8), 1u);
        QCOMPARE(u32(f, 12), 0u);
        QCOMPARE(u32(f, 16), 1u);
        QCOMPARE(u32(f, 20), 0u);
        nuv::lodge::file::HvkMelodyFile reader;
        QCOMPARE(int(reader.load(f)), 6);
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("samples");
        QTest::newRow("EDPCM") << "EDPCM" << QByteArray("\x01\x02\xFE\xFF", 4)
                               << QByteArray("\x00\x03\xFF\xFE", 4);
        // PCM input has the two bytes of each sample swapped, while Store input is copied as it
        // is.
        QTest::newRow("PCM") << "PCM" << QByteArray("\x01\x02\x03\x04", 4)
                             << QByteArray("\x02\x01\x04\x03", 4);
        QTest::newRow("Store") << "Store" << QByteArray("\x01\x02\x03\x04", 4)
                               << QByteArray("\x01\x02\x03\x04", 4);
        // The output is made of whole samples: the lone fifth byte is not kept, and a zero sample
        // takes its place, so 5 bytes become 6.
        QTest::newRow("odd length") << "PCM" << QByteArray("\x01\x02\x03\x04\x05", 5)
                                    << QByteArray("\x02\x01\x04\x03\x00\x00", 6);
    }
    void conversions()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, samples);
        // The tag becomes part of a file name, so its spaces go: "odd length" gives "coddlength".
        const QString name = QStringLiteral("c%1").arg(QTest::currentDataTag()).remove(' ');
        addWave(name, format, data);
        UserWaveFileGenerator g;
        QString path = outPath();
        g.generate(PS::User, {name, name}, path);
        const QByteArray f = readAll(path);
        const quint32 psSize = PsStructSizeHandler::get(PS::WAVEPARAM);
        // Each of the two names adds two table entries, one for its parameters and one for its
        // samples. An entry is a pair of 32-bit numbers, the second being the size of its record.
        QCOMPARE(u32(f, 20), 4u);
        QCOMPARE(u32(f, 24), 14u);
        QCOMPARE(u32(f, 28), psSize);
        QCOMPARE(u32(f, 40), 15u);
        QCOMPARE(u32(f, 44), quint32(samples.size() + 16));
        // The records follow the 24-byte head and four 8-byte entries, 24 + 32 = 56, with both
        // parameter records ahead of the sample records.
        const int records = 56 + 2 * int(psSize);
        const int recordSize = samples.size() + 16;
        QCOMPARE(f.size(), records + 2 * recordSize);
        const QByteArray record = f.mid(records, recordSize);
        // Equal records for the same wave show that the scrambling starts afresh for each record
        // instead of running on.
        QCOMPARE(record, f.mid(records + recordSize));
        // The digest in front of the body is taken over the converted samples before they are
        // scrambled.
        QCOMPARE(record.left(16), QCryptographicHash::hash(samples, QCryptographicHash::Md5));
        QByteArray body = record.mid(16);
        Encrypter e(scrambler::KeyIndex, scrambler::KeyValue);
        // Running the same key over the scrambled body a second time restores the samples, in
        // place.
        e.generate(reinterpret_cast<unsigned char *>(body.data()), ulong(body.size()));
        QCOMPARE(body, samples);
        nuv::lodge::file::HvkMelodyFile reader;
        QCOMPARE(int(reader.load(f)), 6);
    }

    // The file is replaced whole: a cut write keeps the old file and says so, a link at
    // the name is replaced and its target left alone.
    void replacedWhole()
    {
        addWave(QStringLiteral("whole"), QStringLiteral("PCM"), QByteArray(400, '\x11'));
        const QString path = outPath();
        const QByteArray old("old file");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        UserWaveFileGenerator g;
        QString target = path;
        bool written = true;
        {
            // 100 bytes is less than the 400 bytes of samples, so the write has to fail part way.
            // The block confines the limit to this one call, as the later one must succeed.
            const nuv::test::FileSizeLimit limit(100);
            QVERIFY(limit.isSet());
            written = g.generate(PS::User, {QStringLiteral("whole")}, target);
        }
        QVERIFY(!written);
        QCOMPARE(readAll(path), old);

        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        QVERIFY(QFile::rename(path, outside));
        QVERIFY(QFile::link(outside, path));
        QVERIFY(g.generate(PS::User, {QStringLiteral("whole")}, target));
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(readAll(path).size() > 400);
        QCOMPARE(readAll(outside), old);
    }

    // A parameter set without its sample file yields no output file at all, not one with a gap.
    void missingWaveData()
    {
        PsDataContainer c(PS::WAVEPARAM);
        c.unlock();
        c.setData(QStringLiteral("PCM"), 4, {}, 0, false);
        c.save(UserWaveToneGenerator::getPsFileFullPath(PS::WAVEPARAM, QStringLiteral("nodata")));
        UserWaveFileGenerator g;
        QString path = outPath();
        g.generate(PS::User, {QStringLiteral("nodata")}, path);
        QVERIFY(!QFile::exists(path));
    }

    // A name without a parameter set is reported by a thrown QFileDevice::FileError, and no output
    // is left behind. Another error code leaves the flag false and fails the test.
    void missingParameterSet()
    {
        UserWaveFileGenerator g;
        QString path = outPath();
        bool thrown = false;
        try {
            g.generate(PS::User, {QStringLiteral("absent")}, path);
        } catch (QFileDevice::FileError e) {
            thrown = e == QFileDevice::ReadError;
        }
        QVERIFY(thrown);
        QVERIFY(!QFile::exists(path));
    }

    void limit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("pastLimit");
        QTest::addColumn<bool>("written");
        QTest::newRow("256") << 256 << false << true;
        QTest::newRow("257") << 257 << false << false;
        QTest::newRow("257, past the limit") << 257 << true << true;
    }
    // Nothing is asked here: the caller says whether a file past the limit is written.
    void limit()
    {
        QFETCH(int, count);
        QFETCH(bool, pastLimit);
        QFETCH(bool, written);
        addWave(QStringLiteral("many"), QStringLiteral("Store"), QByteArray(2, 'a'));
        QStringList names;
        // Repeats count towards the limit, so one tiny wave listed 257 times is enough to pass it.
        for (int k = 0; k < count; ++k)
            names << QStringLiteral("many");
        UserWaveFileGenerator g;
        QString path = outPath();
        QCOMPARE(g.generate(PS::User, names, path, pastLimit), written);
        QCOMPARE(QFile::exists(path), written);
    }
};

BRIMLET_TEST_MAIN(TstWaveFileGenerator)
#include "tst_wavefilegenerator.moc"
