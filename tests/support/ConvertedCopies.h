#pragma once

// The converted copies of dropped sample files on disk. Header only: its users link the
// audio area.

#include "SampleFileConversion.h"

#include <QDirIterator>

namespace nuv::test {

inline int convertedCopies()
{
    int count = 0;
    QDirIterator copies(nuv::lodge::audio::SampleFileConversion::copyRoot().path(),
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (copies.hasNext()) {
        copies.next();
        ++count;
    }
    return count;
}

} // namespace nuv::test
