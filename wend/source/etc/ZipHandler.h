#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>

struct unz_file_info_s;

namespace nuv::lodge::etc {

// Extraction of single zip archive members, into memory or a named file, from an archive
// opened with ZipArchive; unzipOne opens one for a single member.
class ZipHandler
{
public:
    struct Error
    {
        enum T {
            None = 0,
            // The archive cannot be opened, the member is missing or cannot be read whole.
            Read = 2,
            // The output cannot be written.
            Write = 3,
        };
    };

    // Far above any user-data file; a member declaring more is refused unread, and none
    // is ever read past it.
    static constexpr unsigned long MaxMemberSize = 64ul * 1024ul * 1024ul;
    static constexpr int NameBufferSize = 600;
    // What the inflate gives at a time: the most a read takes beyond the data it found.
    static constexpr int ReadChunkSize = 64 * 1024;

    // What the reads of several members may still inflate in all: every byte the inflate
    // gives is taken from it, refused member or not.
    struct Budget
    {
        quint64 left = 0;
        // Set once a member announced or running above what was left is refused.
        bool exceeded = false;
    };

    static bool getCurrentUnzipInfo(void *unzip, unz_file_info_s &info, QString &name);
    // The current member whole. The size the archive announces allocates nothing: the
    // buffer grows with the data the inflate gives, never past `limit` (the package cap
    // of the member's kind). A member announced above `limit`, one whose data runs past
    // it or ends anywhere but at its announced size, or one failing its CRC is refused.
    static bool unzipCurrent(void *unzip, QByteArray &data, unsigned long limit = MaxMemberSize);
    static Error::T unzipCurrent(void *unzip, const QString &outputPath,
                                 unsigned long limit = MaxMemberSize);
    // The current member's size as read: inflated through one chunk and counted, kept
    // nowhere, refused as unzipCurrent refuses and past what is left of `budget` (given).
    // -1 when refused.
    static qint64 measureCurrent(void *unzip, unsigned long limit = MaxMemberSize,
                                 Budget *budget = nullptr);
    // Where the current member's stored data lies in the archive file, from its local
    // header: nothing is inflated. False when that header cannot be read.
    static bool storedRange(void *unzip, quint64 &offset, quint64 &size);
    // Bytes the inflate has given to every read of this process, refused ones included:
    // what reading has cost.
    static quint64 inflatedBytes();
    // Central-directory records the archives of this process have read, to index their
    // names and to find members: what finding members by name has cost.
    static quint64 centralRecordsRead();
    static Error::T unzipOne(const QString &archivePath, const QString &memberName,
                             const QString &outputPath, unsigned long limit = MaxMemberSize);
    static Error::T unzipOne(const QString &archivePath, const QString &memberName,
                             QByteArray &data, unsigned long limit = MaxMemberSize);
};

// One archive opened once, its central directory read once into an index by name: a
// look-up reads one record, whatever the number of records. One thread at a time.
class ZipArchive
{
public:
    // Opens the archive at the absolute form of the path.
    explicit ZipArchive(const QString &archivePath);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Null when the archive cannot be opened; else the handle ZipHandler reads the current
    // member of.
    void *handle() const { return m_unzip; }
    // Makes the member current, ASCII letter case ignored; of records sharing a name, the
    // first.
    bool locate(const QString &memberName);

private:
    void *m_unzip = nullptr;
    // Folded name: the record's place in the central directory.
    QHash<QByteArray, QPair<quint64, quint64>> m_records;
};

} // namespace nuv::lodge::etc
