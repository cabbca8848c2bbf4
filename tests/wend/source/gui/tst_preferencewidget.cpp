#include "../../../../wend/source/etc/Settings.h"
#include "DeviceHandler.h"
#include "FileCalls.h"
#include "KeyboardCommunicator.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "ManualReplyClock.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "ModalAnswerer.h"
#include "PreferenceWidget.h"
#include "SharedWidgets.h"
#include "StartedWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>
#include "ShardedTestMain.h"

using namespace nuv;
using lodge::etc::Settings;
using lodge::gui::MainWindow;
using lodge::gui::PreferenceWidget;
using test::KeyboardSimulator;

namespace {

const QString communicationError = QStringLiteral(
        "<span style=\"background-color:#FF0000\"><font color=\"#FFFFFF\">Communication "
        "Error</font></span>");
const QString calibrationFailed = QStringLiteral(
        "<span style=\"background-color:#FF0000\"><font color=\"#FFFFFF\">Calibration "
        "Failed</font></span>");
const QString confirmText = QStringLiteral("Calibrate MIDI OUT Interval,\nSure?");
constexpr unsigned ClearTestBuffer = 193;
constexpr unsigned TestBuffer = 194;

lodge::midi::DeviceHandler *deviceHandler()
{
    return lodge::comm::KeyboardCommunicator::instance()->deviceHandler();
}

// A page on its own, wired to the process's communicator as the main window would.
std::unique_ptr<PreferenceWidget> makePage()
{
    auto page = std::make_unique<PreferenceWidget>();
    page->m_communicator = lodge::comm::KeyboardCommunicator::instance();
    return page;
}

// Stands in for the calibration's stopwatch and pause: time moves only when a test
// says so, and pauses are recorded instead of slept.
struct FakeClock
{
    // Moved on by the keyboard's side, on the communication thread.
    std::atomic<qint64> now {0};
    QList<int> sleeps;
    PreferenceWidget::CalibrationClock saved = PreferenceWidget::calibrationClock();

    FakeClock()
    {
        PreferenceWidget::calibrationClock() = {[this] { now = 0; }, [this] { return now.load(); },
                                                [this](int ms) { sleeps << ms; }};
    }
    ~FakeClock() { PreferenceWidget::calibrationClock() = saved; }
};

} // namespace

class TestPreferenceWidget : public QObject
{
    Q_OBJECT

private:
    KeyboardSimulator m_keyboard;
    QList<platform::MidiEndpointRef> m_endpoints;

    void addEndpoints(const QStringList &names,
                      const platform::VirtualMidiService::ReceiveProc &received =
                              [](const QByteArray &) {})
    {
        for (const QString &name : names) {
            m_endpoints << test::virtualMidiService()->createSource(name);
            m_endpoints << test::virtualMidiService()->createDestination(name, received);
        }
    }

    std::unique_ptr<MainWindow> connectedWindow()
    {
        Settings::get()->m_midiAutoSearch = true;
        m_keyboard.plug();
        // Null when the window's start never ended; the caller's first look fails then.
        auto window = nuv::test::startedWindow();
        if (window)
            window->show();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        test::virtualMidiService();
        lodge::gui::MessageDialog::initialize();
        m_keyboard.setModelName("QJ-7T");
        m_keyboard.setRevision("35520");
    }

    void init()
    {
        Settings *settings = Settings::get();
        settings->m_midiAutoSearch = false;
        settings->m_midiInDeviceName.clear();
        settings->m_midiOutDeviceName.clear();
        settings->m_midiOutWaitTime = 0;
        settings->save();
        deviceHandler()->setMinimumInterval(0);
        m_keyboard.clearLog();
    }

    void cleanup()
    {
        for (platform::MidiEndpointRef ref : qAsConst(m_endpoints))
            test::virtualMidiService()->removeEndpoint(ref);
        m_endpoints.clear();
        if (m_keyboard.isPlugged())
            m_keyboard.unplug();
        m_keyboard.setReadHook(lodge::sysex::PS::SYSTEM, TestBuffer,
                               [](const KeyboardSimulator::Address &,
                                  const QVector<unsigned int> &values) { return values; });
        deviceHandler()->setMinimumInterval(0);
    }

