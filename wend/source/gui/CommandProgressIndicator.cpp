/*
 * Two progress bars, a cancel button and a single-shot timer are driven from here as a batch of
 * commands runs. Registering and finishing commands raise two counters, and both paths end in
 * setCommandCount(), which redraws the total bar and starts the hide timer once the finished count
 * reaches the registered one. Starting a command stops that timer and shows the widget again. When
 * the timer hides the widget, hideEvent() emits hided(), which is connected back to
 * resetCommandCount(), so the next batch counts from zero.
 */
#include "CommandProgressIndicator.h"
#include "ui_CommandProgressIndicator.h"

#include "MessageDialog.h"
#include "Styles.h"

#include <QHideEvent>
#include <QShowEvent>

namespace nuv {
namespace lodge {
namespace gui {

CommandProgressIndicator::CommandProgressIndicator(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CommandProgressIndicator)
{
    ui->setupUi(this);
    // With 0 of 0 this already starts the hide timer. It becomes single-shot and gets its
    // connection below, before the event loop can deliver a timeout.
    setCommandCount(0, 0);
    setFusionStyle(ui->progressBarCurrent);
    setFusionStyle(ui->progressBarTotal);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, SIGNAL(timeout()), this, SLOT(hide()));
    // The reset calls setCommandCount(0, 0) and so starts the timer once more. That second timeout
    // calls hide() on a hidden widget, which sends no further hide event, so the cycle ends there.
    connect(this, SIGNAL(hided()), this, SLOT(resetCommandCount()));
    connect(ui->cancelPushButton, SIGNAL(clicked()), this, SLOT(requestCancel()));
    m_commandCountMax = 0;
    m_commandCountCurrent = 0;
    setCommandCount(0, 0);
}

CommandProgressIndicator::~CommandProgressIndicator()
{
    delete ui;
}

void CommandProgressIndicator::setCommandCount(int c, int m)
{
    if (c >= m)
        hideWithDelay(500);
    ui->progressBarTotal->setMaximum(m);
    ui->progressBarTotal->setValue(c);
    ui->progressBarTotal->setFormat(QStringLiteral("%1/%2").arg(c).arg(m));
}

void CommandProgressIndicator::resetCommandCount()
{
    m_commandCountMax = 0;
    m_commandCountCurrent = 0;
    setCommandCount(0, 0);
}

void CommandProgressIndicator::incrementCommandCountMax()
{
    ++m_commandCountMax;
    setCommandCount(m_commandCountCurrent, m_commandCountMax);
}

void CommandProgressIndicator::incrementCommandCountCurrent()
{
    ++m_commandCountCurrent;
    setCommandCount(m_commandCountCurrent, m_commandCountMax);
}

void CommandProgressIndicator::start(QString title)
{
    ui->cancelPushButton->setEnabled(true);
    setTotalProgressVisible(true);
    commonStart(title);
}

void CommandProgressIndicator::start(QVariant title)
{
    start(title.toString());
}

void CommandProgressIndicator::startWithoutTotalProgress(QString title)
{
    setTotalProgressVisible(false);
    commonStart(title);
}

void CommandProgressIndicator::startWithoutTotalProgress(QVariant title)
{
    startWithoutTotalProgress(title.toString());
}

void CommandProgressIndicator::commonStart(const QString &title)
{
    // A hide may still be pending from the previous command; left running, it would take the strip
    // away during this one.
    m_hideTimer.stop();
    ui->progressBarCurrent->setFormat(title + QStringLiteral("    (%p%)"));
    setProgressValue(0);
    show();
}

void CommandProgressIndicator::setTotalProgressVisible(bool visible)
{
    ui->progressBarTotal->setVisible(visible);
    ui->horizontalSpacer->changeSize(visible ? 10 : 0, 0, QSizePolicy::Minimum,
                                     QSizePolicy::Minimum);
    // A spacer's changeSize() takes effect only after its layout is invalidated.
    ui->horizontalLayout->invalidate();
}

void CommandProgressIndicator::showTotalProgress()
{
    setTotalProgressVisible(true);
}

void CommandProgressIndicator::hideTotalProgress()
{
    setTotalProgressVisible(false);
}

void CommandProgressIndicator::setProgressValue(int n)
{
    QProgressBar *bar = ui->progressBarCurrent;
    // QProgressBar ignores a value outside its range, so the number is clamped to move the bar to
    // the nearer end instead.
    bar->setValue(qBound(bar->minimum(), n, bar->maximum()));
}

void CommandProgressIndicator::setProgressValue(int current, int max)
{
    // Scales to the bar's own maximum: with a maximum of 100, 3 of 8 gives 37.5, cut to 37. The
    // product is taken in double so that large byte counts do not overflow an int.
    const int top = ui->progressBarCurrent->maximum();
    int value;
    if (current < 0 || max <= 0)
        value = 0;
    else if (current < max)
        value = int(double(top) * current / max);
    else
        value = top;
    setProgressValue(value);
}

void CommandProgressIndicator::requestCancel()
{
    // The work waits, suspended, while the user answers; the box goes with the strip.
    Q_EMIT suspendChangeRequested(true);
    MessageDialog::confirmCancel(this, SIGNAL(hided()), [this](bool yes) {
        if (yes)
            Q_EMIT cancelRequested();
        // Sent for both answers, and after cancelRequested() when the answer is yes.
        Q_EMIT suspendChangeRequested(false);
    });
}

void CommandProgressIndicator::requestCancelWithoutConfirm()
{
    Q_EMIT cancelRequested();
}

void CommandProgressIndicator::disableCancel()
{
    ui->cancelPushButton->setEnabled(false);
}

void CommandProgressIndicator::hideWithDelay(int delayTime)
{
    // Starting a running timer restarts it, so the delay counts from the latest call.
    m_hideTimer.setInterval(delayTime);
    m_hideTimer.start();
}

void CommandProgressIndicator::hideWithDelay()
{
    hideWithDelay(500);
}

void CommandProgressIndicator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void CommandProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->isAccepted())
        Q_EMIT showed();
}

void CommandProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimizing the window, and must not
    // reset the counts of a running batch.
    if (event->isAccepted() && !event->spontaneous())
        Q_EMIT hided();
}

} // namespace gui
} // namespace lodge
} // namespace nuv
