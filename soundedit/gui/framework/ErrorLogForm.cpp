/*
 * Sends (place, message) records to the debug stream and keeps one lazily created window whose
 * slots clear its log and copy the selected rows. The append functions are static and end in the
 * list overload, which does not touch the window. A shared pointer owns the window until a Qt post
 * routine empties it.
 */
#include "ErrorLogForm.h"

#include "PsUtility.h"
#include "ui_ErrorLogForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHeaderView>

namespace nuv::velk::gui {

ErrorLogForm::ErrorLogForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ErrorLogForm)
{
    ui->setupUi(this);
    ui->log->header()->setSectionResizeMode(QHeaderView::Interactive);
    setWindowTitle("Error Log");
}

ErrorLogForm::~ErrorLogForm()
{
    delete ui;
}

void ErrorLogForm::append(const QString &place, const QString &message)
{
    append(QList<QPair<QString, QString>> {qMakePair(place, message)});
}

void ErrorLogForm::appendFileWriteError(nuv::lodge::sysex::PS::Category category,
                                        const QString &path)
{
    append(nuv::lodge::sysex::PS::PsUtility::categoryInfo(category).name,
           QStringLiteral("File Write Error: ") + path);
}

void ErrorLogForm::append(const QList<QPair<QString, QString>> &records)
{
    qDebug() << records;
}

void ErrorLogForm::showForm() { }

namespace {
QSharedPointer<ErrorLogForm> &theInstance()
{
    static QSharedPointer<ErrorLogForm> form;
    return form;
}
// A widget must go before the application object does.
void releaseInstance()
{
    theInstance().reset();
}
} // namespace

ErrorLogForm *ErrorLogForm::instance()
{
    // The static initialiser runs once, so after the post routine has released the form this
    // returns null and does not build another.
    static const bool created = [] {
        theInstance().reset(new ErrorLogForm(nullptr));
        qAddPostRoutine(releaseInstance);
        return true;
    }();
    Q_UNUSED(created)
    return theInstance().data();
}

void ErrorLogForm::on_clearButton_clicked()
{
    ui->log->clear();
}

void ErrorLogForm::on_copyButton_clicked()
{
    QString text;
    // Each selected row becomes one line with a tab between its two columns; no selection puts an
    // empty text on the clipboard.
    for (const QTreeWidgetItem *item : ui->log->selectedItems())
        text += item->text(0) + '\t' + item->text(1) + '\n';
    QApplication::clipboard()->setText(text);
}

} // namespace nuv::velk::gui
