#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace nuv::lodge::etc {

// What the application makes in a folder of its own, by kind and name: the only entries
// a clean-up of that folder may remove. Patterns match whole names; an empty one, none.
struct FolderLayout
{
    // Regular files.
    QString files;
    // Subfolders, holding what `inside` names; none without it.
    QString folders;
    const FolderLayout *inside = nullptr;
};

// The clean-up of the application's private folders. A user may have put a link at such
// a folder's name, or inside it: what the link leads to is the user's, so the folder and
// every subfolder are opened without following a link and entries are removed relative to
// those descriptors. A link, anything but a regular file or a folder, and a folder or
// file of a name the layout does not give stay as they are.
class PrivateFolder
{
public:
    PrivateFolder() = delete;

    // Removes from the folder at `path` the regular files and subfolders `layout` names,
    // but those at the paths in `kept` (absolute), each named subfolder once emptied, and
    // with removeItself the folder too once empty. False when `path` is no folder of its
    // own (missing, or a link), and then nothing is touched.
    static bool clean(const QString &path, const FolderLayout &layout,
                      const QStringList &kept = QStringList(), bool removeItself = false);
    // Makes the folder at `path` (mode 0700) where missing, with the folders above it, or
    // makes it 0700. False where it cannot be made, or something else is at its name: a
    // link there is neither followed nor made a folder through.
    static bool make(const QString &path);
    // Runs `cleanUp` on the clean-ups' worker, after those asked before it: a home on a
    // slow share holds no window, and nobody waits for it. A quit waits for it only as
    // for a lingering worker. GUI thread only.
    static void later(std::function<void()> cleanUp);
};

} // namespace nuv::lodge::etc
