/*
 * Declares a progress form whose bar is driven by slots or by a connected messenger, and whose
 * cancel button leads to a signal once the user confirms.
 */
#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class ProgressBarForm;
}

namespace nuv::velk::data {
class HeavyProcessMessenger;
}

namespace nuv::velk::gui {

// A subject line, a progress bar and a Cancel button beside a long task.
class ProgressBarForm : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressBarForm(QWidget *parent = nullptr);
    ~ProgressBarForm() override;

    int progress() const;
    QString subject() const;
    bool cancelable() const;

    void connectToMessenger(nuv::velk::data::HeavyProcessMessenger *messenger);

Q_SIGNALS:
    void cancelClicked();

public Q_SLOTS:
    void setProgress(int v);
    // The argument type decides the meaning: setProgress(1) sets the bar to the value 1,
    // setProgress(1.0) fills it.
    void setProgress(double d);
    void setSubject(QString s);
    void setCancelable(bool b);
    void setAutoDeleteOnClose(bool b);

private Q_SLOTS:
    void on_cancel_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::ProgressBarForm *ui;
    bool autoDeleteOnClose = false;
};

} // namespace nuv::velk::gui
