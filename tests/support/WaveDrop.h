#pragma once

// Drops a wave file on a wave layout as a user's drag from the file manager does, and
// right-clicks it as a user opens its menu. Header only: its users link the widgets area.

#include "WaveLayout.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStringList>
#include <QThread>
#include <QTimer>

namespace nuv::test {

// Until the layout's conversions have ended, the events of their ends taken; false
// after a minute.
[[nodiscard]] inline bool awaitConversions(WaveLayout *layout)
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

// The scene point of a cell, as dropWave() takes it.
inline QPointF cellPoint(int key, int velocity)
{
    return QPointF(key * WaveArea::KEY_WIDTH + 1,
                   WaveArea::PLANE_TOP + (127 - velocity) * WaveArea::VELOCITY_WIDTH + 1);
}

// `key` and `velocity` give the cell under the mouse; a file converted at its drop is
// waited for unless `awaitConversion` is false. False when that wait ran out.
[[nodiscard]] inline bool dropWave(WaveLayout *layout, const QString &path, int key,
                                   int velocity, bool awaitConversion = true)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = layout->mapFromScene(cellPoint(key, velocity));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layout->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layout->viewport(), &drop);
    return !awaitConversion || awaitConversions(layout);
}

// Right-clicks at a scene point; returns the texts of the menu shown (none: empty) and
// picks the entry named `choose`.
inline QStringList rightClick(WaveLayout *layout, const QPointF &scenePos,
                              const QString &choose = QString())
{
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *pick = nullptr;
        for (QAction *action : menu->actions()) {
            shown << action->text();
            if (action->text() == choose)
                pick = action;
        }
        menu->close();
        if (pick)
            pick->trigger();
    });
    const QPoint pos = layout->mapFromScene(scenePos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, layout->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(layout->viewport(), &event);
    QCoreApplication::processEvents();
    return shown;
}

} // namespace nuv::test
