#include "PsSelectionDialog.h"

#include "ui_PsSelectionDialog.h"

#include <QPushButton>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

PsSelectionDialog::PsSelectionDialog(PS::Category category, QWidget *parent)
    : QDialog(parent)
    , selectedCategory(category)
    , ui(new Ui::PsSelectionDialog)
{
    ui->setupUi(this);
    connect(ui->memType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PsSelectionDialog::resetNumberFader);
    info = PS::PsUtility::categoryInfo(category, false);
    ui->category->setText(info.name);
    resetNumberFader();
}

PsSelectionDialog::~PsSelectionDialog()
{
    delete ui;
}

// The entries are read by their texts, so "Work" is the Work memory.
PS::MemType PsSelectionDialog::memTypeAt(int position)
{
    switch (position) {
    case 1:
        return PS::Work;
    case 2:
        return PS::User;
    default:
        return PS::Preset;
    }
}

void PsSelectionDialog::resetNumberFader()
{
    ui->number->setValue(0);
    const int areas =
            PS::PsUtility::categoryInfo(selectedCategory, false).areaCount[memTypeAt(ui->memType->currentIndex())];
    // Without an area there is no number to choose.
    ui->number->setMaximum(areas > 0 ? (unsigned long long)(areas - 1) : 0);
    if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(areas > 0);
}

void PsSelectionDialog::on_buttonBox_accepted()
{
    // Before the accept: its answer is taken as the dialog ends.
    selectedCategory = info.category;
    selectedNumber = int(ui->number->value());
    selectedMemType = memTypeAt(ui->memType->currentIndex());
    accept();
    close();
}

void PsSelectionDialog::on_buttonBox_rejected()
{
    reject();
    close();
}

} // namespace nuv::velk::gui
