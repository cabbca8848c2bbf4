// Preloaded into the application under test: once the main window shows, drives its tone
// builder through the steps in BRIMLET_DRIVE ("|" between steps) and writes "driven" on
// standard error; then each line on standard input is steps of the same kind, each
// followed by "driven". Steps:
//   type=melody|drum|hex   the tone type chosen with OK
//   name=TEXT              the name field
//   spin=OBJECT:VALUE      a spin box of the page
//   slide=OBJECT:STEPS     a dial or slider moved by STEPS single steps (negative: down),
//                          as its arrow keys or wheel move it
//   drag=OBJECT:CORNER:DX,DY  an envelope corner dragged with the mouse
//   select=N               the N-th wave area alone selected
//   open=PATH              Open of a tone file, once its read is in (5 s at most), and its
//                          store written
//   new                    New, with its question answered Yes, and its store written
//   report=OBJECT,...      the page's name, tone type (-1: the choice is shown), waves and
//                          the spin boxes named, and every box's text, one line each;
//                          "box-behind=TEXT" for a box that was shown before the main
//                          window or that does not stay above it
//   detach=INDEX[:X,Y]     a tab of the page torn off, its window placed at X,Y
//   move=X,Y,W,H           the main window's geometry (smaller than the offscreen screen,
//                          or the next start moves it back inside)
//   windows                the main window's geometry and each torn-off tab's window's
//   key=Delete|Left|Right  a key pressed on the wave layout
//   hold                   boxes from here on are left open: the first to show is told as
//                          "asking=TEXT" and followed by "driven"
//   drop=PATH:KEY          a wave file dropped on the layout at KEY, velocity 120, as from
//                          the file manager; its conversion is not waited for
//   quit                   the main window closed, as its close button closes it
// BRIMLET_STORE_WRITE_DELAY sets the delay of the page's store write in milliseconds;
// BRIMLET_SLOW_SYNC makes each sync of a replaced file take that many milliseconds, as on a
// slow stick or a network home.
// Every message box is answered (Yes where it has one).

#include "DetachableTabWidget.h"
#include "FileReplacement.h"
#include "GraphicalEnvelopeAdjuster.h"
#include "GraphicalEnvelopeCorner.h"
#include "SyntheticInput.h"
#include "ToneEditorWidgetForPublish.h"
#include "WaveArea.h"
#include "WaveDrop.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <utility>
#include <unistd.h>

using nuv::lodge::gui::DetachableTabWidget;
using nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

QStringList s_boxTexts;
// Boxes are left open, for an end to come while one waits.
bool s_holding = false;
// Boxes shown while no main window was on screen, or not as its transient.
QStringList s_boxesBehind;

QMainWindow *mainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<QMainWindow *>(top))
            return window;
    return nullptr;
}

// Sees every box as it shows, from the first moment of the application.
class BoxWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                QMainWindow *window = mainWindow();
                const bool above = window && window->isVisible() && box->windowHandle()
                        && window->windowHandle()
                        && box->windowHandle()->transientParent() == window->windowHandle();
                if (!above)
                    s_boxesBehind << box->text();
            }
        return false;
    }
};

// A control of the page wherever its tab is: a detached tab's are in a window of their own.
template <typename T>
T control(ToneEditorWidgetForPublish &page, const QString &name)
{
    if (T found = page.findChild<T>(name))
        return found;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (T found = top->findChild<T>(name))
            return found;
    return nullptr;
}

QList<WaveArea *> areasOf(ToneEditorWidgetForPublish &page)
{
    QList<WaveArea *> areas;
    for (QGraphicsItem *item : page.form()->waveLayout->scene()->items(Qt::AscendingOrder))
        if (auto *area = dynamic_cast<WaveArea *>(item))
            areas << area;
    return areas;
}

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// True when a box held open was told.
bool answerBoxes()
{
    static QPointer<QMessageBox> answered;
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box == answered.data())
        return false;
    answered = box;
    if (s_holding) {
        say(QStringLiteral("asking=") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        say(QStringLiteral("driven"));
        return true;
    }
    s_boxTexts << box->text();
    if (QAbstractButton *yes = box->button(QMessageBox::Yes))
        yes->click();
    else
        box->done(QMessageBox::Ok);
    return false;
}

void report(ToneEditorWidgetForPublish &page, const QString &spins)
{
    say(QStringLiteral("name=") + page.form()->toneFileNameLineEdit->text());
    say(QStringLiteral("type=%1").arg(page.form()->toneEditWidget->isHidden()
                                              ? -1
                                              : int(page.form()->waveLayout->getTimbreType())));
    for (WaveArea *area : areasOf(page)) {
        const QString path = area->DataPath().toLocalFile();
        say(QStringLiteral("wave=%1 %2").arg(QFileInfo::exists(path) ? "exists" : "missing", path));
    }
    for (const QString &name : spins.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (auto *spin = control<QSpinBox *>(page, name))
            say(QStringLiteral("spin=%1:%2").arg(name).arg(spin->value()));
    const auto oneLine = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QStringList texts = s_boxTexts;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top))
            if (box->isVisible() && !texts.contains(box->text()))
                texts << box->text();
    for (const QString &text : qAsConst(texts))
        say(QStringLiteral("box=") + oneLine(text));
    for (const QString &text : qAsConst(s_boxesBehind))
        say(QStringLiteral("box-behind=") + oneLine(text));
}

