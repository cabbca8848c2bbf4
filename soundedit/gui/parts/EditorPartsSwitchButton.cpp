/*
 * Turns a two-position switch into an editor for a parameter whose values are list texts.
 * assignItemList stores the two texts, and the conversions between text and state all rest on
 * them, so it has to run before values are set. A state change arrives through stateChanged, is
 * turned into text and leaves as psDataChangeRequired.
 */
#include "EditorPartsSwitchButton.h"

namespace nuv::velk::gui {

using nuv::SwitchButton;

EditorPartsSwitchButton::EditorPartsSwitchButton(QWidget *parent)
    : StandardGuiSwitchButton(parent)
{
    connect(this, SIGNAL(stateChanged(int)), this, SLOT(emitPsDataChangeRequired(int)));
}

SwitchButton::State EditorPartsSwitchButton::stringToState(const QString &text) const
{
    // Text that matches neither side gives side 1, and so does text that matches both, as when the
    // two items are equal.
    return text == m_side2Text && text != m_side1Text ? SwitchButton::Side2 : SwitchButton::Side1;
}

QString EditorPartsSwitchButton::stateToString(SwitchButton::State state) const
{
    return state == SwitchButton::Side1 ? m_side1Text : m_side2Text;
}

void EditorPartsSwitchButton::setValueFromString(const QString &text)
{
    setState(stringToState(text));
}

void EditorPartsSwitchButton::setValueWithForceSignal(const QVariant &value)
{
    // Setting clicks a button, and every click announces the state, changed or not.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
        setState(value.toInt() == SwitchButton::Side2 ? SwitchButton::Side2 : SwitchButton::Side1);
        break;
    case QMetaType::QString:
        setValueFromString(value.toString());
        break;
    default:
        break;
    }
}

void EditorPartsSwitchButton::assignItemList(const QStringList &items)
{
    // QStringList::value returns an empty string past the end, so a short list leaves a side
    // blank; items after the second are ignored.
    m_side1Text = items.value(0);
    m_side2Text = items.value(1);
    setDisplayText(m_side1Text, m_side2Text);
}

QString EditorPartsSwitchButton::getWidgetValueAsString()
{
    return state() != SwitchButton::Side1 ? m_side2Text : m_side1Text;
}

void EditorPartsSwitchButton::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &) { }

int EditorPartsSwitchButton::getValueDiff(const QString &from, const QString &to)
{
    return int(stringToState(to)) - int(stringToState(from));
}

QString EditorPartsSwitchButton::addDiffValue(const QString &value, int diff)
{
    // The sign alone decides, since there are just two values: +1 on side 2 stays on side 2.
    if (diff > 0)
        return m_side2Text;
    if (diff < 0)
        return m_side1Text;
    return value;
}

void EditorPartsSwitchButton::emitPsDataChangeRequired(QString value)
{
    // Emit before storing: a directly connected handler can then still read the previous value
    // from lastValue().
    Q_EMIT psDataChangeRequired(value);
    setLastValue(value);
}

void EditorPartsSwitchButton::emitPsDataChangeRequired(int state)
{
    // Other numbers are dropped, because stateToString would turn them into side 2's text.
    if (state == SwitchButton::Side1 || state == SwitchButton::Side2)
        emitPsDataChangeRequired(stateToString(SwitchButton::State(state)));
}

} // namespace nuv::velk::gui
