#pragma once

#include <QString>

namespace nuv::lodge::etc {

// Keeps the keyboard's audio files on the card from being changed by accident: a
// protected file is read-only and hidden. Failures (no such file, a file system
// without attributes) are ignored; a symbolic link is never changed, nor its target.
class SdAudioFileAttribute
{
public:
    static void attach(const QString &path);
    // Lifts the write protection before the program changes or removes the file; the
    // file stays hidden.
    static void detach(const QString &path);
};

} // namespace nuv::lodge::etc
