/*
 * Shows a task's progress and passes a confirmed cancel back to it. A messenger object links the
 * two: its progress signal moves the bar, and the form's cancelClicked is forwarded to its cancel
 * signal. The form itself stops nothing.
 */
#include "ProgressBarForm.h"
#include "ui_ProgressBarForm.h"

#include "HeavyProcessMessenger.h"
#include "MessageDialog.h"

#include <QCloseEvent>
#include <QMessageBox>

namespace nuv::velk::gui {

ProgressBarForm::ProgressBarForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ProgressBarForm)
{
    ui->setupUi(this);
}

ProgressBarForm::~ProgressBarForm()
{
    delete ui;
}

int ProgressBarForm::progress() const
{
    return ui->progressBar->value();
}

void ProgressBarForm::setProgress(int v)
{
    ui->progressBar->setValue(v);
}

// Takes a share of the maximum and cuts off the fraction: with a maximum of 100, 0.256 shows 25.
void ProgressBarForm::setProgress(double d)
{
    // A value past the maximum is ignored by the bar, so over-reporting keeps the last one.
    ui->progressBar->setValue(int(ui->progressBar->maximum() * d));
    update();
}

QString ProgressBarForm::subject() const
{
    return ui->subject->text();
}

void ProgressBarForm::setSubject(QString s)
{
    ui->subject->setText(s);
}

bool ProgressBarForm::cancelable() const
{
    return ui->cancel->isEnabled();
}

void ProgressBarForm::setCancelable(bool b)
{
    ui->cancel->setEnabled(b);
}

void ProgressBarForm::setAutoDeleteOnClose(bool b)
{
    autoDeleteOnClose = b;
}

void ProgressBarForm::connectToMessenger(nuv::velk::data::HeavyProcessMessenger *messenger)
{
    using nuv::velk::data::HeavyProcessMessenger;
    // setProgress has an int and a double version, so the overload has to be named.
    connect(messenger, &HeavyProcessMessenger::progressSignal, this,
            qOverload<double>(&ProgressBarForm::setProgress));
    // Relayed as a signal: the task decides what a cancel means, the flag stays as it is.
    connect(this, &ProgressBarForm::cancelClicked, messenger,
            &HeavyProcessMessenger::cancelSignal);
}

void ProgressBarForm::closeEvent(QCloseEvent *event)
{
    // deleteLater() waits until this handler has returned. The flag suits only a form nobody else
    // owns; with a unique_ptr holder such as MemoryProgress it would lead to a second delete.
    if (autoDeleteOnClose)
        deleteLater();
    event->accept();
}

void ProgressBarForm::on_cancel_clicked()
{
    lodge::gui::MessageDialog::openBox(this, QMessageBox::Question, QStringLiteral("Question"),
                                       QStringLiteral("Cancel ?"),
                                       QMessageBox::Yes | QMessageBox::No,
                                       [this](QMessageBox::StandardButton answer) {
                                           // Any answer but Yes leaves the form open and sends
                                           // nothing.
                                           if (answer != QMessageBox::Yes)
                                               return;
                                           Q_EMIT cancelClicked();
                                           close();
                                       });
}

} // namespace nuv::velk::gui
