#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace nuv::lodge::etc {

// A file at a fixed name written whole in place of the one there: the content goes to a
// new file created exclusively beside it, which takes the name in one rename once it is
// complete. A link at the name is replaced, never written through; a replaced file keeps
// its mode, a new one gets 0666 less the umask. Unless committed, the new file is removed.
class FileReplacement
{
public:
    explicit FileReplacement(const QString &path);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Creates the new file, open for unbuffered writing: a short write (full disk, size
    // limit) shows in write()'s count.
    bool open();
    // The new file; it may be closed and written under its name by other means.
    QFile &file() { return m_file; }
    // Closes the new file and moves it over the name.
    bool commit();

    // The whole sequence for bytes in memory.
    static bool write(const QString &path, const QByteArray &bytes);

private:
    QString m_path;
    QFile m_file;
    bool m_created = false;
};

} // namespace nuv::lodge::etc
