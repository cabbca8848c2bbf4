// A user's session with the tone builder in the main window, over the simulated keyboard:
// the user's gestures, the keyboard's events and the disk's, in an order a seed gives,
// each question answered either way or left up while other events come. After every step
// the page and the window must agree with what the keyboard and the disk hold, and with
// an account of what the user's gestures made of the tone: each tone file written and,
// while the page is live, the keyboard's tone are compared with it value by value.
// Keys and clicks come through the window system, as a user's: a window a box holds
// refuses them, and one sent there changes nothing of the page; a gesture with no such
// road (a drop, a menu) is not made behind a box. Every box is answered, whoever opened
// it, with any of its buttons, and told with the step.
//
// CI runs the fixed seeds and those that found a fault, one a shard, each for fewer steps
// than a seed run by hand; BRIMLET_RANDOM_SEEDS=N runs N fresh ones, BRIMLET_RANDOM_SEED=S
// the one given (S1,S2,... those, in that order). A run of more than a few seeds needs
// QTEST_FUNCTION_TIMEOUT raised (milliseconds for all of them).
// Each run prints its seed; BRIMLET_RANDOM_TRACE=1 traces every step (with -maxwarnings 0,
// or Qt Test stops printing after 2000 lines); a fault is told with the steps before it.
// The seeds of one process share the window and the keyboard: a seed that failed after
// others may pass alone.

#include "../soundedit/gui/tonebuilder/ToneBuilderFixtures.h"
#include "DetachableTabWidget.h"
#include "FileCalls.h"
#include "HvkFile.h"
#include "HeldReads.h"
#include "IndividualParameterMessage.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "StartedWindow.h"
#include "PreferenceWidget.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "Settings.h"
#include "Styles.h"
#include "ToneEditDelegate.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneLoadSimulation.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"
#include "SampleFileWriter.h"
#include "SentParameters.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include "FolderListingDialog.h"
#include <QScopeGuard>
#include <QLineEdit>
#include <QCryptographicHash>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <sndfile.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <utility>
#include <memory>
#include <string>

#include <unistd.h>
#include "ShardedTestMain.h"
#include "TestMain.h"

using namespace nuv;
namespace PS = lodge::sysex::PS;
using lodge::gui::MainWindow;
using Page = velk::gui::ToneEditorWidgetForPublish;
using velk::data::ToneEditDelegate;

namespace {

const quint32 FixedSeeds[] = {111, 222, 333, 444, 555, 666, 777};
// Seeds that found a fault: 518620796 a Convert's read of a stereo tone's wave on the
// window's thread; 2430868274 (after five others) a load check's answers, given before
// the keyboard loaded another file, taking the page live.
const quint32 FaultSeeds[] = {518620796, 2430868274};
// A seed's steps by hand, and in CI, where each shard runs one seed in well under a minute
// on two busy cores: the seeds' steps together are no fewer than three runs by hand.
const int Steps = 300;
const int ShardSteps = 100;

const QString DiscardQuestion = QStringLiteral("Do you want to discard the applied changes?");
// The page's words on the keyboard's load of its tone.
const QStringList LoadWords {
        QStringLiteral("Wrong file is loaded in the keyboard."),
        QStringLiteral("Keyboard is not responding\nLoad the file into HVK again once it answers."),
        QStringLiteral("Load the correct target Tone file to HVK."),
};

// The share, whose reads fail as a network share's whose server fails (its files open
// and are listed, and every read of one fails), and whose GUI-thread calls are counted.
std::string g_share;

void shareFails(bool fails)
{
    nuv::test::fileCalls::failReads(g_share, fails);
}

// Whether an event of `types` reached `target`, or a child of it, while this lived.
class Arrival : public QObject
{
public:
    Arrival(QObject *target, QList<QEvent::Type> types)
        : m_target(target)
        , m_types(std::move(types))
    {
        qApp->installEventFilter(this);
    }
    ~Arrival() override { qApp->removeEventFilter(this); }

    bool came = false;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!came && m_types.contains(event->type())) {
            for (QObject *at = receiver; at; at = at->parent())
                if (at == m_target)
                    came = true;
        }
        return false;
    }

private:
    QPointer<QObject> m_target;
    QList<QEvent::Type> m_types;
};

// Whether input reaches `widget`'s window as a user's comes, through the window system:
// Qt refuses it for a window a modal box holds. Asked with the pointer moved over the
// widget, now and then by a point more: a move to where it already is may tell nothing.
bool reachable(QWidget *widget)
{
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    if (!window || !top->isVisible())
        return false;
    static int nudge = 0;
    nudge = 1 - nudge;
    const QPointF local = widget->mapTo(top, widget->rect().center()) + QPointF(nudge, 0);
    const Arrival arrival(window, {QEvent::MouseMove});
    qt_handleMouseEvent(window, local, window->mapToGlobal(local.toPoint()), Qt::NoButton,
                        Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, 0);
    return arrival.came;
}

// A key pressed and let go on `target` as a user's, through its window once the target
// has its focus: a window held refuses it. Whether the target took it.
bool userKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = target->window()->windowHandle();
    if (!window)
        return false;
    target->setFocus(Qt::MouseFocusReason);
    const Arrival arrival(target, {QEvent::KeyPress, QEvent::ShortcutOverride});
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers);
    return arrival.came;
}

// A left click on `target` as a user's, through its window: a window held refuses it.
// Each a while after the last, so no two make a double click.
void userClick(QWidget *target)
{
    QWidget *top = target->window();
    QWindow *window = top->windowHandle();
    if (!window)
        return;
    static int at = 0;
    at += 1000;
    const QPointF local = target->mapTo(top, target->rect().center());
    const QPointF global = window->mapToGlobal(local.toPoint());
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, at);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, at + 10);
}

} // namespace

