/*
 * Runs the phrase converter page on a data folder inside a temporary directory and checks that
 * MIDI files dropped on the phrase list turn into phrase files there. The list copies dropped
 * phrase files itself and queues a command with the communicator for a MIDI file; when a command
 * finishes, the result is passed on and both lists are read again. The tests share one Settings
 * object, one communicator and one message recorder, set up once, while folders and phrase
 * settings are put back before each test. Listing and converting end later than the calls that
 * start them, so results are awaited with the event loop running.
 */
#include "CommandResults.h"
#include "DataCategory.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "PhraseConverterSettingPanel.h"
#include "PhraseConverterWidget.h"
#include "PhraseFixtures.h"
#include "Phraseconv.h"
#include "Settings.h"
#include "ui_PhraseConverterSettingPanel.h"
#include "ui_PhraseConverterWidget.h"

#include <QDropEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv;
using namespace nuv::lodge;
using comm::CommandErrorCode;
using comm::PhraseConvertCommandResult;
using etc::Settings;
using gui::LocalTreeView;
using gui::MidiFileTreeView;
using gui::PhraseConverterWidget;
using gui::PhraseFileTreeView;

// Lets a QVariant carry the error code, so that a signal spy can hold it and value() can take it
// out again.
Q_DECLARE_METATYPE(nuv::lodge::comm::CommandErrorCode::T)

namespace {

// The single note is all this track plays. Blocking note events therefore changes the converted
// file, which settingsAreTakenAtTheDrop() uses to tell conversions apart.
QByteArray oneNote()
{
    test::SmfTrack t;
    t.on(0, 60).off(96, 60).end();
    return test::smfFile(0, 96, {t});
}

// A failed QVERIFY here marks the test as failed but leaves just this helper; the caller carries
// on. The file is closed on return, so its bytes are on disk before a drop reads them.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened and an empty one both give an empty array, so callers check for
// emptiness before they compare.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QDir matches the filter without regard to case. The order is by character, so "Take(2).ZPH"
// comes before "Take.ZPH", and expected lists have to be written that way.
QStringList namesIn(const QString &folder, const QString &filter = QStringLiteral("*"))
{
    return QDir(folder).entryList({filter}, QDir::Files, QDir::Name);
}

// Sorted here, so that the result does not depend on the order in which the view shows its rows.
QStringList rowNames(const QTreeView *view)
{
    const auto *model = view->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    names.sort();
    return names;
}

// Delivers a drop on the list as the platform does.
void dropOn(QTreeView *view, QMimeData *payload)
{
    QWidget *target = view->viewport();
    const QPoint at(10, 10);
    // The enter event comes first because a drop is only delivered to a target that has been
    // entered. sendEvent() returns after the handlers have run, and callers delete the payload
    // soon after, so the list must take what it needs during the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The message service's requests, in order.
class Told : public QObject
{
    Q_OBJECT
public:
    QList<int> types;
    void clear() { types.clear(); }
public Q_SLOTS:
    void onType(int type) { types << type; }
    // Both kinds of request go into the one list by type alone, which keeps their common order;
    // the detail is dropped.
    void onDetail(int type, QVariant) { types << type; }
};

} // namespace

class TestPhraseConverterWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // Runs after the last test, when the pages and spies that used the communicator, all locals of
    // their tests, are gone.
    void cleanupTestCase() { delete m_communicator; }

    void reloadFillsListsThenPanel();
    void drops_data();
    void drops();
    void settingsAreTakenAtTheDrop();
    void dropIntoAGoneDataFolderConvertsNothing();
    void finishReportsAndReloads_data();
    void finishReportsAndReloads();
    void dragFromPhraseListDisablesMidiList();

private:
    QString dataPath() const { return m_root.filePath(QStringLiteral("data")); }
    // Source files for drops lie here, so whatever appears in the data folder was put there by the
    // drop.
    QString outsidePath() const { return m_root.filePath(QStringLiteral("outside")); }
    // Waits until every conversion queued so far has finished.
    void waitForConversions(QSignalSpy &finished, int count);

    QTemporaryDir m_root;
    comm::KeyboardCommunicator *m_communicator = nullptr;
    Told m_toldRecorder;
    // Another name for the recorder's list, not a copy: clearing it clears the recorder. It must
    // stay declared after m_toldRecorder, since members are initialised in the order of their
    // declaration.
    QList<int> &m_told = m_toldRecorder.types;
};

