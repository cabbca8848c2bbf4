/*
 * Stacks radio buttons and reports which one is checked. Clicks, the wheel and the setters only
 * change buttons; the resulting toggled signals lead to onSelect, which compares the checked
 * button with the last one reported and emits if they differ. remove and clear call onSelect
 * themselves, because deleting a button does not toggle it.
 */
#include "RadioGroup.h"
#include "WheelDelta.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace nuv {

RadioGroup::RadioGroup(QWidget *parent)
    : QGroupBox(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
}

void RadioGroup::append(const QString &text)
{
    auto *button = new QRadioButton(text, this);
    connect(button, SIGNAL(toggled(bool)), this, SLOT(onSelect()));
    m_buttons.append(button);
    layout()->addWidget(button);
    // Keeps a surrounding layout from squeezing the group below what its buttons need.
    setMinimumSize(minimumSizeHint());
}

void RadioGroup::append(const QStringList &texts)
{
    for (const QString &text : texts)
        append(text);
}

void RadioGroup::remove(int index)
{
    if (invalid(index))
        return;
    // Leaves the list before it is deleted, so onSelect cannot reach it through m_buttons.
    delete m_buttons.takeAt(index);
    onSelect();
}

void RadioGroup::remove(const QString &text)
{
    remove(indexOf(text));
}

void RadioGroup::remove(const QStringList &texts)
{
    // Looks each text up afresh, since every removal shifts the indexes behind it.
    for (const QString &text : texts)
        remove(text);
}

void RadioGroup::clear()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    onSelect();
}

QString RadioGroup::text(int index) const
{
    return invalid(index) ? QString() : m_buttons.at(index)->text();
}

int RadioGroup::currentIndex() const
{
    for (int i = 0; i < m_buttons.count(); ++i) {
        if (m_buttons.at(i)->isChecked())
            return i;
    }
    return -1;
}

QString RadioGroup::currentIndexText() const
{
    return text(currentIndex());
}

int RadioGroup::indexOf(const QString &text) const
{
    for (int i = 0; i < m_buttons.count(); ++i) {
        if (m_buttons.at(i)->text() == text)
            return i;
    }
    return -1;
}

void RadioGroup::uncheckAll()
{
    // An auto-exclusive button refuses to be unchecked while it is the checked one.
    for (QRadioButton *button : qAsConst(m_buttons))
        button->setChecked(false);
}

void RadioGroup::setCurrentIndex(int index)
{
    // An index past the end leaves the selection as it is.
    if (index >= count())
        return;
    if (index < 0)
        uncheckAll();
    else
        m_buttons.at(index)->setChecked(true);
}

void RadioGroup::setCurrentIndexByText(const QString &text)
{
    const int index = indexOf(text);
    if (index < 0)
        uncheckAll();
    else
        m_buttons.at(index)->setChecked(true);
}

void RadioGroup::onSelect()
{
    const int index = currentIndex();
    QRadioButton *button = index < 0 ? nullptr : m_buttons.at(index);
    // Switching from one button to another toggles both and so runs this twice; the comparison
    // lets one announcement through. With nothing checked the signals carry -1 and an empty text.
    if (button != m_lastCurrent) {
        Q_EMIT currentChanged(index);
        Q_EMIT currentChanged(button ? button->text() : QString());
    }
    m_lastCurrent = button;
}

void RadioGroup::wheelEvent(QWheelEvent *event)
{
    // A negative delta steps down the list. With nothing checked, -1 + 1 selects the first button;
    // from index 2 of three, 3 is cut back to 2.
    const int step = wheelDelta(event) < 0 ? 1 : -1;
    int index = currentIndex() + step;
    if (index >= count())
        index = count() - 1;
    setCurrentIndex(index);
}

} // namespace nuv
