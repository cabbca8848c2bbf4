#include "ZipHandler.h"
#include "FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <unzip.h>

#include <atomic>

namespace nuv::lodge::etc {

namespace {

// minizip's case-insensitive comparison; 0 would mean case-sensitive on this platform.
constexpr int IgnoreCase = 2;

std::atomic<quint64> inflated {0};
std::atomic<quint64> recordsRead {0};

} // namespace

void *ZipHandler::openArchive(const QString &archivePath)
{
    return unzOpen(QFile::encodeName(QFileInfo(archivePath).absoluteFilePath()).constData());
}

bool ZipHandler::locate(void *unzip, const QString &memberName)
{
    if (memberName.isEmpty())
        return false;
    const bool found
            = unzLocateFile(unzip, QFile::encodeName(memberName).constData(), IgnoreCase) == UNZ_OK;
    // minizip walks the directory from its first record to the match, or to its end.
    unz64_file_pos position = {};
    unz_global_info64 global = {};
    if (found && unzGetFilePos64(unzip, &position) == UNZ_OK)
        recordsRead += position.num_of_file + 1;
    else if (!found && unzGetGlobalInfo64(unzip, &global) == UNZ_OK)
        recordsRead += global.number_entry;
    return found;
}

bool ZipHandler::getCurrentUnzipInfo(void *unzip, unz_file_info_s &info, QString &name)
{
    char buffer[NameBufferSize] = {};
    if (unzGetCurrentFileInfo(unzip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0)
        != UNZ_OK)
        return false;
    // A name that does not fit would be read cut short; such members are refused.
    if (info.size_filename >= sizeof buffer)
        return false;
    name = QString::fromUtf8(buffer, int(info.size_filename));
    return true;
}

namespace {

// Inflates the current member chunk by chunk, handing each chunk to `take`; the archive's
// announced size only refuses early and is checked against what came. False when the
// member is announced or runs above `limit` or what is left of `budget` (given), ends
// short of or beyond its announced size, fails its CRC, or `take` refuses a chunk.
template<typename Take>
bool readCurrent(void *unzip, unsigned long limit, ZipHandler::Budget *budget, Take take)
{
    unz_file_info info;
    QString name;
    if (!ZipHandler::getCurrentUnzipInfo(unzip, info, name) || info.uncompressed_size > limit)
        return false;
    if (budget && info.uncompressed_size > budget->left) {
        budget->exceeded = true;
        return false;
    }
    if (unzOpenCurrentFile(unzip) != UNZ_OK)
        return false;
    QByteArray chunk(ZipHandler::ReadChunkSize, Qt::Uninitialized);
    unsigned long total = 0;
    bool ok = true;
    for (;;) {
        const int read = unzReadCurrentFile(unzip, chunk.data(), unsigned(chunk.size()));
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        inflated += quint64(read);
        if (budget) {
            if (quint64(read) > budget->left) {
                budget->left = 0;
                budget->exceeded = true;
                ok = false;
                break;
            }
            budget->left -= quint64(read);
        }
        if (static_cast<unsigned long>(read) > limit - total || !take(chunk.constData(), read)) {
            ok = false;
            break;
        }
        total += static_cast<unsigned long>(read);
    }
    // Closing checks the CRC once the announced size was read whole.
    const bool closed = unzCloseCurrentFile(unzip) == UNZ_OK;
    return ok && closed && total == info.uncompressed_size;
}

} // namespace

bool ZipHandler::unzipCurrent(void *unzip, QByteArray &data, unsigned long limit)
{
    QByteArray buffer;
    if (!readCurrent(unzip, limit, nullptr, [&](const char *chunk, int size) {
            buffer.append(chunk, size);
            return true;
        }))
        return false;
    data = buffer;
    return true;
}

qint64 ZipHandler::measureCurrent(void *unzip, unsigned long limit, Budget *budget)
{
    qint64 size = 0;
    if (!readCurrent(unzip, limit, budget, [&](const char *, int read) {
            size += read;
            return true;
        }))
        return -1;
    return size;
}

bool ZipHandler::storedRange(void *unzip, quint64 &offset, quint64 &size)
{
    unz_file_info info;
    QString name;
    if (!getCurrentUnzipInfo(unzip, info, name))
        return false;
    // Opened raw, the member's local header is read and checked against its central
    // record, and no inflate is set up.
    if (unzOpenCurrentFile2(unzip, nullptr, nullptr, 1) != UNZ_OK)
        return false;
    offset = unzGetCurrentFileZStreamPos64(unzip);
    size = info.compressed_size;
    return unzCloseCurrentFile(unzip) == UNZ_OK;
}

quint64 ZipHandler::inflatedBytes()
{
    return inflated;
}

quint64 ZipHandler::centralRecordsRead()
{
    return recordsRead;
}

ZipHandler::Error::T ZipHandler::unzipCurrent(void *unzip, const QString &outputPath,
                                              unsigned long limit)
{
    QByteArray data;
    if (!unzipCurrent(unzip, data, limit))
        return Error::Read;
    return FileReplacement::save(outputPath, data) ? Error::None : Error::Write;
}

ZipHandler::Error::T ZipHandler::unzipOne(const QString &archivePath, const QString &memberName,
                                          const QString &outputPath, unsigned long limit)
{
    void *unzip = openArchive(archivePath);
    if (!unzip)
        return Error::Read;
    const Error::T result
            = locate(unzip, memberName) ? unzipCurrent(unzip, outputPath, limit) : Error::Read;
    if (unzClose(unzip) != UNZ_OK)
        return Error::Read;
    return result;
}

ZipHandler::Error::T ZipHandler::unzipOne(const QString &archivePath, const QString &memberName,
                                          QByteArray &data, unsigned long limit)
{
    void *unzip = openArchive(archivePath);
    if (!unzip)
        return Error::Read;
    const Error::T result = locate(unzip, memberName) && unzipCurrent(unzip, data, limit)
            ? Error::None
            : Error::Read;
    if (unzClose(unzip) != UNZ_OK)
        return Error::Read;
    return result;
}

} // namespace nuv::lodge::etc
