#pragma once

#include <QFile>
#include <QFileInfo>

namespace nuv::lodge::audio {

// Removes an opened output file when its operation ends without success (an answer,
// a cancel or a throw), so no half-written result is left under the caller's name.
class OutputFileGuard
{
public:
    explicit OutputFileGuard(QFile &file)
        : m_file(file)
    { }
    ~OutputFileGuard()
    {
        // Only a plain file: a device given as the output (/dev/null) stays.
        if (!m_kept && QFileInfo(m_file.fileName()).isFile())
            m_file.remove();
    }
    OutputFileGuard(const OutputFileGuard &) = delete;
    OutputFileGuard &operator=(const OutputFileGuard &) = delete;

    void keep() { m_kept = true; }

private:
    QFile &m_file;
    bool m_kept = false;
};

} // namespace nuv::lodge::audio