QString placeOf(const QWidget *window)
{
    const QRect r = window->geometry();
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void reportWindows(ToneEditorWidgetForPublish &page)
{
    say(QStringLiteral("window=") + placeOf(page.window()));
    const DetachableTabWidget *tabs = page.form()->tabWidget;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isDetached(i))
            say(QStringLiteral("detached=%1 ").arg(i) + placeOf(tabs->getWidget(i)));
}

// The steps not taken yet, a line's end marked by an empty step.
QStringList s_steps;
bool s_pumping = false;
// An Open's read is awaited, and the store it writes once the read is in.
bool s_flushAfterWork = false;

void takeStep(ToneEditorWidgetForPublish &page, const QString &step);

// An Open reads on the page's worker: the next step waits for its end, though not for
// long for a read that never ends (a test holding it).
void pump(QPointer<ToneEditorWidgetForPublish> page, int ticks = 0)
{
    s_pumping = true;
    while (page && !s_steps.isEmpty()) {
        if (s_flushAfterWork && page->toneFileWorkRunning() && ticks < 250) {
            QTimer::singleShot(20, qApp, [page, ticks] { pump(page, ticks + 1); });
            return;
        }
        if (std::exchange(s_flushAfterWork, false))
            page->store().flush();
        ticks = 0;
        const QString step = s_steps.takeFirst();
        if (step.isEmpty())
            say(QStringLiteral("driven"));
        else
            takeStep(*page, step);
    }
    s_pumping = false;
}

void drive(ToneEditorWidgetForPublish &page, const QString &line)
{
    s_steps << line.split(QLatin1Char('|'), Qt::SkipEmptyParts) << QString();
    if (!s_pumping)
        pump(&page);
}

void takeStep(ToneEditorWidgetForPublish &page, const QString &step)
{
    {
        const QString verb = step.section(QLatin1Char('='), 0, 0);
        const QString argument = step.section(QLatin1Char('='), 1);
        if (verb == QLatin1String("type")) {
            QRadioButton *type = argument == QLatin1String("drum") ? page.form()->drumRadioButton
                    : argument == QLatin1String("hex")             ? page.form()->hexLayerRadioButton
                                                                   : page.form()->melodyRadioButton;
            type->setChecked(true);
            page.form()->timberSelectOKPushButton->click();
        } else if (verb == QLatin1String("name")) {
            page.form()->toneFileNameLineEdit->setText(argument);
        } else if (verb == QLatin1String("spin")) {
            if (auto *spin = control<QSpinBox *>(page, argument.section(QLatin1Char(':'), 0, 0)))
                spin->setValue(argument.section(QLatin1Char(':'), 1).toInt());
            else
                say(QStringLiteral("no spin box ") + argument);
        } else if (verb == QLatin1String("slide")) {
            const QString name = argument.section(QLatin1Char(':'), 0, 0);
            const int steps = argument.section(QLatin1Char(':'), 1).toInt();
            if (auto *slider = control<QAbstractSlider *>(page, name))
                for (int i = 0; i < qAbs(steps); ++i)
                    slider->triggerAction(steps > 0 ? QAbstractSlider::SliderSingleStepAdd
                                                    : QAbstractSlider::SliderSingleStepSub);
            else
                say(QStringLiteral("no slider ") + argument);
        } else if (verb == QLatin1String("drag")) {
            const QStringList parts = argument.split(QLatin1Char(':'));
            auto *view = control<GraphicalEnvelopeAdjuster *>(page, parts.value(0));
            const int corner = parts.value(1).toInt();
            if (!view || corner < 0 || corner >= view->cornerItems().size()) {
                say(QStringLiteral("no envelope corner ") + argument);
                return;
            }
            const QPoint by(parts.value(2).section(QLatin1Char(','), 0, 0).toInt(),
                            parts.value(2).section(QLatin1Char(','), 1).toInt());
            QWidget *viewport = view->viewport();
            QPoint at = view->mapFromScene(view->cornerItems().at(corner)->currentPos());
            SyntheticInput::press(viewport, at);
            // In small moves, as a hand makes them.
            for (int i = 1; i <= 4; ++i)
                SyntheticInput::move(viewport, at + by * i / 4);
            SyntheticInput::release(viewport, at + by);
        } else if (verb == QLatin1String("select")) {
            const QList<WaveArea *> areas = areasOf(page);
            const int n = argument.toInt();
            for (int i = 0; i < areas.size(); ++i)
                areas[i]->setSelected(i == n);
        } else if (verb == QLatin1String("open")) {
            page.openToneFile(argument);
            s_flushAfterWork = true;
        } else if (verb == QLatin1String("new")) {
            page.form()->createNewToneButton->click();
            // Its question answered first: the New happens at the answer.
            if (answerBoxes())
                return;
            page.store().flush();
        } else if (verb == QLatin1String("report")) {
            report(page, argument);
        } else if (verb == QLatin1String("detach")) {
            const int index = argument.section(QLatin1Char(':'), 0, 0).toInt();
            page.form()->tabWidget->detachTab(index, true);
            const QStringList at = argument.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
            QWidget *window = page.form()->tabWidget->getWidget(index);
            if (window && at.size() == 2)
                window->setGeometry(QRect(QPoint(at.at(0).toInt(), at.at(1).toInt()),
                                          window->size()));
            QGuiApplication::sync();
        } else if (verb == QLatin1String("move")) {
            const QStringList at = argument.split(QLatin1Char(','));
            if (at.size() == 4)
                page.window()->setGeometry(at.at(0).toInt(), at.at(1).toInt(), at.at(2).toInt(),
                                           at.at(3).toInt());
            // As a user's move through a window manager is: settled with the display
            // server before anything reads the place, and not undone by an answer to an
            // earlier request that comes later.
            QGuiApplication::sync();
        } else if (verb == QLatin1String("windows")) {
            reportWindows(page);
        } else if (verb == QLatin1String("key")) {
            const int key = argument == QLatin1String("Left")    ? Qt::Key_Left
                    : argument == QLatin1String("Right")         ? Qt::Key_Right
                                                                 : Qt::Key_Delete;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(page.form()->waveLayout, &press);
        } else if (verb == QLatin1String("hold")) {
            s_holding = true;
        } else if (verb == QLatin1String("drop")) {
            if (!nuv::test::dropWave(page.form()->waveLayout,
                                     argument.section(QLatin1Char(':'), 0, -2),
                                     argument.section(QLatin1Char(':'), -1).toInt(), 120, false))
                say(QStringLiteral("drop not taken"));
        } else if (verb == QLatin1String("quit")) {
            if (QMainWindow *window = mainWindow())
                QTimer::singleShot(0, window, &QWidget::close);
        } else {
            say(QStringLiteral("unknown step ") + step);
        }
        // The page asks without waiting: the question a step opened is answered before
        // the next step, as the user answers it.
        if (answerBoxes())
            return;
    }
}

