#pragma once

#include <QLoggingCategory>

namespace nuv::platform {

// What pages and device layers say for whoever is debugging them (window flags, table
// sizes, plug notices). Off unless the logging rules turn on "brimlet.developer.debug",
// for example QT_LOGGING_RULES=brimlet.developer.debug=true.
inline const QLoggingCategory &developerLog()
{
    static const QLoggingCategory category("brimlet.developer", QtWarningMsg);
    return category;
}

// The forms name slots that their classes connect by hand, and Qt's by-name pass warns
// for each of them on every construction, on the default category, which no rule can
// narrow to that one text. Installs a message handler that drops exactly those warnings
// for the slots known to be connected by hand and passes everything else on to the
// handler that was in place. Call once, at start-up.
void dropHandWiredSlotWarnings();

} // namespace nuv::platform
