/*
 * Forwards single-parameter writes and reads unchanged to the keyboard communicator, so that code
 * knowing only the PsKeyboardLink interface can use it. A call goes straight through on the
 * caller's thread, and the adapter keeps no state besides the communicator pointer.
 */
#include "KeyboardLinkAdapter.h"

#include "KeyboardCommunicatorVelk.h"

namespace nuv::velk::comm {

// The pointer is stored as given and dereferenced by both calls, so it must be non-null and
// outlive the adapter.
KeyboardLinkAdapter::KeyboardLinkAdapter(KeyboardCommunicatorVelk *communicator)
    : m_communicator(communicator)
{ }

void KeyboardLinkAdapter::sendParameter(PS::Category category, unsigned short parameterId,
                                        unsigned int value, unsigned short dataIndex,
                                        unsigned short parameterSetNumber,
                                        const lodge::sysex::BlockNumber &blockNumber,
                                        PS::MemType memType)
{
    m_communicator->sendParameter(category, parameterId, value, dataIndex, parameterSetNumber,
                                  blockNumber, memType);
}

// The value and the ok pointer pass through untouched, so what a failed read returns is the
// communicator's decision.
unsigned int KeyboardLinkAdapter::receiveParameter(PS::Category category,
                                                   unsigned short parameterId,
                                                   unsigned short dataIndex,
                                                   unsigned short parameterSetNumber,
                                                   const lodge::sysex::BlockNumber &blockNumber,
                                                   PS::MemType memType, bool *ok)
{
    return m_communicator->receiveParameter(category, parameterId, dataIndex, parameterSetNumber,
                                            blockNumber, memType, ok);
}

} // namespace nuv::velk::comm
