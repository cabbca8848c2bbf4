#include "../soundedit/gui/tonebuilder/ToneBuilderFixtures.h"
#include "../wend/source/gui/UserDataFixtures.h"
#include "ApplicationEnvironment.h"
#include "CommandProgressIndicator.h"
#include "DataCategory.h"
#include "DeviceHandler.h"
#include "DeviceSearcher.h"
#include "HeldReads.h"
#include "IndividualParameterMessage.h"
#include "KeyboardCommunicator.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "ManualPacingClock.h"
#include "ManualReplyClock.h"
#include "MidiClient.h"
#include "KeyboardTreeView.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "ModalAnswerer.h"
#include "StartedWindow.h"
#include "ParameterCommands.h"
#include "PreferenceWidget.h"
#include "SentParameters.h"
#include "Settings.h"
#include "ShardedTestMain.h"
#include "SignalWait.h"
#include "Styles.h"
#include "SystemParameterCommand.h"
#include "TimbreEditDelegate.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneFixtures.h"
#include "ToneLoadSimulation.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QDeadlineTimer>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>
#include <QStandardItemModel>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace nuv;
namespace PS = lodge::sysex::PS;
using lodge::gui::MainWindow;

// The window beside the keyboard's work: it keeps answering while a transfer runs, and a
// quit in the middle of a command ends the keyboard's session.
class TestKeyboardWork : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The window's first work over (the keyboard list reads the areas it shows): the
    // keyboard hears nothing for a while.
    static void awaitFirstWork(const test::KeyboardSimulator &keyboard)
    {
        for (int heard = -1; heard != keyboard.receivedMessages().size();) {
            heard = keyboard.receivedMessages().size();
            QTest::qWait(500);
        }
    }

    // The window shown over the keyboard these tests simulate, plugged in first.
    static std::unique_ptr<MainWindow> windowOver(test::KeyboardSimulator &keyboard)
    {
        keyboard.setModelName(QStringLiteral("QJ-7T"));
        keyboard.setRevision(QStringLiteral("35520"));
        keyboard.plug();
        auto window = test::startedWindow();
        if (window)
            window->show();
        return window;
    }

    static int iprsSince(const test::KeyboardSimulator &keyboard, int from)
    {
        const QList<QByteArray> log = keyboard.receivedMessages();
        return int(std::count_if(log.begin() + qMin(from, log.size()), log.end(),
                                 [](const QByteArray &msg) {
                                     return test::SimulatedBulkKeyboard::actionOf(msg)
                                             == lodge::sysex::IPR;
                                 }));
    }

    // The window's reads of the keyboard's model name and of its revision.
    static QByteArray systemRead(unsigned short id, unsigned short lastElement)
    {
        lodge::sysex::IPREncoder ipr(PS::SYSTEM, PS::Work);
        ipr.setParameterSetNumber(0);
        ipr.setBlockNumbers(0, 0, 0, 0);
        ipr.setParameterID(id);
        ipr.setDataIndexNumber(0);
        ipr.setDataLength(lastElement);
        QByteArray msg;
        ipr.encode(msg);
        return msg;
    }
    static QByteArray modelNameRead() { return systemRead(0, 7); }
    static QByteArray revisionRead()
    {
        return systemRead(2, lodge::comm::SystemParameterCommand::revisionValueCount() - 1);
    }

    static bool listeningForTheLoad()
    {
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        // The wait drops a report that comes before it has started.
        return communicator->isWaitingLoadCompleted()
                && communicator->commandQueue().isEmpty(lodge::comm::CommandQueue::Normal);
    }

    // The window over a keyboard with a tone editor whose user area keeps the tone
    // catalogue's layout, its tone builder with one melody wave converted, listening for
    // the keyboard's load.
    struct ConvertedTone
    {
        test::KeyboardSimulator keyboard;
        test::SimulatedToneEditor editor;
        QTemporaryDir data;
        std::unique_ptr<MainWindow> window;
        velk::gui::ToneEditorWidgetForPublish *page = nullptr;
        QString file;
    };
    // Into `name`.ztn; false when any step failed.
    bool convertTone(ConvertedTone &tone, const QString &name)
    {
        tone.editor.install(tone.keyboard);
        tone.editor.setSizes(test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
        lodge::etc::Settings::get()->m_mainDataDirectory = tone.data.path();
        tone.window = windowOver(tone.keyboard);
        MainWindow *window = tone.window.get();
        if (!window || !QTest::qWaitFor([window] { return window->isKeyboardConnected(); }, 30000)) {
            qWarning("the window never connected");
            return false;
        }
        tone.page = convertedPage(*tone.window, tone.keyboard, name, tone.file);
        return tone.page;
    }

    velk::gui::ToneEditorWidgetForPublish *convertedPage(MainWindow &window,
                                                         test::KeyboardSimulator &keyboard,
                                                         const QString &name, QString &file)
    {
        auto *page = window.findChild<velk::gui::ToneEditorWidgetForPublish *>();
        if (!page)
            return nullptr;
        if (!page->form()->toneTimbreSelectWidget->isHidden()) {
            page->form()->melodyRadioButton->setChecked(true);
            page->form()->timberSelectOKPushButton->click();
        }
        awaitFirstWork(keyboard);
        // Convert waits for the keyboard's download area, which a busy machine may still
        // be reading after the keyboard has gone quiet for a while.
        if (!QTest::qWaitFor([page] { return !page->downloadAreaAwaited(); }, 30000))
            return nullptr;
        const QString wave = m_dir.filePath(name + QStringLiteral(".wav"));
        if (!test::writeFile(wave, test::wavFile(test::noise16(8000, 3))))
            return nullptr;
        if (!test::dropWave(page->form()->waveLayout, wave, 60, 64))
            return nullptr;
        page->form()->toneFileNameLineEdit->setText(name);
        page->form()->outputEditTargetToneFileButton->click();
        if (!QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000)) {
            qWarning("the Convert never ended");
            return nullptr;
        }
        const QStringList boxes = tonebuilder::boxTexts(page);
        for (QMessageBox *box : page->findChildren<QMessageBox *>())
            box->close();
        file = QDir(lodge::etc::Settings::get()->m_mainDataDirectory)
                       .filePath(name + QStringLiteral(".ztn"));
        if (!QFileInfo::exists(file)) {
            qWarning("no tone file written: %s", qPrintable(boxes.join(QLatin1Char('|'))));
            return nullptr;
        }
        if (!QTest::qWaitFor(listeningForTheLoad, 30000)) {
            qWarning("the load is not awaited: %s", qPrintable(boxes.join(QLatin1Char('|'))));
            return nullptr;
        }
        QTest::qWait(20);
        return page;
    }

    static void verifyLiveOn(velk::gui::ToneEditorWidgetForPublish &page,
                             const test::toneload::Placed &where)
    {
        QCOMPARE(page.toneModel().getEditMode(), velk::data::ToneEditDelegate::EditWithKeyboard);
        QVERIFY(page.form()->outputEditedToneFileButton->isEnabled());
        QCOMPARE(page.toneModel().strategy()->psNumbers(PS::TONE),
                 std::vector<unsigned short> {ushort(where.toneSerial)});
    }

    // Once the check is over: live on the keyboard's numbers, with no box.
    static void verifyGoesLiveOn(velk::gui::ToneEditorWidgetForPublish &page,
                                 const test::toneload::Placed &where)
    {
        QTRY_VERIFY_WITH_TIMEOUT(page.form()->outputEditedToneFileButton->isEnabled()
                                         || !tonebuilder::boxTexts(&page).isEmpty(),
                                 30000);
        QCOMPARE(tonebuilder::boxTexts(&page), QStringList());
        verifyLiveOn(page, where);
    }

    // The keyboard loads the tone's file into its user area 3, and the page goes live on it.
    static void goesLive(ConvertedTone &tone, test::toneload::Placed &where)
    {
        QVERIFY(test::toneload::keyboardLoads(tone.keyboard, tone.file, PS::MELODY,
                                              {{PS::TONE, 3}}, 0, &where));
        verifyGoesLiveOn(*tone.page, where);
    }

    // What the keyboard holds of the tone parameter `psId`: in the user tone at `toneSerial`,
    // then in its Work tone, both of which a live page writes.
    static QList<unsigned> toneValueHeld(const test::KeyboardSimulator &keyboard, int toneSerial,
                                         unsigned psId)
    {
        const PS::PsAreaInfo area = PS::PsUtility::serialNumberToAreaInfo(PS::TONE, toneSerial);
        test::KeyboardSimulator::Address user;
        user.category = PS::TONE;
        user.memType = area.memType;
        user.psNumber = unsigned(area.number);
        user.id = psId;
        test::KeyboardSimulator::Address work = user;
        work.memType = PS::Work;
        work.psNumber = 0;
        return {keyboard.parameter(user).value(0), keyboard.parameter(work).value(0)};
    }
    static constexpr unsigned ReverbSend = 50;

    static bool drained(QObject *) { return tonebuilder::keyboardQueueDrained(); }

    // The keyboard's output paced on a clock that stands still: the first write after it
    // stood still goes, every one after it waits on the output until its pair closes (a
    // search), then goes nowhere. Released, the output runs on the steady clock again.
    class StalledOutput
    {
    public:
        StalledOutput()
            : m_handler(lodge::comm::KeyboardCommunicator::instance()->deviceHandler())
            , m_interval(m_handler->minimumInterval())
            , m_clock(std::make_unique<test::ManualPacingClock>())
        {
            // Ahead of every send made so far, so the first one's wait has run out.
            const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadline();
            m_clock->advance(int(now + 10 * Interval - 1000000));
            m_handler->setMinimumInterval(Interval);
        }
        ~StalledOutput() { release(); }
        // The clock's reads: a send reads it as it looks whether it may go, and once more
        // as it has gone.
        int reads() const { return m_clock ? m_clock->reads() : 0; }
        void release()
        {
            m_clock.reset();
            m_handler->setMinimumInterval(m_interval);
        }

    private:
        static constexpr int Interval = 20;
        lodge::midi::DeviceHandler *m_handler;
        int m_interval;
        std::unique_ptr<test::ManualPacingClock> m_clock;
    };

    // Live on `tone`, its reverb send turned once with the keyboard's output stalled: of the
    // knob's writes (the user tone's, the Work tone's) the first goes, the last waits on
    // the output, counted as sent. `then` runs, and the preferences' search closes the pair
    // under what waits; back once the search has found the keyboard.
    static void turnedAsTheSearchBegins(ConvertedTone &tone, test::toneload::Placed &where,
                                 unsigned &loaded, const std::function<void()> &then)
    {
        test::KeyboardSimulator &keyboard = tone.keyboard;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(drained(page));
        auto *knob = page->findChild<QSpinBox *>(QStringLiteral("melodyReverbSendSpinBox"));
        QVERIFY(knob);
        loaded = toneValueHeld(keyboard, where.toneSerial, ReverbSend).first();
        auto *handler = lodge::comm::KeyboardCommunicator::instance()->deviceHandler();
        const auto *preferences = tone.window->pagePreference->form();
        {
            StalledOutput output;
            knob->stepUp();
            QTRY_VERIFY_WITH_TIMEOUT(
                    toneValueHeld(keyboard, where.toneSerial, ReverbSend).contains(loaded + 1),
                    30000);
            QCOMPARE(toneValueHeld(keyboard, where.toneSerial, ReverbSend).count(loaded), 1);
            // The write gone reads the clock once more at most: then the next one waits.
            const int reads = output.reads();
            then();
            QVERIFY(!QTest::currentTestFailed());
            QTRY_VERIFY_WITH_TIMEOUT(output.reads() >= reads + 3, 30000);
            const quint64 pair = handler->connectionNumber();
            preferences->midiDeviceReload->click();
            QTRY_VERIFY_WITH_TIMEOUT(handler->connectionNumber() != pair, 30000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connection OK"), 30000);
        QVERIFY(drained(page));
        verifyLiveOn(*page, where);
        QCOMPARE(unsigned(knob->value()), loaded + 1);
    }

    // A search the keyboard goes out of (`replug`) or is silent through, or one it answers
    // and then is silent to the window's read `silentTo`; `checking`: a check under way.
    void keyboardBackFromASearchIsConnected(bool replug, bool checking, const QByteArray &silentTo,
                                            bool held)
    {
        const bool foundThenSilent = !silentTo.isEmpty();
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("BACK")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        ModalAnswerer boxes;
        std::optional<test::ManualReplyClock> searchClock;
        if (held) {
            window->setRetryInterval(24 * 3600 * 1000);
            searchClock.emplace();
        }
        // Queued after the window's own: once counted, the window has taken the plug.
        QObject plugSeen;
        int plugs = 0;
        connect(lodge::midi::MidiClient::client(), &lodge::midi::MidiClient::connected,
                &plugSeen, [&plugs] { ++plugs; }, Qt::QueuedConnection);
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        const QByteArray probe = lodge::midi::DeviceSearcher::probeMessage();
        const auto armed = std::make_shared<std::atomic<bool>>(false);
        std::thread replugging;
        const auto settle = qScopeGuard([&] {
            if (replugging.joinable())
                replugging.join();
            keyboard.setPersistentFault({});
        });
        // The keyboard goes instead of answering the search's request.
        keyboard.addResponder([armed, probe, &replugging](test::KeyboardSimulator &simulator,
                                                         const QByteArray &msg) {
            if (msg != probe || !armed->exchange(false))
                return false;
            simulator.unplug();
            replugging = std::thread([&simulator] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                simulator.plugBack();
            });
            return true;
        });
        // 1: the search's request is answered, 2: the window's `silentTo` reads are not.
        const auto found = std::make_shared<std::atomic<int>>(0);
        keyboard.addResponder([found, probe, silentTo](test::KeyboardSimulator &,
                                                       const QByteArray &msg) {
            if (msg == probe && found->load() == 1)
                found->store(2);
            return msg == silentTo && found->load() == 2;
        });
        test::toneload::Placed where;
        if (checking) {
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
            const int reported = keyboard.receivedMessages().size();
            QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY,
                                                  {{PS::TONE, 8}}, 0, &where));
            QTRY_VERIFY_WITH_TIMEOUT(iprsSince(keyboard, reported) >= 3, 30000);
        }
        if (replug)
            *armed = true;
        else if (foundThenSilent)
            *found = 1;
        else
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Silence});
        const auto *preferences = window->pagePreference->form();
        const int searched = keyboard.receivedMessages().size();
        // A keyboard plugged back at once may be connected again before the test looks.
        QSignalSpy titles(window.get(), &QWidget::windowTitleChanged);
        const auto shownDisconnected = [&titles] {
            for (const QList<QVariant> &title : titles)
                if (title.value(0).toString() == QStringLiteral("KAVRO Brimlet for HV-K <Disconnected>"))
                    return true;
            return false;
        };
        QSignalSpy asked(window->pagePreference, SIGNAL(midiDeviceConnectionRequired()));
        preferences->midiDeviceReload->click();
        if (held) {
            QTRY_VERIFY_WITH_TIMEOUT(keyboard.receivedMessages().mid(searched).contains(probe),
                                     30000);
            if (replug) {
                QTRY_VERIFY_WITH_TIMEOUT(plugs > 0, 30000);
            } else {
                keyboard.setPersistentFault({});
                QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 30000);
                preferences->midiDeviceReload->click();
                QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 2, 30000);
            }
            QVERIFY(lodge::comm::KeyboardCommunicator::instance()->isReopening());
            searchClock->advance(lodge::midi::DeviceSearcher::ReplyTimeoutMs + 1000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 30000);
        searchClock.reset();
        QTRY_VERIFY(shownDisconnected());
        if (replug)
            QVERIFY(!*armed);
        else if (foundThenSilent)
            *found = 0;
        else
            keyboard.setPersistentFault({});
        QTRY_VERIFY_WITH_TIMEOUT(window->isKeyboardConnected(), 30000);
        // The search's request, and another attempt's.
        QVERIFY(keyboard.receivedMessages().mid(searched).count(probe) >= 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
        QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("QJ-7T"));
        QCOMPARE(preferences->midiDeviceStateLabel->text(), QStringLiteral("Connection OK"));
        if (checking) {
            // The check run again needs no slow keyboard: nothing cuts it now.
            keyboard.setPersistentFault({});
            verifyGoesLiveOn(*tone.page, where);
            QVERIFY(!QTest::currentTestFailed());
            tone.page->form()->releaseWavePushButton->click();
        }
        QCOMPARE(boxes.texts, QStringList());
    }

