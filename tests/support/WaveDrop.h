#pragma once

// Drops a wave file on a wave layout as a user's drag from the file manager does.
// Header only: its users link the widgets area.

#include "WaveLayout.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

namespace nuv::test {

// `key` and `velocity` give the cell under the mouse.
inline void dropWave(WaveLayout *layout, const QString &path, int key, int velocity)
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
}

} // namespace nuv::test
