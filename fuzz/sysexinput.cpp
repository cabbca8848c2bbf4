// System Exclusive input as it arrives: packets reassembled by InDevice, each complete
// message then read by the reply parsers and by the watch for the keyboard's load report.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "BulkDumpMessage.h"
#include "InDevice.h"
#include "IndividualParameterMessage.h"
#include "SysExMessage.h"
#include "WaitLoadCompletedCommand.h"

using namespace nuv::lodge;

namespace {

// The input is a sequence of packets, each a length byte and that many bytes; a length
// of 0 ends a packet list.
QVector<nuv::platform::MidiPacketList> packetLists(const QByteArray &input)
{
    QVector<nuv::platform::MidiPacketList> lists(1);
    int at = 0;
    while (at < input.size()) {
        const int length = uchar(input[at++]);
        if (length == 0) {
            lists.append(nuv::platform::MidiPacketList());
            continue;
        }
        lists.last().append(input.mid(at, length));
        at += length;
    }
    return lists;
}

// Random bytes almost never carry a matching CRC-32; a second try with the CRC made
// right lets the fuzzer reach the bulk data decoding.
QByteArray withMatchingCrc(QByteArray msg)
{
    if (msg.size() < sysex::HBSDecoder::MinimumLength)
        return msg;
    QByteArray crc;
    sysex::encodeTo7bit(
            crc, 32,
            sysex::CRC32::crc32(msg.mid(1, sysex::HBSDecoder::crc_data_length(msg.size()))));
    msg.replace(msg.size() - 6, crc.size(), crc);
    return msg;
}

template<typename D>
void decode(D &decoder, const QByteArray &msg)
{
    try {
        decoder.decode(msg);
    } catch (const sysex::msg_error &) {
    }
}

void readMessage(const QByteArray &msg)
{
    comm::WaitLoadCompletedCommand::isLoadCompletedMessage(msg);
    sysex::Decoder::isForeign(msg);
    if (msg.size() >= 6)
        sysex::Decoder::getAction(msg);
    sysex::IPSDecoder ips;
    decode(ips, msg);
    // Bound to the request that the reply echoes.
    QByteArray request = msg.left(sysex::IPSDecoder::ValueOffset);
    if (request.size() > 5) {
        request[5] = char(sysex::IPR);
        sysex::IPSDecoder bound;
        bound.setIPRInfo(request);
        decode(bound, msg);
    }
    sysex::HBSDecoder hbs;
    decode(hbs, msg);
    decode(hbs, withMatchingCrc(msg));
}

} // namespace

BRIMLET_FUZZ_TARGET(sysexinput)(const uint8_t *data, size_t size)
{
    midi::InDevice device {midi::InDeviceInfo()};
    for (const nuv::platform::MidiPacketList &list : packetLists(fuzz::inputBytes(data, size))) {
        device.midiInProc(list);
        for (QByteArray msg = device.get(); !msg.isEmpty(); msg = device.get())
            readMessage(msg);
    }
}