void TestPhraseConverterWidget::initTestCase()
{
    // Qt looks the type up by this text when a signal carries it, so the spelling must match the
    // one used in the signal.
    qRegisterMetaType<CommandErrorCode::T>("nuv::lodge::comm::CommandErrorCode::T");
    // Both paths are set before the first use of Settings, which keeps configuration and
    // application data inside the temporary directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("xdg"))));
    test::virtualMidiService();
    data::KeyboardInfo::keyboardInfoList();
    data::KeyboardInfo::sm_nowKeyboard = data::qorv517Info();
    data::phraseDataCategory();
    Phraseconv_settracestream(nullptr);
    m_communicator = comm::KeyboardCommunicator::instance();
    QVERIFY(m_communicator);
    Settings::get()->m_mainDataDirectory = dataPath();
    lodge::gui::MessageDialog::initialize();
    // Requests are still signalled while the service is disabled;
    // dropIntoAGoneDataFolderConvertsNothing() depends on that.
    lodge::gui::MessageDialog::setEnabled(false);
    // The signal has two overloads, each connected by its signature text. A mismatch in that text
    // would show up at run time, not when compiling.
    lodge::gui::MessageDialog::setConnection(true, SIGNAL(requested(int)), &m_toldRecorder,
                                             SLOT(onType(int)));
    lodge::gui::MessageDialog::setConnection(true, SIGNAL(requested(int, QVariant)),
                                             &m_toldRecorder, SLOT(onDetail(int, QVariant)));
}

void TestPhraseConverterWidget::init()
{
    // This runs before each data row as well. A phrase file left by the row before would take a
    // name and turn an expected "song.ZPH" into "song(2).ZPH".
    for (const QString &path : {dataPath(), outsidePath()}) {
        QDir(path).removeRecursively();
        QVERIFY(QDir().mkpath(path));
    }
    Settings *s = Settings::get();
    // These are set straight in memory, without the store, and stay in force until a test changes
    // them.
    s->m_phraseChannel = 0;
    s->m_phraseConvertFrom = 1;
    s->m_phraseFromMeasure = 1;
    s->m_phraseConvertTo = 1;
    s->m_phraseToMeasure = 9999;
    s->m_phraseBlockingEvents.clear();
}

void TestPhraseConverterWidget::waitForConversions(QSignalSpy &finished, int count)
{
    // The count is the total since the spy was made, not the number still to come, so a test with
    // three drops in turn waits for 1, 2 and 3. A count of 0 passes at once.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), count, 30000);
}

void TestPhraseConverterWidget::reloadFillsListsThenPanel()
{
    write(QDir(dataPath()).filePath("A.MID"), oneNote());
    write(QDir(dataPath()).filePath("b.mid"), oneNote());
    write(QDir(dataPath()).filePath("c.midi"), oneNote());
    write(QDir(dataPath()).filePath("p.ZPH"), QByteArray(40, 'x'));
    // Differs from the 0 set in init(), so the channel box changes on the first reload and that
    // change can be logged.
    Settings::get()->m_phraseChannel = 3;

    PhraseConverterWidget page;
    auto *ui = page.form();
    // Nothing is listed before the first reload.
    QCOMPARE(ui->pcMidiTreeView->model()->rowCount(), 0);
    QCOMPARE(ui->reload->toolTip(), QStringLiteral("Reload (Ctrl + E)"));
    QCOMPARE(ui->reload->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));

    // One shared log for all the signals, so their order across widgets can be compared as a
    // single list.
    QStringList order;
    connect(ui->pcMidiTreeView, &MidiFileTreeView::reloaded, [&] { order << "midi"; });
    // The phrase list is listed after the MIDI list's answer, and tells nobody back.
    connect(ui->pcPhraseTreeView, &LocalTreeView::listed, [&] {
        // The row count is read at the moment the phrase list is filled, which shows that the MIDI
        // list was complete by then.
        order << QStringLiteral("phrase after %1 MIDI rows")
                         .arg(ui->pcMidiTreeView->model()->rowCount());
    });
    connect(ui->pcPhraseTreeView, &PhraseFileTreeView::reloaded, [&] { order << "phrase told"; });
    connect(ui->setting->form()->channel, qOverload<int>(&QComboBox::currentIndexChanged),
            [&] { order << "panel"; });
    connect(&page, &PhraseConverterWidget::reloaded, [&] { order << "page"; });
    const auto settled = [ui] {
        return !ui->pcMidiTreeView->isListing() && !ui->pcPhraseTreeView->isListing();
    };

    page.reload();
    // The panel at once; the lists as the folder answers.
    QCOMPARE(order, (QStringList {"panel", "page"}));
    QTRY_COMPARE(order, (QStringList {"panel", "page", "midi", "phrase after 2 MIDI rows"}));
    QVERIFY(settled());
    // "c.midi" is left out, as the MIDI list takes the suffix "mid" in any case but not "midi".
    QCOMPARE(rowNames(ui->pcMidiTreeView), (QStringList {"A.MID", "b.mid"}));
    QCOMPARE(rowNames(ui->pcPhraseTreeView), QStringList {"p.ZPH"});
    QCOMPARE(ui->setting->form()->channel->currentIndex(), 3);

    // The shortcut reloads as the button does.
    write(QDir(dataPath()).filePath("d.mid"), oneNote());
    // The panel is missing from the logs that follow because the channel box already stands at 3,
    // and currentIndexChanged is emitted only on a change.
    order.clear();
    page.show();
    // A shortcut reaches its button only in the active window.
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QTest::keyClick(&page, Qt::Key_E, Qt::ControlModifier);
    // A button's shortcut clicks it after its press animation.
    QTRY_COMPARE(order, (QStringList {"page", "midi", "phrase after 3 MIDI rows"}));
    QVERIFY(settled());
    QCOMPARE(rowNames(ui->pcMidiTreeView), (QStringList {"A.MID", "b.mid", "d.mid"}));
    order.clear();
    ui->reload->click();
    QTRY_COMPARE(order, (QStringList {"page", "midi", "phrase after 3 MIDI rows"}));
    QVERIFY(settled());
}

