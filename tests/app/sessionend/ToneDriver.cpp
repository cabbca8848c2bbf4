// Preloaded into the application under test: once the main window shows, drives its tone
// builder through the steps in BRIMLET_DRIVE ("|" between steps) and writes "driven" on
// standard error. Steps:
//   type=melody|drum|hex   the tone type chosen with OK
//   name=TEXT              the name field
//   spin=OBJECT:VALUE      a spin box of the page
//   open=PATH              Open of a tone file
//   new                    New, with its question answered Yes
//   report=OBJECT,...      the page's name, tone type (-1: the choice is shown), waves and
//                          the spin boxes named, and every box's text, one line each
//   detach=INDEX:X,Y       a tab of the page torn off, its window placed at X,Y
//   move=X,Y,W,H           the main window's geometry (smaller than the offscreen screen,
//                          or the next start moves it back inside)
//   windows                the main window's geometry and each torn-off tab's window's
// BRIMLET_STORE_WRITE_DELAY sets the delay of the page's store write in milliseconds.
// Every message box is answered (Yes where it has one).

#include "DetachableTabWidget.h"
#include "ToneEditorWidgetForPublish.h"
#include "WaveArea.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>

using nuv::lodge::gui::DetachableTabWidget;
using nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

QStringList s_boxTexts;

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

void answerBoxes()
{
    static QPointer<QMessageBox> answered;
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box == answered.data())
        return;
    answered = box;
    s_boxTexts << box->text();
    if (QAbstractButton *yes = box->button(QMessageBox::Yes))
        yes->click();
    else
        box->done(QMessageBox::Ok);
}

void report(ToneEditorWidgetForPublish &page, const QString &spins)
{
    say(QStringLiteral("name=") + page.form()->toneFileNameLineEdit->text());
    say(QStringLiteral("type=%1").arg(page.form()->toneEditWidget->isHidden()
                                              ? -1
                                              : int(page.form()->waveLayout->getTimbreType())));
    for (QGraphicsItem *item : page.form()->waveLayout->scene()->items(Qt::AscendingOrder))
        if (auto *area = dynamic_cast<WaveArea *>(item)) {
            const QString path = area->DataPath().toLocalFile();
            say(QStringLiteral("wave=%1 %2").arg(QFileInfo::exists(path) ? "exists" : "missing",
                                                 path));
        }
    for (const QString &name : spins.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (auto *spin = page.findChild<QSpinBox *>(name))
            say(QStringLiteral("spin=%1:%2").arg(name).arg(spin->value()));
    QStringList texts = s_boxTexts;
    for (QMessageBox *box : page.findChildren<QMessageBox *>())
        if (box->isVisible() && !texts.contains(box->text()))
            texts << box->text();
    for (const QString &text : qAsConst(texts))
        say(QStringLiteral("box=") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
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

void drive(ToneEditorWidgetForPublish &page)
{
    const QStringList steps = qEnvironmentVariable("BRIMLET_DRIVE")
                                      .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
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
            if (auto *spin = page.findChild<QSpinBox *>(argument.section(QLatin1Char(':'), 0, 0)))
                spin->setValue(argument.section(QLatin1Char(':'), 1).toInt());
            else
                say(QStringLiteral("no spin box ") + argument);
        } else if (verb == QLatin1String("open")) {
            page.openToneFile(argument);
        } else if (verb == QLatin1String("new")) {
            page.form()->createNewToneButton->click();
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
        } else if (verb == QLatin1String("move")) {
            const QStringList at = argument.split(QLatin1Char(','));
            if (at.size() == 4)
                page.window()->setGeometry(at.at(0).toInt(), at.at(1).toInt(), at.at(2).toInt(),
                                           at.at(3).toInt());
        } else if (verb == QLatin1String("windows")) {
            reportWindows(page);
        } else {
            say(QStringLiteral("unknown step ") + step);
        }
    }
    say(QStringLiteral("driven"));
}

void installDriver()
{
    bool delayOk = false;
    const int delay = qEnvironmentVariableIntValue("BRIMLET_STORE_WRITE_DELAY", &delayOk);
    if (delayOk)
        ToneEditorWidgetForPublish::setStoreWriteDelay(delay);
    auto *answerer = new QTimer(qApp);
    QObject::connect(answerer, &QTimer::timeout, &answerBoxes);
    answerer->start(20);
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [watch] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QMainWindow *>(top) || !top->isVisible())
                continue;
            if (auto *page = top->findChild<ToneEditorWidgetForPublish *>()) {
                watch->stop();
                drive(*page);
                return;
            }
        }
    });
    watch->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDriver)
