/*
 * Steers the keyboard's panel by writing and reading System parameters through the shared
 * communicator instance. Each mode check writes a get request before reading the mode back, and
 * panel events are sent between checks until the base screen is reported or the attempts run out.
 */
#include "UimAccessor.h"

#include "DeveloperLog.h"
#include "KeyboardCommunicatorVelk.h"

#include <QDebug>

namespace nuv {
namespace lodge {
namespace etc {

namespace PS = sysex::PS;
using velk::comm::KeyboardCommunicatorVelk;

namespace {

enum : unsigned short {
    UimMode = 195, // SYSTEM_UIM_MODE
    UimModeGet = 196, // SYSTEM_UIM_MODE_GET
    UimSelectedModeState = 197, // SYSTEM_UIM_SELECTED_MODE_STATE
    UimEvent = 198, // SYSTEM_UIM_EVENT
    UimEventParam1 = 199, // SYSTEM_UIM_EVENT_PARAM1
    UimEventParam2 = 200 // SYSTEM_UIM_EVENT_PARAM2
};

constexpr unsigned int BaseScreen = 2;
constexpr unsigned int PanelEvent = 32;

void write(KeyboardCommunicatorVelk *c, unsigned short id, unsigned int value)
{
    c->sendParameter(PS::SYSTEM, id, value, 0, 0, {}, PS::Work);
}

unsigned int read(KeyboardCommunicatorVelk *c, unsigned short id)
{
    bool ok = false;
    return c->receiveParameter(&ok, PS::SYSTEM, id);
}

// Both parameters are written ahead of the event, so they are already in place when it goes out.
void sendEvent(KeyboardCommunicatorVelk *c, bool withParameters)
{
    if (withParameters) {
        write(c, UimEventParam1, 1);
        write(c, UimEventParam2, 0);
    }
    write(c, UimEvent, PanelEvent);
}

} // namespace

bool UimAccessor::goToBase()
{
    KeyboardCommunicatorVelk *c = KeyboardCommunicatorVelk::instance();
    if (!c)
        return false;
    // Spans all attempts: only the very first event of a call writes the parameters, and later
    // ones go out alone.
    bool first = true;
    for (int attempt = 0; attempt < 4; ++attempt) {
        write(c, UimModeGet, 0);
        if (read(c, UimMode) == BaseScreen)
            return true;
        // Busy with other work: asked again, the keyboard would keep the caller as long.
        if (c->lastReadNotExecuted())
            return false;
        // Three events go out per failed check, so a panel that reports 2 on the second check has
        // been sent three, on the third six.
        for (int i = 0; i < 3; ++i) {
            sendEvent(c, first);
            first = false;
        }
    }
    return false;
}

void UimAccessor::test()
{
    KeyboardCommunicatorVelk *c = KeyboardCommunicatorVelk::instance();
    if (!c)
        return;
    write(c, UimModeGet, 0);
    qCDebug(nuv::platform::developerLog) << "UIM mode" << read(c, UimMode);
    qCDebug(nuv::platform::developerLog) << "UIM selected mode state" << read(c, UimSelectedModeState);
    sendEvent(c, true);
}

} // namespace etc
} // namespace lodge
} // namespace nuv