void TestPhraseConverterWidget::drops_data()
{
    QTest::addColumn<QStringList>("existing");   // phrase files already in the data folder
    QTest::addColumn<QStringList>("dropped");    // files made outside and dropped as URLs
    QTest::addColumn<bool>("fromMidiList");      // dropped as the MIDI list's own payload
    QTest::addColumn<int>("queued");
    QTest::addColumn<QStringList>("phraseFiles"); // the data folder's phrase files after
    // The new name ends at the first dot: "Take.1.mid" gives "Take.ZPH", not "Take.1.ZPH".
    QTest::newRow("dots in the name")
            << QStringList() << QStringList {"Take.1.mid"} << false << 1
            << QStringList {"Take.ZPH"};
    QTest::newRow("taken name gets a free variant")
            << QStringList {"Take.ZPH"} << QStringList {"Take.1.mid"} << false << 1
            << QStringList {"Take(2).ZPH", "Take.ZPH"};
    // The two names differ only in case but lead to the same phrase file name, so one of them has
    // to become "song(2).ZPH". This row needs a file system that tells case apart.
    QTest::newRow("suffix case ignored")
            << QStringList() << QStringList {"song.MID", "song.Mid"} << false << 2
            << QStringList {"song(2).ZPH", "song.ZPH"};
    QTest::newRow("midi suffix neither converts nor copies")
            << QStringList() << QStringList {"song.midi"} << false << 0 << QStringList();
    QTest::newRow("phrase file copied, MIDI file converted")
            << QStringList() << QStringList {"x.ZPH", "y.mid"} << false << 1
            << QStringList {"x.ZPH", "y.ZPH"};
    // The same path listed twice is not merged: it is queued twice, and the second result gets the
    // free name.
    QTest::newRow("same file twice")
            << QStringList() << QStringList {"z.mid", "z.mid"} << false << 2
            << QStringList {"z(2).ZPH", "z.ZPH"};
    QTest::newRow("from the MIDI list")
            << QStringList() << QStringList {"m.mid"} << true << 1 << QStringList {"m.ZPH"};
}

