// The SD card's audio list "KAVROWAV.DIR" and the list operations done on what it read.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "CardAudioControlFile.h"

#include <QDir>

#include <cstdlib>

using namespace nuv::lodge;

BRIMLET_FUZZ_TARGET(cardaudiocontrolfile)(const uint8_t *data, size_t size)
{
    const QByteArray image = fuzz::inputBytes(data, size);
    file::CardAudioControlFile list;
    list.load(image);
    if (!list.verifyData())
        std::abort();
    // Every record that loads names a file directly inside the card's folder.
    const QDir card(QStringLiteral("/card/MUSICDAT"));
    for (const file::CardAudioInfo &info : list.cardAudioInfos) {
        const QString path = file::CardAudioControlFile::recordFilePath(card, info);
        if (!path.isEmpty() && QFileInfo(path).path() != card.path())
            std::abort();
    }
    QByteArray saved;
    list.save(saved);
    // What was read is written back byte for byte, texts the UTF-8 reading cannot hold
    // included.
    const int recordBytes = list.cardAudioInfos.size() * file::CardAudioInfo::recordSize;
    if (saved.left(recordBytes) != image.left(recordBytes))
        std::abort();
    file::CardAudioControlFile again;
    if (again.load(saved) != file::AbstractFile::Error::NoError
        || again.cardAudioInfos.size() != list.cardAudioInfos.size())
        std::abort();
    for (int n = 0; n < 3; ++n) {
        list.getPlayOnlyData(n);
        list.getRecordableData(n);
    }
    if (const auto first = list.getData(0)) {
        list.searchIndexByFileName(first->fileName());
        list.getUniqueDisplayName(first->displayName);
    }
    list.removePlayOnlyData(0);
    list.removeData(0);
}
