/*
 * Tests how a package archive is loaded, saved, read and measured, down to the zip reader beneath
 * it. Archives are built in one temporary directory, by writeZip from hand-made control text or by
 * save(), and then loaded into a PackageFile whose slots, return codes and sizes are compared. The
 * tests for bad input go further: they read a finished archive back as bytes, alter header fields
 * at fixed offsets, write it again and expect a refusal. Besides the directory, the tests touch
 * two process-wide things, the umask and the counter of inflated bytes, so they restore the first
 * and compare the second by difference.
 */
#include "PackageFile.h"
#include "ZipFixtures.h"
#include "ZipHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include "TestMain.h"

using nuv::lodge::etc::ZipHandler;
using nuv::lodge::file::PackageFile;
using nuv::lodge::file::PackageFileDataCategory;
using nuv::lodge::file::PackageFileElement;
using nuv::test::memberRecord;
using nuv::test::putLe32;
using nuv::test::writeZip;
using Member = nuv::test::ZipMember;

namespace {

// Ends the last line with a line feed too, so a caller can append further category lines directly
// to the result.
QByteArray control(const QStringList &lines)
{
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Gives the three opening lines that load() needs before any category line. With the default model
// they take 35 + 10 + 16 = 61 bytes, which the row at the size cap subtracts through
// header().size().
QByteArray header(const QString &model = QStringLiteral("QJ-7T"))
{
    return control({QStringLiteral("KAVRO NUV QUILLOMATIC PACKAGE FILE"), QStringLiteral("VERSION:1"),
                    QStringLiteral("MODELNAME:") + model});
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. Comparing against non-empty bytes tells them apart.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Must return void, because a failing QVERIFY leaves its function with a plain return. That return
// ends only this helper: the failure is recorded, but the calling test runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    // WriteOnly truncates, so a shorter text fully replaces a longer old one. The destructor of f
    // flushes and closes the file before the caller reads it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Member names of an archive in stored order, with their DOS date fields.
QList<QPair<QString, unsigned long>> listMembers(const QString &path)
{
    QList<QPair<QString, unsigned long>> list;
    unzFile unzip = unzOpen(QFile::encodeName(path).constData());
    // A file that does not open as a zip gives an empty list, which fails the comparison of names
    // in the caller.
    if (!unzip)
        return list;
    // Stepping past the last entry returns a code other than UNZ_OK, which ends the loop. A real
    // error ends it as well and shows as a shorter list.
    for (int r = unzGoToFirstFile(unzip); r == UNZ_OK; r = unzGoToNextFile(unzip)) {
        unz_file_info info;
        char name[600];
        unzGetCurrentFileInfo(unzip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        list.append({QString::fromUtf8(name), info.dosDate});
    }
    unzClose(unzip);
    return list;
}

// Offset of the first central directory record.
int centralRecord(const QByteArray &zip)
{
    // Searches from the front for the four-byte signature that opens a central directory record,
    // and gives -1 when there is none. Callers add the field offsets of that record to the result.
    return zip.indexOf(QByteArray("PK\x01\x02", 4));
}

// How much the peak resident size grows while `work` runs, in KiB, or -1. Measured in a
// child of its own: its peak starts at what it holds when forked, so no earlier peak of
// this process can hide the growth.
long peakGrowthKiB(const std::function<void()> &work)
{
    // The child sends its figure back through this pipe, because memory it writes after the fork
    // is not seen by the parent.
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::close(fds[0]);
        // Taken right before the work, so that only growth caused by the work is counted.
        rusage before = {};
        ::getrusage(RUSAGE_SELF, &before);
        // Whatever the work changes stays in the child. Checks on its results therefore belong in
        // the parent, before or after this call.
        work();
        rusage after = {};
        ::getrusage(RUSAGE_SELF, &after);
        // Linux gives ru_maxrss in KiB, so the difference needs no conversion.
        const long growth = after.ru_maxrss - before.ru_maxrss;
        // _exit leaves without running destructors or exit handlers. A normal exit could run
        // cleanup that belongs to the parent, and a return would carry on the test in two
        // processes.
        const bool sent = ::write(fds[1], &growth, sizeof growth) == ssize_t(sizeof growth);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent has closed its own write end by now. If the child dies before writing, the pipe
    // has no writer left, read returns 0 instead of blocking, and the result stays -1.
    long growth = -1;
    if (::read(fds[0], &growth, sizeof growth) != ssize_t(sizeof growth))
        growth = -1;
    ::close(fds[0]);
    // Waiting collects the child, so no zombie remains, and shows how it ended.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A figure counts only if the child exited normally with code 0. A crash during the work gives
    // -1, which the caller must test before comparing against a limit.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}

} // namespace

// QtTest finds the private slots through the meta-object and fills the rows of a test from the
// slot of the same name ending in _data. All tests write into the same m_dir, so files of an
// earlier test or row are still there. A test must therefore remove or overwrite the names it
// uses.
class TestPackageFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test and each data row. If the check fails, the test itself is
    // not run.
    void init() { QVERIFY(m_dir.isValid()); }

    void controlLineFormat();
    void createInitialData();
    void roundTripKeepsNamesOrderAndDates();
    void loadFailures_data();
    void loadFailures();
    void loadCategoryLines();
    void savingOverItsOwnFile();
    void saveFailsAndKeepsOldFile_data();
    void saveFailsAndKeepsOldFile();
    void saveKeepsTheModeOfWhatItReplaces_data();
    void saveKeepsTheModeOfWhatItReplaces();
    void getDataCodes();
    void sizesFromZip();
    void isEmptyAndLocalFiles();

    void zipOneCases();
    void zipRefusesForgedSize();
    void announcedSizeIsNeverAllocated_data();
    void announcedSizeIsNeverAllocated();
    void membersReadAcrossChunksAndUnderTheirCap();
    void membersSharingDataRefusedUnread();
    void wholePackageBound_data();
    void wholePackageBound();
    void mutatedPackageNeverCrashes();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A save's work files are hidden ".tmp" files beside the destination.
    QStringList leftovers() const
    {
        // The Hidden flag is needed because a name starting with a dot is otherwise left out of
        // the listing, and a forgotten work file would go unnoticed.
        return QDir(m_dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
    }
    QString makeFixture();

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Covers one category line in both directions. After the category name each slot takes two fields,
// the member name and the display name as hex of its bytes.
void TestPackageFile::controlLineFormat()
{
    PackageFileDataCategory phrase;
    phrase.name = QStringLiteral("PHRASE");
    PackageFileElement a;
    a.archiveFileName = QStringLiteral("0.ZPH");
    a.displayFileName = QStringLiteral("A.ZPH");
    PackageFileElement b;
    // Named 7 but put in slot 2 below. The expected line has 2.ZPH, so the written name comes from
    // the slot number and keeps only the extension.
    b.archiveFileName = QStringLiteral("7.ZPH");
    b.displayFileName = QStringLiteral("B.ZPH");
    phrase.assign(0, a);
    phrase.assign(2, b);
    // A.ZPH becomes 41 2e 5a 50 48. Slot 1 was never assigned and gives two empty fields, hence
    // the three colons in a row between the slots 0 and 2.
    QCOMPARE(phrase.toString(), QStringLiteral("PHRASE:0.ZPH:412e5a5048:::2.ZPH:422e5a5048"));

    PackageFileElement local;
    // For a local file the extension comes from its path: slot 3 with "Song 1.ZSQ" is stored as
    // 3.ZSQ.
    local.inArchive = false;
    local.localFilePath = QStringLiteral("/x/Song 1.ZSQ");
    phrase.assign(3, local);
    QCOMPARE(phrase.getFileNameForArchive(3), QStringLiteral("3.ZSQ"));
    // Without an extension the dot is still written, giving "10.".
    local.localFilePath = QStringLiteral("/x/nodot");
    phrase.assign(10, local);
    QCOMPARE(phrase.getFileNameForArchive(10), QStringLiteral("10."));
    // Slot 11 lies past the last assigned one and gives an empty name rather than failing.
    QCOMPARE(phrase.getFileNameForArchive(11), QString());

    PackageFileDataCategory parsed;
    // Six fields follow the name, so three slots result. Hex digits are read in either case, and
    // characters that are not hex are passed over: 42zz2e gives the bytes 42 2e, which is "B.".
    QVERIFY(parsed.fromString(QStringLiteral("PHRASE:0.ZPH:412E5a5048:::2.ZPH:42zz2e")));
    QCOMPARE(parsed.elements.size(), 3);
    QCOMPARE(parsed.elements.at(0).displayFileName, QStringLiteral("A.ZPH"));
    QCOMPARE(parsed.elements.at(1).archiveFileName, QString());
    QCOMPARE(parsed.elements.at(2).displayFileName, QStringLiteral("B."));
    // One field after the name leaves a slot without its display name, so the line is refused. The
    // three slots parsed before must survive the refusal.
    QVERIFY(!parsed.fromString(QStringLiteral("PHRASE:0.ZPH")));
    QCOMPARE(parsed.elements.size(), 3);
}

void TestPackageFile::createInitialData()
{
    // A category asked for with 0 slots is not created at all, so only PHRASE remains.
    const PackageFile package = PackageFile::createInitialData(
            {{QStringLiteral("PHRASE"), 3}, {QStringLiteral("SONG"), 0}}, QStringLiteral("QJ-7T"));
    QCOMPARE(package.categories.keys(), QStringList {QStringLiteral("PHRASE")});
    // Three empty slots give two empty fields each, so six colons follow the name.
    QCOMPARE(package.categories.value(QStringLiteral("PHRASE")).toString(),
             QStringLiteral("PHRASE::::::"));
    // Having slots does not make a package non-empty; none of them holds a file yet.
    QVERIFY(package.isEmpty());
    QVERIFY(package.filePath.isEmpty());
}

// Saves three local files, looks at the raw archive, then loads it into a second object. The
// inputs include a non-ASCII name, an empty file and a model name with trailing blanks, which must
// all come back as they were.
void TestPackageFile::roundTripKeepsNamesOrderAndDates()
{
    writeFile(path(QStringLiteral("x.ZPH")), "phrase-bytes");
    writeFile(path(QStringLiteral("Grüße.ZSQ")), "song");
    writeFile(path(QStringLiteral("a.ZAR")), QByteArray());
    PackageFile package = PackageFile::createInitialData(
            {{QStringLiteral("SONG"), 2}, {QStringLiteral("PHRASE"), 12},
             {QStringLiteral("ARPEGGIO"), 1}},
            QStringLiteral("QJ-7T   "));
    package.setLocalFileData(QStringLiteral("PHRASE"), 10, path(QStringLiteral("x.ZPH")));
    package.setLocalFileData(QStringLiteral("SONG"), 1, path(QStringLiteral("Grüße.ZSQ")));
    package.setLocalFileData(QStringLiteral("ARPEGGIO"), 0, path(QStringLiteral("a.ZAR")));
    QVERIFY(!package.isEmpty());
    const QString zpk = path(QStringLiteral("p.ZPK"));
    QVERIFY(package.save(zpk));
    // Saving does not tie the package to the file just written; filePath remains empty.
    QVERIFY(package.filePath.isEmpty());

    const auto members = listMembers(zpk);
    QStringList names;
    for (const auto &m : members) {
        names << m.first;
        // Each member carries the same fixed date, so the time of saving does not get into the
        // archive.
        QCOMPARE(m.second, 0x00200000ul);
    }
    // The control file comes first, then the members by category in sorted order: ARPEGGIO,
    // PHRASE, SONG. The order in which the categories were requested or filled plays no part.
    QCOMPARE(names, (QStringList {"package.dat", "0.ZAR", "10.ZPH", "1.ZSQ"}));

    PackageFile loaded;
    QVERIFY(loaded.load(zpk));
    QCOMPARE(loaded.modelName, QStringLiteral("QJ-7T   "));
    // The trailing blanks are kept in modelName, yet matching ignores blanks at both ends.
    QVERIFY(loaded.isModelMatched(QStringLiteral(" QJ-7T")));
    QCOMPARE(loaded.getDisplayFileName(QStringLiteral("SONG"), 1), QStringLiteral("Grüße.ZSQ"));
    QByteArray data;
    QCOMPARE(loaded.getData(QStringLiteral("PHRASE"), 10, data), 0);
    QCOMPARE(data, QByteArray("phrase-bytes"));
    // An empty member is a success with no bytes. Code 0 with empty data must not be taken for a
    // missing slot, which gives 1.
    QCOMPARE(loaded.getData(QStringLiteral("ARPEGGIO"), 0, data), 0);
    QVERIFY(data.isEmpty());
    // Loading and writing again must give the same control text, although one package holds local
    // files and the other archive members.
    QCOMPARE(loaded.getControlFileByteArray(), package.getControlFileByteArray());
}

// Each row gives the name and text of the single member in the archive, and whether load() must
// accept it. No row supplies the files its category lines name, so the accepted rows also show
// that loading does not require those members to exist.
void TestPackageFile::loadFailures_data()
{
    QTest::addColumn<QByteArray>("controlName");
    QTest::addColumn<QByteArray>("controlText");
    QTest::addColumn<bool>("ok");
    const QByteArray magic("KAVRO NUV QUILLOMATIC PACKAGE FILE\n");
    QTest::newRow("no package.dat") << QByteArray("other.dat") << header() << false;
    QTest::newRow("empty package.dat") << QByteArray("package.dat") << QByteArray() << false;
    // The control file is found whatever the letter case of its name.
    QTest::newRow("upper-case member name") << QByteArray("PACKAGE.DAT") << header() << true;
    QTest::newRow("version 2") << QByteArray("package.dat")
                               << magic + "VERSION:2\nMODELNAME:QJ-7T\n" << false;
    QTest::newRow("blank after colon") << QByteArray("package.dat")
                                       << magic + "VERSION: 1\nMODELNAME:QJ-7T\n" << false;
    QTest::newRow("third version field") << QByteArray("package.dat")
                                         << magic + "VERSION:1:0\nMODELNAME:QJ-7T\n" << false;
    QTest::newRow("empty model") << QByteArray("package.dat")
                                 << magic + "VERSION:1\nMODELNAME:\n" << false;
    QTest::newRow("model with colon") << QByteArray("package.dat")
                                      << magic + "VERSION:1\nMODELNAME:QJ:7T\n" << false;
    QTest::newRow("wrong magic") << QByteArray("package.dat")
                                 << QByteArray("KAVRO PACKAGE\nVERSION:1\nMODELNAME:QJ\n") << false;
    QTest::newRow("two lines") << QByteArray("package.dat") << magic + "VERSION:1\n" << false;
    // Carriage returns before the line feeds must not become part of the version or model, since
    // loadFailures compares the model exactly.
    QTest::newRow("CR LF") << QByteArray("package.dat")
                           << QByteArray("KAVRO NUV QUILLOMATIC PACKAGE FILE\r\nVERSION:1\r\n"
                                         "MODELNAME:QJ-7T\r\nSONG:0.ZSQ:61\r\n")
                           << true;

    // Inputs that would grow without bound: refused as no package.
    const QByteArray longName = "SONG:0.ZSQ:" + QByteArray(PackageFile::MaxControlFileSize, '6');
    QTest::newRow("control file over the cap")
            << QByteArray("package.dat") << header() + longName + "\n" << false;
    // The text is cut so that the header, the shortened line and its line feed add up to exactly
    // MaxControlFileSize, the largest size still accepted.
    QTest::newRow("control file at the cap")
            << QByteArray("package.dat")
            << header() + longName.left(PackageFile::MaxControlFileSize - header().size() - 1) + "\n"
            << true;
    // Twenty colons make twenty empty fields, which are 10 slots. The next row has 22 colons, so
    // 11 slots, and is refused.
    QTest::newRow("slots of every area") << QByteArray("package.dat")
                                         << header() + "SONG" + QByteArray(20, ':') + "\n" << true;
    QTest::newRow("a slot beyond the areas")
            << QByteArray("package.dat") << header() + "SONG" + QByteArray(22, ':') + "\n" << false;
    // A model the program does not know must not lift the limit on slots: 11 are refused here too.
    QTest::newRow("unknown model, beyond every model's areas")
            << QByteArray("package.dat")
            << header(QStringLiteral("QJ-99")) + "SONG" + QByteArray(22, ':') + "\n" << false;
    QTest::newRow("slots in a category without areas")
            << QByteArray("package.dat") << header() + "SPEC:0.ZST:61\n" << false;
    // The names 0.ZSQ and 0.zsq differ only in letter case, and since members are looked up
    // without regard to case they mean the same one.
    QTest::newRow("one member named twice")
            << QByteArray("package.dat") << header() + "SONG:0.ZSQ:61:0.zsq:62\n" << false;
    QTest::newRow("one member named by two categories")
            << QByteArray("package.dat") << header() + "PHRASE:0.ZSQ:61\nSONG:0.ZSQ:62\n" << false;
}

void TestPackageFile::loadFailures()
{
    QFETCH(QByteArray, controlName);
    QFETCH(QByteArray, controlText);
    QFETCH(bool, ok);
    const QString zpk = path(QStringLiteral("f.ZPK"));
    QFile::remove(zpk);
    QVERIFY(writeZip(zpk, {{controlName, controlText}}));
    // Starts from a filled package, so that a failed load which cleared or half replaced it would
    // show.
    PackageFile package = PackageFile::createInitialData({{QStringLiteral("DRUM"), 1}},
                                                         QStringLiteral("Before"));
    QCOMPARE(package.load(zpk), ok);
    if (ok) {
        QCOMPARE(package.modelName, QStringLiteral("QJ-7T"));
        // The accepted rows stop here; the checks below expect the package to be as it was before
        // loading.
        return;
    }
    QCOMPARE(package.modelName, QStringLiteral("Before"));
    QCOMPARE(package.categories.keys(), QStringList {QStringLiteral("DRUM")});

    // Not a zip at all.
    writeFile(zpk, "just text");
    QVERIFY(!package.load(zpk));
    QVERIFY(!package.load(path(QStringLiteral("missing.ZPK"))));
}

void TestPackageFile::loadCategoryLines()
{
    const QString zpk = path(QStringLiteral("c.ZPK"));
    QFile::remove(zpk);
    QByteArray text = header();
    // The DRUM line has a single field after its name, so its only slot is incomplete. PHRASE
    // alone is valid and gives a category without slots. MELODY stands after the blank line and is
    // not read.
    text += "SONG:0.ZSQ:61\nSONG:1.ZSQ:62:2.ZSQ:63\nDRUM:0.ZDR\nPHRASE\n\nMELODY:0.ZTN:64\n";
    QVERIFY(writeZip(zpk, {{"package.dat", text}}));
    PackageFile package;
    QVERIFY(package.load(zpk));
    QCOMPARE(package.filePath, zpk);
    // The later SONG line wins, the even DRUM line is skipped, reading ends at the blank.
    QCOMPARE(package.categories.keys(), (QStringList {"PHRASE", "SONG"}));
    // The second SONG line replaces the first instead of adding to it: two slots, not three, and
    // slot 1 shows 63, the letter c.
    QCOMPARE(package.categories.value("SONG").elements.size(), 2);
    QCOMPARE(package.categories.value("SONG").elements.at(1).displayFileName, QStringLiteral("c"));
    QVERIFY(package.categories.value("PHRASE").elements.isEmpty());
}

// Builds the archive several tests start from: PHRASE with slots 0 and 2 filled and 1 empty, and
// SONG with slot 0. The members hold 300, 40 and 5 bytes, figures that other tests rely on, so
// changing them here means changing those too.
QString TestPackageFile::makeFixture()
{
    const QString zpk = path(QStringLiteral("fixture.ZPK"));
    QFile::remove(zpk);
    QByteArray text = header();
    text += "PHRASE:0.ZPH:612e5a5048:::2.ZPH:632e5a5048\nSONG:0.ZSQ:732e5a5351\n";
    // The result cannot be checked with QVERIFY here, as its plain return does not fit a function
    // returning QString. A failed write shows when a test loads the file.
    writeZip(zpk, {{"package.dat", text},
                   {"0.ZPH", QByteArray(300, 'a')},
                   {"2.ZPH", QByteArray(40, 'c')},
                   {"0.ZSQ", "song!"}});
    return zpk;
}

// The package still takes its old members from the file it is about to replace. They must be
// copied before the replacement happens, or the slots 0 and 2 and the song would be lost.
void TestPackageFile::savingOverItsOwnFile()
{
    const QString zpk = makeFixture();
    PackageFile package;
    QVERIFY(package.load(zpk));
    writeFile(path(QStringLiteral("new.ZPH")), "fresh");
    package.setLocalFileData(QStringLiteral("PHRASE"), 1, path(QStringLiteral("new.ZPH")));
    QVERIFY(package.save(zpk));
    // The replaced file must still be readable by others; a mode limited to the owner would fail
    // here.
    QVERIFY(QFileInfo(zpk).permissions() & QFile::ReadOther);

    PackageFile again;
    QVERIFY(again.load(zpk));
    QByteArray data;
    QCOMPARE(again.getData(QStringLiteral("PHRASE"), 0, data), 0);
    QCOMPARE(data, QByteArray(300, 'a'));
    QCOMPARE(again.getData(QStringLiteral("PHRASE"), 1, data), 0);
    QCOMPARE(data, QByteArray("fresh"));
    QCOMPARE(again.getData(QStringLiteral("PHRASE"), 2, data), 0);
    QCOMPARE(data, QByteArray(40, 'c'));
    QCOMPARE(again.getData(QStringLiteral("SONG"), 0, data), 0);
    QCOMPARE(data, QByteArray("song!"));
    QCOMPARE(leftovers(), QStringList());
}

// The number selects the case in the switch of saveFailsAndKeepsOldFile, so the two must be kept
// in step.
void TestPackageFile::saveFailsAndKeepsOldFile_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("member missing from the old package") << 0;
    QTest::newRow("unreadable local file") << 1;
    QTest::newRow("old package gone") << 2;
    QTest::newRow("destination folder missing") << 3;
    // A local file grown since it was added: the package written would not open.
    QTest::newRow("members past the bound in all") << 4;
}

void TestPackageFile::saveFailsAndKeepsOldFile()
{
    QFETCH(int, fault);
    const QString zpk = makeFixture();
    PackageFile package;
    QVERIFY(package.load(zpk));
    QString target = path(QStringLiteral("target.ZPK"));
    // Stands for an older file of the user at the destination. Its content shows later whether a
    // failed save touched it.
    writeFile(target, "previous");
    switch (fault) {
    case 0:
        // The control file names a member that the archive lacks.
        package.categories["SONG"].elements[0].archiveFileName = QStringLiteral("0.ZSQ");
        // The new archive holds the control file alone. The package in memory still refers to
        // members that are now gone, so copying them must fail.
        QVERIFY(writeZip(zpk, {{"package.dat", package.getControlFileByteArray()}}));
        break;
    case 1: {
        // A folder exists but cannot be read as a file.
        const QString folder = path(QStringLiteral("folder.ZPH"));
        QVERIFY(QDir().mkpath(folder));
        package.setLocalFileData(QStringLiteral("PHRASE"), 1, folder);
        break;
    }
    case 2:
        // Loading read only the control file into slots, so saving needs the old archive again for
        // the members.
        QVERIFY(QFile::remove(zpk));
        break;
    case 3:
        target = path(QStringLiteral("nowhere/target.ZPK"));
        break;
    case 4: {
        const QString song = path(QStringLiteral("large.ZSQ"));
        // The song takes MaxDataSize - 340 bytes. With the fixture's 300, 40 and 5 bytes the
        // members come to MaxDataSize + 5, just past the bound.
        writeFile(song, QByteArray(int(PackageFile::MaxDataSize) - 300 - 40, 's'));
        package.setLocalFileData(QStringLiteral("SONG"), 1, song);
        break;
    }
    }
    // Each fault must be reported by the return value, leave the target as it was and leave no
    // work file behind.
    QVERIFY(!package.save(target));
    if (fault != 3)
        QCOMPARE(readFile(target), QByteArray("previous"));
    QCOMPARE(leftovers(), QStringList());
}

void TestPackageFile::saveKeepsTheModeOfWhatItReplaces_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no file at the name
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("expected");
    // An existing file keeps its own mode whatever the umask is, which is why the second row pairs
    // 0640 with a mask of 077. A new file gets 0666 without the bits of the mask: 022 gives 0644
    // and 077 gives 0600.
    QTest::newRow("private package stays private") << 0600 << 022 << 0600;
    QTest::newRow("group-readable package") << 0640 << 077 << 0640;
    QTest::newRow("new package, umask 022") << -1 << 022 << 0644;
    QTest::newRow("new package, umask 077") << -1 << 077 << 0600;
}

void TestPackageFile::saveKeepsTheModeOfWhatItReplaces()
{
    QFETCH(int, oldMode);
    QFETCH(int, mask);
    QFETCH(int, expected);
    const QString target = path(QStringLiteral("mode.ZPK"));
    QFile::remove(target);
    if (oldMode >= 0) {
        writeFile(target, "previous");
        // The mode is set explicitly, because that of a freshly written file depends on the umask
        // of whoever runs the tests.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(oldMode)), 0);
    }
    PackageFile package = PackageFile::createInitialData({{QStringLiteral("SONG"), 1}},
                                                         QStringLiteral("QJ-7T"));
    // The umask belongs to the whole process. The result of save() is kept and checked only after
    // the old mask is back, since a failing check would return at once and leave the changed mask
    // to the tests that follow.
    const mode_t old = ::umask(mode_t(mask));
    const bool saved = package.save(target);
    ::umask(old);
    QVERIFY(saved);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask 0777 keeps the permission bits and drops the file type that st_mode also holds.
    QCOMPARE(int(info.st_mode & 0777), expected);
    QVERIFY(PackageFile().load(target));
    QCOMPARE(leftovers(), QStringList());
}

void TestPackageFile::getDataCodes()
{
    const QString zpk = makeFixture();
    PackageFile package;
    QVERIFY(package.load(zpk));
    QByteArray data;
    // Code 1 means that the slot names nothing: the category is absent, the slot is empty, or the
    // index is past the end.
    QCOMPARE(package.getData(QStringLiteral("DRUM"), 0, data), 1);
    QCOMPARE(package.getData(QStringLiteral("PHRASE"), 1, data), 1);
    QCOMPARE(package.getData(QStringLiteral("PHRASE"), 99, data), 1);
    package.categories["SONG"].elements[0].archiveFileName = QStringLiteral("9.ZSQ");
    // Code 2 means that the slot names a member but the archive has none of that name.
    QCOMPARE(package.getData(QStringLiteral("SONG"), 0, data), 2);
    package.categories["SONG"].elements[0].archiveFileName = QStringLiteral("0.zsq");
    // The lookup in the archive ignores letter case, so 0.zsq finds 0.ZSQ.
    QCOMPARE(package.getData(QStringLiteral("SONG"), 0, data), 0);
    QCOMPARE(data, QByteArray("song!"));

    package.setLocalFileData(QStringLiteral("SONG"), 0, zpk);
    // The slot was set while the file existed, and the file vanishes afterwards. The read then
    // reports 0 with empty data, and the old "x" must be cleared.
    QFile::rename(zpk, zpk + QStringLiteral(".gone"));
    data = "x";
    QCOMPARE(package.getData(QStringLiteral("SONG"), 0, data), 0);
    QVERIFY(data.isEmpty());
}

void TestPackageFile::sizesFromZip()
{
    const QString zpk = makeFixture();
    PackageFile package;
    QVERIFY(package.load(zpk));
    // All three named members are measured, but PHRASE slot 1 names none, and the result is
    // NotAllRead. A caller must not take that value to mean that no size was found.
    QCOMPARE(package.updateFileSizeInfoFromZip(), PackageFile::Sizes::NotAllRead);
    // value() returns a copy, so it has to be taken after the update. Binding a reference to its
    // member keeps that copy alive to the end of the function.
    const auto &phrase = package.categories.value("PHRASE").elements;
    QCOMPARE(phrase.at(0).fileSize, 300);
    QCOMPARE(phrase.at(1).fileSize, -1);
    QCOMPARE(phrase.at(2).fileSize, 40);
    QCOMPARE(package.categories.value("SONG").elements.at(0).fileSize, 5);
    package.filePath = path(QStringLiteral("missing.ZPK"));
    // A missing archive counts as NotAllRead too, not as Refused.
    QCOMPARE(package.updateFileSizeInfoFromZip(), PackageFile::Sizes::NotAllRead);
}

void TestPackageFile::isEmptyAndLocalFiles()
{
    PackageFile package = PackageFile::createInitialData({{QStringLiteral("SONG"), 2}},
                                                         QStringLiteral("M"));
    const QString empty = path(QStringLiteral("empty.ZSQ"));
    writeFile(empty, QByteArray());
    package.setLocalFileData(QStringLiteral("SONG"), 1, empty);
    // A local file of zero bytes still fills its slot.
    QVERIFY(!package.isEmpty());
    // For a local file the display name is its full path; the short name is only seen after saving
    // and loading.
    QCOMPARE(package.getDisplayFileName(QStringLiteral("SONG"), 1), empty);
    // A missing file resets an existing category's slot and creates no category.
    package.setLocalFileData(QStringLiteral("DRUM"), 0, path(QStringLiteral("none")));
    QVERIFY(!package.getCategoryData(QStringLiteral("DRUM")));
    package.setLocalFileData(QStringLiteral("MELODY"), 4, empty);
    // Setting slot 4 of an absent category creates it with the slots 0 to 4, so five in all.
    QCOMPARE(package.getCategoryData(QStringLiteral("MELODY"))->elements.size(), 5);
    // With the file gone, the clean-up must empty both slots that refer to it, SONG 1 and MELODY
    // 4, or the package would not count as empty.
    QFile::remove(empty);
    package.cleanInvalidLocalFile();
    QVERIFY(package.isEmpty());
    // An index past the end gives an element whose size is -1, the value for an unknown size,
    // instead of reading outside the list.
    QCOMPARE(package.getSamePosElement(&package, QStringLiteral("SONG"), 7).fileSize, -1);
}

// Covers unzipOne into memory and into a file. Error::Read stands for trouble with the archive or
// the member, Error::Write for trouble with the output.
void TestPackageFile::zipOneCases()
{
    const QString zip = path(QStringLiteral("z.zip"));
    QFile::remove(zip);
    // A second record of a name, its letter case aside, is never the one found.
    QVERIFY(writeZip(zip,
                     {{"Empty.bin", QByteArray()},
                      {"sub/inner.txt", "in"},
                      {"b.txt", "b"},
                      {"B.TXT", "second"}}));
    // Filled beforehand, so that success with an empty member shows as a cleared buffer.
    QByteArray data = "x";
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("EMPTY.BIN"), data), ZipHandler::Error::None);
    QVERIFY(data.isEmpty());
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("nope"), data), ZipHandler::Error::Read);
    QCOMPARE(ZipHandler::unzipOne(path(QStringLiteral("missing.zip")), QStringLiteral("b.txt"), data),
             ZipHandler::Error::Read);
    // The folder of the output does not exist, while the member itself is fine, so the failure is
    // one of writing.
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("b.txt"), path(QStringLiteral("no/dir/b"))),
             ZipHandler::Error::Write);
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("B.Txt"), path(QStringLiteral("b.out"))),
             ZipHandler::Error::None);
    // The content is that of b.txt, the first of the two matching records, and not "second".
    QCOMPARE(readFile(path(QStringLiteral("b.out"))), QByteArray("b"));
    // A link at the output name is replaced, its target left as it was.
    const QString outside = path(QStringLiteral("outside.txt"));
    const QString linked = path(QStringLiteral("linked.out"));
    QFile::remove(outside);
    QFile::remove(linked);
    writeFile(outside, "outside");
    QVERIFY(QFile::link(outside, linked));
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("b.txt"), linked), ZipHandler::Error::None);
    // Writing through the link would have changed outside.txt, so the name must now be a plain
    // file.
    QVERIFY(!QFileInfo(linked).isSymLink());
    QCOMPARE(readFile(linked), QByteArray("b"));
    QCOMPARE(readFile(outside), QByteArray("outside"));

    // A stored CRC that does not match its data.
    QByteArray bytes = readFile(zip);
    const int record = centralRecord(bytes);
    const int localB = bytes.indexOf("b.txt");
    QVERIFY(record > 0 && localB > 0);
    // The CRC is at offset 16 of a central record and at offset 14 of a local header. A local
    // header is 30 bytes long before its name, so stepping back 30 from the name reaches its
    // start.
    bytes[record + 16] = char(bytes[record + 16] ^ 0x55);
    bytes[localB - 30 + 14] = char(bytes[localB - 30 + 14] ^ 0x55);
    writeFile(zip, bytes);
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("Empty.bin"), data), ZipHandler::Error::Read);
}

