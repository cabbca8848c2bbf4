/*
 * Lets the user pick the MIDI input and output and two flags, and carries them between the widgets
 * and the shared settings. The constructor fills the combos from a fresh device list before it
 * asks for the settings, because the stored device names are looked up among the combo entries.
 * The settings arrive later through a callback, which shows them and ends the waiting state.
 * Accepting stores the choices first, then opens the pair and applies thru.
 */
#include "PreferenceDialog.h"

#include "DeviceHandler.h"
#include "ErrorLogForm.h"
#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "Settings.h"
#include "ui_PreferenceDialog.h"

#include <QPushButton>

namespace nuv::velk::gui {

using nuv::lodge::midi::DeviceHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::Settings;

namespace {

DeviceHandler *handler()
{
    return PsDataContainer::keyComm()->deviceHandler();
}

// Only the exact text "1" is on.
bool isOn(const QString &key)
{
    return Settings::s_current && Settings::s_current->m_values.value(key).toString() == "1";
}

void selectByText(QComboBox *combo, const QString &text)
{
    // A stored name that is no longer listed falls back to the first entry. On an empty combo,
    // index 0 leaves nothing selected, so currentIndex() stays -1 and onAccept() takes its error
    // branch.
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(found >= 0 ? found : 0);
}

} // namespace

PreferenceDialog::PreferenceDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PreferenceDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, SIGNAL(accepted()), this, SLOT(onAccept()));
    DeviceHandler *devices = handler();
    devices->reloadDeviceInfoList();
    const auto inputs = devices->inDeviceInfoList();
    const auto outputs = devices->outDeviceInfoList();
    ui->midiInDevice->clear();
    ui->midiOutDevice->clear();
    // Each combo position is the endpoint's position in the handler's list.
    for (const auto &input : inputs)
        ui->midiInDevice->addItem(input.name());
    for (const auto &output : outputs)
        ui->midiOutDevice->addItem(output.name());
    loadFromSettings();
}

PreferenceDialog::~PreferenceDialog()
{
    delete ui;
}

void PreferenceDialog::loadFromSettings()
{
    // Without settings there is nothing to wait for: the dialog stays enabled with the combos as
    // the constructor filled them.
    if (!Settings::s_current)
        return;
    // Ends the earlier request before a new ticket is taken, so that only the latest read answers.
    m_loading.end();
    setWaiting(true);
    Settings::s_current->loadLater(m_loading.ticket(), [this] {
        showSettings();
        setWaiting(false);
    });
}

void PreferenceDialog::setWaiting(bool waiting)
{
    m_waiting = waiting;
    ui->groupBox->setEnabled(!waiting);
    // button() returns null when the box has no standard OK button.
    if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(!waiting);
    if (waiting)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void PreferenceDialog::showSettings()
{
    const auto &values = Settings::s_current->m_values;
    selectByText(ui->midiInDevice, values.value("MidiInDevice").toString());
    selectByText(ui->midiOutDevice, values.value("MidiOutDevice").toString());
    ui->midiThru->setChecked(isOn("MidiThru"));
    ui->logSentMidiMessage->setChecked(isOn("LogSentMidiMessages"));
}

void PreferenceDialog::saveToSettings()
{
    if (!Settings::s_current)
        return;
    auto &values = Settings::s_current->m_values;
    values.insert("MidiInDevice", ui->midiInDevice->currentText());
    values.insert("MidiOutDevice", ui->midiOutDevice->currentText());
    // Flags are stored as the texts "1" and "0" because isOn() compares with "1". A partially
    // checked box counts as on.
    values.insert("MidiThru", ui->midiThru->checkState() != Qt::Unchecked ? "1" : "0");
    values.insert("LogSentMidiMessages",
                  ui->logSentMidiMessage->checkState() != Qt::Unchecked ? "1" : "0");
    Settings::s_current->save();
}

void PreferenceDialog::onAccept()
{
    // Saving comes before opening, so the choice is kept even if the pair cannot be opened.
    saveToSettings();
    const int in = ui->midiInDevice->currentIndex();
    const int out = ui->midiOutDevice->currentIndex();
    DeviceHandler *devices = handler();
    const auto &inputs = devices->inDeviceInfoList();
    const auto &outputs = devices->outDeviceInfoList();
    // The lists may have been rebuilt since the dialog was made (an open by search does).
    if (in >= 0 && in < inputs.size() && out >= 0 && out < outputs.size()) {
        // The endpoints are copied out of the lists, so open() does not depend on list elements
        // that a rebuild would replace.
        const auto input = inputs.at(in);
        const auto output = outputs.at(out);
        devices->open(input, output);
    } else {
        ErrorLogForm::append(QString(), "MIDI Device Open Error: " + ui->midiInDevice->currentText()
                                                + " / " + ui->midiOutDevice->currentText());
    }
    // Thru is applied whether or not the indexes were in range.
    devices->setMidiThru(ui->midiThru->checkState() != Qt::Unchecked);
}

} // namespace nuv::velk::gui
