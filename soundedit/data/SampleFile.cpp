/*
 * Opens a user's sample file without blocking, reads it at given offsets and works out where its
 * samples lie. The descriptor from open() goes to SoundChunk::find, which walks the chunks with
 * readAt and records what the header announces; the other SoundChunk methods compare that with the
 * file size the caller passes. Both soundEnd and announcesMoreThanItHolds first ask sizeLeftOpen,
 * so that a streaming writer's placeholder is not taken for a broken copy. The hook is shared
 * between threads under a lock, while failed reads are counted per thread.
 */
#include "SampleFile.h"

#include "GuiThreadWork.h"

#include <QFile>
#include <QMutex>
#include <QtEndian>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::velk::data::SampleFile {

namespace {

QMutex hookLock;
std::function<void(const QString &)> hook;

} // namespace

void aboutToTouch(const QString &path)
{
    using nuv::lodge::etc::GuiThreadWork;
    GuiThreadWork::note(GuiThreadWork::UserFileCall);
    // Copied under the lock but run after it is released: a hook may block for long or call
    // setHook itself, and either would otherwise stall the threads waiting for hookLock.
    std::function<void(const QString &)> run;
    {
        QMutexLocker locker(&hookLock);
        run = hook;
    }
    if (run)
        run(path);
}

int guiThreadCalls()
{
    using nuv::lodge::etc::GuiThreadWork;
    return GuiThreadWork::count(GuiThreadWork::UserFileCall);
}

void setHook(std::function<void(const QString &)> newHook)
{
    QMutexLocker locker(&hookLock);
    hook = std::move(newHook);
}

Verdict open(const QString &path, int &fd, void *status)
{
    aboutToTouch(path);
    struct stat own {};
    struct stat &seen = status ? *static_cast<struct stat *>(status) : own;
    // A FIFO put at the name must not wait for a writer.
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Verdict::Gone : Verdict::CannotRead;
    // Asked of the open descriptor, not the name, so the file checked is the file that will be
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &seen) != 0 || !S_ISREG(seen.st_mode)) {
        ::close(fd);
        fd = -1;
        return Verdict::NotRegular;
    }
    return Verdict::Taken;
}

namespace {
// Only ever rises, so a caller compares the count before and after its own reads. Being per
// thread, it is not disturbed by failures elsewhere.
thread_local int failedReads = 0;
}

int readFailures()
{
    return failedReads;
}

