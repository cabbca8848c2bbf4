/*
 * Drives the tone builder page through scripted edits and saves a picture of the screen after each
 * step. hostToneBuilderForLooking finds the page, wires F5 to a simulated load and starts at most
 * one Walk, picked by a command line option. The Walk runs its list of named steps one after
 * another from single-shot timers, so the event loop can paint in between. Steps and helpers reach
 * the page through the shared s_page, which host must set first. Conversions hand over to loads
 * through the newest tone file in the data folder.
 */
#include "ToneBuilderWalkthrough.h"

#include "../../wend/source/etc/Settings.h"
#include "GraphicalEnvelopeAdjuster.h"
#include "KeyboardSimulator.h"
#include "MainWindow.h"
#include "ModalAnswerer.h"
#include "ParameterEditorPage.h"
#include "ParameterEditorRootWidget.h"
#include "KeyboardSimulatorSystem.h"
#include "ToneLoadSimulation.h"
#include "ToneEditorWidgetForPublish.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QTest>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

using nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

// Read afresh by each helper and step lambda, never captured, so steps listed before restart()
// work on the page built by it. It turns null by itself when the page is deleted.
QPointer<ToneEditorWidgetForPublish> s_page;

// The tone file the page wrote last, by its name field and tone type.
QString lastWrittenFile()
{
    const QString folder = nuv::lodge::etc::Settings::get()->mainDataDirectory();
    // QDir::Time sorts by modification time, newest first, so the first entry is the latest file
    // of these three suffixes, whichever tone type it has. A folder without such files gives an
    // empty string.
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ztn"), QStringLiteral("*.zdr"),
                                                      QStringLiteral("*.zlt")},
                                                     QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// The keyboard's category of the tone the page builds.
nuv::lodge::sysex::PS::Category timbreCategory()
{
    namespace PS = nuv::lodge::sysex::PS;
    // F5 can ask for the category when no page was found, so a null page counts as melody.
    if (!s_page)
        return PS::MELODY;
    switch (s_page->form()->waveLayout->getTimbreType()) {
    case WaveLayout::Drum:
        return PS::DRUM;
    case WaveLayout::HexLayer:
        return PS::LAYERTONE;
    default:
        return PS::MELODY;
    }
}

void host(nuv::lodge::gui::MainWindow &window)
{
    // findChild leaves s_page null if the parameter-edit page holds no tone builder.
    s_page = window.pageParameterEditor->findChild<ToneEditorWidgetForPublish *>();
    window.stackedWidget->setCurrentWidget(window.pageParameterEditor);
}

void closeBoxes()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->close();
}

// The page closed and built again in its place, as at the next start of the application.
void restart()
{
    // Parent and style sheets are read from the old page, so this must come before the delete.
    QWidget *holder = s_page->parentWidget();
    const QString panel = s_page->panelStyleSheet();
    const QString host = s_page->hostStyleSheet();
    auto *page = qobject_cast<nuv::rula::gui::ParameterEditorPage *>(holder);
    delete s_page.data();
    auto *next = new ToneEditorWidgetForPublish(holder, panel, host);
    holder->layout()->addWidget(next);
    if (page) {
        // The holder's list is emptied and refilled with the new page, as a pointer to the deleted
        // one would dangle.
        page->m_editorWidgets.clear();
        page->m_editorWidgets << next;
    }
    s_page = next;
    next->onAppInitializeFinished();
}

// Matches the lowest key of an area only: one spanning 60 to 127 is found by 60 but not by 72.
// Gives null when no area starts on the key.
WaveArea *areaOnKey(int key)
{
    for (QGraphicsItem *item : s_page->form()->waveLayout->scene()->items())
        if (auto *area = dynamic_cast<WaveArea *>(item))
            if (area->keyVelocityRange().keyLow == key)
                return area;
    return nullptr;
}

// The page's file work ended; a walk goes on either way, its pictures then telling.
void awaitFileWork()
{
    // qWaitFor keeps processing events while it polls, so the page stays alive during the wait,
    // and it returns at once when no work is running.
    if (!QTest::qWaitFor([] { return !s_page->toneFileWorkRunning(); }, 30000))
        qWarning("walkthrough: the page's file work did not end in 30 s");
}