namespace {

// The waves a page shows, a velocity range from 1 taken as from 0: a note-on of velocity
// 0 is a note-off, and a tone file keeps only where each range ends.
QStringList asPlayed(QStringList waves)
{
    static const QRegularExpression fromOne(QStringLiteral("^(\\d+-\\d+) 1-"));
    for (QString &wave : waves)
        wave.replace(fromOne, QStringLiteral("\\1 0-"));
    waves.sort();
    return waves;
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// The knobs the account follows, as a tone file and the keyboard keep their values: the
// set's id, the envelope step of its block (-1: none), how the stored value reads on the
// knob (less `offset` when it is held as it is), the set, and whose value it is: a drum
// key's, the tone's or a hex layer's (the layer first in the block).
struct InstKnob
{
    const char *knob;
    ushort psId;
    int step;
    enum Rule { Held, Coarse, Fine, Centred, Time, Pan, Signed, Halved } rule;
    PS::Category category = PS::DRUM;
    enum Of { Key, Tone, Layer } of = Key;
    int offset = 0;
};

const InstKnob instKnobs[] = {
        {"instReverbSendSpinBox", 12, -1, InstKnob::Held},
        {"instChorusSendSpinBox", 11, -1, InstKnob::Held},
        {"instDelaySendSpinBox", 13, -1, InstKnob::Held},
        {"instCoarseTuneSpinBox", 5, -1, InstKnob::Coarse},
        {"instFineTuneSpinBox", 5, -1, InstKnob::Fine},
        {"instPitchEnvInitialLevelSpinBox", 16, 0, InstKnob::Centred},
        {"instPitchEnvAttackTimeSpinBox", 17, 1, InstKnob::Time},
        {"instCutoffSpinBox", 6, -1, InstKnob::Centred},
        {"instResonanceSpinBox", 7, -1, InstKnob::Centred},
        {"instFilterEnvDepthSpinBox", 8, -1, InstKnob::Held},
        {"instFilterEnvInitialLevelSpinBox", 18, -1, InstKnob::Centred},
        {"instFilterEnvAttackLevelSpinBox", 20, -1, InstKnob::Centred},
        {"instFilterEnvAttackTimeSpinBox", 19, -1, InstKnob::Centred},
        {"instFilterEnvDecayLevelSpinBox", 22, -1, InstKnob::Centred},
        {"instFilterEnvDecayTimeSpinBox", 21, -1, InstKnob::Centred},
        {"instAmpVolumeSpinBox", 9, -1, InstKnob::Held},
        {"instAmpPanSpinBox", 10, -1, InstKnob::Pan},
        {"instAmpEnvInitialLevelSpinBox", 23, -1, InstKnob::Centred},
        {"instAmpEnvAttackLevelSpinBox", 25, -1, InstKnob::Centred},
        {"instAmpEnvAttackTimeSpinBox", 24, -1, InstKnob::Centred},
        {"instAmpEnvDecayLevelSpinBox", 27, -1, InstKnob::Centred},
        {"instAmpEnvDecayTimeSpinBox", 26, -1, InstKnob::Centred},
};

// A melody's knobs set its TONE set. Its envelopes are left out: a time knob moves its
// corner on the graph, whose answer writes the corner's level as the graph holds it. So
// are a melody's and a layer's wave knobs (volume, fine tune): the tone keeps them by
// the wave's place in the order the page writes its waves in, which the account does
// not follow.
const InstKnob melodyKnobs[] = {
        {"melodyReverbSendSpinBox", 50, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"melodyChorusSendSpinBox", 49, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"melodyDelaySendSpinBox", 51, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"melodyPortamentoTimeSpinBox", 93, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"melodyOctaveShiftSpinBox", 39, -1, InstKnob::Held, PS::TONE, InstKnob::Tone, 4},
        {"melodyCutoffSpinBox", 12, -1, InstKnob::Centred, PS::TONE, InstKnob::Tone},
        {"melodyResonanceSpinBox", 13, -1, InstKnob::Centred, PS::TONE, InstKnob::Tone},
        {"melodyFilterVelocitySenceSpinBox", 4, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"melodyFilterEnvDepthSpinBox", 14, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"melodyAmpVolumeSpinBox", 41, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"melodyAmpVelocitySenceSpinBox", 5, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoPitchRateSpinBox", 53, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoPitchDepthSpinBox", 56, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoPitchDelaySpinBox", 54, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoPitchRiseSpinBox", 55, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoPitchModDepthSpinBox", 57, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoFilterAmpRateSpinBox", 60, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoFilterDepthSpinBox", 63, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoFilterDelaySpinBox", 61, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoFilterRiseSpinBox", 62, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoFilterModDepthSpinBox", 64, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoAmpDepthSpinBox", 68, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoAmpDelaySpinBox", 66, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoAmpRiseSpinBox", 67, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
        {"lfoAmpModDepthSpinBox", 69, -1, InstKnob::Pan, PS::TONE, InstKnob::Tone},
};

// A hex layer tone's knobs: the tone's own and the layer's shown. Its LFO knobs, whose
// values run below the offsets the layer tone keeps some of them at, its envelopes (as
// a melody's) and its velocity ranges (each end held by the other) are left out.
const InstKnob hexKnobs[] = {
        {"hexVolumeSpinBox", 45, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Tone},
        {"hexDetuneSpinBox", 46, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Tone},
        {"hexReverbSendSpinBox", 50, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"hexChorusSendSpinBox", 49, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"hexDelaySendSpinBox", 51, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"hexPortamentoTimeSpinBox", 93, -1, InstKnob::Held, PS::TONE, InstKnob::Tone},
        {"layerReverbSendSpinBox", 9, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer},
        {"layerChorusSendSpinBox", 10, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer},
        {"layerDelaySendSpinBox", 11, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer},
        {"layerPitchLFOLayerDepthSpinBox", 12, -1, InstKnob::Halved, PS::LAYERTONE, InstKnob::Layer},
        {"layerFilterLFOLayerDepthSpinBox", 13, -1, InstKnob::Halved, PS::LAYERTONE, InstKnob::Layer},
        {"layerAmpLFOLayerDepthSpinBox", 14, -1, InstKnob::Halved, PS::LAYERTONE, InstKnob::Layer},
        {"layerCoarseTuneSpinBox", 15, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 64},
        {"layerFineTuneSpinBox", 16, -1, InstKnob::Signed, PS::LAYERTONE, InstKnob::Layer},
        {"layerOctaveShiftSpinBox", 17, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 4},
        {"layerPitchKeyFollowSpinBox", 18, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 128},
        {"layerPitchSplitShiftSpinBox", 22, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 12},
        {"layerCutoffSpinBox", 24, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer},
        {"layerResonanceSpinBox", 25, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer},
        {"layerFilterVelocitySenceSpinBox", 26, -1, InstKnob::Pan, PS::LAYERTONE, InstKnob::Layer},
        {"layerFilterLowKeyFollowSpinBox", 27, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 128},
        {"layerFilterEnvDepthSpinBox", 29, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer},
        {"layerAmpVolumeSpinBox", 32, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer},
        {"layerAmpPanSpinBox", 33, -1, InstKnob::Pan, PS::LAYERTONE, InstKnob::Layer},
        {"layerAmpVelocitySenceSpinBox", 34, -1, InstKnob::Pan, PS::LAYERTONE, InstKnob::Layer},
        {"layerAmpLowKeyFollowSpinBox", 35, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 128},
        {"layerFilterHighKeyFollowSpinBox", 39, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 128},
        {"layerAmpHighKeyFollowSpinBox", 41, -1, InstKnob::Held, PS::LAYERTONE, InstKnob::Layer, 128},
        {"layerFilterDecayTimeKeyFollowSpinBox", 43, -1, InstKnob::Pan, PS::LAYERTONE, InstKnob::Layer},
        {"layerAmpDecayTimeKeyFollowSpinBox", 44, -1, InstKnob::Pan, PS::LAYERTONE, InstKnob::Layer},
};

// A drum instrument's knob.
const InstKnob *instKnob(const QString &name)
{
    for (const InstKnob &knob : instKnobs)
        if (name == QLatin1String(knob.knob))
            return &knob;
    return nullptr;
}

// A knob the account follows on a tone of `type`: the LFO's are a melody's and a hex
// layer's, each keeping them its own way.
const InstKnob *followedKnob(WaveLayout::TimbreType type, const QString &name)
{
    if (type == WaveLayout::Drum)
        return instKnob(name);
    const auto find = [&name](const auto &knobs) -> const InstKnob * {
        for (const InstKnob &knob : knobs)
            if (name == QLatin1String(knob.knob))
                return &knob;
        return nullptr;
    };
    return type == WaveLayout::Melody ? find(melodyKnobs) : find(hexKnobs);
}

// Whose value an account's entry is: a drum key from 0, the tone -1, a layer from -2 on.
int layerOwner(int layer) { return -2 - layer; }

// A key-cent value keeps the coarse tune in semitones of 512 and the fine tune beside it,
// rounded to the nearer semitone.
int knobValue(const InstKnob &row, uint stored)
{
    const InstKnob::Rule rule = row.rule;
    const int cent = qint16(quint16(stored));
    const int coarse = (cent + 256) >> 9;
    switch (rule) {
    case InstKnob::Coarse: return coarse;
    case InstKnob::Fine: return cent - 512 * coarse;
    case InstKnob::Centred: return Page::centredLevelControl(stored);
    case InstKnob::Time: return Page::timeControl(stored);
    case InstKnob::Pan: return int(stored) - 64;
    case InstKnob::Signed: return qint16(quint16(stored));
    case InstKnob::Halved: return int(stored) / 2;
    case InstKnob::Held: break;
    }
    return int(stored) - row.offset;
}

// What the user's gestures made of a tone, kept beside the page: each knob turned, by
// whose it is (a drum key's, the tone's, a hex layer's), the waves (a drum's by key, a
// melody's and a layer's by key and velocity) and the tone's name. Only a tone followed
// from its start (New) is known; a value that hangs on something the account does not
// follow is left out, not guessed.
struct Intent
{
    bool known = false;
    WaveLayout::TimbreType type = WaveLayout::Drum;
    QMap<int, QMap<QString, int>> inst;
    QMap<int, QString> waves;
    // A melody's areas, or the hex layer's shown: "keys velocities" to the wave's name.
    QMap<QString, QString> areas;
    QString name;
    // Each area's key as the tone's instruments last had it, and the moves since then,
    // old key to new, that the shift question is about.
    QHash<WaveArea *, int> origin;
    QMap<int, int> asked;
    bool askedNow = false;

    void clear(bool followed, WaveLayout::TimbreType of = WaveLayout::Drum)
    {
        *this = Intent();
        known = followed;
        type = of;
    }

    QMap<int, int> moves(const QList<WaveArea *> &areas) const
    {
        QMap<int, int> found;
        for (WaveArea *area : areas) {
            const int key = area->keyVelocityRange().keyLow;
            if (origin.contains(area) && origin.value(area) != key)
                found.insert(origin.value(area), key);
        }
        return found;
    }
};

// Answers every box and dialog as a user might, whoever opened it: Yes or No at random,
// now or after other events have come while the question is up; every box seen is told
// to `seen` as it shows. One that shows while another is being answered, or while events
// come under one left up, is answered at once: the timer that answers the first is
// still running then, and fires in no loop that box's call may run.
class RandomAnswers : public QObject
{
public:
    RandomAnswers(QRandomGenerator &random, std::function<void(QMessageBox *)> seen,
                  std::function<void(QWidget *)> meanwhile)
        : m_random(random)
        , m_seen(std::move(seen))
        , m_meanwhile(std::move(meanwhile))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(3);
        connect(&m_nested, &QTimer::timeout, this, [this] { answerNested(); });
    }

    // Called with each box answered and the button that answered it.
    std::function<void(QMessageBox *, QMessageBox::StandardButton)> answered;
    // A file dialog's answer; an empty one cancels it.
    QString fileAnswer;
    // File dialogs answered with a file.
    int filesTaken = 0;

private:
    void poll()
    {
        if (m_inside)
            return;
        m_nested.start(3);
        answerUp();
        m_nested.stop();
    }

    void answerUp()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != m_current.data()) {
            m_current = modal;
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                m_seen(box);
            // Left up for a while, other events coming meanwhile.
            m_waits = m_random.bounded(3) == 0 ? 1 + int(m_random.bounded(4)) : 0;
        }
        if (m_waits > 0) {
            --m_waits;
            m_inside = true;
            m_meanwhile(modal);
            m_inside = false;
            return;
        }
        if (!m_current || m_current != modal || !modal->isVisible())
            return;
        answer(modal);
    }

    void answerNested()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_current.data() || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            m_seen(box);
        answer(modal);
    }

    void answer(QWidget *modal)
    {
        if (auto *files = qobject_cast<nuv::lodge::gui::FolderListingDialog *>(modal)) {
            if (fileAnswer.isEmpty()) {
                files->reject();
            } else {
                // As ModalAnswerer does: typed into the name box.
                files->nameEdit()->setText(fileAnswer);
                files->accept();
                ++filesTaken;
            }
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        answerBox(box, m_random, answered);
    }

public:
    // Any of the box's buttons at random, or now and then its Escape; the answer is told
    // to `answered` with the box's words, as the box took it.
    static void answerBox(QMessageBox *box, QRandomGenerator &random,
                          const std::function<void(QMessageBox *, QMessageBox::StandardButton)> &answered)
    {
        const QString text = box->text();
        const QList<QAbstractButton *> buttons = box->buttons();
        if (buttons.isEmpty() || !random.bounded(6))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            buttons.at(int(random.bounded(buttons.size())))->click();
        QAbstractButton *clicked = box->clickedButton();
        if (answered && (clicked || !box->isVisible()))
            answered(box, clicked ? box->standardButton(clicked) : QMessageBox::NoButton);
    }

private:

    QRandomGenerator &m_random;
    std::function<void(QMessageBox *)> m_seen;
    std::function<void(QWidget *)> m_meanwhile;
    QTimer m_timer;
    QTimer m_nested;
    QPointer<QWidget> m_current;
    int m_waits = 0;
    bool m_inside = false;
};

} // namespace

class TestToneBuilderRandomRun : public QObject
{
    Q_OBJECT

    tonebuilder::PrivateHomes m_homes;
    QTemporaryDir m_dir;
    QTemporaryDir m_data;
    test::KeyboardSimulator m_keyboard;
    test::SimulatedToneEditor m_editor;
    test::SimulatedAreas m_areas;
    std::unique_ptr<MainWindow> m_window;
    Page *m_page = nullptr;

    unsigned m_area = 0;
    // What the keyboard holds, by its bytes; it keeps it from one seed's run to the next.
    QByteArray m_keyboardTone;

    QString wavesFolder() const { return m_dir.filePath(QStringLiteral("share")); }

private Q_SLOTS:
    void initTestCase()
    {
        tonebuilder::restorePagesWhenBuilt();
        m_homes.use();
        QStandardPaths::setTestModeEnabled(true);
        lodge::gui::applyApplicationFont();
        lodge::gui::MessageDialog::initialize();
        QVERIFY(m_dir.isValid() && m_data.isValid());
        QVERIFY(QDir().mkpath(wavesFolder()));
        g_share = QFile::encodeName(QFileInfo(wavesFolder()).canonicalFilePath()).toStdString();
        lodge::data::KeyboardInfo::keyboardInfoList();
        lodge::data::KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517Info();
        tonebuilder::clearLastEditStore();
        m_editor.install(m_keyboard);
        m_areas.install(m_keyboard);
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
        // The keyboard's download area: some tones fit it, some do not. The window asks for
        // it at each connection.
        m_area = 45000;
        m_editor.setSizes(test::SimulatedToneEditor::StandardUserArea, 1000000, m_area);
        lodge::etc::Settings::get()->m_mainDataDirectory = m_data.path();
        m_keyboard.setModelName(QStringLiteral("QJ-7T"));
        m_keyboard.setRevision(QStringLiteral("35520"));
        m_keyboard.plug();
        m_window = test::startedWindow();
        QVERIFY(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isKeyboardConnected(), 30000);
        m_page = m_window->findChild<Page *>();
        QVERIFY(m_page);
    }

