#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace nuv::lodge::etc {

// A file moved to the user's desktop Trash, where a file manager can put it back: the
// freedesktop.org Trash of the home (under $XDG_DATA_HOME), or of a removable drive
// (its `.Trash/UID` or `.Trash-UID`) for a file there. The move runs on a thread of its
// own, so that a Trash on a stalled volume holds its caller no longer than the caller
// waits.
// Refused where the Trash would lose or misplace something: a Trash, or its `files` or
// `info`, that is a link or not the user's folder, one on another mount than the file,
// or a name in `files` that the move would take and that has no record in `info` (an
// earlier file whose record was lost). The moved file is found by its record, beside
// whatever another program trashes meanwhile. A move whose record is not whole afterwards (a
// volume without room for it) is taken back: the file returns to its name.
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

    // Once moved: the Trash folder that took the file, and the top of the drive whose
    // Trash it is (empty for the home's).
    QString trashFolder() const;
    QString drive() const;

    // Where a test steps in, on the move's thread: just before GIO moves the file (false)
    // and just after (true). None unless set; an empty one unsets it.
    using Hook = std::function<void(bool moved)>;
    static void setHook(Hook hook);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace nuv::lodge::etc
