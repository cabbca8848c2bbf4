/*
 * Raises the stop flag before signalling, so a directly connected listener already finds it set
 * when called.
 */
#include "HeavyProcessMessenger.h"

namespace nuv::velk::data {

HeavyProcessMessenger::HeavyProcessMessenger(QObject *parent)
    : QObject(parent)
{ }

void HeavyProcessMessenger::initialize()
{
    cancelRequested = false;
}

void HeavyProcessMessenger::emitCancel()
{
    cancelRequested = true;
    Q_EMIT cancelSignal();
}

} // namespace nuv::velk::data
