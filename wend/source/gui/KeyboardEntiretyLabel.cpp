/*
 * Makes a picture label both a drag source and a drop target. A left-button press records where a
 * drag may begin, and a move far enough from there starts it with a MimeData object. On the way
 * in, a drop is reduced to one candidate path, whose extension decides whether it is taken.
 */
#include "KeyboardEntiretyLabel.h"

#include "BaseTreeView.h"
#include "IconProvider.h"
#include "MimeData.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMouseEvent>

namespace nuv::lodge::gui {

void KeyboardEntiretyLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (dragSourceEnabled && (event->buttons() & Qt::LeftButton))
        dragStartPosition = BaseTreeView::roundedPosition(event->localPos());
}

void KeyboardEntiretyLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    if (!dragSourceEnabled || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance must be passed, not just reached: with a drag distance of 10, a move of (6, 4)
    // starts nothing and one of (6, 5) does.
    if ((BaseTreeView::roundedPosition(event->localPos()) - dragStartPosition).manhattanLength()
        > QApplication::startDragDistance())
        startDrag();
}

void KeyboardEntiretyLabel::startDrag()
{
    auto *mime = new data::MimeData(this);
    mime->deletable = false;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag owns the mime data from setMimeData() on, so deleting the drag after exec() is
    // enough.
    drag->setPixmap(etc::AlphaPixmapCreator::execute(QPixmap(QStringLiteral(":/images/kbdbig.png")),
                                                     0.25, 0.5));
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

QString KeyboardEntiretyLabel::singleCandidate(const QDropEvent *event) const
{
    QStringList candidates;
    if (const auto *mime = qobject_cast<const data::MimeData *>(event->mimeData())) {
        candidates = mime->filePaths;
    } else if (event->mimeData()) {
        // A URL that is not a local file gives an empty path, which isSingleFile() then refuses.
        for (const QUrl &url : event->mimeData()->urls())
            candidates.append(url.toLocalFile());
    }
    return candidates.size() == 1 ? candidates.first() : QString();
}

bool KeyboardEntiretyLabel::isSingleFile(QDropEvent *event) const
{
    const QString path = singleCandidate(event);
    if (path.isEmpty())
        return false;
    return QLatin1Char('.') + QFileInfo(path).suffix().toUpper() == acceptedExtension;
}

void KeyboardEntiretyLabel::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepted whatever it carries, since Qt sends move events only after an accepted enter;
    // dragMoveEvent() does the choosing.
    event->accept();
}

void KeyboardEntiretyLabel::dragMoveEvent(QDragMoveEvent *event)
{
    if (isSingleFile(event))
        event->accept();
    else
        event->ignore();
}

void KeyboardEntiretyLabel::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void KeyboardEntiretyLabel::dropEvent(QDropEvent *event)
{
    event->accept();
    if (!isSingleFile(event))
        return;
    const QString path = singleCandidate(event);
    if (QLatin1Char('.') + QFileInfo(path).suffix().toLower() == QStringLiteral(".zpk"))
        Q_EMIT packageFileDropped(path);
}

} // namespace nuv::lodge::gui