// A wave dropped as the user drops it, its conversion awaited unless `await` is false.
void drop(WaveLayout *layout, const QString &path, int key, int velocity, bool await = true)
{
    if (!nuv::test::dropWave(layout, path, key, velocity, await))
        qWarning("walkthrough: a dropped wave was not converted in a minute");
}

// "New" answered Yes, the tone type chosen, then "Open" of the file written last.
void reopen(QRadioButton *type)
{
    // With no tone file in the folder this is empty, and the empty string is then the queued file
    // answer.
    const QString file = lastWrittenFile();
    // Created before the first click and kept to the end of the function, so that one answerer
    // covers both "New" and "Open".
    ModalAnswerer answerer(QMessageBox::Yes);
    answerer.fileAnswers << file;
    s_page->form()->createNewToneButton->click();
    answerer.answerShown();
    // The type has to be checked before OK is clicked, since OK confirms the choice.
    type->setChecked(true);
    s_page->form()->timberSelectOKPushButton->click();
    s_page->form()->loadToneFileButton->click();
    answerer.answerShown();
    awaitFileWork();
}

// One scripted run for one tone type. Its timers capture this, so the object must live until the
// last step has run; it is therefore made on the heap and deleted when the application quits.
class Walk
{
public:
    // The values index the rows of the wave name table in the constructor, so the order here and
    // there must match: Drum is 1 and picks "Kick" and "Snare".
    enum Kind { Melody, Drum, HexLayer };

    Walk(nuv::lodge::gui::MainWindow &window, nuv::test::KeyboardSimulator &keyboard,
         const QString &dir, Kind kind)
        : m_window(window), m_keyboard(keyboard), m_dir(dir), m_kind(kind)
    {
        // Saving a picture does not create its folder, so the folder and its parents are made up
        // front.
        QDir().mkpath(dir);
        QDir().mkpath(dir + QStringLiteral("/waves"));
        const char *const names[][2] = {{"Low Strings", "High Bell"}, {"Kick", "Snare"}, {"Warm Pad", "Glass"}};
        m_low = dir + QStringLiteral("/waves/%1.wav").arg(QLatin1String(names[kind][0]));
        m_high = dir + QStringLiteral("/waves/%1.wav").arg(QLatin1String(names[kind][1]));
        const int samples = kind == Melody ? 22050 : 8000;
        nuv::test::writeFile(m_low, nuv::test::wavFile(nuv::test::noise16(samples, 1)));
        nuv::test::writeFile(m_high, nuv::test::wavFile(nuv::test::noise16(samples, 2)));
        const QStringList arguments = QApplication::arguments();
        const int wave = arguments.indexOf(QStringLiteral("--wave"));
        // Index 0 is the program's own name, and an option without a value after it is ignored.
        // Otherwise the given file takes the place of the generated second wave, made absolute
        // from the current folder.
        if (wave > 0 && wave + 1 < arguments.size())
            m_high = QFileInfo(arguments.at(wave + 1)).absoluteFilePath();
    }

    void run()
    {
        step(m_kind == Drum ? drumSteps() : m_kind == HexLayer ? hexLayerSteps() : melodySteps(), 0);
    }

private:
    using Step = std::function<void()>;
    using Steps = QList<QPair<QString, Step>>;

