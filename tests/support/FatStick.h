#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace nuv::test {

// A FAT file system in an image, mounted in user space as a stick is (at a folder of its
// own, or at `at` where given); its file system process can be stopped, as a volume that
// stops answering.
struct FatStick
{
    QTemporaryDir dir;
    QString mountPoint;
    // Why there can be none here (a test skips), or why the mount failed; both empty once
    // mounted.
    QString unavailable;
    QString failure;
    QProcess process;

    explicit FatStick(const QString &at = QString())
    {
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || fusefat.isEmpty()) {
            unavailable = QStringLiteral("No FAT file system in user space here (/dev/fuse or "
                                     "fusefat is missing)");
            return;
        }
        const QString image = dir.filePath(QStringLiteral("stick.img"));
        mountPoint = at.isEmpty() ? dir.filePath(QStringLiteral("stick")) : at;
        QDir().mkpath(mountPoint);
        const QString mkfs = QStandardPaths::findExecutable(
                QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        QProcess make;
        make.start(mkfs, {QStringLiteral("-C"), image, QStringLiteral("4096")});
        if (!make.waitForFinished() || make.exitCode() != 0) {
            failure = QStringLiteral("mkfs.vfat failed: ") + make.readAllStandardError();
            return;
        }
        mount();
    }
    ~FatStick() { unmount(); }

    // Out and in again: nothing the kernel kept of its files (their pages, their
    // attributes) answers for it then.
    void replug()
    {
        unmount();
        pulled = false;
        mount();
    }

    void mount()
    {
        // In the foreground it tells every call.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStandardPaths::findExecutable(QStringLiteral("fusefat")),
                      {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("rw+"),
                       dir.filePath(QStringLiteral("stick.img")), mountPoint});
        QElapsedTimer clock;
        clock.start();
        while (!mounted() && process.state() != QProcess::NotRunning && clock.elapsed() < 10000)
            QThread::msleep(10);
        if (!mounted())
            failure = QStringLiteral("fusefat did not mount the image");
    }
    void unmount()
    {
        if (process.state() == QProcess::NotRunning && !pulled)
            return;
        resume();
        QString unmount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        if (unmount.isEmpty())
            unmount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
        QProcess::execute(unmount, {pulled ? QStringLiteral("-uz") : QStringLiteral("-u"), mountPoint});
        if (!process.waitForFinished(10000))
            process.kill();
    }

    bool mounted() const
    {
        struct stat top {};
        struct stat parent {};
        return ::stat(QFile::encodeName(mountPoint).constData(), &top) == 0
            && ::stat(QFile::encodeName(QFileInfo(mountPoint).absolutePath()).constData(), &parent)
                       == 0
            && top.st_dev != parent.st_dev;
    }
    void stop() { ::kill(pid_t(process.processId()), SIGSTOP); }
    // Pulled out: its file system process is gone, and every call on the files, an open
    // or a read of one opened before, fails (ENOTCONN) as a stick's or a lost share's do.
    void pull()
    {
        pulled = true;
        process.kill();
        process.waitForFinished(10000);
    }
    bool pulled = false;
    void resume() { ::kill(pid_t(process.processId()), SIGCONT); }
};

} // namespace nuv::test
