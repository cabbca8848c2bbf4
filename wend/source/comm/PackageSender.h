#pragma once

#include "TransferAsker.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryFile>

class QWidget;

namespace nuv::lodge::file {
class PackageFile;
class PackageFileDataCategory;
}

namespace nuv::lodge::comm {

class KeyboardCommunicator;

// Turns a package file into one bulk send per occupied slot, in the model's sending
// order. It queues and returns; the commands answer the asker set.
class PackageSender : public QObject
{
    Q_OBJECT

public:
    // Outcomes of loadPackageFile, checkPackageFile and send.
    enum Result {
        Done = 0,
        NoSizeAnswer = 1,
        MemoryFull = 2,
        ReadError = 4,
        NotAPackage = 5,
        ModelMismatch = 6,
        NoCommunicator = 7,
        // The sizes not asked, the keyboard busy with other work: nothing is sent.
        NotExecuted = 8
    };

    PackageSender(KeyboardCommunicator *communicator, QWidget *parent);

    // Whom each send answers; its ticket's life bounds them all.
    void setAsker(TransferAsker asker) { m_asker = std::move(asker); }
    int loadPackageFile(QString path, file::PackageFile &package);
    // The package at `path` read into `package` from a private copy written to `copy`,
    // which the reads of its members then go to, so the user's file is never held open:
    // Done, ReadError or NotAPackage. Touches nothing of a sender: on any thread.
    static int readPackageFile(const QString &path, file::PackageFile &package,
                               QTemporaryFile &copy);
    int checkPackageFile(QString path);
    int checkPackageFile(file::PackageFile &package);
    bool checkMemoryFull(const file::PackageFileDataCategory *category,
                         QList<unsigned int> keyboardSizes, unsigned int limit, int headerSize);
    int send(QString path);
    int send(file::PackageFile &package);

    bool skipCheck = false;

    QStringList readErrorFileNames() const { return m_readErrorFileNames; }
    QStringList checkErrorFileNames() const { return m_checkErrorFileNames; }

Q_SIGNALS:
    void newCommandRegistered();

private:
    static unsigned int categoryTotal(const file::PackageFileDataCategory *category,
                                      const QList<unsigned int> &keyboardSizes, int headerSize);

    KeyboardCommunicator *m_communicator;
    TransferAsker m_asker;
    QTemporaryFile m_packageCopy;
    QStringList m_readErrorFileNames;
    QStringList m_checkErrorFileNames;
};

} // namespace nuv::lodge::comm
