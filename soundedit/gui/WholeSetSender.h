#pragma once

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

// Sends a whole parameter set to the keyboard's work area as one bulk dump. The bulk
// send of the sound-editing communicator is not in this build yet, so this sends nothing.
inline void sendWholeSetToWork(nuv::velk::data::PsDataContainer *) { }

} // namespace nuv::velk::gui