qint64 readAt(int fd, char *out, qint64 length, qint64 at)
{
    qint64 done = 0;
    while (done < length) {
        // pread leaves the descriptor's own position alone, so reads at different offsets do not
        // depend on their order.
        const ssize_t got = ::pread(fd, out + done, size_t(length - done), off_t(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ++failedReads;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

namespace {

// A LIST chunk that ends the file, whole frames of samples before it: what GStreamer
// appends after samples whose size it could not go back to. Tags are small: only the
// file's tail is looked at.
qint64 appendedList(int fd, const SoundChunk &sound, qint64 fileSize)
{
    constexpr qint64 Tail = 65536;
    // Never before the samples begin, so that header chunks in a short file are not searched.
    const qint64 from = qMax(sound.body, fileSize - Tail);
    const qint64 length = fileSize - from;
    if (sound.frameBytes < 1 || length < 12)
        return -1;
    QByteArray tail(int(length), Qt::Uninitialized);
    if (readAt(fd, tail.data(), length, from) != length)
        return -1;
    for (int at = tail.indexOf("LIST"); at >= 0 && at + 8 <= tail.size(); at = tail.indexOf("LIST", at + 1)) {
        const quint32 size = sound.bigEndian ? qFromBigEndian<quint32>(tail.constData() + at + 4)
                                             : qFromLittleEndian<quint32>(tail.constData() + at + 4);
        const qint64 end = from + at + 8 + qint64(size);
        const qint64 begins = from + at;
        // The letters LIST can occur within samples by chance, so the chunk must also reach the
        // file's end exactly, or with its pad byte, and start on a frame boundary. With samples
        // from 44, 4-byte frames and 1000 bytes in the file, a LIST at 900 of size 92 ends at 1000
        // and has 856 bytes, 214 frames, before it.
        if ((end == fileSize || end + (size & 1) == fileSize)
            && (begins - sound.body) % sound.frameBytes == 0)
            return begins;
    }
    return -1;
}

} // namespace

SoundChunk SoundChunk::find(int fd, qint64 fileSize)
{
    constexpr int MaxChunks = 4096;
    SoundChunk sound;
    char head[12] = {};
    if (readAt(fd, head, 12, 0) != 12)
        return sound;
    const QByteArray form(head, 4);
    const QByteArray type(head + 8, 4);
    bool bigEndian = true;
    QByteArray soundId = "data";
    if (form == "RIFF" && type == "WAVE")
        bigEndian = false;
    else if (form == "FORM" && (type == "AIFF" || type == "AIFC"))
        soundId = "SSND";
    else if (form != "RIFX" || type != "WAVE")
        return sound;
    const quint32 outer = bigEndian ? qFromBigEndian<quint32>(head + 4)
                                    : qFromLittleEndian<quint32>(head + 4);
    qint64 at = 12;
    qint64 frameBytes = 0;
    for (int chunk = 0; chunk < MaxChunks && at + 8 <= fileSize; ++chunk) {
        char header[8];
        if (readAt(fd, header, 8, at) != 8)
            return sound;
        const quint32 size = bigEndian ? qFromBigEndian<quint32>(header + 4)
                                       : qFromLittleEndian<quint32>(header + 4);
        const QByteArray id(header, 4);
        char format[8];
        // Block align lies 12 bytes into the chunk's body, which itself starts 8 bytes after the
        // chunk. A format chunk that follows the data chunk is not reached, and frameBytes stays
        // 0.
        if (soundId == "data" && id == "fmt " && size >= 14 && readAt(fd, format, 2, at + 20) == 2)
            frameBytes = bigEndian ? qFromBigEndian<quint16>(format) : qFromLittleEndian<quint16>(format);
        // Channels times the sample size in bits rounded up to whole bytes: 2 channels of 12 bits
        // give 2 * ((12 + 7) / 8) = 4.
        if (soundId == "SSND" && id == "COMM" && size >= 8 && readAt(fd, format, 8, at + 8) == 8)
            frameBytes = qint64(qFromBigEndian<quint16>(format))
                    * ((qFromBigEndian<quint16>(format + 6) + 7) / 8);
        if (id == soundId) {
            sound.found = true;
            sound.aiff = soundId == "SSND";
            sound.bigEndian = bigEndian;
            sound.outerSize = outer;
            sound.body = at + 8;
            sound.size = size;
            sound.frameBytes = frameBytes;
            // Needs the fields set above, as both calls read them.
            if (sound.sizeLeftOpen(fileSize) && !sound.aiff)
                sound.appended = appendedList(fd, sound, fileSize);
            return sound;
        }
        // Summed in 64 bits, as a 32-bit size near its limit would wrap and send the walk
        // backwards. A chunk at 12 of size 5 is followed by one at 12 + 8 + 5 + 1 = 26.
        at += 8 + qint64(size) + (size & 1);
    }
    return sound;
}

bool SoundChunk::sizeLeftOpen(qint64 fileSize) const
{
    if (size == 0 || size == 0xFFFFFFFF)
        return true;
    if (body + qint64(size) <= fileSize)
        return false;
    // The sample bytes a writer announces for a stream it cannot measure: sox the most
    // whole frames below 0x7FFFF000 (a WAV) or 0x7F000000 (an AIFF), GStreamer 0x7FFF0000.
    // An AIFF's sound chunk counts its offset and block size too.
    const qint64 samples = qint64(size) - (aiff ? 8 : 0);
    const auto wholeFramesBelow = [this, samples](qint64 limit) {
        // With 6-byte frames the WAV limit 2147479552 leaves a remainder of 4, so the placeholder
        // to match is 2147479548.
        return frameBytes > 0 && samples == limit - limit % frameBytes;
    };
    if (!wholeFramesBelow(aiff ? 0x7F000000 : 0x7FFFF000) && samples != 0x7FFF0000)
        return false;
    // The outer size each writes with it: its header and the placeholder, a WAV's odd
    // size with its pad byte.
    const qint64 announced = body - 8 + qint64(size);
    return outerSize == announced + (aiff ? 0 : size & 1);
}

qint64 SoundChunk::soundEnd(qint64 fileSize) const
{
    if (!sizeLeftOpen(fileSize))
        return qMin(body + qint64(size), fileSize);
    return appended >= 0 ? appended : fileSize;
}

bool SoundChunk::announcesMoreThanItHolds(int fd, qint64 fileSize, qint64 frameBytes) const
{
    if (frameBytes < 1 || !found || sizeLeftOpen(fileSize))
        return false;
    qint64 skipped = 0;
    if (aiff) {
        char offset[4];
        if (size < 8 || readAt(fd, offset, 4, body) != 4)
            return false;
        skipped = 8 + qint64(qFromBigEndian<quint32>(offset));
    }
    // Whole frames on both sides, so a partial frame missing at the end does not count. A size of
    // 1000 with 4-byte frames announces 250; if the body starts at 44 and the file ends at 444, it
    // holds 100.
    const qint64 announced = (qint64(size) - skipped) / frameBytes;
    const qint64 held = (qMin(body + qint64(size), fileSize) - body - skipped) / frameBytes;
    return announced > 0 && held < announced;
}

} // namespace nuv::velk::data::SampleFile
