#pragma once

// The frame every System Exclusive message of the keyboard shares, the 7-bit number
// coding of message bodies, and the bases of the message builders and parsers.

#include <QByteArray>

namespace nuv::lodge::sysex {

enum Action : unsigned char {
    IPR = 0,
    IPS = 1,
    HBR = 4,
    HBS = 5,
    SBS = 8,
    EXI = 9,
    ACK = 10,
    RJC = 11,
    ESS = 13,
    EBS = 14,
    ERR = 15
};

// Carried by msg_error and by the ERR message.
enum ErrorCode : unsigned char { NoReply = 0, BadMessage = 1, ChecksumMismatch = 2 };

// The one exception of the codec; thrown by value, caught by reference, never let out
// of a command.
class msg_error
{
public:
    explicit msg_error(ErrorCode code)
        : m_code(code)
    { }
    ErrorCode getErrorCode() const { return m_code; }

private:
    ErrorCode m_code;
};

// ceil(bits / 7).
unsigned char bit2byteLength(unsigned char bits);
// Appends `value` as `bits` bits in 7-bit groups, least significant group first.
void encodeTo7bit(QByteArray &msg, unsigned char bits, unsigned int value);
// The inverse of encodeTo7bit; bits above 32 are lost, nothing else is masked.
unsigned int decodeFrom7bit(const char *bytes, unsigned char bits);

class Encoder
{
public:
    // The longest single-parameter message, 0xF7 included.
    static constexpr int IP_MESSAGE_MAX_LENGTH = 48;

    explicit Encoder(const Action &action)
        : m_action(action)
    { }
    virtual ~Encoder() = 0;
    virtual void encodeBody(QByteArray &msg);
    // Room the whole message takes at most, so that it is made in one allocation.
    virtual int encodedSizeHint() const { return IP_MESSAGE_MAX_LENGTH; }

    Action action() const { return m_action; }
    // Appends the whole message; callers pass an empty array.
    void encode(QByteArray &msg);
    void encodeHeader(QByteArray &msg) const;
    static void encodeFooter(QByteArray &msg);

private:
    Action m_action;
};

class Decoder
{
public:
    virtual ~Decoder();
    virtual void checkMsgBody(const QByteArray &msg) = 0;
    virtual void decodeMsg(const QByteArray &msg) = 0;

    // Throws msg_error.
    void decode(const QByteArray &msg);
    void checkMsg(const QByteArray &msg);
    static void checkMsgHeader(const QByteArray &msg);
    static void checkMsgFooter(const QByteArray &msg);
    // Byte 5 of a message of at least six bytes.
    static unsigned int getAction(const QByteArray &msg);
    // True for a message from someone else: its leading bytes differ from the frame's
    // F0 44 17 02. A message cut off inside them is the keyboard's, garbled.
    static bool isForeign(const QByteArray &msg);
};

} // namespace nuv::lodge::sysex
