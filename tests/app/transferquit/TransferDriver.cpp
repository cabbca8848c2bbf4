// Preloaded into the application under test: plugs in a simulated keyboard on the
// virtual MIDI service before the main window looks for one, and once the window shows,
// sends the phrase file BRIMLET_TRANSFER_FILE to Phrase 3 through the keyboard list, as
// a drop does. BRIMLET_TRANSFER says when "ready" is written on standard error:
//   slow     the keyboard answering each packet 800 ms late, a packet's answer awaited
//            right after the one before came
//   box      the same, and the transfer's "Cancel?" box open, left unanswered
//   queued   at once; the send is queued only as the quit ends the event loop, and the
//            worker has taken it before the window closes, so the strip never shows it
//   initial  the keyboard answering every request 1.2 s late from the send's first
//            question on (whether it takes sessions), written as that question comes:
//            the quit comes while the send still asks, before its session starts
//   replug   as box, and then the keyboard pulled out and plugged in again, so that the
//            window has put its check of the connection off until the strip hides
//   search   no transfer: the preferences' search, the keyboard answering its model-name
//            request 1.4 s late (within the reply time-out), written as the request
//            comes; the keyboard writes "keyboard: probe answered" as its late reply goes
// The keyboard writes "keyboard: SBS", "keyboard: RJC" and "keyboard: EXI" for each of
// these messages it receives, "keyboard: probe" for each search's model-name request,
// and "keyboard: stored" at the end of the process when the phrase came whole. "window
// closed" is written as the main window hides, its close having cancelled the keyboard's
// work; from then on the keyboard writes "keyboard: after close N" for each message it
// receives, N its action.

#include "../../wend/source/gui/UserDataFixtures.h"
#include "BulkDumpCommand.h"
#include "CommandProgressIndicator.h"
#include "DataCategory.h"
#include "DeviceSearcher.h"
#include "IndividualParameterMessage.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardTreeView.h"
#include "MainWindow.h"
#include "MimeData.h"
#include "PreferenceWidget.h"
#include "SysExMessage.h"
#include "SystemParameterCommand.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::gui::MainWindow;
using nuv::test::KeyboardSimulator;
using nuv::test::SimulatedBulkKeyboard;

namespace {

// Alive to the end of the process: the MIDI service's thread may still deliver to them.
KeyboardSimulator *s_keyboard = nullptr;
// Set as the main window hides: its close has cancelled the keyboard's work by then.
std::atomic<bool> s_closed {false};
nuv::test::SimulatedAreas *s_areas = nullptr;
SimulatedBulkKeyboard *s_bulk = nullptr;

void say(const char *line)
{
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

MainWindow *mainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<MainWindow *>(top); window && window->isVisible())
            return window;
    return nullptr;
}

void plugKeyboard()
{
    nuv::test::virtualMidiService();
    s_keyboard = new KeyboardSimulator;
    s_keyboard->setModelName(QStringLiteral("QJ-7T"));
    s_keyboard->setRevision(QStringLiteral("35520"));
    // Ahead of the bulk side, which takes the session's messages for itself.
    s_keyboard->addResponder([](KeyboardSimulator &, const QByteArray &msg) {
        if (msg == nuv::lodge::midi::DeviceSearcher::probeMessage())
            say("keyboard: probe");
        switch (SimulatedBulkKeyboard::actionOf(msg)) {
        case nuv::lodge::sysex::SBS:
            say("keyboard: SBS");
            break;
        case nuv::lodge::sysex::RJC:
            say("keyboard: RJC");
            break;
        case nuv::lodge::sysex::EXI:
            say("keyboard: EXI");
            break;
        default:
            break;
        }
        if (s_closed.load())
            say(qPrintable(QStringLiteral("keyboard: after close %1")
                                   .arg(int(SimulatedBulkKeyboard::actionOf(msg)))));
        return false;
    });
    s_areas = new nuv::test::SimulatedAreas;
    s_areas->install(*s_keyboard);
    s_areas->setAvailableSize(PS::PHRASEDIR, 1000000);
    s_areas->setCategoryMemory(PS::PHRASEDIR, 1044572, 1000000);
    s_areas->setBulkEnabled(true);
    s_bulk = new SimulatedBulkKeyboard(*s_keyboard, *s_areas);
    s_keyboard->plug();
    std::atexit([] {
        if (s_areas->hasArea(PS::PHRASEDIR, PS::User, 3))
            say("keyboard: stored");
    });
}

