#pragma once

#include "AbstractFile.h"

#include <QList>

namespace nuv::lodge::data {
class DataCategory;
}

namespace nuv::lodge::file {

// A 276-byte header (data id, model name, data size, data type, 64 block sizes)
// followed by the body. The data type is the format's only big-endian number.
class CommonFormatFile : public AbstractFile
{
public:
    virtual bool verifySpecificData();
    virtual QString dataId() const = 0;
    virtual const data::DataCategory *dataCategory() const = 0;

    void initialize() override;
    Error::E load(const QByteArray &image) override;
    Error::E save(QByteArray &image) const override;
    bool verifyData() override;
    int headerSize() const override { return 276; }

    void setDataBlockSizes(const QList<unsigned int> &sizes);

    QString getDataId(const QByteArray &image) const;
    QString getModelName(const QByteArray &image) const;
    uint getDataSize(const QByteArray &image) const;
    uint getDataType(const QByteArray &image) const;
    QList<unsigned int> getDataBlockSizes(const QByteArray &image) const;
    QString getString(const QByteArray &image, uint first, uint count) const;
    uint getUnsigned(const QByteArray &image, uint position) const;

    static uint changeEndian(uint value);

protected:
    QString m_dataId;
    QString m_modelName;
    uint m_dataType = 0;
    QList<unsigned int> m_dataBlockSizes;
};

} // namespace nuv::lodge::file
