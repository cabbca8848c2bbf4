#pragma once

#include "AbstractCommand.h"

#include <QList>

namespace nuv::lodge::comm {

// Runs its sub-commands in order, each to its end, as one command.
class ComplexCommand : public AbstractCommand
{
    Q_OBJECT

public:
    explicit ComplexCommand(QObject *parent);

    // Takes ownership of `command`.
    void append(AbstractCommand *command);

    void mainProcess() override;
    QVariant result() override;
    bool isRequiredClearMidiIn() override { return false; }

private:
    QList<AbstractCommand *> m_commands;
};

} // namespace nuv::lodge::comm