void TestPhraseConverterWidget::drops()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, dropped);
    QFETCH(bool, fromMidiList);
    QFETCH(int, queued);
    QFETCH(QStringList, phraseFiles);

    // The MIDI list shows the data folder, so files in its own payload have to lie there.
    const QString folder = fromMidiList ? dataPath() : outsidePath();
    for (const QString &name : existing)
        write(QDir(dataPath()).filePath(name), QByteArray(40, 'x'));
    QStringList paths;
    for (const QString &name : dropped) {
        const QString path = QDir(folder).filePath(name);
        if (name.endsWith(".ZPH"))
            write(path, QByteArray(40, 'p'));
        else
            write(path, oneNote());
        paths << path;
    }

    PhraseConverterWidget page;
    page.reload();
    PhraseFileTreeView *list = page.phraseTreeView();
    QCOMPARE(list, page.form()->pcPhraseTreeView);
    QStringList order;
    // The page's own reload above does not cause this signal, as reloadFillsListsThenPanel()
    // checks, so an entry comes from the drop or what follows it.
    connect(list, &PhraseFileTreeView::reloaded, [&] { order << "reload"; });
    connect(list, &PhraseFileTreeView::newCommandRegistered, [&] { order << "queued"; });
    QSignalSpy heavy(m_communicator, SIGNAL(newHeavyCommandRegistered()));
    QSignalSpy finished(list, &PhraseFileTreeView::commandFinished);
    QSignalSpy errors(&page, &PhraseConverterWidget::notifyError);

    QMimeData *payload = nullptr;
    if (fromMidiList) {
        // This payload carries plain paths and no URLs, and names the MIDI list as its source, so
        // it takes the other way into the drop.
        auto *own = new data::MimeData(page.form()->pcMidiTreeView);
        own->filePaths = paths;
        payload = own;
    } else {
        payload = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        payload->setUrls(urls);
    }
    dropOn(list, payload);
    delete payload;

    QTRY_COMPARE_WITH_TIMEOUT(order.count("queued"), queued, 30000);
    // Each queued signal of the list must match one command registered with the communicator. For
    // the row that expects none, the wait above passes at once.
    QCOMPARE(heavy.size(), queued);
    QCOMPARE(order.count("queued"), queued);
    // The copy is there before the conversion is queued, and listed once the folder answers.
    if (dropped.contains("x.ZPH"))
        QTRY_VERIFY(order.contains("reload"));
    waitForConversions(finished, queued);
    QCOMPARE(errors.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(namesIn(dataPath(), "*.ZPH"), phraseFiles, 30000);
    // A dropped "song.midi" lies outside, so finding one here would mean that it had been copied.
    QCOMPARE(namesIn(dataPath(), "*.midi"), QStringList());
    // An empty phrase list is not without rows: it shows one placeholder reading "No File".
    QTRY_COMPARE(rowNames(list), phraseFiles.isEmpty() ? QStringList {"No File"} : phraseFiles);
}

void TestPhraseConverterWidget::settingsAreTakenAtTheDrop()
{
    const QString midi = QDir(outsidePath()).filePath("song.mid");
    write(midi, oneNote());
    PhraseConverterWidget page;
    page.reload();
    PhraseFileTreeView *list = page.phraseTreeView();
    QSignalSpy finished(list, &PhraseFileTreeView::commandFinished);
    auto dropMidi = [&] {
        auto *payload = new QMimeData;
        payload->setUrls({QUrl::fromLocalFile(midi)});
        dropOn(list, payload);
        delete payload;
    };

    dropMidi();
    // Changed at once after the drop: its command keeps the values of the drop.
    Settings::get()->m_phraseBlockingEvents = {etc::PhraseConvertEvents::Note};
    waitForConversions(finished, 1);
    // The second drop is made and finished with nothing blocked. Its "song(2).ZPH" can equal the
    // first file only if the first command did not pick up the change made after its drop.
    Settings::get()->m_phraseBlockingEvents.clear();
    dropMidi();
    waitForConversions(finished, 2);
    Settings::get()->m_phraseBlockingEvents = {etc::PhraseConvertEvents::Note};
    dropMidi();
    waitForConversions(finished, 3);

    const QByteArray first = contentOf(QDir(dataPath()).filePath("song.ZPH"));
    // Two missing files would compare as equal, so the first must have content before the
    // comparison means anything.
    QVERIFY(!first.isEmpty());
    QCOMPARE(contentOf(QDir(dataPath()).filePath("song(2).ZPH")), first);
    // The blocked notes do change a conversion that is queued with them.
    QVERIFY(contentOf(QDir(dataPath()).filePath("song(3).ZPH")) != first);
}