    // The names become picture file names and must differ within a list; "08-checking" and
    // "08-live" share a number but not a name. The lambdas run when their step is reached, not
    // when the list is built.
    Steps melodySteps()
    {
        return {
                {"01-type-choice", [] {}},
                {"02-empty-editor", [] { s_page->form()->timberSelectOKPushButton->click(); }},
                {"03-first-drop",
                 [this] {
                     WaveLayout *layout = s_page->form()->waveLayout;
                     drop(layout, m_low, 30, 64);
                     // The centre of the area goes from scene to viewport to screen coordinates,
                     // so the range information appears over the wave itself.
                     for (QGraphicsItem *item : layout->scene()->items())
                         if (auto *area = dynamic_cast<WaveArea *>(item))
                             area->showRangeInfo(layout->viewport()->mapToGlobal(
                                     layout->mapFromScene(area->sceneBoundingRect().center())));
                 }},
                {"04-two-areas",
                 [this] {
                     WaveLayout *layout = s_page->form()->waveLayout;
                     for (QGraphicsItem *item : layout->scene()->items())
                         if (auto *area = dynamic_cast<WaveArea *>(item)) {
                             // Narrows the first wave to keys 0 to 59 at full velocity, leaving
                             // the keys from 60 up for the second wave dropped on key 90. Step 11
                             // later looks for an area starting at 60.
                             WaveArea::KeyVelocityRange low {0, 59, 0, 127};
                             area->setArea(low);
                         }
                     // A file that needs a copy is shown as being converted.
                     drop(layout, m_high, 90, 64, false);
                 }},
                {"05-wave-group",
                 [] {
                     // The second drop was not awaited in the step before, so its conversion must
                     // end here before areas are selected and edited.
                     if (!nuv::test::awaitConversions(s_page->form()->waveLayout))
                         qWarning("walkthrough: a dropped wave was not converted in a minute");
                     for (QGraphicsItem *item : s_page->form()->waveLayout->scene()->items())
                         if (auto *area = dynamic_cast<WaveArea *>(item)) {
                             // Stops after one area, so that the volume is set with a single wave
                             // selected.
                             area->setSelected(true);
                             break;
                         }
                     s_page->form()->waveVolumeSpinBox->setValue(100);
                 }},
                {"06-tone-page",
                 [] {
                     s_page->form()->tabWidget->setCurrentIndex(1);
                     s_page->form()->melodyFilterGraphicalEnvelopeAdjuster->setTime(2, 20);
                     s_page->form()->melodyCutoffSpinBox->setValue(10);
                 }},
                {"07-convert",
                 [] {
                     s_page->form()->tabWidget->setCurrentIndex(0);
                     s_page->form()->outputEditTargetToneFileButton->click();
                     // The file must be complete before the next step asks for the one written
                     // last.
                     awaitFileWork();
                 }},
                {"08-checking",
                 [this] {
                     // Message boxes still open would cover the page in the picture.
                     closeBoxes();
                     // A slow keyboard: the page says it checks the load meanwhile.
                     m_keyboard.setPersistentFault(
                             {nuv::test::KeyboardSimulator::Fault::Delay, 300});
                     // The delay is set before the load so that it slows it, and it stays in force
                     // until step "08-live" passes an empty fault.
                     nuv::test::toneload::keyboardLoads(m_keyboard, lastWrittenFile(),
                                                         nuv::lodge::sysex::PS::MELODY);
                 }},
                {"08-live", [this] { m_keyboard.setPersistentFault({}); }},
                {"09-relocate", [] { s_page->form()->releaseWavePushButton->click(); }},
                {"10-restart", [] { restart(); }},
                {"11-reopen",
                 [] {
                     reopen(s_page->form()->melodyRadioButton);
                     // Without an area starting at key 60 nothing is selected and the walk goes
                     // on.
                     if (WaveArea *area = areaOnKey(60))
                         area->setSelected(true);
                 }},
                {"12-dsp-page", [] { s_page->form()->tabWidget->setCurrentIndex(2); }},
                {"13-algorithm-list", [] { s_page->form()->dspAlgorithmComboBox->showPopup(); }},
                {"14-lfo-page",
                 [] {
                     // The list opened by the step before has to be closed first, or it would lie
                     // over the next page.
                     s_page->form()->dspAlgorithmComboBox->hidePopup();
                     s_page->form()->tabWidget->setCurrentIndex(3);
                 }},
                {"15-tone-detached",
                 [] {
                     // The first tab is brought to the front before tab 1 is detached, so the
                     // picture can show both.
                     s_page->form()->tabWidget->setCurrentIndex(0);
                     s_page->form()->tabWidget->detachTab(1, true);
                 }},
        };
    }

