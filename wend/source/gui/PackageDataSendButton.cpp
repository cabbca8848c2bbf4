#include "PackageDataSendButton.h"

#include "CommandResults.h"
#include "KeyboardCommunicator.h"
#include "MessageDialog.h"
#include "PackageSender.h"
#include "WaitingNotifierWindow.h"

#include <QApplication>
#include <QFileInfo>

namespace nuv::lodge::gui {

using comm::CommandErrorCode;
using comm::PackageSender;

PackageDataSendButton::PackageDataSendButton(QWidget *parent)
    : AbstractCommandButton(parent)
{
    connect(this, SIGNAL(clicked()), this, SLOT(beginSend()));
}

void PackageDataSendButton::fileSelected(QStringList paths)
{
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
    if (!m_packageFilePath.isEmpty() && QFileInfo(m_packageFilePath).isFile())
        beginSend(QFileInfo(m_packageFilePath).absoluteFilePath());
    else
        MessageDialog::request(int(MessageDialog::Type::FileReadError), QVariant());
}

void PackageDataSendButton::beginSend(QString path)
{
    m_errorShown = false;
    const CommandErrorCode::T allowed = communicator ? communicator->checkBulkSessionEnabled()
                                                     : CommandErrorCode::CommunicationError;
    if (allowed != CommandErrorCode::NoError) {
        MessageDialog::requestForAction(allowed);
        return;
    }
    MessageDialog::confirmPackageSend(this, QFileInfo(path).fileName(), [this, path](bool yes) {
        if (yes)
            send(path);
    });
}

void PackageDataSendButton::send(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    PackageSender sender(communicator, this);
    sender.setSignalReceiver(this, SLOT(onCommandStart(QVariant)),
                             SLOT(onCommandFinish(QVariant)), SIGNAL(commandProgress(int, int)),
                             SIGNAL(newCommandRegistered()));
    sender.canceller = canceller;
    sender.cancelSignal = cancelSignal;
    sender.suspender = suspender;
    sender.suspendSignal = suspendSignal;
    sender.skipCheck = true;

    int result = PackageSender::Done;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        WaitingNotifierWindow wait(nullptr);
        wait.display();
        result = sender.checkPackageFile(path);
    }
    QApplication::restoreOverrideCursor();
    if (result == PackageSender::Done)
        result = sender.send(path);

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
    for (const QString &name : sender.readErrorFileNames())
        MessageDialog::request(int(MessageDialog::Type::FileReadError), QFileInfo(name).fileName());
    for (const QString &name : sender.checkErrorFileNames())
        MessageDialog::request(int(MessageDialog::Type::FileFormatError),
                               QFileInfo(name).fileName());
}

void PackageDataSendButton::onCommandStart(QVariant info)
{
    Q_EMIT commandStarted(QVariant(info.value<comm::BulkSendCommandInfo>().title));
}

void PackageDataSendButton::onCommandFinish(QVariant result)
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
            m_errorShown = true;
            if (communicator)
                communicator->registerRejectCommand(record.category, record.number);
            MessageDialog::request(record.errorCode, QVariant());
            Q_EMIT cancelRequested();
        }
    }
    Q_EMIT commandFinished(result);
}

} // namespace nuv::lodge::gui
