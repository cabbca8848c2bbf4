#include "IndividualParameterMessage.h"

#include "ParameterAttrib.h"

#include <iterator>

namespace nuv::lodge::sysex {

unsigned int parameterTableLength(int category)
{
    switch (category) {
    case PS::SYSTEM:
        return unsigned(std::size(PsSystemParameterAttribTable));
    case PS::SETUP:
        return unsigned(std::size(PsSetupParameterAttribTable));
    case PS::PATCH:
        return unsigned(std::size(PsPatchParameterAttribTable));
    case PS::TONE:
        return unsigned(std::size(PsToneParameterAttribTable));
    case PS::PIANO:
        return unsigned(std::size(PsPianoParameterAttribTable));
    case PS::MELODY:
        return unsigned(std::size(PsMelodyParameterAttribTable));
    case PS::DRUM:
        return unsigned(std::size(PsDrumParameterAttribTable));
    case PS::WYPIANO:
        return unsigned(std::size(PsWYPianoParameterAttribTable));
    case PS::WYMELODY:
        return unsigned(std::size(PsWYMelodyParameterAttribTable));
    case PS::LAYERTONE:
        return unsigned(std::size(PsLayerToneParameterAttribTable));
    case PS::VERSATILE:
        return unsigned(std::size(PsVersatileParameterAttribTable));
    case PS::DRAWBAR:
        return unsigned(std::size(PsDrawbarParameterAttribTable));
    case PS::SPLIT:
        return unsigned(std::size(PsSplitParameterAttribTable));
    case PS::INST:
        return unsigned(std::size(PsInstParameterAttribTable));
    case PS::WAVEPARAM:
        return unsigned(std::size(PsWaveParamParameterAttribTable));
    case PS::WAVEDATA:
        return unsigned(std::size(PsWaveDataParameterAttribTable));
    case PS::DSP:
        return unsigned(std::size(PsDspParameterAttribTable));
    case PS::KEYSCANNER:
        return unsigned(std::size(PsKeyscannerParameterAttribTable));
    case PS::SCALETUNE:
        return unsigned(std::size(PsScaleTuneParameterAttribTable));
    case PS::STRETCHTUNE:
        return unsigned(std::size(PsStretchTuneParameterAttribTable));
    case PS::EXTTBL:
        return unsigned(std::size(PsExtTblParameterAttribTable));
    case PS::TABLE:
        return unsigned(std::size(PsTableParameterAttribTable));
    case PS::TONESTRETCHTUNE:
        return unsigned(std::size(PsToneStretchTuneParameterAttribTable));
    case PS::SMF:
        return unsigned(std::size(PsSMFParameterAttribTable));
    case PS::ARPEGGIODIR:
        return unsigned(std::size(PsArpeggioDirParameterAttribTable));
    case PS::PHRASEDIR:
        return unsigned(std::size(PsPhraseDirParameterAttribTable));
    case PS::SONGDIR:
        return unsigned(std::size(PsSongDirParameterAttribTable));
    case PS::LCDCONTROLLER:
        return unsigned(std::size(PsLcdControllerParameterAttribTable));
    case PS::SPEC:
        return unsigned(std::size(PsSpecParameterAttribTable));
    case PS::RESONATOR:
        return unsigned(std::size(PsResonatorParameterAttribTable));
    case PS::ARTICULATIONLFO:
        return unsigned(std::size(PsArticulationLfoParameterAttribTable));
    case PS::TONESETTING:
        return unsigned(std::size(PsToneSettingParameterAttribTable));
    case PS::DEVELOPMENT:
        return unsigned(std::size(PsDevelopmentParameterAttribTable));
    default:
        return 0;
    }
}

namespace {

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
    blocks_.resize(4);
}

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
    if (PS::isNamedCategory(category_) && id_ >= parameterTableLength(category_))
        throw msg_error(BadMessage);
    const unsigned char bits = valueBits(category_, id_);
    const int width = bit2byteLength(bits);
    if (msg.size() != ValueOffset + int(length_ + 1) * width + 1)
        throw msg_error(BadMessage);

    data_.clear();
    data_.reserve(int(length_) + 1);
    for (unsigned int i = 0; i <= length_; ++i)
        data_.append(decodeFrom7bit(bytes + ValueOffset + i * width, bits));
}

} // namespace nuv::lodge::sysex
