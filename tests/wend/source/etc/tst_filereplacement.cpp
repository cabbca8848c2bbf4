#include "FatStick.h"
#include "FileReplacement.h"
#include "FileSizeLimit.h"
#include "LoopDrive.h"
#include "Trash.h"
#include "TrashFixtures.h"
#include "WaveFixtures.h"

#include <QDir>
#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>
#include "TestMain.h"

using namespace nuv::lodge::etc;
using nuv::test::readFile;
using nuv::test::writeFile;

namespace {

QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The home, and the user's data folder under it, once for the process (GLib reads them
// once): the home and the folders of a test on one volume, so the Trash is the home's.
const QTemporaryDir &trashHome()
{
    static QTemporaryDir home;
    static const bool set = [] {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        return true;
    }();
    Q_UNUSED(set);
    return home;
}

// The replacement's calls as they are made, opening, closing and looking left out; the
// first call of the kind named in `failing` fails. `unnamed` false: a file system without
// unnamed files, as FAT. The modes new files are created with are kept; a creation fails
// with `createError` when set; `device` names a file that looks like a character device.
class RecordedCalls : public FileSystemCalls
{
public:
    RecordedCalls() { set(this); }
    ~RecordedCalls() override { set(nullptr); }

    QStringList calls;
    QString failing;
    bool unnamed = true;
    QList<int> createdModes;
    int createError = 0;
    QByteArray device;
    // The inode flags every folder answers with, when set.
    int folderFlags = 0;

    int openat(int folder, const char *path, int flags, mode_t mode) override
    {
        const bool tmpfile = (flags & O_TMPFILE) == O_TMPFILE;
        if (tmpfile && !unnamed) {
            errno = EOPNOTSUPP;
            return -1;
        }
        if (tmpfile || (flags & O_CREAT)) {
            createdModes << int(mode);
            if (createError) {
                errno = createError;
                return -1;
            }
        }
        const int fd = FileSystemCalls::openat(folder, path, flags, mode);
        m_folders[fd] = !tmpfile && (flags & O_DIRECTORY);
        return fd;
    }
    int fstatat(int folder, const char *path, struct stat *info, int flags) override
    {
        const int result = FileSystemCalls::fstatat(folder, path, info, flags);
        if (result == 0 && path == device)
            info->st_mode = S_IFCHR | 0666;
        return result;
    }
    ssize_t write(int fd, const void *data, size_t size) override
    {
        return fails("write", ENOSPC) ? -1 : FileSystemCalls::write(fd, data, size);
    }
    int fsync(int fd) override
    {
        return fails(m_folders.value(fd) ? "fsync folder" : "fsync file", EIO)
                ? -1
                : FileSystemCalls::fsync(fd);
    }
    int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) override
    {
        return fails("link", EIO) ? -1 : FileSystemCalls::linkat(fromFolder, from, toFolder, to, flags);
    }
    int renameat(int fromFolder, const char *from, int toFolder, const char *to) override
    {
        return fails("rename", EIO) ? -1 : FileSystemCalls::renameat(fromFolder, from, toFolder, to);
    }
    int unlinkat(int folder, const char *path, int flags) override
    {
        return fails("unlink", EIO) ? -1 : FileSystemCalls::unlinkat(folder, path, flags);
    }
    int ioctl(int fd, unsigned long request, int *value) override
    {
        if (request != FS_IOC_GETFLAGS || !folderFlags || !m_folders.value(fd))
            return FileSystemCalls::ioctl(fd, request, value);
        *value = folderFlags;
        return 0;
    }

private:
    bool fails(const QString &call, int error)
    {
        calls << call;
        if (call != failing)
            return false;
        failing.clear();
        errno = error;
        return true;
    }

    QHash<int, bool> m_folders;
};

struct stat statOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        info.st_ino = 0;
    return info;
}

// An ACL in the form the kernel keeps in its attribute, from a short text as
// "u::rw-,u:65534:---,g::r--,m::r--,o::r--".
QByteArray aclValue(const QString &text)
{
    QByteArray value;
    nuv::test::putLe(value, POSIX_ACL_XATTR_VERSION, 4);
    const QHash<QString, int> tags {{"u", ACL_USER_OBJ}, {"g", ACL_GROUP_OBJ},
                                   {"m", ACL_MASK}, {"o", ACL_OTHER}};
    for (const QString &entry : text.split(',')) {
        const QStringList parts = entry.split(':');
        const bool named = !parts.at(1).isEmpty();
        int permissions = 0;
        for (int i = 0; i < 3; ++i)
            permissions |= parts.at(2).at(i) == '-' ? 0 : 4 >> i;
        nuv::test::putLe(value, named ? (parts.at(0) == "u" ? ACL_USER : ACL_GROUP)
                                      : tags.value(parts.at(0)), 2);
        nuv::test::putLe(value, quint64(permissions), 2);
        nuv::test::putLe(value, named ? parts.at(1).toUInt() : quint32(ACL_UNDEFINED_ID), 4);
    }
    return value;
}

