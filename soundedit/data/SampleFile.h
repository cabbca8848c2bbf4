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
    // A frame's bytes as the fmt chunk's block align or COMM gives them; 0 unknown.
    qint64 frameBytes = 0;
    // Where a chunk a writer appended after samples of a size left open begins: the
    // samples end there, not at the file's end. -1 without one.
    qint64 appended = -1;

    static SoundChunk find(int fd, qint64 fileSize);
    // A size left open by a writer that could not go back to its header (a pipe, a
    // recorder that died before it closed the file): 0 or 0xFFFFFFFF, or running past the
    // end, a writer's placeholder with the RIFF or FORM size it writes with it. Any other
    // size past the end is a copy broken off. The samples of an open size run to the
    // file's end, or to the chunk appended after them.
    bool sizeLeftOpen(qint64 fileSize) const;
    // Where the samples end in a file of `fileSize` bytes.
    qint64 soundEnd(qint64 fileSize) const;
    // Fewer whole frames of `frameBytes` in the file than the chunk announces: a copy
    // broken off.
    bool announcesMoreThanItHolds(int fd, qint64 fileSize, qint64 frameBytes) const;
};

} // namespace SampleFile

} // namespace nuv::velk::data
