#pragma once

#include <QByteArray>
#include <QRegExp>
#include <QString>
#include <QWidget>

class QListWidgetItem;

namespace Ui {
class LogForm;
}

namespace nuv::velk::gui {

// A list of log lines in arrival order, with a regular-expression filter that keeps or
// hides the matching lines. Raw messages are shown as hexadecimal bytes.
class LogForm : public QWidget
{
    Q_OBJECT
public:
    explicit LogForm(QWidget *parent = nullptr);
    ~LogForm() override;

    void filtering(QString pattern, QListWidgetItem *item);
    bool filterItem(QRegExp expression, QString text);

public Q_SLOTS:
    void append(QByteArray bytes);
    void append(QString text);
    void on_filterBehavior_currentIndexChanged(int index);
    void on_clear_clicked();
    void filtering(QString pattern);

private:
    Ui::LogForm *ui;
};

} // namespace nuv::velk::gui
