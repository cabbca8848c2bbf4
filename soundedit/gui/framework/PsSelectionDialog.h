#pragma once

#include "PsUtility.h"

#include <QDialog>

namespace Ui {
class PsSelectionDialog;
}

namespace nuv::velk::gui {

// Asks where on the keyboard a whole parameter set goes or comes from: memory and number.
class PsSelectionDialog : public QDialog
{
    Q_OBJECT
public:
    PsSelectionDialog(nuv::lodge::sysex::PS::Category category, QWidget *parent = nullptr);
    ~PsSelectionDialog() override;

    // The memory type the entry at a position of the list names ("Preset", "Work", "User").
    static nuv::lodge::sysex::PS::MemType memTypeAt(int position);

    nuv::lodge::sysex::PS::CategoryInfo info;
    nuv::lodge::sysex::PS::Category selectedCategory;
    nuv::lodge::sysex::PS::MemType selectedMemType = nuv::lodge::sysex::PS::NoMemType;
    int selectedNumber = 0;

public Q_SLOTS:
    void resetNumberFader();
    void on_buttonBox_rejected();
    void on_buttonBox_accepted();

private:
    Ui::PsSelectionDialog *ui;
};

} // namespace nuv::velk::gui