void TestPackageFile::zipRefusesForgedSize()
{
    const QString zpk = makeFixture();
    QByteArray bytes = readFile(zpk);
    // The central record of package.dat declares 3 GiB.
    const int record = centralRecord(bytes);
    // The uncompressed size is at offset 24, lowest byte first. The bytes 00 00 00 C0 read as
    // 0xC0000000, which is 3 GiB and also more than a signed 32-bit int can hold.
    bytes[record + 24] = 0;
    bytes[record + 25] = 0;
    bytes[record + 26] = 0;
    bytes[record + 27] = char(0xC0);
    writeFile(zpk, bytes);
    PackageFile package;
    QVERIFY(!package.load(zpk));
    QByteArray data;
    // The direct read fails as well, which shows that the refusal comes from the zip reader and
    // not from parsing the control text.
    QCOMPARE(ZipHandler::unzipOne(zpk, QStringLiteral("package.dat"), data), ZipHandler::Error::Read);
}

void TestPackageFile::announcedSizeIsNeverAllocated_data()
{
    // The size is stored twice, in the central directory and in the local header. With both
    // altered they agree, so comparing one with the other cannot reveal the false size.
    QTest::addColumn<bool>("localHeaderToo");
    QTest::newRow("central directory announces 60 MB") << false;
    QTest::newRow("both headers announce 60 MB") << true;
}

