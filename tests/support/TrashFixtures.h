#pragma once

// Trash folders as a user may find them on disk, and what a folder holds, to see that
// nothing in it changed.

#include "WaveFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace nuv::test {

// Every entry below `root` by its relative path: a file's bytes, a link's target, a
// folder as "<folder>". Links are not followed.
inline QMap<QString, QByteArray> folderTree(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(root).relativeFilePath(path);
        if (info.isSymLink())
            tree.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            tree.insert(relative, "<folder>");
        else
            tree.insert(relative, readFile(path));
    }
    return tree;
}

// A Trash (its folder, with `files` and `info`) that would lose or misplace a file named
// `name` moved into it: `kind` "files a link" or "info a link" (to `outside`, which holds
// a file of that name of the user's), "files a link, name recorded" (the same, with a
// record of that name in info, so a move would write beside the user's file),
// "loose entry" (an earlier file at that name whose
// record is gone), "loose entry in another case" (the same under the name in lower case,
// or in upper case where it is all lower case).
inline bool breakTrash(const QString &trash, const QString &kind, const QString &outside,
                       const QString &name)
{
    const QDir dir(trash);
    if (!QDir().mkpath(trash) || !QDir().mkpath(outside)
        || !writeFile(QDir(outside).filePath(name), "the user's own file"))
        return false;
    if (kind == QLatin1String("files a link"))
        return dir.mkpath(QStringLiteral("info")) && QFile::link(outside, dir.filePath("files"));
    if (kind == QLatin1String("files a link, name recorded"))
        return dir.mkpath(QStringLiteral("info")) && QFile::link(outside, dir.filePath("files"))
            && writeFile(dir.filePath(QStringLiteral("info/") + name + ".trashinfo"),
                         "[Trash Info]\nPath=/" + QFile::encodeName(name)
                                 + "\nDeletionDate=2026-01-02T03:04:05\n");
    if (kind == QLatin1String("info a link"))
        return dir.mkpath(QStringLiteral("files")) && QFile::link(outside, dir.filePath("info"));
    QString loose = name;
    if (kind == QLatin1String("loose entry in another case"))
        loose = name.toLower() != name ? name.toLower() : name.toUpper();
    return dir.mkpath(QStringLiteral("info")) && dir.mkpath(QStringLiteral("files"))
        && writeFile(dir.filePath(QStringLiteral("files/") + loose), "an earlier file");
}

} // namespace nuv::test
