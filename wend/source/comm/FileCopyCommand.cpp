/*
 * Copies files into folders and, on top of that, turns WAV files into the form a card or an export
 * folder takes. WaveFileCopyToSdCommand::mainProcess() is the frame for both WAV jobs: check the
 * source and destination, convert through temporary files, copy the result, then update the card's
 * list. The export replaces the convert and copy steps and has no list. Along the way m_sourcePath
 * moves from the user's file to the converted one, and m_phase tells the progress relay which
 * slice of the whole is running. Helpers report failure by throwing a CommandErrorCode, which
 * mainProcess() catches, stores and follows with finish().
 */
#include "FileCopyCommand.h"

#include "AvailableFileName.h"
#include "CardAudioControlFile.h"
#include "CardFolder.h"
#include "DirectoryManager.h"
#include "DiskInformation.h"
#include "ErrorConverter.h"
#include "SamplingFormatConverter.h"
#include "SdAudioFileAttribute.h"
#include "WavFileHeader.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <climits>

namespace nuv::lodge::comm {

using file::AbstractFile;
using file::CardAudioControlFile;
using file::CardAudioInfo;
using file::CardFolder;
using file::WavFileHeader;
using file::WaveFileHeader;

namespace {

// Loops that read blocks of this size take a shorter read as the end of the file, so the size
// asked for and the size tested must stay the same constant.
constexpr int uniformBlock = 1024;
constexpr unsigned cardRate = 44100;

// A name for a file on disk: blanks around a display name are dropped before the name
// is made safe, so a name of blanks does not turn into a hidden ".wav".
QString fileBaseName(const QString &name)
{
    return etc::AvailableFileName::get(name.trimmed());
}

} // namespace

// File copy.

FileCopyCommand::FileCopyCommand(QString source, QString baseName, QString suffix,
                                 QDir destinationDirectory, unsigned long long byteLimit,
                                 QObject *parent)
    : AbstractCommand(nullptr, parent)
    , m_sourcePath(std::move(source))
    , m_byteLimit(byteLimit)
    , m_destinationDirectory(std::move(destinationDirectory))
    , m_baseName(std::move(baseName))
    , m_suffix(std::move(suffix))
{ }

// Also the place where a suspended command waits: it sleeps in steps of 100 ms on the calling
// thread. The cancel flag ends the wait, so a suspended command can still be cancelled.
bool FileCopyCommand::canceled()
{
    while (isSuspended() && !isCanceledFlagSet())
        QThread::msleep(100);
    return isCanceledFlagSet();
}

void FileCopyCommand::mainProcess()
{
    QFile out;
    // The file is created and opened in one go and handed on open, so the unique name is already
    // taken when the copy starts.
    m_destinationPath = etc::DirectoryManager(m_destinationDirectory.absolutePath())
                                .createUniqueFile(out, fileBaseName(m_baseName), m_suffix,
                                                  QIODevice::WriteOnly);
    // No destination could be made. The source is tried as well, so that an unreadable source is
    // reported in preference to the failed destination.
    if (m_destinationPath.isEmpty())
        setErrorCode(QFile(m_sourcePath).open(QIODevice::ReadOnly) ? CommandErrorCode::FileWriteError
                                                                   : CommandErrorCode::FileReadError);
    else
        setErrorCode(copyToNewFile(m_sourcePath, out, m_byteLimit));
    finish();
}

QVariant FileCopyCommand::result()
{
    // The destination path stays set when the copy failed after the file was created; the error
    // code decides whether it names a usable file.
    return QVariant::fromValue(FileCopyCommandResult {CommandErrorCode::T(errorCode()),
                                                      m_sourcePath, m_destinationPath});
}

CommandErrorCode::T FileCopyCommand::copyToNewFile(const QString &from, const QString &to,
                                                   unsigned long long limit)
{
    // Still closed here, so the other overload opens it, and WriteOnly empties a file that already
    // exists at `to`. As it has a name, it is also removed there on failure.
    QFile out(to);
    return copyToNewFile(from, out, limit);
}

CommandErrorCode::T FileCopyCommand::copyToNewFile(const QString &from, QFile &out,
                                                   unsigned long long limit)
{
    QFile in(from);
    CommandErrorCode::T code = CommandErrorCode::NoError;
    try {
        if (!in.open(QIODevice::ReadOnly))
            throw CommandErrorCode::FileReadError;
        if (!out.isOpen() && !out.open(QIODevice::WriteOnly))
            throw CommandErrorCode::FileWriteError;
        // The smaller of limit and file size: a limit of 1000 on a file of 250000 bytes copies
        // 1000. With a larger limit the same file goes over in reads of 102400, 102400 and 45200
        // bytes. An empty source skips the loop and leaves an empty copy.
        const qint64 total = qint64(std::min<unsigned long long>(limit, quint64(in.size())));
        qint64 done = 0;
        qint64 chunks = 0;
        QByteArray buffer;
        while (done < total) {
            buffer = in.read(std::min(chunkSize, total - done));
            // The source ended or failed before `total` was reached. Without this test `done`
            // would stand still and the loop would not end.
            if (buffer.isEmpty())
                throw CommandErrorCode::FileReadError;
            if (out.write(buffer) != buffer.size())
                throw CommandErrorCode::FileWriteError;
            done += buffer.size();
            // Reports after the first chunk and then after every sixteenth one, about each 1.6 MB,
            // to keep the signals few.
            if (chunks++ % 16 == 0) {
                // The int signal is capped at INT_MAX, so for files above 2 GB it reaches its end
                // early; the fraction below is taken from the full values.
                Q_EMIT progress(int(std::min<qint64>(done, INT_MAX)),
                                int(std::min<qint64>(total, INT_MAX)));
                Q_EMIT progressByDouble(double(done) / double(total));
            }
            // Tested after the last chunk too, so a cancel that arrives then still discards the
            // finished copy.
            if (canceled())
                throw CommandErrorCode::Canceled;
        }
        // Buffered bytes may fail only when they reach the disk. Flushing here turns a full disk
        // into a write error instead of a reported success.
        if (!out.flush())
            throw CommandErrorCode::FileWriteError;
        Q_EMIT progress(int(std::min<qint64>(total, INT_MAX)), int(std::min<qint64>(total, INT_MAX)));
        Q_EMIT progressByDouble(1.0);
    } catch (CommandErrorCode::T thrown) {
        code = thrown;
    } catch (...) {
        code = CommandErrorCode::OtherFileError;
    }
    // Closed before the removal, which some platforms refuse for an open file. A file opened by
    // the caller comes back closed as well.
    in.close();
    out.close();
    // A file opened through its folder has no name here: its caller removes it.
    if (code != CommandErrorCode::NoError && !out.fileName().isEmpty())
        QFile::remove(out.fileName());
    return code;
}

// Copy to the card.

WaveFileCopyToSdCommand::WaveFileCopyToSdCommand(QString source, QDir cardDirectory,
                                                 int replaceIndex,
                                                 unsigned long long byteLimit, QObject *parent)
    : FileCopyCommand(std::move(source), QString(), QString(), QDir(QString()), byteLimit, parent)
    , m_cardDirectory(std::move(cardDirectory))
    , m_replaceIndex(replaceIndex)
{
    m_converter.init();
    m_converter.setProgressSlot(this, SLOT(relayConvertProgressInfo(double)));
    // These have no name and no file on disk until they are opened, which touch() or
    // getUniformedWaveFile() does. The conversion steps pick them by index.
    for (int i = 0; i < 10; ++i)
        m_temporaryFiles.append(new QTemporaryFile());
    // Direct, so the relay runs inside the emit and scales the fraction with the m_phase of that
    // moment. A queued call could arrive after the phase has moved on.
    connect(this, SIGNAL(progressByDouble(double)), this, SLOT(relayConvertProgressInfo(double)),
            Qt::DirectConnection);
}

WaveFileCopyToSdCommand::~WaveFileCopyToSdCommand()
{
    // Deleting a QTemporaryFile removes its file from disk, so intermediate results go with the
    // command, whichever step it ended in. The file m_sourcePath names after the conversion is one
    // of them.
    qDeleteAll(m_temporaryFiles);
}

void WaveFileCopyToSdCommand::cancel()
{
    // Two flags are needed: the copy loops poll canceled(), while a conversion step is a single
    // call into the converter, which is told through its own flag and answers with a Canceled
    // result.
    AbstractCommand::cancel();
    m_converter.setCanceled(true);
}

// The checks come before the conversion, so a job that cannot succeed fails early. The new track
// is not created until copyWaveFile(), after the converted file has passed its own check.
void WaveFileCopyToSdCommand::mainProcess()
{
    CommandErrorCode::T code = CommandErrorCode::NoError;
    try {
        {
            // Opened just to report an unreadable source before other errors; the block closes it
            // again.
            QFile source(m_sourcePath);
            if (!source.open(QIODevice::ReadOnly))
                throw CommandErrorCode::FileReadError;
        }
        openCardFolder();
        if (usesControlFile()) {
            if (!m_cardFolder->acceptsNewFiles())
                throw CommandErrorCode::FileWriteError;
        } else {
            // Creating a real file shows whether the export folder can be written to. The probe is
            // removed when it goes out of scope.
            QTemporaryFile probe(destinationDirectory().absoluteFilePath(QStringLiteral("qt_temp.XXXXXX")));
            if (!probe.open())
                throw CommandErrorCode::FileWriteError;
        }
        if (!checkControlFileCount())
            throw CommandErrorCode::FileWriteError;

        WavFileHeader source;
        parseWaveWithThrowException(source, m_sourcePath);
        // A rate the resampler does not take is refused before any work: a few bytes
        // at 1 Hz would otherwise pass every check and then fill the disks.
        if (source.blockAlign() == 0
            || !audio::SamplingFormatConverter::isConvertibleRate(source.samplingRate())
            || !source.availablePlayTimeInQorv652())
            throw CommandErrorCode::FileFormatError;
        // Kept because convertWaveFile() points m_sourcePath at a temporary file, while the
        // display name on the card comes from the user's file.
        m_firstSourcePath = m_sourcePath;

        const etc::DiskInformation disk(destinationDirectory());
        // The negative test has to come first: cast to unsigned, a free size of -1 would look like
        // a huge amount of room.
        if (disk.freeSize < 0 || quint64(disk.freeSize) < convertedFileSize(source))
            throw CommandErrorCode::FileWriteError;

        convertWaveFile();

        // m_sourcePath now names the converted file. Its header, not that of the original,
        // supplies the size and play time for the card's list.
        WavFileHeader converted;
        parseWaveWithThrowException(converted, m_sourcePath);
        if (!converted.availableInQorv652())
            throw CommandErrorCode::FileFormatError;

        // Set before the copy, so that the fractions it emits fall into the last slice of the
        // progress.
        m_phase = 7;
        copyWaveFile();
        updateControlFile(converted);
    } catch (CommandErrorCode::T thrown) {
        code = thrown;
    } catch (...) {
        code = CommandErrorCode::OtherFileError;
    }
    if (code != CommandErrorCode::NoError) {
        // A protected card file cannot be removed: lift the protection first, or a
        // hidden file that no record names would stay on the card.
        if (usesControlFile()) {
            // An empty name means the failure came before a card file was created. Once the list
            // names the file it has to stay, or the list would point at nothing.
            if (!m_cardFileName.isEmpty() && !m_cardFileListed)
                removeCardFile(m_cardFileName);
        } else if (!m_destinationPath.isEmpty()) {
            // The path is empty until the export file has been created, so an earlier failure
            // removes nothing.
            QFile::remove(m_destinationPath);
        }
    }
    // Replaces the interim code that copyWaveFile() may have set, so a later failure in the list
    // update is the one reported.
    setErrorCode(code);
    finish();
}

quint64 WaveFileCopyToSdCommand::convertedFileSize(const WaveFileHeader &source)
{
    if (source.blockAlign() == 0 || source.samplingRate() <= 0)
        return 0;
    // One frame is one sample for each channel. A mono 16-bit source at 44100 Hz with 882000 data
    // bytes has 441000 frames, and in the card's form these take 441000 * 4 + 44 = 1764044 bytes.
    const qint64 frames = qint64(source.dataSize() / source.blockAlign());
    const qint64 converted = source.samplingRate() == qint32(cardRate)
            ? frames
            : audio::SamplingFormatConverter::outputFrames(frames, source.samplingRate(), cardRate);
    return quint64(converted) * 2 * 16 / 8 + 44;
}

void WaveFileCopyToSdCommand::openCardFolder()
{
    // Judged once, by what was opened: a folder swapped while the conversion runs is never
    // reached, as every later change goes through this one.
    if (!usesControlFile())
        return;
    m_cardFolder = std::make_unique<CardFolder>(m_cardDirectory);
    if (!m_cardFolder->isUsable())
        throw CommandErrorCode::FileWriteError;
}

void WaveFileCopyToSdCommand::removeCardFile(const QString &name)
{
    // The folder is opened only for commands that use the control file, so for an export there is
    // nothing to do.
    if (!m_cardFolder)
        return;
    etc::SdAudioFileAttribute::detach(m_cardFolder->descriptor(), name);
    m_cardFolder->remove(name);
}

bool WaveFileCopyToSdCommand::checkControlFileCount()
{
    if (!usesControlFile())
        return true;
    // 998 records leave room for one more, 999 do not. A list that cannot be loaded leaves through
    // loadCacf()'s exception, not through false.
    return loadCacf().cardAudioInfos.size() < maxControlFileRecords;
}

CardAudioControlFile WaveFileCopyToSdCommand::loadCacf()
{
    CardAudioControlFile file;
    file.sentinel.setFormat(file::CardAudioInfoSentinel::Plain, 255);
    if (!m_cardFolder)
        throw CommandErrorCode::FileReadError;
    const AbstractFile::Error::E error = file.loadFromFolder(*m_cardFolder);
    if (error != AbstractFile::Error::NoError)
        throw etc::ErrorConverter::AbstractFileErrorToCommandErrorCode(error);
    return file;
}

void WaveFileCopyToSdCommand::saveCacf(CardAudioControlFile &file,
                                       const std::optional<CardAudioInfo> &replaced)
{
    if (!m_cardFolder)
        throw CommandErrorCode::FileWriteError;
    // The flag is a member, so the clean-up in mainProcess() still knows whether the list took the
    // new file when this function throws.
    const AbstractFile::Error::E error
            = file.saveToFolderWithPermissionControl(*m_cardFolder, &m_cardFileListed);
    // Only once the card's list names the new file: a save that failed before leaves the
    // old track and its record as they were, and the new copy is removed. One that failed
    // after the list took its name (in the folder's sync) leaves the new list, and the
    // tracks it names with it.
    if (m_cardFileListed && replaced) {
        const QString oldName = CardAudioControlFile::recordFileName(*replaced);
        // A record without a file name has nothing to remove, a name equal to the new one would
        // delete the track just copied, and a link is left alone.
        if (!oldName.isEmpty() && oldName != m_cardFileName && !m_cardFolder->isLink(oldName))
            removeCardFile(oldName);
    }
    // Thrown last, so that the replaced track is removed even when the save failed after the list
    // had taken its name.
    if (error != AbstractFile::Error::NoError)
        throw etc::ErrorConverter::AbstractFileErrorToCommandErrorCode(error);
}

void WaveFileCopyToSdCommand::parseWaveWithThrowException(WaveFileHeader &header,
                                                          const QString &path)
{
    // Only a file that could not be opened counts as a read error; the other parse failures say
    // that its content is not a WAV file this code takes.
    switch (header.parse(path)) {
    case WaveFileHeader::Ok:
        return;
    case WaveFileHeader::OpenFailed:
        throw CommandErrorCode::FileReadError;
    default:
        throw CommandErrorCode::FileFormatError;
    }
}

void WaveFileCopyToSdCommand::throwConvertError(audio::WaveConverter::Result::E result)
{
    using R = audio::WaveConverter::Result;
    switch (result) {
    case R::Done:
    // Counts as success: the source already has the wanted form, and the step that called goes on
    // with it.
    case R::NothingToDo:
        return;
    case R::Canceled:
        throw CommandErrorCode::Canceled;
    case R::InvalidSource:
    case R::Unsupported:
        throw CommandErrorCode::FileFormatError;
    case R::SourceUnreadable:
        throw CommandErrorCode::FileReadError;
    case R::DestinationFailed:
        throw CommandErrorCode::FileWriteError;
    }
    // Reached only for a value outside the cases above. Leaving out a default label lets the
    // compiler point at a newly added result.
    throw CommandErrorCode::OtherFileError;
}

QString WaveFileCopyToSdCommand::touch(QFile *file)
{
    // A QTemporaryFile gets its name when it is first opened and keeps it, and the file, after
    // close(). The converter is given paths, so the name has to exist before a step starts.
    if (!file->open(QIODevice::ReadWrite))
        throw CommandErrorCode::FileWriteError;
    file->close();
    return file->fileName();
}

// Puts a newly built header in front of the source's samples, so the later steps start from one
// header layout. `out` is closed on each way out, since those steps open it again by path.
void WaveFileCopyToSdCommand::getUniformedWaveFile(const QString &sourcePath, QFile *out)
{
    WavFileHeader header;
    parseWaveWithThrowException(header, sourcePath);
    QFile source(sourcePath);
    if (!out->open(QIODevice::ReadWrite))
        throw CommandErrorCode::FileWriteError;
    try {
        if (!source.open(QIODevice::ReadOnly))
            throw CommandErrorCode::FileReadError;
        const QByteArray head = WavFileHeader::createHeader(
                header.dataSize(), unsigned(header.samplingRate()), header.bitsPerSample(),
                header.channels());
        // The samples start at dataOffset(), wherever the source's own header and chunks end.
        if (out->write(head) != head.size() || !source.seek(header.dataOffset()))
            throw CommandErrorCode::FileWriteError;
        // Data shorter than a block is read by its exact size, which ends the loop after one pass.
        // With no data at all the read is empty and just the header is written.
        const qint64 block = std::min<qint64>(uniformBlock, header.dataSize());
        // At least 1, so that an empty data part does not lead to a division by zero.
        const double size = std::max<double>(1.0, header.dataSize());
        for (;;) {
            const QByteArray bytes = source.read(block);
            if (out->write(bytes) != bytes.size())
                throw CommandErrorCode::FileWriteError;
            // The short block has been written by now. If the bytes run out at a multiple of 1024,
            // one more, empty read ends the loop.
            if (bytes.size() < uniformBlock)
                break;
            // pos() also counts the header, so the quotient can pass 1 and is capped.
            Q_EMIT progressByDouble(std::min(1.0, double(out->pos()) / size));
            if (canceled())
                throw CommandErrorCode::Canceled;
        }
        Q_EMIT progressByDouble(1.0);
    } catch (...) {
        out->close();
        throw;
    }
    out->close();
}

// The pattern of the four conversion steps: set the phase so that the converter's progress is
// scaled correctly, create the target, run, and throw on failure. The returned path tells the
// caller where the result is: `source` itself when nothing had to be done, otherwise the target.
// Callers compare the paths to decide which files are stale.
QString WaveFileCopyToSdCommand::stereoizeWaveFile(const QString &source, QFile *out)
{
    m_phase = 3;
    const QString target = touch(out);
    const auto result = m_converter.stereoize(source, target);
    throwConvertError(result);
    return result == audio::WaveConverter::Result::NothingToDo ? source : target;
}

QString WaveFileCopyToSdCommand::convertWaveFileBitRate(const QString &source, QFile *out)
{
    m_phase = 2;
    const QString target = touch(out);
    // 16 is the sample size in bits of the card's form.
    const auto result = m_converter.convertBitRate(source, target, 16);
    throwConvertError(result);
    return result == audio::WaveConverter::Result::NothingToDo ? source : target;
}

QString WaveFileCopyToSdCommand::convertWaveFileSamplingRate(const QString &source, QFile *out)
{
    m_phase = 4;
    const QString target = touch(out);
    const auto result = m_converter.convertSamplingRate(source, target, cardRate);
    throwConvertError(result);
    return result == audio::WaveConverter::Result::NothingToDo ? source : target;
}

QString WaveFileCopyToSdCommand::normlizeWaveFile(const QString &source, QFile *out)
{
    // This phase has a slice only in the export's progress table; the card copy does not
    // normalise.
    m_phase = 5;
    const QString target = touch(out);
    const auto result = m_converter.normalize(source, target);
    throwConvertError(result);
    return result == audio::WaveConverter::Result::NothingToDo ? source : target;
}

// Makes stereo, then 16 bits, then 44100 Hz. A mono 16-bit source at 48000 Hz goes from file 0 to
// file 1, skips the bit step, so s2 equals s1, and ends in file 3.
void WaveFileCopyToSdCommand::convertWaveFile()
{
    QTemporaryFile *t0 = m_temporaryFiles.at(0);
    m_phase = 0;
    getUniformedWaveFile(m_sourcePath, t0);
    const QString s0 = t0->fileName();
    const QString s1 = stereoizeWaveFile(s0, m_temporaryFiles.at(1));
    // Removed only if the step wrote a new file; otherwise s1 is s0 and still needed.
    if (s1 == m_temporaryFiles.at(1)->fileName())
        QFile::remove(s0);
    const QString s2 = convertWaveFileBitRate(s1, m_temporaryFiles.at(2));
    // A new file here makes both earlier ones stale. File 1 exists even if the stereo step had
    // nothing to do, as touch() created it; removing one that is already gone does no harm.
    if (s2 == m_temporaryFiles.at(2)->fileName()) {
        QFile::remove(s0);
        QFile::remove(m_temporaryFiles.at(1)->fileName());
    }
    m_sourcePath = convertWaveFileSamplingRate(s2, m_temporaryFiles.at(3));
    // Has no slice, so progress that comes before the copy starts is not passed on.
    m_phase = 6;
}

void WaveFileCopyToSdCommand::copyWaveFile()
{
    QFile out;
    m_cardFileName = m_cardFolder ? m_cardFolder->createRandomFile(out, QStringLiteral("_"),
                                                                   QStringLiteral("WV7"))
                                  : QString();
    if (m_cardFileName.isEmpty()) {
        setErrorCode(CommandErrorCode::FileWriteError);
        throw CommandErrorCode::FileWriteError;
    }
    m_destinationPath = m_cardFolder->filePath(m_cardFileName);
    // `out` was opened through the folder and carries no name, so a failed copy stays on the card
    // until mainProcess() removes it with removeCardFile().
    const CommandErrorCode::T code = copyToNewFile(m_sourcePath, out, m_byteLimit);
    setErrorCode(code);
    if (code != CommandErrorCode::NoError)
        throw code;
    // Protected last, when the file is complete and closed. From here on removal has to lift the
    // protection first.
    etc::SdAudioFileAttribute::attach(m_cardFolder->descriptor(), m_cardFileName);
}

void WaveFileCopyToSdCommand::setupCardAudioInfo(CardAudioInfo &info, const QString &displayName,
                                                 const QString &cardFilePath,
                                                 const WaveFileHeader &header)
{
    const QFileInfo card(cardFilePath);
    info.name = card.completeBaseName();
    info.extension = card.suffix();
    info.type = header.audioType();
    info.dataSize = qint32(header.waveDataSize());
    // Whole seconds, rounded down: 1900000 bytes at 4 bytes a frame are 475000 frames, which at
    // 44100 Hz gives 10. The test guards both divisions against zero.
    info.playTime = header.blockAlign() && header.samplingRate() > 0
            ? qint32(header.waveDataSize() / header.blockAlign() / quint32(header.samplingRate()))
            : 0;
    info.displayName = displayName;
}

void WaveFileCopyToSdCommand::updateControlFile(WaveFileHeader &header)
{
    // The card list's deletion rewrites the same file from the GUI thread.
    QMutexLocker lock(&CardAudioControlFile::updateMutex());
    // Loaded again under the lock instead of kept from the count check: the list may have changed
    // during the conversion, and saving an old copy would undo that.
    CardAudioControlFile file = loadCacf();
    // Exactly 12 characters: shorter names are filled with blanks, longer ones cut. baseName()
    // stops at the first dot, so "my.song.wav" starts out as "my".
    const QString name = etc::AvailableFileName::toAvailableDataName(
                                 QFileInfo(m_firstSourcePath).baseName())
                                 .leftJustified(12, QLatin1Char(' '), true);
    CardAudioInfo info;
    setupCardAudioInfo(info, file.getUniqueDisplayName(name), m_cardFileName, header);
    // Fetched before the replacement, because saveCacf() needs the old record to find the track to
    // remove. An index without a record appends instead.
    const std::optional<CardAudioInfo> old = file.getPlayOnlyData(m_replaceIndex);
    if (old)
        file.replacePlayOnlyData(m_replaceIndex, info);
    else
        file.append(info);
    saveCacf(file, old);
}

int WaveFileCopyToSdCommand::phasePercent(double x) const
{
    // Slices in the order the phases run: 0 covers 0 to 10, 3 covers 10 to 20, 2 covers 20 to 35,
    // 4 covers 35 to 85 and 7 covers 85 to 100. Half of phase 4 gives 0.5 * 50 + 35 = 60. A change
    // to one slice has to move its neighbours too.
    static const int scale[8] = {10, 10, 15, 10, 50, 10, 10, 15};
    static const int offset[8] = {0, 0, 20, 10, 35, 0, 0, 85};
    switch (m_phase) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 7:
        return int(x * scale[m_phase] + offset[m_phase]);
    default:
        return -1;
    }
}

