#include "Trash.h"

#include "Descriptor.h"
#include "FileReplacement.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// GIO names a struct member after a Qt keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace nuv::lodge::etc {

namespace {

constexpr char recordSuffix[] = ".trashinfo";

QByteArray parentOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The mount a descriptor's file is on, -1 where /proc does not tell it: rename() moves
// nothing across mounts, even two of one file system.
qint64 mountOf(int fd)
{
    QFile fdinfo(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
    if (!fdinfo.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : fdinfo.readAll().split('\n')) {
        if (line.startsWith("mnt_id:")) {
            bool ok = false;
            const qint64 id = line.mid(7).trimmed().toLongLong(&ok);
            return ok ? id : -1;
        }
    }
    return -1;
}

bool sameMount(int a, int b)
{
    const qint64 mountA = mountOf(a);
    const qint64 mountB = mountOf(b);
    if (mountA >= 0 && mountB >= 0)
        return mountA == mountB;
    struct stat infoA {};
    struct stat infoB {};
    return ::fstat(a, &infoA) == 0 && ::fstat(b, &infoB) == 0 && infoA.st_dev == infoB.st_dev;
}

// The top of the file system the folder is on, as GIO finds a drive's: its highest
// folder on the same device.
QByteArray driveTop(const QByteArray &folder)
{
    char *resolved = ::realpath(folder.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    QByteArray dir(resolved);
    std::free(resolved);
    struct stat info {};
    if (::stat(dir.constData(), &info) != 0)
        return QByteArray();
    while (dir != "/") {
        const QByteArray parent = parentOf(dir);
        struct stat above {};
        if (::stat(parent.constData(), &above) != 0 || above.st_dev != info.st_dev)
            break;
        dir = parent;
    }
    return dir;
}

// The name GIO gives the file in the Trash at its `id`th try: "Piano.ztn", then
// "Piano.2.ztn", and so on.
QByteArray nameInTrash(const QByteArray &base, int id)
{
    if (id == 1)
        return base;
    const int dot = base.indexOf('.');
    const QByteArray number = '.' + QByteArray::number(id);
    return dot >= 0 ? base.left(dot) + number + base.mid(dot) : base + number;
}

bool isPercentEncoded(const QByteArray &value)
{
    for (int at = 0; at < value.size(); ++at) {
        if (value.at(at) != '%')
            continue;
        if (at + 2 >= value.size() || !isxdigit(uchar(value.at(at + 1)))
            || !isxdigit(uchar(value.at(at + 2))))
            return false;
        at += 2;
    }
    return true;
}

// Whether `name` is one GIO gives a file of that base name in the Trash.
bool isNameInTrash(const QByteArray &base, const QByteArray &name)
{
    if (name == base)
        return true;
    const int dot = base.indexOf('.');
    const QByteArray head = (dot >= 0 ? base.left(dot) : base) + '.';
    const QByteArray tail = dot >= 0 ? base.mid(dot) : QByteArray();
    if (name.size() <= head.size() + tail.size() || !name.startsWith(head) || !name.endsWith(tail))
        return false;
    bool ok = false;
    const int id = name.mid(head.size(), name.size() - head.size() - tail.size()).toInt(&ok);
    return ok && id >= 2 && nameInTrash(base, id) == name;
}

// The original path of a record a file manager puts the file back by (its header, the
// path and the time of the move), as written: percent-encoded. Empty where the record is
// not whole.
QByteArray recordedPath(int infoFolder, const QByteArray &entry)
{
    const Descriptor fd(::openat(infoFolder, (entry + recordSuffix).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > 65536)
        return QByteArray();
    QByteArray text(int(info.st_size), '\0');
    if (::read(fd.get(), text.data(), size_t(text.size())) != ssize_t(text.size()))
        return QByteArray();
    const QList<QByteArray> lines = text.split('\n');
    QByteArray path;
    QByteArray date;
    for (const QByteArray &line : lines) {
        if (line.startsWith("Path="))
            path = line.mid(5);
        else if (line.startsWith("DeletionDate="))
            date = line.mid(13);
    }
    const bool whole = lines.first().trimmed() == "[Trash Info]" && !path.isEmpty()
            && isPercentEncoded(path)
            && QDateTime::fromString(QString::fromLatin1(date),
                                     QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                       .isValid();
    return whole ? path : QByteArray();
}

bool recordIsWhole(int infoFolder, const QByteArray &entry)
{
    return !recordedPath(infoFolder, entry).isEmpty();
}

// Whether a recorded path names the file at `path`: a drive's Trash records it from the
// drive's top.
bool namesFile(const QByteArray &recorded, const QByteArray &path)
{
    const QByteArray original = QByteArray::fromPercentEncoding(recorded);
    return original == path || (!original.startsWith('/') && path.endsWith('/' + original));
}

std::mutex s_hookMutex;
TrashMove::Hook s_hook;

void runHook(bool moved)
{
    TrashMove::Hook hook;
    {
        const std::lock_guard<std::mutex> lock(s_hookMutex);
        hook = s_hook;
    }
    if (hook)
        hook(moved);
}

// A Trash folder as it is found: what exists of it open, never through a link.
struct TrashFolder
{
    explicit TrashFolder(QByteArray at)
        : path(std::move(at))
    { }

    QByteArray path;
    Descriptor folder;
    Descriptor files;
    Descriptor info;
    QList<QByteArray> filesBefore;

    // One of the Trash's own folders, the user's; absent is fine, as GIO makes it.
    static bool openPart(int parent, const char *name, Descriptor &part)
    {
        part.reset(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!part.isOpen())
            return errno == ENOENT;
        struct stat info {};
        return ::fstat(part.get(), &info) == 0 && S_ISDIR(info.st_mode)
            && info.st_uid == ::geteuid();
    }

    // Opens what exists; false where the Trash may not take the file from `fileFolder`.
    bool open(int fileFolder)
    {
        struct stat found {};
        if (::lstat(path.constData(), &found) != 0) {
            if (errno != ENOENT)
                return false;
            // GIO makes it in the nearest folder there is: on that folder's mount.
            QByteArray existing = parentOf(path);
            Descriptor above;
            for (;;) {
                above.reset(::open(existing.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (above.isOpen() || errno != ENOENT || existing == "/")
                    break;
                existing = parentOf(existing);
            }
            return above.isOpen() && sameMount(above.get(), fileFolder);
        }
        if (!S_ISDIR(found.st_mode) || found.st_uid != ::geteuid())
            return false;
        folder.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.isOpen() || !openPart(folder.get(), "files", files)
            || !openPart(folder.get(), "info", info))
            return false;
        // GIO's move fails at its rename where it cannot take the file (and leaks then).
        if (!sameMount(files.isOpen() ? files.get() : folder.get(), fileFolder))
            return false;
        if (files.isOpen()) {
            if (::faccessat(folder.get(), "files", W_OK | X_OK, AT_EACCESS) != 0)
                return false;
            filesBefore = folderEntries(files.get());
        }
        return true;
    }

    // Whether the name the move takes in `files` holds an earlier file without a record:
    // GIO takes the first of "Piano.ztn", "Piano.2.ztn"... whose record is free, and
    // writes the file over whatever has that name.
    bool takesLooseEntry(const QByteArray &base) const
    {
        if (!files.isOpen())
            return false;
        const QList<QByteArray> records = info.isOpen() ? folderEntries(info.get())
                                                        : QList<QByteArray>();
        for (int id = 1;; ++id) {
            const QByteArray name = nameInTrash(base, id);
            if (info.isOpen() && !entryTakenFor(info.get(), records, name + recordSuffix).isEmpty())
                continue;
            return !entryTakenFor(files.get(), filesBefore, name).isEmpty();
        }
    }

    // The entry the move made in `files` for the file at `filePath`: a new one of a name
    // GIO gives it whose record names the file, as another program may trash into the
    // same Trash meanwhile. Failing that, the one new entry of those names whose record
    // is not whole (GIO moves the file all the same); empty for none.
    QByteArray movedEntry(const QByteArray &base, const QByteArray &filePath)
    {
        if (!folder.isOpen())
            folder.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.isOpen() || (!files.isOpen() && !openPart(folder.get(), "files", files))
            || (!info.isOpen() && !openPart(folder.get(), "info", info)) || !files.isOpen()
            || !info.isOpen())
            return QByteArray();
        QList<QByteArray> unrecorded;
        for (const QByteArray &name : folderEntries(files.get())) {
            if (filesBefore.contains(name) || !isNameInTrash(base, name))
                continue;
            const QByteArray recorded = recordedPath(info.get(), name);
            if (recorded.isEmpty())
                unrecorded << name;
            else if (namesFile(recorded, filePath))
                return name;
        }
        return unrecorded.size() == 1 ? unrecorded.first() : QByteArray();
    }

    // Back at the name it had, which nothing took meanwhile; the broken record goes.
    bool moveBack(const QByteArray &entry, const QByteArray &to) const
    {
        bool back = ::renameat2(files.get(), entry.constData(), AT_FDCWD, to.constData(),
                                RENAME_NOREPLACE)
                == 0;
        struct stat taken {};
        // A file system without the flag (FUSE ones).
        if (!back && (errno == EINVAL || errno == ENOSYS) && ::lstat(to.constData(), &taken) != 0
            && errno == ENOENT)
            back = ::renameat(files.get(), entry.constData(), AT_FDCWD, to.constData()) == 0;
        if (back)
            ::unlinkat(info.get(), (entry + recordSuffix).constData(), 0);
        return back;
    }
};

struct Outcome
{
    TrashMove::State state = TrashMove::State::Refused;
    QString trashFolder;
    QString drive;
};

// The Trashes GIO may put the file in: the home's for a file on the home's device, else
// the drive's `.Trash/UID` where `.Trash` is a folder with the sticky bit, or its
// `.Trash-UID`. Where GIO would make `.Trash/UID` and fall back on failure, both.
QList<QByteArray> trashesFor(const struct stat &file, int folder, const QByteArray &folderPath,
                             QByteArray *drive)
{
    struct stat home {};
    struct stat folderInfo {};
    if (::stat(g_get_home_dir(), &home) != 0 || ::fstat(folder, &folderInfo) != 0)
        return {};
    const dev_t device = S_ISDIR(file.st_mode) ? file.st_dev : folderInfo.st_dev;
    if (device == home.st_dev)
        return {QByteArray(g_get_user_data_dir()) + "/Trash"};
    *drive = driveTop(folderPath);
    if (drive->isEmpty())
        return {};
    const QByteArray top = *drive == "/" ? QByteArray() : *drive;
    const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
    const QByteArray own = top + "/.Trash-" + uid;
    const QByteArray shared = top + "/.Trash";
    struct stat sharedInfo {};
    if (::lstat(shared.constData(), &sharedInfo) != 0 || !S_ISDIR(sharedInfo.st_mode)
        || !(sharedInfo.st_mode & S_ISVTX))
        return {own};
    const QByteArray inShared = shared + '/' + uid;
    struct stat inSharedInfo {};
    if (::lstat(inShared.constData(), &inSharedInfo) != 0)
        return {inShared, own};
    if (S_ISDIR(inSharedInfo.st_mode) && inSharedInfo.st_uid == ::geteuid())
        return {inShared};
    return {own};
}

Outcome moveToTrash(const QByteArray &path, GCancellable *cancellable)
{
    Outcome outcome;
    struct stat file {};
    if (::lstat(path.constData(), &file) != 0)
        return outcome;
    const QByteArray folderPath = parentOf(path);
    const Descriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return outcome;
    QByteArray drive;
    std::vector<TrashFolder> trashes;
    for (const QByteArray &trash : trashesFor(file, folder.get(), folderPath, &drive))
        trashes.emplace_back(trash);
    if (trashes.empty())
        return outcome;
    const QByteArray base = path.mid(path.lastIndexOf('/') + 1);
    for (TrashFolder &trash : trashes) {
        if (!trash.open(folder.get()) || trash.takesLooseEntry(base))
            return outcome;
    }

    // The local file system's own GFile: no modules are loaded, no bus is asked.
    GFile *moved = g_vfs_get_file_for_path(g_vfs_get_local(), path.constData());
    GError *error = nullptr;
    runHook(false);
    const bool trashed = g_file_trash(moved, cancellable, &error);
    runHook(true);
    g_clear_error(&error);
    g_object_unref(moved);
    if (!trashed)
        return outcome;

    for (TrashFolder &trash : trashes) {
        const QByteArray entry = trash.movedEntry(base, path);
        if (entry.isEmpty())
            continue;
        // GIO moves the file even where its record was not written whole.
        if (!recordIsWhole(trash.info.get(), entry)) {
            trash.moveBack(entry, path);
            return outcome;
        }
        outcome.state = TrashMove::State::Moved;
        outcome.trashFolder = QFile::decodeName(trash.path);
        outcome.drive = QFile::decodeName(drive);
        return outcome;
    }
    // Not in a Trash the checks were made for: nothing tells that a file manager can put
    // it back.
    return outcome;
}

} // namespace

struct TrashMove::Shared
{
    Shared()
        : cancellable(g_cancellable_new())
    { }
    ~Shared() { g_object_unref(cancellable); }

    std::mutex mutex;
    std::condition_variable ended;
    State state = State::Pending;
    QString trashFolder;
    QString drive;
    GCancellable *cancellable;
};

void TrashMove::setHook(Hook hook)
{
    const std::lock_guard<std::mutex> lock(s_hookMutex);
    s_hook = std::move(hook);
}

TrashMove::TrashMove(const QString &path)
    : m_shared(std::make_shared<Shared>())
{
    const QByteArray local = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    try {
        std::thread([shared = m_shared, local] {
            const Outcome outcome = moveToTrash(local, shared->cancellable);
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->state = outcome.state;
            shared->trashFolder = outcome.trashFolder;
            shared->drive = outcome.drive;
            shared->ended.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // Without a thread of its own the move would have no bound: none is made.
        m_shared->state = State::Refused;
    }
}

TrashMove::~TrashMove()
{
    g_cancellable_cancel(m_shared->cancellable);
}

TrashMove::State TrashMove::wait(int msecs)
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->ended.wait_for(lock, std::chrono::milliseconds(msecs),
                             [this] { return m_shared->state != State::Pending; });
    return m_shared->state;
}

QString TrashMove::trashFolder() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->trashFolder;
}

QString TrashMove::drive() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->drive;
}

} // namespace nuv::lodge::etc
