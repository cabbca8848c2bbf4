#pragma once

#include <QSet>
#include <QString>

namespace nuv::lodge::etc {

// Names cross between the keyboard and the computer in both directions: data names
// become file names and file names become data names the keyboard can show.
class AvailableFileName
{
public:
    AvailableFileName() = delete;

    static const QSet<QChar> &unavailableFileNameCharSet();
    static const QSet<QString> &unavailableFileNameSet();
    static const QSet<QString> &unavailableFileBaseNameSet();
    static const QString &availableDataNameCharSet();

    // A base name usable on the common desktop file systems: "." and ".." and the
    // reserved device names changed, a leading dot, the characters of
    // unavailableFileNameCharSet(), controls, line and paragraph separators and the
    // invisible format characters (Unicode Cc, Zl, Zp, Cf: bidirectional marks,
    // zero-width characters, the byte-order mark...) each become one "_"; nothing is
    // cut off.
    static QString get(const QString &name);
    // A whole file name: the base name (up to the first dot) as get() gives it, every
    // character after that dot mapped as mapCharacters() does, so a suffix carries no
    // control, separator or format character either.
    static QString getFileName(const QString &fileName);
    // Each character get() never keeps as "_", nothing else changed.
    static QString mapCharacters(const QString &text);
    // The most bytes a file name takes on ext4 and the others; FAT and exFAT count 255
    // UTF-16 units, which never take more bytes than UTF-8 does.
    static constexpr int nameByteLimit = 255;
    // baseName + tail within nameByteLimit bytes of the local 8-bit encoding (the one
    // QFile::encodeName uses): baseName cut at a character boundary, never inside a
    // surrogate pair, when the whole would be longer; tail kept whole. Every file named
    // after a user's text goes through it, so whatever is written can be opened.
    static QString fitToNameLimit(const QString &baseName, const QString &tail = QString());
    // A name of the keyboard's printable characters, of as many characters: a surrogate
    // pair is one.
    static QString toAvailableDataName(const QString &name);
};

} // namespace nuv::lodge::etc
