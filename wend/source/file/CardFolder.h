#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

class QFile;

namespace nuv::lodge::file {

// A card folder (the card's MUSICDAT) opened once, never through a link, and judged by
// what was opened: every file of it is then created, read, replaced, protected and removed
// through this descriptor, so a folder swapped for a link or a mount after the check is
// never reached.
class CardFolder
{
public:
    explicit CardFolder(const QDir &dir);
    ~CardFolder();
    CardFolder(const CardFolder &) = delete;
    CardFolder &operator=(const CardFolder &) = delete;

    // Nothing at the folder's name.
    bool isMissing() const { return m_missing; }
    // A link, no folder, a folder not on the card root's own mount, or one that cannot be
    // opened: nothing is read, written or deleted through it. A missing folder is not
    // foreign.
    bool isForeign() const { return m_foreign; }
    // Open and the card's own.
    bool isUsable() const { return m_fd >= 0 && !m_foreign; }
    int descriptor() const { return m_fd; }
    QString path() const { return m_path; }
    // Where a file of the folder is shown to the user; not a path to open.
    QString filePath(const QString &name) const;

    // A link at the name (never followed here).
    bool isLink(const QString &name) const;
    bool exists(const QString &name) const;
    // Opens a file of the folder, never following a link at its name; -1 on failure.
    int openFile(const QString &name, int flags, int mode = 0666) const;
    // Creates a new file under a random 8.3 name with the prefix and the suffix, opened
    // for writing into `out`; the name, or empty when none could be made.
    QString createRandomFile(QFile &out, const QString &prefix, const QString &suffix) const;
    // Whether a file can be created in it (one is made and removed again).
    bool acceptsNewFiles() const;
    bool remove(const QString &name) const;
    // The whole file's bytes; false when it is missing, a link, no regular file,
    // unreadable or cut short while it is read.
    bool read(const QString &name, QByteArray &bytes) const;
    // Replaces the file whole (see FileReplacement); `tookName`, when given, tells of a
    // failed replacement whether the name has the new bytes all the same.
    bool replace(const QString &name, const QByteArray &bytes, bool *tookName = nullptr) const;

private:
    QString m_path;
    int m_fd = -1;
    bool m_missing = false;
    bool m_foreign = false;
};

} // namespace nuv::lodge::file
