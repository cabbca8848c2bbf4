#include "../../wend/source/etc/Settings.h"
#include "../wend/source/gui/UserDataFixtures.h"
#include "CommandProgressIndicator.h"
#include "DataCategory.h"
#include "DataPackageContentsTreeView.h"
#include "DeveloperLog.h"
#include "DeviceHandler.h"
#include "FileCalls.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "MessageRecorder.h"
#include "MimeData.h"
#include "ModalAnswerer.h"
#include "StartedWindow.h"
#include "PageChecks.h"
#include "ParameterEditorRootWidget.h"
#include "PhraseConverterWidget.h"
#include "PhraseFixtures.h"
#include "Phraseconv.h"
#include "PreferenceWidget.h"
#include "SampleFile.h"
#include "SessionSave.h"
#include "ShardedTestMain.h"
#include "Styles.h"
#include "WaitingNotifierWindow.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSessionManager>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <QWindow>

#include <QScopeGuard>

#include <atomic>
#include <memory>

using namespace nuv;
using lodge::etc::Settings;
using lodge::gui::MainWindow;
using test::KeyboardSimulator;

namespace {

const QString connectedTitle = QStringLiteral("KAVRO Brimlet for HV-K");
const QString disconnectedTitle = QStringLiteral("KAVRO Brimlet for HV-K <Disconnected>");

// Records what the user sees while a main window is built: each splash step and the
// start-up signals, in order. The splash shows inside the window's constructor.
class StartupRecorder : public QObject
{
public:
    StartupRecorder() { qApp->installEventFilter(this); }
    ~StartupRecorder() override { qApp->removeEventFilter(this); }
    QStringList events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *splash = qobject_cast<lodge::gui::SplashWindow *>(watched);
        if (!splash || event->type() != QEvent::Show || m_hooked)
            return false;
        m_hooked = true;
        auto *bar = splash->findChild<QProgressBar *>();
        auto step = [this, bar] {
            events << QStringLiteral("splash %1")
                              .arg(100 * (bar->value() - bar->minimum())
                                   / qMax(1, bar->maximum() - bar->minimum()));
        };
        step();
        connect(bar, &QProgressBar::valueChanged, this, step);
        auto *window = qobject_cast<MainWindow *>(splash->parent());
        QPointer<QWidget> guard(splash);
        connect(window, &MainWindow::constructed, this, [this] { events << "constructed"; });
        connect(window, &MainWindow::appInitializeFinished, this, [this, guard] {
            events << (guard && guard->isVisible() ? "finished, splash shown"
                                                   : "finished, splash closed");
        });
        return false;
    }

private:
    bool m_hooked = false;
};

// A logout stopped by the application, and whether the manager lets it ask. The
// offscreen platform's session manager lets nobody ask and does nothing with a stop; the
// window's calls reach these.
int s_logoutsCancelled = 0;
bool s_interactionAllowed = false;

} // namespace

void QSessionManager::cancel()
{
    ++s_logoutsCancelled;
}

