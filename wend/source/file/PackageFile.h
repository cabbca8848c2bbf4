#pragma once

#include "AbstractFile.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace nuv::lodge::etc {
class ZipArchive;
}

namespace nuv::lodge::file {

// One slot of a package category: either a member of the package file on disk or a
// file on the computer waiting to be packed.
class PackageFileElement
{
public:
    QString localFilePath;
    bool inArchive = true;
    QString archiveFileName;
    QString displayFileName;
    // -1: not measured or empty; a slot is occupied when this is 0 or more.
    int fileSize = -1;

    void copyFrom(const PackageFileElement &other) { *this = other; }
    bool isOccupied() const { return fileSize >= 0; }
};

class PackageFileDataCategory
{
public:
    QString name;
    QList<PackageFileElement> elements;

    QString toString() const;
    bool fromString(const QString &line);
    QString getFileNameForArchive(int slot) const;
    void assign(int slot, const PackageFileElement &element);
    void copyFrom(const PackageFileDataCategory &other) { *this = other; }
};

// A ".ZPK" package: a zip archive of one model's user-data files, arranged by
// category in numbered slots, with the control file "package.dat" first.
class PackageFile
{
public:
    QMap<QString, PackageFileDataCategory> categories;
    QString filePath;
    QString modelName;

    static const QString controlFileName;
    static const QString magic;
    // Far above any real list (a full model's list takes some tens of KB): a larger control
    // file is no package.
    static constexpr int MaxControlFileSize = 1024 * 1024;
    // Far above a full model's user data (a few MB): the members of one package inflate to
    // no more in all, or it is no package; a package holding more is never written.
    static constexpr quint64 MaxDataSize = 64ull * 1024ull * 1024ull;

    // Outcomes of updateFileSizeInfoFromZip.
    enum class Sizes {
        AllRead,
        // A slot without a member that reads whole (every empty slot is one).
        NotAllRead,
        // Members store their data in shared bytes, or inflate past MaxDataSize in all.
        Refused,
    };

    // False (a format error) for a control file over MaxControlFileSize, a category with
    // more slots than the model has areas, or a member named by two slots. The archive stays
    // open for the reads that follow (copies share it), so that they find their members
    // through one index of its names.
    bool load(const QString &path);
    // Each archive member's size as read whole (inflated and counted, at most
    // ZipHandler::MaxMemberSize). A refused package keeps the sizes it had; its callers
    // take it as no package.
    Sizes updateFileSizeInfoFromZip();
    // Why a save failed: a file on the computer that is no regular file or cannot be read
    // whole (ReadError), or the member that takes them all past MaxDataSize (FileTooLarge),
    // with the member's file name; else WriteError and no name.
    struct SaveError
    {
        AbstractFile::Error::E error = AbstractFile::Error::NoError;
        QString fileName;
    };
    // Writes beside `path` and moves the result over it only when every member went in
    // whole and all of them stay within MaxDataSize; on false the file at `path` is as it
    // was.
    bool save(const QString &path, SaveError *why = nullptr);
    // Whether the members, with `size` bytes in the slot in place of what it holds, stay
    // within MaxDataSize in all, so that the package written reads back.
    bool fitsDataSize(const QString &categoryName, int slot, qint64 size) const;
    static PackageFile createInitialData(const QList<QPair<QString, int>> &categoryAreaCounts,
                                         const QString &modelName);
    void setLocalFileData(const QString &categoryName, int slot, const QString &filePathOnComputer);
    // The same for a file already read, of `size` bytes: nothing is looked at.
    void setLocalFileData(const QString &categoryName, int slot, const QString &filePathOnComputer,
                          qint64 size);
    void cleanInvalidLocalFile();
    PackageFileDataCategory *getCategoryData(const QString &categoryName);
    const PackageFileDataCategory *getCategoryData(const QString &categoryName) const;
    PackageFileElement getSamePosElement(const PackageFile *other, const QString &categoryName,
                                         int slot) const;
    int getData(const QString &categoryName, int slot, QByteArray &data) const;
    QString getDisplayFileName(const QString &categoryName, int slot) const;
    bool isModelMatched(const QString &name) const;
    bool isEmpty() const;
    bool verifyData() const { return true; }
    void copyFrom(const PackageFile &other) { *this = other; }
    QByteArray getControlFileByteArray() const;

    static QByteArray loadPackageControllerBinary(const QString &path);
    static QByteArray loadPackageControllerBinary(etc::ZipArchive &archive);
    bool loadController(const QByteArray &text);
    bool loadController(const QString &controlFilePath);
    static QStringList byteArrayToStringList(const QByteArray &text);
    bool checkHeader(const QStringList &firstThreeLines);
    // A file on the computer read as a member: a regular file only, at most MaxDataSize
    // bytes of it (ReadError, FileTooLarge).
    static AbstractFile::Error::E readLocalFile(const QString &path, QByteArray &data);
    static bool appendFileToZip(void *zip, const QString &memberName, const QByteArray &data);
    bool appendFileToZip(void *zip, const QString &memberName, const QString &localFile) const;
    bool appendFilesToZip(void *zip, const QStringList &memberNames,
                          const QStringList &localFiles) const;

private:
    // The archive at filePath: the one load opened, else opened now; null when it cannot be.
    etc::ZipArchive *archive() const;
    bool readMember(const QString &memberName, QByteArray &data) const;

    mutable QSharedPointer<etc::ZipArchive> m_archive;
    mutable QString m_archivePath;
};

} // namespace nuv::lodge::file

Q_DECLARE_METATYPE(nuv::lodge::file::PackageFile)
