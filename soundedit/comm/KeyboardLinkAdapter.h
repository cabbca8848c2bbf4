/*
 * Declares a thin PsKeyboardLink implementation that hands parameter traffic to a communicator it
 * is given.
 */
#pragma once

#include "PsUtility.h"

namespace nuv::velk::comm {

// A forward declaration is enough here because only a pointer is held; the source file includes
// the full class.
class KeyboardCommunicatorVelk;

// Lets the parameter-set catalogue reach the keyboard through the communicator.
class KeyboardLinkAdapter : public lodge::sysex::PS::PsKeyboardLink
{
public:
    explicit KeyboardLinkAdapter(KeyboardCommunicatorVelk *communicator);

    void sendParameter(lodge::sysex::PS::Category category, unsigned short parameterId,
                       unsigned int value, unsigned short dataIndex,
                       unsigned short parameterSetNumber,
                       const lodge::sysex::BlockNumber &blockNumber,
                       lodge::sysex::PS::MemType memType) override;
    unsigned int receiveParameter(lodge::sysex::PS::Category category, unsigned short parameterId,
                                  unsigned short dataIndex, unsigned short parameterSetNumber,
                                  const lodge::sysex::BlockNumber &blockNumber,
                                  lodge::sysex::PS::MemType memType, bool *ok) override;

private:
    // Not owned: the adapter never deletes it, so the creator must keep it alive as long as the
    // adapter is used.
    KeyboardCommunicatorVelk *m_communicator;
};

} // namespace nuv::velk::comm
