#include "FileReplacement.h"

#include "DirectoryManager.h"

#include <QFileInfo>

#include <cstdio>

namespace nuv::lodge::etc {

FileReplacement::FileReplacement(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
{ }

FileReplacement::~FileReplacement()
{
    if (!m_created)
        return;
    m_file.close();
    QFile::remove(m_file.fileName());
}

bool FileReplacement::open()
{
    const QFileInfo target(m_path);
    // Hidden, so that no file list shows the half-written file.
    m_created = !DirectoryManager(target.absolutePath())
                         .createRandomUniqueFile(m_file, QStringLiteral("tmp"),
                                                 QIODevice::WriteOnly | QIODevice::Unbuffered,
                                                 QStringLiteral("."))
                         .isEmpty();
    if (!m_created)
        return false;
    if (target.isFile() && !target.isSymLink() && !m_file.setPermissions(target.permissions()))
        return false;
    return true;
}

bool FileReplacement::commit()
{
    if (!m_created)
        return false;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return false;
    // rename(2) replaces the entry at the name, a link included, in one step; QFile::rename
    // would refuse an existing name.
    if (std::rename(QFile::encodeName(m_file.fileName()).constData(),
                    QFile::encodeName(m_path).constData())
        != 0)
        return false;
    m_created = false;
    return true;
}

bool FileReplacement::write(const QString &path, const QByteArray &bytes)
{
    FileReplacement replacement(path);
    return replacement.open() && replacement.file().write(bytes) == bytes.size()
        && replacement.commit();
}

} // namespace nuv::lodge::etc
