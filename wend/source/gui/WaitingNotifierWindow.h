#pragma once

#include <QDialog>
#include <QMutex>

#include <functional>

namespace Ui {
class WaitingNotifierWindow;
class SplashWindow;
} // namespace Ui

namespace nuv {
namespace lodge {
namespace gui {

// A scoped "Please Wait ..." window over the application while the GUI thread is busy.
// Nested instances share the first one's window; while it is up the main window keeps
// from closing.
class WaitingNotifierWindow : public QDialog
{
    Q_OBJECT

public:
    explicit WaitingNotifierWindow(QWidget *parent = nullptr);
    ~WaitingNotifierWindow() override;

    void display();
    bool isOwner() const { return owner; }

    static void setSuppression(bool suppression);
    static bool isDisplaying() { return s_displaying; }
    // The main window's close lock; set by the main window when it is built.
    static void setMainWindowLock(std::function<void(bool)> lock);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static void setLock(bool lock);

    static QMutex s_mutex;
    static int s_count;
    static bool s_suppression;
    static bool s_displaying;

    Ui::WaitingNotifierWindow *ui;
    bool owner = false;
};

// Product name, version and start-up progress while the main window is built.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SplashWindow(QWidget *parent = nullptr);
    ~SplashWindow() override;

    int progressValue() const;

public Q_SLOTS:
    void setProgress(double progress);

private:
    Ui::SplashWindow *ui;
};

} // namespace gui
} // namespace lodge
} // namespace nuv
