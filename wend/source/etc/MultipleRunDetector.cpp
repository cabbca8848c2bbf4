#include "MultipleRunDetector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace nuv {
namespace lodge {
namespace etc {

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