// A few hundred bytes announcing a 60 MB member: reading it takes no memory of that size,
// the read fails (its data ends far short of what was announced), and the size the
// package view shows is none, not the announced one.
void TestPackageFile::announcedSizeIsNeverAllocated()
{
    QFETCH(bool, localHeaderToo);
    const quint32 announced = 60u * 1024u * 1024u;
    // The announced size must lie within the general cap. Otherwise the member would be refused
    // for its size alone and the test would prove nothing about memory.
    QVERIFY(announced <= ZipHandler::MaxMemberSize);
    const QString zpk = path(QStringLiteral("announced.ZPK"));
    QFile::remove(zpk);
    QVERIFY(writeZip(zpk,
                     {{"package.dat", header() + "PHRASE:0.ZPH:612e5a5048\n"},
                      {"0.ZPH", QByteArray(300, 'a')}}));
    QByteArray bytes = readFile(zpk);
    QVERIFY2(bytes.size() < 1000, qPrintable(QString::number(bytes.size())));
    const int central = memberRecord(bytes, "0.ZPH", true);
    QVERIFY(central > 0);
    // The uncompressed size is at offset 24 in the central record but at 22 in the local header.
    putLe32(bytes, central + 24, announced);
    if (localHeaderToo) {
        const int local = memberRecord(bytes, "0.ZPH", false);
        QVERIFY(local > 0);
        putLe32(bytes, local + 22, announced);
    }
    writeFile(zpk, bytes);

    QByteArray data = "before";
    QCOMPARE(ZipHandler::unzipOne(zpk, QStringLiteral("0.ZPH"), data), ZipHandler::Error::Read);
    // A failed read must leave the caller's buffer as it was and not hand over the 300 bytes that
    // did inflate.
    QCOMPARE(data, QByteArray("before"));
    PackageFile package;
    // Loading succeeds because only the record of 0.ZPH was altered; package.dat still reads
    // normally.
    QVERIFY(package.load(zpk));
    QCOMPARE(package.updateFileSizeInfoFromZip(), PackageFile::Sizes::NotAllRead);
    QCOMPARE(package.categories.value("PHRASE").elements.at(0).fileSize, -1);
    QCOMPARE(package.getData(QStringLiteral("PHRASE"), 0, data), int(ZipHandler::Error::Read));

    // The peak memory of the same reads stays far below the announced size.
    const long growth = peakGrowthKiB([&] {
        // These reads repeat the ones above in the child, where no check is made, as a failure
        // there would not reach the parent.
        QByteArray read;
        ZipHandler::unzipOne(zpk, QStringLiteral("0.ZPH"), read);
        PackageFile again;
        if (again.load(zpk)) {
            again.updateFileSizeInfoFromZip();
            again.getData(QStringLiteral("PHRASE"), 0, read);
        }
    });
    QVERIFY(growth >= 0);
    // The limit of 20 MiB leaves room for ordinary allocations but is a third of the 60 MiB that
    // trusting the header would take.
    QVERIFY2(growth < 20 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));
}

