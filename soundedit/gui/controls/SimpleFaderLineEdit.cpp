/*
 * Lets QLineEdit handle a key first and signals it afterwards, so slots see the edited text.
 */
#include "SimpleFaderLineEdit.h"

#include <QKeyEvent>

namespace nuv::velk::gui {

SimpleFaderLineEdit::SimpleFaderLineEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

void SimpleFaderLineEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    // QLineEdit ignores keys it has no use for; accepting the event keeps them from the parent
    // widget.
    event->accept();
    Q_EMIT keyPressed(event->key());
}

} // namespace nuv::velk::gui
