#pragma once

// IPR (read one parameter) and IPS (its value, or a write) messages.

#include "PsTypes.h"
#include "SysExMessage.h"

#include <QVector>

namespace nuv::lodge::sysex {

class IPREncoder : public Encoder
{
public:
    IPREncoder(const PS::Category &category, const PS::MemType &memType);

    void setParameterSetNumber(unsigned short number) { psNumber_ = number; }
    // Elements 0 to 3 of a block vector padded with zeros.
    void setBlockNumbers(unsigned short b0, unsigned short b1, unsigned short b2,
                         unsigned short b3);
    void setParameterID(unsigned short id) { id_ = id; }
    void setDataIndexNumber(unsigned short index) { index_ = index; }
    // The number of values asked for, minus one.
    void setDataLength(unsigned short length) { length_ = length; }

    void encodeBody(QByteArray &msg) override;

private:
    PS::Category cat_;
    PS::MemType mem_;
    unsigned short psNumber_ = 0;
    unsigned short blocks_[4] = {0, 0, 0, 0};
    unsigned short id_ = 0;
    unsigned short index_ = 0;
    unsigned short length_ = 0;
};

class IPSEncoder : public Encoder
{
public:
    IPSEncoder(const PS::Category &category, const PS::MemType &memType);

    void setParameterSetNumber(const unsigned short &number) { psNumber_ = number; }
    // Keeps the first four levels; missing ones are 0.
    void setBlockNumber(const BlockNumber &blocks);
    void setParameterID(const unsigned short &id) { id_ = id; }
    void setDataIndex(const unsigned short &index) { index_ = index; }
    void setData(const QVector<unsigned int> &values) { data_ = values; }
    void setData(const unsigned int &value) { data_ = {value}; }

    void encodeBody(QByteArray &msg) override;

private:
    PS::Category cat_;
    PS::MemType mem_;
    unsigned short psNumber_ = 0;
    BlockNumber blocks_ = BlockNumber(4, 0);
    unsigned short id_ = 0;
    unsigned short index_ = 0;
    QVector<unsigned int> data_;
};

class IPSDecoder : public Decoder
{
public:
    // Offset of the first value; the bytes before it echo the request.
    static constexpr int ValueOffset = 24;

    IPSDecoder();

    // Binds the decoder to a request: only a reply that echoes it passes.
    void setIPRInfo(QByteArray &ipr);
    void clearIPRInfo() { ipr_.clear(); }

    void checkMsgBody(const QByteArray &msg) override;
    void decodeMsg(const QByteArray &msg) override;

    const QVector<unsigned int> &getData() const { return data_; }
    int getCategory() const { return category_; }
    unsigned int getParameterID() const { return id_; }
    unsigned int getDataIndex() const { return index_; }
    unsigned int getDataLength() const { return length_; }

private:
    int category_ = PS::NO_CATEGORY;
    unsigned int id_ = 0;
    unsigned int index_ = 0;
    unsigned int length_ = 0;
    QVector<unsigned int> data_;
    QByteArray ipr_;
};

} // namespace nuv::lodge::sysex
