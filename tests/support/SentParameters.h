#pragma once

// The single-parameter writes a simulated keyboard received, decoded, for tests that
// check what a page sent and where.

#include "IndividualParameterMessage.h"
#include "KeyboardSimulator.h"
#include "VelkSession.h"

#include <QList>
#include <QStringList>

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

// The tone parameters (no System one) the keyboard was sent since message `from`, and
// before message `to` when it is given, each as "category/id/index=value".
inline QStringList toneParametersSent(const KeyboardSimulator &keyboard, int from, int to = -1)
{
    QStringList sent;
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
            sent << QStringLiteral("%1/%2/%3=%4")
                            .arg(decoder.getCategory())
                            .arg(decoder.getParameterID())
                            .arg(decoder.getDataIndex())
                            .arg(decoder.getData().value(0));
    }
    return sent;
}

// Whether the keyboard was sent a tone parameter since message `from` (before `to`).
inline bool toneParameterSentSince(const KeyboardSimulator &keyboard, int from, int to = -1)
{
    return !toneParametersSent(keyboard, from, to).isEmpty();
}

} // namespace nuv::test
