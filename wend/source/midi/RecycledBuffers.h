#pragma once

#include <QByteArray>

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
            if (buffer.capacity() >= size && heldHereOnly(buffer)) {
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
    // No copy is held elsewhere, and whatever the last holder did with the bytes comes
    // before this use: its letting go was a release of this count, read here with
    // acquire (a plain check and a fence would do, but a thread checker sees no fence).
    static bool heldHereOnly(QByteArray &buffer)
    {
        return buffer.data_ptr()->ref.atomic.loadAcquire() == 1;
    }

    QByteArray m_buffers[N];
    int m_next = 0;
};

} // namespace nuv::lodge::midi