// Steps that come after the start, a line at a time.
void readInput(QPointer<ToneEditorWidgetForPublish> page)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, [input, page] {
        static QByteArray buffer;
        char chunk[512];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            input->setEnabled(false);
            return;
        }
        buffer.append(chunk, int(count));
        for (int end; (end = buffer.indexOf('\n')) >= 0; buffer.remove(0, end + 1))
            if (page)
                drive(*page, QString::fromLocal8Bit(buffer.left(end)));
    });
}

class SlowSync : public nuv::lodge::etc::FileSystemCalls
{
public:
    explicit SlowSync(int milliseconds)
        : m_milliseconds(milliseconds)
    {
    }
    int fsync(int fd) override
    {
        ::usleep(useconds_t(m_milliseconds) * 1000);
        return FileSystemCalls::fsync(fd);
    }

private:
    int m_milliseconds;
};

void installDriver()
{
    bool slowOk = false;
    const int slow = qEnvironmentVariableIntValue("BRIMLET_SLOW_SYNC", &slowOk);
    if (slowOk)
        nuv::lodge::etc::FileSystemCalls::set(new SlowSync(slow));
    bool delayOk = false;
    const int delay = qEnvironmentVariableIntValue("BRIMLET_STORE_WRITE_DELAY", &delayOk);
    if (delayOk)
        ToneEditorWidgetForPublish::setStoreWriteDelay(delay);
    qApp->installEventFilter(new BoxWatch);
    auto *answerer = new QTimer(qApp);
    QObject::connect(answerer, &QTimer::timeout, &answerBoxes);
    answerer->start(20);
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [watch] {
        // The last edit is restored once the window has shown, and its waves are read off
        // the GUI thread: their boxes come once read. A read that never ends (a test
        // holding it) does not keep the steps back for long.
        static int ticks = 0;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QMainWindow *>(top) || !top->isVisible())
                continue;
            if (auto *page = top->findChild<ToneEditorWidgetForPublish *>()) {
                if ((!page->lastEditRestored() || page->form()->waveLayout->isConverting())
                    && ++ticks < 100)
                    return;
                watch->stop();
                drive(*page, qEnvironmentVariable("BRIMLET_DRIVE"));
                readInput(page);
                return;
            }
        }
    });
    watch->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDriver)
