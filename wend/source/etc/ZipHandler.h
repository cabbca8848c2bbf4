#pragma once

#include <QByteArray>
#include <QString>

struct unz_file_info_s;

namespace nuv::lodge::etc {

// Extraction of single zip archive members, into memory or a named file. Stateless:
// every call opens and closes its own archive handle.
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

    // Far above any user-data file; a member declaring more is refused unread, so a
    // forged size never decides how much memory is taken.
    static constexpr unsigned long MaxMemberSize = 64ul * 1024ul * 1024ul;
    static constexpr int NameBufferSize = 600;

    static bool getCurrentUnzipInfo(void *unzip, unz_file_info_s &info, QString &name);
    static bool unzipCurrent(void *unzip, QByteArray &data);
    static Error::T unzipCurrent(void *unzip, const QString &outputPath);
    static Error::T unzipOne(const QString &archivePath, const QString &memberName,
                             const QString &outputPath);
    static Error::T unzipOne(const QString &archivePath, const QString &memberName,
                             QByteArray &data);

    // Opens the archive at the absolute form of the path; null when it cannot.
    static void *openArchive(const QString &archivePath);
    // Makes the member current, ASCII letter case ignored.
    static bool locate(void *unzip, const QString &memberName);
};

} // namespace nuv::lodge::etc
