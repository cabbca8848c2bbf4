#pragma once

#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>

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
// a batch of bulk sends; the first failure of a batch is the only one shown.
class PackageDataSendButton : public AbstractCommandButton
{
    Q_OBJECT

public:
    explicit PackageDataSendButton(QWidget *parent = nullptr);

    QString packageFilePath() const { return m_packageFilePath; }

Q_SIGNALS:
    void cancelRequested();

public Q_SLOTS:
    void beginSend(QString path);
    void beginSend();
    void fileSelected(QStringList paths);
    void onCommandStart(QVariant info);
    void onCommandFinish(QVariant result);

private:
    // Once the user said Yes to it.
    void send(const QString &path);

private:
    QString m_packageFilePath;
    bool m_errorShown = false;
};

} // namespace nuv::lodge::gui
