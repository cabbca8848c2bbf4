/*
 * Opens the communicator's MIDI input and output as a pair by endpoint name, or closes them,
 * through the device handler reached from PsDataContainer::keyComm().
 */
#include "MidiDeviceSwitcher.h"

#include "DeviceHandler.h"
#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "Settings.h"

namespace nuv::velk::data {

bool MidiDeviceSwitcher::openByName(const QString &inName, const QString &outName)
{
    nuv::lodge::midi::DeviceHandler *handler = PsDataContainer::keyComm()->deviceHandler();
    if (handler->inDevice() && handler->outDevice())
        return true;
    // Reloaded before the lists are taken, so the names are looked up in a fresh list.
    handler->reloadDeviceInfoList();
    const auto ins = handler->inDeviceInfoList();
    const auto outs = handler->outDeviceInfoList();
    for (const auto &in : ins) {
        if (in.name() != inName)
            continue;
        for (const auto &out : outs) {
            if (out.name() == outName)
                return handler->open(in, out);
        }
        // The first input of that name decides: without a matching output nothing is opened, and
        // later inputs of the same name are not tried.
        return false;
    }
    return false;
}

bool MidiDeviceSwitcher::openBySetting()
{
    QHash<QString, QVariant> &values = Settings::s_current->m_values;
    return openByName(values[QStringLiteral("MidiInDevice")].toString(),
                      values[QStringLiteral("MidiOutDevice")].toString());
}

void MidiDeviceSwitcher::close()
{
    PsDataContainer::keyComm()->deviceHandler()->close();
}

} // namespace nuv::velk::data
