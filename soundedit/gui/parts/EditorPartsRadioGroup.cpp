/*
 * Adapts a radio group to the parts interface, with the checked button's text as the value text. A
 * change of the current button is emitted as a data change and then recorded as the last value,
 * while relative steps are worked out on button positions.
 */
#include "EditorPartsRadioGroup.h"

namespace nuv::velk::gui {

EditorPartsRadioGroup::EditorPartsRadioGroup(QWidget *parent)
    : RadioGroup(parent)
{
    connect(this, SIGNAL(currentChanged(QString)), this, SLOT(emitPsDataChangeRequired(QString)));
}

void EditorPartsRadioGroup::setValueFromString(const QString &text)
{
    setCurrentIndexByText(text);
}

void EditorPartsRadioGroup::setValueWithForceSignal(const QVariant &value)
{
    const int before = currentIndex();
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
        setCurrentIndex(value.toInt());
        break;
    case QMetaType::QString:
        setCurrentIndexByText(value.toString());
        break;
    default:
        break;
    }
    // Raised by hand when the index did not move, so that setting the current value again is still
    // reported.
    if (currentIndex() == before)
        Q_EMIT currentChanged(currentIndexText());
}

void EditorPartsRadioGroup::assignItemList(const QStringList &items)
{
    clear();
    append(items);
}

QString EditorPartsRadioGroup::getWidgetValueAsString()
{
    return currentIndexText();
}

void EditorPartsRadioGroup::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &) { }

int EditorPartsRadioGroup::getValueDiff(const QString &from, const QString &to)
{
    const int a = indexOf(from);
    const int b = indexOf(to);
    return a < 0 || b < 0 ? 0 : b - a;
}

QString EditorPartsRadioGroup::addDiffValue(const QString &value, int diff)
{
    const int index = indexOf(value);
    if (index < 0)
        return value;
    // Clamped to the existing buttons: with four of them, index 2 plus 5 gives index 3, the last
    // one.
    return text(qBound(0, index + diff, count() - 1));
}

void EditorPartsRadioGroup::emitPsDataChangeRequired(QString value)
{
    Q_EMIT psDataChangeRequired(value);
    setLastValue(value);
}

} // namespace nuv::velk::gui
