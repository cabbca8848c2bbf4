#pragma once

#include "AbstractCommand.h"
#include "CommandResults.h"
#include "WaveConverter.h"

#include <QDir>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QFile;
class QTemporaryFile;

namespace nuv::lodge::file {
class WaveFileHeader;
class CardAudioControlFile;
class CardAudioInfo;
class CardFolder;
}

namespace nuv::lodge::comm {

// Copies at most a byte limit of one file into a folder under a new, file-safe,
// unique name. Runs without a keyboard on the communication thread.
class FileCopyCommand : public AbstractCommand
{
    Q_OBJECT

public:
    static constexpr qint64 chunkSize = 102400;

    FileCopyCommand(QString source, QString baseName, QString suffix,
                    QDir destinationDirectory, unsigned long long byteLimit, QObject *parent);

    bool canceled() override;
    void mainProcess() override;
    QVariant result() override;
    bool isRequiredClearMidiIn() override { return false; }

    // Removes `to` unless the copy succeeds.
    CommandErrorCode::T copyToNewFile(const QString &from, const QString &to,
                                      unsigned long long limit);
    // The same into a file the caller may have created and opened already.
    CommandErrorCode::T copyToNewFile(const QString &from, QFile &out, unsigned long long limit);

    QString sourcePath() const { return m_sourcePath; }
    QString destinationPath() const { return m_destinationPath; }

Q_SIGNALS:
    void progressByDouble(double fraction);

protected:
    QString m_sourcePath;
    QString m_destinationPath;
    unsigned long long m_byteLimit;
    QDir m_destinationDirectory;
    QString m_baseName;
    QString m_suffix;
};

// Converts a computer WAV file to the card's form (16-bit stereo 44100 Hz), copies it
// into the card's MUSICDAT folder under a random 8.3 name, protects it and records it
// in the card's control file.
class WaveFileCopyToSdCommand : public FileCopyCommand
{
    Q_OBJECT

public:
    static constexpr int maxControlFileRecords = 999;

    WaveFileCopyToSdCommand(QString source, QDir cardDirectory, int replaceIndex,
                            unsigned long long byteLimit, QObject *parent);
    ~WaveFileCopyToSdCommand() override;

    void mainProcess() override;

    // Bytes of the card's form of a source: its frames at 44100 Hz, 16-bit stereo, with
    // a canonical header. 0 for a header that names no frames.
    static quint64 convertedFileSize(const file::WaveFileHeader &source);

    audio::WaveConverter &converter() { return m_converter; }
    int phase() const { return m_phase; }
    QString cardFileName() const { return m_cardFileName; }

public Q_SLOTS:
    void cancel() override;

Q_SIGNALS:
    void progress2(int percent, int total);

protected Q_SLOTS:
    void relayConvertProgressInfo(double current);

protected:
    virtual void convertWaveFile();
    virtual void copyWaveFile();
    virtual void updateControlFile(file::WaveFileHeader &header);
    virtual QDir destinationDirectory() { return m_cardDirectory; }
    virtual bool usesControlFile() { return true; }
    // Percent of the whole for a fraction of the running phase; -1 when not reported.
    virtual int phasePercent(double fraction) const;
    virtual const char *relayName() const
    {
        return "WaveFileCopyToSdCommand::relayConvertProgressInfo";
    }

    // Opens the card folder that every later change of the card goes through; throws 7
    // for one that is a link or no folder of the card's own.
    void openCardFolder();
    // Lifts the protection of a card file and removes it, through the open folder.
    void removeCardFile(const QString &name);
    bool checkControlFileCount();
    file::CardAudioControlFile loadCacf();
    // Saves the card's list and then removes the track of the record it replaced; throws
    // on failure.
    void saveCacf(file::CardAudioControlFile &file,
                  const std::optional<file::CardAudioInfo> &replaced);

    void getUniformedWaveFile(const QString &source, QFile *out);
    QString stereoizeWaveFile(const QString &source, QFile *out);
    QString convertWaveFileBitRate(const QString &source, QFile *out);
    QString convertWaveFileSamplingRate(const QString &source, QFile *out);
    QString normlizeWaveFile(const QString &source, QFile *out);
    static void throwConvertError(audio::WaveConverter::Result::E result);
    static void parseWaveWithThrowException(file::WaveFileHeader &header, const QString &path);
    // Opens and closes the file so that it has a name; throws 7 when it cannot.
    static QString touch(QFile *file);

    void setupCardAudioInfo(file::CardAudioInfo &info, const QString &displayName,
                            const QString &cardFilePath, const file::WaveFileHeader &header);

    QList<QTemporaryFile *> m_temporaryFiles;
    QDir m_cardDirectory;
    std::unique_ptr<file::CardFolder> m_cardFolder;
    QString m_cardFileName;
    // The card's list names the new file: it stays, whatever fails after.
    bool m_cardFileListed = false;
    int m_replaceIndex;
    QString m_firstSourcePath;
    audio::WaveConverter m_converter;
    int m_phase = 0;
};

// Brings a recording from the card to the computer: 44100 Hz, normalised, as a WAV
// file named after the recording.
class RecordedAudioExportCommand : public WaveFileCopyToSdCommand
{
    Q_OBJECT

public:
    RecordedAudioExportCommand(QString source, QString exportName, QDir exportDirectory,
                               unsigned long long byteLimit, QObject *parent);

protected:
    void convertWaveFile() override;
    void copyWaveFile() override;
    void updateControlFile(file::WaveFileHeader &) override { }
    QDir destinationDirectory() override { return m_exportDirectory; }
    bool usesControlFile() override { return false; }
    int phasePercent(double fraction) const override;
    const char *relayName() const override
    {
        return "RecordedAudioExportCommand::relayConvertProgressInfo";
    }

    QString m_exportName;
    QDir m_exportDirectory;
};

} // namespace nuv::lodge::comm
