#include "PrivateFolder.h"

#include "Descriptor.h"
#include "FileReplacement.h"
#include "LingeringWorkers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>

#include <deque>
#include <mutex>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::lodge::etc {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool named(const QString &pattern, const QString &name)
{
    if (pattern.isEmpty())
        return false;
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    return whole.match(name).hasMatch();
}

void cleanAt(int folder, const QString &path, const FolderLayout &layout,
             const QSet<QString> &kept)
{
    for (const QByteArray &name : folderEntries(folder)) {
        const QString fileName = QFile::decodeName(name);
        const QString entryPath = path + QLatin1Char('/') + fileName;
        if (kept.contains(entryPath))
            continue;
        struct stat status {};
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode) && named(layout.files, fileName)) {
            ::unlinkat(folder, name.constData(), 0);
        } else if (S_ISDIR(status.st_mode) && layout.inside && named(layout.folders, fileName)) {
            // A link put at the name since the look is not followed either.
            const Descriptor inner(::openat(folder, name.constData(), FolderFlags));
            if (!inner.isOpen())
                continue;
            cleanAt(inner.get(), entryPath, *layout.inside, kept);
            // Fails, as it should, where anything is left.
            ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
        }
    }
}

} // namespace

bool PrivateFolder::clean(const QString &path, const FolderLayout &layout,
                          const QStringList &kept, bool removeItself)
{
    const QString folderPath = QDir::cleanPath(QDir(path).absolutePath());
    {
        const Descriptor folder(::open(QFile::encodeName(folderPath).constData(), FolderFlags));
        if (!folder.isOpen())
            return false;
        QSet<QString> keep;
        for (const QString &entry : kept)
            keep.insert(QDir::cleanPath(entry));
        cleanAt(folder.get(), folderPath, layout, keep);
    }
    // rmdir takes no link for the folder, should one have been put at its name meanwhile.
    if (removeItself)
        ::rmdir(QFile::encodeName(folderPath).constData());
    return true;
}

bool PrivateFolder::make(const QString &path)
{
    const QString folderPath = QDir::cleanPath(QDir(path).absolutePath());
    const QByteArray local = QFile::encodeName(folderPath);
    // The folders above are the user's, links among them.
    if (!QDir().mkpath(QFileInfo(folderPath).path()))
        return false;
    // mkdir takes no link at the name for the folder; the open below follows none.
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const Descriptor folder(::open(local.constData(), FolderFlags));
    return folder.isOpen() && ::fchmod(folder.get(), 0700) == 0;
}

void PrivateFolder::later(std::function<void()> cleanUp)
{
    struct Queue
    {
        std::mutex mutex;
        std::deque<std::function<void()>> waiting;
        bool running = false;
    };
    // Never destroyed: its worker may outlive the quit.
    static auto *const queue = new Queue;
    const std::lock_guard<std::mutex> lock(queue->mutex);
    queue->waiting.push_back(std::move(cleanUp));
    if (queue->running)
        return;
    queue->running = true;
    // A worker of its own for each run of the queue, handed over to be awaited at the
    // quit as a lingering one; the queue's order is kept by there being one at a time.
    auto worker = std::make_unique<QThreadPool>();
    worker->setMaxThreadCount(1);
    worker->start([] {
        for (;;) {
            std::function<void()> next;
            {
                const std::lock_guard<std::mutex> lock(queue->mutex);
                if (queue->waiting.empty()) {
                    queue->running = false;
                    return;
                }
                next = std::move(queue->waiting.front());
                queue->waiting.pop_front();
            }
            next();
        }
    });
    LingeringWorkers::adopt(std::move(worker));
}

} // namespace nuv::lodge::etc