    void builtTexts()
    {
        auto page = makePage();
        const auto *ui = page->form();
        QCOMPARE(ui->midiDeviceStateLabel->text(), communicationError);
        QCOMPARE(ui->version->text(), QStringLiteral("Version : 1.1.0"));
        QVERIFY2(QRegularExpression(QStringLiteral("^Revision : [0-9a-f]{7}$"))
                         .match(ui->revisionLabel->text())
                         .hasMatch(),
                 qPrintable(ui->revisionLabel->text()));
        QVERIFY(ui->calibrateMidiOutIntervalButton->isHidden());
        QVERIFY(!ui->calibrateMidiOutIntervalButton->isEnabled());
        QVERIFY(ui->midiOutInterval->isHidden());
        QCOMPARE(ui->midiInDevice->count(), 0);
    }

    void autoSearchSwitch()
    {
        auto page = makePage();
        page->reload();
        QVERIFY(!page->isSearchPending());
        QSignalSpy required(page.get(), SIGNAL(midiDeviceConnectionRequired()));
        const auto *ui = page->form();

        QElapsedTimer clock;
        clock.start();
        ui->midiDeviceAutoSearch->click();
        QVERIFY(!ui->midiInDevice->isEnabled());
        QVERIFY(!ui->midiOutDevice->isEnabled());
        QVERIFY(Settings::get()->m_midiAutoSearch);
        QVERIFY(page->isSearchPending());
        QTRY_COMPARE_WITH_TIMEOUT(required.count(), 1, 30000);
        QVERIFY2(clock.elapsed() >= 790, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(ui->midiDeviceStateLabel->text(), QStringLiteral("Connecting..."));

        ui->midiDeviceAutoSearch->click();
        QVERIFY(ui->midiInDevice->isEnabled());
        QVERIFY(!Settings::get()->m_midiAutoSearch);
    }

    // The home on a share gone silent: a choice on the page is written on the settings'
    // worker, the GUI thread asking the share nothing, Qt's own calls included; the file
    // holds it once the share answers.
    void choiceWrittenOffTheGuiThread()
    {
        QVERIFY(QDir().mkpath(Settings::folderPath()));
        Settings *settings = Settings::get();
        settings->finishWrites();
        auto page = makePage();
        page->reload();
        const auto *ui = page->form();
        const bool chosen = !settings->m_midiAutoSearch;
        test::fileCalls::Watched home(Settings::folderPath());
        home.silence();
        ui->midiDeviceAutoSearch->click();
        QCOMPARE(settings->m_midiAutoSearch, chosen);
        QTRY_VERIFY_WITH_TIMEOUT(home.held() > 0, 30000);
        QVERIFY(ui->midiDeviceAutoSearch->isEnabled());
        home.answer();
        settings->finishWrites();
        QByteArray text;
        {
            const test::fileCalls::TestsOwnCalls own;
            QFile file(settings->m_settings->fileName());
            QVERIFY(file.open(QIODevice::ReadOnly));
            text = file.readAll();
        }
        QVERIFY2(text.contains(chosen ? "AutoSearch=true" : "AutoSearch=false"), text.constData());
        QVERIFY2(home.guiThreadCalls() == 0, qPrintable(home.guiThreadLog()));
    }

    // The page's own changes to its controls neither store nor ask for a connection.
    void reloadStoresNothing()
    {
        addEndpoints({"Port A", "Port B"});
        Settings::get()->m_midiOutDeviceName = QStringLiteral("Port B");
        Settings::get()->m_midiAutoSearch = true;
        auto page = makePage();
        const auto *ui = page->form();
        page->reload();
        QVERIFY(ui->midiDeviceAutoSearch->isChecked());
        QVERIFY(!ui->midiInDevice->isEnabled());
        Settings::get()->m_midiAutoSearch = false;
        page->reload();
        QVERIFY(!ui->midiDeviceAutoSearch->isChecked());
        QVERIFY(ui->midiInDevice->isEnabled());
        QVERIFY(!page->isSearchPending());
        QVERIFY(!Settings::get()->m_midiAutoSearch);
        // An unstored or missing name shows no item, and stays as it was.
        QCOMPARE(ui->midiInDevice->currentIndex(), -1);
        QCOMPARE(ui->midiOutDevice->currentText(), QStringLiteral("Port B"));
        QVERIFY(Settings::get()->m_midiInDeviceName.isEmpty());
        QVERIFY(!ui->lineEditPcDirectory->text().isEmpty());
    }

    void burstOfChoicesAsksOnce()
    {
        addEndpoints({"Port A", "Port B", "Port C"});
        auto page = makePage();
        page->reload();
        QSignalSpy required(page.get(), SIGNAL(midiDeviceConnectionRequired()));
        QComboBox *in = page->form()->midiInDevice;
        QElapsedTimer sinceLast;
        // A busy machine may stretch a pause between two choices to the page's wait, and
        // the page then asks in the middle of the burst: only such a pause allows it.
        int longPauses = 0;
        for (const char *name : {"Port A", "Port B", "Port C"}) {
            QTest::qWait(300);
            if (sinceLast.isValid() && sinceLast.elapsed() >= 700)
                ++longPauses;
            in->setCurrentIndex(in->findText(name));
            sinceLast.start();
            QCOMPARE(Settings::get()->m_midiInDeviceName, QString::fromLatin1(name));
        }
        const int early = required.count();
        QVERIFY2(early <= longPauses, qPrintable(QString::number(early)));
        QTRY_COMPARE_WITH_TIMEOUT(required.count(), early + 1, 30000);
        QVERIFY2(sinceLast.elapsed() >= 790, qPrintable(QString::number(sinceLast.elapsed())));
        QTest::qWait(900);
        QCOMPARE(required.count(), early + 1);
    }

    void unchangedOrEmptyNameOnlyRestarts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the stored one") << QStringLiteral("Port A");
        QTest::newRow("empty") << QString();
    }
    void unchangedOrEmptyNameOnlyRestarts()
    {
        QFETCH(QString, name);
        Settings::get()->m_midiOutDeviceName = QStringLiteral("Port A");
        auto page = makePage();
        page->setMidiOutDeviceName(name);
        QCOMPARE(Settings::get()->m_midiOutDeviceName, QStringLiteral("Port A"));
        QVERIFY(page->isSearchPending());
    }

