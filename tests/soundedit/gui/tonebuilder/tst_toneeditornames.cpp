/*
 * Checks what the tone builder writes to disk and under which names, by converting a tone on one
 * page and opening the file on another. The first tests point the settings and the mount tables at
 * temporary folders, then compare folder listings from before and after a Convert. The others push
 * names to the limits, 255 bytes for a file and twelve characters for the name field, and follow
 * them through Convert, Open and a second Convert. Settings and mount table paths are shared by
 * the whole process, so a test that changes them holds a FoldersKept to put them back.
 */
#include "../../../../wend/source/etc/Settings.h"
#include "MountTable.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>
#include "TestMain.h"

using Page = nuv::velk::gui::ToneEditorWidgetForPublish;
using nuv::lodge::etc::MountTable;
using nuv::lodge::etc::Settings;

namespace {

// Compared word for word with the message box, line break included.
const QString folderMissing
        = QStringLiteral("File Write Error:\nData File Folder Path does not exist.");

// Everything under a folder, folders included, relative to it.
QStringList treeOf(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file shows up as a
    // difference. The iterator promises no order, hence the sort before two listings are compared.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Length as the file system counts it, not in QString units: a kana is one unit in a QString but
// three bytes in a UTF-8 file name.
int bytesOf(const QString &name)
{
    return int(QFile::encodeName(name).size());
}

// What a keyboard or an input method gives a line edit: one key event with the text.
void typeInto(QLineEdit *field, const QString &text)
{
    // Key code 0 with a text attached, so the field inserts the whole text in one go, whether it
    // is one character or thirteen.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

// The data folders and the mount tables a test changes, put back at its end.
struct FoldersKept
{
    // Must be built before the test changes the default folder, which is read here. The main
    // folder to return to is handed in instead.
    explicit FoldersKept(const QString &sessionData)
        : data(sessionData)
        , defaultData(Settings::get()->m_defaultDataDirectory)
    { }
    // Runs on an early return too, so a failed check does not leave the next test with folders
    // that are gone. The mount tables go back to the paths of the running Linux system.
    ~FoldersKept()
    {
        Settings::get()->m_mainDataDirectory = data;
        Settings::get()->m_defaultDataDirectory = defaultData;
        MountTable::tablePath = QStringLiteral("/etc/fstab");
        MountTable::mountInfoPath = QStringLiteral("/proc/self/mountinfo");
    }
    QString data;
    QString defaultData;
};

} // namespace

// The data folder and the names of what the tone builder writes: a chosen folder that is
// gone is not made again, long names open again, a name is never cut inside a character.
class TestToneEditorNames : public tonebuilder::PageTest
{
    Q_OBJECT

    QStringList placementNames(Page &page)
    {
        // Several placements can carry the same wave, so a name is listed once; sorting makes the
        // result independent of placement order.
        QStringList names;
        for (const auto &placement : page.toneModel().getWavePlacements())
            if (!names.contains(placement.getName()))
                names << placement.getName();
        names.sort();
        return names;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.start()); }
    void cleanupTestCase() { m_session.stop(); }
    void init() { clearStore(); }

    // The chosen folder was there for a first Convert; then it went. A stick's fixed mount
    // point (one the file-system table names) stays behind when the stick is pulled out.
    void convertIntoAGoneFolderWritesNothing_data()
    {
        // Both paths are relative to a temporary root. An empty mount point means that no stick is
        // involved, and leftBehind tells whether the chosen folder still exists when the second
        // Convert starts.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<bool>("leftBehind");
        QTest::newRow("chosen folder removed") << "chosen/Tones" << "" << false;
        QTest::newRow("stick gone, its mount point left empty")
                << "media/STICK/Tones" << "media/STICK" << false;
        QTest::newRow("stick gone, its mount point chosen") << "media/STICK" << "media/STICK"
                                                            << true;
        QTest::newRow("stick gone, the chosen folder left below its mount point")
                << "media/STICK/Tones" << "media/STICK" << true;
    }
    void convertIntoAGoneFolderWritesNothing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, mountPoint);
        QFETCH(bool, leftBehind);
        QTemporaryDir root;
        QTemporaryDir home;
        QTemporaryDir tables;
        Settings *settings = Settings::get();
        // Declared after the temporary folders and before the page. The page therefore ends first,
        // then the settings go back, and the folders they pointed to are deleted last.
        const FoldersKept kept(m_session.data.path());
        // Never created by the test, so its presence at the end would show that Convert had fallen
        // back to the default folder.
        settings->m_defaultDataDirectory = home.filePath(QStringLiteral("Music/Data"));
        const QString folder = root.filePath(chosen);
        QVERIFY(QDir().mkpath(folder));
        settings->m_mainDataDirectory = folder;
        const QString point = root.filePath(mountPoint);
        MountTable::tablePath = tables.filePath(QStringLiteral("fstab"));
        MountTable::mountInfoPath = tables.filePath(QStringLiteral("mountinfo"));
        // The stick is listed in the file-system table throughout, while its mountinfo line is
        // taken away later. Listed but not mounted is what tells an empty mount point from an
        // ordinary folder.
        const QByteArray table = "# static file system information\nUUID=1 / ext4 defaults 0 1\n";
        QVERIFY(nuv::test::writeFile(
                MountTable::tablePath,
                mountPoint.isEmpty() ? table
                                     : table + "LABEL=STICK " + QFile::encodeName(point)
                                             + " vfat noauto,user 0 0\n"));
        const QByteArray rootLine = "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
        const QByteArray stickLine
                = "40 22 8:17 / " + QFile::encodeName(point) + " rw - vfat /dev/sdb1 rw\n";
        QVERIFY(nuv::test::writeFile(MountTable::mountInfoPath,
                                     mountPoint.isEmpty() ? rootLine : rootLine + stickLine));

