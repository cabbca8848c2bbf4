/*
 * Lets the base view handle a drop first, then passes one that began in this same view to
 * dropToSelfAreaEventProc for the row under the pointer.
 */
#include "RemoteTreeView.h"

#include "MimeData.h"

#include <QApplication>
#include <QDropEvent>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace nuv::lodge::gui {

void RemoteTreeView::dropEvent(QDropEvent *event)
{
    BaseTreeView::dropEvent(event);
    if (dragSource(event) != this)
        return;
    // Below the last row indexAt gives an invalid index: the hook is not called, and the event
    // keeps whatever acceptance the base view left it.
    const QModelIndex index = indexAt(roundedPosition(event->posF()));
    if (index.isValid()) {
        dropToSelfAreaEventProc(index, event->mimeData());
        event->accept();
    }
}

QMimeData *AudioRecorderDataTreeView::createMimeData(QList<QModelIndex>)
{
    return new data::MimeData(this);
}

void KeyboardTreeViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &) const
{
    QStyleOptionProgressBar bar;
    bar.rect = option.rect;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = 35;
    bar.text = QStringLiteral("test");
    bar.textVisible = true;
    QStyle *style = m_widget ? m_widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, m_widget);
}

} // namespace nuv::lodge::gui
