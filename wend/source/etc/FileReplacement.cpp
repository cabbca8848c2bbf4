#include "FileReplacement.h"

#include "DirectoryManager.h"
#include "Trash.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace nuv::lodge::etc {

namespace {

std::atomic<FileSystemCalls *> g_calls {nullptr};

thread_local TrashReplacedFiles *t_trashReplaced = nullptr;

// How often a commit waiting for the Trash looks whether its save was cancelled.
constexpr int trashPollMsecs = 100;

// The new file is its writer's alone until it is whole: on a volume that keeps modes
// another user could otherwise read it while it is written.
constexpr mode_t writerOnly = 0600;

FileSystemCalls &calls()
{
    return FileSystemCalls::current();
}

QByteArray randomTemporaryName()
{
    const QByteArray digits
            = QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
    return QByteArrayLiteral(".kavro-") + digits.toUpper() + QByteArrayLiteral(".tmp");
}

// One of the replacement's temporary files (this one's or the earlier ".XXXXXXX.tmp"),
// which a killed save may have left.
bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(
            QStringLiteral("^\\.(kavro-[0-9A-F]{8}|[0-9A-F]{7})\\.tmp$"));
    return pattern.match(fileName).hasMatch();
}

// Read where the kernel tells it, not set: umask() changes it for every thread for a
// moment.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        const QByteArray tag("\nUmask:");
        const int at = text.indexOf(tag);
        if (at >= 0) {
            const int from = at + tag.size();
            bool ok = false;
            const uint mask
                    = text.mid(from, text.indexOf('\n', from) - from).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Whether the process reaches its own descriptors by name: not where /proc is missing.
bool descriptorsHaveNames()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

// An unnamed file, and a folder the caller holds, is reached by name through the
// process's own descriptors only.
QByteArray descriptorPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

constexpr char accessAcl[] = "system.posix_acl_access";
constexpr char defaultAcl[] = "system.posix_acl_default";

// What protects the file and what its owner gave it: the new file fails without them.
// The rest (a security label, trusted attributes) only where the process may set them.
bool mustKeep(const QByteArray &attribute)
{
    return attribute == accessAcl || attribute.startsWith("user.");
}

// An attribute's value or a list of names: its size is asked first, and again where it
// grew meanwhile. False with errno.
template<typename Get>
bool readSized(Get get, QByteArray *bytes)
{
    for (;;) {
        const ssize_t size = get(nullptr, size_t(0));
        if (size < 0)
            return false;
        bytes->resize(int(size));
        const ssize_t got = get(bytes->data(), size_t(size));
        if (got >= 0) {
            bytes->resize(int(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Read by a path where /proc is there: a descriptor that only points at the file will do,
// and the ACL needs no right to the content.
bool readAttributes(int fd, bool byProc, QList<QPair<QByteArray, QByteArray>> *attributes)
{
    const QByteArray path = descriptorPath(fd);
    QByteArray names;
    const auto list = [&](char *bytes, size_t size) {
        return byProc ? ::listxattr(path.constData(), bytes, size) : ::flistxattr(fd, bytes, size);
    };
    if (!readSized(list, &names))
        return errno == ENOTSUP;
    for (const QByteArray &name : names.split('\0')) {
        // File capabilities were given to the old content, and a write drops them.
        if (name.isEmpty() || name == "security.capability")
            continue;
        const auto get = [&](char *bytes, size_t size) {
            return byProc ? ::getxattr(path.constData(), name.constData(), bytes, size)
                          : ::fgetxattr(fd, name.constData(), bytes, size);
        };
        QByteArray value;
        // Of those the process may not read (a user attribute of a file it only writes)
        // the new file has none; the ACL needs no right, and without it the save is refused.
        if (readSized(get, &value))
            *attributes << qMakePair(name, value);
        else if (errno != ENODATA && name == accessAcl)
            return false;
    }
    return true;
}

// The mode the kernel gives a file created with 0666 in a folder with this default ACL
// (the umask left out); -1 for no ACL. The new file took the ACL's named entries when it
// was created; this mode gives it the owner's, the mask's and the others' entries.
int modeUnderDefaultAcl(const QByteArray &acl)
{
    const int header = int(sizeof(posix_acl_xattr_header));
    const int entrySize = int(sizeof(posix_acl_xattr_entry));
    if (acl.size() <= header || (acl.size() - header) % entrySize != 0
        || qFromLittleEndian<quint32>(acl.constData()) != POSIX_ACL_XATTR_VERSION)
        return -1;
    int owner = -1;
    int group = -1;
    int mask = -1;
    int others = -1;
    for (int at = header; at < acl.size(); at += entrySize) {
        const int tag = qFromLittleEndian<quint16>(acl.constData() + at);
        const int permissions = qFromLittleEndian<quint16>(acl.constData() + at + 2) & 06;
        if (tag == ACL_USER_OBJ)
            owner = permissions;
        else if (tag == ACL_GROUP_OBJ)
            group = permissions;
        else if (tag == ACL_MASK)
            mask = permissions;
        else if (tag == ACL_OTHER)
            others = permissions;
    }
    if (owner < 0 || group < 0 || others < 0)
        return -1;
    return owner << 6 | (mask >= 0 ? mask : group) << 3 | others;
}

// What a plain create (0666) gives a file in the folder. A default ACL leaves the umask
// out.
mode_t createdMode(int folder)
{
    const auto get = [folder](char *bytes, size_t size) {
        return ::fgetxattr(folder, defaultAcl, bytes, size);
    };
    QByteArray acl;
    const int inherited = readSized(get, &acl) ? modeUnderDefaultAcl(acl) : -1;
    return inherited >= 0 ? mode_t(inherited) : (0666 & ~processUmask());
}

bool sameFile(int folder, const char *name, int fd)
{
    struct stat byName {};
    struct stat byFd {};
    return ::fstatat(folder, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &byFd) == 0
        && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

// The file systems that cannot make a file without a name (FAT on a card, older kernels).
bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Positions count as in a file, so that writers may align by pos().
class ReplacementDevice : public QIODevice
{
public:
    ReplacementDevice(FileReplacement &replacement, int fd)
        : m_replacement(replacement)
        , m_fd(fd)
    { }

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override
    {
        return ::lseek(m_fd, off_t(pos), SEEK_SET) == off_t(pos) && QIODevice::seek(pos);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        return m_replacement.write(data, size) ? size : -1;
    }

private:
    FileReplacement &m_replacement;
    int m_fd;
};

} // namespace

QList<QByteArray> folderEntries(int folderFd)
{
    QList<QByteArray> names;
    const int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!folder) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(folder);
    return names;
}

QByteArray entryTakenFor(int folderFd, const QList<QByteArray> &names, const QByteArray &name)
{
    if (names.contains(name))
        return name;
    const QString wanted = QFile::decodeName(name);
    QByteArray found;
    for (const QByteArray &listed : names) {
        if (QFile::decodeName(listed).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return QByteArray();
        found = listed;
    }
    // The listing is asked first: a FUSE volume (a stick mounted in user space) may answer
    // a lookup of the name from its cache for a while after the file it took the name for
    // went.
    struct stat info {};
    if (found.isEmpty()
        || calls().fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return QByteArray();
    return found;
}

FileSystemCalls::~FileSystemCalls() = default;

int FileSystemCalls::openat(int folder, const char *path, int flags, mode_t mode)
{
    return ::openat(folder, path, flags, mode);
}

int FileSystemCalls::fstatat(int folder, const char *path, struct stat *info, int flags)
{
    return ::fstatat(folder, path, info, flags);
}

ssize_t FileSystemCalls::read(int fd, void *data, size_t size)
{
    return ::read(fd, data, size);
}

ssize_t FileSystemCalls::write(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

int FileSystemCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int FileSystemCalls::linkat(int fromFolder, const char *from, int toFolder, const char *to,
                            int flags)
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int FileSystemCalls::renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    return ::renameat(fromFolder, from, toFolder, to);
}

int FileSystemCalls::unlinkat(int folder, const char *path, int flags)
{
    return ::unlinkat(folder, path, flags);
}

int FileSystemCalls::close(int fd)
{
    return ::close(fd);
}

int FileSystemCalls::ioctl(int fd, unsigned long request, int *value)
{
    return ::ioctl(fd, request, value);
}

int FileSystemCalls::renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                               unsigned int flags)
{
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

FileSystemCalls &FileSystemCalls::current()
{
    static FileSystemCalls real;
    FileSystemCalls *set = g_calls.load();
    return set ? *set : real;
}

void FileSystemCalls::set(FileSystemCalls *calls)
{
    g_calls.store(calls);
}

TrashReplacedFiles::TrashReplacedFiles(Ask replace)
    : m_replace(std::move(replace))
    , m_outer(t_trashReplaced)
{
    t_trashReplaced = this;
}

TrashReplacedFiles::~TrashReplacedFiles()
{
    t_trashReplaced = m_outer;
}

FileReplacement::FileReplacement(const QString &path)
{
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    m_folder = info.absolutePath();
    m_name = QFile::encodeName(info.fileName());
}

FileReplacement::FileReplacement(int folder, const QString &name)
    : m_folder(QFile::decodeName(descriptorPath(folder)))
    , m_heldFolder(folder)
{
    if (folder >= 0 && DirectoryManager::isPlainFileName(name))
        m_name = QFile::encodeName(name);
}

FileReplacement::~FileReplacement()
{
    abandon();
}

bool FileReplacement::open(qint64 expectedSize)
{
    if (m_fd >= 0 || m_folderFd >= 0 || m_name.isEmpty())
        return false;
    m_error = 0;
    m_tookName = false;
    m_keepsMode = false;
    m_keptAttributes.clear();
    if (expectedSize > 0) {
        const QStorageInfo volume(m_folder);
        if (volume.isValid() && volume.bytesAvailable() < expectedSize) {
            errno = ENOSPC;
            return fail();
        }
    }
    m_folderFd = m_heldFolder >= 0
            ? ::fcntl(m_heldFolder, F_DUPFD_CLOEXEC, 0)
            : calls().openat(AT_FDCWD, QFile::encodeName(m_folder).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (m_folderFd < 0 || refusesTarget())
        return fail();
    sweepLeftovers();
    const Unnamed unnamed = openUnnamed();
    if (unnamed == Unnamed::Refused || (unnamed == Unnamed::Unsupported && !openNamed()))
        return fail();
    m_device = std::make_unique<ReplacementDevice>(*this, m_fd);
    m_device->open(QIODevice::WriteOnly);
    return true;
}

bool FileReplacement::refusesTarget()
{
    // Such a folder takes the new file but neither its rename over the name nor the
    // clean-up's delete: the whole content would stay under a hidden name.
    int folderFlags = 0;
    if (calls().ioctl(m_folderFd, FS_IOC_GETFLAGS, &folderFlags) == 0
        && (folderFlags & (FS_APPEND_FL | FS_IMMUTABLE_FL))) {
        errno = EPERM;
        return true;
    }
    struct stat info {};
    if (calls().fstatat(m_folderFd, m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno != ENOENT;
    if (S_ISLNK(info.st_mode))
        return false;
    // A FIFO or a device at the name is no file to replace: a save there is refused as
    // a protected file is.
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        return true;
    }
    if (::faccessat(m_folderFd, m_name.constData(), W_OK, AT_EACCESS) != 0)
        return true;
    // access() grants root everything: a file without a write bit for anyone, or a file
    // of the user's own without its owner's, is protected on purpose.
    if (!(info.st_mode & 0222) || (info.st_uid == ::geteuid() && !(info.st_mode & S_IWUSR))) {
        errno = EACCES;
        return true;
    }
    m_keepsMode = true;
    m_keptMode = info.st_mode & 0777;
    m_keptOwner = info.st_uid;
    m_keptGroup = info.st_gid;
    return !readTargetAttributes(info);
}

bool FileReplacement::readTargetAttributes(const struct stat &info)
{
    const bool byProc = descriptorsHaveNames();
    const int fd = calls().openat(m_folderFd, m_name.constData(),
                                  (byProc ? O_PATH : O_RDONLY | O_NONBLOCK | O_NOCTTY)
                                          | O_NOFOLLOW | O_CLOEXEC,
                                  0);
    if (fd < 0)
        return false;
    struct stat opened {};
    // Another file took the name since it was looked at: its attributes are not the ones
    // the checks were made for.
    bool read = ::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev
             && opened.st_ino == info.st_ino;
    if (!read)
        errno = EAGAIN;
    else
        read = readAttributes(fd, byProc, &m_keptAttributes);
    const int error = errno;
    calls().close(fd);
    errno = error;
    return read;
}

FileReplacement::Unnamed FileReplacement::openUnnamed()
{
    if (!descriptorsHaveNames())
        return Unnamed::Unsupported;
    const int fd = calls().openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, writerOnly);
    if (fd < 0)
        return noUnnamedFiles(errno) ? Unnamed::Unsupported : Unnamed::Refused;
    ::flock(fd, LOCK_EX);
    m_fd = fd;
    m_unnamed = true;
    return Unnamed::Opened;
}

bool FileReplacement::openNamed()
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray name = randomTemporaryName();
        const int fd = calls().openat(m_folderFd, name.constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                      writerOnly);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Held while this save lives, so that no other save sweeps it as a leftover. A sweep
        // that came between the creation and the lock has removed it: another name.
        ::flock(fd, LOCK_EX);
        if (!sameFile(m_folderFd, name.constData(), fd)) {
            calls().close(fd);
            continue;
        }
        m_fd = fd;
        m_temporaryName = name;
        return true;
    }
    return false;
}

// A temporary file that no writer holds is a killed save's; the one being written is
// locked by its writer.
void FileReplacement::sweepLeftovers() const
{
    const QList<QByteArray> names = folderEntries(m_folderFd);
    for (const QByteArray &name : names) {
        if (!isTemporaryName(QFile::decodeName(name)))
            continue;
        const int fd = calls().openat(m_folderFd, name.constData(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(m_folderFd, name.constData(), fd))
            calls().unlinkat(m_folderFd, name.constData(), 0);
        calls().close(fd);
    }
}

QIODevice *FileReplacement::device()
{
    return m_device.get();
}

QString FileReplacement::writerPath() const
{
    if (m_fd < 0)
        return QString();
    if (m_unnamed)
        return QFile::decodeName(descriptorPath(m_fd));
    return m_folder + QLatin1Char('/') + QFile::decodeName(m_temporaryName);
}

bool FileReplacement::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_failed) {
        m_failed = true;
        return false;
    }
    while (size > 0) {
        const ssize_t n = calls().write(m_fd, data, size_t(qMin<qint64>(size, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : EIO;
            m_failed = true;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool FileReplacement::linkUnnamed()
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray name = randomTemporaryName();
        // linkat cannot replace a name: the file gets one of its own first.
        if (calls().linkat(AT_FDCWD, descriptorPath(m_fd).constData(), m_folderFd,
                           name.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            m_temporaryName = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool FileReplacement::takeExtendedAttributes()
{
    // The new file took the folder's default ACL, if any, when it was created.
    const bool keepsAcl = std::any_of(m_keptAttributes.cbegin(), m_keptAttributes.cend(),
                                      [](const auto &kept) { return kept.first == accessAcl; });
    if (!keepsAcl && ::fremovexattr(m_fd, accessAcl) != 0 && errno != ENODATA
        && errno != ENOTSUP)
        return false;
    for (const auto &kept : qAsConst(m_keptAttributes)) {
        if (::fsetxattr(m_fd, kept.first.constData(), kept.second.constData(),
                        size_t(kept.second.size()), 0)
                    != 0
            && mustKeep(kept.first))
            return false;
    }
    return true;
}

// What the replaced file had, or what a new file gets, given only now that the content
// is whole.
bool FileReplacement::takeTargetAttributes()
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return false;
    if (m_keepsMode && (info.st_uid != m_keptOwner || info.st_gid != m_keptGroup)) {
        // Only root gives a file away: else the group where the user is in it, else the
        // saver's own stay.
        if (::fchown(m_fd, m_keptOwner, m_keptGroup) != 0)
            ::fchown(m_fd, uid_t(-1), m_keptGroup);
    }
    // The ACL sets the mode's bits too: the mode comes after.
    if (m_keepsMode && (!takeExtendedAttributes() || ::fstat(m_fd, &info) != 0))
        return false;
    const mode_t mode = m_keepsMode ? m_keptMode : createdMode(m_folderFd);
    // After the owner, whose change may clear bits. A volume that sets every file's mode
    // itself (FAT) may refuse a new one; that file keeps what the volume gave it.
    return (info.st_mode & 0777) == mode || ::fchmod(m_fd, mode) == 0 || !m_keepsMode;
}

bool FileReplacement::commit(const std::function<bool()> &cancelled)
{
    if (m_fd < 0)
        return false;
    if (m_failed) {
        abandon();
        return false;
    }
    // Asked after the sync, the slow part, right before the name is taken.
    const auto goesOn = [&cancelled] {
        if (!cancelled || !cancelled())
            return true;
        errno = ECANCELED;
        return false;
    };
    // Whatever can fail comes before the name is cleared: a failed save leaves it as it was.
    if (!takeTargetAttributes() || calls().fsync(m_fd) != 0 || !goesOn()
        || (m_unnamed && !linkUnnamed()) || !takeName(clearName(cancelled)))
        return fail();
    m_temporaryName.clear();
    m_tookName = true;
    // Without it the new name may not survive a power cut; a file system that has no sync
    // for folders says EINVAL.
    if (calls().fsync(m_folderFd) != 0 && errno != EINVAL)
        return fail();
    abandon();
    return true;
}

FileReplacement::Takeover FileReplacement::clearName(const std::function<bool()> &cancelled)
{
    TrashReplacedFiles *keeper = t_trashReplaced;
    if (!keeper)
        return Takeover::Replace;
    struct stat info {};
    if (calls().fstatat(m_folderFd, m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Takeover::Free : Takeover::Refused;
    // Only a file is the user's to keep: a link at the name is replaced, as ever.
    if (!S_ISREG(info.st_mode))
        return Takeover::Replace;
    QByteArray entry = entryTakenForName();
    if (entry.isEmpty())
        entry = m_name;
    const QString folder = m_heldFolder >= 0
            ? QFileInfo(QFile::decodeName(descriptorPath(m_folderFd))).symLinkTarget()
            : m_folder;
    TrashMove move(folder + QLatin1Char('/') + QFile::decodeName(entry));
    // A slow Trash (a share over a slow link) is waited for as the rest of the save is:
    // only its refusal is asked about, once it has ended and can take nothing more.
    TrashMove::State moved;
    while ((moved = move.wait(trashPollMsecs)) == TrashMove::State::Pending)
        if (cancelled && cancelled()) {
            errno = ECANCELED;
            return Takeover::Refused;
        }
    if (moved == TrashMove::State::Moved && !nameListed()) {
        keeper->m_trashed << TrashReplacedFiles::Trashed {QFile::decodeName(entry),
                                                          move.trashFolder(), move.drive()};
        return Takeover::Free;
    }
    // Saves that run while the question is open keep what they replace only as they
    // always did.
    t_trashReplaced = keeper->m_outer;
    const bool replace = keeper->m_replace(QFile::decodeName(entry));
    t_trashReplaced = keeper;
    if (!replace) {
        keeper->m_declined = true;
        errno = ECANCELED;
        return Takeover::Refused;
    }
    return Takeover::Replace;
}

// The name itself where the folder lists it, else the one entry that the file system
// takes it for, as FAT does without case; empty for none.
QByteArray FileReplacement::entryTakenForName() const
{
    return entryTakenFor(m_folderFd, folderEntries(m_folderFd), m_name);
}

// Whether a file holds the name, as the folder's listing tells it.
bool FileReplacement::nameListed() const
{
    return !entryTakenForName().isEmpty();
}

bool FileReplacement::takeName(Takeover takeover)
{
    const char *from = m_temporaryName.constData();
    const char *to = m_name.constData();
    if (takeover == Takeover::Refused)
        return false;
    if (takeover == Takeover::Free
        && calls().renameat2(m_folderFd, from, m_folderFd, to, RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the flag (FUSE ones), or a cache that still has the name: the
    // folder is asked just before.
    if (takeover == Takeover::Free) {
        if (errno != EINVAL && errno != ENOSYS && errno != EEXIST)
            return false;
        if (nameListed()) {
            errno = EEXIST;
            return false;
        }
    }
    return calls().renameat(m_folderFd, from, m_folderFd, to) == 0;
}

bool FileReplacement::fail()
{
    m_error = errno;
    abandon();
    errno = m_error;
    return false;
}

void FileReplacement::abandon()
{
    if (m_fd >= 0) {
        // Still locked while the name goes, so that nobody takes it for a leftover first.
        if (!m_temporaryName.isEmpty())
            calls().unlinkat(m_folderFd, m_temporaryName.constData(), 0);
        calls().close(m_fd);
        m_fd = -1;
    }
    m_temporaryName.clear();
    if (m_folderFd >= 0) {
        calls().close(m_folderFd);
        m_folderFd = -1;
    }
}

bool FileReplacement::save(const QString &path, const QByteArray &bytes)
{
    FileReplacement replacement(path);
    return replacement.open(bytes.size()) && replacement.write(bytes) && replacement.commit();
}

bool FileReplacement::save(int folder, const QString &name, const QByteArray &bytes,
                           bool *tookName)
{
    FileReplacement replacement(folder, name);
    const bool saved
            = replacement.open(bytes.size()) && replacement.write(bytes) && replacement.commit();
    if (tookName)
        *tookName = replacement.tookName();
    return saved;
}

} // namespace nuv::lodge::etc
