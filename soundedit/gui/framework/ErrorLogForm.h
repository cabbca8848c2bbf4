#pragma once

#include "PsTypes.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

namespace Ui {
class ErrorLogForm;
}

namespace nuv::velk::gui {

// Problems not worth a message box, as (place, message) records. They go to the debug
// stream; the window exists but nothing opens it.
class ErrorLogForm : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorLogForm(QWidget *parent = nullptr);
    ~ErrorLogForm() override;

    static void append(const QString &place, const QString &message);
    static void append(const QList<QPair<QString, QString>> &records);
    // "File Write Error: <path>", placed under the category's name.
    static void appendFileWriteError(nuv::lodge::sysex::PS::Category category, const QString &path);
    static void showForm();
    static ErrorLogForm *instance();

private Q_SLOTS:
    void on_clearButton_clicked();
    void on_copyButton_clicked();

private:
    Ui::ErrorLogForm *ui;
};

} // namespace nuv::velk::gui