// A member larger than one read chunk comes whole; the cap the caller gives is the ceiling.
void TestPackageFile::membersReadAcrossChunksAndUnderTheirCap()
{
    QByteArray big;
    quint32 state = 12345;
    // Two and a half chunks, so the read needs two full chunks and a partial last one. Losing or
    // repeating a piece at a boundary would show in the comparison.
    for (int i = 0; i < 5 * ZipHandler::ReadChunkSize / 2; ++i) {
        // A simple generator with a fixed seed, wrapping at 32 bits, gives the same bytes on each
        // run. Unlike a repeated letter, they hardly compress and do not hide a misplaced chunk.
        state = state * 1103515245u + 12345u;
        big.append(char(state >> 24));
    }
    const QString zip = path(QStringLiteral("chunks.zip"));
    QFile::remove(zip);
    QVERIFY(writeZip(zip, {{"big.bin", big}, {"small.bin", QByteArray(300, 's')}}));
    QByteArray data;
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("big.bin"), data), ZipHandler::Error::None);
    QCOMPARE(data, big);
    // The cap is inclusive: 300 bytes pass with a cap of 300 and fail with 299, where the buffer
    // keeps its old content.
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("small.bin"), data, 300),
             ZipHandler::Error::None);
    QCOMPARE(data, QByteArray(300, 's'));
    data = "kept";
    QCOMPARE(ZipHandler::unzipOne(zip, QStringLiteral("small.bin"), data, 299),
             ZipHandler::Error::Read);
    QCOMPARE(data, QByteArray("kept"));

    nuv::lodge::etc::ZipArchive archive(zip);
    QVERIFY(archive.locate(QStringLiteral("big.bin")));
    // measureCurrent works on the entry that locate() selected, so that call must come first. It
    // gives the size found, or -1 when the entry passes the cap, as 2.5 chunks do with a cap of
    // one.
    QCOMPARE(ZipHandler::measureCurrent(archive.handle()), qint64(big.size()));
    QCOMPARE(ZipHandler::measureCurrent(archive.handle(), ZipHandler::ReadChunkSize), qint64(-1));
}