// 0, or the errno of the failure.
int setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      size_t(value.size()), 0)
                    == 0
            ? 0
            : errno;
}

// A null array where the file has no such attribute.
QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(4096, '\0');
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value.data(),
                                    size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(int(size));
}

// Every name: the kernel gives them one after another, each ended by a NUL.
QStringList attributeNames(const QString &path)
{
    QByteArray names(4096, '\0');
    const ssize_t size = ::listxattr(QFile::encodeName(path).constData(), names.data(),
                                     size_t(names.size()));
    QStringList list;
    for (const QByteArray &name : names.left(int(qMax<ssize_t>(size, 0))).split('\0')) {
        if (!name.isEmpty())
            list << QString::fromLatin1(name);
    }
    list.sort();
    return list;
}

// Adds to a folder's inode flags while it lives, so that the temporary folder can go
// after.
class FolderFlags
{
public:
    FolderFlags(const QString &folder, int flags)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        m_set = m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &m_old) == 0;
        int added = m_old | flags;
        m_set = m_set && ::ioctl(m_fd, FS_IOC_SETFLAGS, &added) == 0;
    }
    ~FolderFlags()
    {
        if (m_set)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_old);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isSet() const { return m_set; }

private:
    int m_fd;
    int m_old = 0;
    bool m_set = false;
};

// Sets the umask while it lives.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) { }
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// A save under TrashReplacedFiles whose question is answered no; files may grow to
// `limit` bytes only while it runs, where given.
struct KeptSave
{
    bool saved = false;
    QStringList asked;
    QList<TrashReplacedFiles::Trashed> trashed;
};

KeptSave saveKeeping(const QString &path, const QByteArray &bytes, rlim_t limit = 0)
{
    KeptSave result;
    TrashReplacedFiles keep([&](const QString &fileName) {
        result.asked << fileName;
        return false;
    });
    std::unique_ptr<nuv::test::FileSizeLimit> room;
    if (limit)
        room = std::make_unique<nuv::test::FileSizeLimit>(limit);
    result.saved = FileReplacement::save(path, bytes);
    result.trashed = keep.trashed();
    return result;
}

} // namespace

class TestFileReplacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file at a fixed name is replaced whole: a link there is replaced, not written
    // through; the replaced file's mode is kept; a failed write leaves the old file.
    void fileReplacement()
    {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QString outside = folder.filePath("outside.csv");
        QVERIFY(writeFile(outside, "outside"));
        const QString linked = folder.filePath("linked.csv");
        QVERIFY(QFile::link(outside, linked));
        QVERIFY(FileReplacement::save(linked, "new"));
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(readFile(linked), QByteArray("new"));
        QCOMPARE(readFile(outside), QByteArray("outside"));

        const QString kept = folder.filePath("kept.csv");
        QVERIFY(writeFile(kept, "old"));
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
        // A second name for the old file sees the old content: it is not rewritten in place.
        QVERIFY(::link(QFile::encodeName(kept).constData(),
                       QFile::encodeName(folder.filePath("second.csv")).constData())
                == 0);
        QVERIFY(FileReplacement::save(kept, "replaced"));
        QCOMPARE(readFile(kept), QByteArray("replaced"));
        QCOMPARE(readFile(folder.filePath("second.csv")), QByteArray("old"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);

        {
            const nuv::test::FileSizeLimit limit(4);
            QVERIFY(limit.isSet());
            QVERIFY(!FileReplacement::save(kept, "too long"));
        }
        QCOMPARE(readFile(kept), QByteArray("replaced"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList {"kept.csv", "linked.csv", "outside.csv", "second.csv"}));
        QVERIFY(!FileReplacement::save(folder.filePath("none/x.csv"), "x"));
    }

    // The data is on the disk before it takes the name, and the name after; any failed
    // step is a failed save, and a failure before the rename leaves the old file alone.
    void steps_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QByteArray>("content");
        const QStringList unnamed {"write", "fsync file", "link", "rename", "fsync folder"};
        const QStringList named {"write", "fsync file", "rename", "fsync folder"};
        QTest::newRow("unnamed") << true << "" << unnamed << true << QByteArray("new");
        QTest::newRow("named") << false << "" << named << true << QByteArray("new");
        QTest::newRow("write fails") << true << "write" << QStringList {"write"} << false
                                     << QByteArray("old");
        QTest::newRow("file sync fails") << true << "fsync file"
                                         << QStringList {"write", "fsync file"} << false
                                         << QByteArray("old");
        QTest::newRow("named file sync fails")
                << false << "fsync file" << QStringList {"write", "fsync file", "unlink"} << false
                << QByteArray("old");
        QTest::newRow("rename fails") << true << "rename"
                                      << QStringList {"write", "fsync file", "link", "rename",
                                                      "unlink"}
                                      << false << QByteArray("old");
        QTest::newRow("folder sync fails") << true << "fsync folder" << unnamed << false
                                           << QByteArray("new");
    }
    void steps()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, failing);
        QFETCH(QStringList, calls);
        QFETCH(bool, saved);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("KAVROWAV.DIR");
        QVERIFY(writeFile(path, "old"));
        RecordedCalls recorded;
        recorded.unnamed = unnamed;
        recorded.failing = failing;
        QCOMPARE(FileReplacement::save(path, "new"), saved);
        QCOMPARE(recorded.calls, calls);
        QCOMPARE(readFile(path), content);
        QCOMPARE(entries(dir), QStringList {"KAVROWAV.DIR"});
    }

    // A write that failed is not forgotten when later writes go in.
    void failedWriteIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        QVERIFY(writeFile(path, "old"));
        RecordedCalls recorded;
        recorded.failing = "write";
        FileReplacement replacement(path);
        QVERIFY(replacement.open());
        QCOMPARE(replacement.device()->write("first "), qint64(-1));
        recorded.failing.clear();
        replacement.device()->write("second");
        QVERIFY(replacement.failed());
        QVERIFY(!replacement.commit());
        QCOMPARE(readFile(path), QByteArray("old"));
        QCOMPARE(entries(dir), QStringList {"list.txt"});
    }

    // A file the user may not write, and anything at the name that is no regular file,
    // stays as it is, for root too; the save is refused.
    void refusedTarget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("own, no write bit") << "own";
        QTest::newRow("another user's, no write bit") << "another";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
    }
    void refusedTarget()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("KAVROWAV.DIR");
        const QByteArray name = QFile::encodeName(path);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        } else {
            QVERIFY(writeFile(path, "old"));
            if (kind != "device")
                QCOMPARE(::chmod(name.constData(), 0444), 0);
        }
        if (kind == "another") {
            if (::geteuid() != 0)
                QSKIP("only root gives a file to another user");
            QCOMPARE(::chown(name.constData(), 4321, 4321), 0);
        }
        RecordedCalls recorded;
        if (kind == "device")
            recorded.device = "KAVROWAV.DIR";
        const struct stat before = statOf(path);
        QVERIFY(!FileReplacement::save(path, "new"));
        const struct stat after = statOf(path);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        if (kind != "fifo")
            QCOMPARE(readFile(path), QByteArray("old"));
        QCOMPARE(entries(dir), QStringList {"KAVROWAV.DIR"});
        QCOMPARE(recorded.createdModes, QList<int>());
    }

    // The replaced file's owner and group stay where the process may give them (root).
    void replacedKeepsOwner_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed") << true;
        QTest::newRow("named") << false;
    }
    void replacedKeepsOwner()
    {
        QFETCH(bool, unnamed);
        if (::geteuid() != 0)
            QSKIP("only root gives a file to another user");
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(writeFile(path, "old"));
        QCOMPARE(::chown(name.constData(), 4321, 8765), 0);
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        const ino_t old = statOf(path).st_ino;
        RecordedCalls recorded;
        recorded.unnamed = unnamed;
        QVERIFY(FileReplacement::save(path, "new"));
        QCOMPARE(readFile(path), QByteArray("new"));
        const struct stat info = statOf(path);
        QVERIFY(info.st_ino != old);
        QCOMPARE(int(info.st_uid), 4321);
        QCOMPARE(int(info.st_gid), 8765);
        QCOMPARE(int(info.st_mode & 07777), 0640);
    }

    // While it is written the new file is the writer's alone; the commit gives it the
    // replaced file's mode, or 0666 less the umask.
    void newFileIsPrivateUntilCommitted_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<int>("targetMode");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("committed");
        QTest::newRow("named, replacing 0604") << false << 0604 << 022 << 0604;
        QTest::newRow("named, new, umask 022") << false << -1 << 022 << 0644;
        QTest::newRow("named, new, umask 027") << false << -1 << 027 << 0640;
        QTest::newRow("unnamed, replacing 0660") << true << 0660 << 022 << 0660;
        QTest::newRow("unnamed, new, umask 002") << true << -1 << 002 << 0664;
    }
    void newFileIsPrivateUntilCommitted()
    {
        QFETCH(bool, unnamed);
        QFETCH(int, targetMode);
        QFETCH(int, mask);
        QFETCH(int, committed);
        const Umask masked {mode_t(mask)};
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        if (targetMode >= 0) {
            QVERIFY(writeFile(path, "old"));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(targetMode)), 0);
        }
        RecordedCalls recorded;
        recorded.unnamed = unnamed;
        FileReplacement replacement(path);
        QVERIFY(replacement.open());
        QVERIFY(replacement.write("new"));
        QCOMPARE(recorded.createdModes, QList<int> {0600});
        const QStringList hidden = entries(dir).filter(QRegularExpression("^\\."));
        QCOMPARE(hidden.size(), unnamed ? 0 : 1);
        if (!unnamed)
            QCOMPARE(int(statOf(dir.filePath(hidden.first())).st_mode & 0777), 0600);
        QVERIFY(replacement.commit());
        QCOMPARE(readFile(path), QByteArray("new"));
        QCOMPARE(int(statOf(path).st_mode & 07777), committed);
    }

    // The replaced file's ACL and extended attributes come back as they were, and no more:
    // a new file under a folder's default ACL takes it when created, a replaced file
    // without an ACL must not keep it.
    void replacedKeepsAcl_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("fileAcl");
        QTest::addColumn<QString>("folderAcl");
        QTest::addColumn<int>("mode");
        const QString deny = "u::rw-,u:65534:---,g::r--,m::r--,o::r--";
        const QString grant = "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---";
        QTest::newRow("deny entry, unnamed") << true << deny << "" << 0644;
        QTest::newRow("deny entry, named") << false << deny << "" << 0644;
        QTest::newRow("no ACL under a default one, unnamed") << true << "" << grant << 0640;
        QTest::newRow("no ACL under a default one, named") << false << "" << grant << 0640;
    }
    void replacedKeepsAcl()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, fileAcl);
        QFETCH(QString, folderAcl);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        QVERIFY(writeFile(path, "old"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        if (const int error = setAttribute(path, "user.kavro.origin", "keyboard"))
            QSKIP(qPrintable("the volume keeps no user attributes: " + qt_error_string(error)));
        if (!fileAcl.isEmpty()
            && setAttribute(path, "system.posix_acl_access", aclValue(fileAcl)) != 0)
            QSKIP("the volume keeps no ACLs");
        if (!folderAcl.isEmpty()
            && setAttribute(dir.path(), "system.posix_acl_default", aclValue(folderAcl)) != 0)
            QSKIP("the volume keeps no ACLs");
        const QByteArray acl = attribute(path, "system.posix_acl_access");
        const QStringList names = attributeNames(path);
        QCOMPARE(names.size(), fileAcl.isEmpty() ? 1 : 2);
        const ino_t old = statOf(path).st_ino;
        RecordedCalls recorded;
        recorded.unnamed = unnamed;
        QVERIFY(FileReplacement::save(path, "new"));
        QCOMPARE(readFile(path), QByteArray("new"));
        QVERIFY(statOf(path).st_ino != old);
        QCOMPARE(attributeNames(path), names);
        QCOMPARE(attribute(path, "system.posix_acl_access"), acl);
        QCOMPARE(acl.isNull(), fileAcl.isEmpty());
        QCOMPARE(attribute(path, "user.kavro.origin"), QByteArray("keyboard"));
        QCOMPARE(int(statOf(path).st_mode & 07777), mode);
    }

    // A new name ends with the mode and ACL a plain create in its folder gives: the
    // folder's default ACL, which leaves the umask out.
    void newFileTakesDefaultAcl_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("folderAcl");
        QTest::addColumn<int>("mask");
        QTest::newRow("others denied, unnamed") << true << "u::rw-,g::---,o::---" << 022;
        QTest::newRow("named user, unnamed") << true << "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---"
                                             << 022;
        QTest::newRow("named user, named") << false << "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---"
                                           << 022;
        QTest::newRow("wider than the umask") << true << "u::rw-,g::rw-,o::r--" << 077;
    }
    void newFileTakesDefaultAcl()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, folderAcl);
        QFETCH(int, mask);
        const Umask masked {mode_t(mask)};
        QTemporaryDir dir;
        if (setAttribute(dir.path(), "system.posix_acl_default", aclValue(folderAcl)) != 0)
            QSKIP("the volume keeps no ACLs");
        const QString plain = dir.filePath("plain.txt");
        const int fd = ::open(QFile::encodeName(plain).constData(), O_WRONLY | O_CREAT, 0666);
        QVERIFY(fd >= 0);
        ::close(fd);
        const QString path = dir.filePath("list.txt");
        RecordedCalls recorded;
        recorded.unnamed = unnamed;
        QVERIFY(FileReplacement::save(path, "new"));
        QCOMPARE(readFile(path), QByteArray("new"));
        QCOMPARE(int(statOf(path).st_mode & 07777), int(statOf(plain).st_mode & 07777));
        QCOMPARE(attribute(path, "system.posix_acl_access"),
                 attribute(plain, "system.posix_acl_access"));
    }

    // A folder that refuses the rename over the name or a delete is refused before
    // anything goes into it, as a protected file is.
    void refusedFolder_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("real");
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("append-only, unnamed") << int(FS_APPEND_FL) << true << true;
        QTest::newRow("append-only, named") << int(FS_APPEND_FL) << true << false;
        QTest::newRow("append-only, as answered") << int(FS_APPEND_FL) << false << true;
        QTest::newRow("immutable, as answered") << int(FS_IMMUTABLE_FL) << false << false;
    }
    void refusedFolder()
    {
        QFETCH(int, flags);
        QFETCH(bool, real);
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString path = dir.filePath("KAVROWAV.DIR");
        QVERIFY(writeFile(path, "old"));
        const FolderFlags set(dir.path(), real ? flags : 0);
        if (real && !set.isSet())
            QSKIP("a folder's attributes are set by root only, on a volume that keeps them");
        RecordedCalls recorded;
        recorded.unnamed = unnamed;
        if (!real)
            recorded.folderFlags = flags;
        for (int attempt = 0; attempt < 2; ++attempt) {
            FileReplacement replacement(path);
            QVERIFY(!replacement.open() || !replacement.write("new") || !replacement.commit());
            QVERIFY(!replacement.lacksRoom());
        }
        QCOMPARE(recorded.createdModes, QList<int>());
        QCOMPARE(readFile(path), QByteArray("old"));
        QCOMPARE(entries(dir), QStringList {"KAVROWAV.DIR"});
    }

    // A volume without room is told apart from the other failures.
    void lacksRoom_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("room");
        QTest::newRow("more than the volume's room") << "size" << true;
        QTest::newRow("no room for a new file") << "create" << true;
        QTest::newRow("full while written") << "write" << true;
        QTest::newRow("folder missing") << "folder" << false;
        QTest::newRow("protected target") << "protected" << false;
    }
    void lacksRoom()
    {
        QFETCH(QString, failure);
        QFETCH(bool, room);
        QTemporaryDir dir;
        const QString path = dir.filePath(failure == "folder" ? "none/list.txt" : "list.txt");
        if (failure != "folder")
            QVERIFY(writeFile(path, "old"));
        if (failure == "protected")
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        RecordedCalls recorded;
        recorded.unnamed = false;
        if (failure == "create")
            recorded.createError = ENOSPC;
        if (failure == "write")
            recorded.failing = "write";
        FileReplacement replacement(path);
        if (replacement.open(failure == "size" ? qint64(1) << 62 : -1)) {
            QCOMPARE(failure, QString("write"));
            QVERIFY(!replacement.write("new"));
            QVERIFY(!replacement.commit());
        }
        QCOMPARE(replacement.lacksRoom(), room);
        if (failure != "folder")
            QCOMPARE(readFile(path), QByteArray("old"));
        QCOMPARE(entries(dir).filter(QRegularExpression("^\\.")), QStringList());
    }

    // A save killed before its commit shows nothing where the file system makes unnamed
    // files; elsewhere its hidden file goes at the next save into the folder, while one a
    // save still writes stays.
    void killedSave_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed") << true;
        QTest::newRow("named") << false;
    }
    void killedSave()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString path = dir.filePath("KAVROWAV.DIR");
        QVERIFY(writeFile(path, "old"));
        RecordedCalls recorded;
        recorded.unnamed = unnamed;
        const pid_t child = ::fork();
        if (child == 0) {
            FileReplacement replacement(path);
            if (replacement.open())
                replacement.write("half");
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(readFile(path), QByteArray("old"));
        const QStringList left = entries(dir).filter(QRegularExpression("^\\."));
        QCOMPARE(left.size(), unnamed ? 0 : 1);
        if (!unnamed)
            QCOMPARE(readFile(dir.filePath(left.first())), QByteArray("half"));

        FileReplacement running(dir.filePath("other.txt"));
        QVERIFY(running.open());
        QVERIFY(running.write("other"));
        QVERIFY(FileReplacement::save(path, "new"));
        // The child's names may come again: it drew them from the same random state.
        const QStringList hidden = entries(dir).filter(QRegularExpression("^\\."));
        QCOMPARE(hidden.size(), unnamed ? 0 : 1);
        if (!unnamed)
            QCOMPARE(readFile(dir.filePath(hidden.first())), QByteArray("other"));
        QVERIFY(running.commit());
        QCOMPARE(entries(dir), (QStringList {"KAVROWAV.DIR", "other.txt"}));
        QCOMPARE(readFile(path), QByteArray("new"));
    }

    // Under TrashReplacedFiles the file at the name goes to the Trash, asking nothing; a
    // link there is replaced as ever; a failed write trashes nothing. A name the Trash
    // cannot take (its .trashinfo would pass 255 bytes) is asked about, and a no keeps it.
    void replacedFileGoesToTheTrash_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("nameLength");
        QTest::newRow("file") << "file" << 9;
        QTest::newRow("link") << "link" << 9;
        QTest::newRow("failed write") << "failed write" << 9;
        QTest::newRow("250-byte name, no") << "no" << 250;
        QTest::newRow("250-byte name, yes") << "yes" << 250;
    }
    void replacedFileGoesToTheTrash()
    {
        QFETCH(QString, kind);
        QFETCH(int, nameLength);
        const QTemporaryDir &home = trashHome();
        const QDir trash(QDir(home.path()).filePath("Trash"));
        QTemporaryDir dir(home.filePath("folder-XXXXXX"));
        const QString name = QString(nameLength - 4, QLatin1Char('t')) + ".ztn";
        const QString path = dir.filePath(name);
        const QString outside = home.filePath("outside.ztn");
        QVERIFY(writeFile(outside, "outside"));
        if (kind == "link")
            QVERIFY(QFile::link(outside, path));
        else
            QVERIFY(writeFile(path, "old"));

        QStringList asked;
        bool saved = false;
        bool declined = false;
        {
            TrashReplacedFiles keep([&](const QString &fileName) {
                asked << fileName;
                return kind == "yes";
            });
            std::unique_ptr<nuv::test::FileSizeLimit> limit;
            if (kind == "failed write")
                limit = std::make_unique<nuv::test::FileSizeLimit>(2);
            saved = FileReplacement::save(path, "new");
            declined = keep.declined();
        }
        QCOMPARE(asked, nameLength > 245 ? QStringList {name} : QStringList());
        QCOMPARE(declined, kind == "no");
        QCOMPARE(saved, kind != "no" && kind != "failed write");
        QCOMPARE(readFile(path), saved ? QByteArray("new") : QByteArray("old"));
        QCOMPARE(entries(dir), QStringList {name});
        QCOMPARE(readFile(outside), QByteArray("outside"));
        const QStringList trashed
                = QDir(trash.filePath("files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(trashed, kind == "file" ? QStringList {name} : QStringList());
        if (kind == "file")
            QCOMPARE(readFile(trash.filePath("files/" + name)), QByteArray("old"));
        QDir(trash).removeRecursively();
    }

    // A Trash that would lose or misplace a file (a link for the Trash, its files or its
    // info; an earlier file whose record is gone at the name the move takes, the one
    // after a recorded one included; no room for the record; files on another mount than
    // the file): the question comes, and a
    // no leaves the file at its name and everything in the Trash and beyond the link as
    // it was. A Trash that loses nothing takes the file, under a name of its own beside
    // an earlier one, and tells where it went.
    void trashThatWouldLoseAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("moved");
        QTest::newRow("files a link") << "files a link" << false;
        QTest::newRow("files a link, name recorded") << "files a link, name recorded" << false;
        QTest::newRow("info a link") << "info a link" << false;
        QTest::newRow("Trash a link") << "Trash a link" << false;
        QTest::newRow("loose entry") << "loose entry" << false;
        QTest::newRow("loose entry after a recorded one") << "loose second" << false;
        QTest::newRow("no room for the record") << "no room" << false;
        // GIO's own refusal there (its rename fails) would leak, and make what it misses.
        QTest::newRow("files on another mount") << "other mount" << false;
        QTest::newRow("files on another mount, no info yet") << "other mount, no info" << false;
        QTest::newRow("recorded entry") << "recorded" << true;
        QTest::newRow("loose entry in another case") << "loose entry in another case" << true;
    }
    void trashThatWouldLoseAFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, moved);
        const QTemporaryDir &home = trashHome();
        const QString trash = QDir(home.path()).filePath("Trash");
        QTemporaryDir outside(home.filePath("outside-XXXXXX"));
        QTemporaryDir dir(home.filePath("folder-XXXXXX"));
        const QString name = "Piano.ztn";
        const QString path = dir.filePath(name);
        const auto restore = qScopeGuard([&] {
            QFile::remove(trash);
            QDir(trash).removeRecursively();
        });
        const QString record = "[Trash Info]\nPath=/earlier/Piano.ztn\nDeletionDate=2026-01-02T03:04:05\n";
        std::unique_ptr<nuv::test::FatStick> stick;
        if (kind.startsWith("other mount")) {
            QVERIFY(QDir(trash).mkpath(kind == "other mount" ? "info" : "."));
            stick = std::make_unique<nuv::test::FatStick>(trash + "/files");
            if (!stick->unavailable.isEmpty())
                QSKIP(qPrintable(stick->unavailable));
            QVERIFY2(stick->failure.isEmpty(), qPrintable(stick->failure));
        } else if (kind == "Trash a link") {
            QVERIFY(QDir(outside.path()).mkpath("files") && QDir(outside.path()).mkpath("info"));
            QVERIFY(QFile::link(outside.path(), trash));
        } else if (kind == "loose second" || kind == "recorded" || kind == "no room") {
            QVERIFY(nuv::test::breakTrash(trash, "loose entry", outside.path(), name));
            QVERIFY(writeFile(trash + "/info/Piano.ztn.trashinfo", record.toUtf8()));
            if (kind == "loose second")
                QVERIFY(writeFile(trash + "/files/Piano.2.ztn", "a second earlier file"));
        } else {
            QVERIFY(nuv::test::breakTrash(trash, kind, outside.path(), name));
        }
        QVERIFY(writeFile(path, "old"));
        const auto trashBefore = nuv::test::folderTree(trash);
        const auto outsideBefore = nuv::test::folderTree(outside.path());

        // Room for the new file, not for the record.
        const auto [saved, asked, trashed] = saveKeeping(path, "new", kind == "no room" ? 40 : 0);
        QCOMPARE(asked, moved ? QStringList() : QStringList {name});
        QCOMPARE(saved, moved);
        QCOMPARE(readFile(path), moved ? QByteArray("new") : QByteArray("old"));
        QCOMPARE(entries(dir), QStringList {name});
        QCOMPARE(nuv::test::folderTree(outside.path()), outsideBefore);
        if (!moved) {
            QCOMPARE(nuv::test::folderTree(trash), trashBefore);
            QVERIFY(trashed.isEmpty());
            return;
        }
        // The earlier files keep their bytes; the new one sits beside them, recorded.
        auto trashAfter = nuv::test::folderTree(trash);
        const QString taken = kind == "recorded" ? "Piano.2.ztn" : "Piano.ztn";
        QCOMPARE(trashAfter.take("files/" + taken), QByteArray("old"));
        const QByteArray newRecord = trashAfter.take("info/" + taken + ".trashinfo");
        QVERIFY2(newRecord.startsWith("[Trash Info]\nPath=" + QFile::encodeName(path) + "\n"),
                 newRecord.constData());
        QCOMPARE(trashAfter, trashBefore);
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(trashed.first().fileName, name);
        QCOMPARE(trashed.first().trashFolder, trash);
        QCOMPARE(trashed.first().drive, QString());
    }

    // Another program trashes into the same Trash while the file is moved, just before
    // GIO's move (the file's name is taken) or just after (a file of that name and one of
    // another): the file is found by its record, beside the other program's files, and
    // nothing is asked.
    void otherProgramTrashesMeanwhile_data()
    {
        QTest::addColumn<bool>("afterTheMove");
        QTest::newRow("just before the move") << false;
        QTest::newRow("just after the move") << true;
    }
    void otherProgramTrashesMeanwhile()
    {
        QFETCH(bool, afterTheMove);
        const QTemporaryDir &home = trashHome();
        const QString trash = QDir(home.path()).filePath("Trash");
        const auto restore = qScopeGuard([&] {
            TrashMove::setHook({});
            QDir(trash).removeRecursively();
        });
        QVERIFY(QDir(trash).mkpath("files") && QDir(trash).mkpath("info"));
        QTemporaryDir dir(home.filePath("folder-XXXXXX"));
        const QString path = dir.filePath("Piano.ztn");
        QVERIFY(writeFile(path, "old"));
        // As GIO trashes: the record first, then the file.
        const auto trashElsewhere = [&trash](const QString &name) {
            writeFile(trash + "/info/" + name + ".trashinfo",
                      "[Trash Info]\nPath=/elsewhere/Piano.ztn\nDeletionDate=2026-01-02T03:04:05\n");
            writeFile(trash + "/files/" + name, "another program's");
        };
        TrashMove::setHook([&](bool moved) {
            if (moved != afterTheMove)
                return;
            trashElsewhere(afterTheMove ? "Piano.2.ztn" : "Piano.ztn");
            trashElsewhere("Other.ztn");
        });

        const auto [saved, asked, trashed] = saveKeeping(path, "new");
        QCOMPARE(asked, QStringList());
        QVERIFY(saved);
        QCOMPARE(readFile(path), QByteArray("new"));
        const QString taken = afterTheMove ? "Piano.ztn" : "Piano.2.ztn";
        QCOMPARE(readFile(trash + "/files/" + taken), QByteArray("old"));
        const QByteArray record = readFile(trash + "/info/" + taken + ".trashinfo");
        QVERIFY2(record.startsWith("[Trash Info]\nPath=" + QFile::encodeName(path) + "\n"),
                 record.constData());
        QCOMPARE(readFile(trash + "/files/" + (afterTheMove ? "Piano.2.ztn" : "Piano.ztn")),
                 QByteArray("another program's"));
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(trashed.first().fileName, QStringLiteral("Piano.ztn"));
        QCOMPARE(trashed.first().trashFolder, trash);
    }

    // A drive's Trash, as GIO finds it: `.Trash/UID` where `.Trash` is a folder with the
    // sticky bit, else `.Trash-UID`. One that would lose or misplace a file is refused as
    // the home's is; a `.Trash/UID` that is a link is passed over for `.Trash-UID`, and
    // nothing reaches the link's target. The Trash that took the file is told, with the
    // drive.
    void driveTrash_data()
    {
        QTest::addColumn<QString>("trash");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("takenBy");
        QTest::newRow("own, files a link") << ".Trash-U" << "files a link" << "";
        QTest::newRow("own, info a link") << ".Trash-U" << "info a link" << "";
        QTest::newRow("own, loose entry") << ".Trash-U" << "loose entry" << "";
        QTest::newRow("own, sound") << ".Trash-U" << "" << ".Trash-U";
        QTest::newRow("shared, files a link") << ".Trash/U" << "files a link" << "";
        QTest::newRow("shared, loose entry") << ".Trash/U" << "loose entry" << "";
        QTest::newRow("shared, sound") << ".Trash/U" << "" << ".Trash/U";
        QTest::newRow("shared, its folder a link") << ".Trash/U" << "link" << ".Trash-U";
        QTest::newRow("shared not sticky, files a link") << ".Trash/U" << "not sticky" << ".Trash-U";
    }
    void driveTrash()
    {
        QFETCH(QString, trash);
        QFETCH(QString, kind);
        QFETCH(QString, takenBy);
        trashHome();
        nuv::test::LoopDrive drive;
        if (!drive.unavailable.isEmpty())
            QSKIP(qPrintable(drive.unavailable));
        const QString uid = QString::number(::geteuid());
        trash.replace("U", uid);
        takenBy.replace("U", uid);
        const QDir top(drive.mountPoint);
        const QString outside = top.filePath("outside");
        const QString name = "Piano.ztn";
        QVERIFY(top.mkpath("data") && top.mkpath("outside/files") && top.mkpath("outside/info"));
        if (trash.startsWith(".Trash/")) {
            QVERIFY(top.mkpath(".Trash"));
            QVERIFY(::chmod(QFile::encodeName(top.filePath(".Trash")).constData(),
                            kind == "not sticky" ? 0777 : 01777)
                    == 0);
        }
        if (kind == "link")
            QVERIFY(QFile::link(outside, top.filePath(trash)));
        else if (kind == "not sticky")
            QVERIFY(nuv::test::breakTrash(top.filePath(trash), "files a link", outside, name));
        else if (!kind.isEmpty())
            QVERIFY(nuv::test::breakTrash(top.filePath(trash), kind, outside, name));
        const QString path = top.filePath("data/" + name);
        QVERIFY(writeFile(path, "old"));
        auto before = nuv::test::folderTree(drive.mountPoint);
        before.remove("data/" + name);

        const auto [saved, asked, trashed] = saveKeeping(path, "new");
        const bool moved = !takenBy.isEmpty();
        QCOMPARE(asked, moved ? QStringList() : QStringList {name});
        QCOMPARE(readFile(path), moved ? QByteArray("new") : QByteArray("old"));
        auto after = nuv::test::folderTree(drive.mountPoint);
        after.remove("data/" + name);
        if (!moved) {
            QCOMPARE(after, before);
            QVERIFY(trashed.isEmpty());
            return;
        }
        QVERIFY(saved);
        // Named from the drive's top, as a file manager puts it back there.
        QCOMPARE(after.take(takenBy + "/files/" + name), QByteArray("old"));
        const QByteArray record = after.take(takenBy + "/info/" + name + ".trashinfo");
        QVERIFY2(record.startsWith("[Trash Info]\nPath=data/Piano.ztn\n"), record.constData());
        for (const QString &made : {takenBy, takenBy + "/files", takenBy + "/info"})
            if (!before.contains(made))
                QCOMPARE(after.take(made), QByteArray("<folder>"));
        QCOMPARE(after, before);
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(trashed.first().trashFolder, top.filePath(takenBy));
        QCOMPARE(trashed.first().drive, QFileInfo(drive.mountPoint).canonicalFilePath());
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
