#pragma once

#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace Ui {
class CommandProgressIndicator;
}

namespace nuv {
namespace lodge {
namespace gui {

// The strip that shows the running keyboard commands: how many of the batch have
// finished, the current one's title and percentage, and Cancel. It hides itself 500 ms
// after the last registered command has finished.
class CommandProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit CommandProgressIndicator(QWidget *parent = nullptr);
    ~CommandProgressIndicator() override;

    int commandCountMax() const { return m_commandCountMax; }
    int commandCountCurrent() const { return m_commandCountCurrent; }

Q_SIGNALS:
    void cancelRequested();
    void suspendChangeRequested(bool suspend);
    void showed();
    void hided();

public Q_SLOTS:
    void start(QString title);
    void start(QVariant title);
    void startWithoutTotalProgress(QString title);
    void startWithoutTotalProgress(QVariant title);
    void setCommandCount(int c, int m);
    void resetCommandCount();
    void incrementCommandCountMax();
    void incrementCommandCountCurrent();
    void setProgressValue(int n);
    void setProgressValue(int current, int max);
    void hideTotalProgress();
    void showTotalProgress();
    void requestCancel();
    void requestCancelWithoutConfirm();
    void disableCancel();

private Q_SLOTS:
    void hideWithDelay(int delayTime);
    void hideWithDelay();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void commonStart(const QString &title);
    void setTotalProgressVisible(bool visible);

    Ui::CommandProgressIndicator *ui;
    int m_commandCountMax = 0;
    int m_commandCountCurrent = 0;
    QTimer m_hideTimer;
};

} // namespace gui
} // namespace lodge
} // namespace nuv
