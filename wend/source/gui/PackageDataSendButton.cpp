/*
 * Sends a package file to the keyboard in stages that pass between the GUI thread and a worker
 * pool. A click looks at the chosen file on the pool and then asks for a Yes; the Yes starts the
 * read on the same pool, and its answer runs the size check and the transfer. The pool work holds
 * tickets from m_chosen or m_sending, which the destructor ends before it gives the pool away.
 * Transfer results come back through onCommandFinish(), where m_errorShown keeps a batch to one
 * message.
 */
#include "PackageDataSendButton.h"

#include "CommandResults.h"
#include "KeyboardCommunicator.h"
#include "LingeringWorkers.h"
#include "MessageDialog.h"
#include "OwnedWork.h"
#include "PackageFile.h"
#include "PackageSender.h"
#include "SampleFile.h"
#include "WaitingNotifierWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>

namespace nuv::lodge::gui {

using comm::CommandErrorCode;
using comm::PackageSender;

struct PackageDataSendButton::Read
{
    // Stands until readPackageFile() returns its own code, so a Read that was never filled counts
    // as a failure.
    int result = PackageSender::ReadError;
    file::PackageFile package;
    // The members are read from it, at the send.
    std::shared_ptr<QTemporaryFile> copy;
};

PackageDataSendButton::PackageDataSendButton(QWidget *parent)
    : AbstractCommandButton(parent)
    , m_pool(std::make_unique<QThreadPool>())
{
    // A package stalled on a share does not hold the look at the next.
    m_pool->setMaxThreadCount(2);
    // The string form picks the overload without arguments: a click takes its path from
    // m_packageFilePath.
    connect(this, SIGNAL(clicked()), this, SLOT(beginSend()));
}

// The owners are ended first, so that no answer reaches a button half destroyed. The pool is then
// emptied of work not yet started and handed on with whatever is still running, instead of being
// destroyed here, where QThreadPool would wait for its threads.
PackageDataSendButton::~PackageDataSendButton()
{
    m_chosen.end();
    m_sending.end();
    // One restore is enough for several reads, because setReading() sets the cursor only for the
    // first.
    if (m_reading > 0)
        QApplication::restoreOverrideCursor();
    m_pool->clear();
    etc::LingeringWorkers::adopt(std::move(m_pool));
}

// Counts the reads under way, since a look and a read for a send can overlap. Going 0, 1, 2, 1, 0
// sets the wait cursor at the first step and restores it at the last; the steps between leave it
// alone. Each true needs one matching false.
void PackageDataSendButton::setReading(bool reading)
{
    if (reading) {
        if (m_reading++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_reading > 0 && --m_reading == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void PackageDataSendButton::fileSelected(QStringList paths)
{
    // What was asked about the file chosen before no longer stands.
    m_chosen.end();
    // Only a single file can be sent: an empty or multiple choice clears the path and disables the
    // button.
    if (paths.size() == 1) {
        m_packageFilePath = QFileInfo(paths.first()).absoluteFilePath();
        setEnabled(true);
    } else {
        m_packageFilePath.clear();
        setEnabled(false);
    }
}

void PackageDataSendButton::beginSend()
{
    if (m_packageFilePath.isEmpty()) {
        MessageDialog::request(int(MessageDialog::Type::FileReadError), QVariant());
        return;
    }
    // A second click during a look or a read is dropped, not queued.
    if (m_reading > 0)
        return;
    const QString path = m_packageFilePath;
    setReading(true);
    // Answered only while the list still has that file chosen.
    const etc::Owner::Ticket ticket = m_chosen.ticket();
    ticket.cancelOnEnd([this] { setReading(false); });
    etc::runOwnedWork(
            ticket, *m_pool,
            [path] {
                velk::data::SampleFile::aboutToTouch(path);
                return QFileInfo(path).isFile();
            },
            [this, path](bool isFile) {
                // Lowered before the question or the message opens, so that neither appears under
                // the wait cursor.
                setReading(false);
                if (isFile)
                    beginSend(path);
                else
                    MessageDialog::request(int(MessageDialog::Type::FileReadError), QVariant());
            });
}

// Entry for a path that is already known, used by the look's answer as well. Without a
// communicator the send ends here with a communication error, before the user is asked anything.
void PackageDataSendButton::beginSend(QString path)
{
    m_errorShown = false;
    const CommandErrorCode::T allowed = communicator ? communicator->checkBulkSessionEnabled()
                                                     : CommandErrorCode::CommunicationError;
    if (allowed != CommandErrorCode::NoError) {
        MessageDialog::requestForAction(allowed);
        return;
    }
    // The path is captured by value: a Yes sends the file that was asked about, even if the list
    // has another one chosen by then.
    MessageDialog::confirmPackageSend(this, QFileInfo(path).fileName(), [this, path](bool yes) {
        if (yes)
            send(path);
    });
}

void PackageDataSendButton::send(const QString &path)
{
    setReading(true);
    // The ticket comes from m_sending, not m_chosen, so choosing another file does not drop a send
    // already confirmed.
    etc::runOwnedWork(
            m_sending.ticket(), *m_pool,
            [path, gui = thread()] {
                Read read;
                read.copy = std::make_shared<QTemporaryFile>();
                velk::data::SampleFile::aboutToTouch(path);
                read.result = PackageSender::readPackageFile(path, read.package, *read.copy);
                // A QObject can be pushed to another thread only from the one it lives in, so the
                // worker that created the file has to do this before it returns.
                read.copy->moveToThread(gui);
                return read;
            },
            [this, path](Read read) {
                setReading(false);
                sendRead(path, read);
            });
}

void PackageDataSendButton::sendRead(const QString &path, Read &read)
{
    const QString fileName = QFileInfo(path).fileName();
    PackageSender sender(communicator, this);
    comm::TransferAsker asker;
    asker.ticket = m_transfers.ticket();
    asker.started = [this](const QVariant &info) { onCommandStart(info); };
    asker.progress = [this](int done, int total) { Q_EMIT commandProgress(done, total); };
    asker.finished = [this](const QVariant &result) { onCommandFinish(result); };
    asker.canceller = canceller;
    asker.cancelSignal = cancelSignal;
    asker.suspender = suspender;
    asker.suspendSignal = suspendSignal;
    sender.setAsker(std::move(asker));
    connect(&sender, &PackageSender::newCommandRegistered, this,
            &PackageDataSendButton::newCommandRegistered);
    sender.skipCheck = true;

    // Read, check and send form a chain: each step runs only if the one before left Done, and the
    // first other code falls through to the switch.
    int result = read.result;
    if (result == PackageSender::Done) {
        // The keyboard's sizes.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        {
            // The inner block closes the waiting window before the cursor is restored and before
            // any message below can open.
            WaitingNotifierWindow wait(nullptr);
            wait.display();
            result = sender.checkPackageFile(read.package);
        }
        QApplication::restoreOverrideCursor();
    }
    if (result == PackageSender::Done)
        result = sender.send(read.package);

    switch (result) {
    case PackageSender::NoSizeAnswer:
        MessageDialog::request(int(MessageDialog::Type::CommunicationError));
        break;
    case PackageSender::NotExecuted:
        MessageDialog::requestForAction(CommandErrorCode::NotExecuted);
        break;
    case PackageSender::MemoryFull:
        MessageDialog::request(int(MessageDialog::Type::MemoryFull));
        break;
    case PackageSender::ReadError:
        MessageDialog::request(int(MessageDialog::Type::FileReadError), fileName);
        break;
    case PackageSender::NotAPackage:
        MessageDialog::request(int(MessageDialog::Type::FileFormatError), fileName);
        break;
    case PackageSender::ModelMismatch:
        MessageDialog::request(int(MessageDialog::Type::ModelNameMismatch));
        break;
    default:
        break;
    }
    // Files that failed singly are named one by one, in addition to the message for the overall
    // result.
    for (const QString &name : sender.readErrorFileNames())
        MessageDialog::request(int(MessageDialog::Type::FileReadError), QFileInfo(name).fileName());
    for (const QString &name : sender.checkErrorFileNames())
        MessageDialog::request(int(MessageDialog::Type::FileFormatError),
                               QFileInfo(name).fileName());
}

void PackageDataSendButton::onCommandStart(const QVariant &info)
{
    Q_EMIT commandStarted(QVariant(info.value<comm::BulkSendCommandInfo>().title));
}

// Takes the result of each transfer. In a batch of five whose third fails, the first two register
// their end command, the third registers a reject, shows its message and asks for cancellation,
// and the last two are only passed on. A cancelled transfer registers a reject without a message.
void PackageDataSendButton::onCommandFinish(const QVariant &result)
{
    if (!m_errorShown) {
        comm::BulkSendCommandResult record;
        if (result.canConvert<comm::BulkSendCommandResult>())
            record = result.value<comm::BulkSendCommandResult>();
        if (record.errorCode == CommandErrorCode::NoError) {
            if (communicator)
                communicator->registerMultipleBulkSendEndCommand(record.category, record.number);
        } else if (record.errorCode == CommandErrorCode::Canceled) {
            if (communicator)
                communicator->registerRejectCommand(record.category, record.number);
        } else {
            // Set before the message and the cancel request, so that results arriving from then on
            // skip this block.
            m_errorShown = true;
            if (communicator)
                communicator->registerRejectCommand(record.category, record.number);
            MessageDialog::request(record.errorCode, QVariant());
            Q_EMIT cancelRequested();
        }
    }
    // Outside the test on purpose: listeners get every result, also those after the first failure.
    Q_EMIT commandFinished(result);
}

} // namespace nuv::lodge::gui
