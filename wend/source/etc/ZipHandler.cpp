#include "ZipHandler.h"

#include <QFile>
#include <QFileInfo>

#include <unzip.h>

namespace nuv::lodge::etc {

namespace {

// minizip's case-insensitive comparison; 0 would mean case-sensitive on this platform.
constexpr int IgnoreCase = 2;

} // namespace

void *ZipHandler::openArchive(const QString &archivePath)
{
    return unzOpen(QFile::encodeName(QFileInfo(archivePath).absoluteFilePath()).constData());
}

bool ZipHandler::locate(void *unzip, const QString &memberName)
{
    if (memberName.isEmpty())
        return false;
    return unzLocateFile(unzip, QFile::encodeName(memberName).constData(), IgnoreCase) == UNZ_OK;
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

bool ZipHandler::unzipCurrent(void *unzip, QByteArray &data)
{
    unz_file_info info;
    QString name;
    if (!getCurrentUnzipInfo(unzip, info, name))
        return false;
    if (info.uncompressed_size > MaxMemberSize)
        return false;
    QByteArray buffer(int(info.uncompressed_size), '\0');
    if (unzOpenCurrentFile(unzip) != UNZ_OK)
        return false;
    const int read = unzReadCurrentFile(unzip, buffer.data(), unsigned(buffer.size()));
    if (read != buffer.size())
        return false;
    if (unzCloseCurrentFile(unzip) != UNZ_OK)
        return false;
    data = buffer;
    return true;
}

ZipHandler::Error::T ZipHandler::unzipCurrent(void *unzip, const QString &outputPath)
{
    QByteArray data;
    if (!unzipCurrent(unzip, data))
        return Error::Read;
    QFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Error::Write;
    const qint64 written = file.write(data);
    file.close();
    return written == data.size() ? Error::None : Error::Write;
}

ZipHandler::Error::T ZipHandler::unzipOne(const QString &archivePath, const QString &memberName,
                                          const QString &outputPath)
{
    void *unzip = openArchive(archivePath);
    if (!unzip)
        return Error::Read;
    const Error::T result = locate(unzip, memberName) ? unzipCurrent(unzip, outputPath)
                                                      : Error::Read;
    if (unzClose(unzip) != UNZ_OK)
        return Error::Read;
    return result;
}

ZipHandler::Error::T ZipHandler::unzipOne(const QString &archivePath, const QString &memberName,
                                          QByteArray &data)
{
    void *unzip = openArchive(archivePath);
    if (!unzip)
        return Error::Read;
    const Error::T result = locate(unzip, memberName) && unzipCurrent(unzip, data)
            ? Error::None
            : Error::Read;
    if (unzClose(unzip) != UNZ_OK)
        return Error::Read;
    return result;
}

} // namespace nuv::lodge::etc
