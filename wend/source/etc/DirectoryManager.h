#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

namespace nuv::lodge::etc {

// One directory and the free names in it. A name is free at the time of the check
// only; passing create reserves it by creating the empty file right away. A symbolic
// link, dangling or not, takes its name: a file is never created through one.
class DirectoryManager
{
public:
    explicit DirectoryManager(const QDir &directory);
    explicit DirectoryManager(const QString &path);

    // The suffix is appended unchanged, so it carries its dot (".ZTN").
    QString getUniqueFilePath(const QString &baseName, const QString &suffix, bool create) const;
    QString getUniqueFileName(const QString &baseName, const QString &suffix, bool create) const;
    // Eight upper-case characters (the prefix and random hex digits); suffix without dot.
    QString getRandomUniqueFilePath(const QString &suffix, bool create,
                                    const QString &prefix = QString()) const;
    QString getRandomUniqueFileName(const QString &suffix, bool create,
                                    const QString &prefix = QString()) const;
    // Like the two above, but the file is created exclusively and left open in `file`,
    // the next free name taken when one turns out to exist; empty when it cannot be made.
    QString createUniqueFile(QFile &file, const QString &baseName, const QString &suffix,
                             QIODevice::OpenMode mode) const;
    QString createRandomUniqueFile(QFile &file, const QString &suffix, QIODevice::OpenMode mode,
                                   const QString &prefix = QString()) const;
    // A file created as createUniqueFile does, with `bytes` written into it whole; empty
    // when that fails, and then no file is left.
    QString writeUniqueFile(const QString &baseName, const QString &suffix,
                            const QByteArray &bytes) const;

    // One entry directly in a folder: no separator, not "." or "..", not empty.
    static bool isPlainFileName(const QString &name);
    // A random name of eight characters (upper case), the prefix first, then the suffix.
    static QString randomShortName(const QString &prefix, const QString &suffix);

    // Copies under a free name in the destination; never overwrites.
    static bool copyFile(const QString &sourcePath, const QDir &destination);
    bool copyFileFrom(const QString &sourcePath) const;
    void copyFileFrom(const QStringList &sourcePaths) const;
    bool copyFileTo(const QString &fileName, const QDir &destination) const;

    // The application's private temporary directory; not created by this call.
    static QDir getTemporaryDirectory();
    // Creates it (mode 0700) when missing; false when it cannot be made or is a link.
    static bool ensureTemporaryDirectory();
    // Creates the folder (mode 0700) when missing, or makes it 0700; false when it cannot
    // be made or is a link.
    static bool ensurePrivateDirectory(const QString &path);
    // The application's private folder for what must outlive a session (logouts and
    // reboots empty the temporary one): its local data location. Not created here.
    static QDir getLocalDataDirectory();
    // Creates it (mode 0700) when missing; false when it cannot be made or is a link.
    static bool ensureLocalDataDirectory();
    QString createTemporaryFile(const QString &fileName) const;
    static QString createTemporaryFile();
    // Empties and removes it (cleanDirectory); nothing where it is a link.
    static void cleanTemporaryDirectory();
    // Removes the folder's files and subfolders, at any depth, each subfolder once empty;
    // hidden entries, links and what they lead to stay (PrivateFolder::clean). Nothing
    // where the folder itself is a link.
    static void cleanDirectory(const QDir &directory);

    static QString m_temporaryDirectoryName;

private:
    // The first free one of baseName, baseName(2), baseName(3)... from `counter` on;
    // `counter` moves past it.
    QString numberedFreePath(const QString &baseName, const QString &suffix, int &counter) const;
    QString randomFreePath(const QString &suffix, const QString &prefix) const;

    QDir m_directory;
};

// Copies dropped files into a folder, each under a free name; false when the list is
// empty or any copy failed (the others are still made).
class ShellFileCopy
{
public:
    static bool execute(const QList<QFileInfo> &files, const QDir &destination);
};

// Renames an entry inside its folder, a change of letter case only included.
class FileRenamer
{
public:
    static bool execute(const QString &oldPath, const QString &newPath);
};

class DefaultDataRootPath
{
public:
    static QString get();
};

} // namespace nuv::lodge::etc
