#pragma once

#include "CardAudioControlFile.h"
#include "CommandResults.h"

#include <QList>
#include <QMap>
#include <QMimeData>
#include <QStringList>

class QWidget;

namespace nuv::lodge::file {
class PackageFile;
}

namespace nuv {
namespace lodge {
namespace data {

class DataCategory;

// The payload of every drag started inside the program. The receiving view tells the
// meaning from `source` and reads the fields that source fills.
class MimeData : public QMimeData
{
    Q_OBJECT

public:
    explicit MimeData(QWidget *source)
        : source(source)
    { }

    QStringList filePaths;
    QList<int> areas;
    QMap<int, comm::UserDataCompareInfo> compareInfos;
    // Card audio records, in the order of filePaths.
    QList<file::CardAudioInfo> cardAudioInfos;
    QWidget *source;
    const DataCategory *category = nullptr;
    // Not owned: the package outlives the drag.
    file::PackageFile *packageFile = nullptr;
    bool deletable = true;
};

} // namespace data
} // namespace lodge
} // namespace nuv
