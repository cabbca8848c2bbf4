#pragma once

#include <QDialog>

namespace Ui {
class PreferenceDialog;
}

namespace nuv::velk::gui {

// The developer tools' MIDI preferences: the endpoint pair the keyboard communicator
// talks through, soft MIDI thru and the sent-message log flag, kept in the developer
// settings. OK saves them, opens the chosen pair and applies thru at once.
class PreferenceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferenceDialog(QWidget *parent = nullptr);
    ~PreferenceDialog() override;

    void loadFromSettings();
    void saveToSettings();

public Q_SLOTS:
    void onAccept();

private:
    Ui::PreferenceDialog *ui;
};

} // namespace nuv::velk::gui
