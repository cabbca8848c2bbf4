#pragma once

#include "CommandResults.h"
#include "KeyboardCommunicatorVelk.h"
#include "Owner.h"
#include "TransferAsker.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QSharedPointer>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

namespace nuv::lodge::etc {
class GenericChecker;
struct PhraseConverterParameter;
}

namespace nuv::lodge::comm {

class AbstractCommand;
class BulkReceiveCommand;
class BulkSendCommand;
class WaveFileCopyToSdCommand;
class KeyboardCommunicator;

// The data-manager side of the one communicator object. The main window asks for it
// first, so the shared object is of this class and serves both interfaces.
class KeyboardCommunicator : public velk::comm::KeyboardCommunicatorVelk
{
    Q_OBJECT

public:
    // Null when the sound-editing instance() created the shared object first.
    static KeyboardCommunicator *instance();

    explicit KeyboardCommunicator(QObject *parent);

    // Queries; they return at once.
    // The connection's reads, which the window waits for as for a user's read: `done` gets
    // the keyboard's model name (empty when it did not answer), or its revision (0 then),
    // through `asker`'s ticket, or none when the queue drops the read unstarted; never
    // once that life has ended.
    void beginModelNameGetting(const etc::Owner::Ticket &asker,
                               std::function<void(std::optional<QString>)> done);
    void beginRevisionGetting(const etc::Owner::Ticket &asker,
                              std::function<void(std::optional<unsigned>)> done);
    // An area's data: `done` gets the reply through `asker`'s ticket, never once that
    // life has ended; nothing comes for a read the queue drops unstarted.
    void beginPsDataGetting(sysex::PS::Category category, unsigned number,
                            sysex::PS::MemType memType, CommandQueue::Priority priority,
                            const etc::Owner::Ticket &asker, std::function<void(QVariant)> done);
    // A category's memory: `done` gets the reply as beginPsDataGetting() gives its own.
    void beginCategoryMemoryGetting(sysex::PS::Category category, QVariant info,
                                    const etc::Owner::Ticket &asker,
                                    std::function<void(QVariant)> done);

    // Long transfers. The last element of `list` is the main block, sent or received
    // after the others.
    void beginBulkSend(QList<BulkDumpData> list, QString title, etc::GenericChecker *checker,
                       UserDataCompareInfo &compareInfo, QString lcdPath,
                       const TransferAsker &asker);
    void beginBulkSend(BulkDumpData data, QString title, etc::GenericChecker *checker,
                       UserDataCompareInfo &compareInfo, QString lcdPath,
                       const TransferAsker &asker);
    // The commands alone, for a caller that queues them itself: nobody hears of them.
    BulkSendCommand *createBulkSendCommand(QList<BulkDumpData> list, QString title,
                                           etc::GenericChecker *checker,
                                           UserDataCompareInfo &compareInfo, QString lcdPath);
    void beginBulkReceive(QList<BulkDumpData> list, QString title, UserDataCompareInfo &compareInfo,
                          const TransferAsker &asker);
    void beginBulkReceive(BulkDumpData data, QString title, UserDataCompareInfo &compareInfo,
                          const TransferAsker &asker);
    BulkReceiveCommand *createBulkReceiveCommand(QList<BulkDumpData> list, QString title,
                                                 UserDataCompareInfo &compareInfo);

    // Converts MIDI files into phrase files, needing no keyboard: one conversion per (MIDI
    // file, phrase file) pair, cancelled as one: a member that fails stops the rest,
    // however soon it fails.
    void registerPhraseConvertCommands(const QList<std::pair<QString, QString>> &files,
                                       const etc::PhraseConverterParameter &parameter,
                                       const TransferAsker &asker);

    // File commands of the SD-card audio page; they need no keyboard.
    void beginFileCopy(QString source, QString baseName, QString suffix, QDir directory,
                       unsigned long long byteLimit, QString startInfo,
                       const TransferAsker &asker);
    void beginRecordedAudioExport(QString source, QString exportName, QDir directory,
                                  unsigned long long byteLimit, QString startInfo,
                                  const TransferAsker &asker);
    void beginWaveFileCopyToSd(QString source, QDir cardDirectory, int replaceIndex,
                               unsigned long long byteLimit, QString startInfo,
                               const TransferAsker &asker);

    // Queues the end of a batch only when no long transfer waits or any bulk command
    // runs, and no other long transfer has ended without its end handled yet; true when
    // it was queued. Called from the handler of a long transfer's end.
    bool registerMultipleBulkSendEndCommand(sysex::PS::Category category, unsigned number);

    // Blocking; called from the GUI thread.
    QString getModelName();
    unsigned getRevision();
    QString getDataName(bool *ok, sysex::PS::Category category, unsigned number,
                        sysex::PS::MemType memType);
    QList<unsigned int> getDataSizes(sysex::PS::Category category);

private:
    // Queues a read of the connection's, awaited as a user's read is.
    void queueConnectionRead(AbstractCommand *read, const etc::Owner::Ticket &asker,
                             AbstractCommand::Answer answer);
    // Null for a category with no areas, or no keyboard known.
    QSharedPointer<AbstractCommand> dataSizesCommand(sysex::PS::Category category);
    // Queues a long transfer whose answers go through `asker`'s ticket.
    void queueHeavy(AbstractCommand *command, const TransferAsker &asker);
    // What the three file commands share; a wave command (null for a plain copy) tells
    // its progress by its own signal, and its converter also takes the cancel and pause.
    void queueFileCommand(AbstractCommand *command, WaveFileCopyToSdCommand *wave,
                          QString startInfo, const TransferAsker &asker);
    // What the send and receive commands of the data-transfer views share: the main
    // block last, the appendix before it, the buffer owned by the command, the batch's
    // cancel.
    template<typename Command>
    Command *createTransfer(QList<BulkDumpData> &list, const UserDataCompareInfo &compareInfo,
                            BulkDumpData *main);
};

} // namespace nuv::lodge::comm
