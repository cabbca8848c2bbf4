/*
 * Frames outgoing messages and checks incoming ones. encode appends the five header bytes, the
 * action byte, whatever body a subclass supplies and the closing 0xF7. decode runs the header,
 * body and footer checks in that order and only then calls decodeMsg, so a subclass parses nothing
 * that failed a check. Numbers in bodies travel as 7-bit groups, which keeps the top bit of data
 * bytes clear.
 */
#include "SysExMessage.h"

namespace nuv::lodge::sysex {

namespace {
// Byte 4 is written by every encoder but not examined by the frame check.
const char header[] = {char(0xF0), 0x44, 0x17, 0x02, 0x7F};
constexpr char footer = char(0xF7);
} // namespace

unsigned char bit2byteLength(unsigned char bits)
{
    // Adding 6 rounds up: 7 bits give 13 / 7 = 1, 8 bits give 14 / 7 = 2, and 0 bits give 0.
    return static_cast<unsigned char>((bits + 6) / 7);
}

void encodeTo7bit(QByteArray &msg, unsigned char bits, unsigned int value)
{
    // Shifting a 32-bit value by 32 or more is undefined, so wider fields skip the mask.
    if (bits < 32)
        value &= (1u << bits) - 1u;
    const int n = bit2byteLength(bits);
    for (int i = 0; i < n; ++i) {
        const int shift = 7 * i;
        // Groups beyond bit 31 are written as zeros, so the field keeps its full length.
        msg.append(char(shift < 32 ? (value >> shift) & 0x7F : 0));
    }
}

unsigned int decodeFrom7bit(const char *bytes, unsigned char bits)
{
    unsigned int value = 0;
    const int n = bit2byteLength(bits);
    for (int i = 0; i < n; ++i) {
        const int shift = 7 * i;
        // The bytes 0x48 0x01 give 72 + (1 << 7) = 200.
        if (shift < 32)
            value += (static_cast<unsigned int>(static_cast<unsigned char>(bytes[i])) & 0x7Fu)
                    << shift;
    }
    return value;
}

Encoder::~Encoder() = default;

void Encoder::encodeBody(QByteArray &) { }

void Encoder::encode(QByteArray &msg)
{
    msg.reserve(msg.size() + encodedSizeHint());
    encodeHeader(msg);
    encodeBody(msg);
    encodeFooter(msg);
}

void Encoder::encodeHeader(QByteArray &msg) const
{
    msg.append(header, sizeof header);
    msg.append(char(m_action));
}

void Encoder::encodeFooter(QByteArray &msg)
{
    msg.append(footer);
}

Decoder::~Decoder() = default;

void Decoder::decode(const QByteArray &msg)
{
    checkMsg(msg);
    decodeMsg(msg);
}

void Decoder::checkMsg(const QByteArray &msg)
{
    checkMsgHeader(msg);
    checkMsgBody(msg);
    checkMsgFooter(msg);
}

void Decoder::checkMsgHeader(const QByteArray &msg)
{
    if (msg.size() < 5)
        throw msg_error(BadMessage);
    for (int i = 0; i < 4; ++i)
        if (msg.at(i) != header[i])
            throw msg_error(BadMessage);
}

void Decoder::checkMsgFooter(const QByteArray &msg)
{
    if (msg.isEmpty() || msg.at(msg.size() - 1) != footer)
        throw msg_error(BadMessage);
}

unsigned int Decoder::getAction(const QByteArray &msg)
{
    if (msg.size() < 6)
        throw msg_error(BadMessage);
    // Without the cast, a byte of 0x80 or more could be sign-extended into a huge number.
    return static_cast<unsigned char>(msg.at(5));
}

bool Decoder::isForeign(const QByteArray &msg)
{
    for (int i = 0; i < 4 && i < msg.size(); ++i) {
        // Starts at 1, so a message that opens with 0xF7 is foreign.
        if (i > 0 && msg.at(i) == footer)
            return false;
        if (msg.at(i) != header[i])
            return true;
    }
    return false;
}

} // namespace nuv::lodge::sysex