void send(MainWindow &window)
{
    nuv::lodge::gui::KeyboardTreeView *view = window.keyboardTreeView;
    view->reload(nuv::lodge::data::phraseDataCategory());
    nuv::lodge::data::MimeData dropped(nullptr);
    dropped.filePaths = QStringList {qEnvironmentVariable("BRIMLET_TRANSFER_FILE")};
    view->dropEventProc(view->itemModel()->index(3, 1), &dropped);
}

// Calls `step` every 20 ms until it returns true.
void poll(std::function<bool()> step)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void drive(MainWindow &window)
{
    const QString mode = qEnvironmentVariable("BRIMLET_TRANSFER");
    if (mode == QLatin1String("queued")) {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&window] {
            send(window);
            const QDeadlineTimer bound(5000);
            while (!nuv::lodge::comm::BulkDumpCommand::existRunningBulkDumpCommand()
                   && !bound.hasExpired())
                QThread::msleep(1);
        });
        say("ready");
        return;
    }
    if (mode == QLatin1String("search")) {
        s_keyboard->addResponder([](KeyboardSimulator &keyboard, const QByteArray &msg) {
            if (msg != nuv::lodge::midi::DeviceSearcher::probeMessage())
                return false;
            // The reply the keyboard has in store, sent late from a thread of its own.
            std::thread([&keyboard] {
                QThread::msleep(1400);
                say("keyboard: probe answered");
                nuv::lodge::sysex::IPSEncoder ips(PS::SYSTEM, PS::Work);
                ips.setData(QVector<unsigned int> {'Q', 'J'});
                QByteArray reply;
                ips.encode(reply);
                keyboard.emitPackets({reply});
            }).detach();
            say("ready");
            return true;
        });
        window.pagePreference->form()->midiDeviceReload->click();
        return;
    }
    if (mode == QLatin1String("initial")) {
        s_keyboard->addResponder([](KeyboardSimulator &keyboard, const QByteArray &msg) {
            using nuv::lodge::comm::SystemParameterCommand;
            if (SimulatedBulkKeyboard::actionOf(msg) == nuv::lodge::sysex::IPR
                && msg.size() > 20
                && nuv::lodge::sysex::decodeFrom7bit(msg.constData() + 18, 14)
                        == SystemParameterCommand::BulkSessionEnableId) {
                // Late, yet inside the request's reply time-out (1.5 s).
                keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 1200});
                say("ready");
            }
            return false;
        });
        send(window);
        return;
    }
    // A reply that takes most of a second.
    s_bulk->setReplyDelay(800);
    const int before = s_bulk->replyCount();
    send(window);
    auto *strip = window.commandProgressIndicator;
    poll([strip, mode, before] {
        // The session under way: its start and a packet answered, the next one sent.
        if (!strip->isVisible() || s_bulk->replyCount() < before + 2)
            return false;
        // Right after a reply the next one is most of a second away: the quit comes while
        // the transfer still waits for it.
        const int replies = s_bulk->replyCount();
        poll([strip, mode, replies] {
            if (s_bulk->replyCount() == replies)
                return false;
            if (mode == QLatin1String("slow")) {
                say("ready");
                return true;
            }
            QMetaObject::invokeMethod(
                    strip->findChild<QPushButton *>(QStringLiteral("cancelPushButton")), "click",
                    Qt::QueuedConnection);
            poll([mode] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || box->text() != QLatin1String("Cancel?"))
                    return false;
                if (mode == QLatin1String("replug")) {
                    s_keyboard->unplug();
                    s_keyboard->plug();
                }
                say("ready");
                return true;
            });
            return true;
        });
        return true;
    });
}

class CloseWatch : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !s_closed.exchange(true))
            say("window closed");
        return false;
    }
};

void installDriver()
{
    plugKeyboard();
    poll([] {
        MainWindow *window = mainWindow();
        if (!window || !window->isKeyboardConnected())
            return false;
        window->installEventFilter(new CloseWatch);
        drive(*window);
        return true;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDriver)
