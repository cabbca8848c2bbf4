/*
 * Builds and checks the messages that read or write one parameter, addressed by category, memory
 * type, set number, blocks, id and index. Both encoders write the same 18-byte address through one
 * helper, and the write then appends its values at the bit width found in the attribute tables. On
 * the way in, a decoder may first be bound to a request, so that checkMsgBody passes only a reply
 * that echoes it; decodeMsg then unpacks the values with the same width lookup and keeps them for
 * the getters.
 */
#include "IndividualParameterMessage.h"

#include "ParameterAttrib.h"

namespace nuv::lodge::sysex {

namespace {

// Encoding and decoding both take the width from here, so they agree on how many bytes one value
// spans.
unsigned char valueBits(int category, unsigned int id)
{
    return static_cast<unsigned char>(PsGetParameterAttrib(category, id).bitWidth & 0xFF);
}

// The part of IPR and IPS before the values: offsets 6 to 23.
void encodeAddress(QByteArray &msg, PS::Category category, PS::MemType memType,
                   unsigned short psNumber, const unsigned short blocks[4], unsigned short id,
                   unsigned short index, unsigned short length)
{
    msg.append(char(category & 0xFF));
    msg.append(char(memType & 0xFF));
    encodeTo7bit(msg, 14, psNumber);
    // The highest level goes first: levels 3, 2, 1 and 0 land at offsets 10, 12, 14 and 16, two
    // bytes each.
    for (int level = 3; level >= 0; --level)
        encodeTo7bit(msg, 14, blocks[level]);
    encodeTo7bit(msg, 14, id);
    encodeTo7bit(msg, 14, index);
    encodeTo7bit(msg, 14, length);
}

} // namespace

IPREncoder::IPREncoder(const PS::Category &category, const PS::MemType &memType)
    : Encoder(IPR)
    , cat_(category)
    , mem_(memType)
{ }

void IPREncoder::setBlockNumbers(unsigned short b0, unsigned short b1, unsigned short b2,
                                 unsigned short b3)
{
    blocks_[0] = b0;
    blocks_[1] = b1;
    blocks_[2] = b2;
    blocks_[3] = b3;
}

// The length field holds one less than the number of values, hence the + 1 in the check. A request
// ends with the address and carries no values itself.
void IPREncoder::encodeBody(QByteArray &msg)
{
    // The reply must fit a single-parameter message.
    Q_ASSERT((length_ + 1) * bit2byteLength(valueBits(cat_, id_))
             < IP_MESSAGE_MAX_LENGTH - (IPSDecoder::ValueOffset + 1));
    encodeAddress(msg, cat_, mem_, psNumber_, blocks_, id_, index_, length_);
}

IPSEncoder::IPSEncoder(const PS::Category &category, const PS::MemType &memType)
    : Encoder(IPS)
    , cat_(category)
    , mem_(memType)
{ }

void IPSEncoder::setBlockNumber(const BlockNumber &blocks)
{
    blocks_ = blocks;
    // encodeBody reads elements 0 to 3 without a size check, so the vector must hold exactly four.
    blocks_.resize(4);
}

// setData has to come first: the length is sent as the value count minus one, which has no valid
// form for an empty vector.
void IPSEncoder::encodeBody(QByteArray &msg)
{
    Q_ASSERT(!data_.isEmpty());
    const unsigned short blocks[4] = {blocks_[0], blocks_[1], blocks_[2], blocks_[3]};
    encodeAddress(msg, cat_, mem_, psNumber_, blocks, id_, index_,
                  static_cast<unsigned short>(data_.size() - 1));
    const unsigned char bits = valueBits(cat_, id_);
    for (unsigned int value : qAsConst(data_))
        encodeTo7bit(msg, bits, value);
    Q_ASSERT(msg.size() < IP_MESSAGE_MAX_LENGTH);
}

IPSDecoder::IPSDecoder()
{
    ipr_.reserve(ValueOffset);
}

void IPSDecoder::setIPRInfo(QByteArray &ipr)
{
    // The cut at 24 drops what follows the address, because a reply has its first value at that
    // offset.
    ipr_ = ipr.left(ValueOffset);
}

void IPSDecoder::checkMsgBody(const QByteArray &msg)
{
    if (getAction(msg) != IPS)
        throw msg_error(BadMessage);
    if (ipr_.isEmpty())
        return;
    if (msg.size() < ValueOffset)
        throw msg_error(BadMessage);
    QByteArray echo = msg.left(ValueOffset);
    // Byte 5 holds the action, where a request and its reply differ by design. Once it is set to
    // IPR, one comparison covers category, memory type, set number, blocks, id, index and length.
    echo[5] = char(IPR);
    if (echo != ipr_)
        throw msg_error(BadMessage);
}

void IPSDecoder::decodeMsg(const QByteArray &msg)
{
    // The shortest IPS: the address, no value bytes, the footer.
    if (msg.size() < ValueOffset + 1)
        throw msg_error(BadMessage);
    const char *bytes = msg.constData();
    category_ = static_cast<unsigned char>(bytes[6]);
    id_ = decodeFrom7bit(bytes + 18, 14);
    index_ = decodeFrom7bit(bytes + 20, 14);
    length_ = decodeFrom7bit(bytes + 22, 14);

    // A reply may name any id; one past the category's table is no parameter of it.
    if (PS::isNamedCategory(category_) && id_ >= PsParameterAttribTableLength(category_))
        throw msg_error(BadMessage);
    const unsigned char bits = valueBits(category_, id_);
    const int width = bit2byteLength(bits);
    // The exact size keeps the reads below inside the message. Three 14-bit values have length 2
    // and need 24 + 3 * 2 + 1 = 31 bytes.
    if (msg.size() != ValueOffset + int(length_ + 1) * width + 1)
        throw msg_error(BadMessage);

    // The old values are replaced only after the size has matched.
    data_.clear();
    data_.reserve(int(length_) + 1);
    for (unsigned int i = 0; i <= length_; ++i)
        data_.append(decodeFrom7bit(bytes + ValueOffset + i * width, bits));
}

} // namespace nuv::lodge::sysex