// The small package that froze the window: every entry points at one large stream, which
// each would inflate again. It is refused before anything is inflated and keeps its sizes.
void TestPackageFile::membersSharingDataRefusedUnread()
{
    const int big = 4 * 1024 * 1024;
    QByteArray text = header() + "PHRASE";
    // The control file must be the first member, but its text is known only after the loop, so its
    // data is filled in afterwards.
    QList<Member> members {{"package.dat", {}}};
    for (int i = 0; i < 10; ++i) {
        text += ":" + QByteArray::number(i) + ".ZPH:61";
        // Only the first entry has 4 MiB of its own; the others start with one byte.
        members.append({QByteArray::number(i) + ".ZPH", i == 0 ? QByteArray(big, 'a') : "b"});
    }
    members[0].data = text + "\n";
    const QString zpk = path(QStringLiteral("shared.ZPK"));
    QFile::remove(zpk);
    QVERIFY(writeZip(zpk, members));
    QByteArray bytes = readFile(zpk);
    QVERIFY(nuv::test::shareData(bytes, "0.ZPH"));
    writeFile(zpk, bytes);

    PackageFile package;
    QVERIFY(package.load(zpk));
    // Each entry alone reads whole: the stream they share.
    QByteArray data;
    // Slot 7 was written with one byte and now gives 4 MiB, which proves that the sharing took
    // effect. Without this check the refusal below could have another cause.
    QCOMPARE(package.getData(QStringLiteral("PHRASE"), 7, data), 0);
    QCOMPARE(data.size(), big);

    // The counter runs on through the whole process, and the reads above have raised it, so only
    // the difference says what the measuring did.
    const quint64 before = ZipHandler::inflatedBytes();
    QCOMPARE(package.updateFileSizeInfoFromZip(), PackageFile::Sizes::Refused);
    QCOMPARE(ZipHandler::inflatedBytes() - before, quint64(0));
    for (const PackageFileElement &element : package.categories.value("PHRASE").elements)
        QCOMPARE(element.fileSize, -1);
}