    // Waves on two keys, one instrument edited, Convert, the keyboard's load, a live edit,
    // and the file opened again.
    Steps drumSteps()
    {
        return {
                {"01-type-choice", [] { s_page->form()->drumRadioButton->setChecked(true); }},
                {"02-empty-editor", [] { s_page->form()->timberSelectOKPushButton->click(); }},
                {"03-two-keys",
                 [this] {
                     // The lowest key identifies an instrument later: areaOnKey(36) must find this
                     // first wave.
                     drop(s_page->form()->waveLayout, m_low, 36, 120);
                     drop(s_page->form()->waveLayout, m_high, 38, 120);
                 }},
                {"04-instrument-selected",
                 [] {
                     // Clearing the selection first keeps the following instrument edits to the
                     // wave on key 36.
                     s_page->form()->waveLayout->scene()->clearSelection();
                     areaOnKey(36)->setSelected(true);
                     s_page->form()->instCutoffSpinBox->setValue(20);
                     s_page->form()->instAmpEnvDecayTimeSpinBox->setValue(-30);
                     s_page->form()->instPitchEnvInitialLevelSpinBox->setValue(40);
                 }},
                {"05-drum-sends",
                 [] {
                     // Scrolls the general group into view, as the picture shows only what is on
                     // screen; the next step scrolls back to the top.
                     if (auto *scroll = s_page->findChild<QScrollArea *>(QStringLiteral("scrollArea")))
                         scroll->ensureWidgetVisible(s_page->form()->instGeneralGroupBox);
                     s_page->form()->drumReverbSendSpinBox->setValue(60);
                     s_page->form()->drumPanPositionComboBox->setCurrentIndex(1);
                 }},
                {"06-convert",
                 [] {
                     if (auto *scroll = s_page->findChild<QScrollArea *>(QStringLiteral("scrollArea")))
                         scroll->verticalScrollBar()->setValue(0);
                     s_page->form()->outputEditTargetToneFileButton->click();
                     awaitFileWork();
                 }},
                {"07-live",
                 [this] {
                     closeBoxes();
                     // Loaded as a drum tone before the next step changes the cutoff, so that edit
                     // is made with the tone on the keyboard.
                     nuv::test::toneload::keyboardLoads(m_keyboard, lastWrittenFile(),
                                                         nuv::lodge::sysex::PS::DRUM);
                 }},
                {"08-live-edit", [] { s_page->form()->instCutoffSpinBox->setValue(-10); }},
                {"09-reopen",
                 [] {
                     reopen(s_page->form()->drumRadioButton);
                     s_page->form()->waveLayout->scene()->clearSelection();
                     if (WaveArea *area = areaOnKey(36))
                         area->setSelected(true);
                 }},
        };
    }

    // Waves on layers 2 and 5, each layer looked at, Convert, the keyboard's load, and the
    // file opened again.
    Steps hexLayerSteps()
    {
        return {
                {"01-type-choice", [] { s_page->form()->hexLayerRadioButton->setChecked(true); }},
                {"02-empty-editor", [] { s_page->form()->timberSelectOKPushButton->click(); }},
                {"03-layer-2",
                 [this] {
                     // The layer is chosen before the drop, so that the wave lands on layer 2 and
                     // not on the one shown before.
                     s_page->form()->layer2SelectRadioButton->click();
                     drop(s_page->form()->waveLayout, m_low, 40, 120);
                     s_page->form()->layerWaveVolumeSpinBox->setValue(100);
                 }},
                {"04-layer-5",
                 [this] {
                     s_page->form()->layer5SelectRadioButton->click();
                     drop(s_page->form()->waveLayout, m_high, 80, 120);
                     s_page->form()->layerWaveOriginalKeyOctaveComboBox->setCurrentIndex(7);
                 }},
                {"05-layer-2-again", [] { s_page->form()->layer2SelectRadioButton->click(); }},
                {"06-convert",
                 [] {
                     // Converts while layer 2 is shown, although layer 5 holds a wave too; both
                     // are looked at again after the file is reopened.
                     s_page->form()->outputEditTargetToneFileButton->click();
                     awaitFileWork();
                 }},
                {"07-live",
                 [this] {
                     closeBoxes();
                     nuv::test::toneload::keyboardLoads(m_keyboard, lastWrittenFile(),
                                                         nuv::lodge::sysex::PS::LAYERTONE);
                 }},
                {"08-reopen", [] { reopen(s_page->form()->hexLayerRadioButton); }},
                {"09-reopened-layer-5",
                 [] {
                     s_page->form()->layer5SelectRadioButton->click();
                     // Selects every area in the scene, unlike the melody and drum walks, which
                     // pick one by its key.
                     for (QGraphicsItem *item : s_page->form()->waveLayout->scene()->items())
                         if (auto *area = dynamic_cast<WaveArea *>(item))
                             area->setSelected(true);
                 }},
        };
    }

