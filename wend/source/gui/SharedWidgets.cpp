/*
 * Small widgets for the main forms: two drop targets that pass a dragged selection on for
 * deletion, a button and a line edit that re-emit Qt's signals under their own names, and a tab
 * widget that can be locked to its current page. Both drop targets light up on drag enter, go back
 * on leave or drop, and leave the deleting to the view the drag came from, reached through the
 * payload's source.
 */
#include "SharedWidgets.h"

#include "MessageDialog.h"
#include "MimeData.h"

#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QStyle>
#include <QWidget>

namespace nuv {
namespace lodge {
namespace gui {

void sendSourceToTrash(const QMimeData *data)
{
    const auto *payload = qobject_cast<const data::MimeData *>(data);
    if (!payload || !payload->source)
        return;
    QObject *view = payload->source;
    // Called by name, so this code needs no view class. The lookup above wants the full signature
    // with its parentheses, while invokeMethod takes the bare name.
    if (view->metaObject()->indexOfMethod("sendToTrash()") >= 0)
        QMetaObject::invokeMethod(view, "sendToTrash");
}

TrashLabel::TrashLabel(QWidget *parent)
    : QLabel(parent)
    , m_normal(QStringLiteral(":/images/trash.png"))
    , m_highlighted(QStringLiteral(":/images/trash2.png"))
{
    setAcceptDrops(true);
    setPixmap(m_normal);
}

void TrashLabel::dragEnterEvent(QDragEnterEvent *event)
{
    const auto *payload = qobject_cast<const data::MimeData *>(event->mimeData());
    if (!payload)
        return;
    if (payload->deletable) {
        event->acceptProposedAction();
        setPixmap(m_highlighted);
    } else {
        event->setAccepted(false);
    }
}

void TrashLabel::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    setPixmap(m_normal);
}

void TrashLabel::dropEvent(QDropEvent *event)
{
    event->accept();
    // Qt sends no leave event after a drop, so the picture is put back here as well.
    setPixmap(m_normal);
    sendSourceToTrash(event->mimeData());
}

TrashButton::TrashButton(QWidget *parent)
    : QPushButton(parent)
{
    setAcceptDrops(true);
}

void TrashButton::showButtonMessage()
{
    QMessageBox *box
            = MessageDialog::openBox(this, QMessageBox::NoIcon, QString(),
                                     QStringLiteral("If you drop item to this button, delete items."));
    // As an About box shows: the window's icon.
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    box->setIconPixmap(window()->windowIcon().pixmap(size));
}

void TrashButton::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
    // Checkable must come first, as setChecked() does nothing on a button that is not. It is
    // checkable only during a drag; otherwise a plain click would leave it pressed.
    setCheckable(true);
    setChecked(true);
}

void TrashButton::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    setChecked(false);
    setCheckable(false);
}

void TrashButton::dropEvent(QDropEvent *event)
{
    event->accept();
    setChecked(false);
    setCheckable(false);
    sendSourceToTrash(event->mimeData());
}

ReloadButton::ReloadButton(QWidget *parent)
    : QToolButton(parent)
{
    connect(this, SIGNAL(clicked()), this, SLOT(request()));
}

void ReloadButton::request()
{
    Q_EMIT requested();
}

PathLineEdit::PathLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // textChanged fires for typed text and for setText() alike, so setPathText() is announced too,
    // unless the text stays the same.
    connect(this, SIGNAL(textChanged(QString)), this, SIGNAL(textChangedOriginal(QString)));
}

void PathLineEdit::setPathText(QString rawPath)
{
    setText(rawPath);
}

void MainTabWidget::initialize()
{
    setDocumentMode(false);
}

void MainTabWidget::disableTabWithoutCurrent()
{
    // The current tab stays enabled, so the selection does not move: with three tabs and the
    // second current, only the first and third are disabled.
    for (int i = 0; i < count(); ++i)
        setTabEnabled(i, i == currentIndex());
}

void MainTabWidget::enableAllTab()
{
    // No earlier state is remembered: a tab disabled for another reason is enabled here too.
    for (int i = 0; i < count(); ++i)
        setTabEnabled(i, true);
}

} // namespace gui
} // namespace lodge
} // namespace nuv
