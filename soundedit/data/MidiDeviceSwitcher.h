#pragma once

#include <QString>

namespace nuv::velk::data {

// Opens or closes the communicator's MIDI device pair by endpoint names.
class MidiDeviceSwitcher
{
public:
    // True at once while a pair is open, whatever its names.
    static bool openByName(const QString &inName, const QString &outName);
    // The names of the current tone-editor settings.
    static bool openBySetting();
    static void close();
};

} // namespace nuv::velk::data