void TestPackageFile::wholePackageBound_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<quint32>("lastAnnounces"); // 0: its true size
    QTest::addColumn<bool>("refused");
    // Derived from the constant, so the rows stay at the edge of the bound if it is changed.
    const int half = int(PackageFile::MaxDataSize / 2);
    QTest::newRow("members filling the bound") << QList<int> {half, half} << 0u << false;
    QTest::newRow("one byte past it") << QList<int> {half, half, 1} << 0u << true;
    // Refused on what it announces, uninflated.
    QTest::newRow("a member announcing past what is left")
            << QList<int> {half, 300} << quint32(half + 1) << true;
}

// The members of one package inflate to MaxDataSize in all, whatever their number or
// what they announce; past it the package is refused and keeps the sizes it had.
void TestPackageFile::wholePackageBound()
{
    QFETCH(QList<int>, sizes);
    QFETCH(quint32, lastAnnounces);
    QFETCH(bool, refused);
    QByteArray text = header() + "SONG";
    QList<Member> members {{"package.dat", {}}};
    for (int i = 0; i < sizes.size(); ++i) {
        text += ":" + QByteArray::number(i) + ".ZSQ:61";
        // Zero bytes compress very well, so the archive stays small although its members fill the
        // bound.
        members.append({QByteArray::number(i) + ".ZSQ", QByteArray(sizes.at(i), '\0')});
    }
    members[0].data = text + "\n";
    const QString zpk = path(QStringLiteral("bound.ZPK"));
    QFile::remove(zpk);
    QVERIFY(writeZip(zpk, members));
    // The last member is altered in both headers, so that they agree and only the bound can cause
    // the refusal.
    if (lastAnnounces) {
        QByteArray bytes = readFile(zpk);
        const QByteArray name = QByteArray::number(sizes.size() - 1) + ".ZSQ";
        putLe32(bytes, memberRecord(bytes, name, true) + 24, lastAnnounces);
        putLe32(bytes, memberRecord(bytes, name, false) + 22, lastAnnounces);
        writeFile(zpk, bytes);
    }

    PackageFile package;
    QVERIFY(package.load(zpk));
    // Taken after load(), so inflating package.dat is not counted against the bound.
    const quint64 before = ZipHandler::inflatedBytes();
    const PackageFile::Sizes result = package.updateFileSizeInfoFromZip();
    const quint64 inflated = ZipHandler::inflatedBytes() - before;
    // Checked for refused packages too: with one byte too many, the work must stop at the bound
    // and not merely be reported afterwards.
    QVERIFY2(inflated <= PackageFile::MaxDataSize, qPrintable(QString::number(inflated)));
    const auto &elements = package.categories.value("SONG").elements;
    // A refusal gives no partial result: members measured before the bound was passed must also
    // show -1.
    if (refused) {
        QCOMPARE(result, PackageFile::Sizes::Refused);
        for (const PackageFileElement &element : elements)
            QCOMPARE(element.fileSize, -1);
    } else {
        QCOMPARE(result, PackageFile::Sizes::AllRead);
        for (int i = 0; i < sizes.size(); ++i)
            QCOMPARE(elements.at(i).fileSize, sizes.at(i));
    }
}

