#pragma once

#include "Owner.h"

#include <QDialog>

namespace Ui {
class PreferenceDialog;
}

namespace nuv::velk::gui {

// The developer tools' MIDI preferences: the endpoint pair the keyboard communicator
// talks through, soft MIDI thru and the sent-message log flag, kept in the developer
// settings. OK saves them, opens the chosen pair and applies thru at once. The settings'
// files are read on their writer: until they are in, the choices and OK are disabled
// under the wait cursor.
class PreferenceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferenceDialog(QWidget *parent = nullptr);
    ~PreferenceDialog() override;

    // Reads the settings anew and shows them once they are in.
    void loadFromSettings();
    void saveToSettings();
    // From loadFromSettings() until the settings are shown.
    bool isWaiting() const { return m_waiting; }

public Q_SLOTS:
    void onAccept();

private:
    void showSettings();
    void setWaiting(bool waiting);

    Ui::PreferenceDialog *ui;
    bool m_waiting = false;
    // A read's answer goes to this dialog, the last one asked for.
    nuv::lodge::etc::Owner m_loading;
};

} // namespace nuv::velk::gui
