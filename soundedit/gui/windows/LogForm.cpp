/*
 * Shows log lines in a list and hides those the filter rules out. Raw bytes become hexadecimal
 * text first, then take the same path as text lines. A new line is tested alone on arrival, while
 * a change of pattern or filter behavior tests the whole list again.
 */
#include "LogForm.h"

#include "ui_LogForm.h"

namespace nuv::velk::gui {

LogForm::LogForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LogForm)
{
    ui->setupUi(this);
    // Edits by the user only: a filter text set by the program re-filters nothing.
    connect(ui->filter, SIGNAL(textEdited(QString)), this, SLOT(filtering(QString)));
}

LogForm::~LogForm()
{
    delete ui;
}

void LogForm::append(QByteArray bytes)
{
    QString text;
    // The cast to uchar keeps bytes from 0x80 up from turning negative: 0x90 0x3C 0x05 gives "90
    // 3C 05".
    for (const char byte : bytes)
        text += QString("%1 ").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    append(text.trimmed());
}

void LogForm::append(QString text)
{
    auto *item = new QListWidgetItem(text, ui->log);
    filtering(ui->filter->text(), item);
    if (ui->followNewLogCheckBox->isChecked())
        ui->log->scrollToBottom();
}

bool LogForm::filterItem(QRegExp expression, QString text)
{
    return expression.indexIn(text) != -1;
}

void LogForm::filtering(QString pattern, QListWidgetItem *item)
{
    // An invalid pattern matches nothing.
    const QRegExp expression(pattern, Qt::CaseInsensitive, QRegExp::RegExp);
    const bool matched = filterItem(expression, item->text());
    // Index 0 keeps matches and any other index hides them: with the pattern "3C", "90 3C 05"
    // shows at 0.
    const bool include = ui->filterBehavior->currentIndex() == 0;
    if (item->listWidget())
        item->setHidden(include ? !matched : matched);
}

void LogForm::filtering(QString pattern)
{
    for (int row = 0; row < ui->log->count(); ++row)
        filtering(pattern, ui->log->item(row));
}

void LogForm::on_filterBehavior_currentIndexChanged(int)
{
    filtering(ui->filter->text());
}

void LogForm::on_clear_clicked()
{
    ui->log->clear();
}

} // namespace nuv::velk::gui
