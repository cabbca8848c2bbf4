#pragma once

// Drops a wave file on a wave layout as a user's drag from the file manager does.
// Header only: its users link the widgets area.

#include "WaveLayout.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QMimeData>
#include <QThread>

namespace nuv::test {

// Until the layout's conversions have ended, the events of their ends taken; false
// after a minute.
inline bool awaitConversions(WaveLayout *layout)
{
    const QDeadlineTimer deadline(60000);
    while (layout->isConverting()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

// `key` and `velocity` give the cell under the mouse; a file converted at its drop is
// waited for unless `awaitConversion` is false.
inline void dropWave(WaveLayout *layout, const QString &path, int key, int velocity,
                     bool awaitConversion = true)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPointF scenePoint(key * WaveArea::KEY_WIDTH + 1,
                             WaveArea::PLANE_TOP + (127 - velocity) * WaveArea::VELOCITY_WIDTH + 1);
    const QPoint at = layout->mapFromScene(scenePoint);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layout->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layout->viewport(), &drop);
    if (awaitConversion)
        awaitConversions(layout);
}

} // namespace nuv::test
