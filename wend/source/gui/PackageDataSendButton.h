#pragma once

#include "Owner.h"

#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>

#include <memory>

class QThreadPool;

namespace nuv::lodge::comm {
class KeyboardCommunicator;
}

namespace nuv::lodge::gui {

// A tool button that starts keyboard commands and reports them to the progress strip.
class AbstractCommandButton : public QToolButton
{
    Q_OBJECT

public:
    explicit AbstractCommandButton(QWidget *parent = nullptr)
        : QToolButton(parent)
    { }

    // Set by the owner before the first command.
    comm::KeyboardCommunicator *communicator = nullptr;
    QObject *canceller = nullptr;
    const char *cancelSignal = nullptr;
    QObject *suspender = nullptr;
    const char *suspendSignal = nullptr;

Q_SIGNALS:
    void commandStarted(QVariant);
    void commandProgress(int, int);
    void commandFinished(QVariant);
    void newCommandRegistered();
};

// Sends the package chosen in the package list, or dropped on the keyboard picture, as
// a batch of bulk sends; the first failure of a batch is the only one shown. The package
// file is looked at and read on a worker.
class PackageDataSendButton : public AbstractCommandButton
{
    Q_OBJECT

public:
    explicit PackageDataSendButton(QWidget *parent = nullptr);
    ~PackageDataSendButton() override;

    QString packageFilePath() const { return m_packageFilePath; }
    // The chosen file looked at, or the package read for a send, on the worker.
    bool isReading() const { return m_reading > 0; }

Q_SIGNALS:
    void cancelRequested();

public Q_SLOTS:
    void beginSend(QString path);
    void beginSend();
    void fileSelected(QStringList paths);

public:
    struct Read;

private:
    // Once the user said Yes to it.
    void send(const QString &path);
    void sendRead(const QString &path, Read &read);
    void setReading(bool reading);
    void onCommandStart(const QVariant &info);
    void onCommandFinish(const QVariant &result);

private:
    QString m_packageFilePath;
    bool m_errorShown = false;
    int m_reading = 0;
    // The look at the chosen file: ended by another choice.
    etc::Owner m_chosen;
    // The reads for sends: ended with the button.
    etc::Owner m_sending;
    // The sends queued: their answers are dropped with the button.
    etc::Owner m_transfers;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace nuv::lodge::gui