    // Runs step i, takes its picture 1.5 seconds later and then calls itself for i + 1. The timer
    // starts only once the step has returned, so a step that waits for file work delays its
    // picture. The nine drum steps thus take at least 13.5 seconds.
    void step(Steps steps, int i)
    {
        // Quitting past the last step also triggers the deletion of this object, so nothing may
        // touch it afterwards.
        if (i >= steps.size()) {
            QApplication::quit();
            return;
        }
        steps[i].second();
        const QString name = steps[i].first;
        QTimer::singleShot(1500, [this, steps, i, name] {
            // Window 0 means the whole primary screen, so popups, message boxes and detached tabs
            // are in the picture too. An existing file of the same name is overwritten.
            QApplication::primaryScreen()->grabWindow(0).save(m_dir + QLatin1Char('/') + name
                                                              + QStringLiteral(".png"));
            step(steps, i + 1);
        });
    }

    // Held by reference: the window and the keyboard must outlive the walk.
    nuv::lodge::gui::MainWindow &m_window;
    nuv::test::KeyboardSimulator &m_keyboard;
    QString m_dir;
    Kind m_kind;
    QString m_low;
    QString m_high;
};

} // namespace

void prepareKeyboardForToneBuilder(nuv::test::KeyboardSimulator &keyboard)
{
    // Static, so that the editor still exists after this function returns, while the keyboard it
    // was installed on is in use.
    static nuv::test::SimulatedToneEditor editor;
    editor.install(keyboard);
    // The standard user area keeps the tone catalogue's layout, which the simulated
    // load places the tone by.
    const QStringList arguments = QApplication::arguments();
    const int area = arguments.indexOf(QStringLiteral("--download-area"));
    // A number after the option replaces the default of 3000000, so "--download-area 500000" gives
    // 500000. Text that is no number becomes 0.
    editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000,
                    area > 0 && area + 1 < arguments.size() ? arguments.at(area + 1).toUInt()
                                                            : 3000000);
}

void hostToneBuilderForLooking(nuv::lodge::gui::MainWindow &window,
                               nuv::test::KeyboardSimulator &keyboard)
{
    host(window);
    window.setGeometry(0, 30, 1600, 1100);
    auto *load = new QShortcut(QKeySequence(Qt::Key_F5), &window);
    // The application-wide context lets F5 work from other windows of the program as well, such as
    // a detached tab.
    load->setContext(Qt::ApplicationShortcut);
    // File and category are looked up at each press, so a conversion made since the last one is
    // picked up. The keyboard is captured by reference and must outlive the shortcut.
    QObject::connect(load, &QShortcut::activated, load, [&keyboard] {
        nuv::test::toneload::keyboardLoads(keyboard, lastWrittenFile(), timbreCategory());
    });
    const QStringList arguments = QApplication::arguments();
    const struct
    {
        const char *option;
        Walk::Kind kind;
    } walks[] = {{"--walkthrough", Walk::Melody},
                 {"--walkthrough-drum", Walk::Drum},
                 {"--walkthrough-hex", Walk::HexLayer}};
    // Arguments are compared whole, so "--walkthrough-drum" does not match "--walkthrough". If
    // several are given, the first in table order with a folder after it wins.
    for (const auto &w : walks) {
        const int at = arguments.indexOf(QLatin1String(w.option));
        if (at > 0 && at + 1 < arguments.size()) {
            auto *walker = new Walk(window, keyboard, arguments.at(at + 1), w.kind);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [walker] { delete walker; });
            // This runs before the event loop starts; the two seconds count down from here and
            // leave time for the window to be shown.
            QTimer::singleShot(2000, [walker] { walker->run(); });
            break;
        }
    }
}
