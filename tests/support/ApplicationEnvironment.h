#pragma once

// The environment the application binary runs in under a test.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace nuv::test {

// Homes of its own below `home` (a private runtime folder among them; a copy that another
// test runs, with settings elsewhere, is then no second copy of it), the offscreen
// platform and `preload` loaded ahead of the sanitizer runtime.
inline QProcessEnvironment applicationEnvironment(const QString &home, const QString &preload)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), preload);
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
    return env;
}

} // namespace nuv::test