    void sameNamesRebuildTakesLastConnectionFirst()
    {
        addEndpoints({"Twin", "Other", "Twin"});
        Settings::get()->m_midiInDeviceName = QStringLiteral("Twin");
        auto page = makePage();
        QComboBox *in = page->form()->midiInDevice;
        page->reloadMidiDeviceList();
        QCOMPARE(in->itemText(in->currentIndex()), QStringLiteral("Twin"));
        QCOMPARE(in->currentIndex(), in->findText("Twin") + 2);
        page->onSuccessMidiDeviceConnection();
        QCOMPARE(in->currentIndex(), in->findText("Twin"));
        QVERIFY(!page->isSearchPending());
        QCOMPARE(page->form()->midiDeviceStateLabel->text(), QStringLiteral("Connection OK"));
        QVERIFY(page->form()->calibrateMidiOutIntervalButton->isEnabled());
        QVERIFY(page->form()->calibrateMidiOutIntervalButton->isHidden());
    }

    // Through the main window: the reload button asks 800 ms later, the search stores
    // what it found and the page shows it; pulling the keyboard out shows the error.
    void reloadButtonConnectsThroughTheWindow()
    {
        auto window = connectedWindow();
        QVERIFY(window);
        window->selectPrefTab();
        PreferenceWidget *page = window->pagePreference;
        const auto *ui = page->form();
        QSignalSpy succeeded(window.get(), SIGNAL(midiDeviceConnectionSucceeded()));
        ui->midiDeviceReload->click();
        QVERIFY(ui->midiInDevice->findText(KeyboardSimulator::defaultName()) >= 0);
        QVERIFY(page->isSearchPending());
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 30000);
        QCOMPARE(ui->midiDeviceStateLabel->text(), QStringLiteral("Connection OK"));
        QCOMPARE(ui->midiInDevice->currentText(), KeyboardSimulator::defaultName());
        QCOMPARE(ui->midiOutDevice->currentText(), KeyboardSimulator::defaultName());

        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        m_keyboard.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QCOMPARE(ui->midiDeviceStateLabel->text(), communicationError);
        QCOMPARE(ui->midiInDevice->count(), 0);
    }

    // A search from the page with a keyboard that answers 300 ms late, asked for again
    // while it runs, as another program's source goes: it used to hold the window for each
    // reply. It runs on a worker, the second request is answered by the one under way,
    // the port's going ends nothing, and the page shows the search's result.
    void searchFromThePageHoldsNothing()
    {
        addEndpoints({"Other MIDI"});
        auto window = connectedWindow();
        QVERIFY(window);
        QVERIFY(window->isKeyboardConnected());
        window->selectPrefTab();
        PreferenceWidget *page = window->pagePreference;
        const auto *ui = page->form();
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([this] { m_keyboard.setPersistentFault({}); });
        QSignalSpy succeeded(window.get(), SIGNAL(midiDeviceConnectionSucceeded()));
        // After the window's own slot: the search has begun, and is asked for once more.
        bool searching = false;
        bool askedAgain = false;
        connect(page, &PreferenceWidget::midiDeviceConnectionRequired, this, [&] {
            if (askedAgain)
                return;
            askedAgain = true;
            searching = communicator->isReopening();
            QCOMPARE(ui->midiDeviceStateLabel->text(), QStringLiteral("Connecting..."));
            page->startMidiDeviceSearch();
        });
        // As the search's probe comes, from the service's side.
        const platform::MidiEndpointRef other = m_endpoints.takeFirst();
        auto armed = std::make_shared<std::atomic<bool>>(true);
        const auto disarmed = qScopeGuard([armed] { *armed = false; });
        m_keyboard.addResponder([armed, other](KeyboardSimulator &, const QByteArray &msg) {
            if (msg == lodge::midi::DeviceSearcher::probeMessage() && armed->exchange(false))
                test::virtualMidiService()->removeEndpoint(other);
            return false;
        });
        const quint64 connection = deviceHandler()->connectionNumber();
        const int opens = lodge::midi::DeviceHandler::guiThreadOpens();
        ui->midiDeviceReload->click();
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 30000);
        QVERIFY(askedAgain);
        QVERIFY(searching);
        QVERIFY(!*armed);
        QCOMPARE(ui->midiDeviceStateLabel->text(), QStringLiteral("Connection OK"));
        QVERIFY(ui->calibrateMidiOutIntervalButton->isEnabled());
        QCOMPARE(ui->midiInDevice->currentText(), KeyboardSimulator::defaultName());
        QVERIFY(window->isKeyboardConnected());
        QCOMPARE(lodge::midi::DeviceHandler::guiThreadOpens() - opens, 0);
        // One open, for both requests.
        QCOMPARE(deviceHandler()->connectionNumber() - connection, 1u);
        QTest::qWait(1000);
        QCOMPARE(succeeded.count(), 1);
    }

    // A search asked for while the connection's model-name read waits for a keyboard 300 ms
    // late: that read fails as the search closes its connection, and its empty answer
    // used to end the search's connection as well.
    void searchDuringTheConnectionsReadEndsConnected()
    {
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        const auto fast = qScopeGuard([this] { m_keyboard.setPersistentFault({}); });
        auto window = connectedWindow();
        QVERIFY(window);
        QVERIFY(window->isKeyboardConnected());
        window->selectPrefTab();
        PreferenceWidget *page = window->pagePreference;
        QSignalSpy succeeded(window.get(), SIGNAL(midiDeviceConnectionSucceeded()));
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        // The search's probe, then the connection's first read: as that one comes, the
        // page asks again.
        auto probes = std::make_shared<std::atomic<int>>(0);
        auto armed = std::make_shared<std::atomic<bool>>(true);
        const auto disarmed = qScopeGuard([armed] { *armed = false; });
        m_keyboard.addResponder([probes, armed, page](KeyboardSimulator &,
                                                      const QByteArray &msg) {
            if (msg == lodge::midi::DeviceSearcher::probeMessage())
                ++*probes;
            else if (*probes == 1
                     && test::SimulatedBulkKeyboard::actionOf(msg) == lodge::sysex::IPR
                     && armed->exchange(false))
                QMetaObject::invokeMethod(
                        page, [page] { page->startMidiDeviceSearch(); }, Qt::QueuedConnection);
            return false;
        });
        page->form()->midiDeviceReload->click();
        QTRY_VERIFY_WITH_TIMEOUT(*probes >= 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 30000);
        QTest::qWait(2000);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(succeeded.count(), 1);
        QVERIFY(window->isKeyboardConnected());
        QCOMPARE(page->form()->midiDeviceStateLabel->text(), QStringLiteral("Connection OK"));
    }

    // The keyboard chosen by name while a search waits on silent ports named as the
    // keyboard: the page's request comes while the search runs and is answered by it; the
    // choice made meanwhile is then connected to, not the search's failure shown.
    void choiceMadeDuringASearchIsConnected()
    {
        KeyboardSimulator studio(QStringLiteral("Studio Port"));
        studio.setModelName("QJ-7T");
        studio.setRevision("35520");
        studio.plug();
        Settings::get()->m_midiAutoSearch = true;
        auto window = nuv::test::startedWindow();
        QVERIFY(window);
        window->show();
        QVERIFY(!window->isKeyboardConnected());
        window->selectPrefTab();
        PreferenceWidget *page = window->pagePreference;
        const auto *ui = page->form();
        auto *communicator = lodge::comm::KeyboardCommunicator::instance();
        QSignalSpy succeeded(window.get(), SIGNAL(midiDeviceConnectionSucceeded()));
        QSignalSpy failed(window.get(), SIGNAL(midiDeviceConnectionFailed()));
        // Three outputs by three inputs: nine candidates of a reply time-out each. Once the
        // choice is made, a silent candidate's time-out is skipped as its probe arrives.
        nuv::test::SkippingReplyClock replyClock;
        auto chosen = std::make_shared<std::atomic<bool>>(false);
        addEndpoints({KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName(),
                      KeyboardSimulator::defaultName()},
                     [chosen](const QByteArray &message) {
                         if (*chosen && message == lodge::midi::DeviceSearcher::probeMessage())
                             nuv::test::SkippingReplyClock::skip(
                                     lodge::midi::DeviceSearcher::ReplyTimeoutMs + 1);
                     });
        QTRY_VERIFY_WITH_TIMEOUT(communicator->isReopening(), 30000);

        ui->midiDeviceAutoSearch->click();
        QVERIFY(ui->midiInDevice->isEnabled());
        ui->midiInDevice->setCurrentIndex(ui->midiInDevice->findText("Studio Port"));
        ui->midiOutDevice->setCurrentIndex(ui->midiOutDevice->findText("Studio Port"));
        QVERIFY(page->isSearchPending());
        *chosen = true;
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSearchPending(), 30000);
        QVERIFY(communicator->isReopening());
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 30000);
        QCOMPARE(failed.count(), 0);
        QVERIFY(window->isKeyboardConnected());
        QCOMPARE(ui->midiDeviceStateLabel->text(), QStringLiteral("Connection OK"));
        QCOMPARE(window->labelKeyboardName->text(), QStringLiteral("QJ-7T"));
        QCOMPARE(communicator->deviceHandler()->outDevice()->info().name(),
                 QStringLiteral("Studio Port"));
    }

    void calibrationWithoutDeviceAsksNothing()
    {
        auto page = makePage();
        deviceHandler()->close();
        page->form()->calibrateMidiOutIntervalButton->setEnabled(true);
        ModalAnswerer yes(QMessageBox::Yes);
        page->on_calibrateMidiOutIntervalButton_clicked();
        QVERIFY(!page->form()->calibrateMidiOutIntervalButton->isEnabled());
        QTest::qWait(60);
        QVERIFY(yes.texts.isEmpty());
    }

    void calibrationDeclinedChangesNothing()
    {
        auto window = connectedWindow();
        QVERIFY(window);
        PreferenceWidget *page = window->pagePreference;
        Settings::get()->m_midiOutWaitTime = 15;
        deviceHandler()->setMinimumInterval(15);
        page->form()->midiOutInterval->setText(QStringLiteral("before"));
        // The window's own questions of the keyboard, asked through the queue, over.
        QTRY_VERIFY_WITH_TIMEOUT(!lodge::comm::KeyboardCommunicator::instance()->isBusy(), 30000);
        m_keyboard.clearLog();
        ModalAnswerer no(QMessageBox::No);
        page->on_calibrateMidiOutIntervalButton_clicked();
        QVERIFY(no.answerShown());
        QCOMPARE(no.texts, QStringList {confirmText});
        QCOMPARE(page->form()->midiOutInterval->text(), QStringLiteral("before"));
        QCOMPARE(m_keyboard.receivedCount(lodge::sysex::IPS), 0);
        QCOMPARE(Settings::get()->m_midiOutWaitTime, 15u);
        QCOMPARE(deviceHandler()->minimumInterval(), 15);
    }

    // Browse shows its folder chooser and waits in no loop of its own: the folder chosen
    // becomes the data folder once the chooser ends, from the main loop.
    void browseTakesTheFolderChosen()
    {
        Settings *settings = Settings::get();
        const QString before = settings->m_mainDataDirectory;
        const auto restored = qScopeGuard([settings, before] {
            settings->m_mainDataDirectory = before;
            settings->save();
        });
        auto window = nuv::test::startedWindow();
        QVERIFY(window);
        window->show();
        const auto *ui = window->pagePreference->form();
        QTemporaryDir folder;
        ModalAnswerer answerer;
        answerer.fileAnswers = QStringList {folder.path()};
        ui->toolButtonBrowsePcDirectory->click();
        QVERIFY(answerer.answerShown());
        // The folder chosen is looked at on a worker before it is taken.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(settings->m_mainDataDirectory), QDir(folder.path()), 10000);
    }

    // A keyboard that loses messages sent without a wait: the first candidate fails
    // and pauses 5 s, the 2 ms one passes and is stored.
    void calibrationFindsTheFirstIntervalThatKeepsUp_data()
    {
        QTest::addColumn<int>("lossyBelow");
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("pauses");
        QTest::newRow("keeps up without wait")
                << 0 << 0u << QStringLiteral("Interval : No Wait") << QList<int> {};
        QTest::newRow("keeps up at 2 ms")
                << 2 << 2u << QStringLiteral("Interval : 2 msec") << QList<int> {5000};
    }
    void calibrationFindsTheFirstIntervalThatKeepsUp()
    {
        QFETCH(int, lossyBelow);
        QFETCH(quint32, stored);
        QFETCH(QString, label);
        QFETCH(QList<int>, pauses);
        auto window = connectedWindow();
        QVERIFY(window);
        PreferenceWidget *page = window->pagePreference;
        Settings::get()->m_midiOutWaitTime = 15;
        FakeClock clock;
        m_keyboard.setReadHook(
                lodge::sysex::PS::SYSTEM, TestBuffer,
                [lossyBelow](const KeyboardSimulator::Address &, QVector<unsigned int> values) {
                    if (deviceHandler()->minimumInterval() < lossyBelow)
                        values.fill(0);
                    return values;
                });
        m_keyboard.clearLog();
        ModalAnswerer yes(QMessageBox::Yes);
        page->on_calibrateMidiOutIntervalButton_clicked();
        QVERIFY(yes.answerShown());
        QCOMPARE(yes.texts, QStringList {confirmText});
        QCOMPARE(page->form()->midiOutInterval->text(), label);
        QCOMPARE(Settings::get()->m_midiOutWaitTime, stored);
        QCOMPARE(deviceHandler()->minimumInterval(), int(stored));
        QCOMPARE(clock.sleeps, pauses);
        const int candidates = pauses.size() + 1;
        // The test buffer's writes, its clearing one and three a slot. Others may come
        // meanwhile: the tone builder's size requests at the connection, whose reads gave
        // up behind other work, still go out.
        int written = 0;
        for (const QByteArray &m : m_keyboard.receivedMessages())
            if (m.size() > 20 && m.at(5) == char(lodge::sysex::IPS)) {
                const unsigned id = lodge::sysex::decodeFrom7bit(m.constData() + 18, 14);
                written += id == ClearTestBuffer || id == TestBuffer ? 1 : 0;
            }
        QCOMPARE(written, 769 * candidates);
    }

    // The limit is looked at before each read only: a candidate whose last read
    // matched passes even when the limit ran out during that read. A failure puts
    // the stored interval back into effect.
    void calibrationTimeLimit_data()
    {
        QTest::addColumn<int>("expiresAfterRead");
        QTest::addColumn<bool>("passes");
        QTest::newRow("before a read") << 3 << false;
        QTest::newRow("during the last read") << 32 << true;
    }
    void calibrationTimeLimit()
    {
        QFETCH(int, expiresAfterRead);
        QFETCH(bool, passes);
        auto window = connectedWindow();
        QVERIFY(window);
        PreferenceWidget *page = window->pagePreference;
        Settings::get()->m_midiOutWaitTime = 15;
        deviceHandler()->setMinimumInterval(15);
        FakeClock clock;
        std::atomic<int> reads {0};
        m_keyboard.setReadHook(
                lodge::sysex::PS::SYSTEM, TestBuffer,
                [&](const KeyboardSimulator::Address &, const QVector<unsigned int> &values) {
                    if (++reads == expiresAfterRead)
                        clock.now = 120001;
                    return values;
                });
        ModalAnswerer yes(QMessageBox::Yes);
        page->on_calibrateMidiOutIntervalButton_clicked();
        QVERIFY(yes.answerShown());
        QCOMPARE(reads.load(), expiresAfterRead);
        QVERIFY(clock.sleeps.isEmpty());
        const quint32 stored = passes ? 0u : 15u;
        QCOMPARE(Settings::get()->m_midiOutWaitTime, stored);
        QCOMPARE(deviceHandler()->minimumInterval(), int(stored));
        QCOMPARE(page->form()->midiOutInterval->text(),
                 passes ? QStringLiteral("Interval : No Wait") : calibrationFailed);
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestPreferenceWidget)
#include "tst_preferencewidget.moc"
