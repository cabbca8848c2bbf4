#pragma once

#include <QByteArray>

#include <atomic>

namespace nuv::lodge::midi {

// Storage for messages handed to another thread, used again once that thread has let
// go of it. A message freed on the other thread costs a fast transfer the allocator's
// lock between the two threads, and a sleep on it now and then.
template <int N>
class RecycledBuffers
{
public:
    // An empty array with room for `size` bytes whose storage no one else holds. Copies
    // of it share that storage until they are let go.
    QByteArray &take(int size)
    {
        for (QByteArray &buffer : m_buffers) {
            if (buffer.capacity() >= size && buffer.isDetached()) {
                // Whatever the last holder did with the bytes comes before this use.
                std::atomic_thread_fence(std::memory_order_acquire);
                buffer.resize(0); // keeps the reserved storage
                return buffer;
            }
        }
        // Every one is still held (or too small): a fresh one takes the oldest place.
        QByteArray &buffer = m_buffers[m_next];
        m_next = (m_next + 1) % N;
        buffer = QByteArray();
        buffer.reserve(size);
        return buffer;
    }

private:
    QByteArray m_buffers[N];
    int m_next = 0;
};

} // namespace nuv::lodge::midi
