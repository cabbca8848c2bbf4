/*
 * Runs WaveDataGenerator::execute() on small wave sets and checks its three outputs: the image
 * wavedata.bin, a C source with addresses and sizes, and a list of the fill inserted before waves.
 * addWave() writes the input pair and returns the parameter path, run() passes such paths on, and
 * the tests read the outputs back. The bank offset comes from a global: initTestCase() points
 * Settings::s_current at m_settings, and init() resets the offset to 0 before each test or data
 * row. Inputs and outputs share one temporary folder, so files of earlier tests are still there
 * when a later one starts.
 */
#include "HeavyProcessMessenger.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "Settings.h"
#include "WaveDataGenerator.h"

#include "DirectoryManager.h"
#include "FileSizeLimit.h"
#include "ToneFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

namespace {

using nuv::test::tone::readAll;

// 37 is odd, so 256 bytes in a row are all different and a shifted or swapped copy shows. The seed
// moves the start: seed 1 begins 11, 48 and seed 2 begins 22, 59.
QByteArray bytes(int n, int seed = 1)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 37 + seed * 11) & 0xFF);
    return b;
}

} // namespace

class TstWaveDataGenerator : public QObject
{
    Q_OBJECT
    Settings m_settings{QString(), false};
    QTemporaryDir m_dir;

    // A WAVEPARAM file of that format and its wave data file.
    QString addWave(const QString &name, const QString &format, const QByteArray &data,
                    bool writeData = true)
    {
        PsDataContainer c(PS::WAVEPARAM);
        c.unlock();
        c.setData(format, 4, {}, 0, false);
        // The generator is handed only this path and finds the data file by base name and format
        // suffix, so both file names must be built from the same name.
        const QString path = m_dir.filePath(QStringLiteral("param/")
                                            + PsDataContainer::baseNameToFileName(PS::WAVEPARAM, name));
        c.save(path);
        if (writeData) {
            QFile f(m_dir.filePath(PsDataContainer::baseNameToFileName(
                    PS::WAVEDATA, name + WaveDataInfo::create(format)->suffix())));
            f.open(QIODevice::WriteOnly);
            f.write(data);
        }
        return path;
    }

    void setOffset(const QString &hex)
    {
        m_settings.m_values[QStringLiteral("WaveDataOffsetAdr")] = hex;
    }

    QString image() const { return m_dir.filePath(QStringLiteral("wavedata.bin")); }
    QString source() const { return m_dir.filePath(QStringLiteral("wave.c")); }
    QString list() const { return m_dir.filePath(QStringLiteral("fill.txt")); }

    void run(const QStringList &files, HeavyProcessMessenger *m = nullptr)
    {
        WaveDataGenerator::execute(files, m_dir.path(), m_dir.path(), source(), list(), m);
    }

    // Tests compare this list before and after a run instead of expecting it to be empty, so a
    // folder that was already there does no harm.
    QStringList workDirs() const
    {
        return nuv::lodge::etc::DirectoryManager::getTemporaryDirectory().entryList(
                {QStringLiteral("*_WaveOut_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::s_current = &m_settings;
        PsItemStringTable::s_instance.initialize();
    }
    void cleanupTestCase() { Settings::s_current = nullptr; }
    void init() { setOffset(QStringLiteral("0")); }

    void emptyList()
    {
        QFile old(image());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        HeavyProcessMessenger m;
        QSignalSpy progress(&m, &HeavyProcessMessenger::progressSignal);
        const QStringList before = workDirs();
        run({}, &m);
        QCOMPARE(QFileInfo(image()).size(), 0);
        QCOMPARE(QFileInfo(list()).size(), 0);
        QVERIFY(!readAll(source()).contains("info_address"));
        QCOMPARE(workDirs(), before);
        // With no wave there is no intermediate report, only the closing 1.0.
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0).at(0).toDouble(), 1.0);
    }

    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray odd("\x01\x02\x03\x04\x05", 5);
        QTest::newRow("PCM swaps, odd byte dropped")
                << "PCM" << "p1" << odd << QByteArray("\x02\x01\x04\x03", 4);
        // The two bytes of a pair trade their lowest bit: 01 02 becomes 00 03 and FE FF becomes FF
        // FE; the fifth byte has no partner and is dropped. The explicit length is needed because
        // the result begins with a zero byte, at which a C string would end.
        QTest::newRow("EDPCM exchanges bit 0")
                << "EDPCM" << "e1" << QByteArray("\x01\x02\xFE\xFF\x05", 5)
                << QByteArray("\x00\x03\xFF\xFE", 4);
        QTest::newRow("Store as read") << "Store" << "s1" << odd << odd;
        QTest::newRow("Lossless as read") << "Lossless" << "l1" << odd << odd;
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        run({addWave(name, format, data)});
        QCOMPARE(readAll(image()), expected);
        const QString src = QString::fromUtf8(readAll(source()));
        QVERIFY2(src.contains(QStringLiteral("0, // info_address[0]")), qPrintable(src));
        // The recorded size is the converted one: 4 for the 5-byte PCM input.
        QVERIFY2(src.contains(QStringLiteral("%1, // info_size[0]").arg(expected.size())),
                 qPrintable(src));
        QCOMPARE(readAll(list()), QByteArray());
    }

