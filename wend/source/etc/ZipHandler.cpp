#include "ZipHandler.h"
#include "FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <unzip.h>

#include <atomic>

namespace nuv::lodge::etc {

namespace {

std::atomic<quint64> inflated {0};
std::atomic<quint64> recordsRead {0};

// minizip's own look-up finds no name this long or longer.
constexpr int NameLimit = 256;

// A name as minizip compares it: up to a NUL, ASCII letters folded; empty when no name of
// that length is ever found.
QByteArray foldedName(const char *name, int size)
{
    QByteArray folded(name, int(qstrnlen(name, uint(size))));
    if (folded.size() >= NameLimit)
        return QByteArray();
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

} // namespace

ZipArchive::ZipArchive(const QString &archivePath)
    : m_unzip(unzOpen(QFile::encodeName(QFileInfo(archivePath).absoluteFilePath()).constData()))
{
    if (!m_unzip)
        return;
    // One walk; a record that cannot be read ends it, as it would end minizip's own.
    char name[ZipHandler::NameBufferSize];
    for (int r = unzGoToFirstFile(m_unzip); r == UNZ_OK; r = unzGoToNextFile(m_unzip)) {
        ++recordsRead;
        unz_file_info info;
        unz64_file_pos position;
        if (unzGetCurrentFileInfo(m_unzip, &info, name, sizeof name, nullptr, 0, nullptr, 0)
                    != UNZ_OK
            || unzGetFilePos64(m_unzip, &position) != UNZ_OK)
            break;
        const QByteArray key = foldedName(name, int(qMin<uLong>(info.size_filename, sizeof name)));
        if (!key.isEmpty() && !m_records.contains(key))
            m_records.insert(key, {position.pos_in_zip_directory, position.num_of_file});
    }
}

ZipArchive::~ZipArchive()
{
    if (m_unzip)
        unzClose(m_unzip);
}

bool ZipArchive::locate(const QString &memberName)
{
    const QByteArray encoded = QFile::encodeName(memberName);
    const QByteArray key = foldedName(encoded.constData(), encoded.size());
    if (!m_unzip || key.isEmpty())
        return false;
    const auto found = m_records.constFind(key);
    if (found == m_records.cend())
        return false;
    ++recordsRead;
    const unz64_file_pos position {found->first, found->second};
    return unzGoToFilePos64(m_unzip, &position) == UNZ_OK;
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
    ZipArchive archive(archivePath);
    return archive.locate(memberName) ? unzipCurrent(archive.handle(), outputPath, limit)
                                      : Error::Read;
}

ZipHandler::Error::T ZipHandler::unzipOne(const QString &archivePath, const QString &memberName,
                                          QByteArray &data, unsigned long limit)
{
    ZipArchive archive(archivePath);
    return archive.locate(memberName) && unzipCurrent(archive.handle(), data, limit) ? Error::None
                                                                                     : Error::Read;
}

} // namespace nuv::lodge::etc