void WaveFileCopyToSdCommand::relayConvertProgressInfo(double current)
{
    const int percent = phasePercent(current);
    if (percent < 0)
        qDebug() << "ineffective phase:" << relayName();
    else
        Q_EMIT progress2(percent, 100);
}

// Export of a recording.

RecordedAudioExportCommand::RecordedAudioExportCommand(QString source, QString exportName,
                                                       QDir exportDirectory,
                                                       unsigned long long byteLimit,
                                                       QObject *parent)
    : WaveFileCopyToSdCommand(std::move(source), QDir(QString()), -1, byteLimit, parent)
    , m_exportName(std::move(exportName))
    , m_exportDirectory(std::move(exportDirectory))
{ }

// An export is resampled and normalised, without the stereo and bit steps of the card copy.
void RecordedAudioExportCommand::convertWaveFile()
{
    m_phase = 1;
    WavFileHeader header;
    parseWaveWithThrowException(header, m_sourcePath);
    QTemporaryFile *t0 = m_temporaryFiles.at(0);
    const QString s0 = touch(t0);
    m_phase = 0;
    // The limit leaves behind what follows the samples: with dataEnd() at 1043 at most 1044 bytes
    // are copied. The call reopens the temporary file by its path, and its fractions fill phase 0.
    const CommandErrorCode::T copied
            = copyToNewFile(m_sourcePath, s0, quint64(header.dataEnd()) + 1);
    if (copied != CommandErrorCode::NoError)
        throw copied;
    const QString s1 = convertWaveFileSamplingRate(s0, m_temporaryFiles.at(1));
    // Equal paths mean that the rate was already right and s0 is still the input of the next step.
    if (s1 != s0)
        QFile::remove(s0);
    m_sourcePath = normlizeWaveFile(s1, m_temporaryFiles.at(2));
    m_phase = 6;
}

