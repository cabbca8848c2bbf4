#pragma once

#include <QString>

#include <memory>

namespace nuv::lodge::etc {

// A file moved to the user's desktop Trash, where a file manager can put it back: the
// freedesktop.org Trash of the home (under $XDG_DATA_HOME), or of a removable drive
// (its `.Trash-UID`) for a file there. The move runs on a thread of its own, so that a
// Trash on a stalled volume holds its caller no longer than the caller waits.
class TrashMove
{
public:
    enum class State { Pending, Moved, Refused };

    // Starts moving the file at `path`.
    explicit TrashMove(const QString &path);
    // A move still pending is cancelled where it has not begun; one under way ends alone.
    ~TrashMove();
    TrashMove(const TrashMove &) = delete;
    TrashMove &operator=(const TrashMove &) = delete;

    // The move's state once it has ended, or after `msecs` at most.
    State wait(int msecs);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace nuv::lodge::etc
