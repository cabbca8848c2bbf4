#include "KeyboardCommunicator.h"

#include <QCoreApplication>

namespace nuv::lodge::comm {

KeyboardCommunicator *KeyboardCommunicator::instance()
{
    return qobject_cast<KeyboardCommunicator *>(
            instanceOr([] { return new KeyboardCommunicator(QCoreApplication::instance()); }));
}

KeyboardCommunicator::KeyboardCommunicator(QObject *parent)
    : KeyboardCommunicatorVelk(parent)
{ }

} // namespace nuv::lodge::comm
