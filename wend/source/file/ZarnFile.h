#pragma once

#include "AbstractFile.h"

#include "PsTypes.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <QVector>

namespace nuv::lodge::file {

namespace PS = nuv::lodge::sysex::PS;

// One body of a keyboard data file: the bytes of one parameter set.
struct ZarnFileBody
{
    PS::Category category = PS::NO_CATEGORY;
    QByteArray data;
};

// The keyboard's data-file family: a 16-byte common header (file id, header format
// id, CRC-32 of the data), a data header and the bodies. Numbers are unsigned 32-bit
// little-endian.
class ZarnFile : public AbstractFile
{
public:
    virtual void setDataList(const QList<ZarnFileBody> &bodies) = 0;
    virtual QList<ZarnFileBody> dataList() const = 0;
    virtual int headerFormatId() const = 0;
    // The three letters of the file id.
    virtual QString extension() const = 0;
    virtual PS::Category versionPsCategory() const = 0;
    virtual QVariant fileVersion() const;
    virtual void setFileVersion(uint version);

    void initialize() override;
    bool verifyData() override;

    QByteArray makeFileId() const;
    QByteArray makeCommonHeader(const QByteArray &data) const;
    uint crc32(const QByteArray &bytes) const;
    // The CRC-32 of bytes that follow those whose CRC-32 is crc.
    uint crc32(uint crc, const char *data, qint64 size) const;
    QByteArray extractFileId(const QByteArray &image) const;
    uint extractHeaderFormatId(const QByteArray &image) const;
    uint extractCrc32(const QByteArray &image) const;
    uint byteArrayToUnsigned(const QByteArray &bytes) const;
    // A data version 3 file is taken by a version 4 model and stamped 4.
    Error::E convertVersion();

protected:
    uint m_fileVersion = 0;
};

// The pairs in the order of ids; each pair is taken at most once, and pairs whose id
// is not asked for are left out.
template<typename Id>
QList<QPair<Id, ZarnFileBody>> orderDataListByIds(const QList<QPair<Id, ZarnFileBody>> &pairs,
                                                  const QList<Id> &ids)
{
    QList<QPair<Id, ZarnFileBody>> result;
    QVector<bool> taken(pairs.size(), false);
    for (const Id &id : ids) {
        for (int i = 0; i < pairs.size(); ++i) {
            if (!taken[i] && pairs[i].first == id) {
                taken[i] = true;
                result.append(pairs[i]);
                break;
            }
        }
    }
    return result;
}

// One body of a single parameter-set category; header 28 bytes.
class Zarn0File : public ZarnFile
{
public:
    virtual bool isMultiBody() const { return false; }
    virtual PS::Category psCategory() const = 0;

    int headerFormatId() const override { return 0; }
    PS::Category versionPsCategory() const override { return psCategory(); }
    int headerSize() const override { return 28; }
    Error::E load(const QByteArray &image) override;
    Error::E save(QByteArray &image) const override;
    void setDataList(const QList<ZarnFileBody> &bodies) override;
    QList<ZarnFileBody> dataList() const override;

    uint extractFileVersion(const QByteArray &image) const;
    uint extractPsCategory(const QByteArray &image) const;
    uint extractDataSize(const QByteArray &image) const;
    QByteArray makeDataHeader() const;
};

// Several bodies of different parameter-set categories.
class Zarn1File : public ZarnFile
{
public:
    virtual bool isMultiBody() const { return true; }
    virtual QList<PS::Category> psCategoryList() const = 0;

    int headerFormatId() const override { return 1; }
    int headerSize() const override;
    Error::E load(const QByteArray &image) override;
    Error::E save(QByteArray &image) const override;
    void setDataList(const QList<ZarnFileBody> &bodies) override;
    QList<ZarnFileBody> dataList() const override;

    uint extractFileVersion(const QByteArray &image) const;
    uint extractDataCount(const QByteArray &image) const;
    uint extractPsCategory(const QByteArray &image, uint index) const;
    uint extractDataSize(const QByteArray &image, uint index) const;
    QByteArray makeDataHeader() const;
    QByteArray concatData() const;

protected:
    QList<ZarnFileBody> m_bodies;

private:
    // The bodies as written: the held ones, then an empty body for every category of
    // the list that none of them covers, so the data count always names what follows.
    QList<ZarnFileBody> bodiesToWrite() const;
};

class ZarnLayerToneDataFile : public Zarn1File
{
public:
    QString typeName() const override { return QStringLiteral("Hex Layer Tone File"); }
    QString extension() const override { return QStringLiteral("ZLT"); }
    QList<PS::Category> psCategoryList() const override { return {PS::TONE, PS::LAYERTONE}; }
    PS::Category versionPsCategory() const override { return PS::LAYERTONE; }
};

class ZarnMelodyDataFile : public Zarn0File
{
public:
    QString typeName() const override { return QStringLiteral("Melody tone File"); }
    QString extension() const override { return QStringLiteral("ZTN"); }
    PS::Category psCategory() const override { return PS::TONE; }
};

class ZarnDrumDataFile : public Zarn1File
{
public:
    QString typeName() const override { return QStringLiteral("Drum Tone File"); }
    QString extension() const override { return QStringLiteral("ZDR"); }
    QList<PS::Category> psCategoryList() const override { return {PS::TONE, PS::DRUM}; }
    PS::Category versionPsCategory() const override { return PS::DRUM; }
};

class ZarnPerformanceDataFile : public Zarn0File
{
public:
    QString typeName() const override { return QStringLiteral("Stage Setting File"); }
    QString extension() const override { return QStringLiteral("ZPF"); }
    PS::Category psCategory() const override { return PS::PATCH; }
};

class ZarnPhraseDataFile : public Zarn0File
{
public:
    QString typeName() const override { return QStringLiteral("Phrase File"); }
    QString extension() const override { return QStringLiteral("ZPH"); }
    PS::Category psCategory() const override { return PS::PHRASEDIR; }
};

class ZarnSongDataFile : public Zarn0File
{
public:
    QString typeName() const override { return QStringLiteral("Song Sequencer File"); }
    QString extension() const override { return QStringLiteral("ZSQ"); }
    PS::Category psCategory() const override { return PS::SONGDIR; }
};

class ZarnArpeggioDataFile : public Zarn0File
{
public:
    QString typeName() const override { return QStringLiteral("Arpeggio File"); }
    QString extension() const override { return QStringLiteral("ZAR"); }
    PS::Category psCategory() const override { return PS::ARPEGGIODIR; }
};

class ZarnSettingDataFile : public Zarn0File
{
public:
    QString typeName() const override { return QStringLiteral("Setting File"); }
    QString extension() const override { return QStringLiteral("ZST"); }
    PS::Category psCategory() const override { return PS::SPEC; }
};

} // namespace nuv::lodge::file
