#include "ToneBuilderWalkthrough.h"

#include "../../wend/source/etc/Settings.h"
#include "GraphicalEnvelopeAdjuster.h"
#include "KeyboardSimulator.h"
#include "MainWindow.h"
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
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

using nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

QPointer<ToneEditorWidgetForPublish> s_page;

// The tone file the page wrote last, by its name field and tone type.
QString lastWrittenFile()
{
    const QString folder = nuv::lodge::etc::Settings::get()->mainDataDirectory();
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ztn"), QStringLiteral("*.zdr"),
                                                      QStringLiteral("*.zlt")},
                                                     QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

void host(nuv::lodge::gui::MainWindow &window)
{
    s_page = window.pageParameterEditor->findChild<ToneEditorWidgetForPublish *>();
    window.stackedWidget->setCurrentWidget(window.pageParameterEditor);
}

void closeBoxes()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->close();
}

class Walk
{
public:
    Walk(nuv::lodge::gui::MainWindow &window, nuv::test::KeyboardSimulator &keyboard,
         const QString &dir)
        : m_window(window), m_keyboard(keyboard), m_dir(dir)
    {
        QDir().mkpath(dir);
        QDir().mkpath(dir + QStringLiteral("/waves"));
        m_low = dir + QStringLiteral("/waves/Low Strings.wav");
        m_high = dir + QStringLiteral("/waves/High Bell.wav");
        nuv::test::writeFile(m_low, nuv::test::wavFile(nuv::test::noise16(22050, 1)));
        nuv::test::writeFile(m_high, nuv::test::wavFile(nuv::test::noise16(22050, 2)));
    }

    void run()
    {
        using Step = std::function<void()>;
        const QList<QPair<QString, Step>> steps = {
                {"01-type-choice", [] {}},
                {"02-empty-editor", [] { s_page->form()->timberSelectOKPushButton->click(); }},
                {"03-first-drop",
                 [this] {
                     WaveLayout *layout = s_page->form()->waveLayout;
                     nuv::test::dropWave(layout, m_low, 30, 64);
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
                             WaveArea::KeyVelocityRange low {0, 59, 0, 127};
                             area->setArea(low);
                         }
                     nuv::test::dropWave(layout, m_high, 90, 64);
                 }},
                {"05-wave-group",
                 [] {
                     for (QGraphicsItem *item : s_page->form()->waveLayout->scene()->items())
                         if (auto *area = dynamic_cast<WaveArea *>(item)) {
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
                 }},
                {"08-live",
                 [this] {
                     closeBoxes();
                     nuv::test::toneload::keyboardLoads(m_keyboard, lastWrittenFile(),
                                                         nuv::lodge::sysex::PS::MELODY);
                 }},
                {"09-relocate", [] { s_page->form()->releaseWavePushButton->click(); }},
                {"10-restart",
                 [this] {
                     delete s_page.data();
                     host(m_window);
                     s_page->onAppInitializeFinished();
                 }},
        };
        step(steps, 0);
    }

private:
    void step(QList<QPair<QString, std::function<void()>>> steps, int i)
    {
        if (i >= steps.size()) {
            QApplication::quit();
            return;
        }
        steps[i].second();
        const QString name = steps[i].first;
        QTimer::singleShot(1500, [this, steps, i, name] {
            QApplication::primaryScreen()->grabWindow(0).save(m_dir + QLatin1Char('/') + name
                                                              + QStringLiteral(".png"));
            step(steps, i + 1);
        });
    }

    nuv::lodge::gui::MainWindow &m_window;
    nuv::test::KeyboardSimulator &m_keyboard;
    QString m_dir;
    QString m_low;
    QString m_high;
};

} // namespace

void prepareKeyboardForToneBuilder(nuv::test::KeyboardSimulator &keyboard)
{
    static nuv::test::SimulatedToneEditor editor;
    editor.install(keyboard);
    // The standard user area keeps the tone catalogue's layout, which the simulated
    // load places the tone by.
    editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
}

void hostToneBuilderForLooking(nuv::lodge::gui::MainWindow &window,
                               nuv::test::KeyboardSimulator &keyboard)
{
    host(window);
    window.setGeometry(0, 30, 1600, 1100);
    auto *load = new QShortcut(QKeySequence(Qt::Key_F5), &window);
    load->setContext(Qt::ApplicationShortcut);
    QObject::connect(load, &QShortcut::activated, load, [&keyboard] {
        nuv::test::toneload::keyboardLoads(keyboard, lastWrittenFile(),
                                           nuv::lodge::sysex::PS::MELODY);
    });
    const QStringList arguments = QApplication::arguments();
    const int walk = arguments.indexOf(QStringLiteral("--walkthrough"));
    if (walk > 0 && walk + 1 < arguments.size()) {
        auto *walker = new Walk(window, keyboard, arguments.at(walk + 1));
        QTimer::singleShot(2000, [walker] { walker->run(); });
    }
}
