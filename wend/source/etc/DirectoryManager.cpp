#include "DirectoryManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace nuv::lodge::etc {

QString DirectoryManager::m_temporaryDirectoryName
        = QObject::tr("kavronuv_9fa2ccb4210f461ba59079c868b7d0bd");

namespace {

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

void createEmptyFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.close();
}

// The part before the first dot.
QString baseNameOf(const QFileInfo &info)
{
    return info.fileName().section(QLatin1Char('.'), 0, 0);
}

// The temporary directory sits in a location only this user can enter, so nobody
// else can create it first or plant entries in it.
QString privateTemporaryRoot()
{
    QString root = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return root;
}

} // namespace

DirectoryManager::DirectoryManager(const QDir &directory)
    : m_directory(directory)
{ }

DirectoryManager::DirectoryManager(const QString &path)
    : m_directory(path)
{ }

QString DirectoryManager::getUniqueFilePath(const QString &baseName, const QString &suffix,
                                            bool create) const
{
    QString counterText;
    int counter = 2;
    QString candidate = m_directory.absoluteFilePath(baseName + counterText + suffix);
    while (exists(candidate)) {
        counterText = QStringLiteral("(%1)").arg(counter++);
        candidate = m_directory.absoluteFilePath(baseName + counterText + suffix);
    }
    if (create)
        createEmptyFile(candidate);
    return candidate;
}

QString DirectoryManager::getUniqueFileName(const QString &baseName, const QString &suffix,
                                            bool create) const
{
    return QFileInfo(getUniqueFilePath(baseName, suffix, create)).fileName();
}

QString DirectoryManager::getRandomUniqueFilePath(const QString &suffix, bool create,
                                                  const QString &prefix) const
{
    QString candidate;
    do {
        const QString uuid = QUuid::createUuid().toString();
        const QString name = (prefix + uuid.mid(1, 8 - prefix.length())).toUpper();
        candidate = m_directory.absoluteFilePath(name + QLatin1Char('.') + suffix);
    } while (exists(candidate));
    if (create)
        createEmptyFile(candidate);
    return candidate;
}

QString DirectoryManager::getRandomUniqueFileName(const QString &suffix, bool create,
                                                  const QString &prefix) const
{
    return QFileInfo(getRandomUniqueFilePath(suffix, create, prefix)).fileName();
}

bool DirectoryManager::copyFile(const QString &sourcePath, const QDir &destination)
{
    const QFileInfo source(sourcePath);
    if (source.isDir() || !source.exists() || !destination.exists())
        return false;
    const QString target
            = DirectoryManager(destination)
                      .getUniqueFilePath(baseNameOf(source),
                                         QLatin1Char('.') + source.completeSuffix(), false);
    return QFile::copy(source.absoluteFilePath(), target);
}

bool DirectoryManager::copyFileFrom(const QString &sourcePath) const
{
    return copyFile(sourcePath, QDir(m_directory.absolutePath()));
}

void DirectoryManager::copyFileFrom(const QStringList &sourcePaths) const
{
    for (const QString &path : sourcePaths)
        copyFileFrom(path);
}

bool DirectoryManager::copyFileTo(const QString &fileName, const QDir &destination) const
{
    return copyFile(m_directory.absoluteFilePath(fileName), destination);
}

QDir DirectoryManager::getTemporaryDirectory()
{
    return QDir(QDir(privateTemporaryRoot()).absoluteFilePath(m_temporaryDirectoryName));
}

bool DirectoryManager::ensureTemporaryDirectory()
{
    return ensurePrivateDirectory(getTemporaryDirectory().absolutePath());
}

bool DirectoryManager::ensurePrivateDirectory(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    if (!info.exists() && !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QDir DirectoryManager::getLocalDataDirectory()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return root.isEmpty() ? getTemporaryDirectory() : QDir(QDir(root).absolutePath());
}

bool DirectoryManager::ensureLocalDataDirectory()
{
    return ensurePrivateDirectory(getLocalDataDirectory().absolutePath());
}

QString DirectoryManager::createTemporaryFile(const QString &fileName) const
{
    const QString name = QFileInfo(fileName).fileName();
    if (!ensureTemporaryDirectory())
        return QString();
    const QString target = getTemporaryDirectory().absoluteFilePath(name);
    if (!QFile::copy(m_directory.absoluteFilePath(name), target))
        return QString();
    return target;
}

QString DirectoryManager::createTemporaryFile()
{
    return DirectoryManager(getTemporaryDirectory())
            .getRandomUniqueFilePath(QStringLiteral("tmp"), true);
}

void DirectoryManager::cleanTemporaryDirectory()
{
    const QDir directory = getTemporaryDirectory();
    if (QFileInfo(directory.absolutePath()).isSymLink())
        return;
    cleanDirectory(directory);
    QDir().rmdir(directory.absolutePath());
}

void DirectoryManager::cleanDirectory(const QDir &directory)
{
    const QFileInfoList entries = directory.entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot,
            QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            cleanDirectory(QDir(entry.absoluteFilePath()));
            QDir().rmdir(entry.absoluteFilePath());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

bool ShellFileCopy::execute(const QList<QFileInfo> &files, const QDir &destination)
{
    if (files.isEmpty())
        return false;
    const DirectoryManager manager(destination);
    for (const QFileInfo &file : files) {
        const QString target = manager.getUniqueFilePath(baseNameOf(file),
                                                         QLatin1Char('.') + file.suffix(), false);
        QFile::copy(file.absoluteFilePath(), target);
    }
    return true;
}

bool FileRenamer::execute(const QString &oldPath, const QString &newPath)
{
    const QFileInfo oldInfo(oldPath);
    const QFileInfo newInfo(newPath);
    if (oldInfo.path() != newInfo.path())
        return false;
    const QString oldName = oldInfo.fileName();
    const QString newName = newInfo.fileName();
    if (newName.isEmpty() || newName.startsWith(QLatin1Char('.')))
        return false;
    if (oldName.compare(newName, Qt::CaseInsensitive) != 0)
        return QFile::rename(oldPath, newPath);
    if (oldName == newName)
        return false;

    // A change of case only goes through a detour name, so that case-insensitive
    // volumes take it too. Each step must succeed: a leftover detour file must never
    // end up under the new name.
    const QString detour = oldInfo.path() + QStringLiteral("/.kavro_tmp");
    if (exists(detour) || !QFile::rename(oldPath, detour))
        return false;
    if (QFile::rename(detour, newPath))
        return true;
    QFile::rename(detour, oldPath);
    return false;
}

QString DefaultDataRootPath::get()
{
    return QDir(QDir::homePath()).absoluteFilePath(QStringLiteral("Music"));
}

} // namespace nuv::lodge::etc
