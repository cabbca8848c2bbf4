#include "WaitingNotifierWindow.h"
#include "ui_SplashWindow.h"
#include "ui_WaitingNotifierWindow.h"

#include "KeyboardInfo.h"
#include "Styles.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace nuv {
namespace lodge {
namespace gui {

namespace {

std::function<void(bool)> &lockHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

// Top-left corner that puts a frame of the given size in the middle of the primary
// screen's available area; inclusive rectangles, truncating divisions.
QPoint centredOnScreen(const QRect &frame)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame.topLeft();
    const QRect a = screen->availableGeometry();
    return QPoint((a.left() + a.right()) / 2 - (frame.right() - frame.left()) / 2,
                  (a.top() + a.bottom()) / 2 - (frame.bottom() - frame.top()) / 2);
}

} // namespace

QMutex WaitingNotifierWindow::s_mutex;
int WaitingNotifierWindow::s_count = 0;
bool WaitingNotifierWindow::s_suppression = false;
bool WaitingNotifierWindow::s_displaying = false;

WaitingNotifierWindow::WaitingNotifierWindow(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::WaitingNotifierWindow)
{
    s_mutex.lock();
    const bool other = s_count++ > 0;
    if (other || s_suppression) {
        s_mutex.unlock();
        hide();
        return;
    }
    s_mutex.unlock();
    owner = true;
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    move(centredOnScreen(frameGeometry()));
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    setWindowOpacity(0.9);
}

WaitingNotifierWindow::~WaitingNotifierWindow()
{
    close();
    delete ui;
    s_mutex.lock();
    if (--s_count == 0) {
        s_mutex.unlock();
        setLock(false);
    } else {
        s_mutex.unlock();
    }
}

void WaitingNotifierWindow::display()
{
    if (!owner)
        return;
    setLock(true);
    s_displaying = true;
    show();
    // Painted now, without a loop of its own: the work it stands for runs on this thread
    // until it goes, and no result is to be applied under that work.
    repaint();
}

void WaitingNotifierWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Only the shown window ends the display: a nested one going first must not stop
    // the loops elsewhere from keeping it painted.
    if (owner)
        s_displaying = false;
}

void WaitingNotifierWindow::setSuppression(bool suppression)
{
    QMutexLocker lock(&s_mutex);
    s_suppression = suppression;
}

void WaitingNotifierWindow::setMainWindowLock(std::function<void(bool)> lock)
{
    lockHandler() = std::move(lock);
}

void WaitingNotifierWindow::setLock(bool lock)
{
    if (lockHandler())
        lockHandler()(lock);
}

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SplashWindow)
{
    ui->setupUi(this);
    setFusionStyle(ui->progressBar);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setProgress(0);
    move(centredOnScreen(frameGeometry()));
    const QList<data::KeyboardInfo *> models = data::KeyboardInfo::keyboardInfoList();
    if (!models.isEmpty())
        ui->icon->setPixmap(QPixmap(models.first()->windowIconPath()));
    ui->name->setText(QStringLiteral("KAVRO Brimlet for HV-K"));
    ui->version->setText(QStringLiteral("Version ") + QStringLiteral("1.1.0"));
}

SplashWindow::~SplashWindow()
{
    delete ui;
}

int SplashWindow::progressValue() const
{
    return ui->progressBar->value();
}

void SplashWindow::setProgress(double progress)
{
    const int value = int(ui->progressBar->maximum() * progress);
    if (value == ui->progressBar->value())
        return;
    ui->progressBar->setValue(value);
    // Painted at once, as the construction it follows goes on; no event is taken here.
    // The bar alone: the rest of the window stays as its first paint left it.
    if (isVisible())
        ui->progressBar->repaint();
}

} // namespace gui
} // namespace lodge
} // namespace nuv
