/*
 * Keeps one process-wide atomic counter per kind, which note() raises only on the application
 * object's thread; with no application object it counts nothing and returns false.
 */
#include "GuiThreadWork.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace nuv::lodge::etc {

namespace {

std::atomic_int counts[GuiThreadWork::Kinds] {};

} // namespace

bool GuiThreadWork::note(Kind kind)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    ++counts[kind];
    return true;
}

int GuiThreadWork::count(Kind kind)
{
    return counts[kind].load();
}

} // namespace nuv::lodge::etc
