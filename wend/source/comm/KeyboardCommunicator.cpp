/*
 * Builds the commands that query the keyboard, transfer data or work on files, wires up their
 * answers and puts them into the shared command queue. The begin functions return at once and
 * answer later through the asker's ticket, while the blocking getters wait for their result. Long
 * transfers go through queueHeavy(), which also keeps the queue's count of unfinished work. Wiring
 * and start information come before queueing throughout, because the worker thread may take a
 * command as soon as it is in the queue.
 */
#include "KeyboardCommunicator.h"

#include "BulkReceiveCommand.h"
#include "BulkSendCommand.h"
#include "CommunicationThread.h"
#include "DataCategory.h"
#include "FileCopyCommand.h"
#include "KeyboardInfo.h"
#include "KeyboardQueryCommands.h"
#include "PhraseConvertCommand.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>

namespace nuv::lodge::comm {

using namespace sysex::PS;

void TransferAsker::connect(AbstractCommand *command) const
{
    // The life's context goes at its end, and with it whatever is still queued for it.
    if (QObject *context = ticket.context()) {
        // Queued with `context` as receiver, so the callback runs in that object's thread and not
        // in the one that emits. Empty callbacks are not connected.
        if (started)
            QObject::connect(command, &AbstractCommand::started, context, started,
                             Qt::QueuedConnection);
        if (progress)
            QObject::connect(command, &AbstractCommand::progress, context, progress,
                             Qt::QueuedConnection);
    }
    // The callback is copied into the answer, as this asker may be gone by the time the command
    // ends. An answer without a result does not reach `finished`.
    command->answerTo(ticket, [finished = finished](std::optional<QVariant> result) {
        if (result && finished)
            finished(std::move(*result));
    });
    // The signal arrives as a SIGNAL() string, which is why the string form of connect is used.
    // Both the object and the signal are needed; with one missing the command has no outside
    // cancel.
    if (canceller && cancelSignal)
        QObject::connect(canceller, cancelSignal, command, SLOT(cancel()));
    if (suspender && suspendSignal)
        QObject::connect(suspender, suspendSignal, command, SLOT(setSuspended(bool)));
}

KeyboardCommunicator *KeyboardCommunicator::instance()
{
    // Made with the application object as its parent, so Qt destroys it together with the
    // application. The cast gives null if the held instance is of another class.
    return qobject_cast<KeyboardCommunicator *>(
            instanceOr([] { return new KeyboardCommunicator(QCoreApplication::instance()); }));
}

KeyboardCommunicator::KeyboardCommunicator(QObject *parent)
    : KeyboardCommunicatorVelk(parent)
{
    // Queued signals look up their argument types by name at run time; without this, a queued call
    // carrying such a list would be dropped with a warning.
    qRegisterMetaType<QList<unsigned int>>("QList<unsigned int>");
}

// Queries.

void KeyboardCommunicator::queueConnectionRead(AbstractCommand *read,
                                               const etc::Owner::Ticket &asker,
                                               AbstractCommand::Answer answer)
{
    // Takes over the bare pointer, so the caller must not delete it. The answer and the awaited
    // mark are set before the append, after which the worker may already be running the command.
    QSharedPointer<AbstractCommand> command(read);
    command->answerTo(asker, std::move(answer));
    command->setAwaited();
    commandQueue().append(command, CommandQueue::ModelName);
}

void KeyboardCommunicator::beginModelNameGetting(const etc::Owner::Ticket &asker,
                                                 std::function<void(std::optional<QString>)> done)
{
    queueConnectionRead(new ModelNameCommand(deviceHandler(), nullptr), asker,
                        [done = std::move(done)](std::optional<QVariant> reply) {
                            // A missing reply is passed on as nullopt, so `done` also hears of a
                            // read that gave nothing. The data queries further down stay silent in
                            // that case.
                            done(reply ? std::optional<QString>(reply->toString()) : std::nullopt);
                        });
}

void KeyboardCommunicator::beginRevisionGetting(const etc::Owner::Ticket &asker,
                                                std::function<void(std::optional<unsigned>)> done)
{
    queueConnectionRead(new ModelRevisionCommand(deviceHandler(), nullptr), asker,
                        [done = std::move(done)](std::optional<QVariant> reply) {
                            done(reply ? std::optional<unsigned>(reply->toUInt()) : std::nullopt);
                        });
}

void KeyboardCommunicator::beginPsDataGetting(Category category, unsigned number, MemType memType,
                                              CommandQueue::Priority priority,
                                              const etc::Owner::Ticket &asker,
                                              std::function<void(QVariant)> done)
{
    QSharedPointer<AbstractCommand> command(
            new AreaDataCommand(deviceHandler(), category, number, memType, nullptr));
    command->answerTo(asker, [done = std::move(done)](std::optional<QVariant> reply) {
        // Without a result `done` is not called at all; an asker that waits for it has to allow
        // for that.
        if (reply)
            done(std::move(*reply));
    });
    commandQueue().append(command, priority);
}

void KeyboardCommunicator::beginCategoryMemoryGetting(Category category, QVariant info,
                                                      const etc::Owner::Ticket &asker,
                                                      std::function<void(QVariant)> done)
{
    CategoryMemoryCommandInfo memoryInfo = info.value<CategoryMemoryCommandInfo>();
    // The category argument wins over the one inside `info`. If `info` holds another type, value()
    // gives a default object and the category is the one field set here.
    memoryInfo.category = category;
    QSharedPointer<AbstractCommand> command(
            new CategoryMemoryCommand(deviceHandler(), memoryInfo, nullptr));
    command->answerTo(asker, [done = std::move(done)](std::optional<QVariant> reply) {
        if (reply)
            done(std::move(*reply));
    });
    // The start information is the caller's `info` as it came, without the category filled in
    // above.
    command->setStartInfo(info);
    commandQueue().append(command, CommandQueue::Normal);
}

QSharedPointer<AbstractCommand> KeyboardCommunicator::dataSizesCommand(Category category)
{
    const data::DataCategory *dataCategory = data::DataCategory::fromPsId(category, 0);
    const data::KeyboardInfo *model = data::KeyboardInfo::sm_nowKeyboard;
    // The number range comes from the current keyboard model, so without a model or a known
    // category there is no command. Callers have to test the pointer.
    if (!dataCategory || !model)
        return {};
    return QSharedPointer<AbstractCommand>(new DataSizesGetCommand(
            deviceHandler(), category, unsigned(model->getAreaMinNum(dataCategory)),
            unsigned(model->getAreaMaxNum(dataCategory)), nullptr));
}

// Long transfers.

void KeyboardCommunicator::queueHeavy(AbstractCommand *command, const TransferAsker &asker)
{
    // Connected before the append, or a quick command could start or end before the asker listens.
    asker.connect(command);
    // Counted by the queue from the take, and uncounted once the asker has handled the
    // end, or once the end is dropped for an asker gone: the next member of a batch is
    // taken before that, so a batch shows no gap.
    command->afterAnswer([queue = &commandQueue()] { queue->heavyHandled(); });
    // The queue's shared pointer owns the command from here on; the bare pointer must not be
    // deleted by a caller. The signal follows the append, so it never announces a command that has
    // not been queued.
    commandQueue().appendHeavy(QSharedPointer<AbstractCommand>(command));
    Q_EMIT newHeavyCommandRegistered();
}

// Shared set-up of both transfer directions. The last item of the list becomes the main one and
// the rest the appendix: from a, b, c the main item is c and the appendix a, b. The list must not
// be empty, since takeLast() needs an item; both callers test that first. `main` hands the chosen
// item back, as the sender still needs its data.
template<typename Command>
Command *KeyboardCommunicator::createTransfer(QList<BulkDumpData> &list,
                                              const UserDataCompareInfo &compareInfo,
                                              BulkDumpData *main)
{
    *main = list.takeLast();
    // The command's constructor needs the buffer first, so it starts without a parent and is given
    // to the command below, which then deletes it. The cast picks the constructor that takes a
    // parent over the one that takes a byte array.
    auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
    auto *command = new Command(deviceHandler(), main->category, main->number, buffer, nullptr);
    command->m_compareInfo = compareInfo;
    command->m_memType = main->memType;
    command->m_appendix = list;
    // The main item sits at the end of the list, and this flag keeps that order for the command.
    command->m_mainFirst = false;
    buffer->setParent(command);
    connectInternalCancelSystem(command);
    return command;
}

BulkSendCommand *KeyboardCommunicator::createBulkSendCommand(QList<BulkDumpData> list,
                                                             QString title,
                                                             etc::GenericChecker *checker,
                                                             UserDataCompareInfo &compareInfo,
                                                             QString lcdPath)
{
    if (list.isEmpty())
        return nullptr;
    BulkDumpData main;
    auto *command = createTransfer<BulkSendCommand>(list, compareInfo, &main);
    // Finds the buffer that createTransfer() made a child of the command, which is why the parent
    // has to be set there. The bytes must be in place before the command is queued.
    command->findChild<QBuffer *>()->setData(main.data);
    command->m_checker = checker;
    command->m_lcdResourcePath = lcdPath;
    command->setStartInfo(
            QVariant::fromValue(BulkSendCommandInfo {title, main.category, main.number}));
    return command;
}

void KeyboardCommunicator::beginBulkSend(QList<BulkDumpData> list, QString title,
                                         etc::GenericChecker *checker,
                                         UserDataCompareInfo &compareInfo, QString lcdPath,
                                         const TransferAsker &asker)
{
    // An empty list gives no command: nothing is queued and none of the asker's callbacks run.
    if (BulkSendCommand *command
        = createBulkSendCommand(list, title, checker, compareInfo, lcdPath))
        queueHeavy(command, asker);
}

void KeyboardCommunicator::beginBulkSend(BulkDumpData data, QString title,
                                         etc::GenericChecker *checker,
                                         UserDataCompareInfo &compareInfo, QString lcdPath,
                                         const TransferAsker &asker)
{
    // A single item becomes the main one, with an empty appendix.
    beginBulkSend(QList<BulkDumpData> {data}, title, checker, compareInfo, lcdPath, asker);
}

BulkReceiveCommand *KeyboardCommunicator::createBulkReceiveCommand(QList<BulkDumpData> list,
                                                                   QString title,
                                                                   UserDataCompareInfo &compareInfo)
{
    if (list.isEmpty())
        return nullptr;
    BulkDumpData main;
    // Unlike in a send, the data of the main item is not put into the buffer, which stays empty
    // here.
    auto *command = createTransfer<BulkReceiveCommand>(list, compareInfo, &main);
    command->m_lcdResourcePath = QStringLiteral(":/lcd/saving.lcd");
    command->setStartInfo(QVariant(title));
    return command;
}

void KeyboardCommunicator::beginBulkReceive(QList<BulkDumpData> list, QString title,
                                            UserDataCompareInfo &compareInfo,
                                            const TransferAsker &asker)
{
    // As with sending, an empty list ends here without an answer to the asker.
    if (BulkReceiveCommand *command = createBulkReceiveCommand(list, title, compareInfo))
        queueHeavy(command, asker);
}

void KeyboardCommunicator::beginBulkReceive(BulkDumpData data, QString title,
                                            UserDataCompareInfo &compareInfo,
                                            const TransferAsker &asker)
{
    beginBulkReceive(QList<BulkDumpData> {data}, title, compareInfo, asker);
}

void KeyboardCommunicator::registerPhraseConvertCommands(
        const QList<std::pair<QString, QString>> &files,
        const etc::PhraseConverterParameter &parameter, const TransferAsker &asker)
{
    // A failure cancels only the commands hooked up when it comes, and the worker may run
    // the first member while the GUI thread is still queueing: every member is hooked up
    // before any is queued.
    QList<PhraseConvertCommand *> commands;
    for (const auto &[midiFilePath, phraseFilePath] : files) {
        auto *command = new PhraseConvertCommand(nullptr);
        command->midiFilePath = midiFilePath;
        command->phraseFilePath = phraseFilePath;
        command->parameter = parameter;
        // The start information is the MIDI path, by which a listener can tell the files of a
        // batch apart.
        command->setStartInfo(QVariant(midiFilePath));
        connectInternalCancelSystem(command);
        commands.append(command);
    }
    // The commands share one asker, so its callbacks can run once for each file and not once for
    // the batch.
    for (PhraseConvertCommand *command : qAsConst(commands))
        queueHeavy(command, asker);
}

void KeyboardCommunicator::queueFileCommand(AbstractCommand *command,
                                            WaveFileCopyToSdCommand *wave, QString startInfo,
                                            const TransferAsker &asker)
{
    // The steering is wired here, straight to the command and its converter.
    TransferAsker answers = asker;
    // Cleared in the copy, or TransferAsker::connect() would wire the same signals to the command
    // a second time.
    answers.canceller = nullptr;
    answers.suspender = nullptr;
    if (wave) {
        // The plain progress signal counts the bytes of a single copy step. A WAV command has
        // several steps, so the asker is given progress2 instead, the percentage of the whole job.
        answers.progress = {};
        if (QObject *context = asker.ticket.context(); context && asker.progress)
            connect(wave, &WaveFileCopyToSdCommand::progress2, context, asker.progress,
                    Qt::QueuedConnection);
    }
    const QObject *canceller = asker.canceller;
    const char *cancelSignal = asker.cancelSignal;
    const QObject *suspender = asker.suspender;
    const char *suspendSignal = asker.suspendSignal;
    const bool cancels = canceller && cancelSignal;
    const bool suspends = suspender && suspendSignal;
    // Direct, so cancel() runs at once in the thread that emits. A queued call would wait for an
    // event loop, while the copy loops only look at the flag between their blocks.
    if (cancels)
        connect(canceller, cancelSignal, command, SLOT(cancel()), Qt::DirectConnection);
    if (wave) {
        audio::WaveConverter *converter = &wave->converter();
        // The pair is passed on complete or as nulls, so the converter does not get an object
        // without a signal name or the reverse.
        converter->setCanceller(cancels ? canceller : nullptr, cancels ? cancelSignal : nullptr);
        converter->setSuspender(suspends ? suspender : nullptr, suspends ? suspendSignal : nullptr);
        // Suspending has to reach the converter as well as the command: one is busy during a
        // conversion step, the other in the copy loops.
        if (suspends)
            connect(suspender, suspendSignal, converter, SLOT(suspendChangeRequired(bool)),
                    Qt::DirectConnection);
    }
    connectInternalCancelSystem(command);
    if (suspends)
        connect(suspender, suspendSignal, command, SLOT(setSuspended(bool)), Qt::DirectConnection);
    command->setStartInfo(QVariant(startInfo));
    // Comes last, when the direct connections stand, so a cancel cannot slip in between the start
    // and the wiring.
    queueHeavy(command, answers);
}

void KeyboardCommunicator::beginFileCopy(QString source, QString baseName, QString suffix,
                                         QDir directory, unsigned long long byteLimit,
                                         QString startInfo, const TransferAsker &asker)
{
    auto *command = new FileCopyCommand(source, baseName, suffix, directory, byteLimit, nullptr);
    // With no WAV command given, the asker keeps the byte counts of the plain progress signal.
    queueFileCommand(command, nullptr, startInfo, asker);
}

void KeyboardCommunicator::beginRecordedAudioExport(QString source, QString exportName,
                                                    QDir directory, unsigned long long byteLimit,
                                                    QString startInfo, const TransferAsker &asker)
{
    auto *command = new RecordedAudioExportCommand(source, exportName, directory, byteLimit,
                                                   nullptr);
    // The same object goes in twice: as the command to queue and as the WAV command whose
    // converter and percentage signal are wired.
    queueFileCommand(command, command, startInfo, asker);
}

void KeyboardCommunicator::beginWaveFileCopyToSd(QString source, QDir cardDirectory,
                                                 int replaceIndex, unsigned long long byteLimit,
                                                 QString startInfo, const TransferAsker &asker)
{
    auto *command = new WaveFileCopyToSdCommand(source, cardDirectory, replaceIndex, byteLimit,
                                                nullptr);
    queueFileCommand(command, command, startInfo, asker);
}

bool KeyboardCommunicator::registerMultipleBulkSendEndCommand(Category category, unsigned number)
{
    // The queue tells what is left of the batch at this moment: heavy commands queued,
    // or taken and not yet handled besides this handler's own. A handler that runs late
    // would otherwise take a batch whose later members have ended already for one that
    // ends with its own command, and one that runs between a member's take and its end
    // would see no member at all.
    if (commandQueue().hasOtherHeavyWork() || BulkDumpCommand::existRunningBulkDumpCommand())
        return false;
    // Reached only when no other heavy work is left. A false above tells the caller that no end
    // command was registered.
    registerMultipleBulkSendEndCommandInternal(category, number, NoMemType);
    return true;
}

// Blocking operations.

QString KeyboardCommunicator::getModelName()
{
    // Without a device pair the keyboard is not asked; the call fails at once.
    setLastReadNotExecuted(false);
    if (!AbstractCommand::isConnectionOpen(deviceHandler()))
        return {};
    QVariant name;
    QSharedPointer<AbstractCommand> command(new ModelNameCommand(deviceHandler(), nullptr));
    // A failed read gives an empty string, the same as a missing connection.
    return executeBlocking(command, CommandQueue::ModelName, &name) ? name.toString() : QString();
}

unsigned KeyboardCommunicator::getRevision()
{
    // The bypass covers just this one read. A return added between the two calls would leave it on
    // for later reads.
    setReceiveLockBypass(true);
    const QVector<unsigned int> values
            = receiveParameters(SYSTEM, SystemParameterCommand::RevisionId, 0,
                                SystemParameterCommand::revisionValueCount() - 1u, 0, {}, Work);
    setReceiveLockBypass(false);
    return SystemParameterCommand::revisionFromValues(values);
}

QString KeyboardCommunicator::getDataName(bool *ok, Category category, unsigned number,
                                          MemType memType)
{
    // Set first, so that the early return reports failure. It turns true only if the command ran
    // and the area itself carries no error.
    if (ok)
        *ok = false;
    QVariant result;
    QSharedPointer<AbstractCommand> command(
            new AreaDataCommand(deviceHandler(), category, number, memType, nullptr));
    if (!executeBlocking(command, CommandQueue::Normal, &result))
        return {};
    const AreaData area = result.value<AreaData>();
    if (ok)
        *ok = area.errorCode == CommandErrorCode::NoError;
    // Returned even when the area reports an error, so a caller that cares has to look at `ok`.
    return area.name;
}

QList<unsigned int> KeyboardCommunicator::getDataSizes(Category category)
{
    const QSharedPointer<AbstractCommand> command = dataSizesCommand(category);
    QVariant sizes;
    // No command means there is nothing to ask, so the mark of an earlier read is cleared here;
    // executeBlocking() is not reached.
    if (!command) {
        setLastReadNotExecuted(false);
        return {};
    }
    // An empty list stands for a failed read as well as for a category that could not be asked.
    return executeBlocking(command, CommandQueue::Normal, &sizes)
            ? sizes.value<QList<unsigned int>>()
            : QList<unsigned int>();
}

} // namespace nuv::lodge::comm
