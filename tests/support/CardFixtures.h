#pragma once

// A memory card in a temporary folder: "MUSICDAT" with a control file whose records
// are given in order, and the audio files they name.

#include "WaveFixtures.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>

#include <fcntl.h>
#include <stdio.h>

namespace nuv::test {

struct CardRecord
{
    QString name; // 8.3 base name, e.g. "_A3F9C12"
    QString extension; // "WV7" or "WAV"
    int type = 2; // 0 recording, 1 42819 Hz, 2 44100 Hz
    quint32 dataSize = 0;
    quint32 seconds = 0;
    QString displayName; // padded to 12 by the fixture
};

// The 32-byte record as the keyboard writes it.
inline QByteArray cardRecordBytes(const CardRecord &r)
{
    QByteArray out = r.name.toLatin1().leftJustified(8, ' ', true);
    out += r.extension.toLatin1().leftJustified(3, ' ', true);
    out += char(r.type);
    putLe(out, r.dataSize, 4);
    putLe(out, r.seconds, 4);
    out += r.displayName.toLatin1().leftJustified(12, ' ', true);
    return out;
}

// Plain end record.
inline QByteArray cardEndRecord()
{
    return QByteArray(12, char(0xFF)) + QByteArray(8, '\0') + QByteArray(12, char(0xFF));
}

inline QByteArray controlFileBytes(const QList<CardRecord> &records)
{
    QByteArray out;
    for (const CardRecord &r : records)
        out += cardRecordBytes(r);
    return out + cardEndRecord();
}

inline QString musicDat(const QString &root)
{
    return QDir(root).absoluteFilePath(QStringLiteral("MUSICDAT"));
}

inline QString controlFilePath(const QString &root)
{
    return QDir(musicDat(root)).absoluteFilePath(QStringLiteral("KAVROWAV.DIR"));
}

// Writes the folder, the control file and, for every record, a file holding `audio`
// (a card-playable WAV image when none is given).
inline bool makeCard(const QString &root, const QList<CardRecord> &records,
                     const QByteArray &audio = QByteArray(), bool writeFiles = true)
{
    if (!QDir().mkpath(musicDat(root)))
        return false;
    if (!writeFile(controlFilePath(root), controlFileBytes(records)))
        return false;
    if (!writeFiles)
        return true;
    const QByteArray body = audio.isNull() ? wavFile(QByteArray(400, '\1'), 2, 44100) : audio;
    for (const CardRecord &r : records) {
        if (!writeFile(QDir(musicDat(root)).absoluteFilePath(r.name + '.' + r.extension), body))
            return false;
    }
    return true;
}

// Every file of a folder, hidden ones included, with its bytes.
inline QMap<QString, QByteArray> folderImage(const QString &path)
{
    QMap<QString, QByteArray> image;
    for (const QString &name : QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System))
        image.insert(name, readFile(QDir(path).filePath(name)));
    return image;
}

// The name a descriptor's file goes by now, as a recorder of the protection calls sees it.
inline QString descriptorFileName(int fd)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd))).fileName();
}

// Puts a link to `target` at a folder's name in one atomic exchange, as a swap racing a
// write to the card does; the folder goes on under `aside`.
inline bool exchangeForLink(const QString &folder, const QString &target, const QString &aside)
{
    return QFile::link(target, aside)
        && ::renameat2(AT_FDCWD, QFile::encodeName(folder).constData(), AT_FDCWD,
                       QFile::encodeName(aside).constData(), RENAME_EXCHANGE)
               == 0;
}

} // namespace nuv::test
