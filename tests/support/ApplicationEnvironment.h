#pragma once

// The application binary run under a test: its environment and what it writes.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nuv::test {

// Sends `signo` to the started program while it runs. Once it has ended its id is 0, and
// a kill of 0 is one of the test's whole process group (the test, and a runner that shares
// the group, with every test beside it).
inline void signalProgram(QProcess &process, int signo)
{
    const qint64 pid = process.processId();
    if (process.state() != QProcess::NotRunning && pid > 0)
        ::kill(pid_t(pid), signo);
}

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
    // The media back end's registry in the test's cache is taken as it stands. Checked
    // against a home of its own, the plugins that read the home would be scanned again at
    // every start, by a scanner child that a kill of the application leaves running. With
    // no registry yet it is built as before.
    env.insert(QStringLiteral("GST_REGISTRY_UPDATE"), QStringLiteral("no"));
    env.insert(QStringLiteral("LD_PRELOAD"), preload);
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
    return env;
}

// The processes that the test's started programs leave behind once they end: made the
// test's own children (the test is their reaper), where they are seen and ended.
class LeftBehind
{
public:
    // From here on, for the whole test process.
    static bool adopt() { return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

    // The test's children, each as its name, id and state: called when no QProcess of
    // the test runs, they are what its programs left. Each is ended (killed if it still
    // runs) and reaped, so that the next test starts with none.
    static QStringList endAll()
    {
        QStringList left;
        const QByteArray parent = QByteArray::number(::getpid());
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!number || !stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            const QByteArray line = stat.readAll();
            const int open = line.indexOf('('), close = line.lastIndexOf(')');
            const QList<QByteArray> fields = line.mid(close + 2).split(' ');
            if (open < 0 || fields.size() < 2 || fields.at(1) != parent)
                continue;
            left << QStringLiteral("%1 (%2, state %3)")
                            .arg(QString::fromLocal8Bit(line.mid(open + 1, close - open - 1)),
                                 entry, QString::fromLatin1(fields.at(0)));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return left;
    }
};

// What follows `head` in each of `lines` that starts with it.
inline QStringList linesStartingWith(const QStringList &lines, const QString &head)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(head))
            found << line.mid(head.size());
    return found;
}

// The lines the application (its preloaded driver) writes on standard error.
class ErrorLines
{
public:
    // Takes the complete lines that have come.
    void take(QProcess &process)
    {
        m_buffer += process.readAllStandardError();
        for (int end; (end = m_buffer.indexOf('\n')) >= 0; m_buffer.remove(0, end + 1))
            lines << QString::fromLocal8Bit(m_buffer.left(end));
    }
    // Takes lines as they come until `line` has, the process has ended or `timeoutMs` have
    // passed; whether it came.
    bool waitFor(QProcess &process, const QString &line, int timeoutMs = 90000)
    {
        // A wait on the default channel would see each line only at the wait's time-out.
        process.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        clock.start();
        while (!lines.contains(line) && clock.elapsed() < timeoutMs
               && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            take(process);
        }
        return lines.contains(line);
    }

    QStringList lines;

private:
    QByteArray m_buffer;
};

} // namespace nuv::test