    void cleanupTestCase()
    {
        m_keyboard.setPersistentFault({});
        if (!m_keyboard.isPlugged())
            m_keyboard.plugBack();
        tonebuilder::closeBoxes(m_page);
        m_window.reset();
        tonebuilder::clearLastEditStore();
    }

    void seededRunKeepsPageKeyboardAndDiskAgreed_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        const int fresh = qEnvironmentVariableIntValue("BRIMLET_RANDOM_SEEDS");
        // Seeds given in a list run in its order: the keyboard keeps its tone from one run
        // to the next.
        const QStringList given = qEnvironmentVariable("BRIMLET_RANDOM_SEED")
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!given.isEmpty()) {
            for (const QString &one : given)
                QTest::addRow("seed %u", one.toUInt()) << quint32(one.toUInt()) << Steps;
        } else if (fresh > 0) {
            for (int n = 0; n < fresh; ++n) {
                const quint32 seed = QRandomGenerator::system()->generate();
                QTest::addRow("seed %u", seed) << seed << Steps;
            }
        } else {
            // CTest runs the seeds in shards, BRIMLET_TEST_SHARD="i/n" the i-th run of them.
            QList<quint32> seeds;
            for (const quint32 seed : FixedSeeds)
                seeds << seed;
            for (const quint32 seed : FaultSeeds)
                seeds << seed;
            int shard = 0;
            int shards = 1;
            if (!nuv::test::shardOf(&shard, &shards)) {
                shard = 0;
                shards = 1;
            }
            const int count = int(seeds.size());
            for (int n = shard * count / shards; n < (shard + 1) * count / shards; ++n)
                QTest::addRow("seed %u", seeds.at(n)) << seeds.at(n) << ShardSteps;
        }
    }

    void seededRunKeepsPageKeyboardAndDiskAgreed();
};

