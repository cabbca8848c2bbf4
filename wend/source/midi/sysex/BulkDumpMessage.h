#pragma once

// Messages of a bulk session: the short control messages, the data packet HBS with its
// 8-to-7 packing and CRC-32, and the packet parser.

#include "PsTypes.h"
#include "SysExMessage.h"

namespace nuv::lodge::sysex {

// Direction of a sub-session, carried by SBS.
enum BulkDumpType : unsigned char { FromKeyboard = 2, ToKeyboard = 3 };

class CRC32
{
public:
    // The standard CRC-32; 0 for no bytes.
    static quint32 crc32(const QByteArray &data);
    static quint32 crc32(const char *data, int size);
    // The CRC-32 of bytes that follow those whose CRC-32 is crc: crc32(a + b) is
    // crc32(crc32(a), b).
    static quint32 crc32(quint32 crc, const char *data, int size);
};

// Category, memory type and parameter-set number: the body of ACK, RJC, ESS, EBS, HBR.
class SCMEncoder : public Encoder
{
public:
    SCMEncoder(const Action &action, const PS::Category &category, const PS::MemType &memType,
               const unsigned short &number);
    ~SCMEncoder() override = 0;
    void encodeBody(QByteArray &msg) override;

private:
    PS::Category cat_;
    PS::MemType mem_;
    unsigned short number_;
};

#define BRIMLET_SCM_ENCODER(Name, Code)                                                            \
    class Name : public SCMEncoder                                                                 \
    {                                                                                              \
    public:                                                                                        \
        Name(const PS::Category &category, const PS::MemType &memType,                             \
             const unsigned short &number)                                                         \
            : SCMEncoder(Code, category, memType, number)                                          \
        { }                                                                                        \
    };
BRIMLET_SCM_ENCODER(ACKEncoder, ACK)
BRIMLET_SCM_ENCODER(RJCEncoder, RJC)
BRIMLET_SCM_ENCODER(ESSEncoder, ESS)
BRIMLET_SCM_ENCODER(EBSEncoder, EBS)
BRIMLET_SCM_ENCODER(HBREncoder, HBR)
#undef BRIMLET_SCM_ENCODER

class SBSEncoder : public Encoder
{
public:
    explicit SBSEncoder(const BulkDumpType &type)
        : Encoder(SBS)
        , type_(type)
    { }
    void encodeBody(QByteArray &msg) override;

private:
    BulkDumpType type_;
};

class ERREncoder : public Encoder
{
public:
    explicit ERREncoder(const ErrorCode &code)
        : Encoder(ERR)
        , code_(code)
    { }
    void encodeBody(QByteArray &msg) override;

private:
    ErrorCode code_;
};

class EXIEncoder : public Encoder
{
public:
    EXIEncoder()
        : Encoder(EXI)
    { }
};

class HBSEncoder : public Encoder
{
public:
    HBSEncoder(const PS::Category &category, const PS::MemType &memType,
               const unsigned short &number);
    // At most 16383 bytes (the size field has 14 bits).
    void setData(const QByteArray &data) { data_ = data; }
    void encodeBody(QByteArray &msg) override;
    int encodedSizeHint() const override;
    // Appends the stored data packed 8-to-7.
    void e2c(QByteArray &msg) const;

private:
    PS::Category cat_;
    PS::MemType mem_;
    unsigned short number_;
    QByteArray data_;
};

class HBSDecoder : public Decoder
{
public:
    // Header, address, size field, CRC and footer around the packed data.
    static constexpr int MinimumLength = 18;

    void checkMsgBody(const QByteArray &msg) override;
    void decodeMsg(const QByteArray &msg) override;
    const QByteArray &getData() const { return data_; }

    static int crc_data_length(int length) { return length - 7; }
    static const char *get_crc_top(const QByteArray &msg)
    {
        return msg.constData() + msg.size() - 6;
    }

private:
    QByteArray data_;
};

// 8-to-7 packing of bulk data: the bytes as one bit stream, least significant bit
// first, cut into 7-bit groups.
QByteArray packTo7bit(const QByteArray &data);
int packedLength(int size);
// Bit 7 of every packed byte is ignored; at most `count` bytes, fewer when the input
// ends first.
QByteArray unpackFrom7bit(const char *packed, int packedLength, int count);

} // namespace nuv::lodge::sysex
