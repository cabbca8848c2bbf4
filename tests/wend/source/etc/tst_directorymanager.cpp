/*
 * Checks how files are named, created, copied, renamed and cleaned up, on real files in temporary
 * directories. Names first pass through AvailableFileName, which replaces characters a file name
 * should not hold and keeps the result within a byte limit. DirectoryManager then finds a free
 * name in a folder, creates the file and also supplies the temporary and local data folders.
 * Copying and renaming build on the same rule that an existing file is never overwritten. The
 * folder tests redirect environment variables, which belong to the whole process, and put them
 * back at the end.
 */
#include "AvailableFileName.h"
#include "DirectoryManager.h"
#include "FileSizeLimit.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::etc;

namespace {

// Creates the file or empties an existing one, then writes the content; the destructor closes it.
// A failed QVERIFY returns only from this helper, so the test is marked failed but runs on.
void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, so only a comparison with non-empty content shows
// that the file is there.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDirectoryManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // get() handles a base name, without a suffix. Each character that is not allowed becomes one
    // underscore, a leading dot does too, and a name that would be empty becomes "_".
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("dot") << "."
                             << "_";
        // "." and ".." are replaced as a whole, since they name folders. "..." is an ordinary name
        // with a leading dot, so only its first dot changes.
        QTest::newRow("dot dot") << ".."
                                 << "_";
        QTest::newRow("three dots") << "..."
                                    << "_..";
        // Reserved names are recognised in any case and get an underscore at the end. Only the
        // whole text counts, so "con.txt" is kept here; getFileName() is the one that splits off
        // the suffix.
        QTest::newRow("reserved") << "Prn"
                                  << "Prn_";
        QTest::newRow("reserved upper") << "COM9"
                                        << "COM9_";
        QTest::newRow("reserved with suffix") << "con.txt"
                                              << "con.txt";
        QTest::newRow("hidden") << ".hidden"
                                << "_hidden";
        // The dot and space at the end stay; only the separators and the question mark are
        // replaced.
        QTest::newRow("separators") << "a/b:c?d. "
                                    << "a_b_c_d. ";
        QTest::newRow("all nine") << "<>:\"/\\|?*"
                                  << "_________";
        // Names from the keyboard: no line break, no text turned around on screen.
        QTest::newRow("C0 controls") << QString::fromUtf8("x\ny\tz\x01\x1f")
                                     << "x_y_z__";
        // Three control characters in a row give three underscores: runs are not merged, so the
        // length stays the same.
        QTest::newRow("DEL and C1") << QString::fromUtf8("a\x7f\u0080\u009fb")
                                    << "a___b";
        QTest::newRow("bidi controls")
                << QString::fromUtf8("a\u202eb\u202ac\u200ed\u200fe\u061cf\u2066g\u2069")
                << "a_b_c_d_e_f_g_";
        // Right-to-left letters and the no-break space are visible text, not controls, and stay.
        QTest::newRow("letters kept") << QString::fromUtf8("Caf\u00e9 \u00a0\u05d0")
                                      << QString::fromUtf8("Caf\u00e9 \u00a0\u05d0");
        // Line and paragraph separators and the invisible format characters (Zl, Zp, Cf)
        // go as the controls do: no line broken, no character hidden.
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << "a_b";
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << "a_b";
        QTest::newRow("zero-width space and joiners")
                << QStringLiteral("a\u200Bb\u200Cc\u200Dd\u2060e") << "a_b_c_d_e";
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFTone") << "_Tone";
        QTest::newRow("soft hyphen and Arabic number sign")
                << QStringLiteral("a\u00ADb\u0600c") << "a_b_c";
        // This character takes two UTF-16 units but must give a single underscore, so the mapping
        // has to go by whole characters, not by QChar.
        QTest::newRow("format character beyond the first plane, one for one")
                << QString::fromUcs4(U"a\U000E0041b") << "a_b";
        // The counterpart: a surrogate pair that is allowed must come through as a pair, not as
        // two replaced halves.
        QTest::newRow("other characters beyond the first plane kept")
                << QString::fromUcs4(U"a\U0001F3B9b") << QString::fromUcs4(U"a\U0001F3B9b");
        // Wide spaces are spaces, not separators of lines or paragraphs, so they are kept.
        QTest::newRow("spaces kept")
                << QStringLiteral("a\u2003b\u3000c") << QStringLiteral("a\u2003b\u3000c");
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(AvailableFileName::get(name), expected);
    }

    // A whole file name: the base name as get() gives it, the rest after the first dot
    // with the same characters mapped, nothing else changed.
    void wholeFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line feed in the suffix") << QStringLiteral("b.Z\nTN") << "b.Z_TN";
        // Only the escape character itself is replaced. What follows is plain text and harmless
        // without it.
        QTest::newRow("escape sequence after the dot")
                << QStringLiteral("c.\x1b[2J.ZTN") << "c._[2J.ZTN";
        QTest::newRow("override after the dot")
                << QStringLiteral("song.\u202Egnp.ZTN") << "song._gnp.ZTN";
        QTest::newRow("separators and format characters in the suffix")
                << QStringLiteral("t.Z\u2028T\u2029N\u200B\uFEFF") << "t.Z_T_N__";
        QTest::newRow("unavailable characters in the suffix")
                << QStringLiteral("s.Z/T:N") << "s.Z_T_N";
        // The base name is checked without its suffix, so the underscore goes before the dot:
        // "con_.ZTN", where get() alone would leave such a name as it is.
        QTest::newRow("reserved base name") << QStringLiteral("con.ZTN") << "con_.ZTN";
        // An empty base name becomes "_", which also keeps the file from being hidden.
        QTest::newRow("no base name") << QStringLiteral(".ZTN") << "_.ZTN";
        QTest::newRow("dots kept") << QStringLiteral("My.Song.ZSQ") << "My.Song.ZSQ";
        QTest::newRow("no dot") << QStringLiteral("nul") << "nul_";
        QTest::newRow("empty") << QString() << "_";
    }

    void wholeFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(AvailableFileName::getFileName(name), expected);
    }

    void dataNames()
    {
        // 95 is the number of printable ASCII characters, from space to tilde; others become
        // underscores. 22 matches the well-known list of reserved Windows device names: four plain
        // ones and nine each for COM and LPT.
        QCOMPARE(AvailableFileName::availableDataNameCharSet().size(), 95);
        QCOMPARE(AvailableFileName::unavailableFileBaseNameSet().size(), 22);
        QCOMPARE(AvailableFileName::toAvailableDataName(QString::fromUtf8("Caf\u00e9\tA")),
                 QStringLiteral("Caf__A"));
        // A null character becomes a space, not an underscore. It is built from a QChar because a
        // string literal would end there.
        QCOMPARE(AvailableFileName::toAvailableDataName(QString(QChar(0)) + "x"),
                 QStringLiteral(" x"));
        const QString printable = QStringLiteral("Grand Piano ~!{}");
        QCOMPARE(AvailableFileName::toAvailableDataName(printable), printable);
        // A character beyond the first plane is one place, as in the name field.
        const QString emoji = QString::fromUtf8("\xf0\x9f\x8e\xb9");
        QCOMPARE(AvailableFileName::toAvailableDataName("A" + emoji + "B" + emoji),
                 QStringLiteral("A_B_"));
    }

    // Within 255 bytes, cut where a character ends; the tail always whole.
    void namesWithinTheLimit_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("expected");
        const QString a(1, QLatin1Char('a'));
        const QString kana = QString::fromUtf8("\xe3\x81\x82"); // three bytes
        const QString emoji = QString::fromUcs4(U"\U0001F3B9"); // four bytes, two units
        QTest::newRow("short") << "Bell" << "_001.wav" << "Bell_001.wav";
        // The tail "_001.wav" takes 8 bytes, which leaves 247 for the base name. These rows stand
        // on both sides of that edge.
        QTest::newRow("exactly 255 bytes") << a.repeated(247) << "_001.wav"
                                           << a.repeated(247) + "_001.wav";
        QTest::newRow("one byte over") << a.repeated(248) << "_001.wav"
                                       << a.repeated(247) + "_001.wav";
        QTest::newRow("no tail") << a.repeated(300) << "" << a.repeated(255);
        // 247 bytes hold 82 letters of three bytes, 246 in all. The 83rd would need 249, so it
        // goes and one byte stays unused.
        QTest::newRow("three-byte letters") << kana.repeated(83) << "_001.wav"
                                            << kana.repeated(82) + "_001.wav";
        // With a tail of 4 bytes the base may have 251. 249 + 3 is one too many, so the last
        // letter is dropped whole.
        QTest::newRow("a letter that does not fit whole")
                << a.repeated(249) + kana << ".ztn" << a.repeated(249) + ".ztn";
        QTest::newRow("emoji never halved") << a.repeated(249) + emoji << ".ztn"
                                            << a.repeated(249) + ".ztn";
        // 247 + 4 + 4 is exactly 255, so here the emoji stays.
        QTest::newRow("emoji that fits") << a.repeated(247) + emoji << ".ztn"
                                         << a.repeated(247) + emoji + ".ztn";
        // When the tail alone is over the limit, the base name is dropped and the tail returned
        // uncut, so the result can still be longer than 255 bytes.
        QTest::newRow("tail alone too long") << "x" << a.repeated(256) << a.repeated(256);
    }
    void namesWithinTheLimit()
    {
        QFETCH(QString, base);
        QFETCH(QString, tail);
        QFETCH(QString, expected);
        const QString fitted = AvailableFileName::fitToNameLimit(base, tail);
        QCOMPARE(fitted, expected);
        // A surrogate pair cut in half does not survive the way through UTF-8 and back, so this
        // catches a cut inside a character.
        QCOMPARE(QString::fromUtf8(fitted.toUtf8()), fitted);
    }

    void uniqueNames()
    {
        QTemporaryDir dir;
        const DirectoryManager manager(dir.path());
        // A numbered file alone does not take the plain name: "Untitled.ZTN" is free and comes
        // first. Once it exists too, 2 is also taken and the next name gets 3.
        touch(dir.filePath("Untitled(2).ZTN"));
        QCOMPARE(manager.getUniqueFilePath("Untitled", ".ZTN", false),
                 dir.filePath("Untitled.ZTN"));
        touch(dir.filePath("Untitled.ZTN"));
        QCOMPARE(manager.getUniqueFilePath("Untitled", ".ZTN", false),
                 dir.filePath("Untitled(3).ZTN"));
        // A folder takes a name just as a file does. With true as the last argument the file is
        // also created, so the name cannot be taken before the caller opens it.
        QVERIFY(QDir(dir.path()).mkdir("Song.ZSQ"));
        QCOMPARE(manager.getUniqueFileName("Song", ".ZSQ", true), QStringLiteral("Song(2).ZSQ"));
        QVERIFY(QFileInfo(dir.filePath("Song(2).ZSQ")).isFile());

        // A random name has eight characters before the dot. A prefix counts among them, so "_"
        // leaves seven hexadecimal digits.
        const QString random = manager.getRandomUniqueFileName("dummy", false);
        QVERIFY2(QRegularExpression("^[0-9A-F]{8}\\.dummy$").match(random).hasMatch(),
                 qPrintable(random));
        const QString prefixed = manager.getRandomUniqueFileName("WV7", true, "_");
        QVERIFY2(QRegularExpression("^_[0-9A-F]{7}\\.WV7$").match(prefixed).hasMatch(),
                 qPrintable(prefixed));
        QVERIFY(QFileInfo::exists(dir.filePath(prefixed)));
    }

    // A number joins a long name inside the limit, so the copy can be made and opened.
    void uniqueLongNames()
    {
        QTemporaryDir dir;
        const DirectoryManager manager(dir.path());
        // 251 letters and the 4 of the suffix fill the 255 bytes. The "(2)" needs three more, so
        // the base name is cut to 248 and the suffix stays whole.
        const QString base(251, QLatin1Char('s'));
        touch(dir.filePath(base + ".ZSQ"));
        const QString second = manager.writeUniqueFile(base, ".ZSQ", "song");
        QCOMPARE(QFileInfo(second).fileName(), base.left(248) + "(2).ZSQ");
        QVERIFY(QFileInfo(second).isFile());
    }

    // A link planted under the name that would be chosen, dangling or not, is skipped:
    // nothing is created or written through it.
    void plantedLinksTakeTheirName()
    {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        QVERIFY(folder.mkdir("data"));
        const DirectoryManager manager(folder.filePath("data"));
        // Never created, so the link to it dangles. QFileInfo::exists() follows links and would
        // call such a name free, while opening it for writing would create this file outside the
        // folder.
        const QString target = folder.filePath("outside.ZTN");
        QVERIFY(QFile::link(target, folder.filePath("data/Tone.ZTN")));
        // The last argument is false, so nothing is created and the next call can take the same
        // name. After that each call does create its file, and the numbers go on to 3 and 4.
        QCOMPARE(manager.getUniqueFileName("Tone", ".ZTN", false), QStringLiteral("Tone(2).ZTN"));

        QFile file;
        // The call returns the path and leaves the given QFile open, ready for writing. The caller
        // closes it.
        QCOMPARE(manager.createUniqueFile(file, "Tone", ".ZTN", QIODevice::WriteOnly),
                 folder.filePath("data/Tone(2).ZTN"));
        QVERIFY(file.isOpen());
        file.write("new");
        file.close();
        QCOMPARE(manager.getUniqueFileName("Tone", ".ZTN", true), QStringLiteral("Tone(3).ZTN"));
        QCOMPARE(manager.writeUniqueFile("Tone", ".ZTN", "bytes"),
                 folder.filePath("data/Tone(4).ZTN"));
        // Had one of the calls written through the link, the target would exist now.
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(folder.filePath("data/Tone.ZTN")).isSymLink());
        QCOMPARE(contentOf(folder.filePath("data/Tone(2).ZTN")), QByteArray("new"));

        // A folder that cannot take the file ends the search instead of looping.
        const DirectoryManager missing(folder.filePath("none"));
        // An empty path is the sign of failure, for numbered and random names alike.
        QVERIFY(missing.createUniqueFile(file, "Tone", ".ZTN", QIODevice::WriteOnly).isEmpty());
        QVERIFY(missing.createRandomUniqueFile(file, "WV7", QIODevice::WriteOnly, "_").isEmpty());
    }

    // Written under a free name, bytes go into a file created exclusively, as above; a
    // write that fails leaves no file.
    void writeUniqueFile()
    {
        QTemporaryDir dir;
        const DirectoryManager manager(dir.path());
        QCOMPARE(manager.writeUniqueFile("Stage", ".ZPF", "stage"), dir.filePath("Stage.ZPF"));
        QCOMPARE(contentOf(dir.filePath("Stage.ZPF")), QByteArray("stage"));
        {
            // "stage" has five bytes and the limit is four, so the file can be created but not
            // fully written. The block ends the limit before the checks that follow, and isSet()
            // makes sure that it was in force at all.
            const nuv::test::FileSizeLimit limit(4);
            QVERIFY(limit.isSet());
            QVERIFY(manager.writeUniqueFile("Stage", ".ZPF", "stage").isEmpty());
        }
        // Hidden and system entries are listed as well, so no half-written "Stage(2).ZPF" or other
        // remainder can go unseen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList {"Stage.ZPF"});
        QVERIFY(DirectoryManager(dir.filePath("none")).writeUniqueFile("a", ".b", "c").isEmpty());
    }

    void copies()
    {
        QTemporaryDir source;
        QTemporaryDir target;
        touch(source.filePath("my.tone.ZTN"), "new");
        touch(source.filePath("README"), "r");
        touch(target.filePath("my.tone.ZTN"), "old");

        // The target already has a file of this name. It keeps its content, and the copy gets a
        // number after the part before the first dot: "my(2).tone.ZTN".
        QVERIFY(DirectoryManager::copyFile(source.filePath("my.tone.ZTN"), QDir(target.path())));
        QCOMPARE(contentOf(target.filePath("my.tone.ZTN")), QByteArray("old"));
        QCOMPARE(contentOf(target.filePath("my(2).tone.ZTN")), QByteArray("new"));
        QVERIFY(DirectoryManager(source.path()).copyFileTo("README", QDir(target.path())));
        // Base name and suffix are always joined with a dot, so a file without a suffix gains one
        // at the end.
        QVERIFY(QFileInfo::exists(target.filePath("README.")));

        // A folder as source, a source that does not exist and a missing target folder are all
        // refused with false.
        QVERIFY(!DirectoryManager::copyFile(source.path(), QDir(target.path())));
        QVERIFY(!DirectoryManager::copyFile(source.filePath("none"), QDir(target.path())));
        QVERIFY(!DirectoryManager::copyFile(source.filePath("README"),
                                            QDir(target.filePath("none"))));

        // An empty list counts as a failure, not as a copy with nothing to do.
        QVERIFY(!ShellFileCopy::execute({}, QDir(target.path())));
        QVERIFY(ShellFileCopy::execute({QFileInfo(source.filePath("my.tone.ZTN"))},
                                       QDir(target.path())));
        // Unlike copyFile(), this builds the name from the first part and the last suffix.
        // "my.tone.ZTN" becomes "my.ZTN", which is free here and needs no number.
        QCOMPARE(contentOf(target.filePath("my.ZTN")), QByteArray("new"));

        // A copy that fails is told, and the other files are still copied.
        QVERIFY(!ShellFileCopy::execute({QFileInfo(source.filePath("README"))},
                                        QDir(target.filePath("none"))));
        // The missing file comes first on purpose: the result is false, yet README after it is
        // still copied. As "README." exists from above, it becomes "README(2).".
        QVERIFY(!ShellFileCopy::execute({QFileInfo(source.filePath("gone.ZTN")),
                                         QFileInfo(source.filePath("README"))},
                                        QDir(target.path())));
        QVERIFY(QFileInfo::exists(target.filePath("README(2).")));
    }

    void renames()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.ZTN");
        touch(a, "a");
        // A change of case only goes by way of a temporary name, since a file system that ignores
        // case would take the target for an existing file. Nothing may be left under that name
        // afterwards.
        QVERIFY(FileRenamer::execute(a, dir.filePath("A.ZTN")));
        QCOMPARE(contentOf(dir.filePath("A.ZTN")), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(dir.filePath(".kavro_tmp")));

        const QString upper = dir.filePath("A.ZTN");
        // A new name that starts with a dot, the unchanged name and a target in another folder are
        // all refused; renaming stays within one folder.
        QVERIFY(!FileRenamer::execute(upper, dir.filePath(".a.ZTN")));
        QVERIFY(!FileRenamer::execute(upper, upper));
        QTemporaryDir other;
        QVERIFY(!FileRenamer::execute(upper, other.filePath("b.ZTN")));
        QVERIFY(FileRenamer::execute(upper, dir.filePath("b.ZTN")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"b.ZTN"});

        // A leftover detour file is never renamed onto the target.
        touch(dir.filePath(".kavro_tmp"), "stale");
        // The detour name is taken, so the rename is refused before anything moves, and both files
        // keep their content.
        QVERIFY(!FileRenamer::execute(dir.filePath("b.ZTN"), dir.filePath("B.ZTN")));
        QCOMPARE(contentOf(dir.filePath("b.ZTN")), QByteArray("a"));
        QCOMPARE(contentOf(dir.filePath(".kavro_tmp")), QByteArray("stale"));

        touch(dir.filePath("c.ZTN"));
        // An existing target is never replaced.
        QVERIFY(!FileRenamer::execute(dir.filePath("c.ZTN"), dir.filePath("b.ZTN")));
    }

    void temporaryDirectory()
    {
        QTemporaryDir home;
        const QString previous = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // A runtime folder has to be private to its owner, or Qt does not accept it, so the rights
        // are set before the variable points there.
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());

        // Asking for the folder only gives its path, directly below the runtime folder. The folder
        // itself appears with the first temporary file.
        const QDir temp = DirectoryManager::getTemporaryDirectory();
        QCOMPARE(QFileInfo(temp.absolutePath()).path(), home.path());
        QVERIFY(!temp.exists());
        // The path must not fall back to the shared temporary folder while a runtime folder is
        // available.
        QVERIFY(!temp.absolutePath().startsWith(QDir::tempPath() + "/kavronuv_"));

        touch(home.filePath("x.ZTN"), "x");
        // Only the file name is used: "sub/" is dropped, and the file lands directly in the
        // temporary folder.
        const QString copy = DirectoryManager(home.path()).createTemporaryFile("sub/x.ZTN");
        QCOMPARE(copy, temp.absoluteFilePath("x.ZTN"));
        const QFile::Permissions permissions = QFileInfo(temp.absolutePath()).permissions();
        // The mask leaves out Qt's user bits, which repeat the rights of the current user. What
        // remains are owner, group and others, and only the owner may have any.
        QCOMPARE(permissions & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The name is already in use, and here no number is added: the result is empty.
        QVERIFY(DirectoryManager(home.path()).createTemporaryFile("x.ZTN").isEmpty());
        const QString empty = DirectoryManager::createTemporaryFile();
        QVERIFY(empty.endsWith(".tmp"));
        QVERIFY(QFileInfo(empty).isFile());

        // Visible content goes at any depth, and the emptied folder goes with it.
        QVERIFY(temp.mkpath("nested/deeper"));
        touch(temp.absoluteFilePath("nested/deeper/f"));
        DirectoryManager::cleanTemporaryDirectory();
        QVERIFY(!temp.exists());

        // The hidden file is kept, so the folder cannot be removed and stays, without its visible
        // file.
        QVERIFY(temp.mkpath("."));
        touch(temp.absoluteFilePath(".hidden"));
        touch(temp.absoluteFilePath("visible"));
        DirectoryManager::cleanTemporaryDirectory();
        QVERIFY(temp.exists());
        QVERIFY(!QFileInfo::exists(temp.absoluteFilePath("visible")));

        qputenv("XDG_RUNTIME_DIR", previous.toUtf8());
    }

    // Everything visible goes, at any depth; hidden entries and links stay, and nothing
    // where they lead is touched. A folder that is a link loses nothing.
    void cleanDirectory_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("folder") << false;
        QTest::newRow("a link at the folder's name") << true;
    }
    void cleanDirectory()
    {
        QFETCH(bool, linked);
        QTemporaryDir root;
        const QDir user(root.filePath("user"));
        // Creates the user folder as well as "keep". It lies outside the folder to be cleaned and
        // can be reached from there only through links.
        QVERIFY(user.mkpath("keep"));
        touch(user.filePath("song.wav"), "user's");
        touch(user.filePath("keep/take.wav"), "user's");
        const QDir real(root.filePath("real"));
        QVERIFY(real.mkpath("nested/deeper"));
        touch(real.filePath("a.wav"));
        touch(real.filePath("nested/deeper/b.wav"));
        touch(real.filePath(".hidden"));
        touch(real.filePath("nested/.hidden"));
        QVERIFY(QFile::link(user.path(), real.filePath("link")));
        // In the second row the folder to clean is itself a link to the user's folder, so cleaning
        // must change nothing.
        const QString cleaned = linked ? root.filePath("linked") : real.path();
        if (linked)
            QVERIFY(QFile::link(user.path(), cleaned));
        // Hidden and System are needed to see the entries that are meant to stay, links that lead
        // nowhere among them.
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System
                | QDir::NoDotAndDotDot;
        const QStringList userBefore = user.entryList(all);

        DirectoryManager::cleanDirectory(QDir(cleaned));

        QCOMPARE(user.entryList(all), userBefore);
        QCOMPARE(contentOf(user.filePath("keep/take.wav")), QByteArray("user's"));
        if (linked) {
            QVERIFY(QFileInfo(cleaned).isSymLink());
            return;
        }
        // "nested" survives because it still holds a hidden file; "deeper" had none and is gone.
        // Sorting by name gives the comparison a fixed order.
        QCOMPARE(real.entryList(all, QDir::Name),
                 (QStringList {".hidden", "link", "nested"}));
        QCOMPARE(QDir(real.filePath("nested")).entryList(all), QStringList {".hidden"});
    }

    // What must outlive a logout lives under the user's data home, private to the user,
    // never in the runtime folder that a logout empties.
    void localDataDirectory()
    {
        QTemporaryDir dataHome;
        QTemporaryDir runtime;
        const QByteArray previousData = qgetenv("XDG_DATA_HOME");
        const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Both variables must be set before the path is asked for, since the standard locations
        // are worked out from them.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString path = DirectoryManager::getLocalDataDirectory().absolutePath();
        QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        QVERIFY(path.startsWith(dataHome.path() + "/"));
        // Looking up the path creates nothing; that is left to ensureLocalDataDirectory().
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(DirectoryManager::ensureLocalDataDirectory());
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QCOMPARE(QFileInfo(path).permissions() & 0x7077, owner);

        // A folder made open by someone else is closed again; a link is refused.
        QFile::setPermissions(path, owner | QFile::ReadOther | QFile::ExeOther);
        QVERIFY(DirectoryManager::ensureLocalDataDirectory());
        QCOMPARE(QFileInfo(path).permissions() & 0x7077, owner);
        // The folder has to go before a link can take its name. The link leads to a folder that is
        // private as well, so it is refused for being a link and not for its rights.
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(QFile::link(runtime.path(), path));
        QVERIFY(!DirectoryManager::ensureLocalDataDirectory());

        qputenv("XDG_DATA_HOME", previousData);
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    // Compares the path only; whether the folder exists is not checked.
    void defaultDataRoot() { QCOMPARE(DefaultDataRootPath::get(), QDir::homePath() + "/Music"); }
};

BRIMLET_TEST_GUILESS_MAIN(TestDirectoryManager)
#include "tst_directorymanager.moc"