void RecordedAudioExportCommand::copyWaveFile()
{
    // Opened before the destination is created, so an unreadable source leaves no empty file in
    // the export folder.
    QFile source(m_sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw CommandErrorCode::FileReadError;
    QFile destination;
    m_destinationPath = etc::DirectoryManager(m_exportDirectory.absolutePath())
                                .createUniqueFile(destination, fileBaseName(m_exportName),
                                                  QStringLiteral(".WAV"), QIODevice::ReadWrite);
    if (m_destinationPath.isEmpty())
        throw CommandErrorCode::FileWriteError;
    try {
        const double size = std::max<double>(1.0, source.size());
        qint64 copied = 0;
        qint64 blocks = 0;
        for (;;) {
            const QByteArray bytes = source.read(uniformBlock);
            if (destination.write(bytes) != bytes.size())
                throw CommandErrorCode::FileWriteError;
            copied += bytes.size();
            if (bytes.size() < uniformBlock)
                break;
            // The first block and then every 4096th, about each 4 MB. Cancelling is still tested
            // after each full block.
            if (blocks++ % 4096 == 0)
                Q_EMIT progressByDouble(double(copied) / size);
            if (canceled())
                throw CommandErrorCode::Canceled;
        }
        if (!destination.flush())
            throw CommandErrorCode::FileWriteError;
        Q_EMIT progressByDouble(1.0);
    } catch (...) {
        // Both files are closed before the partial export is removed by its path; the rethrown
        // error reaches mainProcess().
        source.close();
        destination.close();
        QFile::remove(m_destinationPath);
        throw;
    }
}

int RecordedAudioExportCommand::phasePercent(double x) const
{
    // In running order: phase 0 covers 0 to 5, 4 covers 5 to 75, 5 covers 75 to 95 and 7 covers 95
    // to 100. Half of phase 4 gives 0.5 * 70 + 5 = 40.
    static const int scale[8] = {5, 5, 5, 5, 70, 20, 5, 5};
    static const int offset[8] = {0, 0, 0, 0, 5, 75, 0, 95};
    switch (m_phase) {
    case 0:
    case 4:
    case 5:
    case 7:
        return int(x * scale[m_phase] + offset[m_phase]);
    default:
        return -1;
    }
}

} // namespace nuv::lodge::comm
