/*
 * Builds the bodies of bulk session messages and checks and unpacks the data packet. HBSEncoder
 * writes address and size, packs the data into 7-bit groups and ends with a CRC-32 over what
 * precedes it. HBSDecoder goes the other way: checkMsgBody() compares the checksum, decodeMsg()
 * extracts the data. Both sides depend on the same fixed offsets, so a change to the layout must
 * be made in each.
 */
#include "BulkDumpMessage.h"

#include <zlib.h>

namespace nuv::lodge::sysex {

quint32 CRC32::crc32(const QByteArray &data)
{
    return crc32(data.constData(), data.size());
}

quint32 CRC32::crc32(const char *data, int size)
{
    return crc32(0, data, size);
}

quint32 CRC32::crc32(quint32 crc, const char *data, int size)
{
    // No bytes leave the running value as it is; a negative size would turn into a huge unsigned
    // length.
    if (size <= 0)
        return crc;
    return quint32(::crc32(uLong(crc), reinterpret_cast<const Bytef *>(data), uInt(size)));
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

namespace {

// Written through a pointer into storage sized beforehand: appending byte by byte cost
// more than the packing itself, on every packet of a transfer.
char *packInto(char *out, const char *data, int size)
{
    // acc holds the bits not yet written, lowest first. Bytes FF 01 give 7F, then 03, and the two
    // bits left over go out as a final 00.
    unsigned int acc = 0;
    int bits = 0;
    for (int i = 0; i < size; ++i) {
        acc |= unsigned(static_cast<unsigned char>(data[i])) << bits;
        bits += 8;
        while (bits >= 7) {
            *out++ = char(acc & 0x7F);
            acc >>= 7;
            bits -= 7;
        }
    }
    if (bits > 0)
        *out++ = char(acc & 0x7F);
    return out;
}

} // namespace

int packedLength(int size)
{
    // Rounds up to whole groups: 7 bytes are 56 bits and take 8, while 8 bytes are 64 bits and
    // take 10.
    return (size * 8 + 6) / 7;
}

QByteArray packTo7bit(const QByteArray &data)
{
    QByteArray out(packedLength(data.size()), Qt::Uninitialized);
    packInto(out.data(), data.constData(), data.size());
    return out;
}

QByteArray unpackFrom7bit(const char *packed, int packedLength, int count)
{
    if (count <= 0 || packedLength <= 0)
        return {};
    QByteArray out(count, Qt::Uninitialized);
    char *const begin = out.data();
    char *const end = begin + count;
    char *p = begin;
    unsigned int acc = 0;
    int bits = 0;
    // Stops at count bytes, so the padding bits of the last group never become a byte: 7F 03 00
    // with a count of 2 gives back FF 01.
    for (int i = 0; i < packedLength && p < end; ++i) {
        acc |= (unsigned(static_cast<unsigned char>(packed[i])) & 0x7F) << bits;
        bits += 7;
        if (bits >= 8) {
            *p++ = char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    // The array was created uninitialized; input that ends early must not leave unwritten bytes in
    // it.
    out.truncate(int(p - begin));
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
    const int at = msg.size();
    // Resized before data() is taken, since growing may move the storage.
    msg.resize(at + packedLength(data_.size()));
    packInto(msg.data() + at, data_.constData(), data_.size());
}

int HBSEncoder::encodedSizeHint() const
{
    // Header, action, address and size fields, the packed data, checksum, footer.
    return 5 + 1 + 6 + packedLength(data_.size()) + 5 + 1;
}

void HBSEncoder::encodeBody(QByteArray &msg)
{
    Q_ASSERT(data_.size() < 16384);
    msg.append(char(cat_ & 0xFF));
    msg.append(char(mem_ & 0xFF));
    encodeTo7bit(msg, 14, number_);
    encodeTo7bit(msg, 14, unsigned(data_.size()));
    e2c(msg);
    // Has to come last: the checksum covers the bytes after the first one, up to the end of the
    // packed data.
    encodeTo7bit(msg, 32, CRC32::crc32(msg.constData() + 1, msg.size() - 1));
}

void HBSDecoder::checkMsgBody(const QByteArray &msg)
{
    if (msg.size() < MinimumLength)
        throw msg_error(BadMessage);
    // The 7 bytes left out are the first byte, the five of the checksum and the footer; an 18-byte
    // message has 11 covered.
    const quint32 crc = CRC32::crc32(msg.constData() + 1, crc_data_length(msg.size()));
    if (crc != decodeFrom7bit(get_crc_top(msg), 32))
        throw msg_error(ChecksumMismatch);
}

void HBSDecoder::decodeMsg(const QByteArray &msg)
{
    // Keeps the fixed offsets below inside the message; at exactly 18 bytes the packed length is 0
    // and the data comes out empty.
    if (msg.size() < MinimumLength)
        throw msg_error(BadMessage);
    const int count = int(decodeFrom7bit(msg.constData() + 10, 14));
    // The packed data ends where the checksum starts.
    data_ = unpackFrom7bit(msg.constData() + 12, msg.size() - 6 - 12, count);
}

} // namespace nuv::lodge::sysex