private Q_SLOTS:
    void initTestCase()
    {
        tonebuilder::restorePagesWhenBuilt();
        QStandardPaths::setTestModeEnabled(true);
        lodge::gui::applyApplicationFont();
        lodge::gui::MessageDialog::initialize();
        QVERIFY(m_dir.isValid());
        // The phrase files written here carry the data version of the model simulated.
        lodge::data::KeyboardInfo::keyboardInfoList();
        lodge::data::KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517Info();
    }

    // A window's tone builder records its last edit at its end; the next would restore it
    // and find its waves gone.
    void init() { tonebuilder::clearLastEditStore(); }

    // The tone builder asks for the keyboard's free memory on a timer. Asked behind a
    // transfer it used to hold the window until the transfer was over; the progress
    // strip's Cancel then came too late.
    void refreshDuringTransferLeavesTheWindowAnswering()
    {
        test::KeyboardSimulator keyboard;
        test::SimulatedAreas areas;
        test::SimulatedBulkKeyboard bulk(keyboard, areas);
        test::virtualMidiService();
        keyboard.setModelName(QStringLiteral("QJ-7T"));
        keyboard.setRevision(QStringLiteral("35520"));
        areas.install(keyboard);
        areas.setAvailableSize(PS::PHRASEDIR, 1000000);
        areas.setCategoryMemory(PS::PHRASEDIR, 1044572, 1000000);
        keyboard.plug();
        auto window = test::startedWindow();
        QVERIFY(window);
        window->show();
        QVERIFY(window->isKeyboardConnected());
        lodge::gui::KeyboardTreeView *view = window->keyboardTreeView;
        view->reload(lodge::data::phraseDataCategory());
        QTRY_VERIFY_WITH_TIMEOUT(view->pendingAreas().isEmpty(), 30000);

        auto *page = window->findChild<velk::gui::ToneEditorWidgetForPublish *>();
        QVERIFY(page);
        QTimer *refresh = nullptr;
        for (QTimer *timer : page->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->interval() == 4000)
                refresh = timer;
        QVERIFY(refresh);
        // Several times within the transfer rather than once in a longer one.
        refresh->setInterval(400);
        QSignalSpy refreshed(refresh, &QTimer::timeout);

        // About 50 packets, each answered 60 ms late: three seconds or so.
        const QString phrase = m_dir.filePath(QStringLiteral("slow.ZPH"));
        QVERIFY(fixtures::writeFile(phrase, fixtures::phraseImage(8000)));
        bulk.setReplyDelay(60);
        keyboard.clearLog();
        QSignalSpy finished(view, SIGNAL(commandFinished(QVariant)));
        ModalAnswerer yes(QMessageBox::Yes);
        lodge::data::MimeData dropped(nullptr);
        dropped.filePaths = QStringList {phrase};
        view->dropEventProc(view->itemModel()->index(3, 1), &dropped);
        // Counted, not timed: a busy machine holds the window too. From the transfer's
        // start to its end the window waits for nothing the keyboard is asked.
        QVERIFY(finished.isEmpty());
        const int waits = lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() >= 3, 30000);
        QVERIFY2(finished.isEmpty(), "the transfer ended before the refreshes came");
        window->commandProgressIndicator->findChild<QPushButton *>(
                                                QStringLiteral("cancelPushButton"))
                ->click();
        QVERIFY(yes.answerShown());
        QCOMPARE(yes.texts, QStringList {QStringLiteral("Cancel?")});
        QVERIFY(test::waitForSignal(finished, 10000));
        QCOMPARE(lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
        // Sent before the end was reported, it may still be on its way.
        QTRY_COMPARE(keyboard.receivedCount(lodge::sysex::RJC), 1);
        QVERIFY(!areas.hasArea(PS::PHRASEDIR, PS::User, 3));
        bulk.setReplyDelay(0);
    }

    // On Linux every port another program removes reaches the window as an unplug event.
    // With the keyboard reloading its list at a slow pace, the window used to ask it for
    // its model and revision behind that work: it was held for seconds, and with replies
    // 450 ms late it read the revision as 0 and took the keyboard for lost. The keyboard's
    // own port going is still a disconnection.
    void portRemovalDisconnectsOnlyTheKeyboardsOwn_data()
    {
        QTest::addColumn<int>("replyMs");
        QTest::addColumn<bool>("ownPort");
        QTest::newRow("another program's, 450 ms replies") << 450 << false;
        QTest::newRow("another program's, 200 ms replies") << 200 << false;
        QTest::newRow("the keyboard's own, 450 ms replies") << 450 << true;
    }
    void portRemovalDisconnectsOnlyTheKeyboardsOwn()
    {
        QFETCH(int, replyMs);
        QFETCH(bool, ownPort);
        platform::VirtualMidiService *service = test::virtualMidiService();
        test::SimulatedAreas areas;
        test::KeyboardSimulator keyboard;
        keyboard.setModelName(QStringLiteral("QJ-7T"));
        keyboard.setRevision(QStringLiteral("35520"));
        areas.install(keyboard);
        // Areas with data: each query asks for existence, name and size.
        for (unsigned area = 0; area < 20; ++area)
            areas.setArea(PS::PHRASEDIR, PS::User, area, {QStringLiteral("Phrase"), 1000, {}});
        keyboard.plug();
        const platform::MidiEndpointRef synth = service->createSource(QStringLiteral("Soft Synth"));
        const auto removeSynth = qScopeGuard([service, synth] { service->removeEndpoint(synth); });
        auto window = test::startedWindow();
        QVERIFY(window);
        window->show();
        QVERIFY(window->isKeyboardConnected());
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        ModalAnswerer boxes;
        const auto idle = qScopeGuard([&keyboard, communicator] {
            keyboard.setPersistentFault({});
            communicator->cancelAll();
            QTRY_VERIFY_WITH_TIMEOUT(!communicator->isBusy(), 30000);
        });

        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, replyMs});
        lodge::gui::KeyboardTreeView *view = window->keyboardTreeView;
        view->reload(lodge::data::phraseDataCategory());
        QTRY_VERIFY_WITH_TIMEOUT(view->pendingAreas().size() > 3, 30000);
        QVERIFY(communicator->isBusy());
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        // Counted, not timed: a busy machine holds the window too.
        const int waits = lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
        // As from the MIDI service's own thread: the window hears of it through its loop.
        std::thread([&] {
            if (ownPort)
                keyboard.unplug();
            else
                service->removeEndpoint(synth);
        }).join();
        if (ownPort) {
            QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
            QCOMPARE(window->windowTitle(),
                     QStringLiteral("KAVRO Brimlet for HV-K <Disconnected>"));
            QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("<Disconnected>"));
            QVERIFY(!window->widgetTransferKeyboard->isEnabled());
            QVERIFY(!communicator->deviceHandler()->isOpen());
            QCOMPARE(failed.count(), 1);
        } else {
            // Past the time the window took to ask the keyboard.
            QTest::qWait(1500);
            QVERIFY(window->isKeyboardConnected());
            QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
            QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("QJ-7T"));
            QVERIFY(window->widgetTransferKeyboard->isEnabled());
            QVERIFY(communicator->deviceHandler()->isOpen());
            QVERIFY(failed.isEmpty());
            QCOMPARE(boxes.texts, QStringList());
            QVERIFY(communicator->isBusy());
        }
        QCOMPARE(lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
    }

    // The sequencer gives a keyboard plugged back in the number it had. Gone and back
    // 300 ms later while the GUI thread waited in a page's read, the keyboard used to be
    // kept on the connection made to its old ports, which the service had removed: shown
    // connected, every send failing and every read waiting its reply time-out. Once it
    // is back a read is answered again, with the window showing it connected, whether
    // the GUI thread was in a read or idle, with the old numbers or new ones.
    void keyboardPluggedBackIsFoundAgain_data()
    {
        QTest::addColumn<bool>("inRead");
        QTest::addColumn<bool>("sameNumbers");
        QTest::newRow("in a read, same numbers") << true << true;
        QTest::newRow("idle, same numbers") << false << true;
        QTest::newRow("in a read, new numbers") << true << false;
    }
    void keyboardPluggedBackIsFoundAgain()
    {
        QFETCH(bool, inRead);
        QFETCH(bool, sameNumbers);
        test::KeyboardSimulator keyboard;
        const auto window = windowOver(keyboard);
        QVERIFY(window);
        QVERIFY(window->isKeyboardConnected());
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        ModalAnswerer boxes;
        const auto read = [communicator] {
            bool ok = false;
            communicator->receiveParameter(&ok, PS::SYSTEM, 0);
            return ok;
        };
        QVERIFY(read());

        // As from the MIDI service's own thread: the window hears of it through its loop.
        const auto plugIn = [&keyboard, sameNumbers] {
            if (sameNumbers)
                keyboard.plugBack();
            else
                keyboard.plug();
        };
        if (inRead) {
            // The read's request reaches the keyboard, which goes instead of answering. It
            // answers nothing till then: a request of the page's own timer may come first.
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Silence});
            const int asked = keyboard.receivedCount(lodge::sysex::IPR);
            std::thread replugging([&keyboard, asked, plugIn] {
                while (keyboard.receivedCount(lodge::sysex::IPR) == asked)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                keyboard.unplug();
                keyboard.setPersistentFault({});
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                plugIn();
            });
            // A failed check must not leave the thread unjoined.
            const auto joined = qScopeGuard([&replugging] { replugging.join(); });
            QVERIFY(!read());
        } else {
            std::thread([&keyboard] { keyboard.unplug(); }).join();
            QTest::qWait(300);
            std::thread(plugIn).join();
        }

        bool answered = false;
        // The bound only stops a test whose keyboard is never found again.
        for (QDeadlineTimer hang(60000); !answered && !hang.hasExpired();) {
            QTest::qWait(100);
            answered = window->isKeyboardConnected() && read();
        }
        QVERIFY2(answered, "no read answered after the keyboard came back");
        QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
        QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("QJ-7T"));
        QVERIFY(window->widgetTransferKeyboard->isEnabled());
        QCOMPARE(boxes.texts, QStringList());
    }

    // A keyboard whose port stays listed but which answers nothing (a mode that ignores
    // System Exclusive, a hang), or answers too late: the tone builder's refresh used to
    // hold the window its whole reply time-out, then stopped asking, and once the keyboard
    // answered again the free-memory label read "- Byte" for good. The refresh goes
    // through the queue every 4 s now, holding nothing, whatever the keyboard sends of its
    // own, and the label comes back within 10 s of the keyboard answering again.
    void slowOrSilentKeyboardHoldsNothing_data()
    {
        QTest::addColumn<QString>("keyboard");
        QTest::newRow("silent, then answering") << QStringLiteral("silent");
        QTest::newRow("answering nothing, sending its own") << QStringLiteral("own messages");
        QTest::newRow("answering 2 s late") << QStringLiteral("late");
    }
    void slowOrSilentKeyboardHoldsNothing()
    {
        QFETCH(QString, keyboard);
        test::KeyboardSimulator simulator;
        const auto window = windowOver(simulator);
        QVERIFY(window);
        QVERIFY(window->isKeyboardConnected());
        auto *page = window->findChild<velk::gui::ToneEditorWidgetForPublish *>();
        QVERIFY(page);
        auto *free = page->findChild<QLabel *>(QStringLiteral("freeSpaceLabel"));
        QVERIFY(free);
        QTRY_VERIFY(free->text() != QStringLiteral("- Byte"));
        QVERIFY(free->text().endsWith(QLatin1String(" Byte")));
        awaitFirstWork(simulator);
        ModalAnswerer boxes;
        const auto answering = qScopeGuard([&simulator] { simulator.setPersistentFault({}); });

        if (keyboard == QLatin1String("late"))
            simulator.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 2000});
        else
            simulator.setPersistentFault({test::KeyboardSimulator::Fault::Silence});
        // A tone chosen on the keyboard: an IPS nobody asked for, every 300 ms.
        std::atomic<bool> chatting {keyboard == QLatin1String("own messages")};
        std::thread chatter([&simulator, &chatting] {
            lodge::sysex::IPSEncoder ips(PS::TONE, PS::Work);
            ips.setParameterID(12);
            ips.setData(5u);
            QByteArray message;
            ips.encode(message);
            while (chatting) {
                simulator.emitPackets({message});
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
        {
            // Counted, not timed: a busy machine holds the window too.
            const int waits = lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
            // A refresh at most 4 s on, unanswered 1.5 s later.
            QTest::qWait(6500);
            chatting = false;
            chatter.join();
            QCOMPARE(lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
        }
        QCOMPARE(free->text(), QStringLiteral("- Byte"));
        QVERIFY(window->isKeyboardConnected());
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('|'))));
        if (keyboard != QLatin1String("silent"))
            return;

        simulator.setPersistentFault({});
        const int waits = lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
        QTRY_VERIFY_WITH_TIMEOUT(free->text() != QStringLiteral("- Byte"), 30000);
        QVERIFY(free->text().endsWith(QLatin1String(" Byte")));
        QCOMPARE(lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
    }

    // The keyboard replugged, under its old number or a new one, while the tone builder
    // waits for its load report: the page used to stop waiting at the disconnection and
    // release the tone, and the keyboard's later report went unheard. It keeps waiting,
    // locks the keyboard again once it is back, and takes the report.
    void replugKeepsTheLoadWait_data()
    {
        QTest::addColumn<bool>("sameNumbers");
        QTest::newRow("same numbers") << true;
        QTest::newRow("new numbers") << false;
    }
    void replugKeepsTheLoadWait()
    {
        QFETCH(bool, sameNumbers);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("REPLUG")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        const QString &file = tone.file;
        QCOMPARE(page->form()->waveLayout->getTimbreType(), WaveLayout::Melody);
        // Once the keyboard is back, the window's reads of its areas may be queued behind
        // the wait, which holds the worker until the report: the queue need not empty. A
        // report that comes while the wait is still queued is taken as it starts.
        const auto listening = [] {
            return lodge::comm::KeyboardCommunicator::instance()->isWaitingLoadCompleted();
        };

        // As from the MIDI service's own thread: the window hears of it through its loop.
        std::thread([&keyboard] { keyboard.unplug(); }).join();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
        QTest::qWait(300);
        std::thread([&keyboard, sameNumbers] {
            if (sameNumbers)
                keyboard.plugBack();
            else
                keyboard.plug();
        }).join();
        QTRY_VERIFY_WITH_TIMEOUT(window->isKeyboardConnected(), 30000);
        QVERIFY(!page->form()->waveLayout->acceptDrops());
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 30000);
        QTest::qWait(20);

        test::toneload::Placed where;
        QVERIFY(test::toneload::keyboardLoads(keyboard, file, PS::MELODY, {{PS::TONE, 4}}, 0,
                                              &where));
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled(), 30000);
        QCOMPARE(page->toneModel().getEditMode(), velk::data::ToneEditDelegate::EditWithKeyboard);
        QCOMPARE(page->toneModel().strategy()->psNumbers(PS::TONE),
                 std::vector<unsigned short> {ushort(where.toneSerial)});
        for (QMessageBox *box : page->findChildren<QMessageBox *>())
            QVERIFY2(!box->isVisible(), qPrintable(box->text()));
        page->form()->releaseWavePushButton->click();
    }

    // The preferences' search 1.5 s into the check of a correct load, each answer 300 ms
    // late: the window's model-name read reached the keyboard only once the check's reads
    // were over, its revision read only once the check, cut short by the search, had run
    // again in full; "Connection OK" came half a minute on. The connection's reads go
    // ahead of the check's; the check cut short asks nothing more and runs once more, and
    // the page goes live on the keyboard's numbers.
    void searchDuringTheCheck()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("SEARCH")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        const QString &file = tone.file;
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        // A check in full, with prompt answers: its count of reads.
        int full = 0;
        {
            const int from = keyboard.receivedMessages().size();
            QVERIFY(test::toneload::keyboardLoads(keyboard, file, PS::MELODY, {{PS::TONE, 2}}));
            QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled(), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!communicator->isBusy(), 30000);
            full = iprsSince(keyboard, from);
        }
        page->form()->releaseWavePushButton->click();
        page->form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
        for (QMessageBox *box : page->findChildren<QMessageBox *>())
            box->close();
        QTRY_VERIFY_WITH_TIMEOUT(listeningForTheLoad(), 30000);
        QTest::qWait(20);

        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        const int reported = keyboard.receivedMessages().size();
        test::toneload::Placed where;
        QVERIFY(test::toneload::keyboardLoads(keyboard, file, PS::MELODY, {{PS::TONE, 5}}, 0,
                                              &where));
        QTRY_VERIFY_WITH_TIMEOUT(iprsSince(keyboard, reported) >= 5, 30000);
        const auto *preferences = window->pagePreference->form();
        preferences->midiDeviceReload->click();
        QTRY_VERIFY_WITH_TIMEOUT(communicator->isReopening(), 30000);
        const int cutShort = iprsSince(keyboard, reported);
        QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connection OK"), 30000);
        // The read under way as the search began and its second asking, the search's
        // request, the model name and the revision.
        QVERIFY2(iprsSince(keyboard, reported) - cutShort <= 5,
                 qPrintable(QString::number(iprsSince(keyboard, reported) - cutShort)));
        verifyGoesLiveOn(*page, where);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(iprsSince(keyboard, reported) <= cutShort + 5 + full,
                 qPrintable(QStringLiteral("%1 reads, %2 cut short, %3 in a check")
                                    .arg(iprsSince(keyboard, reported))
                                    .arg(cutShort)
                                    .arg(full)));
        page->form()->releaseWavePushButton->click();
    }

    // The preferences' search while the check of a correct load waits behind other
    // keyboard work: the search drops the check unasked, and it is checked again once the
    // search has found the keyboard, not in the middle of the search, whose reopen would
    // cut it a second time and make the keyboard's answer look like its silence.
    void searchWhileTheCheckIsQueued()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("QUEUED")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        // Other keyboard work (a refresh) holds the worker until the test lets it go.
        tonebuilder::HeldKeyboardWork held;
        // Each answer late, so that the search is still under way when it has dropped the
        // check.
        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        test::toneload::Placed where;
        QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY, {{PS::TONE, 5}}, 0,
                                              &where));
        QTRY_VERIFY_WITH_TIMEOUT(!page->form()->loadCheckLabel->text().isEmpty(), 30000);
        tone.window->pagePreference->form()->midiDeviceReload->click();
        QTRY_VERIFY_WITH_TIMEOUT(communicator->isReopening(), 30000);
        QCoreApplication::processEvents();
        held.letGo();
        QTRY_COMPARE_WITH_TIMEOUT(tone.window->pagePreference->form()->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connection OK"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled()
                                         || !tonebuilder::boxTexts(page).isEmpty(),
                                 30000);
        QCOMPARE(tonebuilder::boxTexts(page), QStringList());
        verifyLiveOn(*page, where);
        page->form()->releaseWavePushButton->click();
    }

    // The preferences' search while the page edits the loaded tone live: the connection's
    // result locked the keyboard again and waited for a new load, while the page still
    // showed live editing; no edit reached the keyboard. Found again, the keyboard takes
    // the next edit; another model has not got the tone, and the page leaves live editing
    // as after a replug.
    void searchOnALivePage_data()
    {
        QTest::addColumn<bool>("anotherModel");
        QTest::newRow("the same keyboard") << false;
        QTest::newRow("another model") << true;
    }
    void searchOnALivePage()
    {
        QFETCH(bool, anotherModel);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("LIVE")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        const QString &file = tone.file;
        test::toneload::Placed where;
        QVERIFY(test::toneload::keyboardLoads(keyboard, file, PS::MELODY, {{PS::TONE, 3}}, 0,
                                              &where));
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled(), 30000);

        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        if (anotherModel) {
            keyboard.setModelName(QStringLiteral("QJ-418M"));
            keyboard.setRevision(QStringLiteral("1"));
        }
        const auto *preferences = window->pagePreference->form();
        preferences->midiDeviceReload->click();
        QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connecting..."), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connection OK"), 30000);
        QCOMPARE(window->labelKeyboardName->text(),
                 anotherModel ? QStringLiteral("QJ-418M") : QStringLiteral("QJ-7T"));
        QCOMPARE(tonebuilder::boxTexts(page), QStringList());
        if (anotherModel) {
            QVERIFY(page->form()->waveLayout->acceptDrops());
            QCOMPARE(page->toneModel().getEditMode(), velk::data::ToneEditDelegate::EditLocal);
            QVERIFY(!page->form()->releaseWavePushButton->isEnabled());
            QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
            return;
        }
        verifyLiveOn(*page, where);
        const int from = keyboard.receivedMessages().size();
        page->findChild<QSpinBox *>(QStringLiteral("melodyReverbSendSpinBox"))->stepUp();
        QTRY_VERIFY_WITH_TIMEOUT(test::toneParameterSentSince(keyboard, from), 30000);
        page->form()->releaseWavePushButton->click();
    }

    // The keyboard loads a file while the page edits its tone live: the page stayed live
    // and wrote every edit to a tone the keyboard no longer held. The page is live no
    // more from the report on; the load's check makes it live again, on the numbers the
    // keyboard gave, when the file is the page's, and else says so and waits for it.
    void loadOverALiveTone_data()
    {
        QTest::addColumn<bool>("pagesFile");
        QTest::newRow("another file") << false;
        QTest::newRow("the page's file, elsewhere") << true;
    }
    void loadOverALiveTone()
    {
        QFETCH(bool, pagesFile);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("OVER")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        auto *knob = page->findChild<QSpinBox *>(QStringLiteral("melodyReverbSendSpinBox"));
        QVERIFY(knob);

        // Each answer 300 ms late: the page's check is still under way as the knob turns.
        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        const auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        const quint64 heard = communicator->loadReportsHeard();
        QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY, {{PS::TONE, 9}},
                                              pagesFile ? 0 : 1, &where));
        QTRY_VERIFY_WITH_TIMEOUT(communicator->loadReportsHeard() > heard, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
                page->toneModel().getEditMode() != velk::data::ToneEditDelegate::EditWithKeyboard,
                30000);
        QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
        const int from = keyboard.receivedMessages().size();
        knob->stepUp();
        if (pagesFile) {
            verifyGoesLiveOn(*page, where);
            QVERIFY(!QTest::currentTestFailed());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(
                    tonebuilder::boxTexts(page),
                    QStringList {QStringLiteral("Wrong file is loaded in the keyboard.")}, 30000);
            QCOMPARE(page->toneModel().getEditMode(), velk::data::ToneEditDelegate::EditLocal);
            QVERIFY(!page->form()->waveLayout->acceptDrops());
        }
        // The knob turned while the check ran reached no tone of the keyboard's then; live
        // again, the keyboard's new tone gets it.
        if (pagesFile) {
            const auto turned = unsigned(knob->value());
            QTRY_COMPARE_WITH_TIMEOUT(toneValueHeld(keyboard, where.toneSerial, ReverbSend),
                                      (QList<unsigned> {turned, turned}), 30000);
            QVERIFY(toneValueHeld(keyboard, test::toneload::userSerial(PS::TONE, 3), ReverbSend)
                            .first()
                    != turned);
        } else {
            QVERIFY(!test::toneParameterSentSince(keyboard, from));
        }
        tonebuilder::closeBoxes(page);
        page->form()->releaseWavePushButton->click();
    }

    // Knob turns queued behind other keyboard work as the queue is emptied (a change of
    // mode, the preferences' search finding the same keyboard), or as the keyboard reports
    // a load of the page's own file: none reached the keyboard, and the page went on live
    // showing values the keyboard did not hold. Live again, the keyboard holds them.
    void droppedLiveEditsReachTheKeyboard_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<int>("steps");
        QTest::newRow("nothing dropped") << QString() << 3;
        QTest::newRow("a change of mode") << QStringLiteral("mode") << 2;
        QTest::newRow("search, one step") << QStringLiteral("search") << 1;
        QTest::newRow("search, three steps") << QStringLiteral("search") << 3;
        QTest::newRow("load of the same file") << QStringLiteral("load") << 2;
    }
    void droppedLiveEditsReachTheKeyboard()
    {
        QFETCH(QString, drop);
        QFETCH(int, steps);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("DROPPED")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        const int converted = keyboard.receivedMessages().size();
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        // The file holds every edit made before Convert: nothing is sent again.
        QVERIFY(drained(page));
        QCOMPARE(test::toneParametersSent(keyboard, converted), QStringList());
        auto *knob = page->findChild<QSpinBox *>(QStringLiteral("melodyReverbSendSpinBox"));
        QVERIFY(knob);
        const unsigned loaded = toneValueHeld(keyboard, where.toneSerial, ReverbSend).first();
        QCOMPARE(unsigned(knob->value()), loaded);

        const auto *preferences = window->pagePreference->form();
        // Each answer 300 ms late: the search is still under way when it has emptied the
        // queue.
        if (drop == QLatin1String("search"))
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        {
            tonebuilder::HeldKeyboardWork held;
            QTRY_VERIFY_WITH_TIMEOUT(held.holding(), 30000);
            for (int step = 0; step < steps; ++step)
                knob->stepUp();
            if (drop == QLatin1String("mode")) {
                window->toolButtonPreference->click();
                window->toolButtonParameterEdit->click();
            } else if (drop == QLatin1String("search")) {
                window->toolButtonPreference->click();
                preferences->midiDeviceReload->click();
                QTRY_VERIFY_WITH_TIMEOUT(lodge::comm::KeyboardCommunicator::instance()->isReopening(),
                                         30000);
            } else if (drop == QLatin1String("load")) {
                QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY,
                                                      {{PS::TONE, 7}}, 0, &where));
                QTRY_VERIFY_WITH_TIMEOUT(page->toneModel().getEditMode()
                                                 != velk::data::ToneEditDelegate::EditWithKeyboard,
                                         30000);
            }
        }
        if (drop == QLatin1String("search")) {
            QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                      QStringLiteral("Connection OK"), 30000);
            window->toolButtonParameterEdit->click();
        }
        verifyGoesLiveOn(*page, where);
        QVERIFY(!QTest::currentTestFailed());
        const auto shown = unsigned(knob->value());
        QCOMPARE(shown, loaded + unsigned(steps));
        QVERIFY(drained(page));
        QTRY_COMPARE_WITH_TIMEOUT(toneValueHeld(keyboard, where.toneSerial, ReverbSend),
                                  (QList<unsigned> {shown, shown}), 30000);
        page->form()->releaseWavePushButton->click();
    }

    // Knob turns on a live page while the preferences' search looks for the keyboard (its
    // pair closed meanwhile): found, the keyboard holds what the page shows; not found, the
    // page is live no more.
    void liveEditsDuringASearch_data()
    {
        QTest::addColumn<bool>("found");
        QTest::newRow("found, answering late") << true;
        QTest::newRow("silent to the search") << false;
    }
    void liveEditsDuringASearch()
    {
        QFETCH(bool, found);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("SEARCHED")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        auto *knob = page->findChild<QSpinBox *>(QStringLiteral("melodyReverbSendSpinBox"));
        QVERIFY(knob);
        const unsigned loaded = toneValueHeld(keyboard, where.toneSerial, ReverbSend).first();
        QCOMPARE(unsigned(knob->value()), loaded);
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        if (found)
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        else
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Silence});
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        const auto *preferences = window->pagePreference->form();
        preferences->midiDeviceReload->click();
        QTRY_VERIFY_WITH_TIMEOUT(lodge::comm::KeyboardCommunicator::instance()->isReopening(), 30000);
        knob->stepUp();
        knob->stepUp();
        if (!found) {
            QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 30000);
            keyboard.setPersistentFault({});
        }
        QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connection OK"), 30000);
        QVERIFY(drained(page));
        const auto shown = unsigned(knob->value());
        QCOMPARE(shown, loaded + 2);
        if (found) {
            verifyLiveOn(*page, where);
            QTRY_COMPARE_WITH_TIMEOUT(toneValueHeld(keyboard, where.toneSerial, ReverbSend),
                                      (QList<unsigned> {shown, shown}), 30000);
            page->form()->releaseWavePushButton->click();
        } else {
            QCOMPARE(page->toneModel().getEditMode(), velk::data::ToneEditDelegate::EditLocal);
            QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
            QCOMPARE(toneValueHeld(keyboard, where.toneSerial, ReverbSend),
                     (QList<unsigned> {loaded, loaded}));
        }
    }

    // A Save whose file is written while the preferences' search looks for the keyboard:
    // its store went to the pair the search had closed, and the page said the procedure
    // had completed. It says the file was written and the keyboard's tone not stored.
    void saveEndingInsideASearch_data()
    {
        QTest::addColumn<bool>("found");
        QTest::newRow("found, answering late") << true;
        QTest::newRow("silent to the search") << false;
    }
    void saveEndingInsideASearch()
    {
        QFETCH(bool, found);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("INSIDE")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(drained(page));
        const QString wave = m_dir.filePath(QStringLiteral("INSIDE.wav"));
        tone.editor.clearCommands();
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        {
            test::HeldReads reads;
            reads.hold(wave);
            page->form()->outputEditedToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(reads.waiting(wave), 30000);
            // The search's request waits a second for its answer, or its whole time-out.
            if (found)
                keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 1000});
            else
                keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Silence});
            window->pagePreference->form()->midiDeviceReload->click();
            QTRY_VERIFY_WITH_TIMEOUT(communicator->isReopening(), 30000);
            reads.releaseAll();
            QTRY_VERIFY_WITH_TIMEOUT(!page->toneFileWorkRunning(), 30000);
            QVERIFY(communicator->isReopening());
        }
        QTRY_COMPARE_WITH_TIMEOUT(
                tonebuilder::boxTexts(page),
                QStringList {QStringLiteral("The file was written.\nThe current tone data in HVK "
                                            "was not stored.\nThe earlier \"INSIDE.ztn\" is in "
                                            "the Trash of your home folder.")},
                30000);
        tonebuilder::closeBoxes(page);
        if (!found) {
            QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 30000);
            keyboard.setPersistentFault({});
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->pagePreference->form()->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connection OK"), 30000);
        QVERIFY(drained(page));
        QCOMPARE(tone.editor.commands().count(velk::data::ToneEditDelegate::CommandStore), 0);
        if (found)
            page->form()->releaseWavePushButton->click();
    }

    // The knob's last write, counted as sent when the search closed the pair under it: once
    // the search has found the keyboard, the keyboard holds the page's value in both tones.
    void liveWriteWaitingOnTheOutputAtASearch()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("OUTPUT")));
        test::toneload::Placed where;
        unsigned loaded = 0;
        turnedAsTheSearchBegins(tone, where, loaded, [] {});
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(toneValueHeld(tone.keyboard, where.toneSerial, ReverbSend),
                                  (QList<unsigned> {loaded + 1, loaded + 1}), 30000);
        tone.page->form()->releaseWavePushButton->click();
    }

    // A Save whose store waits on the keyboard's output behind the knob's write when the
    // search begins: the search drops it. The page says so once it is known, and never that
    // the procedure completed; the keyboard stores nothing.
    void saveStoreDroppedByASearch()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("DROPPED")));
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        unsigned loaded = 0;
        tone.editor.clearCommands();
        turnedAsTheSearchBegins(tone, where, loaded, [page] {
            page->form()->outputEditedToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(!page->toneFileWorkRunning(), 30000);
        });
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(!tonebuilder::boxTexts(page).isEmpty(), 30000);
        QCOMPARE(tonebuilder::boxTexts(page),
                 QStringList {QStringLiteral("The file was written.\nThe current tone data in HVK "
                                             "was not stored.\nThe earlier \"DROPPED.ztn\" is in "
                                             "the Trash of your home folder.")});
        tonebuilder::closeBoxes(page);
        QCOMPARE(tone.editor.commands().count(velk::data::ToneEditDelegate::CommandStore), 0);
        page->form()->releaseWavePushButton->click();
    }

    // A DSP algorithm chosen as the queue is emptied, then its first parameter turned: the
    // algorithm written again resets the parameters, the one turned after it too, unless
    // that is written again after it.
    void aDroppedAlgorithmKeepsTheParameterTurnedAfterIt()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("DSP")));
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        QComboBox *algorithm = page->form()->dspAlgorithmComboBox;
        auto *first = page->findChild<QSpinBox *>(QStringLiteral("dspParameter1SpinBox"));
        QVERIFY(first);
        int chosen = -1;
        for (int i = algorithm->count() - 1; i > 0 && chosen < 0; --i) {
            algorithm->setCurrentIndex(i);
            if (!first->isHidden() && first->value() < first->maximum())
                chosen = i;
        }
        QVERIFY(chosen > 0);
        algorithm->setCurrentIndex(0);
        QVERIFY(drained(page));
        constexpr unsigned DspParameter = 79;
        uint turned = 0;
        {
            tonebuilder::HeldKeyboardWork held;
            QTRY_VERIFY_WITH_TIMEOUT(held.holding(), 30000);
            algorithm->setCurrentIndex(chosen);
            tone.window->toolButtonPreference->click();
            tone.window->toolButtonParameterEdit->click();
            first->stepUp();
            QVERIFY(page->toneModel().getParameter(turned, PS::TONE, 0, DspParameter, uchar(0),
                                                   false));
        }
        // The drops are told as the first drain runs; the second waits for what they sent.
        QVERIFY(drained(page));
        QVERIFY(drained(page));
        uint kept = 0;
        QVERIFY(page->toneModel().getParameter(kept, PS::TONE, 0, DspParameter, uchar(0), false));
        QCOMPARE(kept, turned);
        test::KeyboardSimulator::Address address;
        address.category = PS::TONE;
        address.id = DspParameter;
        QCOMPARE(tone.keyboard.parameter(address).value(0), turned);
        QCOMPARE(unsigned(tone.keyboard.parameter({PS::TONE, PS::Work, 0, {{0, 0, 0, 0}}, 78}).value(0)),
                 unsigned(chosen));
        page->form()->releaseWavePushButton->click();
    }

    // A Save as the page stops being live: the keyboard loads another file while the Save
    // waits on the disk. The name the Save wrote, queued behind other keyboard work, still
    // reached the keyboard, and the Save's store command waited behind the page's load
    // wait, to store whatever tone the keyboard held by then into the page's user tone.
    // Neither goes: the page says the file was written and the keyboard's tone not stored.
    void saveOnAPageLeavingLive_data()
    {
        QTest::addColumn<bool>("leaves");
        QTest::newRow("still live") << false;
        QTest::newRow("another file loaded") << true;
    }
    void saveOnAPageLeavingLive()
    {
        QFETCH(bool, leaves);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("KEPT")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(drained(page));
        page->form()->toneFileNameLineEdit->setText(QStringLiteral("RENAMED"));
        // What the new name asks of the keyboard has gone before the keyboard is held.
        QVERIFY(drained(page));
        const QString wave = m_dir.filePath(QStringLiteral("KEPT.wav"));
        const int from = keyboard.receivedMessages().size();
        tone.editor.clearCommands();
        {
            test::HeldReads reads;
            reads.hold(wave);
            {
                tonebuilder::HeldKeyboardWork held;
                QTRY_VERIFY_WITH_TIMEOUT(held.holding(), 30000);
                page->form()->outputEditedToneFileButton->click();
                QTRY_VERIFY_WITH_TIMEOUT(reads.waiting(wave), 30000);
                if (leaves) {
                    QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY,
                                                          {{PS::TONE, 9}}, 1));
                    QTRY_VERIFY_WITH_TIMEOUT(
                            page->toneModel().getEditMode()
                                    != velk::data::ToneEditDelegate::EditWithKeyboard,
                            30000);
                }
            }
            if (leaves) {
                QTRY_COMPARE_WITH_TIMEOUT(
                        tonebuilder::boxTexts(page),
                        QStringList {QStringLiteral("Wrong file is loaded in the keyboard.")},
                        30000);
                tonebuilder::closeBoxes(page);
            }
            reads.releaseAll();
            QTRY_VERIFY_WITH_TIMEOUT(!page->toneFileWorkRunning(), 30000);
        }
        // The box comes once the store's fate is known, a moment after the file work.
        QTRY_COMPARE_WITH_TIMEOUT(
                tonebuilder::boxTexts(page),
                QStringList {leaves ? QStringLiteral("The file was written.\nThe current tone "
                                                     "data in HVK was not stored.")
                                    : QStringLiteral("The procedure completed successfully.")},
                30000);
        tonebuilder::closeBoxes(page);
        const QString saved = QDir(tone.data.path()).filePath(QStringLiteral("RENAMED.ztn"));
        QVERIFY(test::tone::readAll(saved).contains("RENAMED"));
        if (!leaves) {
            // A load of the file saved gives the keyboard all the page shows: nothing is
            // sent again.
            QVERIFY(drained(page));
            const int reloaded = keyboard.receivedMessages().size();
            QVERIFY(test::toneload::keyboardLoads(keyboard, saved, PS::MELODY, {{PS::TONE, 9}}, 0,
                                                  &where));
            QTRY_COMPARE_WITH_TIMEOUT(page->toneModel().strategy()->psNumbers(PS::TONE),
                                      std::vector<unsigned short> {ushort(where.toneSerial)},
                                      30000);
            verifyGoesLiveOn(*page, where);
            QVERIFY(!QTest::currentTestFailed());
            QVERIFY(drained(page));
            QCOMPARE(test::toneParametersSent(keyboard, reloaded), QStringList());
        }
        // The Release ends the load wait a store would have waited behind.
        page->form()->releaseWavePushButton->click();
        QVERIFY(drained(page));
        bool named = false;
        for (const QString &sent : test::toneParametersSent(keyboard, from))
            named = named || sent.startsWith(QStringLiteral("%1/0/").arg(int(PS::TONE)));
        QCOMPARE(named, !leaves);
        QCOMPARE(tone.editor.commands().count(velk::data::ToneEditDelegate::CommandStore),
                 leaves ? 0 : 1);
    }

    // A Save on a live page whose store waits behind other keyboard work, and a New made
    // before its fate is known: the new tone ends the live editing, so the store never
    // goes, and the page still says the file was written and the keyboard's tone not
    // stored. It used to say nothing at all.
    void saveBoxOutlivesTheTone()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("ADOPTED")));
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        test::toneload::Placed where;
        goesLive(tone, where);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(drained(page));
        tone.editor.clearCommands();
        {
            tonebuilder::HeldKeyboardWork held;
            QTRY_VERIFY_WITH_TIMEOUT(held.holding(), 30000);
            page->form()->outputEditedToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(!page->toneFileWorkRunning(), 30000);
            QCOMPARE(tonebuilder::boxTexts(page), QStringList());
            ModalAnswerer discard(QMessageBox::Yes);
            page->form()->createNewToneButton->click();
            QVERIFY(discard.answerShown());
            QCOMPARE(page->form()->toneFileNameLineEdit->text(), QStringLiteral("NEW_TONE"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(
                tonebuilder::boxTexts(page),
                QStringList {QStringLiteral("The file was written.\nThe current tone data in HVK "
                                            "was not stored.\nThe earlier \"ADOPTED.ztn\" is in "
                                            "the Trash of your home folder.")},
                30000);
        tonebuilder::closeBoxes(page);
        QVERIFY(drained(page));
        QCOMPARE(tone.editor.commands().count(velk::data::ToneEditDelegate::CommandStore), 0);
    }

    // A live edit queued behind other keyboard work (a read the keyboard is slow to answer)
    // when the page stops being live, or its tone ends, is not sent once its turn comes:
    // the keyboard holds another tone by then, or none of the page's. One still live goes.
    void liveEditsQueuedAsTheLiveEditingEndsAreNotSent_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("sent");
        QTest::newRow("still live") << QString() << true;
        QTest::newRow("Release") << QStringLiteral("Release") << false;
        QTest::newRow("New") << QStringLiteral("New") << false;
    }
    void liveEditsQueuedAsTheLiveEditingEndsAreNotSent()
    {
        QFETCH(QString, end);
        QFETCH(bool, sent);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("QUEUED")));
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        QVERIFY(test::toneload::keyboardLoads(tone.keyboard, tone.file, PS::MELODY));
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled(), 30000);
        const int from = tone.keyboard.receivedMessages().size();
        {
            tonebuilder::HeldKeyboardWork held;
            page->findChild<QSpinBox *>(QStringLiteral("melodyReverbSendSpinBox"))->stepUp();
            if (end == QLatin1String("Release")) {
                page->form()->releaseWavePushButton->click();
            } else if (end == QLatin1String("New")) {
                ModalAnswerer discard(QMessageBox::Yes);
                page->form()->createNewToneButton->click();
                QVERIFY(discard.answerShown());
            }
        }
        // Everything queued before it has run once a read queued last has.
        bool drained = false;
        lodge::etc::Owner asker;
        velk::comm::KeyboardCommunicatorVelk::instance()->beginReads(
                [](PS::PsKeyboardLink &) { return QVariant(); }, asker.ticket(),
                [&drained](std::optional<QVariant>) { drained = true; });
        QTRY_VERIFY_WITH_TIMEOUT(drained, 30000);
        // What the worker sent is on its way on the delivery thread: the keyboard's log
        // holds it once that has delivered all that is due.
        test::virtualMidiService()->flush();
        QCOMPARE(test::toneParameterSentSince(tone.keyboard, from), sent);
        if (end.isEmpty())
            page->form()->releaseWavePushButton->click();
    }

    // The keyboard reports its load while the window reconnects it: as the window asks
    // its model name after a search from the preferences, or after a replug. The page's
    // wait had ended with the pair closed, and the next wait counted the reports heard
    // from its own start: the page waited with no word for a load the keyboard had made.
    // The report is kept for the wait that follows, and the page goes live.
    void loadReportDuringAReconnection_data()
    {
        QTest::addColumn<bool>("replug");
        QTest::newRow("search") << false;
        QTest::newRow("replug") << true;
    }
    void loadReportDuringAReconnection()
    {
        QFETCH(bool, replug);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("AGAIN")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        const QString &file = tone.file;
        test::toneload::Placed where;
        QVERIFY(test::toneload::simulateToneLoad(keyboard, file, PS::MELODY, {{PS::TONE, 7}},
                                                 &where));
        // The search's request, then the window's model-name read: the report comes as
        // the keyboard answers that.
        std::atomic<bool> counting {false};
        std::atomic<int> requests {0};
        const quint32 crc = test::toneload::fileCrc(file);
        keyboard.addResponder([&counting, &requests, crc](test::KeyboardSimulator &simulator,
                                                          const QByteArray &msg) {
            if (counting && test::SimulatedBulkKeyboard::actionOf(msg) == lodge::sysex::IPR
                && ++requests == 2)
                test::SimulatedToneEditor::reportLoaded(simulator, crc);
            return false;
        });
        if (replug) {
            std::thread([&keyboard] { keyboard.unplug(); }).join();
            QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
            counting = true;
            std::thread([&keyboard] { keyboard.plugBack(); }).join();
        } else {
            counting = true;
            window->pagePreference->form()->midiDeviceReload->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(requests >= 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(window->isKeyboardConnected(), 30000);
        verifyGoesLiveOn(*page, where);
        QVERIFY(!QTest::currentTestFailed());
        page->form()->releaseWavePushButton->click();
    }

    // The page waits for the load, and the keyboard reports it where no pair of the
    // window's can hear it: back from a replug (out 0.3 s) before the window has opened it
    // again, or to the preferences' search's own request. Nobody heard the report, and the
    // page waited with no word for a load the keyboard had made. Once the keyboard is back
    // the page asks it which file it holds, checks the load, and goes live.
    void loadReportNobodyHeard_data()
    {
        QTest::addColumn<bool>("replug");
        QTest::newRow("back from a replug, not yet reopened") << true;
        QTest::newRow("as the search asks") << false;
    }
    void loadReportNobodyHeard()
    {
        QFETCH(bool, replug);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("UNHEARD")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        const QString &file = tone.file;
        test::toneload::Placed where;
        if (replug) {
            std::thread([&keyboard] { keyboard.unplug(); }).join();
            QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
            QTest::qWait(300);
            std::thread([&keyboard] { keyboard.plugBack(); }).join();
            const int back = keyboard.receivedMessages().size();
            QVERIFY(test::toneload::keyboardLoads(keyboard, file, PS::MELODY, {{PS::TONE, 6}}, 0,
                                                  &where));
            // The window has asked the keyboard nothing since its return.
            QCOMPARE(keyboard.receivedMessages().size(), back);
        } else {
            QVERIFY(test::toneload::simulateToneLoad(keyboard, file, PS::MELODY, {{PS::TONE, 6}},
                                                     &where));
            const auto armed = std::make_shared<std::atomic<bool>>(true);
            keyboard.addResponder([armed, probe = lodge::midi::DeviceSearcher::probeMessage(),
                                   crc = test::toneload::fileCrc(file)](
                                          test::KeyboardSimulator &simulator,
                                          const QByteArray &msg) {
                if (msg == probe && armed->exchange(false))
                    test::SimulatedToneEditor::reportLoaded(simulator, crc);
                return false;
            });
            window->pagePreference->form()->midiDeviceReload->click();
            QTRY_VERIFY_WITH_TIMEOUT(!*armed, 30000);
        }
        verifyGoesLiveOn(*page, where);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(window->isKeyboardConnected());
        page->form()->releaseWavePushButton->click();
    }

    // The preferences' search twice during the check of a correct load, each answer
    // 300 ms late, the second once the check cut short by the first runs again: the second
    // cut it again, and a check cut twice was taken for the keyboard's silence, "Keyboard
    // is not responding", though the keyboard had answered every read. A check cut by a
    // search runs again after each, and the page goes live on the keyboard's numbers.
    void twoSearchesDuringTheCheck()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("TWICE")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        const int reported = keyboard.receivedMessages().size();
        test::toneload::Placed where;
        QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY, {{PS::TONE, 5}},
                                              0, &where));
        int from = reported;
        const auto *preferences = window->pagePreference->form();
        for (int search = 0; search < 2; ++search) {
            // Three reads of the check, the first one's or the one run again.
            QTRY_VERIFY_WITH_TIMEOUT(iprsSince(keyboard, from) >= 3, 30000);
            preferences->midiDeviceReload->click();
            QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                      QStringLiteral("Connecting..."), 30000);
            // The check was still under way: the search cuts it.
            QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
            QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                      QStringLiteral("Connection OK"), 30000);
            from = keyboard.receivedMessages().size();
        }
        // The check run again needs no slow keyboard: nothing cuts it now.
        keyboard.setPersistentFault({});
        verifyGoesLiveOn(*page, where);
        QVERIFY(!QTest::currentTestFailed());
        page->form()->releaseWavePushButton->click();
    }

    // The keyboard replugged (out 0.3 s) as the preferences' search asks it, or silent
    // through the search with its port staying: the search failed, the keyboard's return
    // had come while the window still counted itself connected, and a failed search made
    // no other attempt: "<Disconnected>" for good, and a check under way dropped with it.
    // A keyboard that comes back, or answers again, is connected again, and the check cut
    // short runs again. So is one the search found that went silent before the window
    // asked its name, or after it answered its name: no attempt followed that either.
    // Held: the search waits on a reply clock that stands still until the keyboard's
    // return, or the user's reload made as the keyboard answers again, has reached the
    // window, and the retry series waits longer than the test: that attempt, made at once
    // after the failed search, is the one that connects.
    // The keyboard replugged and the keyboard silent are two functions, each in a shard of
    // its own: a check under way, paced by a slow keyboard, runs long.
    void keyboardPluggedBackAtASearchIsConnected_data()
    {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("held");
        QTest::newRow("replugged as the search asks") << false << false;
        QTest::newRow("replugged as the search asks, a check under way") << true << false;
        QTest::newRow("replugged as the held search asks") << false << true;
    }
    void keyboardPluggedBackAtASearchIsConnected()
    {
        QFETCH(bool, checking);
        QFETCH(bool, held);
        keyboardBackFromASearchIsConnected(true, checking, {}, held);
    }
    void keyboardSilentThroughASearchIsConnected_data()
    {
        // The window's read the keyboard found by the search leaves unanswered.
        QTest::addColumn<QByteArray>("silentTo");
        QTest::addColumn<bool>("held");
        QTest::newRow("silent through the search") << QByteArray() << false;
        QTest::newRow("silent through the held search, reloaded as it answers again")
                << QByteArray() << true;
        QTest::newRow("found by the search, silent to the window") << modelNameRead() << false;
        QTest::newRow("found by the search, silent to the revision read") << revisionRead() << false;
    }
    void keyboardSilentThroughASearchIsConnected()
    {
        QFETCH(QByteArray, silentTo);
        QFETCH(bool, held);
        keyboardBackFromASearchIsConnected(false, false, silentTo, held);
    }

    // A tone converted while the keyboard plugged back in is asked its name: the page
    // locks the keyboard and waits for its load, which holds the keyboard's worker until
    // the keyboard reports. The connection's revision read, and the name read asked again
    // in its place, waited behind it: "<Disconnected>" until the user had loaded the file
    // or released the tone. The connection ends the wait, is made, and the page, locking
    // the keyboard again, takes the load.
    void convertAsTheKeyboardComesBack()
    {
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("COMEBACK")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        ModalAnswerer boxes;
        page->form()->releaseWavePushButton->click();
        QVERIFY(page->form()->waveLayout->acceptDrops());
        std::thread([&keyboard] { keyboard.unplug(); }).join();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
        QVERIFY(QFile::remove(tone.file));

        // The name read's answer waits, on the MIDI service's thread, for the Convert.
        struct Hold
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool asked = false;
            bool released = false;
        };
        const auto hold = std::make_shared<Hold>();
        keyboard.addResponder([hold, nameRead = modelNameRead()](test::KeyboardSimulator &,
                                                                const QByteArray &msg) {
            if (msg != nameRead)
                return false;
            std::unique_lock<std::mutex> lock(hold->mutex);
            if (hold->released)
                return false;
            hold->asked = true;
            hold->changed.notify_all();
            // Within the read's reply time-out, however the Convert goes.
            hold->changed.wait_for(lock, std::chrono::milliseconds(1000),
                                   [&hold] { return hold->released; });
            hold->released = true;
            return false;
        });
        const auto release = [hold] {
            std::lock_guard<std::mutex> lock(hold->mutex);
            hold->released = true;
            hold->changed.notify_all();
        };
        const auto released = qScopeGuard(release);
        std::thread([&keyboard] { keyboard.plugBack(); }).join();
        QTRY_VERIFY_WITH_TIMEOUT(
                [&hold] {
                    std::lock_guard<std::mutex> lock(hold->mutex);
                    return hold->asked;
                }(),
                30000);
        page->form()->outputEditTargetToneFileButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(communicator->isWaitingLoadCompleted()
                                         || (!page->toneFileWorkRunning()
                                             && page->form()->waveLayout->acceptDrops()),
                                 30000);
        QVERIFY(communicator->isWaitingLoadCompleted());
        for (QMessageBox *box : page->findChildren<QMessageBox *>())
            box->close();
        release();

        QTRY_VERIFY_WITH_TIMEOUT(window->isKeyboardConnected(), 30000);
        QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
        QVERIFY(!page->form()->waveLayout->acceptDrops());
        QTRY_VERIFY_WITH_TIMEOUT(listeningForTheLoad(), 30000);
        QTest::qWait(20);
        test::toneload::Placed where;
        QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY, {{PS::TONE, 5}},
                                              0, &where));
        verifyGoesLiveOn(*page, where);
        QVERIFY(!QTest::currentTestFailed());
        page->form()->releaseWavePushButton->click();
        QCOMPARE(boxes.texts, QStringList());
    }

    // A keyboard plugged in again, answering slowly, with work queued ahead of its
    // revision read (a knob turned as it connects): the read gives up unexecuted, and the
    // window used to take that for revision 0, a model the keyboard is not or none.
    void busyAtConnectionIsNoLostKeyboard()
    {
        test::KeyboardSimulator keyboard;
        const auto window = windowOver(keyboard);
        QVERIFY(window);
        QVERIFY(window->isKeyboardConnected());
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        ModalAnswerer boxes;
        keyboard.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);

        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        // The search's model-name request, then the attempt's own: as that one comes, work
        // is queued behind it.
        std::atomic<int> requests {0};
        keyboard.addResponder([&requests, communicator](test::KeyboardSimulator &,
                                                        const QByteArray &msg) {
            if (test::SimulatedBulkKeyboard::actionOf(msg) == lodge::sysex::IPR
                && ++requests == 2) {
                for (int i = 0; i < 2; ++i)
                    communicator->commandQueue().append(
                            QSharedPointer<lodge::comm::AbstractCommand>(
                                    new velk::comm::WaitCommand(600, nullptr)),
                            lodge::comm::CommandQueue::Normal);
            }
            return false;
        });
        keyboard.plug();
        QTRY_VERIFY_WITH_TIMEOUT(requests >= 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(window->isKeyboardConnected(), 30000);
        QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
        QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("QJ-7T"));
        // Read, not taken as 0.
        QCOMPARE(lodge::etc::Settings::get()->m_lastConnectedRevision, 35520u);
        QCOMPARE(boxes.texts, QStringList());
    }

    // A keyboard plugged back in that answers each request 300 ms late: the connection's
    // search and its revision read used to hold the window for their replies, and the
    // settings it stored were written to disk on the window's thread, a slow disk's time.
    // The search runs on a worker, the reads go through the queue behind it, the settings
    // are written off the window's thread; the window waits on none of them, and connects
    // on the revision the keyboard gave.
    void slowReconnectionWaitsOnNothing()
    {
        test::KeyboardSimulator keyboard;
        const auto window = windowOver(keyboard);
        QVERIFY(window);
        QVERIFY(window->isKeyboardConnected());
        awaitFirstWork(keyboard);
        ModalAnswerer boxes;
        std::thread([&keyboard] { keyboard.unplug(); }).join();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
        lodge::etc::Settings *settings = lodge::etc::Settings::get();
        settings->m_lastConnectedRevision = 0;
        settings->save();
        // A disk that takes its time over every write.
        lodge::etc::Settings::setSyncHook([] { QThread::msleep(200); });
        const auto quickDisk = qScopeGuard([] { lodge::etc::Settings::setSyncHook({}); });

        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        const int waits = lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
        const int opens = lodge::midi::DeviceHandler::guiThreadOpens();
        const int syncs = lodge::etc::Settings::guiThreadSyncs();
        std::thread([&keyboard] { keyboard.plug(); }).join();
        QTRY_VERIFY_WITH_TIMEOUT(window->isKeyboardConnected(), 30000);
        QCOMPARE(lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
        QCOMPARE(lodge::midi::DeviceHandler::guiThreadOpens() - opens, 0);
        QCOMPARE(lodge::etc::Settings::guiThreadSyncs() - syncs, 0);
        QCOMPARE(settings->m_lastConnectedRevision, 35520u);
        settings->finishWrites();
        QCOMPARE(QSettings(settings->m_settings->fileName(), QSettings::IniFormat)
                         .value(QStringLiteral("LastConnectedRevision"))
                         .toUInt(),
                 35520u);
        QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
        QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("QJ-7T"));
        // What the pages ask of the keyboard once it is back waits on nothing either.
        awaitFirstWork(keyboard);
        QCOMPARE(lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
        QCOMPARE(boxes.texts, QStringList());
    }

    // A keyboard that answers every request late, within the reply time-out every request
    // has: the search's and the reconnection's model-name request used to be given half a
    // second, so the keyboard was taken for gone, the page released and the title said
    // "<Disconnected>" at every retry. It is found, and a live page stays live.
    void lateKeyboardIsConnected_data()
    {
        QTest::addColumn<bool>("replug");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("search on a live page, 0.6 s late") << false << 600;
        QTest::newRow("search on a live page, 1.4 s late") << false << 1400;
        QTest::newRow("replug, 0.6 s late") << true << 600;
        QTest::newRow("replug, 1.4 s late") << true << 1400;
    }
    void lateKeyboardIsConnected()
    {
        QFETCH(bool, replug);
        QFETCH(int, delayMs);
        ConvertedTone tone;
        QVERIFY(convertTone(tone, QStringLiteral("LATE")));
        test::KeyboardSimulator &keyboard = tone.keyboard;
        const std::unique_ptr<MainWindow> &window = tone.window;
        velk::gui::ToneEditorWidgetForPublish *page = tone.page;
        ModalAnswerer boxes;
        const auto fast = qScopeGuard([&keyboard] { keyboard.setPersistentFault({}); });
        if (replug) {
            std::thread([&keyboard] { keyboard.unplug(); }).join();
            QTRY_VERIFY_WITH_TIMEOUT(!window->isKeyboardConnected(), 30000);
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, delayMs});
            const int probes = keyboard.receivedMessages().count(
                    lodge::midi::DeviceSearcher::probeMessage());
            std::thread([&keyboard] { keyboard.plugBack(); }).join();
            QTRY_VERIFY_WITH_TIMEOUT(window->isKeyboardConnected(), 30000);
            // Found by its first answer, not by a retry.
            QCOMPARE(keyboard.receivedMessages().count(lodge::midi::DeviceSearcher::probeMessage()),
                     probes + 1);
            QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
            QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("QJ-7T"));
            QVERIFY(window->widgetTransferKeyboard->isEnabled());
            QCOMPARE(boxes.texts, QStringList());
            return;
        }
        test::toneload::Placed where;
        QVERIFY(test::toneload::keyboardLoads(keyboard, tone.file, PS::MELODY, {{PS::TONE, 3}}, 0,
                                              &where));
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled(), 30000);
        keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, delayMs});
        const auto *preferences = window->pagePreference->form();
        preferences->midiDeviceReload->click();
        QTRY_COMPARE_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text(),
                                  QStringLiteral("Connecting..."), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(preferences->midiDeviceStateLabel->text()
                                         != QStringLiteral("Connecting..."),
                                 30000);
        QCOMPARE(preferences->midiDeviceStateLabel->text(), QStringLiteral("Connection OK"));
        QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K"));
        QCOMPARE(tonebuilder::boxTexts(page), QStringList());
        verifyLiveOn(*page, where);
        page->form()->releaseWavePushButton->click();
    }

    // A quit (a logout's signal) while the preferences' search waits for the keyboard's
    // late answer to its model-name request: the quit gives the wait up, so the window
    // closes before the answer comes, as a quit at any other moment does.
    void quitInsideASearchAwaitsNoReply()
    {
        QTemporaryDir home;
        QProcess app;
        test::ErrorLines output;
        const QStringList &lines = output.lines;
        startDriven(app, output, home.path(), QStringLiteral("search"));
        QVERIFY(!QTest::currentTestFailed());

        QVERIFY2(quitDriven(app, output), "no end within the watchdog's bound");
        const QString said = lines.join('\n');
        // The window closes once the search's worker has ended: a close that waited for the
        // reply would follow it.
        const int closed = lines.indexOf(QStringLiteral("window closed"));
        QVERIFY2(closed >= 0, qPrintable(said));
        const int answered = lines.indexOf(QStringLiteral("keyboard: probe answered"));
        QVERIFY2(answered < 0 || answered > closed, qPrintable(said));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 128 + SIGTERM);
    }

    // A quit signal while the command cannot act on its cancel at once, and one that
    // comes before the strip shows the command: the transfer is cancelled, a session the
    // keyboard had opened ends with an RJC (a cancel before the session's start sends
    // the RJC in its place, or stops the command before it), and the application ends
    // once the session's pending request is answered or its reply time-out (2.5 s) is
    // over. A send still asking its questions, each answered 1.2 s late, sees the cancel
    // after the one it awaits: its RJC goes out in place of the next. Once the window's
    // close has cancelled the work, the keyboard is asked nothing more, but for a request
    // that was on its way as the cancel came.
    void quitEndsTheKeyboardSession_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("Cancel? box open") << QStringLiteral("box");
        QTest::newRow("slow reply awaited") << QStringLiteral("slow");
        QTest::newRow("command just queued") << QStringLiteral("queued");
        QTest::newRow("questions before the session, answered late") << QStringLiteral("initial");
    }
    void quitEndsTheKeyboardSession()
    {
        QFETCH(QString, moment);
        QTemporaryDir home;
        QProcess app;
        test::ErrorLines output;
        const QStringList &lines = output.lines;
        startDriven(app, output, home.path(), moment);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!lines.contains(QStringLiteral("keyboard: RJC")));

        QVERIFY(quitDriven(app, output));
        const QString said = lines.join('\n');
        QVERIFY2(lines.contains(QStringLiteral("window closed")), qPrintable(said));
        QVERIFY2(askedAfterClose(lines) <= 1, qPrintable(said));
        QVERIFY2(!lines.contains(QStringLiteral("keyboard: stored")), qPrintable(said));
        QVERIFY2(lines.count(QStringLiteral("keyboard: RJC"))
                         >= lines.count(QStringLiteral("keyboard: SBS")),
                 qPrintable(said));
        if (moment == QLatin1String("box") || moment == QLatin1String("slow"))
            QVERIFY2(lines.contains(QStringLiteral("keyboard: SBS")), qPrintable(said));
        if (moment == QLatin1String("initial"))
            QVERIFY2(lines.contains(QStringLiteral("keyboard: RJC")), qPrintable(said));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 128 + SIGTERM);
    }

    // The keyboard pulled out and back in while a transfer's "Cancel?" box is open: the
    // window puts its connection attempt off until the strip hides. The strip hides with
    // the window at the quit, and the attempt used to run then: it opened the keyboard
    // anew, searching on the way out. The cancelled transfer still waits out the reply
    // time-out (2.5 s) of a request its lost port cannot answer; nothing else is asked.
    void quitRunsNoCheckPutOff()
    {
        QTemporaryDir home;
        QProcess app;
        test::ErrorLines output;
        const QStringList &lines = output.lines;
        startDriven(app, output, home.path(), QStringLiteral("replug"));
        QVERIFY(!QTest::currentTestFailed());
        const int ready = lines.size();

        QVERIFY(quitDriven(app, output));
        const QString said = lines.join('\n');
        QVERIFY2(lines.contains(QStringLiteral("window closed")), qPrintable(said));
        QCOMPARE(askedAfterClose(lines), 0);
        QVERIFY2(!lines.mid(ready).contains(QStringLiteral("keyboard: probe")), qPrintable(said));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 128 + SIGTERM);
    }

