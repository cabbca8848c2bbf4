#pragma once

#include <QStringList>

namespace nuv {
namespace lodge {
namespace etc {

// Whether this copy of the application must stop because it is not the only one.
class MultipleRunDetector
{
public:
    // True unless exactly one running application carries the application's name.
    static bool multipleRun();
    // The decision on a given list of running application names.
    static bool multipleRun(const QStringList &runningApplications);
    // The names of the current user's running processes in this graphical session (the
    // same DISPLAY and WAYLAND_DISPLAY).
    static QStringList runningApplications();

    static QString applicationName() { return QStringLiteral("BrimletforHVK"); }
};

} // namespace etc
} // namespace lodge
} // namespace nuv
