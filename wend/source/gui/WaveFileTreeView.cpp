/*
 * Lists audio files in a folder on the computer and takes card audio dropped onto it. A drop is
 * split by audio type into handlers, which the two concrete lists direct to a copy or an export
 * with their own suffix and start text. Each request first has the card file's header read away
 * from the GUI thread; only if that succeeds does the communicator get the command, with the byte
 * limit found there. Start and finish come back through one asker, and every finished command ends
 * in a request to reload the lists.
 */
#include "WaveFileTreeView.h"

#include "../etc/Settings.h"
#include "CardAudioTreeView.h"
#include "Common.h"
#include "IconProvider.h"
#include "KeyboardCommunicator.h"
#include "MimeData.h"
#include "WavFileHeader.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace nuv::lodge::gui {

using comm::CommandErrorCode;
using file::CardAudioControlFile;
using file::CardAudioInfo;

AbstractWaveFileTreeView::AbstractWaveFileTreeView(QWidget *parent)
    : LocalTreeView(parent)
{
    // The card's lists are read again once the Trash has taken the files.
    connect(this, &LocalTreeView::fileDeleted, this, &BaseTreeView::allReloadRequired);
}

// The setting is read on each call, so a changed data directory takes effect without rebuilding
// the view.
QDir AbstractWaveFileTreeView::dataDirecotry()
{
    return QDir(etc::Settings::get()->mainDataDirectoryName());
}

bool AbstractWaveFileTreeView::isAcceptableFileExtension(QString extension)
{
    // The extension is expected with its dot: ".wav" and ".Wav" pass, "wav" does not.
    return extension.compare(QStringLiteral(".WAV"), Qt::CaseInsensitive) == 0;
}

QString AbstractWaveFileTreeView::dataSizeString(unsigned long long bytes) const
{
    return QLocale::system().toString(CardAudioTreeView::toMegabytes(bytes)) + QStringLiteral(" MB");
}

void AbstractWaveFileTreeView::reload()
{
    QHash<QString, QIcon> icons;
    icons.insert(QString(), icon());
    // The filter works on the path and entries alone and captures nothing of the view. If the
    // folder is not the card's music folder, or its control file is absent or does not load, the
    // entries stay as listed.
    listFolder(fileNameFilters(), icons, [](const QString &path, QFileInfoList &entries) {
        const QDir folder(path);
        const QString controlPath = folder.absoluteFilePath(CardAudioControlFile::controlFileName());
        if (folder.dirName() != data::Common::musicDatDirName || !QFileInfo::exists(controlPath))
            return;
        CardAudioControlFile control;
        if (control.loadFromFile(controlPath) != file::AbstractFile::Error::NoError)
            return;
        // The card's registered audio is the keyboard's, not a computer file.
        QSet<QString> registered;
        // Built in the form fileName() returns, so name "A" with extension "wav" is matched as
        // "A.wav". The comparison is case-sensitive.
        for (const CardAudioInfo &info : control.cardAudioInfos)
            registered.insert(info.name + QLatin1Char('.') + info.extension);
        // Runs from the end so that a removal shifts only entries already looked at: when entry 1
        // of 3 goes, the old entry 2 takes its place and needs no second look.
        for (int i = entries.size() - 1; i >= 0; --i) {
            if (registered.contains(entries.at(i).fileName()))
                entries.removeAt(i);
        }
    });
}

void AbstractWaveFileTreeView::dropEventProc(QModelIndex, const QMimeData *mimeData)
{
    const auto *mime = qobject_cast<const data::MimeData *>(mimeData);
    if (!mime) {
        // Data from elsewhere gets the base view's handling, without the index it was dropped on.
        LocalTreeView::dropEventProc(QModelIndex(), mimeData);
        return;
    }
    // Infos and paths are parallel lists read by the same index. If their sizes differ the whole
    // drop is ignored, as no pair could be relied on.
    if (mime->cardAudioInfos.isEmpty() || mime->cardAudioInfos.size() != mime->filePaths.size()
        || !communicator)
        return;
    for (int i = 0; i < mime->filePaths.size(); ++i) {
        const CardAudioInfo &info = mime->cardAudioInfos.at(i);
        switch (info.type) {
        case CardAudioInfo::Type::Recordable:
            dropRecordableItemEvent(mime->filePaths.at(i), info);
            break;
        case CardAudioInfo::Type::PlayOnly428:
            dropPlayOnly428ItemEvent(mime->filePaths.at(i), info);
            break;
        case CardAudioInfo::Type::PlayOnly441:
            dropPlayOnly441ItemEvent(mime->filePaths.at(i), info);
            break;
        default:
            break;
        }
    }
}

// Returns the limit for a copy, counted from the start of the file, and reports failure by
// throwing a CommandErrorCode value, which is no std::exception: a caller has to catch that type.
unsigned long long AbstractWaveFileTreeView::getRecordedDataLength(const QString &path)
{
    file::WavFileHeader header;
    switch (header.parse(path)) {
    case file::WaveFileHeader::FormatMismatch:
        throw CommandErrorCode::FileFormatError;
    case file::WaveFileHeader::OpenFailed:
        throw CommandErrorCode::FileReadError;
    default:
        break;
    }
    if (!header.availableInQorv652())
        throw CommandErrorCode::FileFormatError;
    // dataEnd() is taken as the offset of the last data byte, so 1043 gives 1044 bytes. Widening
    // before the addition keeps the sum from overflowing a narrower type.
    return quint64(header.dataEnd()) + 1;
}

