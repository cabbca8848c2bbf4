#pragma once

#include "ZarnFile.h"

#include <QStringList>

#include <functional>

namespace nuv::lodge::file {

// A user tone file (".ztn", ".zdr", ".zlt") read back: its parameter-set records, its
// wave samples unscrambled and without their digests, the extend data after the
// CRC-covered body and the wave-name list. load() never throws: 3 for a malformed
// file, 6 for a file id whose lead byte is not 1.
class HvkFile : public ZarnFile
{
public:
    static constexpr uint DefaultFileVersion = 2;

    // MELODY, DRUM or LAYERTONE; null for any other category.
    static QSharedPointer<HvkFile> create(const PS::Category &category);

    HvkFile();

    void initialize() override;
    Error::E load(const QByteArray &file) override;
    Error::E save(QByteArray &out) const override;
    bool verifyData() override;
    void setDataList(const QList<ZarnFileBody> &bodies) override;
    QList<ZarnFileBody> dataList() const override;
    int headerFormatId() const override { return 1; }
    virtual PS::Category psCategory() const = 0;
    PS::Category versionPsCategory() const override { return psCategory(); }

    virtual QStringList waveNames() const;
    virtual QList<ZarnFileBody> extendData() const;
    virtual QList<PS::Category> categoryList() const = 0;
    virtual bool hasMultipleData() const { return true; }
    virtual uint dataHeaderSize(uint count) const { return 8 * count + 8; }
    virtual QByteArray concatData() const;
    virtual QByteArray makeDataHeader() const;
    virtual void loadExtendData(const QByteArray &file, int offset);

    using ZarnFile::makeFileId;
    QByteArray makeFileId(const QByteArray &modelId) const;
    QByteArray makeFileId476() const { return makeFileId("K26"); }
    QByteArray makeFileId477() const { return makeFileId("K48"); }
    uint extractFileVersion(const QByteArray &file) const;
    uint extractDataNum(const QByteArray &file) const;
    uint extractPsCategory(const QByteArray &file, unsigned long i) const;
    uint extractDataSize(const QByteArray &file, unsigned long i) const;
    QByteArray decrypt_wave(const QByteArray &record) const;
    void setWaveNames(const QByteArray &text);

private:
    // Copies n bytes at a file offset into to; false when they cannot be read.
    using ReadAt = std::function<bool(qint64 at, char *to, qint64 n)>;
    Error::E parse(qint64 size, const ReadAt &readAt);

protected:
    // Reads each record straight into its own buffer: no image of the whole file.
    Error::E loadFromDevice(QIODevice *device, qint64 size) override;

    QList<ZarnFileBody> m_extendData;
    QList<ZarnFileBody> m_dataList;
    QStringList m_waveNames;
};

class HvkMelodyFile : public HvkFile
{
public:
    QString typeName() const override { return QStringLiteral("Melody Tone File"); }
    QString extension() const override { return QStringLiteral("ZTN"); }
    PS::Category psCategory() const override { return PS::MELODY; }
    QList<PS::Category> categoryList() const override { return {PS::TONE, PS::MELODY}; }
};

// The base drum parameter set comes first in the extend data.
class HvkDrumFile : public HvkFile
{
public:
    QString typeName() const override { return QStringLiteral("Drum Tone File"); }
    QString extension() const override { return QStringLiteral("ZDR"); }
    PS::Category psCategory() const override { return PS::DRUM; }
    QList<PS::Category> categoryList() const override { return {PS::TONE, PS::DRUM}; }
    void loadExtendData(const QByteArray &file, int offset) override;
    void set_base_drum_parameters(const QByteArray &file, int &offset);
};

class HvkLayerToneFile : public HvkFile
{
public:
    QString typeName() const override { return QStringLiteral("HexLayer Tone File"); }
    QString extension() const override { return QStringLiteral("ZLT"); }
    PS::Category psCategory() const override { return PS::LAYERTONE; }
    QList<PS::Category> categoryList() const override { return {PS::TONE, PS::LAYERTONE}; }
};

} // namespace nuv::lodge::file
