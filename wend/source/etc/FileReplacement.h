#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace nuv::lodge::etc {

// The file-system calls a replacement makes (and the reads of a file taken whole), in one
// place: a test puts its own in, to see their order or make one fail. The real calls unless
// set.
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls();
    virtual int openat(int folder, const char *path, int flags, mode_t mode);
    virtual int fstatat(int folder, const char *path, struct stat *info, int flags);
    virtual ssize_t read(int fd, void *data, size_t size);
    virtual ssize_t write(int fd, const void *data, size_t size);
    virtual int fsync(int fd);
    virtual int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags);
    virtual int renameat(int fromFolder, const char *from, int toFolder, const char *to);
    virtual int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                          unsigned int flags);
    virtual int unlinkat(int folder, const char *path, int flags);
    virtual int close(int fd);
    // Only the requests whose value is an int, as the inode flags.
    virtual int ioctl(int fd, unsigned long request, int *value);

    static FileSystemCalls &current();
    // nullptr puts the real calls back.
    static void set(FileSystemCalls *calls);
};

// The names in an open folder, but "." and "..".
QList<QByteArray> folderEntries(int folderFd);
// Of the names listed in an open folder, the one the file system takes for `name`: the
// name itself, else the one entry that differs only in case where a lookup of `name`
// finds a file (FAT compares names without case); empty for none.
QByteArray entryTakenFor(int folderFd, const QList<QByteArray> &names, const QByteArray &name);

// While one lives on a thread, the replacements committed there keep the file they
// replace: a regular file at the name, or the one the file system takes for it (FAT
// compares names without case), goes to the user's Trash before the new file takes the
// name, which nothing that came meanwhile loses. The commit waits for the Trash however
// slow it is (a cancel ends the wait, and the save); where the Trash refuses the file,
// `replace` is asked, with the file's name, whether it goes for good; a no fails the save,
// and the name keeps its file.
class TrashReplacedFiles
{
public:
    using Ask = std::function<bool(const QString &fileName)>;

    explicit TrashReplacedFiles(Ask replace);
    ~TrashReplacedFiles();
    TrashReplacedFiles(const TrashReplacedFiles &) = delete;
    TrashReplacedFiles &operator=(const TrashReplacedFiles &) = delete;

    // A save failed on the answer, not on the volume.
    bool declined() const { return m_declined; }

    // A file the Trash took: its name, the Trash folder, and the top of the drive whose
    // Trash that is (empty for the home's).
    struct Trashed
    {
        QString fileName;
        QString trashFolder;
        QString drive;
    };
    const QList<Trashed> &trashed() const { return m_trashed; }

private:
    friend class FileReplacement;

    Ask m_replace;
    bool m_declined = false;
    QList<Trashed> m_trashed;
    TrashReplacedFiles *m_outer;
};

// The one way a file at a fixed name is saved whole: in place of the one there, never in
// it. The content goes to a new file beside it that has no name where the file system
// allows, else a hidden one (".kavro-XXXXXXXX.tmp") that the next save into the folder
// removes once no writer holds it. Only when every byte went in and reached the disk does
// the new file take the name, in one rename, and the folder is synced after.
// Refused: a target the user may not write (one without a write bit for anyone, or a file
// of the user's own that lacks its owner's write bit, is protected for root too), anything
// at the name but a regular file or a link (a folder, a FIFO, a device), a folder that
// takes no new file, a volume with less room than a known size, a failed or short write,
// a failed sync, a folder whose attributes refuse a rename over the name or a delete
// (append-only, immutable). A link at the name is replaced, never written through. The
// new file is its writer's alone (0600) until the commit gives it the replaced file's
// mode, ACL and extended attributes, and its owner and group where the process may; a
// new name gets what a plain create in the folder gives (its default ACL, else 0666 less
// the umask). Unless committed, nothing of the new file stays.
class FileReplacement
{
public:
    explicit FileReplacement(const QString &path);
    // The same at a name directly inside a folder the caller holds open: the folder is not
    // looked up by a path again, so one swapped after the caller checked it is not written.
    // The descriptor must stay open while the replacement lives.
    FileReplacement(int folder, const QString &name);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Creates the new file. A size, when known, is checked against the volume's room.
    bool open(qint64 expectedSize = -1);
    // Every byte, or false; a failure stays recorded, and no commit follows it.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    bool failed() const { return m_failed; }
    // The last failure was the volume's lack of room (the check of a known size included).
    bool lacksRoom() const { return m_error == ENOSPC || m_error == EDQUOT; }
    // The new file as a device, for writers that stream or look at the position; it
    // writes through write(). Valid while the replacement lives.
    QIODevice *device();
    // A name under which a writer that opens files itself (an archive library) reaches the
    // new file; what it writes there is its own to check.
    QString writerPath() const;
    // Syncs the new file, moves it over the name, syncs the folder. A `cancelled` that
    // is true once the file is synced fails the commit (ECANCELED), the name untouched.
    bool commit(const std::function<bool()> &cancelled = {});
    // The new file has taken the name, whole: after a commit, one that failed only in the
    // folder's sync after the rename included; the name then holds the new content.
    bool tookName() const { return m_tookName; }

    // The whole save for bytes in memory: the entry point of every whole-file save.
    static bool save(const QString &path, const QByteArray &bytes);
    // `tookName`, when given, tells of a failed save whether the name has the new bytes.
    static bool save(int folder, const QString &name, const QByteArray &bytes,
                     bool *tookName = nullptr);

private:
    enum class Unnamed { Opened, Unsupported, Refused };
    // How the new file may take the name: only while it is free, over what is there, or
    // not at all (errno says why).
    enum class Takeover { Free, Replace, Refused };

    bool refusesTarget();
    Unnamed openUnnamed();
    bool openNamed();
    bool linkUnnamed();
    Takeover clearName(const std::function<bool()> &cancelled);
    QByteArray entryTakenForName() const;
    bool nameListed() const;
    bool takeName(Takeover takeover);
    bool takeTargetAttributes();
    bool readTargetAttributes(const struct stat &info);
    bool takeExtendedAttributes();
    // Keeps errno as the failure's cause and gives false.
    bool fail();
    void sweepLeftovers() const;
    void abandon();

    QString m_folder;
    QByteArray m_name;
    // The caller's open folder, when given one.
    int m_heldFolder = -1;
    int m_folderFd = -1;
    int m_fd = -1;
    // Empty while the new file has no name.
    QByteArray m_temporaryName;
    bool m_unnamed = false;
    bool m_failed = false;
    bool m_tookName = false;
    int m_error = 0;
    mode_t m_keptMode = 0;
    uid_t m_keptOwner = 0;
    gid_t m_keptGroup = 0;
    bool m_keepsMode = false;
    // The replaced file's extended attributes (its ACL among them), by name.
    QList<QPair<QByteArray, QByteArray>> m_keptAttributes;
    std::unique_ptr<QIODevice> m_device;
};

} // namespace nuv::lodge::etc
