/*
 * Runs several commands as one: append() makes each a child object, mainProcess() executes them
 * one after another in the order added, and result() lists their results in that same order.
 */
#include "ComplexCommand.h"

namespace nuv::lodge::comm {

ComplexCommand::ComplexCommand(QObject *parent)
    : AbstractCommand(nullptr, parent)
{ }

void ComplexCommand::append(AbstractCommand *command)
{
    command->setParent(this);
    m_commands.append(command);
}

void ComplexCommand::mainProcess()
{
    for (AbstractCommand *command : qAsConst(m_commands))
        command->execute();
    finish();
}

QVariant ComplexCommand::result()
{
    QVariantList results;
    for (AbstractCommand *command : qAsConst(m_commands))
        results.append(command->result());
    return results;
}

} // namespace nuv::lodge::comm
