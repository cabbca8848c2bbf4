#pragma once

#include "AbstractFile.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>

#include <optional>

namespace nuv::lodge::file {

class CardFolder;

// One 32-byte record of the card's audio list.
class CardAudioInfo
{
public:
    struct Type
    {
        enum E : int { Recordable = 0, PlayOnly428 = 1, PlayOnly441 = 2 };
    };

    static constexpr int recordSize = 32;

    QString name;
    QString extension;
    QString displayName;
    int type = 0;
    qint32 dataSize = 0;
    qint32 playTime = 0;
    // The 32 bytes the record was read from, empty for a record made here. The texts
    // are read as UTF-8 but written as Latin-1, so only these bytes give back what the
    // keyboard wrote (its recording titles in its own 8-bit characters).
    QByteArray readBytes;

    // False, record unchanged, unless exactly 32 bytes are given; no validation.
    bool fromByteArray(const QByteArray &bytes);
    // Empty when the record is not valid. A record whose fields still read as its read
    // bytes gives those bytes, so a rewrite of the list leaves untouched records alone.
    QByteArray toByteArray() const;
    // Also refuses a name or extension with a character no FAT short name holds, so a
    // record can never name a path outside the card's folder.
    bool verifyData() const;
    QString fileName() const;
    bool isPlayOnly() const { return type != Type::Recordable; }

    // The fields only: where a record was read from does not count.
    bool operator==(const CardAudioInfo &o) const
    {
        return name == o.name && extension == o.extension && displayName == o.displayName
            && type == o.type && dataSize == o.dataSize && playTime == o.playTime;
    }
};

// The record that closes the list; in one format it carries the number of
// recordable files.
class CardAudioInfoSentinel
{
public:
    enum Format : int { WithRecordableCount = 0, Plain = 255 };

    CardAudioInfoSentinel() = default;
    CardAudioInfoSentinel(Format format, unsigned int count);
    explicit CardAudioInfoSentinel(const QByteArray &bytes);

    void setFormat(Format format, unsigned int count);
    Format format() const { return m_format; }
    unsigned int recordableFileCount() const { return m_recordableFileCount; }

    QByteArray data() const;
    bool match(const QByteArray &bytes) const;

    static Format getFormat(const QByteArray &bytes);
    static unsigned int getRecordableFileCount(const QByteArray &bytes);
    static const QByteArray &sentinel073();
    static bool isSentinelData(const QByteArray &bytes);

private:
    Format m_format = Plain;
    unsigned int m_recordableFileCount = 0;
};

// "KAVROWAV.DIR": the keyboard's list of the audio files in the card's MUSICDAT
// directory. Recordable files come from the keyboard's recorder, play-only files from
// this program. Rows of the card lists count one kind only, so most operations come
// in a global-index and a per-kind form.
class CardAudioControlFile : public AbstractFile
{
public:
    static QString controlFileName() { return QStringLiteral("KAVROWAV.DIR"); }

    void initialize() override;
    Error::E load(const QByteArray &image) override;
    Error::E save(QByteArray &image) const override;
    bool verifyData() override;

    // A control file that is a symbolic link is refused with the usual read or write
    // error: following it would read, replace or unprotect a file outside the card.
    using AbstractFile::loadFromFile;
    using AbstractFile::saveToFile;
    Error::E loadFromFile(const QString &path);
    Error::E saveToFile(const QString &path) const;
    // The file on the card is protected except while it is rewritten.
    Error::E saveToFileWithPermissionControl(const QString &path) const;
    // The same for the control file of a card folder held open, read and replaced
    // through it. `listed`, when given, tells whether the card's file is this list now: a
    // save whose folder sync failed after the rename is a write error that did land.
    Error::E loadFromFolder(const CardFolder &folder);
    Error::E saveToFolderWithPermissionControl(const CardFolder &folder,
                                               bool *listed = nullptr) const;

    // The record's file directly inside the folder; empty when the record's name would
    // lead anywhere else. The file itself may be missing or a link: callers check.
    static QString recordFilePath(const QDir &dir, const CardAudioInfo &info);
    // The record's file name; empty when it would name anything but a file of the folder.
    static QString recordFileName(const CardAudioInfo &info);
    // A card folder that is a link, or none of the card's own (a file, another volume
    // mounted at its name): nothing is read, written or deleted through it. Every card
    // command that writes or deletes asks this first; a missing folder is not foreign.
    static bool isForeignCardFolder(const QDir &dir);
    // Writers (a card list's deletion, a copy to the card) hold this from loading the
    // card's file to saving it, so that one does not overwrite the other's change.
    static QMutex &updateMutex();

    void append(const CardAudioInfo &info);
    // Only play-only records are removed or replaced; recordable ones stay.
    void removeData(int globalIndex);
    void remove(int globalIndex) { removeData(globalIndex); }
    void removePlayOnlyData(int n);
    void replaceData(int globalIndex, const CardAudioInfo &info);
    void replacePlayOnlyData(int n, const CardAudioInfo &info);

    int getGlobalIndex(int n, bool recordable) const;
    int getGlobalIndexFromPlayOnlyDataIndex(int n) const { return getGlobalIndex(n, false); }
    int getGlobalIndexFromRecordableDataIndex(int n) const { return getGlobalIndex(n, true); }
    std::optional<CardAudioInfo> getData(int globalIndex) const;
    std::optional<CardAudioInfo> getPlayOnlyData(int n) const;
    std::optional<CardAudioInfo> getRecordableData(int n) const;

    // Exact, case-sensitive match of base name and suffix; directories are ignored.
    int searchIndexByFileName(const QString &path) const;
    // The first record read from the same 32 bytes as `info` was; -1 when there is none
    // or `info` was not read from a file. A record of another card under the same file
    // name differs in its bytes.
    int searchIndexByReadBytes(const CardAudioInfo &info) const;
    std::optional<CardAudioInfo> searchByFileName(const QString &path) const;

    // Removes the card file of a play-only record; the list itself is not changed. A
    // record file that is a symbolic link, or one in a foreign card folder, is neither
    // unprotected nor removed.
    bool deleteDataFile(const QDir &dir, int globalIndex);
    bool deleteDataFile(const CardFolder &folder, int globalIndex);
    bool deletePlayOnlyDataFile(const QDir &dir, int n);
    // Drops play-only records whose file is gone from the card; nothing in a folder that
    // is foreign or missing.
    void clearNoExistPlayOnlyFileInfos(const QDir &dir);
    void clearNoExistPlayOnlyFileInfos(const CardFolder &folder);

    // Trailing white space does not count.
    bool isExistSameDisplayName(const QString &text) const;
    // The text, or the text with "(2)", "(3)" ... when taken, never above 12 characters.
    QString getUniqueDisplayName(const QString &text) const;

    QList<CardAudioInfo> cardAudioInfos;
    CardAudioInfoSentinel sentinel;
};

} // namespace nuv::lodge::file

Q_DECLARE_METATYPE(nuv::lodge::file::CardAudioInfo)
