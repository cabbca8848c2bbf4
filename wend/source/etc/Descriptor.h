/*
 * Ties a file descriptor's lifetime to one object: a move hands it over, and reset() closes the
 * old one before it takes the next.
 */
#pragma once

#include <unistd.h>

namespace nuv::lodge::etc {

// An open file descriptor, closed with its owner; -1 for none.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept
        : m_fd(other.m_fd)
    {
        // Otherwise both objects would close the same descriptor.
        other.m_fd = -1;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace nuv::lodge::etc
