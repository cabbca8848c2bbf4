/*
 * Drives the editor form through its methods and its real child widgets, against a simulated
 * keyboard, and checks what ends up in the tree, in the files on disk and in the log. The tests
 * share one temporary folder, one settings object and one keyboard; init() empties the folder and
 * refills the settings before a test function or data row runs, so a test writes its list and data
 * files first and builds its Window afterwards. Dialogs are answered by helpers set up before the
 * call that opens them, and results that depend on them are awaited through the event loop. The
 * same executable can also run as a child process that closes an editor window and ends at once,
 * which one test uses to see what is left on disk.
 */
#include "../../../../wend/source/etc/Settings.h"
#include "FileCalls.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "ModalAnswerer.h"
#include "VelkSession.h"

#include "BitPlaceCsvHandler.h"
#include "EditorFormBase.h"
#include "EditorWidgetBase.h"
#include "ExtTblEditorWidget.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsListTreeWidget.h"
#include "PsSelectionDialog.h"
#include "Settings.h"
#include "SimpleFader.h"
#include "PsUtility.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::Settings;
using namespace nuv::velk::gui;

namespace {

// Message texts since the last clear. init() empties it, and tests that count messages clear it
// again just before the step they are about.
QStringList g_log;
// The handler found at start. recordLog() passes messages on to it, so they still reach the test
// output, and cleanupTestCase() puts it back.
QtMessageHandler g_previous = nullptr;

// Keeps the text and drops the type, so a filter on g_log matches a warning and a debug message
// alike.
void recordLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log << message;
    if (g_previous)
        g_previous(type, context, message);
}

// A page with no widgets of its own that records what the form does to it: how often it is handed
// a container, and the last view mode it was given.
class TestPage : public EditorWidgetBase
{
public:
    explicit TestPage(PS::Category category = PS::TONE)
        : m_pageCategory(category)
    { }
    PS::Category m_pageCategory;
    PS::Category category() const override { return m_pageCategory; }
    // Lets bulkReceive() tell that the form refreshed the page exactly once after a good receive
    // and not at all after a failed one.
    int setPsDataCalls = 0;
    bool viewMode = false;
    void setPsData(PsDataContainer *container) override
    {
        ++setPsDataCalls;
        // The base class still gets the container, so counting does not change how the page
        // behaves.
        EditorWidgetBase::setPsData(container);
    }
    void setPartsViewMode(bool mode) override { viewMode = mode; }
};

// A file that cannot be opened and an empty file both give an empty list. Blank lines are dropped,
// so the final newline adds no entry: "a\nb\n" gives { "a", "b" }.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Answers the next selection dialog with the memory at a position and a number; true in
// the result once answered.
std::shared_ptr<bool> answerSelection(int memPosition, int number)
{
    auto answered = std::make_shared<bool>(false);
    // The dialog opens after this function has returned, so a timer looks for it. The timer has no
    // parent and deletes itself after answering; the flag is shared, so it lives as long as either
    // the caller or the timer needs it.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, memPosition, number, answered] {
        // With no modal widget, or one of another type, the cast gives null and the next tick
        // tries again.
        auto *dialog = qobject_cast<PsSelectionDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The memory position goes first: changing it sets the number back to 0 and gives it a new
        // maximum, as selectionDialog() checks, so a number set earlier would be lost.
        dialog->findChild<QComboBox *>("memType")->setCurrentIndex(memPosition);
        dialog->findChild<SimpleFader *>("number")->setValue(number);
        // Accepting comes before the flag is raised, so whatever the accept runs directly has
        // finished once a caller sees true.
        dialog->on_buttonBox_accepted();
        *answered = true;
        // Deleted later rather than at once, because this code runs inside the timer's own signal.
        timer->deleteLater();
    });
    timer->start(10);
    return answered;
}

// Creates the missing folders and replaces an existing file. A failed QVERIFY here returns from
// this helper alone: the test is marked as failed, but the caller goes on.
void writeLines(const QString &path, const QStringList &lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &line : lines)
        file.write((line + "\n").toUtf8());
}

} // namespace

// Holds the fixtures for the whole run. The settings, keyboard and bulk simulator are built once
// in initTestCase(); the folder's contents and the setting values are renewed by init().
class TestEditorFormBase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The settings that were current before the run, put back at the end.
    Settings *m_before = nullptr;
    // Current during the tests, which change m_values directly to set up a case. A test that needs
    // values written to disk makes a second object and swaps it in for its own duration.
    QScopedPointer<Settings> m_settings;
    // Declared before the keyboard and the bulk simulator, so it is destroyed after them; both are
    // wired to these areas in initTestCase().
    nuv::test::SimulatedAreas m_areas;
    std::unique_ptr<nuv::test::KeyboardSimulator> m_keyboard;
    std::unique_ptr<nuv::test::SimulatedBulkKeyboard> m_bulk;

    // init() stores this same path as Tone_PresetList, so a list written here before initialize()
    // is the one the form reads.
    QString listPath() const { return m_dir.filePath("List/PresetTone.lst"); }
    QString dataDir() const { return m_dir.filePath("Data"); }

    // Saves a newly built container under the category's file name in the data folder: "a" with
    // TONE becomes Data/a.tone. The name is not added to a list file; tests do that with
    // writeLines().
    void makePsFile(const QString &name, PS::Category category = PS::TONE)
    {
        PsDataContainer container(category);
        container.save(QDir(dataDir()).absoluteFilePath(
                PsDataContainer::baseNameToFileName(category, name)));
    }

    // The settings of another category's window, like those of the tone window.
    void configure(PS::Category category)
    {
        // The setting keys start with the category's name, so they sit beside the Tone_ keys of
        // init() without touching them, unless the category is TONE itself.
        const QString name = PS::PsUtility::categoryInfo(category).name;
        auto &v = m_settings->m_values;
        v.insert(name + "_Directory", dataDir());
        v.insert(name + "_PresetList", m_dir.filePath("List/Preset" + name + ".lst"));
        v.insert(name + "_WorkList", m_dir.filePath("List/Work" + name + ".lst"));
        // For TONE this replaces the 5 from init() with 2, which is exactly the number of names
        // outputFiles() puts in its list.
        v.insert(name + "_PresetNumber", 2u);
        v.insert(name + "_WorkNumber", 2u);
        v.insert(name + "_GenerateSource", true);
        v.insert(name + "_ConstPresetData", true);
    }

    // A TONE image whose first key holds `value`, and that key.
    static QByteArray toneImage(unsigned value, QString *key)
    {
        // An empty table is encoded and decoded again, which gives a table with the layout's keys
        // without naming them here. The key is then taken from the ordered decoding, since a hash
        // has no dependable first entry.
        QHash<QString, unsigned int> table =
                nuv::velk::data::BitPlaceCsvHandler::binaryToPsTableHash(
                        PS::TONE, nuv::velk::data::BitPlaceCsvHandler::psTableToBinary(PS::TONE, QHash<QString, unsigned int>()));
        *key = nuv::velk::data::BitPlaceCsvHandler::binaryToPsTable(
                       PS::TONE, nuv::velk::data::BitPlaceCsvHandler::psTableToBinary(PS::TONE, table))
                       .first()
                       .first;
        // The other keys keep what the empty table encoded to, so the image is complete and
        // differs in this one value.
        table.insert(*key, value);
        return nuv::velk::data::BitPlaceCsvHandler::psTableToBinary(PS::TONE, table);
    }

    // A form with its page already set but not yet initialized. Tests call initialize() themselves
    // once the list, the data files and the settings are in place; menus() and viewModeTwice() do
    // without it.
    struct Window
    {
        EditorFormBase form;
        TestPage *page;
        explicit Window(PS::Category category = PS::TONE)
            : form(category)
            , page(new TestPage(category))
        {
            form.setWidget(page);
        }
        // Child widgets are found by object name, so renaming one in the form makes these lookups
        // return null.
        PsListTreeWidget *tree() { return form.findChild<PsListTreeWidget *>("psTreeWidget"); }
        QLabel *notice() { return form.findChild<QLabel *>("psListLockedLabel"); }
        // Compares the text as the action stores it, ampersands included, so the entry "Get All
        // User Data && Save To C Source" is looked up with both of them. Returns null when nothing
        // matches, which menus() checks.
        QAction *action(const QString &text)
        {
            for (QAction *a : form.findChildren<QAction *>())
                if (a->text() == text)
                    return a;
            return nullptr;
        }
    };