    // The second wave starts after a 5-byte first one: Lossless aligns to 512 unless
    // its base name is "NA".
    void alignment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fill");
        QTest::newRow("aligned") << "lw" << 507;
        QTest::newRow("NA") << "NA" << 0;
    }
    void alignment()
    {
        QFETCH(QString, name);
        QFETCH(int, fill);
        const QByteArray second = bytes(10);
        run({addWave(QStringLiteral("first"), QStringLiteral("Store"), bytes(5)),
             addWave(name, QStringLiteral("Lossless"), second)});
        const QByteArray img = readAll(image());
        // Aligned, 5 + 507 puts the second wave at 512 and the image is 522 bytes long; with NA it
        // starts at 5 and the image has 15 bytes.
        QCOMPARE(img.size(), 5 + fill + 10);
        QCOMPARE(img.mid(5, fill), QByteArray(fill, char(0xFF)));
        QCOMPARE(img.mid(5 + fill), second);
        QCOMPARE(QString::fromUtf8(readAll(list())),
                 fill ? QStringLiteral("%1\tbyLossless\t%2\n").arg(name).arg(fill) : QString());
        const QString src = QString::fromUtf8(readAll(source()));
        // The index counts within a wave, so the first wave has an info_address[0] too; the number
        // tells them apart, 0 for the first and 512 or 5 for the second.
        QVERIFY(src.contains(QStringLiteral("%1, // info_address[0]").arg(5 + fill)));
    }

    // With the offset just below a bank boundary, the boundary lies near the image start.
    void bank_data()
    {
        // Banks are 0x4000000 bytes, so offset 0x3FFFE00 leaves 0x200 = 512 up to the boundary. A
        // wave that would end on or past it is moved behind it: 412 + 100 = 512, so the wave goes
        // to 412 + 108 = 520, 8 past the boundary. With 99 bytes it ends at 511 and stays.
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<int>("secondSize");
        QTest::addColumn<int>("fill");
        // Boundary at image position 512; the first wave ends at 412.
        QTest::newRow("ends on the boundary") << "3FFFE00" << "Store" << 412 << 100 << 108;
        // Lossless starts a full 512 bytes past the boundary: 412 + 612 = 1024. The whole gap is
        // one byBank entry, without a separate byLossless line.
        QTest::newRow("lossless lead-in") << "3FFFE00" << "Lossless" << 412 << 100 << 612;
        QTest::newRow("ends before it") << "3FFFE00" << "Store" << 412 << 99 << 0;
        QTest::newRow("zero length never moves") << "3FFFE00" << "Store" << 511 << 0 << 0;
        QTest::newRow("offset 0x100 far away") << "100" << "Store" << 412 << 100 << 0;
    }
    void bank()
    {
        QFETCH(QString, offset);
        QFETCH(QString, format);
        QFETCH(int, firstSize);
        QFETCH(int, secondSize);
        QFETCH(int, fill);
        setOffset(offset);
        // The name goes into file names and into the list, so each row gets its own, with the
        // spaces taken out.
        const QString name = QStringLiteral("b%1").arg(QTest::currentDataTag()).remove(' ');
        run({addWave(QStringLiteral("a"), QStringLiteral("Store"), bytes(firstSize)),
             addWave(name, format, bytes(secondSize, 2))});
        const QByteArray img = readAll(image());
        QCOMPARE(img.size(), firstSize + fill + secondSize);
        QCOMPARE(img.mid(firstSize, fill), QByteArray(fill, char(0xFF)));
        QCOMPARE(img.mid(firstSize + fill), bytes(secondSize, 2));
        QCOMPARE(QString::fromUtf8(readAll(list())),
                 fill ? QStringLiteral("%1\tbyBank\t%2\n").arg(name).arg(fill) : QString());
        const QString src = QString::fromUtf8(readAll(source()));
        QVERIFY2(src.contains(QStringLiteral("%1, // info_address[0]").arg(firstSize + fill)),
                 qPrintable(src));
    }

    void bankHelpers()
    {
        setOffset(QStringLiteral("100"));
        QCOMPARE(WaveDataGenerator::getWaveDataOffsetAdr(), 0x100u);
        // Positions are relative to the image: the first bank ends 0x100 bytes sooner because the
        // image itself begins at 0x100.
        QCOMPARE(WaveDataGenerator::nextBankStartAddress(0), 0x4000000ull - 0x100);
        // An end exactly on the boundary already counts as the next bank, one less does not; the
        // 100 and 99 byte rows of bank() meet the same limit.
        QVERIFY(!WaveDataGenerator::isSameBank(0, 0x4000000 - 0x100));
        QVERIFY(WaveDataGenerator::isSameBank(0, 0x4000000 - 0x101));
        QCOMPARE(WaveDataGenerator::currentBankNumber(0x8000000), 2u);
        setOffset(QStringLiteral("C000000"));
        QCOMPARE(WaveDataGenerator::getWaveDataOffsetBank(), 3u);
        // Text that is no hex number, or a number that needs more than 32 bits such as
        // 0x100000000, counts as offset 0.
        setOffset(QStringLiteral("zz"));
        QCOMPARE(WaveDataGenerator::getWaveDataOffsetAdr(), 0u);
        setOffset(QStringLiteral("100000000"));
        QCOMPARE(WaveDataGenerator::getWaveDataOffsetAdr(), 0u);
    }

    // The working folder is made only inside the private temporary folder: one planted
    // as a link in its place is refused, and nothing lands where it points.
    void workingFolderRefusesAPlantedLink()
    {
        QTemporaryDir runtime;
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        // An empty variable and an unset one look alike in previous, so wasSet decides between
        // restoring and removing.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Asked for after the variable is changed, so that it names a path inside runtime. Nothing
        // may exist there yet, as QFile::link() fails on a taken name.
        const QString privateTemp
                = nuv::lodge::etc::DirectoryManager::getTemporaryDirectory().absolutePath();
        QCOMPARE(QFileInfo(privateTemp).path(), runtime.path());
        QVERIFY(QFile::link(elsewhere, privateTemp));
        bool refused = false;
        try {
            run({});
        } catch (QFileDevice::FileError) {
            refused = true;
        }
        if (wasSet)
            qputenv("XDG_RUNTIME_DIR", previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(refused);
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    void missingInputs()
    {
        // An unreadable parameter set is a plain wave; a missing data file is empty.
        const QString missing = m_dir.filePath(QStringLiteral("gone.waveparam"));
        QFile data(m_dir.filePath(QStringLiteral("gone.wavedata")));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("\x01\x02\x03", 3);
        data.close();
        // gone has data but no parameter file, so its data file name carries no format suffix and
        // its three bytes stay unswapped, the odd one included. nodata is the reverse: size 0 at
        // address 3, yet still with its own entry in the source.
        run({missing, addWave(QStringLiteral("nodata"), QStringLiteral("PCM"), {}, false)});
        QCOMPARE(readAll(image()), QByteArray("\x01\x02\x03", 3));
        const QString src = QString::fromUtf8(readAll(source()));
        QCOMPARE(src.count(QStringLiteral("info_size[0]")), 2);
        QVERIFY(src.contains(QStringLiteral("3, // info_address[0]")));
    }

    void progress()
    {
        HeavyProcessMessenger m;
        QSignalSpy spy(&m, &HeavyProcessMessenger::progressSignal);
        const QStringList before = workDirs();
        run({addWave(QStringLiteral("a"), QStringLiteral("Store"), bytes(4)),
             addWave(QStringLiteral("b"), QStringLiteral("Store"), bytes(4))},
            &m);
        QList<double> values;
        for (const auto &args : spy)
            values << args.at(0).toDouble();
        // Index over count for the two waves, 0/2 and 1/2, then the closing 1.0.
        QCOMPARE(values, (QList<double>{0.0, 0.5, 1.0}));
        QCOMPARE(workDirs(), before);
    }

    // An output cut short throws and leaves the file there whole.
    void cutOutputKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("waveSize");
        QTest::addColumn<int>("code");
        // The code column holds the int thrown; 0 stands for a thrown QString, and thrown stays -1
        // if there is no exception. A 3000-byte wave makes the image the largest output, a 4-byte
        // one the C source.
        QTest::newRow("image") << image() << 3000 << 1;
        QTest::newRow("C source") << source() << 4 << 0;
    }
    void cutOutputKeepsTheOldFile()
    {
        QFETCH(QString, output);
        QFETCH(int, waveSize);
        QFETCH(int, code);
        const QStringList files {addWave(QStringLiteral("cut"), QStringLiteral("Store"),
                                         bytes(waveSize))};
        run(files);
        const QByteArray whole = readAll(output);
        const qint64 limitSize = whole.size() / 2;
        // Only the chosen output may reach the limit, otherwise the exception could come from
        // another file.
        for (const QString &other : {image(), source(), list()})
            QVERIFY(other == output || QFileInfo(other).size() < limitSize);
        int thrown = -1;
        {
            // The enclosing block confines the limit to the second run, so the comparisons below
            // happen without it.
            const nuv::test::FileSizeLimit limit {rlim_t(limitSize)};
            QVERIFY(limit.isSet());
            try {
                run(files);
            } catch (int c) {
                thrown = c;
            } catch (const QString &) {
                thrown = 0;
            }
        }
        QCOMPARE(thrown, code);
        QCOMPARE(readAll(output), whole);
    }

    // A link planted at an output's name is replaced, and what it points at stays.
    void plantedLinksAreReplaced()
    {
        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        QFile target(outside);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.write("outside");
        target.close();
        for (const QString &output : {image(), source(), list()}) {
            QFile::remove(output);
            QVERIFY(QFile::link(outside, output));
        }
        // Chosen so that the fill list gets a line too: 412 + 100 reaches the boundary at 512, so
        // 108 bytes of fill are inserted and the image has 412 + 108 + 100 = 620 bytes. At offset
        // 0 the list would stay empty and its link would be tested without content.
        setOffset(QStringLiteral("3FFFE00"));
        run({addWave(QStringLiteral("la"), QStringLiteral("Store"), bytes(412)),
             addWave(QStringLiteral("lb"), QStringLiteral("Store"), bytes(100))});
        for (const QString &output : {image(), source(), list()})
            QVERIFY2(!QFileInfo(output).isSymLink(), qPrintable(output));
        QCOMPARE(QFileInfo(image()).size(), 620);
        QCOMPARE(readAll(list()), QByteArray("lb\tbyBank\t108\n"));
        QCOMPARE(readAll(outside), QByteArray("outside"));
    }

    // An empty wave list leaves the bad output path as the cause of failure: 1 for the image, 3
    // for the fill list. QFAIL records the failure and returns, so a call that does not throw ends
    // the test there.
    void codes()
    {
        try {
            WaveDataGenerator::execute({}, m_dir.path(), m_dir.filePath(QStringLiteral("no/such")),
                                       source(), list(), nullptr);
            QFAIL("no throw");
        } catch (int code) {
            QCOMPARE(code, 1);
        }
        try {
            WaveDataGenerator::execute({}, m_dir.path(), m_dir.path(), source(),
                                       m_dir.filePath(QStringLiteral("no/such/list")), nullptr);
            QFAIL("no throw");
        } catch (int code) {
            QCOMPARE(code, 3);
        }
    }
};

BRIMLET_TEST_MAIN(TstWaveDataGenerator)
#include "tst_wavedatagenerator.moc"
