/*
 * Asks which of a list of files to act on, with one check box per file. Setting the list rebuilds
 * the boxes, and each box carries its file's base name and category as properties. The selection
 * is read back from those properties, and the buttons change the check marks or close the dialog.
 */
#include "UnsavedFileCheckForm.h"

#include "PsUtility.h"
#include "ui_UnsavedFileCheckForm.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace PS = nuv::lodge::sysex::PS;

namespace nuv::velk::gui {

UnsavedFileCheckForm::UnsavedFileCheckForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UnsavedFileCheckForm)
{
    ui->setupUi(this);
}

UnsavedFileCheckForm::~UnsavedFileCheckForm()
{
    delete ui;
}

void UnsavedFileCheckForm::setFileList(const FileList &files)
{
    // Deleting the widget also deletes its child check boxes, so the pointers in checkBoxes must
    // be dropped with it.
    delete contentWidget;
    contentWidget = nullptr;
    checkBoxes.clear();

    contentWidget = new QWidget(this);
    // The scroll area deletes the widget it showed before.
    ui->scrollArea->setWidget(contentWidget);
    auto *box = new QVBoxLayout(contentWidget);
    for (const auto &file : files) {
        const QString name = PS::PsUtility::categoryInfo(file.second, false).name;
        auto *check = new QCheckBox(file.first + "." + name.toLower(), contentWidget);
        // The label is for display only; keeping the pair here spares selectedFileList() from
        // splitting a name that may itself contain dots.
        check->setProperty("baseName", file.first);
        check->setProperty("category", int(file.second));
        box->addWidget(check);
        checkBoxes.append(check);
    }
}

UnsavedFileCheckForm::FileList UnsavedFileCheckForm::selectedFileList() const
{
    // The result keeps the order given to setFileList() and is empty when nothing is checked.
    FileList selected;
    for (QCheckBox *check : checkBoxes)
        if (check->checkState() == Qt::Checked)
            selected.append({ check->property("baseName").toString(),
                              PS::Category(check->property("category").toUInt()) });
    return selected;
}

void UnsavedFileCheckForm::on_invertCheck_clicked()
{
    for (QCheckBox *check : checkBoxes)
        check->setChecked(check->checkState() != Qt::Checked);
}

void UnsavedFileCheckForm::on_allUncheck_clicked()
{
    for (QCheckBox *check : checkBoxes)
        check->setChecked(false);
}

void UnsavedFileCheckForm::on_allCheck_clicked()
{
    for (QCheckBox *check : checkBoxes)
        check->setChecked(true);
}

void UnsavedFileCheckForm::on_buttonBox_rejected()
{
    reject();
}

void UnsavedFileCheckForm::on_buttonBox_accepted()
{
    accept();
}

} // namespace nuv::velk::gui