void TestToneBuilderRandomRun::seededRunKeepsPageKeyboardAndDiskAgreed()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    qInfo("random run, seed %u for %d steps (BRIMLET_RANDOM_SEED=%u replays it for %d)", seed,
          steps, seed, Steps);
    QRandomGenerator random(seed);
    Page &page = *m_page;
    WaveLayout *layout = page.form()->waveLayout;
    test::KeyboardSimulator &keyboard = m_keyboard;
    auto *communicator = lodge::comm::KeyboardCommunicator::instance();

    // The share the samples are on, and its files.
    const QString share = wavesFolder();
    const QString pulled = share + QStringLiteral(".out");
    QStringList plains;
    QStringList deeps;
    for (int n = 0; n < 3; ++n) {
        plains << tonebuilder::fixtureWave(share, QStringLiteral("plain%1.wav").arg(n),
                                           quint32(seed + n));
        const QString path = QDir(share).filePath(QStringLiteral("deep%1.wav").arg(n));
        if (!QFileInfo::exists(path))
            QVERIFY(test::writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1,
                                      3000 + 500 * n));
        deeps << path;
    }
    // From here on the GUI thread's calls on the share are the page's and the window's.
    nuv::test::fileCalls::watch(g_share);
    // The test's own reads of the waves shown.
    const auto shownWaves = [&page] {
        const test::fileCalls::TestsOwnCalls own;
        return tonebuilder::shownWaves(page);
    };
    const QString toneName = QStringLiteral("RANDOM");
    const auto tonePathOf = [this, &toneName](WaveLayout::TimbreType type) {
        return QDir(m_data.path())
                .filePath(toneName
                          + (type == WaveLayout::Drum         ? QStringLiteral(".zdr")
                                     : type == WaveLayout::HexLayer ? QStringLiteral(".zlt")
                                                                    : QStringLiteral(".ztn")));
    };
    const auto timbreOf = [](WaveLayout::TimbreType type) {
        return type == WaveLayout::Drum       ? PS::DRUM
                : type == WaveLayout::HexLayer ? PS::LAYERTONE
                                               : PS::MELODY;
    };
    // The hex layer the page shows, -1 if it says none.
    const auto shownLayer = [&page] {
        // The layer buttons may be on a torn-off tab, a window the page does not parent.
        QList<QWidget *> roots {&page};
        auto *tabs = page.form()->tabWidget;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isDetached(i))
                roots << tabs->getWidget(i);
        for (int layer = 0; layer < 6; ++layer)
            for (QWidget *root : roots)
                if (auto *button = root->findChild<QRadioButton *>(
                            QStringLiteral("layer%1SelectRadioButton").arg(layer + 1));
                    button && button->isChecked())
                    return layer;
        return -1;
    };
    const auto categoryOf = [](const QString &path) {
        return path.endsWith(QLatin1String(".zdr"))   ? PS::DRUM
                : path.endsWith(QLatin1String(".zlt")) ? PS::LAYERTONE
                                                       : PS::MELODY;
    };

    // What the test knows: the tone the page shows (an epoch per Convert of it, -1 before
    // its first or after New, Open or a type change), what each written file held, and
    // what the keyboard holds.
    int pageEpoch = -1;
    int epochs = 0;
    QHash<QByteArray, int> epochOfFile;
    QHash<QByteArray, QStringList> shownOfFile;
    // A file the keyboard loaded before the test read it back, or one of the same bytes as
    // an earlier tone's, holds that tone.
    QByteArray &keyboardTone = m_keyboardTone;
    const auto keyboardEpoch = [&] {
        return keyboardTone.isEmpty() ? -1 : epochOfFile.value(keyboardTone, -2);
    };
    int faultSteps = 0;
    bool faultSilent = false;
    // Set once the keyboard fell silent since it was last plugged: the window's attempts
    // (the plug's, and four retries 3 s apart) may all have met the silence, and then it
    // waits for a plug or a search.
    bool silentSincePlugged = false;
    bool sharePulled = false;
    bool shareSilent = false;
    bool shareFailing = false;
    // The test reads the waves shown only where they can be read: a wave it cannot read is
    // no wave the page showed.
    const auto shareReadable = [&] { return !sharePulled && !shareFailing; };
    int step = 0;
    QString doing;
    // The keyboard's events of the step, those that came while a question was up too.
    QStringList events;
    QStringList broken;
    QStringList recent;
    QSet<QString> brokenKinds;
    const auto breaks = [&](const QString &kind, const QString &what) {
        if (brokenKinds.contains(kind))
            return;
        brokenKinds.insert(kind);
        broken << QStringLiteral("seed %1 step %2 (%3%4): %5")
                          .arg(seed)
                          .arg(step)
                          .arg(doing,
                               events.isEmpty() ? QString()
                                                : QStringLiteral(": ") + events.join(QStringLiteral(", ")),
                               what)
                + QStringLiteral("\n  after:\n    ") + recent.join(QStringLiteral("\n    "));
    };

    // The user's intent for the tone the page shows, and how a drum's areas stand by it.
    Intent intent;
    int intentChecks = 0;
    // Values of the user's compared: on the page, in files, on the keyboard; and of the
    // melody tones and the hex layer ones among them.
    int intentValues[3] = {};
    int intentOfType[3][3] = {};
    const QString shiftQuestion = QStringLiteral("Do you want to shift with inst parameters?");
    // A key whose wave came or went has an instrument the account no longer follows: its
    // reset is asked, a paste copies another's.
    const auto followAreas = [&] {
        if (!intent.known)
            return;
        if (layout->getTimbreType() != intent.type) {
            intent.clear(false);
            return;
        }
        const QList<WaveArea *> areas = tonebuilder::waveAreas(page);
        if (intent.type != WaveLayout::Drum) {
            intent.areas.clear();
            for (WaveArea *area : areas) {
                const WaveArea::KeyVelocityRange r = area->keyVelocityRange();
                intent.areas.insert(QStringLiteral("%1-%2 %3-%4")
                                            .arg(r.keyLow)
                                            .arg(r.keyHigh)
                                            .arg(r.velocityLow)
                                            .arg(r.velocityHigh),
                                    QFileInfo(area->DataPath().toLocalFile()).fileName());
            }
            return;
        }
        for (auto it = intent.origin.begin(); it != intent.origin.end();) {
            if (!areas.contains(it.key())) {
                intent.inst.remove(it.value());
                it = intent.origin.erase(it);
            } else {
                ++it;
            }
        }
        intent.waves.clear();
        for (WaveArea *area : areas) {
            const int key = area->keyVelocityRange().keyLow;
            if (!intent.origin.contains(area)) {
                intent.origin.insert(area, key);
                intent.inst.remove(key);
            }
            intent.waves.insert(key, QFileInfo(area->DataPath().toLocalFile()).fileName());
        }
    };
    // A question of the page's is up: what it asks about is not the tone's yet. Its
    // words alone ("The procedure completed successfully.") hold nothing.
    const auto questionUp = [&page] {
        for (QMessageBox *box : page.findChildren<QMessageBox *>())
            if (box->isVisible() && box->button(QMessageBox::Yes))
                return true;
        return false;
    };
    // The keys of moves the shift question is about, and of those it was asked about.
    const auto movedKeys = [&] {
        QSet<int> keys;
        const QMap<int, int> moves = intent.moves(tonebuilder::waveAreas(page));
        for (const QMap<int, int> &each : {moves, intent.asked})
            for (auto it = each.constBegin(); it != each.constEnd(); ++it)
                keys << it.key() << it.value();
        return keys;
    };
    // The user's answer to the shift question: Yes carries each moved instrument to its new
    // key and resets the old, No leaves the instruments on their keys. An answer to moves
    // that changed under it is not the tone's yet: the moved keys are not followed.
    const auto shiftAnswered = [&](bool yes) {
        followAreas();
        if (!intent.known)
            return;
        const QList<WaveArea *> areas = tonebuilder::waveAreas(page);
        const QMap<int, int> moves = intent.moves(areas);
        if (!intent.askedNow || moves != intent.asked) {
            for (int key : movedKeys())
                intent.inst.remove(key);
            intent.askedNow = false;
            return;
        }
        intent.askedNow = false;
        if (yes) {
            QMap<int, QMap<QString, int>> shifted = intent.inst;
            for (auto it = moves.constBegin(); it != moves.constEnd(); ++it)
                shifted.remove(it.key());
            for (auto it = moves.constBegin(); it != moves.constEnd(); ++it) {
                shifted.remove(it.value());
                if (intent.inst.contains(it.key()))
                    shifted.insert(it.value(), intent.inst.value(it.key()));
            }
            intent.inst = shifted;
        }
        intent.asked.clear();
        for (WaveArea *area : areas)
            intent.origin.insert(area, area->keyVelocityRange().keyLow);
    };
    // Each instrument value the user made, as `where` holds it (the page's tone, a tone
    // file, the keyboard), by `valueOf`; keys moved under the shift question wait for it.
    // A tone file, and the keyboard that loads it, plays the user's instrument only on a
    // key a wave is on (`played`).
    const auto instAgrees = [&](const QString &where, bool played,
                                const std::function<bool(int, const InstKnob &, uint &)> &valueOf) {
        QStringList differ;
        const QSet<int> waiting = movedKeys();
        ++intentChecks;
        for (auto key = intent.inst.constBegin(); key != intent.inst.constEnd(); ++key) {
            if (waiting.contains(key.key())
                || (played && key.key() >= 0 && !intent.waves.contains(key.key())))
                continue;
            for (auto value = key.value().constBegin(); value != key.value().constEnd(); ++value) {
                const InstKnob *row = followedKnob(intent.type, value.key());
                uint stored = 0;
                if (!row || !valueOf(key.key(), *row, stored))
                    continue;
                const int seen = where.startsWith(QLatin1String("the page"))   ? 0
                        : where.startsWith(QLatin1String("the keyboard")) ? 2
                                                                          : 1;
                ++intentValues[seen];
                ++intentOfType[int(intent.type)][seen];
                if (knobValue(*row, stored) != value.value())
                    differ << QStringLiteral("%1 %2: %3 %4, the user's %5")
                                      .arg(key.key() >= 0 ? QStringLiteral("key %1").arg(key.key())
                                                   : key.key() == -1
                                                   ? QStringLiteral("the tone's")
                                                   : QStringLiteral("layer %1").arg(-1 - key.key()))
                                      .arg(value.key(), where)
                                      .arg(knobValue(*row, stored))
                                      .arg(value.value());
            }
        }
        return differ;
    };
    const auto blockOf = [](int owner, const InstKnob &row) {
        QVector<ushort> block;
        if (row.of == InstKnob::Key)
            block << ushort(owner);
        else if (row.of == InstKnob::Layer)
            block << ushort(-2 - owner);
        if (row.step >= 0)
            block << ushort(row.step);
        return block;
    };
    // The page's tone holds what the user made of it, once no question is about it.
    const auto pageHoldsIntent = [&] {
        followAreas();
        if (!intent.known || questionUp())
            return;
        const QStringList differ = instAgrees(
                QStringLiteral("the page's"), false, [&](int key, const InstKnob &row, uint &stored) {
                    return page.toneModel().getParameter(stored, row.category, 0, row.psId,
                                                         blockOf(key, row), false);
                });
        if (!differ.isEmpty())
            breaks(QStringLiteral("page"), differ.join(QStringLiteral("; ")));
    };
    // A tone file written holds the name the user gave and, of a drum tone followed, each
    // instrument value the user made and the waves shown (`waves`, when no copy is still
    // to come).
    const auto fileHoldsIntent = [&](const QString &path, bool waves) {
        const PS::Category category = path.endsWith(QLatin1String(".zdr"))   ? PS::DRUM
                : path.endsWith(QLatin1String(".zlt")) ? PS::LAYERTONE
                                                       : PS::MELODY;
        const auto reader = lodge::file::HvkFile::create(category);
        if (!reader || reader->loadFromFile(path) != 0) {
            breaks(QStringLiteral("file"),
                   QStringLiteral("%1, written, does not read back").arg(QFileInfo(path).fileName()));
            return;
        }
        QMap<int, QSharedPointer<velk::data::PsDataContainer>> sets;
        for (const auto &body : reader->dataList()) {
            if (sets.contains(int(body.category)) || body.category == PS::WAVEDATA)
                continue;
            auto set = QSharedPointer<velk::data::PsDataContainer>::create(body.category);
            set->unlock();
            velk::data::PsAllParameterHandler::assignBinaryToPsData(set.data(), body.data);
            sets.insert(int(body.category), set);
        }
        QString name;
        if (const auto tone = sets.value(int(PS::TONE))) {
            for (uint i = 0; i < 16; ++i) {
                const uint c = tone->getDataAsPsValue(0, {}, i);
                if (c == 0)
                    break;
                name += QChar(ushort(c));
            }
        }
        if (name != toneName)
            breaks(QStringLiteral("name"), QStringLiteral("%1 names its tone \"%2\", the user \"%3\"")
                                                   .arg(QFileInfo(path).fileName(), name, toneName));
        followAreas();
        if (!intent.known || category != timbreOf(intent.type))
            return;
        QStringList differ = instAgrees(QFileInfo(path).fileName() + QStringLiteral("'s"), true,
                                        [&](int key, const InstKnob &row, uint &stored) {
                                            const auto set = sets.value(int(row.category));
                                            if (!set)
                                                return false;
                                            stored = set->getDataAsPsValue(row.psId, blockOf(key, row), 0);
                                            return true;
                                        });
        // The run puts a hex layer tone's waves on its first layer only, and the page shows
        // one layer's.
        if (waves && movedKeys().isEmpty()
            && (intent.type != WaveLayout::HexLayer || shownLayer() == 0)) {
            QStringList written;
            for (const QString &wave : reader->waveNames())
                written << wave.section(QLatin1Char('/'), 0, 0);
            QStringList shown;
            for (const QString &file : intent.type == WaveLayout::Drum ? intent.waves.values()
                                                                        : intent.areas.values())
                shown << QFileInfo(file).completeBaseName();
            // A wave two of a melody's areas play may be kept once.
            if (intent.type != WaveLayout::Drum) {
                written.removeDuplicates();
                shown.removeDuplicates();
            }
            written.sort();
            shown.sort();
            if (written != shown)
                differ << QStringLiteral("waves %1, the user's %2")
                                  .arg(written.join(QLatin1Char(',')), shown.join(QLatin1Char(',')));
        }
        if (!differ.isEmpty())
            breaks(QStringLiteral("file"), differ.join(QStringLiteral("; ")));
    };

    test::HeldReads reads;
    const auto live = [&] { return page.toneModel().getEditMode() == ToneEditDelegate::EditWithKeyboard; };
    // Where the keyboard's record stood as the page first went live in the step: a page
    // live for a while inside a step may have written to the keyboard meanwhile.
    int liveFrom = -1;
    // Set when the keyboard loaded a file while silent: it holds the file's values and its
    // report never came, so a live page cannot know; the page's next load check knows.
    bool loadUnheard = false;
    QObject liveWatch;
    connect(&page.toneModel(), &ToneEditDelegate::loadCompleted, &liveWatch, [&] {
        if (liveFrom < 0)
            liveFrom = keyboard.receivedMessages().size();
        loadUnheard = false;
    });

    // The keyboard's events, also while a question is up. A load's report: true once the
    // window has heard it.
    const auto loadReport = [&](bool ownFile) {
        if (!keyboard.isPlugged())
            return false;
        QStringList files;
        for (const QString &name : QDir(m_data.path()).entryList({toneName + QStringLiteral(".*")}))
            files << QDir(m_data.path()).filePath(name);
        if (files.isEmpty())
            return false;
        const QString own = tonePathOf(layout->getTimbreType());
        const QString file = files.contains(own) && (ownFile || random.bounded(4))
                ? own
                : files.at(int(random.bounded(files.size())));
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = in.readAll();
        const quint64 heard = communicator->loadReportsHeard();
        const bool listened = m_window->isKeyboardConnected() && !communicator->isReopening();
        if (test::toneload::keyboardLoads(keyboard, file, categoryOf(file))) {
            keyboardTone = digest(bytes);
            if (faultSteps && faultSilent)
                loadUnheard = true;
            events << QStringLiteral("%1 loaded").arg(QFileInfo(file).fileName());
            // The report travels as the keyboard's messages do: the window it reaches has
            // heard it before the user looks again.
            // One not heard is no fault by itself (the pair may close meanwhile), but the
            // step's trace says so.
            if (!listened || loadUnheard)
                return false;
            if (QTest::qWaitFor([&] { return communicator->loadReportsHeard() > heard; }, 5000))
                return true;
            events << QStringLiteral("its report unheard after 5 s");
        }
        return false;
    };
    // Out and back, now and then as another model that holds none of the page's tones;
    // the keyboard of the run holds again what it held, in the simulator's memory too.
    bool anotherModel = false;
    QByteArray heldByOurs;
    QMap<test::KeyboardSimulator::Address, QVector<unsigned>> memoryOfOurs;
    const auto swapModel = [&](bool another) {
        if (another) {
            heldByOurs = std::exchange(keyboardTone, QByteArray());
            memoryOfOurs = keyboard.exchangeMemory({});
            keyboard.setModelName(QStringLiteral("QJ-418M"));
            keyboard.setRevision(QStringLiteral("35520"));
        } else {
            keyboardTone = heldByOurs;
            keyboard.exchangeMemory(memoryOfOurs);
        }
        anotherModel = another;
    };
    const auto replug = [&] {
        if (keyboard.isPlugged()) {
            keyboard.unplug();
            events << QStringLiteral("out");
            if (!random.bounded(3))
                return;
            QTest::qWait(int(random.bounded(600)));
        }
        const bool another = random.bounded(5) == 0;
        if (another != anotherModel)
            swapModel(another);
        keyboard.plugBack();
        silentSincePlugged = faultSteps && faultSilent;
        events << (anotherModel ? QStringLiteral("back as another model") : QStringLiteral("back"));
    };
    // Set from a search's click to the window's result of it: a search drops what the
    // keyboard's queue holds, and a live page writes it again once the keyboard is found.
    bool searching = false;
    QObject searchWatch;
    connect(m_window.get(), &MainWindow::midiDeviceConnectionSucceeded, &searchWatch,
            [&searching] { searching = false; });
    connect(m_window.get(), &MainWindow::midiDeviceConnectionFailed, &searchWatch,
            [&searching] { searching = false; });
    // The window's search button: a box holding the window holds it too.
    const auto search = [&] {
        QToolButton *button = m_window->pagePreference->form()->midiDeviceReload;
        if (button->isEnabled() && !reachable(button)) {
            events << QStringLiteral("search behind a box not made");
        } else if (button->isEnabled()) {
            button->click();
            searching = true;
            events << QStringLiteral("search");
        }
    };
    QStringList keyboardEvents;
    const auto keyboardEvent = [&] {
        switch (random.bounded(6)) {
        case 0:
        case 1: keyboardEvents << QStringLiteral("load report"); loadReport(false); break;
        case 2: keyboardEvents << QStringLiteral("replug"); replug(); break;
        case 3: keyboardEvents << QStringLiteral("search"); search(); break;
        case 4: {
            // Up to 300 ms a reply, or as late as a keyboard the reply time-out still waits for.
            keyboardEvents << QStringLiteral("late");
            const int ms = random.bounded(3) ? int(random.bounded(301)) : 600 + int(random.bounded(801));
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, ms});
            faultSteps = 1 + int(random.bounded(6));
            faultSilent = false;
            events << QStringLiteral("%1 ms late for %2 steps").arg(ms).arg(faultSteps);
            // A keyboard later than the reply time-out, looked for again or plugged again
            // while it is.
            if (ms >= 600 && random.bounded(2)) {
                if (random.bounded(2))
                    search();
                else
                    replug();
            }
            break;
        }
        default:
            keyboardEvents << QStringLiteral("silent");
            keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Silence});
            faultSteps = 1 + int(random.bounded(4));
            faultSilent = true;
            silentSincePlugged = true;
            events << QStringLiteral("silent for %1 steps").arg(faultSteps);
            break;
        }
    };
    // The disk's events: the share goes silent, fails its reads, answers again, is pulled
    // out, is back.
    const auto diskEvent = [&] {
        switch (random.bounded(5)) {
        case 0:
            for (const QString &file : plains + deeps)
                reads.hold(file);
            shareSilent = true;
            break;
        case 4:
            shareFails(true);
            shareFailing = true;
            break;
        case 1:
            reads.releaseAll();
            shareSilent = false;
            shareFails(false);
            shareFailing = false;
            break;
        case 2:
            if (const test::fileCalls::TestsOwnCalls own; !sharePulled && QDir().rename(share, pulled))
                sharePulled = true;
            break;
        default:
            if (const test::fileCalls::TestsOwnCalls own; sharePulled && QDir().rename(pulled, share))
                sharePulled = false;
            break;
        }
    };

    // No box speaks of a tone the page no longer shows.
    QSet<QMessageBox *> seenBoxes;
    QObject boxWatch;
    const auto seeBox = [&](QMessageBox *box) {
        if (seenBoxes.contains(box))
            return;
        seenBoxes.insert(box);
        if (box->text() == shiftQuestion) {
            followAreas();
            intent.asked = intent.moves(tonebuilder::waveAreas(page));
            intent.askedNow = true;
        }
        connect(box, &QObject::destroyed, &boxWatch, [&seenBoxes, box] { seenBoxes.remove(box); });
        if (pageEpoch < 0 && LoadWords.contains(box->text()))
            breaks(QStringLiteral("box"),
                   QStringLiteral("\"%1\" over a tone the page no longer shows").arg(box->text()));
    };
    // The page's torn-off tabs: windows of their own, which its questions and its file
    // work hold as they hold the page.
    auto *tabs = page.form()->tabWidget;
    const auto tornOff = [tabs] {
        QList<QWidget *> windows;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isDetached(i))
                windows << tabs->getWidget(i);
        return windows;
    };
    // The page's knobs, in its window and in the torn-off ones.
    const auto knobsOf = [&](const QList<QWidget *> &roots) {
        QList<QSpinBox *> knobs;
        for (QWidget *root : roots)
            for (QSpinBox *box : root->findChildren<QSpinBox *>())
                if (box->isVisible())
                    knobs << box;
        return knobs;
    };
    // What a gesture may change on the page: its areas, its knobs, its boxes, its file
    // work and the tone file it writes.
    const auto pageNow = [&] {
        QStringList now;
        for (WaveArea *area : tonebuilder::waveAreas(page)) {
            const WaveArea::KeyVelocityRange r = area->keyVelocityRange();
            now << QStringLiteral("area %1-%2 %3-%4 %5")
                           .arg(r.keyLow)
                           .arg(r.keyHigh)
                           .arg(r.velocityLow)
                           .arg(r.velocityHigh)
                           .arg(area->DataPath().toLocalFile());
        }
        for (QSpinBox *knob : knobsOf(QList<QWidget *> {page.form()->toneEditWidget} + tornOff()))
            now << QStringLiteral("%1 %2").arg(knob->objectName()).arg(knob->value());
        now << tonebuilder::boxTexts(&page);
        now << QStringLiteral("work %1").arg(page.toneFileWorkRunning());
        QFile tone(tonePathOf(layout->getTimbreType()));
        if (tone.open(QIODevice::ReadOnly))
            now << QString::fromLatin1(digest(tone.readAll()).toHex());
        return now;
    };
    // A gesture in a torn-off window while the page holds it (`why`): nothing of the page
    // changes by it.
    int heldInTornOff = 0;
    const auto refusedInTornOff = [&](const QString &why) {
        const QList<QWidget *> windows = tornOff();
        QStringList names;
        QList<std::function<void()>> gestures;
        QPushButton *convert = page.form()->outputEditTargetToneFileButton;
        if (windows.contains(convert->window()) && convert->isVisible()) {
            names << QStringLiteral("Convert");
            gestures << [convert] { userClick(convert); };
        }
        const QList<QSpinBox *> knobs = knobsOf(windows);
        if (!knobs.isEmpty()) {
            names << QStringLiteral("knob");
            gestures << [&, knobs] {
                QSpinBox *knob = knobs.at(int(random.bounded(knobs.size())));
                (void)userKey(knob, random.bounded(2) ? Qt::Key_Up : Qt::Key_Down);
            };
        }
        if (windows.contains(layout->window()) && layout->isVisible()) {
            // A drag reaches a window no box holds, whose page has its own say.
            if (reachable(layout)) {
                names << QStringLiteral("drop");
                gestures << [&] {
                    // No conversion is awaited: whether it is refused is what the check sees.
                    (void)test::dropWave(layout, plains.at(int(random.bounded(plains.size()))),
                                         int(random.bounded(128)), 1 + int(random.bounded(127)),
                                         false);
                };
            }
            // On the areas chosen before: choosing is a gesture too.
            names << QStringLiteral("move") << QStringLiteral("delete");
            gestures << [&] {
                static const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                                 Qt::Key_Down};
                (void)userKey(layout, arrows[random.bounded(4)]);
            };
            gestures << [&] { (void)userKey(layout, Qt::Key_Delete); };
        }
        if (gestures.isEmpty())
            return false;
        ++heldInTornOff;
        const int chosen = int(random.bounded(gestures.size()));
        const QStringList before = pageNow();
        gestures.at(chosen)();
        const QStringList after = pageNow();
        if (after != before)
            breaks(QStringLiteral("torn off"),
                   QStringLiteral("%1 in a torn-off window was taken %2: %3 became %4")
                           .arg(names.at(chosen), why, before.join(QLatin1Char(',')),
                                after.join(QLatin1Char(','))));
        return true;
    };

    // A box or dialog the page opened: a window, which isAncestorOf() does not look into.
    const auto pagesOwn = [&page](QWidget *window) {
        for (QObject *owner = window->parent(); owner; owner = owner->parent())
            if (owner == &page)
                return true;
        return false;
    };
    // Set while the title is awaited: the keyboard stays as it is meanwhile.
    bool keyboardStill = false;
    // Set once the window has quit: the page above is gone.
    bool restarting = false;
    RandomAnswers answers(
            random, seeBox,
            [&](QWidget *question) {
                if (restarting) {
                    QTest::qWait(int(random.bounded(50)));
                    return;
                }
                // The page's question or dialog holds its torn-off windows too.
                if (pagesOwn(question) && random.bounded(3)) {
                    const auto *box = qobject_cast<QMessageBox *>(question);
                    if (refusedInTornOff(QStringLiteral("under \"%1\"")
                                                 .arg(box ? box->text() : question->windowTitle())))
                        return;
                }
                if (random.bounded(2) && !keyboardStill)
                    keyboardEvent();
                else
                    QTest::qWait(int(random.bounded(50)));
            });
    // The user's Yes to New's discard question ends the page's tone, whenever it comes;
    // Open's ends it once a file is taken.
    // Every box answered, the page's and those the window opens by itself, is told with
    // the step's events.
    bool opening = false;
    int boxesAnswered = 0;
    const auto boxAnswered = [&](QMessageBox *box, QMessageBox::StandardButton button) {
        ++boxesAnswered;
        const QString question = box->text();
        const bool yes = button == QMessageBox::Yes;
        events << QStringLiteral("%1 \"%2\" %3")
                          .arg(pagesOwn(box) ? QStringLiteral("the page's")
                                             : QStringLiteral("the window's"),
                               question.section(QLatin1Char('\n'), 0, 0),
                               button == QMessageBox::NoButton
                                       ? QStringLiteral("closed")
                                       : QString::fromLatin1(
                                               QMetaEnum::fromType<QMessageBox::StandardButtons>()
                                                       .valueToKey(int(button))));
        if (question == DiscardQuestion && yes && !opening) {
            pageEpoch = -1;
            intent.clear(false);
        }
        if (question == shiftQuestion)
            shiftAnswered(yes);
    };
    answers.answered = boxAnswered;

    // The boxes that show without holding a window, the page's and any other part's of
    // the window; the user answers some.
    const auto shownBoxes = [] {
        QList<QMessageBox *> boxes;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window))
                if (box->isVisible() && !box->isModal())
                    boxes << box;
        return boxes;
    };
    const auto settle = [&] {
        QCoreApplication::processEvents();
        QTest::qWait(int(random.bounded(40)));
        const QList<QMessageBox *> boxes = shownBoxes();
        for (QMessageBox *box : boxes)
            seeBox(box);
        for (const QPointer<QMessageBox> box : boxes)
            if (box && box->isVisible() && random.bounded(2))
                RandomAnswers::answerBox(box, random, boxAnswered);
    };

    // Whatever a live page shows of its tone, the keyboard holds: each tone parameter, the
    // name among them, in the user tone the page is live on. The keyboard's queue is let
    // run out first; a question answered meanwhile may end the live editing. A search
    // under way has closed the keyboard's pair: the edits of its time are sent once it has
    // found the keyboard, or the page is released; the keyboard is looked at then.
    int liveChecks = 0;
    const auto keyboardHoldsShownTone = [&] {
        const auto searchUnderWay = [&] {
            return communicator->isReopening()
                    || m_window->pagePreference->form()->midiDeviceStateLabel->text()
                    == QStringLiteral("Connecting...");
        };
        if (searchUnderWay() && !QTest::qWaitFor([&] { return !searchUnderWay(); }, 30000)) {
            breaks(QStringLiteral("search"), QStringLiteral("the search never ended"));
            return;
        }
        const auto checkable = [&] {
            return live() && keyboard.isPlugged() && !anotherModel && !(faultSteps && faultSilent)
                    && !loadUnheard && pageEpoch >= 0 && keyboardEpoch() == pageEpoch;
        };
        if (!checkable())
            return;
        keyboardStill = true;
        const bool found = QTest::qWaitFor([&] { return !searching; }, 30000);
        const bool still = found && checkable();
        const bool drained = still && tonebuilder::keyboardQueueDrained();
        keyboardStill = false;
        if (!found)
            breaks(QStringLiteral("held"), QStringLiteral("a search on a live page never ended"));
        if (!still)
            return;
        if (!drained) {
            breaks(QStringLiteral("held"), QStringLiteral("the keyboard's queue never ran out"));
            return;
        }
        const std::shared_ptr<velk::data::TimbreEditDelegate> strategy = page.toneModel().strategy();
        if (!checkable() || !strategy)
            return;
        const WaveLayout::TimbreType type = layout->getTimbreType();
        const PS::Category timbre = timbreOf(type);
        QStringList differ;
        // A drum key with no wave plays the preset's instrument on the keyboard, whatever
        // the page keeps for it.
        QSet<int> played;
        for (WaveArea *area : tonebuilder::waveAreas(page))
            played << area->keyVelocityRange().keyLow;
        const QSet<int> waiting = movedKeys();
        for (const PS::Category category : {PS::TONE, timbre}) {
            if (strategy->psNumbers(category).empty())
                continue;
            const PS::PsAreaInfo area = PS::PsUtility::serialNumberToAreaInfo(
                    category, strategy->psNumbers(category).front());
            const velk::data::PsDataContainer keys(category);
            for (const QString &key : velk::data::PsAllParameterHandler::makeAllKeyList(category)) {
                velk::data::PsDataSpecifier s;
                if (!keys.extractPsInfoFromKey(key, s))
                    continue;
                if (category == PS::DRUM && !s.block.isEmpty()
                    && (!played.contains(s.block[0]) || waiting.contains(s.block[0])))
                    continue;
                uint shown = 0;
                if (!page.toneModel().getParameter(shown, category, 0, ushort(s.id), s.block,
                                                   uchar(s.index), false))
                    return;
                const QVector<unsigned> held =
                        keyboard.parameter(test::toneload::addressOf(category, area, s.id, s.block));
                if (int(s.index) < held.size() && held.at(int(s.index)) != shown)
                    differ << QStringLiteral("%1 shown %2, held %3")
                                      .arg(key)
                                      .arg(shown)
                                      .arg(held.at(int(s.index)));
            }
        }
        ++liveChecks;
        if (!differ.isEmpty())
            breaks(QStringLiteral("held"),
                   QStringLiteral("the live page shows values the keyboard does not hold (%1: %2)")
                           .arg(keyboardEvents.join(QLatin1Char(',')), differ.join(QStringLiteral("; "))));
        // What the user made of the tone reached the keyboard too.
        followAreas();
        if (intent.known) {
            const QStringList made = instAgrees(
                    QStringLiteral("the keyboard's"), true, [&](int key, const InstKnob &row, uint &stored) {
                        if (strategy->psNumbers(row.category).empty())
                            return false;
                        const PS::PsAreaInfo area = PS::PsUtility::serialNumberToAreaInfo(
                                row.category, strategy->psNumbers(row.category).front());
                        const QVector<unsigned> held = keyboard.parameter(
                                test::toneload::addressOf(row.category, area, row.psId, blockOf(key, row)));
                        if (held.isEmpty())
                            return false;
                        stored = held.first();
                        return true;
                    });
            if (!made.isEmpty() && !questionUp())
                breaks(QStringLiteral("held"), made.join(QStringLiteral("; ")));
        }
    };

    // Convert and Save write on a worker while the page stays locked; the user waits for
    // the written file, the disk answering again should it hold the worker's reads.
    const auto awaitToneFile = [&] {
        const auto done = [&] { return !page.toneFileWorkRunning(); };
        if (!done() && !QApplication::activeModalWidget() && random.bounded(2))
            refusedInTornOff(QStringLiteral("while the page works on its tone file"));
        if (!QTest::qWaitFor(done, shareSilent ? 2000 : 30000)) {
            reads.releaseAll();
            shareSilent = false;
        }
        return QTest::qWaitFor(done, 30000);
    };

    // Starts each run on a new drum tone.
    {
        reads.releaseAll();
        answers.fileAnswer.clear();
        page.form()->createNewToneButton->click();
        settle();
        intent.clear(false);
        if (page.form()->toneTimbreSelectWidget->isVisible()) {
            page.form()->drumRadioButton->click();
            page.form()->timberSelectOKPushButton->click();
            intent.clear(layout->getTimbreType() == WaveLayout::Drum, WaveLayout::Drum);
        }
        QVERIFY(nuv::test::awaitConversions(layout));
        tonebuilder::closeBoxes(&page);
    }

    // The entry `pick` of the menu about to show, if it is enabled.
    const auto chooseFromMenu = [](QObject *context, const QString &pick) {
        QTimer::singleShot(0, context, [pick] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions())
                if (action->text() == pick && action->isEnabled())
                    chosen = action;
            menu->close();
            if (chosen)
                chosen->trigger();
        });
    };

    // The user's reach: a window a box holds refuses input (Qt's modality), and a page
    // whose question is up holds every window it has. A key sent there all the same
    // changes nothing of the page; a gesture with no key of the window system's road
    // (a drop, a click, a menu) is not made.
    const auto held = [&](QWidget *target) { return !reachable(target) || questionUp(); };
    int keysTaken = 0;
    int keysRefused = 0;
    const auto keyGesture = [&](QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                bool behind) {
        const QStringList before = behind ? pageNow() : QStringList();
        const bool took = userKey(target, key, modifiers);
        if (!behind) {
            keysTaken += took;
            return took;
        }
        ++keysRefused;
        const QStringList after = pageNow();
        if (after != before)
            breaks(QStringLiteral("behind"),
                   QStringLiteral("a key on %1 was taken behind a box: %2 became %3")
                           .arg(target->objectName(), before.join(QLatin1Char(',')),
                                after.join(QLatin1Char(','))));
        return false;
    };
    const auto behindNote = [&](const QString &gesture) {
        doing = gesture + QStringLiteral(" behind a box");
    };

    int guiCalls = nuv::test::fileCalls::guiThreadCalls(g_share);
    int converts = 0;
    // Set when the user converts next: an instrument edited is often written at once.
    int nextKind = -1;
    // Knob turns to come on a page gone live.
    int liveTurns = 0;
    QString copiedFrom;
    QElapsedTimer sinceStart;
    sinceStart.start();
    for (step = 0; step < steps; ++step) {
        const QList<WaveArea *> all = tonebuilder::waveAreas(page);
        WaveArea *some = all.isEmpty() ? nullptr : all.at(int(random.bounded(all.size())));
        const WaveLayout::TimbreType type = layout->getTimbreType();
        const bool editing = page.form()->toneEditWidget->isVisible();
        const int from = keyboard.receivedMessages().size();
        const bool liveBefore = live();
        liveFrom = -1;
        keyboardEvents.clear();
        int kind = std::exchange(nextKind, -1) >= 0 ? 50 : int(random.bounded(106));
        // A page just gone live is edited live for a few steps.
        if (liveTurns > 0 && liveBefore) {
            --liveTurns;
            if (kind != 50)
                kind = 63 + int(random.bounded(10));
        }
        events.clear();
        if (!editing && held(page.form()->timberSelectOKPushButton)) {
            behindNote(QStringLiteral("type chosen"));
        } else if (!editing) {
            doing = QStringLiteral("type chosen");
            QRadioButton *types[] = {page.form()->melodyRadioButton, page.form()->drumRadioButton,
                                     page.form()->hexLayerRadioButton};
            types[random.bounded(3)]->click();
            page.form()->timberSelectOKPushButton->click();
            pageEpoch = -1;
            intent.clear(!page.form()->toneTimbreSelectWidget->isVisible(), layout->getTimbreType());
        } else if (kind >= 100) {
            // A tab torn off from its menu, or a torn-off one put back as its window closes.
            const int index = int(random.bounded(tabs->count()));
            if (tabs->isDetached(index) && !reachable(tabs->getWidget(index))) {
                // Qt refuses the close of a window a box holds.
                behindNote(QStringLiteral("put back"));
            } else if (tabs->isDetached(index)) {
                doing = QStringLiteral("put back");
                tabs->getWidget(index)->close();
            } else if (!QApplication::activeModalWidget()) {
                doing = QStringLiteral("tear off");
                chooseFromMenu(tabs, QStringLiteral("Detach"));
                QTabBar *bar = tabs->tabBar();
                const QPoint at = bar->tabRect(index).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
                QApplication::sendEvent(bar, &event);
            }
        } else if (kind < 20 && held(layout)) {
            behindNote(QStringLiteral("drop"));
        } else if (kind < 20) {
            doing = QStringLiteral("drop");
            const QStringList &pool = random.bounded(2) ? deeps : plains;
            const QString file = pool.at(int(random.bounded(pool.size())));
            QVERIFY(test::dropWave(layout, file, int(random.bounded(128)),
                                   type == WaveLayout::Drum ? 120 : 1 + int(random.bounded(127)),
                                   false));
        } else if (kind < 30 && some) {
            // The areas are chosen by a click, which a window held refuses: the key goes
            // to those chosen before.
            const bool behind = held(layout);
            doing = QStringLiteral("move");
            if (!behind)
                tonebuilder::selectOnly(page, {some});
            static const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
            keyGesture(layout, arrows[random.bounded(4)],
                       random.bounded(3) == 0 ? Qt::ControlModifier : Qt::NoModifier, behind);
        } else if (kind < 36 && some) {
            const bool behind = held(layout);
            doing = QStringLiteral("delete");
            QList<WaveArea *> chosen;
            for (WaveArea *area : all)
                if (random.bounded(3) == 0)
                    chosen << area;
            if (!behind)
                tonebuilder::selectOnly(page, chosen.isEmpty() ? QList<WaveArea *> {some} : chosen);
            keyGesture(layout, Qt::Key_Delete, Qt::NoModifier, behind);
        } else if (kind < 40 && type == WaveLayout::Drum && held(layout)) {
            behindNote(QStringLiteral("copy or paste"));
        } else if (kind < 40 && type == WaveLayout::Drum) {
            // The layout's menu: Copy on an area, or Paste on a free key.
            const bool copy = some && (copiedFrom.isEmpty() || random.bounded(2));
            doing = copy ? QStringLiteral("copy") : QStringLiteral("paste");
            if (copy)
                tonebuilder::selectOnly(page, {some});
            const QPoint at = copy ? layout->mapFromScene(some->sceneBoundingRect().center())
                                   : QPoint(int(random.bounded(quint32(qMax(1, layout->viewport()->width())))),
                                            int(random.bounded(quint32(qMax(1, layout->viewport()->height())))));
            const QString pick = copy ? QStringLiteral("Copy") : QStringLiteral("Paste");
            chooseFromMenu(layout, pick);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, layout->viewport()->mapToGlobal(at));
            QApplication::sendEvent(layout->viewport(), &event);
            if (copy)
                copiedFrom = some ? some->DataPath().toLocalFile() : QString();
        } else if (kind < 46 && held(page.form()->createNewToneButton)) {
            behindNote(QStringLiteral("New"));
        } else if (kind < 46) {
            doing = QStringLiteral("New");
            page.form()->createNewToneButton->click();
            if (page.form()->toneTimbreSelectWidget->isVisible()) {
                pageEpoch = -1;
                intent.clear(false);
            }
        } else if (kind < 50 && QApplication::activeModalWidget()) {
            // A question up holds the window: its Open is out of the user's reach. Pressed
            // all the same, a Yes to New's question after it ended the opened tone.
            doing = QStringLiteral("Open behind a question");
        } else if (kind < 50) {
            doing = QStringLiteral("Open");
            const QString file = tonePathOf(WaveLayout::TimbreType(random.bounded(3)));
            answers.fileAnswer = QFileInfo::exists(file) && random.bounded(4) ? file : QString();
            QByteArray bytes;
            if (!answers.fileAnswer.isEmpty()) {
                QFile in(file);
                if (in.open(QIODevice::ReadOnly))
                    bytes = in.readAll();
            }
            const int taken = answers.filesTaken;
            opening = true;
            page.form()->loadToneFileButton->click();
            // The question before it, if any, and the dialog answered.
            QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
            opening = false;
            settle();
            bool opened = answers.filesTaken > taken;
            // The file is read and its waves written on the page's worker: the user waits
            // for the tone to show. One refused leaves the page's tone as it was.
            if (opened)
                QVERIFY(awaitToneFile());
            const QStringList refused = tonebuilder::boxTexts(&page).filter(
                    QRegularExpression(QStringLiteral("^File (Format|Write) Error$")));
            if (opened && !refused.isEmpty()) {
                opened = false;
                if (shownOfFile.contains(digest(bytes)))
                    breaks(QStringLiteral("reopen"),
                           QStringLiteral("%1, written by the page, is refused: %2")
                                   .arg(QFileInfo(file).fileName(), refused.join(QLatin1Char(','))));
            }
            if (opened) {
                pageEpoch = -1;
                intent.clear(false);
            }
            if (opened && !shareSilent) {
                QVERIFY(nuv::test::awaitConversions(layout));
                // Every tone written opens again as the page showed it.
                const QStringList shown = shownOfFile.value(digest(bytes));
                if (!shown.isEmpty() && asPlayed(shownWaves()) != asPlayed(shown)
                    && tonebuilder::boxTexts(&page).isEmpty())
                    breaks(QStringLiteral("reopen"),
                           QStringLiteral("%1 opens as %2, written as %3")
                                   .arg(QFileInfo(file).fileName(),
                                        shownWaves().join(QLatin1Char(',')),
                                        shown.join(QLatin1Char(','))));
            }
            answers.fileAnswer.clear();
        } else if (kind < 56 && QApplication::activeModalWidget()) {
            // A question up holds the window, torn-off ones too: Convert is out of the
            // user's reach. A click() past it would write the layout the question is about,
            // and a later Yes to the shift question would carry the old key's instrument,
            // with no wave, over the key the written tone plays a wave on.
            doing = QStringLiteral("Convert behind a question");
        } else if (kind < 56) {
            doing = QStringLiteral("Convert");
            const QString file = tonePathOf(type);
            if (random.bounded(2)) {
                // The user waits for the copies first.
                reads.releaseAll();
                shareSilent = false;
                QVERIFY(nuv::test::awaitConversions(layout));
            }
            QFile::remove(file);
            const bool converting = layout->isConverting();
            page.form()->toneFileNameLineEdit->setText(toneName);
            // The data size the page shows for the tone as the user converts it.
            bool counted = false;
            const unsigned size =
                    page.form()->dataSizeLabel->text().section(QLatin1Char(' '), 0, 0).toUInt(&counted);
            // The keyboard's area as the page holds it: 0 (not reported, or its query
            // failed) sets no limit, so a tone converted while disconnected may exceed it.
            const int areaMax = page.downloadAreaMaxSize();
            page.form()->outputEditTargetToneFileButton->click();
            QVERIFY(awaitToneFile());
            settle();
            QFile out(file);
            if (out.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = out.readAll();
                ++converts;
                // What the page shows of the tone it wrote: a melody's areas stretched over
                // the free keys and velocities around them. A release meanwhile showed them
                // as they were again.
                const QStringList shown = converting || layout->acceptDrops() || !shareReadable()
                        ? QStringList()
                        : shownWaves();
                // The same bytes as an earlier tone's are that tone, to the keyboard too.
                pageEpoch = epochOfFile.value(digest(bytes), epochs + 1);
                epochs = qMax(epochs, pageEpoch);
                epochOfFile.insert(digest(bytes), pageEpoch);
                if (!shown.isEmpty())
                    shownOfFile.insert(digest(bytes), shown);
                fileHoldsIntent(file, !converting && !layout->acceptDrops());
                if (counted && areaMax > 0 && size > unsigned(areaMax))
                    breaks(QStringLiteral("area"),
                           QStringLiteral("a tone of %1 bytes written over a %2-byte download area")
                                   .arg(size)
                                   .arg(areaMax));
                // The user loads it into the keyboard now and then, and edits it live once
                // the page says it is.
                // A report the window did not hear (the keyboard out, or not connected
                // again yet) takes nothing live: no wait for it.
                if (random.bounded(2) && loadReport(true) && QTest::qWaitFor(live, 20000))
                    liveTurns = 2 + int(random.bounded(8));
            }
        } else if (kind < 60 && held(page.form()->releaseWavePushButton)) {
            behindNote(QStringLiteral("Release"));
        } else if (kind < 60) {
            doing = QStringLiteral("Release");
            if (page.form()->releaseWavePushButton->isEnabled())
                page.form()->releaseWavePushButton->click();
        } else if (kind < 63 && held(page.form()->outputEditedToneFileButton)) {
            behindNote(QStringLiteral("Save"));
        } else if (kind < 63) {
            doing = QStringLiteral("Save");
            const QString file = tonePathOf(type);
            if (page.form()->outputEditedToneFileButton->isEnabled()) {
                QByteArray old;
                if (QFile in(file); in.open(QIODevice::ReadOnly))
                    old = in.readAll();
                page.form()->outputEditedToneFileButton->click();
                QVERIFY(awaitToneFile());
                settle();
                QFile out(file);
                if (pageEpoch >= 0 && out.open(QIODevice::ReadOnly)) {
                    const QByteArray bytes = out.readAll();
                    if (bytes != old)
                        fileHoldsIntent(file, false);
                    epochOfFile.insert(digest(bytes), pageEpoch);
                    // A file the Save left as it was keeps the waves it was written with.
                    if (bytes != old && !layout->isConverting() && shareReadable())
                        shownOfFile.insert(digest(bytes), shownWaves());
                }
            }
        } else if (kind < 73) {
            doing = QStringLiteral("knob");
            QList<QSpinBox *> knobs;
            for (QSpinBox *box : knobsOf(QList<QWidget *> {page.form()->toneEditWidget} + tornOff()))
                if (box->isEnabled())
                    knobs << box;
            if (!knobs.isEmpty()) {
                // On a drum tone, an area selected, most turns are of its instrument.
                QList<QSpinBox *> inst;
                for (QSpinBox *box : knobs)
                    if (instKnob(box->objectName()) && box->isEnabled())
                        inst << box;
                const QList<QSpinBox *> &pool = !inst.isEmpty() && random.bounded(3) ? inst : knobs;
                QSpinBox *knob = pool.at(int(random.bounded(pool.size())));
                // The area is chosen by a click in the layout's window, the knob turned in its
                // own: a window held refuses both, and the knob shows what it showed.
                const bool behind = held(knob);
                if (some && !behind && !held(layout))
                    tonebuilder::selectOnly(page, {some});
                const bool up = random.bounded(2);
                doing = QStringLiteral("knob %1 %2").arg(knob->objectName(), up ? QStringLiteral("up") : QStringLiteral("down"));
                // A knob turned with no question or file work holding the page is the
                // user's value: a drum instrument's for the key of the one area selected, a
                // hex layer's for the layer shown.
                followAreas();
                const QList<QGraphicsItem *> selected = layout->scene()->selectedItems();
                auto *one = selected.size() == 1 ? dynamic_cast<WaveArea *>(selected.first()) : nullptr;
                const int key = one ? one->keyVelocityRange().keyLow : -1;
                const bool free = !questionUp() && !QApplication::activeModalWidget()
                        && !page.toneFileWorkRunning();
                const bool followed = intent.known && intent.type == WaveLayout::Drum && one
                        && instKnob(knob->objectName()) && movedKeys().isEmpty() && free;
                const InstKnob *row = intent.known && intent.type != WaveLayout::Drum
                        ? followedKnob(intent.type, knob->objectName())
                        : nullptr;
                const int owner = !row ? 0
                        : row->of == InstKnob::Layer ? (shownLayer() < 0 ? 0 : layerOwner(shownLayer()))
                                                     : -1;
                const int value = qBound(knob->minimum(),
                                         knob->value() + (up ? 1 : -1) * knob->singleStep(),
                                         knob->maximum());
                // A key refused changed nothing of the tone.
                if (keyGesture(knob, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier, behind)) {
                    if (followed)
                        intent.inst[key][knob->objectName()] = value;
                    if (row && owner < 0 && free)
                        intent.inst[owner][knob->objectName()] = value;
                    else if (row && owner < 0)
                        intent.inst[owner].remove(knob->objectName());
                    if (followed && !random.bounded(4))
                        nextKind = 50;
                    else if (instKnob(knob->objectName()) && key >= 0)
                        intent.inst.remove(key);
                }
            }
        } else if (kind < 88) {
            doing = QStringLiteral("keyboard event");
            keyboardEvent();
        } else if (kind < 96) {
            doing = QStringLiteral("disk event");
            diskEvent();
        } else {
            doing = QStringLiteral("wait");
            QTest::qWait(int(random.bounded(300)));
        }
        settle();
        // The steps before a fault are told with it: a run traced keeps other times.
        recent << QString::asprintf(
                "%lld ms, %d %s%s: drops %d vis %d type %d, %d areas, live %d, epoch %d/%d, plugged %d, "
                "connected %d, torn off %d, the user's %d: %d instruments, %d waves, boxes %s",
                sinceStart.elapsed(), step, qPrintable(doing),
                qPrintable(events.isEmpty() ? QString()
                                            : QStringLiteral(" [") + events.join(QStringLiteral(", "))
                                                    + QLatin1Char(']')),
                int(layout->acceptDrops()), int(layout->isVisible()), int(layout->getTimbreType()),
                int(tonebuilder::waveAreas(page).size()), int(live()), pageEpoch, keyboardEpoch(),
                int(keyboard.isPlugged()), int(m_window->isKeyboardConnected()), int(tornOff().size()),
                int(intent.known), int(intent.inst.size()),
                int(intent.type == WaveLayout::Drum ? intent.waves.size() : intent.areas.size()),
                qPrintable(tonebuilder::boxTexts(&page).join(QLatin1Char('|'))));
        if (recent.size() > 20)
            recent.removeFirst();
        if (qEnvironmentVariableIsSet("BRIMLET_RANDOM_TRACE"))
            qInfo("%s", qPrintable(recent.last()));
        if (faultSteps > 0 && --faultSteps == 0)
            keyboard.setPersistentFault({});

        // The page is live only while the keyboard holds the page's tone, but for a load
        // whose report the silent keyboard never sent: no window can know of that one.
        const bool liveAfter = live();
        if (liveAfter && !loadUnheard
            && (!keyboard.isPlugged() || pageEpoch < 0 || keyboardEpoch() != pageEpoch))
            breaks(QStringLiteral("live"),
                   QStringLiteral("the page is live; keyboard %1, its tone %2, the page's %3")
                           .arg(keyboard.isPlugged() ? "plugged" : "out")
                           .arg(keyboardEpoch())
                           .arg(pageEpoch));
        // No edit reaches the keyboard while the page is not live.
        const QStringList sentNotLive = test::toneParametersSent(keyboard, from, liveFrom);
        if (!liveBefore && !liveAfter && !sentNotLive.isEmpty())
            breaks(QStringLiteral("edit"), QStringLiteral("a tone parameter reached the keyboard "
                                                          "while the page was not live (%1: %2)")
                                                   .arg(keyboardEvents.join(QLatin1Char(',')),
                                                        sentNotLive.join(QLatin1Char(' '))));
        keyboardHoldsShownTone();
        pageHoldsIntent();
        // Not one call of the GUI thread's on the share in the step, told with the step.
        if (nuv::test::fileCalls::guiThreadCalls(g_share) > guiCalls) {
            const std::vector<std::string> log = nuv::test::fileCalls::guiThreadLog(g_share);
            QStringList made;
            for (size_t n = size_t(guiCalls); n < log.size(); ++n)
                made << QString::fromStdString(log[n]);
            guiCalls = int(log.size());
            breaks(QStringLiteral("gui thread"),
                   QStringLiteral("the GUI thread's calls on the share: %1").arg(made.join(QStringLiteral("; "))));
        }
        // The title says what the connection is, once the keyboard has stayed as it is.
        if (step % 25 == 24 && !faultSteps && !anotherModel) {
            keyboard.setPersistentFault({});
            const auto agrees = [&] {
                const bool marked = m_window->windowTitle().contains(MainWindow::disconnectedMarker());
                const bool givenUp = marked && keyboard.isPlugged() && silentSincePlugged
                        && m_window->retryCount() > 3;
                return !communicator->isReopening() && (givenUp || marked != keyboard.isPlugged());
            };
            // A question left up is answered meanwhile, with no keyboard event beside it.
            keyboardStill = true;
            const bool agreed = QTest::qWaitFor(agrees, 15000);
            keyboardStill = false;
            // What the window's attempts stand at tells a series given up too soon from
            // one still under way or never started.
            if (!agreed)
                breaks(QStringLiteral("title"),
                       QStringLiteral("the title \"%1\" with the keyboard %2 (%3 retries, "
                                      "%4searching, silent since plugged: %5)")
                               .arg(m_window->windowTitle(),
                                    keyboard.isPlugged() ? QStringLiteral("plugged in")
                                                         : QStringLiteral("out"))
                               .arg(m_window->retryCount())
                               .arg(communicator->isReopening() ? QString() : QStringLiteral("not "))
                               .arg(silentSincePlugged ? QStringLiteral("yes") : QStringLiteral("no")));
        }
    }

    keyboard.setPersistentFault({});
    if (anotherModel) {
        keyboard.unplug();
        swapModel(false);
    }
    if (!keyboard.isPlugged())
        keyboard.plugBack();
    if (const test::fileCalls::TestsOwnCalls own; sharePulled)
        QVERIFY(QDir().rename(pulled, share));
    shareFails(false);
    reads.releaseAll();
    QVERIFY(nuv::test::awaitConversions(layout));
    tonebuilder::closeBoxes(&page);
    for (QMessageBox *box : shownBoxes())
        box->close();
    if (page.form()->releaseWavePushButton->isEnabled())
        page.form()->releaseWavePushButton->click();
    communicator->cancelToWaitLoadCompleted();

    // The user quits and starts again, on a home slow to answer: the window shows at
    // once with the tabs torn off as they were, and waits for the last edit. A gesture in
    // a torn-off window meanwhile is held, and the tone restored is the one left.
    if (random.bounded(3)) {
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        const auto restorable = [](Page &shown) {
            QStringList view;
            for (WaveArea *area : tonebuilder::waveAreas(shown)) {
                const WaveArea::KeyVelocityRange r = area->keyVelocityRange();
                view << QStringLiteral("%1-%2 %3")
                                .arg(r.keyLow)
                                .arg(r.keyHigh)
                                .arg(QFileInfo(area->DataPath().toLocalFile()).fileName());
            }
            view.sort();
            view.prepend(QStringLiteral("type %1").arg(shown.form()->waveLayout->getTimbreType()));
            return view;
        };
        const QStringList left = page.form()->toneEditWidget->isVisible() ? restorable(page)
                                                                          : QStringList();
        const int tornOffLeft = tornOff().size();
        restarting = true;
        m_window->close();
        m_window.reset();
        m_page = nullptr;
        const QString store = tonebuilder::lastEditStorePath();
        reads.hold(store);
        // The window's first paint lets the restore go, as at a user's start.
        nuv::velk::gui::ToneEditorWidgetForPublish::setBuiltHook({});
        const auto hook = qScopeGuard([] {
            nuv::velk::gui::ToneEditorWidgetForPublish::setBuiltHook(tonebuilder::restoreBuiltPage);
        });
        m_window = std::make_unique<MainWindow>();
        QVERIFY(nuv::test::waitStarted(*m_window));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_page = m_window->findChild<Page *>();
        QVERIFY(m_page);
        Page &again = *m_page;
        auto *againTabs = again.form()->tabWidget;
        QList<QPointer<QWidget>> windows;
        for (int i = 0; i < againTabs->count(); ++i)
            if (againTabs->isDetached(i))
                windows << againTabs->getWidget(i);
        if (windows.size() != tornOffLeft)
            breaks(QStringLiteral("restart"),
                   QStringLiteral("%1 tabs torn off at the quit, %2 at the start")
                           .arg(tornOffLeft)
                           .arg(windows.size()));
        WaveLayout *againLayout = again.form()->waveLayout;
        // The read starts on the page's worker as the page is built.
        const bool held = QTest::qWaitFor([&] { return reads.waiting(store); }, 5000);
        const bool dropped = held && windows.contains(againLayout->window());
        if (dropped) {
            doing = QStringLiteral("drop before the restore");
            againLayout->window()->show();
            QVERIFY(test::dropWave(againLayout, plains.first(), 60, 120, false));
            if (!tonebuilder::waveAreas(again).isEmpty())
                breaks(QStringLiteral("restart"),
                       QStringLiteral("a drop on the torn-off window taken before the restore"));
        }
        reads.release(store);
        QVERIFY(QTest::qWaitFor([&] { return again.lastEditRestored(); }, 30000));
        QVERIFY(nuv::test::awaitConversions(againLayout));
        if (!left.isEmpty() && restorable(again) != left)
            breaks(QStringLiteral("restart"),
                   QStringLiteral("the tone left was %1, restored as %2")
                           .arg(left.join(QLatin1Char(',')), restorable(again).join(QLatin1Char(','))));
        // What the window's attempts stand at tells a series given up from one stuck.
        QVERIFY2(QTest::qWaitFor([&] { return m_window->isKeyboardConnected(); }, 30000),
                 qPrintable(QStringLiteral("started again, the title \"%1\" with the keyboard %2 "
                                           "(%3 retries, %4searching)")
                                    .arg(m_window->windowTitle(),
                                         keyboard.isPlugged() ? QStringLiteral("plugged in")
                                                              : QStringLiteral("out"))
                                    .arg(m_window->retryCount())
                                    .arg(communicator->isReopening() ? QString()
                                                                     : QStringLiteral("not "))));
        // A restore that shows the type choice has closed them already.
        for (const QPointer<QWidget> &window : windows)
            if (window)
                window->close();
        qInfo("seed %u: started again with %lld tabs torn off%s, restored %s", seed,
              qlonglong(windows.size()), dropped ? ", a drop before the restore" : "",
              qPrintable(restorable(again).join(QLatin1Char(','))));
    } else {
        // The next seed starts with every tab in the page.
        for (QWidget *window : tornOff())
            window->close();
    }
    qInfo("seed %u: %d keys taken, %d refused behind a box, %d boxes answered", seed, keysTaken,
          keysRefused, boxesAnswered);
    qInfo("seed %u: %d tones written, %d gestures in torn-off windows held, %d live checks, "
          "the user's values compared %d on the page, %d in files and %d on the keyboard in %d looks; "
          "of melodies %d, %d, %d; of hex layers %d, %d, %d",
          seed, converts, heldInTornOff, liveChecks, intentValues[0], intentValues[1],
          intentValues[2], intentChecks, intentOfType[WaveLayout::Melody][0],
          intentOfType[WaveLayout::Melody][1], intentOfType[WaveLayout::Melody][2],
          intentOfType[WaveLayout::HexLayer][0], intentOfType[WaveLayout::HexLayer][1],
          intentOfType[WaveLayout::HexLayer][2]);
    // Not one call of the GUI thread's on the share, Qt's own included.
    QString calls;
    for (const std::string &call : nuv::test::fileCalls::guiThreadLog(g_share))
        calls += QString::fromStdString(call) + QLatin1Char('\n');
    QVERIFY2(calls.isEmpty(), qPrintable(calls));
    // A message of Qt Test's is cut short: the steps before each fault are told here.
    for (const QString &fault : broken)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
}

BRIMLET_TEST_MAIN(TestToneBuilderRandomRun)
#include "tst_tonebuilderrandomrun.moc"