// Works in two stages: read looks at the file and returns a closure, and that closure later
// reports the refusal or calls begin with the limit. Path and begin are captured by value because
// both stages can outlive this call.
void AbstractWaveFileTreeView::whenCardFileTaken(const QString &path,
                                                 std::function<void(unsigned long long)> begin)
{
    // The card file's header is read on the folder's worker, with the folder's look.
    const auto read = [this, path, begin](const QString &) -> FolderAnswer {
        // A card file made a link since the list was read leads anywhere: it is not copied.
        if (QFileInfo(path).isSymLink())
            return {};
        CommandErrorCode::T refusal = CommandErrorCode::NoError;
        unsigned long long limit = 0;
        // The thrown code is turned into a value here, so that it travels in the answer and the
        // signals are emitted from there, not from the reading stage.
        try {
            limit = getRecordedDataLength(path);
        } catch (CommandErrorCode::T code) {
            refusal = code;
        }
        return [this, refusal, limit, begin](bool) {
            if (refusal != CommandErrorCode::NoError) {
                Q_EMIT notifyError(refusal, QString());
                Q_EMIT allReloadRequired();
                return;
            }
            // Tested again although the callers did so, because the communicator may have gone
            // while the header was being read.
            if (communicator)
                begin(limit);
        };
    };
    // The second argument starts the same request over from the beginning, header included, so a
    // limit from an earlier read is not reused.
    inDataFolder(read, [this, path, begin] { whenCardFileTaken(path, begin); });
}

void AbstractWaveFileTreeView::executeWaveDataCopy(const QString &path, const CardAudioInfo &info,
                                                   const QString &suffix, const QString &startInfo)
{
    if (!communicator)
        return;
    // The display name is copied into the closure, since info is a reference that may be gone when
    // the header has been read. The data directory, in contrast, is looked up only when the
    // command begins.
    whenCardFileTaken(path, [this, path, name = info.displayName, suffix,
                             startInfo](unsigned long long limit) {
        communicator->beginFileCopy(path, name, suffix, dataDirecotry(), limit, startInfo,
                                    fileCommandAsker());
        Q_EMIT newCommandRegistered();
    });
}

void AbstractWaveFileTreeView::executeRecordedAudioExport(const QString &path,
                                                          const CardAudioInfo &info,
                                                          const QString &startInfo)
{
    if (!communicator)
        return;
    // Same path as the plain copy, but it begins an export command, which takes no suffix.
    whenCardFileTaken(path, [this, path, name = info.displayName,
                             startInfo](unsigned long long limit) {
        communicator->beginRecordedAudioExport(path, name, dataDirecotry(), limit, startInfo,
                                               fileCommandAsker());
        Q_EMIT newCommandRegistered();
    });
}

// Copies and exports share this asker, so both finish in onFinishFileCommand().
comm::TransferAsker AbstractWaveFileTreeView::fileCommandAsker()
{
    return transferAsker([this](const QVariant &info) { Q_EMIT commandStarted(info); },
                         [this](const QVariant &result) { onFinishFileCommand(result); });
}

void AbstractWaveFileTreeView::onFinishFileCommand(const QVariant &result)
{
    // A failed command has removed its own output already. This runs later, when a
    // command queued after it may have taken the freed name: nothing is removed by name.
    const auto r = result.value<comm::FileCopyCommandResult>();
    // Emitted for every result, whatever code it carries, so receivers must expect the success
    // code as well.
    Q_EMIT notifyError(r.errorCode, QString());
    Q_EMIT commandFinished(result);
    Q_EMIT allReloadRequired();
}

// WAVE list.

QIcon WaveFileTreeView::icon() const
{
    return etc::IconProvider::waveFileIcon();
}

QPixmap WaveFileTreeView::getDragPixmap(QList<QModelIndex>)
{
    return etc::AlphaPixmapCreator::execute(
            icon().pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off), 1.0, 0.5);
}

QString WaveFileTreeView::startText(const CardAudioInfo &info)
{
    // Trimmed for display only: a name stored as "Song 1  " reads Exporting "Song 1", while the
    // command itself gets the name unchanged.
    return tr("Exporting ") + QLatin1Char('"') + info.displayName.trimmed() + QLatin1Char('"');
}

// Recordable audio is exported in this list, whereas the card-file list copies the same type as
// .wv7.
void WaveFileTreeView::dropRecordableItemEvent(const QString &path, const CardAudioInfo &info)
{
    executeRecordedAudioExport(path, info, startText(info));
}

void WaveFileTreeView::dropPlayOnly441ItemEvent(const QString &path, const CardAudioInfo &info)
{
    executeWaveDataCopy(path, info, QStringLiteral(".wav"), startText(info));
}

// Card-file list.

QIcon Wv7FileTreeView::icon() const
{
    return QIcon(QStringLiteral(":/images/tonewave.png"));
}

void Wv7FileTreeView::dropRecordableItemEvent(const QString &path, const CardAudioInfo &info)
{
    executeWaveDataCopy(path, info, QStringLiteral(".wv7"), QString());
}

void Wv7FileTreeView::dropPlayOnly428ItemEvent(const QString &path, const CardAudioInfo &info)
{
    executeWaveDataCopy(path, info, QStringLiteral(".wv7"), QString());
}

} // namespace nuv::lodge::gui
