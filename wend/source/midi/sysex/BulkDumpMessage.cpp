#include "BulkDumpMessage.h"

#include <zlib.h>

namespace nuv::lodge::sysex {

quint32 CRC32::crc32(const QByteArray &data)
{
    if (data.isEmpty())
        return 0;
    return quint32(
            ::crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

SCMEncoder::SCMEncoder(const Action &action, const PS::Category &category,
                       const PS::MemType &memType, const unsigned short &number)
    : Encoder(action)
    , cat_(category)
    , mem_(memType)
    , number_(number)
{ }

SCMEncoder::~SCMEncoder() = default;

void SCMEncoder::encodeBody(QByteArray &msg)
{
    msg.append(char(cat_ & 0xFF));
    msg.append(char(mem_ & 0xFF));
    encodeTo7bit(msg, 14, number_);
}

void SBSEncoder::encodeBody(QByteArray &msg)
{
    msg.append(char(type_));
}

void ERREncoder::encodeBody(QByteArray &msg)
{
    msg.append(char(code_));
}

QByteArray packTo7bit(const QByteArray &data)
{
    QByteArray out;
    out.reserve((data.size() * 8 + 6) / 7);
    unsigned int acc = 0;
    int bits = 0;
    for (char c : data) {
        acc |= unsigned(static_cast<unsigned char>(c)) << bits;
        bits += 8;
        while (bits >= 7) {
            out.append(char(acc & 0x7F));
            acc >>= 7;
            bits -= 7;
        }
    }
    if (bits > 0)
        out.append(char(acc & 0x7F));
    return out;
}

QByteArray unpackFrom7bit(const char *packed, int packedLength, int count)
{
    QByteArray out;
    out.reserve(count);
    unsigned int acc = 0;
    int bits = 0;
    for (int i = 0; i < packedLength && out.size() < count; ++i) {
        acc |= (unsigned(static_cast<unsigned char>(packed[i])) & 0x7F) << bits;
        bits += 7;
        if (bits >= 8) {
            out.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    return out;
}

HBSEncoder::HBSEncoder(const PS::Category &category, const PS::MemType &memType,
                       const unsigned short &number)
    : Encoder(HBS)
    , cat_(category)
    , mem_(memType)
    , number_(number)
{ }

void HBSEncoder::e2c(QByteArray &msg) const
{
    msg.append(packTo7bit(data_));
}

void HBSEncoder::encodeBody(QByteArray &msg)
{
    Q_ASSERT(data_.size() < 16384);
    msg.append(char(cat_ & 0xFF));
    msg.append(char(mem_ & 0xFF));
    encodeTo7bit(msg, 14, number_);
    encodeTo7bit(msg, 14, unsigned(data_.size()));
    e2c(msg);
    encodeTo7bit(msg, 32, CRC32::crc32(msg.mid(1)));
}

void HBSDecoder::checkMsgBody(const QByteArray &msg)
{
    if (msg.size() < MinimumLength)
        throw msg_error(BadMessage);
    const quint32 crc = CRC32::crc32(msg.mid(1, crc_data_length(msg.size())));
    if (crc != decodeFrom7bit(get_crc_top(msg), 32))
        throw msg_error(ChecksumMismatch);
}

void HBSDecoder::decodeMsg(const QByteArray &msg)
{
    if (msg.size() < MinimumLength)
        throw msg_error(BadMessage);
    const int count = int(decodeFrom7bit(msg.constData() + 10, 14));
    // The packed data ends where the checksum starts.
    data_ = unpackFrom7bit(msg.constData() + 12, msg.size() - 6 - 12, count);
}

} // namespace nuv::lodge::sysex
