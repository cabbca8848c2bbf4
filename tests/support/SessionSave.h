#pragma once

#include <dlfcn.h>

namespace nuv {
namespace test {

// Qt's own entry for a session manager's save request, which the desktop's session
// manager reaches through the platform: commitDataRequest, with isSavingSession() true.
// Qt GUI exports it without declaring it in a public header.
inline bool commitSessionData()
{
    auto *const *self = static_cast<void *const *>(
            dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate4selfE"));
    auto *const commitData = reinterpret_cast<void (*)(void *)>(
            dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate10commitDataEv"));
    if (!self || !*self || !commitData)
        return false;
    commitData(*self);
    return true;
}

} // namespace test
} // namespace nuv
