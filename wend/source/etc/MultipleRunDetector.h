#pragma once

#include <QString>

namespace nuv {
namespace lodge {
namespace etc {

// Whether this copy of the application must stop because another copy uses the same
// user folders: two copies on one home delete each other's temporary waves and mix
// their last edits, whatever display each shows on.
class MultipleRunDetector
{
public:
    // Takes the run lock for the rest of this process's life; true when another copy
    // holds it. The system lets a lock go with its process, so a copy ended by kill -9
    // leaves its file but never a lock. A link, a folder or any non-file at the lock's
    // name is never opened through: the settings folder itself is locked in its place.
    static bool multipleRun();
    // Lets the lock go before the process ends: once the last edit is written, a copy
    // started meanwhile is no second one, whatever this one still waits for.
    static void release();
    // The lock's file, in the settings folder.
    static QString lockFilePath();
};

} // namespace etc
} // namespace lodge
} // namespace nuv