private:
    // The application with the transfer driver at `moment` (see the driver), sending a
    // phrase file of `home`, up to the driver's "ready".
    void startDriven(QProcess &app, test::ErrorLines &output, const QString &home,
                     const QString &moment)
    {
        const QString phrase = home + QStringLiteral("/sent.ZPH");
        QVERIFY(fixtures::writeFile(phrase, fixtures::phraseImage(8000)));
        QProcessEnvironment env
                = test::applicationEnvironment(home, QStringLiteral(TRANSFER_DRIVER));
        env.insert(QStringLiteral("BRIMLET_TRANSFER"), moment);
        env.insert(QStringLiteral("BRIMLET_TRANSFER_FILE"), phrase);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.start(QStringLiteral(APPLICATION), QStringList());
        QVERIFY(app.waitForStarted());
        QVERIFY2(output.waitFor(app, QStringLiteral("ready")), qPrintable(output.lines.join('\n')));
    }

    // A quit signal: whether the process ended. The bound only stops a hung one.
    static bool quitDriven(QProcess &app, test::ErrorLines &output)
    {
        ::kill(pid_t(app.processId()), SIGTERM);
        if (!app.waitForFinished(60000))
            return false;
        output.take(app);
        return true;
    }

    // How many requests the keyboard had, writes and the RJC aside, once the window's
    // close had cancelled the work (see the driver).
    static int askedAfterClose(const QStringList &lines)
    {
        const QString prefix = QStringLiteral("keyboard: after close ");
        int asked = 0;
        for (const QString &line : lines) {
            if (!line.startsWith(prefix))
                continue;
            const int action = line.mid(prefix.size()).toInt();
            if (action != lodge::sysex::IPS && action != lodge::sysex::RJC)
                ++asked;
        }
        return asked;
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestKeyboardWork)
#include "tst_keyboardwork.moc"
