#pragma once

// The single-parameter writes a simulated keyboard received, decoded, for tests that
// check what a page sent and where.

#include "IndividualParameterMessage.h"
#include "KeyboardSimulator.h"
#include "VelkSession.h"

#include <QList>

namespace nuv::test {

struct SentParameter
{
    unsigned int block0;
    unsigned int block1;
    unsigned int id;
    unsigned int index;
    unsigned int value; // the first value
};

// The writes of one category, oldest first, once everything queued has gone out.
inline QList<SentParameter> sentParameters(const KeyboardSimulator &keyboard, int category)
{
    settleVelk();
    QList<SentParameter> result;
    for (const QByteArray &m : keyboard.receivedMessages()) {
        if (m.size() < 26 || static_cast<unsigned char>(m.at(5)) != sysex::IPS
            || static_cast<unsigned char>(m.at(6)) != category)
            continue;
        sysex::IPSDecoder decoder;
        try {
            decoder.decode(m);
        } catch (const sysex::msg_error &) {
            continue;
        }
        // Block levels stand last first on the wire.
        const char *b = m.constData();
        result.append({sysex::decodeFrom7bit(b + 16, 14), sysex::decodeFrom7bit(b + 14, 14),
                       decoder.getParameterID(), decoder.getDataIndex(),
                       decoder.getData().value(0)});
    }
    return result;
}

// Whether the keyboard was sent a tone parameter (no System one) since message `from`,
// and before message `to` when it is given.
inline bool toneParameterSentSince(const KeyboardSimulator &keyboard, int from, int to = -1)
{
    const QList<QByteArray> log = keyboard.receivedMessages();
    const int end = to < 0 ? log.size() : qMin(to, log.size());
    for (int i = qMax(0, from); i < end; ++i) {
        const QByteArray &m = log.at(i);
        if (m.size() < 7 || static_cast<unsigned char>(m.at(5)) != sysex::IPS)
            continue;
        sysex::IPSDecoder decoder;
        try {
            decoder.decode(m);
        } catch (const sysex::msg_error &) {
            continue;
        }
        if (decoder.getCategory() != sysex::PS::SYSTEM)
            return true;
    }
    return false;
}

} // namespace nuv::test
