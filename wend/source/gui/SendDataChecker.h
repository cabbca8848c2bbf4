#pragma once

#include "AbstractFile.h"
#include "GenericChecker.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

namespace nuv::lodge::data {
class DataCategory;
}

namespace nuv::lodge::gui {

// Whether a user-data file may go to a keyboard area at all: it must parse as a file
// of its category, pass its own check and fit the target model's area limit.
class SendDataChecker
{
public:
    // Null on failure; *error always holds the outcome.
    static file::AbstractFilePtr execute(const data::DataCategory *category, QString modelName,
                                         QString filePath, file::AbstractFile::Error::E *error);
    static file::AbstractFilePtr execute(const data::DataCategory *category, QString modelName,
                                         QByteArray data, file::AbstractFile::Error::E *error);

private:
    static file::AbstractFilePtr executeInternal(const data::DataCategory *category,
                                                 file::AbstractFile::Error::E loadError,
                                                 file::AbstractFilePtr file, QString modelName,
                                                 file::AbstractFile::Error::E *error);
};

// Asks the user before a send overwrites an occupied area; remembers Yes to All and
// No to All until clearLastSelected().
class DataReplaceUserConfirmChecker : public etc::GenericChecker
{
    Q_OBJECT

public:
    explicit DataReplaceUserConfirmChecker(QObject *parent)
        : GenericChecker(parent)
    { }

    // Runs on the communication thread; the question is shown by the GUI thread.
    bool execute(QVariant info) override;
    void setConnectionToConfirmDialog(bool connect);
    int lastSelected() const;

public Q_SLOTS:
    void clearLastSelected();

private:
    mutable QRecursiveMutex m_mutex;
    int m_lastSelected = 0;
};

} // namespace nuv::lodge::gui