bool QSessionManager::allowsInteraction()
{
    return s_interactionAllowed;
}

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    KeyboardSimulator m_keyboard;

    // Started and shown; null if the start never ended.
    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = test::startedWindow();
        if (window)
            window->show();
        return window;
    }

    // The package view holds a phrase dropped on it and not saved.
    static void modifyPackage(MainWindow &window, const QTemporaryDir &data)
    {
        // Of the data version of the model connected.
        const QString phrase = QDir(data.path()).filePath(QStringLiteral("q.ZPH"));
        QVERIFY(fixtures::writeFile(phrase, fixtures::phraseImage(60)));
        lodge::gui::DataPackageContentsTreeView *package = window.treeViewPackageContents;
        package->initialize();
        package->reload(lodge::data::phraseDataCategory());
        lodge::data::MimeData dropped(nullptr);
        dropped.filePaths = QStringList {phrase};
        package->dropEventProc(package->itemModel()->index(0, 1), &dropped);
        // Read on the page's worker.
        QTRY_VERIFY_WITH_TIMEOUT(package->modified && !package->isFileWorkRunning(), 30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        lodge::gui::applyApplicationFont();
        test::virtualMidiService();
        lodge::gui::MessageDialog::initialize();
        m_keyboard.setModelName("QJ-7T");
        m_keyboard.setRevision("35520");
    }

    void init()
    {
        Settings *settings = Settings::get();
        settings->m_lastConnectedModel.clear();
        settings->m_lastConnectedRevision = 0;
        settings->m_midiAutoSearch = true;
        settings->save();
        m_keyboard.setModelName("QJ-7T");
    }

    void cleanup()
    {
        if (m_keyboard.isPlugged())
            m_keyboard.unplug();
    }

    // The window is built without waiting for the first connection's result, its splash
    // saying that it waits; the start goes on when the result comes. A close before it
    // ends the wait: the search stops, and a read the close drops starts nothing. The
    // splash closed by the user (Alt+F4) is that close, and the quit.
    void startGoesOnAtTheFirstResult_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("splashClosed");
        QTest::newRow("answered late")
                << true << int(KeyboardSimulator::Fault::Delay) << false << false;
        QTest::newRow("closed in a search")
                << true << int(KeyboardSimulator::Fault::Silence) << true << false;
        QTest::newRow("closed in the revision's read")
                << false << int(KeyboardSimulator::Fault::Delay) << true << false;
        QTest::newRow("splash closed in a search")
                << true << int(KeyboardSimulator::Fault::Silence) << true << true;
    }
    void startGoesOnAtTheFirstResult()
    {
        QFETCH(bool, search);
        QFETCH(int, fault);
        QFETCH(bool, closed);
        QFETCH(bool, splashClosed);
        Settings *settings = Settings::get();
        settings->m_midiAutoSearch = search;
        settings->m_midiInDeviceName = KeyboardSimulator::defaultName();
        settings->m_midiOutDeviceName = KeyboardSimulator::defaultName();
        settings->save();
        m_keyboard.plug();
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault(fault), 1000});
        const auto answering = qScopeGuard([this] { m_keyboard.setPersistentFault({}); });
        auto window = std::make_unique<MainWindow>();
        QSignalSpy started(window.get(), SIGNAL(started()));
        QVERIFY(!window->isStarted());
        QVERIFY(window->splash() && window->splash()->isVisible());
        QVERIFY(!window->pageParameterEditor->isInitialized());
        if (!closed) {
            QVERIFY(started.wait(30000));
            QVERIFY(window->isKeyboardConnected());
            QVERIFY(window->pageParameterEditor->isInitialized());
            QVERIFY(!window->splash() || !window->splash()->isVisible());
            return;
        }
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        // Without a search the window's first two messages ask the model's name and
        // revision: the close drops the revision's read.
        if (!search)
            QTRY_VERIFY_WITH_TIMEOUT(m_keyboard.receivedMessages().size() >= 2, 30000);
        if (splashClosed) {
            // As the window manager closes it: a spontaneous close of its window.
            window->splash()->windowHandle()->close();
            QTRY_VERIFY(!window->splash() || !window->splash()->isVisible());
        } else {
            window->closeWithoutQuestions();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!communicator->isReopening() && !communicator->isBusy(), 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(started.count(), 0);
        QVERIFY(!window->pageParameterEditor->isInitialized());
    }

    void startsDisconnectedInOrder()
    {
        StartupRecorder recorder;
        auto window = makeWindow();
        QVERIFY(window);
        QCOMPARE(recorder.events.first(), QStringLiteral("splash 0"));
        QVERIFY(recorder.events.contains("splash 10"));
        // The parameter-edit page's steps, one value change each.
        const int pageStart = recorder.events.indexOf("splash 19");
        QVERIFY(pageStart > recorder.events.indexOf("splash 10"));
        QCOMPARE(recorder.events.mid(pageStart, 3),
                 (QStringList {"splash 19", "splash 37", "splash 91"}));
        QVERIFY(window->pageParameterEditor->isInitialized());
        const int full = recorder.events.indexOf("splash 100");
        QVERIFY(full > recorder.events.indexOf("splash 10"));
        QCOMPARE(recorder.events.mid(full + 1),
                 (QStringList {"constructed", "finished, splash closed"}));
        QCOMPARE(window->windowTitle(), disconnectedTitle);
        QVERIFY(!window->isKeyboardConnected());
        QCOMPARE(window->stackedWidget->currentWidget(), window->pageParameterEditor);
        QVERIFY(!window->widgetTransferKeyboard->isEnabled());
        QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("<Disconnected>"));
        QVERIFY(window->toolButtonPackageEdit->isHidden());
        QVERIFY(lodge::gui::MessageDialog::isEnabled());
        // With nothing stored, the first model of the registry is current.
        QCOMPARE(lodge::data::KeyboardInfo::sm_nowKeyboard,
                 lodge::data::KeyboardInfo::keyboardInfoList().first());
    }

    void startsConnectedWithKnownModel()
    {
        m_keyboard.plug();
        auto window = makeWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), connectedTitle);
        QVERIFY(window->isKeyboardConnected());
        QCOMPARE(window->labelPackageKeyboardName->text(), QStringLiteral("QJ-7T"));
        QVERIFY(window->widgetPackageTransferSend->isEnabled());
        QCOMPARE(Settings::get()->m_lastConnectedModel, QStringLiteral("QJ-7T"));
        QCOMPARE(Settings::get()->m_lastConnectedRevision, 35520u);
        QCOMPARE(lodge::data::KeyboardInfo::sm_nowKeyboard->revisionRange().first, 35520u);
        QCOMPARE(Settings::get()->m_midiInDeviceName, KeyboardSimulator::defaultName());
    }

    void unknownModelDisconnects()
    {
        m_keyboard.setModelName("XY-1");
        m_keyboard.plug();
        auto window = makeWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), disconnectedTitle);
        QVERIFY(Settings::get()->m_lastConnectedModel.isEmpty());
    }

    // A box asked for before the window is built (an earlier window's keyboard work, the
    // first connection's own errors) waits for the window: none opens its loop inside
    // the construction, where the splash's steps would run it.
    void boxesWaitForTheWindowsConstruction()
    {
        lodge::gui::MessageDialog::setEnabled(true);
        lodge::gui::MessageDialog::request(
                int(lodge::gui::MessageDialog::Type::CommunicationError));
        const ModalAnswerer answerer;
        const auto window = std::make_unique<MainWindow>();
        QVERIFY(test::waitStarted(*window));
        QCOMPARE(answerer.texts, QStringList());
        QVERIFY(lodge::gui::MessageDialog::isEnabled());
    }

    // A data folder that does not answer (a share asleep) holds no part of the start: the
    // window shows, and takes a quit, while its lists wait for the folder; once it answers
    // they show its files. The GUI thread never touches the folder.
    void startsWhileTheDataFolderIsSilent_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("answers later") << true;
        QTest::newRow("quit meanwhile") << false;
    }

    void startsWhileTheDataFolderIsSilent()
    {
        QFETCH(bool, answers);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        Settings *settings = Settings::get();
        const QString previousData = settings->m_mainDataDirectory;
        settings->m_mainDataDirectory = data.path();
        const auto restore = qScopeGuard([&] { settings->m_mainDataDirectory = previousData; });
        const int guiCallsBefore = velk::data::SampleFile::guiThreadCalls();
        // Qt's own calls on the folder are counted too.
        test::fileCalls::Watched silent(data.path());
        silent.silence();

        auto window = makeWindow();
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        lodge::gui::PcTreeView *tree = window->pcTreeView;
        QVERIFY(tree->isListing());
        QVERIFY(tree->displayedCategory);
        const QString name = QStringLiteral("Silent") + tree->displayedCategory->extension();
        {
            const test::fileCalls::TestsOwnCalls own;
            QFile file(QDir(data.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
        }
        if (!answers) {
            QVERIFY(window->close());
            window.reset();
            // What the folder says now goes nowhere.
            silent.answer();
        } else {
            silent.answer();
            QTRY_VERIFY_WITH_TIMEOUT(!tree->isListing(), 30000);
            QCOMPARE(tree->model()->rowCount(), 1);
            QCOMPARE(tree->model()->index(0, 0).data().toString(), name);
        }
        QCOMPARE(velk::data::SampleFile::guiThreadCalls(), guiCallsBefore);
        QVERIFY2(silent.guiThreadCalls() == 0, qPrintable(silent.guiThreadLog()));
    }

    void plugConnectsAfterASecondAndUnplugDisconnects()
    {
        auto window = makeWindow();
        QVERIFY(window);
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        QSignalSpy succeeded(window.get(), SIGNAL(midiDeviceConnectionSucceeded()));
        // What the tone builder hears: exactly one relay per event.
        QSignalSpy pageSucceeded(window->pageParameterEditor,
                                 SIGNAL(midiDeviceConnectionSucceeded()));
        QSignalSpy pageFailed(window->pageParameterEditor, SIGNAL(midiDeviceConnectionFailed()));
        QElapsedTimer clock;
        clock.start();
        m_keyboard.plug();
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 30000);
        QCOMPARE(pageSucceeded.count(), 1);
        QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(window->windowTitle(), connectedTitle);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(window->retryCount(), 0);

        m_keyboard.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QCOMPARE(window->windowTitle(), disconnectedTitle);
        QTest::qWait(200);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(pageFailed.count(), 1);
    }

    // The start with the keyboard there, the preference page, the keyboard leaving and
    // the close say nothing on the terminal; the developer notices come back on request.
    void aNormalRunPrintsNothing()
    {
        const test::MessageRecorder recorder;
        platform::dropHandWiredSlotWarnings();
        m_keyboard.plug();
        {
            auto window = makeWindow();
            QVERIFY(window);
            QVERIFY(window->isKeyboardConnected());
            window->selectPrefTab();
            QCOMPARE(window->stackedWidget->currentWidget(), window->pagePreference);
            m_keyboard.unplug();
            QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
            QVERIFY(window->close());
        }
        QCOMPARE(recorder.text(), QString());

        QLoggingCategory::setFilterRules(QStringLiteral("brimlet.developer.debug=true"));
        m_keyboard.plug();
        m_keyboard.unplug();
        QTRY_COMPARE(recorder.containing(QStringLiteral("Source Removed")).size(), 1);
        QLoggingCategory::setFilterRules(QString());
    }

    void failedSearchesRetryFourTimesOnceEach()
    {
        auto window = makeWindow();
        QVERIFY(window);
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        QElapsedTimer clock;
        clock.start();
        // A destination that is no keyboard: plugged, but the search finds nothing.
        const auto other = test::virtualMidiService()->createDestination("Other MIDI",
                                                                         [](const QByteArray &) {});
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QVERIFY(clock.elapsed() >= 950);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 5, 30000);
        QTest::qWait(3500);
        QCOMPARE(failed.count(), 5);
        test::virtualMidiService()->removeEndpoint(other);
    }

    // Closed while a search waits for the replies of silent ports named as the keyboard:
    // the search used to hold the window to its end. It runs on a worker, which the close
    // stops at its next candidate and waits for before the MIDI service can go; its
    // result is not taken.
    void closeDuringASearchEndsIt()
    {
        auto window = makeWindow();
        QVERIFY(window);
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        QSignalSpy succeeded(window.get(), SIGNAL(midiDeviceConnectionSucceeded()));
        const QByteArray probe = lodge::midi::DeviceSearcher::probeMessage();
        auto probes = std::make_shared<std::atomic<int>>(0);
        QList<platform::MidiEndpointRef> silent;
        // Three outputs by three inputs: nine candidates of a reply time-out each.
        for (int i = 0; i < 3; ++i) {
            silent << test::virtualMidiService()->createSource(KeyboardSimulator::defaultName());
            silent << test::virtualMidiService()->createDestination(
                    KeyboardSimulator::defaultName(), [probes, probe](const QByteArray &msg) {
                        if (msg == probe)
                            ++*probes;
                    });
        }
        const auto removed = qScopeGuard([&silent] {
            for (platform::MidiEndpointRef ref : qAsConst(silent))
                test::virtualMidiService()->removeEndpoint(ref);
        });
        const int opens = lodge::midi::DeviceHandler::guiThreadOpens();
        QTRY_VERIFY_WITH_TIMEOUT(*probes >= 1, 30000);
        QVERIFY(communicator->isReopening());
        const int failedBefore = failed.count();
        QVERIFY(window->close());
        QVERIFY(!communicator->isReopening());
        const int asked = *probes;
        QVERIFY2(asked < 9, qPrintable(QString::number(asked)));
        QTest::qWait(1200);
        QCOMPARE(int(*probes), asked);
        QCOMPARE(failed.count(), failedBefore);
        QCOMPARE(succeeded.count(), 0);
        QCOMPARE(lodge::midi::DeviceHandler::guiThreadOpens() - opens, 0);
    }

    void pageChangeEmptiesTheQueue()
    {
        m_keyboard.plug();
        auto window = makeWindow();
        QVERIFY(window);
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        communicator->deviceHandler()->setMinimumInterval(20);
        for (int i = 0; i < 50; ++i)
            communicator->sendParameter(lodge::sysex::PS::SYSTEM, 129, 0, 0, 0, {},
                                        lodge::sysex::PS::Work);
        QVERIFY(!communicator->commandQueue().isEmpty(lodge::comm::CommandQueue::Normal));
        QSignalSpy preference(window.get(), SIGNAL(preferenceModeTransitioned()));
        window->toolButtonPreference->click();
        QCOMPARE(window->stackedWidget->currentWidget(),
                 static_cast<QWidget *>(window->pagePreference));
        QCOMPARE(preference.count(), 1);
        QVERIFY(communicator->commandQueue().isEmpty(lodge::comm::CommandQueue::Normal));
        communicator->deviceHandler()->setMinimumInterval(0);
        // The page reloaded on the way in: it lists the keyboard's endpoints.
        QVERIFY(window->pagePreference->form()->midiInDevice->findText(
                        KeyboardSimulator::defaultName())
                >= 0);
    }

    void heavyCommandLocksUntilTheIndicatorHides()
    {
        auto window = makeWindow();
        QVERIFY(window);
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        Q_EMIT communicator->newHeavyCommandRegistered();
        QVERIFY(!window->frameModeChanger->isEnabled());
        QVERIFY(!window->pageBackup->isEnabled());
        QVERIFY(!window->pagePackageTransfer->isEnabled());
        window->selectPrefTab();
        QCOMPARE(window->stackedWidget->currentWidget(), window->pageParameterEditor);

        window->commandProgressIndicator->incrementCommandCountMax();
        window->commandProgressIndicator->start(QStringLiteral("Sending"));
        window->commandProgressIndicator->incrementCommandCountCurrent();
        QTRY_VERIFY_WITH_TIMEOUT(window->frameModeChanger->isEnabled(), 30000);
        QVERIFY(window->pageBackup->isEnabled());
        window->selectPrefTab();
        QCOMPARE(window->stackedWidget->currentWidget(),
                 static_cast<QWidget *>(window->pagePreference));
    }

    void phraseDropLocksShowsAndUnlocks()
    {
        Phraseconv_settracestream(nullptr);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        Settings *settings = Settings::get();
        const QString previousData = settings->m_mainDataDirectory;
        settings->m_mainDataDirectory = data.path();
        auto writeMidi = [&data](const QString &name, int format) {
            test::SmfTrack t;
            t.on(0, 60).off(96, 60).end();
            QFile f(QDir(data.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(test::smfFile(format, 96, {t}));
        };
        settings->m_phraseChannel = 0;
        settings->m_phraseConvertFrom = 1;
        settings->m_phraseConvertTo = 1;
        settings->m_phraseBlockingEvents.clear();
        writeMidi("good.mid", 0);
        writeMidi("multi.mid", 2);

        ModalAnswerer answerer(QMessageBox::Ok);
        auto window = makeWindow();
        QVERIFY(window);
        lodge::gui::PhraseConverterWidget *page = window->pagePhraseConvert;
        QCOMPARE(window->stackedWidget->indexOf(page), 6);
        QCOMPARE(page->objectName(), QStringLiteral("pagePhraseConvert"));
        window->stackedWidget->setCurrentWidget(page);
        // Filled once the folder has answered.
        QTRY_COMPARE(page->findChild<QTreeView *>("pcMidiTreeView")->model()->rowCount(), 2);

        QWidget *settingPanel = page->findChild<QWidget *>("settings");
        auto *indicator = window->commandProgressIndicator;
        QSignalSpy started(page->phraseTreeView(), SIGNAL(commandStarted(QVariant)));
        QSignalSpy hidden(indicator, SIGNAL(hided()));
        bool shownAtStart = false;
        bool lockedAtStart = false;
        connect(page->phraseTreeView(), &lodge::gui::PhraseFileTreeView::commandStarted, this, [&] {
            shownAtStart = indicator->isVisible();
            lockedAtStart = !settingPanel->isEnabled() && !window->frameModeChanger->isEnabled();
        });
        auto drop = [&](const QString &name) {
            auto *payload = new lodge::data::MimeData(nullptr);
            payload->filePaths = QStringList {QDir(data.path()).filePath(name)};
            page->phraseTreeView()->dropEventProc(QModelIndex(), payload);
            delete payload;
        };

        // Queued once the folder has answered.
        drop("good.mid");
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 30000);
        QVERIFY(shownAtStart);
        QVERIFY(lockedAtStart);
        QTRY_VERIFY_WITH_TIMEOUT(hidden.size() >= 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(window->frameModeChanger->isEnabled(), 30000);
        QVERIFY(settingPanel->isEnabled());
        QCOMPARE(QDir(data.path()).entryList({"*.ZPH"}, QDir::Files), QStringList {"good.ZPH"});
        QCOMPARE(answerer.texts, QStringList());

        // A format-2 file fails, and the user hears of it.
        drop("multi.mid");
        QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), 1, 30000);
        QVERIFY2(answerer.texts.first().contains("File Format Error"),
                 qPrintable(answerer.texts.first()));
        QTRY_VERIFY_WITH_TIMEOUT(window->frameModeChanger->isEnabled(), 30000);
        QVERIFY(settingPanel->isEnabled());
        settings->m_mainDataDirectory = previousData;
    }

    void closing()
    {
        auto window = makeWindow();
        QVERIFY(window);
        window->setGeometry(100, 120, 700, 500);
        window->setLock(true);
        QVERIFY(!window->close());
        window->setLock(false);

        window->commandProgressIndicator->start(QStringLiteral("Sending"));
        // Asked, not waited in: the window closes at the answer, from the main loop.
        {
            ModalAnswerer no(QMessageBox::No);
            QVERIFY(!window->close());
            QVERIFY(no.answerShown());
            QCOMPARE(no.texts, QStringList {"Exit?"});
            QVERIFY(window->isVisible());
        }
        {
            ModalAnswerer yes(QMessageBox::Yes);
            QVERIFY(!window->close());
            QVERIFY(yes.answerShown());
            QVERIFY(!window->isVisible());
        }
        QCOMPARE(Settings::get()->m_windowGeometry, window->geometry());

        auto maximized = makeWindow();
        QVERIFY(maximized);
        const QRect before = Settings::get()->m_windowGeometry;
        maximized->showMaximized();
        QTest::qWait(50);
        QVERIFY(maximized->close());
        QCOMPARE(Settings::get()->m_windowGeometry, before);
    }

    // A quit signal, which nobody is there to answer, closes without a box, keeping what
    // Quit keeps and cancelling the command in progress.
    void closingWithNobodyToAsk()
    {
        m_keyboard.plug();
        auto window = makeWindow();
        QVERIFY(window);
        window->setGeometry(110, 130, 700, 500);
        QTemporaryDir data;
        modifyPackage(*window, data);
        window->commandProgressIndicator->start(QStringLiteral("Sending"));
        QSignalSpy cancelled(window->commandProgressIndicator, SIGNAL(cancelRequested()));

        ModalAnswerer no(QMessageBox::No);
        window->closeWithoutQuestions();
        QVERIFY(!window->isVisible());
        QCOMPARE(no.texts, QStringList());
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(Settings::get()->m_windowGeometry, QRect(110, 130, 700, 500));
    }

    // The session manager's save request, a checkpoint's or a logout's, keeps the
    // window's place and closes nothing. Where the manager lets the application ask, it
    // asks as Quit does, and an answer that would keep the window open stops the logout;
    // a command in progress goes on (the manager's Die ends it, as a quit does).
    void saveRequestAsksAsQuitDoes_data()
    {
        QTest::addColumn<bool>("interaction");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("stops");
        const QString save = QStringLiteral("Package Data has Changed.\nSave Changes?");
        const QString exit = QStringLiteral("Exit?");
        QTest::newRow("unsaved package, Cancel")
                << true << true << false << int(QMessageBox::Cancel) << save << true;
        QTest::newRow("unsaved package, No")
                << true << true << false << int(QMessageBox::No) << save << false;
        QTest::newRow("command running, No")
                << true << false << true << int(QMessageBox::No) << exit << true;
        QTest::newRow("command running, Yes")
                << true << false << true << int(QMessageBox::Yes) << exit << false;
        QTest::newRow("no interaction")
                << false << true << true << int(QMessageBox::Cancel) << QString() << false;
    }
    void saveRequestAsksAsQuitDoes()
    {
        QFETCH(bool, interaction);
        QFETCH(bool, modified);
        QFETCH(bool, running);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(bool, stops);
        m_keyboard.plug();
        auto window = makeWindow();
        QVERIFY(window);
        QTemporaryDir data;
        if (modified)
            modifyPackage(*window, data);
        if (running)
            window->commandProgressIndicator->start(QStringLiteral("Sending"));
        window->setGeometry(120, 140, 700, 500);
        QSignalSpy cancelled(window->commandProgressIndicator, SIGNAL(cancelRequested()));

        ModalAnswerer answerer {QMessageBox::StandardButton(answer)};
        s_logoutsCancelled = 0;
        s_interactionAllowed = interaction;
        QVERIFY(test::commitSessionData());
        s_interactionAllowed = false;
        QCOMPARE(answerer.texts, asked.isEmpty() ? QStringList() : QStringList {asked});
        QCOMPARE(s_logoutsCancelled, stops ? 1 : 0);
        QVERIFY(window->isVisible());
        QCOMPARE(Settings::get()->m_windowGeometry, QRect(120, 140, 700, 500));
        // Nothing saved behind the user's back, nothing dropped while the window stays.
        QCOMPARE(window->treeViewPackageContents->modified, modified);
        QCOMPARE(window->commandProgressIndicator->isVisible(), running);
        QCOMPARE(cancelled.count(), 0);
    }

    // The pages a user meets first, in the application's font: no text cut, every combo
    // list of the tone builder readable once a wave is placed and chosen.
    void pagesShowTheirTextsWhole()
    {
        QTemporaryDir folder;
        const QString wave = folder.filePath(QStringLiteral("Strings.wav"));
        QVERIFY(test::writeFile(wave, test::wavFile(test::noise16(8000, 1))));
        m_keyboard.plug();
        auto window = makeWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget *builder = window->pageParameterEditor;
        const auto child = [builder](const char *name) {
            return builder->findChild<QAbstractButton *>(QLatin1String(name));
        };
        auto *tabs = builder->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs && child("timberSelectOKPushButton") && child("createNewToneButton"));
        QStringList faults = test::cutTexts(window.get(), "type choice");
        for (const char *type : {"melodyRadioButton", "drumRadioButton", "hexLayerRadioButton"}) {
            if (child("createNewToneButton")->isEnabled()) {
                ModalAnswerer yes(QMessageBox::Yes);
                child("createNewToneButton")->click();
                yes.answerShown();
            }
            QVERIFY(child(type));
            child(type)->click();
            child("timberSelectOKPushButton")->click();
            auto *layout = builder->findChild<WaveLayout *>(QStringLiteral("waveLayout"));
            QVERIFY(layout);
            QVERIFY(test::dropWave(layout, wave, 60, 64));
            for (QGraphicsItem *item : layout->scene()->items())
                if (auto *area = dynamic_cast<WaveArea *>(item))
                    area->setSelected(true);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                const QString page = QStringLiteral("%1, %2").arg(QLatin1String(type),
                                                                  tabs->tabText(i).trimmed());
                faults << test::cutTexts(window.get(), page)
                       << test::unreadableComboLists(tabs->currentWidget(), page);
            }
        }
        window->toolButtonPreference->click();
        QCoreApplication::processEvents();
        faults << test::cutTexts(window.get(), "preference")
               << test::unreadableComboLists(window->pagePreference, "preference");
        for (const QString &fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " faults"));
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