public:
    // A copy of this test as an application: its editor window closed on a slow disk, and
    // the application ended at once. Its geometry is written to the settings beside `ini`.
    static int closeAndQuit(const QString &ini)
    {
        Settings enabled(ini, true);
        Settings::s_current = &enabled;
        nuv::lodge::etc::Settings *writer = nuv::lodge::etc::Settings::get();
        // Called before the hook is set, so that writes from before the window existed are not the
        // ones slowed down.
        writer->finishWrites();
        // The hook sleeps 300 ms, which stands in for the slow disk and leaves time for the
        // process to reach its end while the window's place is still being written.
        nuv::lodge::etc::Settings::setSyncHook([] { QThread::msleep(300); });
        Window w;
        // quitKeepsPlaceOfClosedWindow() reads back the size of 600 by 400; the position is not
        // compared there.
        w.form.setGeometry(40, 50, 600, 400);
        w.form.show();
        // A window that did not appear or refused to close ends with 2, so the parent sees a
        // failed exit code and not merely a missing geometry.
        if (!QTest::qWaitForWindowExposed(&w.form) || !w.form.close())
            return 2;
        return 0;
    }

private Q_SLOTS:
    // The order matters: the log handler goes in first so that it hears the rest, and the settings
    // are made current before the keyboard is connected or a form is built. If a check fails here,
    // QtTest runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        g_previous = qInstallMessageHandler(recordLog);
        m_before = Settings::s_current;
        m_settings.reset(new Settings("editorframe", false));
        Settings::s_current = m_settings.data();
        m_keyboard = std::make_unique<nuv::test::KeyboardSimulator>();
        QVERIFY(nuv::test::connectVelk(*m_keyboard));
        // The areas are attached to the keyboard before the bulk simulator is built on the two of
        // them.
        m_areas.install(*m_keyboard);
        m_bulk = std::make_unique<nuv::test::SimulatedBulkKeyboard>(*m_keyboard, m_areas);
    }
    // Puts both globals back while m_settings still exists; it is destroyed later, with the test
    // object.
    void cleanupTestCase()
    {
        Settings::s_current = m_before;
        qInstallMessageHandler(g_previous);
    }
    void init()
    {
        // This removes the temporary folder itself, not just its contents. Making the data folder
        // again brings it back under the same path, so the paths built from m_dir stay valid.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(dataDir());
        auto &v = m_settings->m_values;
        // Values a test added, such as a stored Tone_WindowGeometry, must not reach the next one.
        v.clear();
        v.insert("Tone_Directory", dataDir());
        v.insert("Tone_PresetList", listPath());
        v.insert("Tone_WorkList", m_dir.filePath("List/WorkTone.lst"));
        // Shorter preset lists are padded to five rows: { "a", "b" } shows as a, b and three times
        // "//NA". Several tests count on these row numbers.
        v.insert("Tone_PresetNumber", 5u);
        v.insert("Tone_WorkNumber", 2u);
        v.insert("Tone_GenerateSource", true);
        v.insert("Tone_ConstPresetData", true);
        v.insert("SourceOutputPath", m_dir.filePath("Source"));
        g_log.clear();
    }

    // "rows" is what the tree shows and "fileAfter" what the list file holds once the form has
    // loaded it. They can differ: with three names and a count of 5 the tree has five rows, while
    // the file keeps its three lines.
    void listFiles_data()
    {
        QTest::addColumn<bool>("listExists");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<uint>("count");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("fileAfter");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("warning");
        const QStringList three { "a", "b", "c" };
        QTest::newRow("padded") << true << three << 5u << QStringList { "a", "b", "c", "//NA", "//NA" }
                                << three << false << QString();
        QTest::newRow("no list file") << false << QStringList() << 5u << QStringList { "//NA", "//NA", "//NA", "//NA", "//NA" }
                                      << QStringList { "//NA", "//NA", "//NA", "//NA", "//NA" } << false << QString();
        // Five names against a count of 3: the names are kept, one "//NA" row follows them, and
        // the warning gives the excess, 5 - 3 = 2.
        QTest::newRow("more than count")
                << true << QStringList { "a", "b", "c", "d", "e" } << 3u
                << QStringList { "a", "b", "c", "d", "e", "//NA" } << QStringList { "a", "b", "c", "d", "e" }
                << false << "Tone PsList is more 2 datas than the number from iniFile.";
        // The comment line takes no row, so one name and two fillers make up the three rows. The
        // file stays as it is.
        QTest::newRow("comment makes read-only")
                << true << QStringList { "# fixed", "a" } << 3u << QStringList { "a", "//NA", "//NA" }
                << QStringList { "# fixed", "a" } << true << QString();
        // With a count of 0 the tree stays empty although the file has three names, and the
        // warning reports 3 - 0 = 3.
        QTest::newRow("count zero") << true << three << 0u << QStringList() << three << false
                                    << "Tone PsList is more 3 datas than the number from iniFile.";
    }
    void listFiles()
    {
        QFETCH(bool, listExists);
        QFETCH(QStringList, lines);
        QFETCH(uint, count);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, fileAfter);
        QFETCH(bool, readOnly);
        QFETCH(QString, warning);
        if (listExists)
            writeLines(listPath(), lines);
        // Replaces the 5 from init(), and must come before the form loads the list.
        m_settings->m_values.insert("Tone_PresetNumber", count);
        // Created before the form is initialized, because loading an overlong list is what brings
        // up the warning.
        ModalAnswerer answerer;
        Window w;
        w.form.initialize();
        QCOMPARE(w.form.windowTitle(), QString("Tone Editor"));
        // Column 1 holds the name; column 0 holds the row number, as treeWidths() checks.
        QStringList shown;
        for (int i = 0; i < w.tree()->topLevelItemCount(); ++i)
            shown << w.tree()->topLevelItem(i)->text(1);
        QCOMPARE(shown, rows);
        QCOMPARE(readLines(listPath()), fileAfter);
        // The form is not shown here, so isVisible() would be false in both cases. isVisibleTo()
        // tells whether the label would appear along with the form.
        QCOMPARE(w.notice()->isVisibleTo(&w.form), readOnly);
        QCOMPARE(w.action("Create New File")->isEnabled(), !readOnly);
        QCOMPARE(w.action("Import Existing File")->isEnabled(), !readOnly);
        // The warning is shown, not waited in.
        QTRY_COMPARE(answerer.texts, warning.isEmpty() ? QStringList() : QStringList { warning });
        // Row 0 is current; "a" has no file, "//NA" is never looked up.
        QCOMPARE(g_log.filter("File Not Found").size(), rows.value(0) == "a" ? 1 : 0);
        QVERIFY(!g_log.join('\n').contains("//NA"));
    }

    // One long scenario in which the steps build on each other: link two rows, edit them, reload,
    // save one, reset the other, then walk through the list.
    void selectionLoadsAndLinks()
    {
        // Four names and a count of 5 give the rows a 0, b 1, "//NA" 2, c 3 and a filler "//NA" at
        // 4; the row numbers below refer to these.
        writeLines(listPath(), { "a", "b", "//NA", "c" });
        for (const char *n : { "a", "b", "c" })
            makePsFile(n);
        Window w;
        w.form.initialize();
        QVERIFY(w.page->isEnabled());
        QCOMPARE(w.form.currentPsData()->psName(), QString("a"));
        // Selecting rows does not move the current row, which stays at 0. Of the two rows added,
        // the "//NA" one brings no container, so a single link to "c" remains.
        w.tree()->topLevelItem(2)->setSelected(true);
        w.tree()->topLevelItem(3)->setSelected(true);
        QCOMPARE(w.form.linkedContainers().size(), 1);
        QCOMPARE(w.form.linkedContainers().at(0)->psName(), QString("c"));

        // An edit of the current PS repeats on the linked one and buffers both.
        w.form.unlockPsData();
        auto linked = w.form.linkedContainers().at(0);
        // The linked container is unlocked by itself, after unlockPsData() on the form, because
        // the edit has to reach both.
        linked->unlock();
        const QString key = PsAllKeys();
        const QString before = w.form.currentPsData()->getData(key);
        PsDataContainer probe(PS::TONE);
        const QString one = probe.psValueToString(PS::TONE, key, 1);
        // Takes raw value 1, or 0 when the data already reads as 1, so that the edit is a real
        // change whatever the file held.
        const QString value = before == one ? probe.psValueToString(PS::TONE, key, 0) : one;
        w.form.currentPsData()->setData(key, value);
        QCOMPARE(linked->getData(key), value);
        // Sorted because the order of the unsaved names is not what is being tested.
        QStringList unsaved = w.form.unsavedFileList();
        unsaved.sort();
        QCOMPARE(unsaved, (QStringList { "a", "c" }));
        // Column 1 is checked in one row and column 0 in the other, so between them both columns
        // are seen to carry the mark.
        QCOMPARE(w.tree()->topLevelItem(0)->background(1).color(), QColor(Qt::yellow));
        QCOMPARE(w.tree()->topLevelItem(3)->background(0).color(), QColor(Qt::yellow));

        // The mark survives a reload; the reload reads the buffered edit.
        w.form.reloadPsList();
        QCOMPARE(w.tree()->topLevelItem(0)->background(1).color(), QColor(Qt::yellow));
        QCOMPARE(w.form.currentPsData()->getData(key), value);

        w.form.saveOverwritePsFile();
        // Compared with an empty brush and not with a colour: a saved row has to lose its
        // background altogether.
        QCOMPARE(w.tree()->topLevelItem(0)->background(1), QBrush());
        // A new container read from the file shows that the value reached the disk and not just
        // the buffer.
        PsDataContainer reread(PS::TONE);
        reread.load(w.form.getPsFileFullPath("a"), "a", PS::Preset, 0);
        QCOMPARE(reread.getData(key), value);

        // Reset discards the other buffered PS.
        w.form.selectPsFile(QString("c"));
        w.form.resetCurrentData();
        // "a" was saved and "c" has now been reset, so nothing unsaved is left.
        QCOMPARE(w.form.unsavedFileList(), QStringList());

        // A "//NA" row disables the page and logs nothing.
        g_log.clear();
        w.form.selectPsFile(2);
        QVERIFY(!w.page->isEnabled());
        QVERIFY(g_log.filter("File Not Found").isEmpty());
        // From row 2 this moves to row 3, "c". The next call reaches the filler in row 4, and the
        // one after that has nowhere to go.
        w.form.setEditingPsFileDown();
        QCOMPARE(w.form.getCurrentPsName(), QString("c"));
        w.form.setEditingPsFileDown();
        w.form.setEditingPsFileDown(); // last row: stays
        QCOMPARE(w.tree()->currentItem(), w.tree()->topLevelItem(4));
        // There is no row 99; the request leaves the current row alone.
        w.form.selectPsFile(99);
        QCOMPARE(w.tree()->currentItem(), w.tree()->topLevelItem(4));
    }

    // The unsaved-files dialog's save: a file that cannot take the edit stays as it was,
    // the edit stays unsaved, and the failure is logged.
    void unsavedFileSaveRefusedKeepsTheEdit()
    {
        writeLines(listPath(), { "a" });
        makePsFile("a");
        Window w;
        w.form.initialize();
        w.form.unlockPsData();
        const QString key = PsAllKeys();
        PsDataContainer probe(PS::TONE);
        const QString one = probe.psValueToString(PS::TONE, key, 1);
        const QString value = w.form.currentPsData()->getData(key) == one
                ? probe.psValueToString(PS::TONE, key, 0)
                : one;
        w.form.currentPsData()->setData(key, value);
        QCOMPARE(w.form.unsavedFileList(), QStringList { "a" });
        const QString path = w.form.getPsFileFullPath("a");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes are taken before the save is tried, so the comparison below would catch a file
        // that was emptied or partly written.
        const QByteArray before = file.readAll();
        file.close();
        // Taking away the write permission is what makes the save fail. The folder keeps its own
        // permissions.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        g_log.clear();
        w.form.saveUnsavedFile("a");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        QCOMPARE(w.form.unsavedFileList(), QStringList { "a" });
        QCOMPARE(g_log.filter("File Write Error: " + path).size(), 1);

        // The edit was kept in the buffer, so the same call succeeds once the file can be written,
        // with no new setData().
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        w.form.saveUnsavedFile("a");
        QCOMPARE(w.form.unsavedFileList(), QStringList());
        PsDataContainer reread(PS::TONE);
        reread.load(path, "a", PS::Preset, 0);
        QCOMPARE(reread.getData(key), value);
    }

    // Gives one key, the first of the TONE list. Tests need some real parameter to edit and do not
    // depend on which one it is.
    static QString PsAllKeys()
    {
        return nuv::velk::data::PsAllParameterHandler::makeAllKeyList(PS::TONE).first();
    }

    // "../x" seen from the data folder is the x.tone written one level above it. The test checks
    // that this file is neither loaded nor overwritten, and that no other .tone file appears next
    // to it.
    void namesNeverLeaveTheDataFolder()
    {
        writeLines(listPath(), { "../x", "ok" });
        writeLines(m_dir.filePath("x.tone"), { "outside" });
        makePsFile("ok");
        ModalAnswerer answerer;
        // The answers are used in order. The first three are refused with a message and the prompt
        // returns; "new" is accepted, which gives the three messages counted below.
        answerer.inputAnswers = QStringList { "../x", "..", "a/b", "new" };
        Window w;
        w.form.initialize();
        // Row 0 names a file outside: not read.
        QVERIFY(!w.page->isEnabled());
        QCOMPARE(g_log.filter("File Not Found: ../x").size(), 1);
        // Save Overwrite of such a row asks for a name; bad names are refused one by one.
        w.form.saveOverwritePsFile();
        // The four prompts are answered while the event loop runs, so the file appears some time
        // after the call above has returned.
        QTRY_VERIFY(QFile::exists(w.form.getPsFileFullPath("new")));
        QCOMPARE(answerer.texts.filter("is no file name.").size(), 3);
        QCOMPARE(answerer.texts.filter("is no file name.").first(), QString("../x is no file name."));
        QVERIFY(QFile::exists(w.form.getPsFileFullPath("new")));
        // The outside file still holds its own line, so nothing was saved over it.
        QCOMPARE(readLines(m_dir.filePath("x.tone")), QStringList { "outside" });
        QCOMPARE(QDir(m_dir.path()).entryList({ "*.tone" }, QDir::Files), QStringList { "x.tone" });
    }

    // "list" is written to the list file as raw bytes. "psCut" is the length a.tone is cut down
    // to, and -1 leaves it whole.
    void mutatedFilesAreHarmless_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("psCut");
        QTest::newRow("flipped bytes") << QByteArray("a\xff\x00b\nc\n") << -1;
        QTest::newRow("truncated ps") << QByteArray("a\nb\n") << 7;
        // The long name takes row 0 and "a" row 1, so the first save acts on the long name.
        QTest::newRow("long line") << QByteArray(5000, 'n') + "\na\n" << -1;
        QTest::newRow("escaping names") << QByteArray("../a\n..\n/tmp/a\n.\\a\n") << -1;
    }
    // Makes no claim about what gets loaded. It checks that the form gets through loading and
    // saving, that no dialog stays open and that nothing new appears outside the data folder.
    void mutatedFilesAreHarmless()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, psCut);
        QFile file(listPath());
        QDir().mkpath(QFileInfo(listPath()).absolutePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written directly and not through writeLines(), which would convert the text to UTF-8 and
        // so alter the bytes.
        file.write(list);
        file.close();
        makePsFile("a");
        if (psCut >= 0) {
            QFile ps(QDir(dataDir()).filePath("a.tone"));
            QVERIFY(ps.open(QIODevice::ReadWrite));
            // The file object goes out of scope right after this, so the shortened file is closed
            // before the form opens it.
            ps.resize(psCut);
        }
        // Lists the top level, which holds the list and data folders at this point. A file that
        // escaped upwards would add an entry; changes inside the data folder are not compared.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ModalAnswerer answerer;
        Window w;
        w.form.initialize();
        w.form.testAllPsFileLoading();
        w.form.saveOverwritePsFile(); // asks, is cancelled
        // Waits for the prompt to be gone, so that the next save does not start on top of it.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        w.form.selectPsFile(0);
        w.form.saveOverwritePsFile();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!QFile::exists(m_dir.filePath("a.tone")));
    }

    void createAndSaveAs()
    {
        writeLines(listPath(), { "a", "b" });
        makePsFile("a");
        makePsFile("b");
        ModalAnswerer answerer;
        // "b" already has a file, so it is refused with a warning and the prompt comes back for
        // "fresh". That is why the input label is seen twice.
        answerer.inputAnswers = QStringList { "b", "fresh" };
        Window w;
        w.form.initialize();
        w.form.createPsFile();
        QTRY_COMPARE(w.form.getCurrentPsName(), QString("fresh"));
        QCOMPARE(answerer.texts.filter("is already exists.").join(""), QString("b is already exists."));
        QCOMPARE(answerer.titles.contains("warning"), true);
        QCOMPARE(answerer.inputLabels, (QStringList { "File Name", "File Name" }));
        // The new name takes the place of "a" in the current row. The list is written out in full
        // here, so the file now has the three fillers too; loading a short list leaves them out of
        // the file.
        QCOMPARE(readLines(listPath()), (QStringList { "fresh", "b", "//NA", "//NA", "//NA" }));
        QCOMPARE(w.form.getCurrentPsName(), QString("fresh"));
        // Save As cancelled writes nothing.
        const QStringList before = QDir(dataDir()).entryList(QDir::Files);
        // Both input answers are used up by now, so this prompt gets none and is cancelled.
        w.form.saveToOtherPsFile();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QDir(dataDir()).entryList(QDir::Files), before);
    }

    // Pairs the text of a menu entry with its shortcut; the text is also the row's name. An empty
    // string gives an empty key sequence, meaning the entry must have no shortcut.
    void menus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        const char *rows[][2] = {
            { "Create New File", "Ctrl+N" }, { "Import Existing File", "Ctrl+I" },
            { "Copy From Existing File", "Ctrl+E" }, { "Save Overwrite", "Ctrl+S" },
            { "Save As...", "Shift+Ctrl+S" }, { "Undo", "Ctrl+Z" }, { "Redo", "Ctrl+Y" },
            { "Reload List Items", "Ctrl+L" }, { "Reset Current Data", "Ctrl+Shift+Alt+R" },
            { "Send All Parameters", "Ctrl+Shift+Alt+F1" },
            { "Send All Parameters (by Bulk Dump)", "" },
            { "Receive All Parameters", "Ctrl+Shift+Alt+F2" },
            { "Receive All Parameters (by Bulk Dump)", "" },
            { "Output C Source", "Ctrl+Shift+Alt+O" },
            { "Output ParameterList CSV File", "Ctrl+Shift+Alt+L" },
            { "Set Editing Ps File Down", "Ctrl+Shift+Down" },
            { "Set Editing Ps File Up", "Ctrl+Shift+Up" },
            { "Change Parts View Mode", "Ctrl+Shift+V" },
            { "Get All Parameter Bit Placement", "" },
            { "Get All User Data && Save To C Source", "" },
        };
        for (auto &row : rows)
            QTest::newRow(row[0]) << QString(row[0]) << QString(row[1]);
    }
    void menus()
    {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        Window w;
        QAction *action = w.action(text);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(keys));
        QStringList titles;
        // Checks the titles and their order on the menu bar, whichever entry the row is about.
        for (QAction *menu : w.form.findChild<QMenuBar *>()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList { "File", "&Edit", "&View", "&Etc" }));
    }

    // The page starts with viewMode false, so the first call must hand it true and the second must
    // turn it back.
    void viewModeTwice()
    {
        Window w;
        w.form.changePartsViewMode();
        QVERIFY(w.page->viewMode);
        w.form.changePartsViewMode();
        QVERIFY(!w.page->viewMode);
    }

    // The rows fix the naming rules. Work puts "work" before the category in the source name but
    // after it in the header: ps_work_tone.c and ps_tone_work_group.h. The code "641" is added to
    // EXTTBL sources alone, "---" adds nothing, and headers stay without a code.
    void outputNames_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("memType");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("header");
        QTest::newRow("tone preset") << int(PS::TONE) << int(PS::Preset) << "---" << "ps_tone.c"
                                     << "ps_tone_group.h";
        QTest::newRow("tone work") << int(PS::TONE) << int(PS::Work) << "---" << "ps_work_tone.c"
                                   << "ps_tone_work_group.h";
        QTest::newRow("exttbl code") << int(PS::EXTTBL) << int(PS::Preset) << "641"
                                     << "ps_exttbl_641.c" << "ps_exttbl_group.h";
        QTest::newRow("exttbl none") << int(PS::EXTTBL) << int(PS::Preset) << "---" << "ps_exttbl.c"
                                     << "ps_exttbl_group.h";
        QTest::newRow("exttbl work") << int(PS::EXTTBL) << int(PS::Work) << "641"
                                     << "ps_work_exttbl_641.c" << "ps_exttbl_work_group.h";
        QTest::newRow("table no code") << int(PS::TABLE) << int(PS::Preset) << "641" << "ps_table.c"
                                       << "ps_table_group.h";
    }
    void outputNames()
    {
        QFETCH(int, category);
        QFETCH(int, memType);
        QFETCH(QString, code);
        QFETCH(QString, source);
        QFETCH(QString, header);
        ExtTblEditorWidget page;
        // The path functions are static and get no page, so the code set here is seen beyond this
        // object. The slot is called by name, and the check fails if no such slot exists.
        QVERIFY(QMetaObject::invokeMethod(&page, "setOutputCSourceNum", Q_ARG(QString, code)));
        const QDir out(m_dir.filePath("Source"));
        QCOMPARE(EditorFormBase::getCSourceFilePath(PS::Category(category), PS::MemType(memType)),
                 out.absoluteFilePath(source));
        QCOMPARE(EditorFormBase::getGroupHeaderFilePath(PS::Category(category), PS::MemType(memType)),
                 out.absoluteFilePath(header));
        // Puts "no code" back, since the value would otherwise carry over into later rows and
        // tests.
        QMetaObject::invokeMethod(&page, "setOutputCSourceNum", Q_ARG(QString, QString("---")));
    }

    void outputsWritten()
    {
        writeLines(listPath(), { "a" });
        makePsFile("a");
        Window w;
        w.form.initialize();
        // Changed after initialize(), so the form has to look at the setting when the output is
        // asked for.
        m_settings->m_values.insert("Tone_GenerateSource", false);
        w.form.outputCSource();
        QVERIFY(!QFile::exists(m_dir.filePath("Source/ps_tone.c")));
        m_settings->m_values.insert("Tone_GenerateSource", true);
        w.form.outputCSource();
        QVERIFY(QFileInfo(m_dir.filePath("Source/ps_tone.c")).size() > 0);
        QVERIFY(QFile::exists(m_dir.filePath("Source/ps_tone_group.h")));
        // A link planted at an output's name is replaced, never written through.
        const QString outside = m_dir.filePath("outside.h");
        writeLines(outside, { "outside" });
        // The real header from the previous output is removed first, because a link cannot be
        // created under a name that is taken.
        QVERIFY(QFile::remove(m_dir.filePath("Source/ps_tone_group.h")));
        QVERIFY(QFile::link(outside, m_dir.filePath("Source/ps_tone_group.h")));
        w.form.outputCSource();
        QVERIFY(!QFileInfo(m_dir.filePath("Source/ps_tone_group.h")).isSymLink());
        // "outside\n" is 8 bytes. Header text written through the link would have changed that
        // size.
        QCOMPARE(QFileInfo(outside).size(), qint64(QByteArray("outside\n").size()));
        // An output folder that is a file: logged, nothing thrown.
        QFile::remove(m_dir.filePath("Source/ps_tone.c"));
        // A directory now has the name of the source file, so the file cannot be opened for
        // writing, and exactly one error is expected.
        QDir().mkpath(m_dir.filePath("Source/ps_tone.c"));
        g_log.clear();
        w.form.outputCSource();
        QCOMPARE(g_log.filter("File Write Error: ").size(), 1);
    }

    void bulkReceive()
    {
        writeLines(listPath(), { "a" });
        makePsFile("a");
        Window w;
        w.form.initialize();
        QString key;
        const QByteArray image = toneImage(1, &key);
        // User area 3 is the one answerSelection(2, 3) picks below: position 2 in the dialog is
        // User.
        m_areas.setArea(PS::TONE, PS::User, 3, { "T", unsigned(image.size()), image });
        m_bulk->reset();
        PsDataContainer *data = w.form.currentPsData();
        QMap<QString, QString> before = data->values();
        // A key the image does not have. It would survive if the received values were merged into
        // the table and not put in its place.
        before.insert("bogus", "1");
        data->replaceValues(before);
        // Taken just before the receive, so the page calls made during initialize() do not count.
        const int shown = w.page->setPsDataCalls;

        // Set up before the receive is started, since that call is what brings up the dialog.
        const auto answered = answerSelection(2, 3);
        w.form.receiveAllParametersByBulkDump();
        // Shown, not waited in: the dialog's answer is taken by the main loop.
        QTRY_VERIFY(*answered);
        PsDataContainer probe(PS::TONE);
        // Read without waiting again, so the check relies on the receive being finished when the
        // dialog's accept returns. The raw 1 in the image is compared in its text form.
        QCOMPARE(data->getData(key), probe.psValueToString(PS::TONE, key, 1));
        // The whole table is the received one: keys the image lacks are gone.
        QVERIFY(!data->values().contains("bogus"));
        QCOMPARE(data->values().size(),
                 nuv::velk::data::BitPlaceCsvHandler::binaryToPsTable(PS::TONE, image).size());
        QCOMPARE(w.page->setPsDataCalls, shown + 1);
        // Received data is not counted as an unsaved edit.
        QCOMPARE(w.form.unsavedFileList(), QStringList());
        QVERIFY(g_log.filter("Bulk Receive Error").isEmpty());

        // Nothing received (the keyboard streams no data; a silent one ends the same way
        // after the protocol's time-outs): logged, nothing changed.
        const QMap<QString, QString> received = data->values();
        m_areas.removeArea(PS::TONE, PS::User, 3);
        const auto chosen = answerSelection(2, 3);
        w.form.receiveAllParametersByBulkDump();
        QTRY_VERIFY(*chosen);
        QCOMPARE(g_log.filter("Bulk Receive Error").size(), 1);
        // The failed receive must leave the values of the first one in place, and the page is not
        // refreshed again.
        QCOMPARE(data->values(), received);
        QCOMPARE(w.page->setPsDataCalls, shown + 1);
    }

    void allUserData_data()
    {
        QTest::addColumn<bool>("secondAnswers");
        QTest::newRow("every number answers") << true;
        QTest::newRow("number 1 gives nothing") << false;
    }
    void allUserData()
    {
        QFETCH(bool, secondAnswers);
        // An empty slot is received too.
        writeLines(listPath(), { "a", "//NA" });
        // A count of 2 limits the receive to the numbers 0 and 1, the two areas set up below.
        m_settings->m_values.insert("Tone_PresetNumber", 2u);
        // Set against what the output is expected to show, to prove that this setting is not
        // consulted here.
        m_settings->m_values.insert("Tone_ConstPresetData", false);
        QString key;
        const QByteArray image = toneImage(1, &key);
        m_areas.setArea(PS::TONE, PS::User, 0, { "U0", unsigned(image.size()), image });
        if (secondAnswers)
            m_areas.setArea(PS::TONE, PS::User, 1, { "U1", unsigned(image.size()), image });
        else
            m_areas.removeArea(PS::TONE, PS::User, 1);
        m_bulk->reset();
        const QString out = m_dir.filePath("user.c");
        ModalAnswerer answerer;
        answerer.fileAnswers = QStringList { out };
        Window w;
        w.form.initialize();
        g_log.clear();
        w.form.getAllUserDataAndSaveToCSource();
        QTRY_VERIFY(!answerer.fileFilters.isEmpty());
        QCOMPARE(answerer.fileFilters.value(0), QString("C (*.c)"));
        if (!secondAnswers) {
            QTRY_VERIFY(answerer.texts.contains(QString("Error.")));
            // Number 0 answers and number 1 does not, and three errors are expected in the log
            // before the message appears.
            QCOMPARE(g_log.filter("Bulk Receive Error").size(), 3);
            QCOMPARE(answerer.texts.last(), QString("Error."));
            QCOMPARE(answerer.titles.last(), QString());
            // One missing set is enough for no file to be written, although the other one arrived.
            QVERIFY(!QFile::exists(out));
            return;
        }
        // The name chosen is looked at on a worker before the sets are received.
        QTRY_VERIFY_WITH_TIMEOUT(readLines(out).join('\n').contains("// Tone 1 "), 30000);
        QVERIFY(g_log.filter("Bulk Receive Error").isEmpty());
        QCOMPARE(answerer.texts.filter("Error.").size(), 0);
        const QString text = readLines(out).join('\n');
        // Const mode 1 whatever the settings say, two sets in the Preset array.
        QVERIFY(text.contains("#ifndef WIN32"));
        QVERIFY(text.contains(".const_rw"));
        QVERIFY(text.contains("TonePresetData"));
        QVERIFY(text.contains("// Tone 1 "));
    }

    // "constMode" says what the C source must contain: 0 has no .const_rw, 1 has it along with
    // #ifndef WIN32, 2 has it without that line, and -1 marks a CSV, which is not checked for it.
    // The setting does not decide alone: Work stays at 0 with it on, and EXTTBL is 2 with it off.
    void outputFiles_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("memPosition");
        QTest::addColumn<bool>("constPreset");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("constMode");
        QTest::newRow("ps_tone.c") << int(PS::TONE) << 0 << true << "source" << "Source/ps_tone.c"
                                   << "Source/ps_tone_group.h" << 1;
        QTest::newRow("ps_tone.c not const") << int(PS::TONE) << 0 << false << "source"
                                             << "Source/ps_tone.c" << "Source/ps_tone_group.h" << 0;
        QTest::newRow("ps_work_tone.c") << int(PS::TONE) << 1 << true << "source"
                                        << "Source/ps_work_tone.c" << "Source/ps_tone_work_group.h" << 0;
        QTest::newRow("ps_exttbl_641.c") << int(PS::EXTTBL) << 0 << false << "source"
                                         << "Source/ps_exttbl_641.c" << "Source/ps_exttbl_group.h" << 2;
        QTest::newRow("ParameterList_layertone_work.csv")
                << int(PS::LAYERTONE) << 1 << true << "csv" << "Source/ParameterList_layertone_work.csv"
                << QString() << -1;
        QTest::newRow("tone.csv") << int(PS::TONE) << 0 << true << "placement" << "Source/tone.csv"
                                  << QString() << -1;
    }
    void outputFiles()
    {
        QFETCH(int, category);
        QFETCH(int, memPosition);
        QFETCH(bool, constPreset);
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, header);
        QFETCH(int, constMode);
        const PS::Category cat = PS::Category(category);
        configure(cat);
        const QString name = PS::PsUtility::categoryInfo(cat).name;
        // Must follow configure(), which sets this value to true.
        m_settings->m_values.insert(name + "_ConstPresetData", constPreset);
        // Position 0 reads the Preset list and 1 the Work list. The "$group" line takes no number,
        // so the group starts at 0 with "a", which is the value looked for in the header.
        writeLines(m_dir.filePath(QString("List/%1%2.lst").arg(memPosition ? "Work" : "Preset", name)),
                   { "$group Pianos", "a", "b" });
        makePsFile("a", cat);
        makePsFile("b", cat);
        ExtTblEditorWidget codePage;
        // Set for every row, also where the expected name has no code in it, so those rows show
        // that other categories ignore it.
        QMetaObject::invokeMethod(&codePage, "setOutputCSourceNum", Q_ARG(QString, QString("641")));
        // Every output goes to the output folder, none to the current directory.
        const QString previous = QDir::currentPath();
        const QString current = m_dir.filePath("cwd");
        QVERIFY(QDir().mkpath(current));
        QDir::setCurrent(current);
        {
            // The inner scope ends the form before the current directory is changed back.
            Window w(cat);
            w.form.initialize();
            // Switched after initialize(), the way a user would do it; position 0 leaves the form
            // on the Preset list.
            w.form.findChild<QComboBox *>("memTypeComboBox")->setCurrentIndex(memPosition);
            if (command == "source")
                w.form.outputCSource();
            else if (command == "csv")
                w.form.outputCsv();
            else
                w.form.getAllParameterBitPlacement();
        }
        QDir::setCurrent(previous);
        QMetaObject::invokeMethod(&codePage, "setOutputCSourceNum", Q_ARG(QString, QString("---")));
        QVERIFY(g_log.filter("File Write Error").isEmpty());
        // An output given a relative path would have landed here.
        QVERIFY(QDir(current).isEmpty());
        const QStringList lines = readLines(m_dir.filePath(file));
        QVERIFY(lines.size() > 1);
        if (!header.isEmpty())
            QVERIFY(readLines(m_dir.filePath(header)).join('\n').contains("_GROUP_PIANOS_BEGIN = 0,"));
        if (constMode >= 0) {
            const QString text = lines.join('\n');
            QCOMPARE(text.contains(".const_rw"), constMode > 0);
            QCOMPARE(text.contains("#ifndef WIN32"), constMode == 1);
            // Looks for the entry of set 1, which is "b".
            QVERIFY(text.contains(QString("// %1 1 ").arg(name)));
        }
    }

    // Both rows ask for the same geometry; they differ in how the window is shown.
    void closeKeepsGeometry_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximized") << true;
    }
    void closeKeepsGeometry()
    {
        QFETCH(bool, maximized);
        Window w;
        w.form.initialize();
        w.form.setGeometry(40, 50, 600, 400);
        if (maximized)
            w.form.showMaximized();
        else
            w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        // Makes sure that the window really was maximized, as the row would prove nothing
        // otherwise.
        QCOMPARE(w.form.isMaximized(), maximized);
        // The geometry the window really got is compared, since the window system may place it
        // differently from the request.
        const QRect shown = w.form.geometry();
        QVERIFY(w.form.close());
        const QVariant stored = m_settings->m_values.value("Tone_WindowGeometry");
        // A maximized window leaves the stored geometry alone.
        QCOMPARE(stored.isValid(), !maximized);
        if (!maximized)
            QCOMPARE(stored.toRect(), shown);
    }

    // The settings' folder on a share gone silent: the window closes without the GUI
    // thread asking the share anything, Qt's own calls included; the file holds the
    // window's place once the share answers.
    void closeWritesPlaceOffTheGuiThread()
    {
        QTemporaryDir share;
        QVERIFY(share.isValid());
        {
            QFile ini(share.filePath("dev.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
        }
        Settings enabled(share.filePath("dev.ini"), true);
        Settings::s_current = &enabled;
        // A failed check returns early from this function, and s_current must not go on pointing
        // at the local object. The guard is destroyed before "enabled" but after the window, which
        // therefore closes down with its own settings still current.
        const auto restore = qScopeGuard([this] { Settings::s_current = m_settings.data(); });
        nuv::lodge::etc::Settings *writer = nuv::lodge::etc::Settings::get();
        // Earlier writes are finished first, so that a call held back later belongs to this
        // window.
        writer->finishWrites();
        Window w;
        w.form.initialize();
        w.form.setGeometry(40, 50, 600, 400);
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        const QRect shown = w.form.geometry();
        // Watching starts once the window is up, so the calls made while loading and showing it
        // are not counted.
        nuv::test::fileCalls::Watched watched(share.path());
        watched.silence();
        QVERIFY(w.form.close());
        QVERIFY2(watched.guiThreadCalls() == 0, qPrintable(watched.guiThreadLog()));
        // A held call shows that the write has been attempted on another thread and is stuck,
        // while the window has already gone.
        QTRY_VERIFY_WITH_TIMEOUT(watched.held() > 0, 30000);
        QVERIFY(!w.form.isVisible());
        // Has to come before finishWrites(), which would otherwise wait for a write that cannot go
        // on.
        watched.answer();
        writer->finishWrites();
        QVERIFY2(watched.guiThreadCalls() == 0, qPrintable(watched.guiThreadLog()));
        // The read below goes to the watched folder from this very thread, so it is declared as
        // the test's own.
        const nuv::test::fileCalls::TestsOwnCalls own;
        QCOMPARE(QSettings(enabled.m_userIniPath, QSettings::IniFormat)
                         .value("Tone_WindowGeometry")
                         .toRect(),
                 shown);
    }

    // The application ended just after a window closed: its place is on the disk all the
    // same, however slow the disk.
    void quitKeepsPlaceOfClosedWindow()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString ini = folder.filePath("dev.ini");
        {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same program; main() recognises the option and runs closeAndQuit() in place
        // of the tests.
        copy.start(QCoreApplication::applicationFilePath(), {"--close-and-quit", ini});
        QVERIFY(copy.waitForFinished(60000));
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
        // The place is read from dev.user.ini, beside the dev.ini that was passed to the child.
        // The size alone is compared, as the position is up to the window system.
        QCOMPARE(QSettings(folder.filePath("dev.user.ini"), QSettings::IniFormat)
                         .value("Tone_WindowGeometry")
                         .toRect()
                         .size(),
                 QSize(600, 400));
    }

    // The number column is as wide as the digits of the count plus one more: 0 gives 2, 10 gives 3
    // and 100 gives 4. With ten rows the last number is 9, so the width goes by the count and not
    // by the last number.
    void treeWidths_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("eights");
        QTest::newRow("0") << 0 << 2;
        QTest::newRow("10") << 10 << 3;
        QTest::newRow("100") << 100 << 4;
    }
    void treeWidths()
    {
        QFETCH(int, count);
        QFETCH(int, eights);
        PsListTreeWidget tree;
        // A tree made outside the form has to be given its two columns here.
        tree.setColumnCount(2);
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QString("n%1").arg(i);
        tree.reload(names, {});
        QCOMPARE(tree.topLevelItemCount(), count);
        // Measured in the tree's own font, so the expected width holds whatever font the platform
        // picks.
        QCOMPARE(tree.header()->sectionSize(0),
                 eights * QFontMetrics(tree.font()).horizontalAdvance(QLatin1Char('8')));
        if (count)
            QCOMPARE(tree.topLevelItem(count - 1)->text(0), QString::number(count - 1));
    }

    void treeStatesAndFilter()
    {
        PsListTreeWidget tree;
        tree.setColumnCount(2);
        // "xAbY" appears twice and "gone" has no row. A state without a matching row has no
        // effect.
        tree.reload({ "xAbY", "a_b", "xAbY" }, { { "a_b", PsFileState { true } }, { "gone", PsFileState { true } } });
        QCOMPARE(tree.topLevelItem(1)->background(0).color(), QColor(Qt::yellow));
        QCOMPARE(tree.topLevelItem(0)->background(0), QBrush());
        tree.changeState(QString("xAbY"), PsFileState { true });
        // The change goes by name, so the second "xAbY" in row 2 is marked as well.
        QCOMPARE(tree.topLevelItem(2)->background(1).color(), QColor(Qt::yellow));
        tree.changeState(QString("a_b"), PsFileState { false });
        QCOMPARE(tree.topLevelItem(1)->background(1), QBrush());
        // The filter ignores case, so "ab" matches "xAbY"; "a_b" does not contain it and is
        // hidden.
        tree.changeItemVisibleByName("ab");
        QVERIFY(!tree.topLevelItem(0)->isHidden());
        QVERIFY(tree.topLevelItem(1)->isHidden());
        // A reload shows the rows again: "a_b", hidden by the filter a moment ago, is visible.
        tree.reload({ "a_b" }, {});
        QVERIFY(!tree.topLevelItem(0)->isHidden());
    }

    // Works on a dialog that is not run, so the widgets are set directly and the accept slot is
    // called by hand.
    void selectionDialog()
    {
        PsSelectionDialog dialog(PS::TONE);
        auto *fader = dialog.findChild<SimpleFader *>("number");
        auto *combo = dialog.findChild<QComboBox *>("memType");
        QVERIFY(dialog.findChild<QLineEdit *>("category")->isReadOnly());
        QCOMPARE(dialog.findChild<QLineEdit *>("category")->text(), QString("Tone"));
        const auto &info = PS::PsUtility::categoryInfo(PS::TONE);
        // Numbers start at 0, so the highest is the area count less one.
        QCOMPARE(fader->maximum(), (unsigned long long)(info.areaCount[PS::Preset] - 1));
        fader->setValue(3);
        combo->setCurrentIndex(1);
        // The 3 set above does not survive the change of memory type.
        QCOMPARE(fader->value(), 0ull);
        // With a count of 0 the difference would be -1, which becomes a huge value when unsigned;
        // qMax keeps it at 0.
        QCOMPARE(fader->maximum(), (unsigned long long)qMax(0, info.areaCount[PS::Work] - 1));
        combo->setCurrentIndex(2);
        dialog.on_buttonBox_accepted();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Position 2 stands for User, which answerSelection(2, 3) in bulkReceive() depends on.
        QCOMPARE(dialog.selectedMemType, PS::User);
    }
};

// Runs either the tests or, as a child process, the closing of one window. The application object
// comes first because both need widgets.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Looked at before QtTest gets the arguments, since it would reject an option it does not
    // know.
    if (argc == 3 && qstrcmp(argv[1], "--close-and-quit") == 0)
        return TestEditorFormBase::closeAndQuit(QString::fromLocal8Bit(argv[2]));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEditorFormBase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_editorformbase.moc"
