#pragma once

#include "CommandResults.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace nuv::lodge::etc {

// A file seen as an array of T through one window of 1024 elements, so that files of
// any length are walked in constant memory. The window starts exactly at the element
// that missed it. Writing back never makes the device longer: callers size the
// device first. Elements the device does not hold read as 0. A window that cannot be
// written back throws CommandErrorCode::T 7: a full disk must not turn samples into
// silence unnoticed. Callers flush before they trust the device; the destructor's own
// write-back cannot report.
template <typename T>
class MemoryLikeFile
{
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as raw bytes");

public:
    static constexpr qint64 windowSize = 1024;

    MemoryLikeFile(QIODevice *device, bool ownsDevice)
        : m_ownsDevice(ownsDevice)
        , m_device(device)
    {
    }
    MemoryLikeFile(const MemoryLikeFile &) = delete;
    MemoryLikeFile &operator=(const MemoryLikeFile &) = delete;

    ~MemoryLikeFile()
    {
        try {
            flush();
        } catch (comm::CommandErrorCode::T) {
        }
        if (m_ownsDevice)
            delete m_device;
    }

    QIODevice *device() const { return m_device; }

    T value(qint64 index) { return m_window[slot(index)]; }

    void set(qint64 index, T value)
    {
        const qint64 i = slot(index);
        m_window[i] = value;
        m_dirty = true;
    }

    T &operator[](qint64 index)
    {
        const qint64 i = slot(index);
        m_dirty = true;
        return m_window[i];
    }

    // Writes a loaded window back.
    void flush()
    {
        if (!m_loaded || !m_dirty || !m_device)
            return;
        m_dirty = false;
        const qint64 offset = m_start * qint64(sizeof(T));
        const qint64 length = std::min(windowSize * qint64(sizeof(T)), m_device->size() - offset);
        if (length <= 0)
            return;
        // A file buffers the write: only its flush tells whether the bytes got there.
        auto *file = qobject_cast<QFileDevice *>(m_device);
        if (!m_device->seek(offset)
            || m_device->write(reinterpret_cast<const char *>(m_window), length) != length
            || (file && !file->flush()))
            throw comm::CommandErrorCode::FileWriteError;
    }

private:
    qint64 slot(qint64 index)
    {
        if (m_loaded && index >= m_start && index < m_start + windowSize)
            return index - m_start;
        flush();
        m_loaded = true;
        m_start = index;
        std::memset(static_cast<void *>(m_window), 0, sizeof(m_window));
        if (m_device && index >= 0 && m_device->seek(index * qint64(sizeof(T))))
            m_device->read(reinterpret_cast<char *>(m_window), qint64(sizeof(m_window)));
        return 0;
    }

    bool m_ownsDevice = false;
    QIODevice *m_device = nullptr;
    T m_window[windowSize];
    bool m_loaded = false;
    qint64 m_start = 0;
    // A window read and not changed is not written back: the device holds it already.
    bool m_dirty = false;
};

} // namespace nuv::lodge::etc
