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

    // A base name usable on the common desktop file systems, controls and bidirectional
    // marks replaced; never shortened.
    static QString get(const QString &name);
    // A name of the keyboard's printable characters, of the same length.
    static QString toAvailableDataName(const QString &name);
};

} // namespace nuv::lodge::etc