        Page page;
        melodyPage(page);
        // The first Convert must succeed with the same settings, so that the refusal later can be
        // put down to the missing folder alone.
        QVERIFY(QFileInfo::exists(tonebuilder::convertTone(page, QStringLiteral("FIRST"), folder)));
        page.form()->releaseWavePushButton->click();

        if (mountPoint.isEmpty()) {
            QVERIFY(QDir(root.filePath(chosen)).removeRecursively());
        } else {
            // Unmounted: the stick's files go, the empty mount point stays.
            QVERIFY(nuv::test::writeFile(MountTable::mountInfoPath, rootLine));
            QVERIFY(QDir(point).removeRecursively());
            // With leftBehind the chosen path is there again as a plain empty folder, so a check
            // for existence alone would let Convert write beneath the unmounted point.
            QVERIFY(QDir().mkpath(leftBehind ? folder : point));
        }
        // Taken after the folder went and before the second Convert, so any difference later is
        // that Convert's doing.
        const QStringList rootBefore = treeOf(root.path());
        const QStringList sessionBefore = treeOf(m_session.data.path());

        page.form()->toneFileNameLineEdit->setText(QStringLiteral("SECOND"));
        page.form()->outputEditTargetToneFileButton->click();
        // Convert works in the background; the box and the folders are examined once it has
        // finished, within 30 seconds at most.
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        QCOMPARE(tonebuilder::boxTexts(&page), QStringList {folderMissing});
        tonebuilder::closeBoxes(&page);
        // Seen from both sides: a missing folder must not have been made again, and one left
        // behind must not have been removed.
        QCOMPARE(QFileInfo::exists(folder), leftBehind);
        QCOMPARE(treeOf(root.path()), rootBefore);
        QCOMPARE(treeOf(m_session.data.path()), sessionBefore);
        QVERIFY(!QFileInfo::exists(settings->m_defaultDataDirectory));
        // Nothing was sent to be loaded: the page stays open for another try.
        QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
        QVERIFY(page.form()->waveLayout->acceptDrops());
    }

    void defaultDataFolderIsMadeAsToday()
    {
        QTemporaryDir home;
        Settings *settings = Settings::get();
        const FoldersKept kept(m_session.data.path());
        // The counterpart to the test above. This folder does not exist either, but it is the
        // default one, so Convert creates it with its parents instead of refusing.
        const QString folder = home.filePath(QStringLiteral("Music/KAVRO/ZIB/BrimletHVK/Data"));
        settings->m_defaultDataDirectory = folder;
        settings->m_mainDataDirectory = folder;

        Page page;
        melodyPage(page);
        const QString file = tonebuilder::convertTone(page, QStringLiteral("DEFAULT"), folder);
        QVERIFY(QFileInfo(file).isFile());
    }

    // Names up to the file systems' 255 bytes, in letters of one byte and of three: what
    // Convert wrote, Open shows, and every copy it makes stays within the limit.
    void longNamesConvertAndOpen_data()
    {
        QTest::addColumn<QString>("waveBase");
        QTest::addColumn<QString>("toneFile");
        const QString kana = QString::fromUtf8("\xe3\x81\x82"); // three bytes
        const QString a(1, QLatin1Char('a'));
        // Copies end in _001.wav, eight bytes. 247 + 8 = 255 just fits, 248 + 8 = 256 is one too
        // many and has to be shortened, and 251 is the longest base that leaves room for .wav.
        for (int bytes : {247, 248, 251})
            QTest::addRow("wave of %d bytes and .wav", bytes) << a.repeated(bytes) << QString();
        // 82 kana are 246 bytes and fit with the eight of the ending, 254 in all. 83 are 249 bytes
        // and would make 257, so a whole character of three bytes has to go.
        for (int count : {82, 83})
            QTest::addRow("wave of %d Japanese characters", count) << kana.repeated(count)
                                                                   << QString();
        // 249 + 2 = 251 bytes, which .wav brings to exactly 255, with letters of both widths in
        // the part to be cut.
        QTest::newRow("wave of 83 Japanese characters and two letters")
                << kana.repeated(83) + QStringLiteral("ab") << QString();
        QTest::newRow("tone file of 255 bytes") << QStringLiteral("short")
                                                << a.repeated(251) + QStringLiteral(".ztn");
        QTest::newRow("tone file of 83 Japanese characters")
                << QStringLiteral("short") << kana.repeated(83) + QStringLiteral(".ztn");
        QTest::newRow("both long") << kana.repeated(83) + QStringLiteral("ab")
                                   << kana.repeated(83) + QStringLiteral("ab.ztn");
    }
    void longNamesConvertAndOpen()
    {
        QFETCH(QString, waveBase);
        QFETCH(QString, toneFile);
        // The source file must itself be a legal name, or the test would fail while making the
        // wave.
        QVERIFY(bytesOf(waveBase + QStringLiteral(".wav")) <= 255);
        Page page;
        choose(page, page.form()->melodyRadioButton);
        WaveArea::KeyVelocityRange range {0, 127, 0, 127};
        QUrl url = QUrl::fromLocalFile(wave(waveBase + QStringLiteral(".wav"), 7));
        page.form()->waveLayout->addWaveArea(range, url);
        QString file = convert(page, QStringLiteral("LONG"));
        QVERIFY(QFileInfo(file).isFile());
        // The name field holds twelve characters, so a longer file name can be had only by
        // renaming what Convert wrote.
        if (!toneFile.isEmpty()) {
            const QString renamed = QDir(m_session.data.path()).filePath(toneFile);
            QVERIFY(QFile::rename(file, renamed));
            file = renamed;
        }
        // Clears the session's data folder even when a check below returns early. It stands after
        // the renaming, so the file it removes is the final one.
        const auto remove = qScopeGuard([&] { QFile::remove(file); });

        Page other;
        // Starts from the other kind of tone, so that finding Melody after the Open shows the file
        // was really taken over.
        choose(other, other.form()->drumRadioButton);
        QCOMPARE(open(other, file), QStringList());
        QCOMPARE(other.form()->waveLayout->getTimbreType(), WaveLayout::Melody);
        const QList<WaveArea *> opened = areas(other);
        QCOMPARE(opened.size(), 1);
        const QFileInfo copy(opened.first()->DataPath().toLocalFile());
        QVERIFY(copy.isFile());
        QVERIFY(bytesOf(copy.fileName()) <= 255);
        QVERIFY(copy.fileName().endsWith(QStringLiteral("_001.wav")));
        // Without the eight characters of _001.wav the rest must be a beginning of the wave's
        // name. A character cut in the middle of its bytes would not decode to the same letter and
        // would fail here.
        QVERIFY(waveBase.startsWith(copy.fileName().chopped(8)));
        // Shortening is for the copy on disk; the name held in the tone stays whole.
        QCOMPARE(placementNames(other), QStringList {waveBase});
        // The name field keeps the first twelve characters of the file's name.
        QCOMPARE(other.form()->toneFileNameLineEdit->text(),
                 QFileInfo(file).completeBaseName().left(12));

        // Converted again, the tone keeps its wave.
        const QString again = convert(other, QStringLiteral("AGAIN"));
        const auto removeAgain = qScopeGuard([&] { QFile::remove(again); });
        Page third;
        choose(third, third.form()->drumRadioButton);
        QCOMPARE(open(third, again), QStringList());
        QCOMPARE(areas(third).size(), 1);
    }

    // Twelve characters, an emoji counting once, whichever way the text comes in.
    void toneNameLimitCountsCharacters_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // One character to the reader but two units in a QString. Eleven letters and the emoji
        // have a length of 13, so a limit on QString length would refuse the twelfth character or
        // cut it in half.
        const QString emoji = QString::fromUtf8("\xf0\x9f\x8e\xb9"); // U+1F3B9
        QTest::newRow("emoji as the twelfth")
                << "ABCDEFGHIJK" << emoji << QStringLiteral("ABCDEFGHIJK") + emoji;
        QTest::newRow("emoji as the thirteenth") << "ABCDEFGHIJKL" << emoji << "ABCDEFGHIJKL";
        QTest::newRow("twelve emoji") << "" << emoji.repeated(12) << emoji.repeated(12);
        // The letter takes one of the twelve places, so 11 of the 13 emoji stay: what fits is kept
        // and the paste is not refused as a whole.
        QTest::newRow("thirteen emoji pasted after one letter")
                << "A" << emoji.repeated(13) << QStringLiteral("A") + emoji.repeated(11);
    }
    void toneNameLimitCountsCharacters()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Page page;
        QLineEdit *field = page.form()->toneFileNameLineEdit;
        field->setText(before);
        field->end(false);
        // First way in: a key event at the end of the text already there.
        typeInto(field, typed);
        QCOMPARE(field->text(), shown);
        // Second way in: set by the program, with no key event. It must end in the same text, so a
        // limit that acts on typing alone would fail here.
        field->setText(before + typed);
        QCOMPARE(field->text(), shown);
    }

    // The file's name and the waves' names an Open reads back are the ones the page had.
    void emojiAndControlCharactersComeBack()
    {
        const QString emoji = QString::fromUtf8("\xf0\x9f\x8e\xb9");
        Page page;
        choose(page, page.form()->melodyRadioButton);
        // File names on Linux may hold a line break or a tab. The two waves split the keys at 60,
        // so both have a place of their own.
        const struct { const char *name; int low, high; } waves[]
                = {{"st\nereo", 0, 59}, {"ta\tb", 60, 127}};
        for (const auto &w : waves) {
            WaveArea::KeyVelocityRange range {w.low, w.high, 0, 127};
            QUrl url = QUrl::fromLocalFile(wave(QString::fromLatin1(w.name) + ".wav", 3));
            page.form()->waveLayout->addWaveArea(range, url);
        }
        QLineEdit *field = page.form()->toneFileNameLineEdit;
        field->setText(QStringLiteral("ABCDEFGHIJK"));
        field->end(false);
        typeInto(field, emoji);
        const QString shown = field->text();
        QCOMPARE(shown, QStringLiteral("ABCDEFGHIJK") + emoji);
        // Writes the state now instead of waiting for the page to end, so the store can be read
        // while the page is still open.
        QVERIFY(page.flushLastEditStatus());
        QCOMPARE(page.store().value(QStringLiteral("toneFileName")).toString(), shown);

        // Pressed directly, so the file takes its name from the field as it stands, emoji
        // included.
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        QCOMPARE(tonebuilder::boxTexts(&page).size(), 1);
        tonebuilder::closeBoxes(&page);
        page.toneModel().cancelToWaitLoadCompleted();
        const QString file = QDir(m_session.data.path()).filePath(shown + QStringLiteral(".ztn"));
        QVERIFY(QFileInfo(file).isFile());
        const auto remove = qScopeGuard([&] { QFile::remove(file); });

        Page other;
        choose(other, other.form()->melodyRadioButton);
        QCOMPARE(open(other, file), QStringList());
        QCOMPARE(other.form()->toneFileNameLineEdit->text(), shown);
        QCOMPARE(areas(other).size(), 2);
        // The control characters come back as underscores, one for one: the line break in the
        // first name and the tab in the second.
        QCOMPARE(placementNames(other), (QStringList {QStringLiteral("st_ereo"),
                                                      QStringLiteral("ta_b")}));
        // Each wave's copy is named as the list names it.
        QStringList copies;
        // Decoded in full, since a URL may hold characters in percent form that would not match
        // the plain names. Eight characters are dropped for the number and the .wav ending.
        for (WaveArea *area : areas(other))
            copies << area->DataPath().fileName(QUrl::FullyDecoded).chopped(8);
        // placementNames() returns its list sorted, so the copies need the same order to be
        // compared.
        copies.sort();
        QCOMPARE(copies, placementNames(other));
    }
};

// As the test class is declared in this source file, its moc output is included right after the
// main function.
BRIMLET_TEST_MAIN(TestToneEditorNames)
#include "tst_toneeditornames.moc"
