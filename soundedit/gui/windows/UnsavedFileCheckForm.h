#pragma once

#include "PsTypes.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;

namespace Ui {
class UnsavedFileCheckForm;
}

namespace nuv::velk::gui {

// Asks which parameter-set files with unsaved edits to save; ticks are read back in list order.
class UnsavedFileCheckForm : public QDialog
{
    Q_OBJECT
public:
    using FileList = QList<QPair<QString, nuv::lodge::sysex::PS::Category>>;

    explicit UnsavedFileCheckForm(QWidget *parent = nullptr);
    ~UnsavedFileCheckForm() override;

    void setFileList(const FileList &files);
    FileList selectedFileList() const;

private Q_SLOTS:
    void on_invertCheck_clicked();
    void on_allUncheck_clicked();
    void on_allCheck_clicked();
    void on_buttonBox_rejected();
    void on_buttonBox_accepted();

private:
    Ui::UnsavedFileCheckForm *ui;
    QWidget *contentWidget = nullptr;
    QList<QCheckBox *> checkBoxes;
};

} // namespace nuv::velk::gui
