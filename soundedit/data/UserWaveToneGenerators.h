/*
 * Declares the writers for melody, stereo melody, drum and hex-layer tone files on top of one
 * shared base. Each answers the base's questions about its format: the file identifier and
 * extension, the categories in file order, and how references between them are renumbered. The
 * drum and layer writers also override how the sets below the tone are loaded. Only the drum
 * writer carries state of its own, a base drum that has to be set before it can be written out.
 */
#pragma once

#include "UserWaveToneGenerator.h"

namespace nuv::velk::data {

// Melody tone file (".ztn"): TONE, MELODY, SPLIT, WAVEPARAM.
class UserWaveZtnGenerator : public UserWaveToneGenerator
{
public:
    void setCategoryList() override;
    QByteArray getExtID() override { return QByteArrayLiteral("ZTNF"); }
    QString getFileExt() override { return QStringLiteral(".ztn"); }
    unsigned int getTimbreUserTopNumber() override;
    void rewritePsNumber(ContainerList &list, const Category &category) override;
};

// A stereo melody tone is written exactly as a mono one; its strategy and layout make
// it stereo.
class UserWaveStereoZtnGenerator : public UserWaveToneGenerator
{
public:
    void setCategoryList() override;
    // Identifier and extension equal those of the mono writer, so neither tells a stereo tone from
    // a mono one.
    QByteArray getExtID() override { return QByteArrayLiteral("ZTNF"); }
    QString getFileExt() override { return QStringLiteral(".ztn"); }
    unsigned int getTimbreUserTopNumber() override;
    void rewritePsNumber(ContainerList &list, const Category &category) override;
};

// Drum tone file (".zdr"): TONE, DRUM, INST, WAVEPARAM; the base drum image follows the
// body.
class UserWaveZdrGenerator : public UserWaveToneGenerator
{
public:
    ~UserWaveZdrGenerator() override;
    void setCategoryList() override;
    QByteArray getExtID() override { return QByteArrayLiteral("ZDRF"); }
    QString getFileExt() override { return QStringLiteral(".zdr"); }
    unsigned int getTimbreUserTopNumber() override;
    void rewritePsNumber(ContainerList &list, const Category &category) override;
    // Call this before outputExtendData, which reads the container stored here.
    void setExtendData(const ContainerPtr &container) override;
    // Overridden with an empty body, so the container passed in stays unchanged.
    void setUINumber(ContainerPtr &container) override;
    void outputExtendData(QIODevice &file) override;
    void loadSplitLayer(ContainerList &list, unsigned long &index,
                        const nuv::lodge::sysex::PS::MemType &memType) override;
    // Appends to both list and used, and only for a wave that is in names and not yet in used.
    void getWave(const unsigned long &index, const QStringList &names, ContainerList &list,
                 QStringList &used) override;
    void setSplitList(const nuv::lodge::sysex::PS::MemType &memType) override;

protected:
    // Follows from the stored container alone, so there is no separate flag to keep in step with
    // it.
    bool hasExtendData() const override { return !m_baseDrum.isNull(); }

private:
    ContainerPtr m_baseDrum;
};

// Hex-layer tone file (".zlt"): TONE, LAYERTONE, SPLIT, WAVEPARAM.
class UserWaveZltGenerator : public UserWaveToneGenerator
{
public:
    void setCategoryList() override;
    QByteArray getExtID() override { return QByteArrayLiteral("ZLTF"); }
    QString getFileExt() override { return QStringLiteral(".zlt"); }
    unsigned int getTimbreUserTopNumber() override;
    void rewritePsNumber(ContainerList &list, const Category &category) override;
    // Skips layers that are switched off, so it can yield fewer than six references.
    void loadSplitLayer(ContainerList &list, unsigned long &index,
                        const nuv::lodge::sysex::PS::MemType &memType) override;
    void setSplitList(const nuv::lodge::sysex::PS::MemType &memType) override;
};

} // namespace nuv::velk::data
