#include "MultipleRunDetector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace nuv {
namespace lodge {
namespace etc {

namespace {

// The graphical session a process shows its windows in.
struct Session
{
    QByteArray display;
    QByteArray waylandDisplay;
    bool operator==(const Session &o) const
    {
        return display == o.display && waylandDisplay == o.waylandDisplay;
    }
};

Session ownSession()
{
    return {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
}

// False when the process's environment cannot be read.
bool sessionOf(const QString &processDir, Session *session)
{
    QFile file(processDir + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray environment = file.readAll();
    if (environment.isEmpty())
        return false;
    *session = Session();
    for (const QByteArray &entry : environment.split('\0')) {
        if (entry.startsWith("DISPLAY="))
            session->display = entry.mid(8);
        else if (entry.startsWith("WAYLAND_DISPLAY="))
            session->waylandDisplay = entry.mid(16);
    }
    return true;
}

} // namespace

bool MultipleRunDetector::multipleRun()
{
    return multipleRun(runningApplications());
}

bool MultipleRunDetector::multipleRun(const QStringList &runningApplications)
{
    if (runningApplications.isEmpty())
        return true;
    return runningApplications.count(applicationName()) != 1;
}

QStringList MultipleRunDetector::runningApplications()
{
    QStringList names;
    const uint user = getuid();
    const Session ours = ownSession();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString dir = proc.absoluteFilePath(entry);
        if (QFileInfo(dir).ownerId() != user)
            continue;
        // Copies in other login or display sessions are not this session's applications.
        Session session;
        if (!sessionOf(dir, &session) || !(session == ours))
            continue;
        // The name the process was started under; "comm" would cut it to 15 characters.
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = cmdline.readAll();
        const QByteArray program = arguments.left(arguments.indexOf('\0'));
        if (program.isEmpty())
            continue;
        names << QFileInfo(QString::fromLocal8Bit(program)).fileName();
    }
    return names;
}

} // namespace etc
} // namespace lodge
} // namespace nuv
