#pragma once

#include "KeyboardCommunicatorVelk.h"

namespace nuv::lodge::comm {

// The data-manager side of the one communicator object. The main window asks for it
// first, so the shared object is of this class and serves both interfaces.
class KeyboardCommunicator : public velk::comm::KeyboardCommunicatorVelk
{
    Q_OBJECT

public:
    // Null when the sound-editing instance() created the shared object first.
    static KeyboardCommunicator *instance();

    explicit KeyboardCommunicator(QObject *parent);
};

} // namespace nuv::lodge::comm
