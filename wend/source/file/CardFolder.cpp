#include "CardFolder.h"

#include "DirectoryManager.h"
#include "FileReplacement.h"
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::lodge::file {

namespace {

// The mount a descriptor lies on. A bind mount of a folder of the same volume has the
// volume's device, but a mount of its own.
bool mountId(int fd, quint64 &id)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) == 0 && (info.stx_mask & STATX_MNT_ID)) {
        id = info.stx_mnt_id;
        return true;
    }
    QFile fdInfo(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
    if (!fdInfo.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : fdInfo.readAll().split('\n')) {
        if (line.startsWith("mnt_id:")) {
            bool ok = false;
            id = line.mid(7).trimmed().toULongLong(&ok);
            return ok;
        }
    }
    return false;
}

bool onOneMount(int a, int b)
{
    quint64 first = 0;
    quint64 second = 0;
    if (mountId(a, first) && mountId(b, second))
        return first == second;
    struct stat one {};
    struct stat other {};
    return ::fstat(a, &one) == 0 && ::fstat(b, &other) == 0 && one.st_dev == other.st_dev;
}

bool isPlainName(const QString &name)
{
    return etc::DirectoryManager::isPlainFileName(name);
}

} // namespace

CardFolder::CardFolder(const QDir &dir)
    : m_path(QDir::cleanPath(dir.absolutePath()))
{
    const int slash = m_path.lastIndexOf(QLatin1Char('/'));
    const QString name = m_path.mid(slash + 1);
    // The card itself may be reached through a link: that one the user chose.
    const QString root = slash > 0 ? m_path.left(slash) : QStringLiteral("/");
    const int rootFd = ::open(QFile::encodeName(root).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        m_missing = errno == ENOENT;
        m_foreign = !m_missing;
        return;
    }
    m_fd = isPlainName(name) ? ::openat(rootFd, QFile::encodeName(name).constData(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                             : -1;
    if (m_fd < 0) {
        m_missing = isPlainName(name) && errno == ENOENT;
        m_foreign = !m_missing;
    } else {
        struct stat info {};
        m_foreign = ::fstat(m_fd, &info) != 0 || !S_ISDIR(info.st_mode)
                || !onOneMount(m_fd, rootFd);
    }
    ::close(rootFd);
}

CardFolder::~CardFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString CardFolder::filePath(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}

bool CardFolder::isLink(const QString &name) const
{
    struct stat info {};
    return isUsable() && isPlainName(name)
        && ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode);
}

bool CardFolder::exists(const QString &name) const
{
    struct stat info {};
    return isUsable() && isPlainName(name)
        && ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, 0) == 0;
}

int CardFolder::openFile(const QString &name, int flags, int mode) const
{
    if (!isUsable() || !isPlainName(name)) {
        errno = EACCES;
        return -1;
    }
    return ::openat(m_fd, QFile::encodeName(name).constData(), flags | O_NOFOLLOW | O_CLOEXEC,
                    mode_t(mode));
}

QString CardFolder::createRandomFile(QFile &out, const QString &prefix, const QString &suffix) const
{
    for (int attempt = 0; attempt < 64 && isUsable(); ++attempt) {
        const QString name = etc::DirectoryManager::randomShortName(prefix, suffix);
        const int fd = openFile(name, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            remove(name);
            return QString();
        }
        return name;
    }
    return QString();
}

bool CardFolder::acceptsNewFiles() const
{
    QFile probe;
    const QString name = createRandomFile(probe, QStringLiteral("~"), QStringLiteral("TMP"));
    if (name.isEmpty())
        return false;
    probe.close();
    return remove(name);
}

bool CardFolder::remove(const QString &name) const
{
    return isUsable() && isPlainName(name)
        && ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0;
}

bool CardFolder::read(const QString &name, QByteArray &bytes) const
{
    const int fd = openFile(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // A file cut while it is read is refused, not taken as a shorter one: a list short
    // by whole records would read as valid and be written back without them.
    const bool whole
            = etc::RegularFile::read(fd, INT_MAX - 1, bytes) == etc::RegularFile::Result::Read;
    ::close(fd);
    return whole;
}

bool CardFolder::replace(const QString &name, const QByteArray &bytes, bool *tookName) const
{
    if (tookName)
        *tookName = false;
    return isUsable() && isPlainName(name)
        && etc::FileReplacement::save(m_fd, name, bytes, tookName);
}

} // namespace nuv::lodge::file