// The chosen data folder is gone (a stick pulled out): a MIDI file dropped is not
// converted, the user is told once and the folder is not made again.
void TestPhraseConverterWidget::dropIntoAGoneDataFolderConvertsNothing()
{
    const QString midi = QDir(outsidePath()).filePath("song.mid");
    write(midi, oneNote());
    PhraseConverterWidget page;
    page.reload();
    // Removed after the reload, so the page has already been set up on a folder that existed.
    QVERIFY(QDir(dataPath()).removeRecursively());
    m_told.clear();
    QSignalSpy heavy(m_communicator, SIGNAL(newHeavyCommandRegistered()));
    QMimeData payload;
    payload.setUrls({QUrl::fromLocalFile(midi)});
    dropOn(page.phraseTreeView(), &payload);
    // Comparing the whole list also checks that no other message was requested before this one.
    QTRY_COMPARE_WITH_TIMEOUT(m_told, QList<int> {lodge::gui::MessageDialog::Type::DataFolderMissing},
                              30000);
    QCOMPARE(heavy.size(), 0);
    QVERIFY(!QFileInfo::exists(dataPath()));
}

void TestPhraseConverterWidget::finishReportsAndReloads_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("success") << int(CommandErrorCode::NoError) << QString();
    QTest::newRow("failure") << int(CommandErrorCode::FileFormatError) << "broken.mid";
}

void TestPhraseConverterWidget::finishReportsAndReloads()
{
    QFETCH(int, code);
    QFETCH(QString, fileName);
    PhraseConverterWidget page;
    PhraseFileTreeView *list = page.phraseTreeView();
    QSignalSpy errors(&page, &PhraseConverterWidget::notifyError);
    QSignalSpy finished(list, &PhraseFileTreeView::commandFinished);
    QSignalSpy started(list, &PhraseFileTreeView::commandStarted);
    QSignalSpy midiListed(page.form()->pcMidiTreeView, &LocalTreeView::listed);
    QSignalSpy phraseReloaded(list, &PhraseFileTreeView::reloaded);

    // The slot is called by name, without a running conversion. The path need not exist, as just
    // its last part goes into the text; invokeMethod() returns false if no such slot is found.
    QVERIFY(QMetaObject::invokeMethod(list, "onStartPhraseConvert",
                                      Q_ARG(QVariant, QVariant(QStringLiteral("/a/b/song.mid")))));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toString(), QStringLiteral("Converting song.mid"));

    PhraseConvertCommandResult result;
    result.errorCode = CommandErrorCode::T(code);
    result.fileName = fileName;
    const QVariant v = QVariant::fromValue(result);
    QVERIFY(QMetaObject::invokeMethod(list, "onFinishPhraseConvert", Q_ARG(QVariant, v)));
    // Only a failure reaches notifyError, with its code and file name. Success has the code 0 and
    // stays silent.
    QCOMPARE(errors.size(), code == 0 ? 0 : 1);
    if (code != 0) {
        QCOMPARE(errors.first().at(0).value<CommandErrorCode::T>(), CommandErrorCode::T(code));
        QCOMPARE(errors.first().at(1).toString(), fileName);
    }
    // Both lists shown anew once the folder has answered.
    QTRY_COMPARE(phraseReloaded.size(), 1);
    QTRY_COMPARE(midiListed.size(), 1);
    QCOMPARE(finished.size(), 1);
    // The result is handed on unchanged in both rows, so a receiver can still read the error from
    // it.
    QCOMPARE(finished.first().first().value<PhraseConvertCommandResult>(), result);
}

void TestPhraseConverterWidget::dragFromPhraseListDisablesMidiList()
{
    PhraseConverterWidget page;
    auto *ui = page.form();
    // The signals are emitted by hand, so no real drag is needed. While phrase files are being
    // dragged the MIDI list is disabled and can't take the drop; the end of the drag must enable
    // it again, or it would stay dead.
    Q_EMIT ui->pcPhraseTreeView->dragStarted();
    QVERIFY(!ui->pcMidiTreeView->isEnabled());
    QVERIFY(ui->pcPhraseTreeView->isEnabled());
    Q_EMIT ui->pcPhraseTreeView->dragEnded();
    QVERIFY(ui->pcMidiTreeView->isEnabled());

    // A drag from the MIDI list leaves both lists usable.
    Q_EMIT ui->pcMidiTreeView->dragStarted();
    QVERIFY(ui->pcMidiTreeView->isEnabled());

    // The surrounding settings widget and the panel have to be disabled together, and the panel
    // must be usable again after the matching call.
    page.disableSettingPanel();
    QVERIFY(!ui->settings->isEnabled());
    QVERIFY(!ui->setting->isEnabled());
    page.enableSettingPanel();
    QVERIFY(ui->setting->isEnabled());
}

BRIMLET_TEST_MAIN(TestPhraseConverterWidget)
#include "tst_phraseconverterwidget.moc"
