/*
 * Finds free names in one directory and creates, copies, renames and clears files there.
 * Candidates come from numberedFreePath() or randomFreePath(), and createFirstFree() turns the
 * first one it can into a file, so a name lost to another process only costs another try. The
 * copying functions reserve nothing and count on QFile::copy refusing a target that exists. The
 * temporary and local data directories are only worked out as paths until their ensure function
 * makes them through PrivateFolder. An object holds no state but its directory.
 */
#include "DirectoryManager.h"
#include "PrivateFolder.h"

#include "AvailableFileName.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <unistd.h>

namespace nuv::lodge::etc {

QString DirectoryManager::m_temporaryDirectoryName
        = QObject::tr("kavronuv_9fa2ccb4210f461ba59079c868b7d0bd");

namespace {

// A dangling link counts: QFileInfo::exists follows links and would call its name free.
bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Exclusive creation: false when the name was taken after all (or cannot be made).
bool createNew(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    file.setFileName(path);
    // NewOnly makes the check and the creation one step of the system, so no other process can
    // slip in between them.
    return file.open(mode | QIODevice::NewOnly);
}

// Takes the names `next` yields until one is created; gives up at the first failure
// that is not a taken name.
template<typename Next>
QString createFirstFree(QFile &file, QIODevice::OpenMode mode, Next next)
{
    for (;;) {
        const QString candidate = next();
        if (createNew(file, candidate, mode))
            return candidate;
        // A name that exists now was taken between next() and the open, so another is worth
        // trying. Otherwise the folder is missing or not writable, say, and a further name would
        // fail as well. For the loop to end, next() must not keep yielding the same name.
        if (!exists(candidate))
            return QString();
    }
}

// The part before the first dot.
QString baseNameOf(const QFileInfo &info)
{
    // "song.tar.gz" gives "song", and a name that starts with a dot gives an empty text.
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
    // When the file cannot be created, a free path is still returned below, so the result does not
    // tell whether the file exists. createUniqueFile() does tell, with an empty text.
    if (create) {
        QFile file;
        const QString created = createUniqueFile(file, baseName, suffix, QIODevice::WriteOnly);
        if (!created.isEmpty())
            return created;
    }
    int counter = 1;
    return numberedFreePath(baseName, suffix, counter);
}

QString DirectoryManager::numberedFreePath(const QString &baseName, const QString &suffix,
                                           int &counter) const
{
    QString candidate;
    do {
        // 1 stands for the bare name: "Song" with ".ZTN" is tried as Song.ZTN, then as
        // Song(2).ZTN. The counter moves on even when the candidate is free, so that a call after
        // a lost race starts at the next number.
        const QString counterText = counter == 1 ? QString() : QStringLiteral("(%1)").arg(counter);
        ++counter;
        // A long name stays openable when a number joins it.
        candidate = m_directory.absoluteFilePath(
                AvailableFileName::fitToNameLimit(baseName, counterText + suffix));
    } while (exists(candidate));
    return candidate;
}

QString DirectoryManager::createUniqueFile(QFile &file, const QString &baseName,
                                           const QString &suffix, QIODevice::OpenMode mode) const
{
    // Shared by all tries through the lambda's reference; a counter set anew for each try would
    // check the earlier numbers again.
    int counter = 1;
    return createFirstFree(file, mode,
                           [&] { return numberedFreePath(baseName, suffix, counter); });
}

QString DirectoryManager::writeUniqueFile(const QString &baseName, const QString &suffix,
                                          const QByteArray &bytes) const
{
    QFile file;
    // Unbuffered, a short write (full disk, size limit) shows in write()'s count.
    const QString path = createUniqueFile(file, baseName, suffix,
                                          QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (path.isEmpty())
        return QString();
    // The count is compared before close() and the error read after it, so a failure at either
    // point discards the file. A failed write returns -1, which matches no size.
    const bool complete = file.write(bytes) == bytes.size();
    file.close();
    if (complete && file.error() == QFileDevice::NoError)
        return path;
    // A cut-short file must not stay beside the good ones.
    QFile::remove(path);
    return QString();
}

QString DirectoryManager::getUniqueFileName(const QString &baseName, const QString &suffix,
                                            bool create) const
{
    return QFileInfo(getUniqueFilePath(baseName, suffix, create)).fileName();
}

QString DirectoryManager::getRandomUniqueFilePath(const QString &suffix, bool create,
                                                  const QString &prefix) const
{
    if (create) {
        QFile file;
        const QString created = createRandomUniqueFile(file, suffix, QIODevice::WriteOnly, prefix);
        if (!created.isEmpty())
            return created;
    }
    return randomFreePath(suffix, prefix);
}

QString DirectoryManager::createRandomUniqueFile(QFile &file, const QString &suffix,
                                                 QIODevice::OpenMode mode,
                                                 const QString &prefix) const
{
    // No counter is needed, as a new random name is drawn for each try.
    return createFirstFree(file, mode, [&] { return randomFreePath(suffix, prefix); });
}

QString DirectoryManager::randomFreePath(const QString &suffix, const QString &prefix) const
{
    QString candidate;
    do {
        candidate = m_directory.absoluteFilePath(randomShortName(prefix, suffix));
    } while (exists(candidate));
    return candidate;
}

QString DirectoryManager::randomShortName(const QString &prefix, const QString &suffix)
{
    // The text starts with "{" and eight hex digits. Skipping the brace, a prefix "AB" takes six
    // of them: "3f09c1" with suffix "tmp" gives AB3F09C1.tmp, the suffix keeping its case. The
    // prefix must be shorter than eight characters: with no digits left, randomFreePath() would
    // get the same name again and again.
    const QString uuid = QUuid::createUuid().toString();
    return (prefix + uuid.mid(1, 8 - prefix.length())).toUpper() + QLatin1Char('.') + suffix;
}

bool DirectoryManager::isPlainFileName(const QString &name)
{
    // The backslash is refused too, although Linux allows it in a name. A null character would end
    // the path early in a system call.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

QString DirectoryManager::getRandomUniqueFileName(const QString &suffix, bool create,
                                                  const QString &prefix) const
{
    return QFileInfo(getRandomUniqueFilePath(suffix, create, prefix)).fileName();
}

bool DirectoryManager::copyFile(const QString &sourcePath, const QDir &destination)
{
    const QFileInfo source(sourcePath);
    // exists() follows links, so a dangling link is refused as a source, like a folder.
    if (source.isDir() || !source.exists() || !destination.exists())
        return false;
    // The complete suffix stays together behind the number: a second song.tar.gz becomes
    // song(2).tar.gz. The name must not be created beforehand, because QFile::copy fails on an
    // existing target, even an empty one.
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
    // A failed copy neither stops the others nor is reported.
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
    return PrivateFolder::make(path);
}

QDir DirectoryManager::getLocalDataDirectory()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Without a local data location the temporary directory stands in, and what is stored there
    // may not outlast the session.
    return root.isEmpty() ? getTemporaryDirectory() : QDir(QDir(root).absolutePath());
}

bool DirectoryManager::ensureLocalDataDirectory()
{
    return ensurePrivateDirectory(getLocalDataDirectory().absolutePath());
}

QString DirectoryManager::createTemporaryFile(const QString &fileName) const
{
    // Only the last part counts: "a/b.ZTN" reads b.ZTN from this directory, and the target cannot
    // leave the temporary one.
    const QString name = QFileInfo(fileName).fileName();
    if (!ensureTemporaryDirectory())
        return QString();
    const QString target = getTemporaryDirectory().absoluteFilePath(name);
    // An existing target is not replaced: a second call for the same name gives an empty text
    // until the first copy is gone.
    if (!QFile::copy(m_directory.absoluteFilePath(name), target))
        return QString();
    return target;
}

QString DirectoryManager::createTemporaryFile()
{
    // Unlike the overload above, this one does not make the directory, so
    // ensureTemporaryDirectory() has to come first.
    return DirectoryManager(getTemporaryDirectory())
            .getRandomUniqueFilePath(QStringLiteral("tmp"), true);
}

void DirectoryManager::cleanTemporaryDirectory()
{
    const QDir directory = getTemporaryDirectory();
    cleanDirectory(directory);
    // rmdir takes no link for the folder, and leaves one that still holds anything.
    ::rmdir(QFile::encodeName(directory.absolutePath()).constData());
}

void DirectoryManager::cleanDirectory(const QDir &directory)
{
    // Both patterns ask for a first character other than a dot. The layout points to itself, which
    // applies it at each depth, and being static it stays valid for that pointer.
    static const FolderLayout visible {QStringLiteral("[^.].*"), QStringLiteral("[^.].*"),
                                       &visible};
    PrivateFolder::clean(directory.absolutePath(), visible);
}

bool ShellFileCopy::execute(const QList<QFileInfo> &files, const QDir &destination)
{
    if (files.isEmpty())
        return false;
    const DirectoryManager manager(destination);
    bool all = true;
    // Each name is looked up after the previous copy is on disk, so two files called a.ZTN from
    // different folders arrive as a.ZTN and a(2).ZTN.
    for (const QFileInfo &file : files) {
        const QString target = manager.getUniqueFilePath(baseNameOf(file),
                                                         QLatin1Char('.') + file.suffix(), false);
        if (!QFile::copy(file.absoluteFilePath(), target))
            all = false;
    }
    return all;
}

bool FileRenamer::execute(const QString &oldPath, const QString &newPath)
{
    const QFileInfo oldInfo(oldPath);
    const QFileInfo newInfo(newPath);
    // The folders are compared as written: a relative and an absolute spelling of the same one
    // count as different, and the rename is refused.
    if (oldInfo.path() != newInfo.path())
        return false;
    const QString oldName = oldInfo.fileName();
    const QString newName = newInfo.fileName();
    if (newName.isEmpty() || newName.startsWith(QLatin1Char('.')))
        return false;
    // QFile::rename does not overwrite, so a new name that is already taken gives false.
    if (oldName.compare(newName, Qt::CaseInsensitive) != 0)
        return QFile::rename(oldPath, newPath);
    // An unchanged name counts as not renamed.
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
    // Puts the old name back where it can; the caller gets false either way.
    QFile::rename(detour, oldPath);
    return false;
}

QString DefaultDataRootPath::get()
{
    // Only builds the path, without checking for the folder or creating it.
    return QDir(QDir::homePath()).absoluteFilePath(QStringLiteral("Music"));
}

} // namespace nuv::lodge::etc
