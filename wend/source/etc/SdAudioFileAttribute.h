#pragma once

#include <QString>

namespace nuv::lodge::etc {

// Keeps the keyboard's audio files on the card from being changed by accident: a
// protected file is read-only and hidden. Failures (no such file, a file system
// without attributes) are ignored. Every change goes through a descriptor of the file
// itself, opened without following a link: a link is never changed, nor its target, not
// even one put at the name while the file is being changed.
class SdAudioFileAttribute
{
public:
    // A file directly inside a folder held open.
    static void attach(int folder, const QString &name);
    // Lifts the write protection before the program changes or removes the file; the
    // file stays hidden.
    static void detach(int folder, const QString &name);
    // The same by a path, whose folder is taken as the caller names it.
    static void attach(const QString &path);
    static void detach(const QString &path);
};

} // namespace nuv::lodge::etc
