#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace nuv::velk::data {

// A user's sample file as the tone builder meets it: whether the page can take it, what
// its sound chunk announces, and the one door every file-system call on such a file
// passes, where calls made on the GUI thread are counted.
namespace SampleFile {

// Why a file at a name cannot be taken.
enum class Verdict {
    Taken,
    // Nothing at the name (or a folder on its way).
    Gone,
    // There, but it cannot be opened.
    CannotRead,
    // A folder, FIFO or device: opening one may wait for good, reading it means nothing.
    NotRegular,
};

// Opens the file at `path` for reading, without waiting on it, and keeps it open in `fd`
// (closed by the caller) when it is a regular file. Never on the GUI thread: a share that
// sleeps holds the call. `status` (a struct stat) is filled in when given.
Verdict open(const QString &path, int &fd, void *status = nullptr);

// Passed before each stat, open, read or sync of a user's file, on the thread that makes
// it: counts those of the GUI thread and runs the test hook.
void aboutToTouch(const QString &path);
// Calls on a user's file made on the GUI thread in this process: none should.
int guiThreadCalls();
// Run at each aboutToTouch: tests hold or slow a call with it. Not for production code.
void setHook(std::function<void(const QString &path)> hook);

// The bytes at `at`, fewer only where the file ends or fails: one read may give less.
qint64 readAt(int fd, char *out, qint64 length, qint64 at);
// Reads by readAt that failed on this thread (not an end of file): a refusal after one is
// the file system's (a stick pulled, a share gone away), not the file's.
int readFailures();

// A WAV's data chunk or an AIFF's sound chunk, found by walking the chunks as padded to
// even sizes whatever the RIFF or FORM size says.
struct SoundChunk
{
    bool found = false;
    bool aiff = false;
    bool bigEndian = false;
    // The RIFF or FORM size.
    quint32 outerSize = 0;
    // Where its body begins, and the size it announces.
    qint64 body = 0;
    quint32 size = 0;

    static SoundChunk find(int fd, qint64 fileSize);
    // A size left open by a streaming writer (or a recorder that died before it patched
    // its header), no announcement: 0, 0xFFFFFFFF, or a size that runs past the end of a
    // file whose outer size runs past it too or is 0. The samples run to the file's end.
    // A size past the end with the outer size right is a copy broken off.
    bool sizeLeftOpen(qint64 fileSize) const
    {
        if (size == 0 || size == 0xFFFFFFFF)
            return true;
        return body + qint64(size) > fileSize && (outerSize == 0 || 8 + qint64(outerSize) > fileSize);
    }
    // Fewer whole frames of `frameBytes` in the file than the chunk announces: a copy
    // broken off.
    bool announcesMoreThanItHolds(int fd, qint64 fileSize, qint64 frameBytes) const;
};

} // namespace SampleFile

} // namespace nuv::velk::data
