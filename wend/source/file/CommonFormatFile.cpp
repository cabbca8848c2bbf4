#include "CommonFormatFile.h"

#include "KeyboardInfo.h"
#include "LittleEndian.h"

namespace nuv::lodge::file {

namespace {
constexpr int HeaderSize = 276;
constexpr int BlockCount = 64;
constexpr int ModelNameSize = 8;
} // namespace

bool CommonFormatFile::verifySpecificData()
{
    return m_dataId == dataId();
}

void CommonFormatFile::initialize()
{
    const data::KeyboardInfo *model = data::KeyboardInfo::sm_nowKeyboard;
    m_dataId = dataId();
    // The field is 8 characters wide; shorter model names are blank-padded.
    m_modelName = (model ? model->modelName() : QString()).leftJustified(ModelNameSize, ' ', true);
    for (int i = 0; i < BlockCount; ++i)
        m_dataBlockSizes.append(0);
    m_dataType = model ? uint(model->getDataVersion(dataCategory())) : 0;
}

AbstractFile::Error::E CommonFormatFile::load(const QByteArray &image)
{
    if (image.size() < HeaderSize + 1)
        return Error::FormatError;
    m_dataId = getDataId(image);
    m_modelName = getModelName(image);
    const uint size = getDataSize(image);
    m_dataType = getDataType(image);
    m_dataBlockSizes = getDataBlockSizes(image);
    if (qint64(size) != qint64(image.size()) - HeaderSize)
        return Error::FormatError;
    setBody(image.mid(HeaderSize, int(size)));
    return Error::NoError;
}

AbstractFile::Error::E CommonFormatFile::save(QByteArray &image) const
{
    const QByteArray data = body();
    image.clear();
    image.append(m_dataId.toLatin1());
    image.append(m_modelName.toLatin1());
    appendUnsigned(image, uint(data.size()));
    appendUnsigned(image, changeEndian(m_dataType));
    for (unsigned int size : m_dataBlockSizes)
        appendUnsigned(image, size);
    image.append(data);
    return Error::NoError;
}

bool CommonFormatFile::verifyData()
{
    if (m_modelName.size() != ModelNameSize)
        return false;
    if (m_body.size() != body().size())
        return false;
    return verifySpecificData();
}

void CommonFormatFile::setDataBlockSizes(const QList<unsigned int> &sizes)
{
    m_dataBlockSizes = sizes;
    while (m_dataBlockSizes.size() < BlockCount)
        m_dataBlockSizes.append(0);
}

QString CommonFormatFile::getDataId(const QByteArray &image) const
{
    return getString(image, 0, 4);
}

QString CommonFormatFile::getModelName(const QByteArray &image) const
{
    return getString(image, 4, ModelNameSize);
}

uint CommonFormatFile::getDataSize(const QByteArray &image) const
{
    return getUnsigned(image, 12);
}

uint CommonFormatFile::getDataType(const QByteArray &image) const
{
    return changeEndian(getUnsigned(image, 16));
}

QList<unsigned int> CommonFormatFile::getDataBlockSizes(const QByteArray &image) const
{
    QList<unsigned int> sizes;
    for (int i = 0; i < BlockCount; ++i)
        sizes.append(getUnsigned(image, uint(20 + 4 * i)));
    return sizes;
}

QString CommonFormatFile::getString(const QByteArray &image, uint first, uint count) const
{
    // The sized form: the array form would stop at the first zero byte.
    const QByteArray field = image.mid(int(first), int(count));
    return QString::fromLatin1(field.constData(), field.size());
}

uint CommonFormatFile::getUnsigned(const QByteArray &image, uint position) const
{
    return readUnsigned(image, int(position));
}

uint CommonFormatFile::changeEndian(uint value)
{
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00)
            | (value >> 24);
}

} // namespace nuv::lodge::file