// Feeds damaged copies of the fixture to each step that reads a package. No result is compared, as
// a damaged copy may load or not; the test passes when the process gets through them all.
void TestPackageFile::mutatedPackageNeverCrashes()
{
    const QByteArray original = readFile(makeFixture());
    const QString zpk = path(QStringLiteral("mutant.ZPK"));
    const auto exercise = [&](const QByteArray &bytes) {
        writeFile(zpk, bytes);
        PackageFile package;
        if (package.load(zpk)) {
            package.updateFileSizeInfoFromZip();
            QByteArray data;
            // Goes by the slots that were actually loaded, since a changed byte in the control
            // file can alter the categories and their number.
            for (auto it = package.categories.cbegin(); it != package.categories.cend(); ++it)
                for (int i = 0; i < it->elements.size(); ++i)
                    package.getData(it.key(), i, data);
        }
    };
    for (int i = 0; i < original.size(); ++i) {
        QByteArray bytes = original;
        // Flipping all eight bits changes the byte whatever its value, so no round repeats the
        // original.
        bytes[i] = char(bytes[i] ^ 0xFF);
        exercise(bytes);
    }
    // Cuts the file at 0, 7, 14 bytes and so on, which covers an empty file and ends within
    // headers, data and the central directory.
    for (int size = 0; size < original.size(); size += 7)
        exercise(original.left(size));
}

// The include that follows is needed because a class with Q_OBJECT is defined in this source file.
// Without the generated code the meta-object is undefined and the program does not link.
BRIMLET_TEST_GUILESS_MAIN(TestPackageFile)
#include "tst_packagefile.moc"
