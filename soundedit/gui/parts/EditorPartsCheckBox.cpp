/*
 * Translates between a check box state and the parameter texts "1" and "0". A state change runs
 * through the int slot, which makes the text, into the QString slot, which sends it out and then
 * records it as the last value. Incoming texts take the opposite way through stringToState().
 */
#include "EditorPartsCheckBox.h"

#include <QSet>

namespace nuv::velk::gui {

EditorPartsCheckBox::EditorPartsCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    connect(this, SIGNAL(stateChanged(int)), this, SLOT(emitPsDataChangeRequired(int)));
}

Qt::CheckState EditorPartsCheckBox::stringToState(const QString &text)
{
    // Only the listed words mean off, in upper or lower case; another text, such as "2" or "yes",
    // counts as checked.
    static const QSet<QString> offWords {"", "false", "x", "0", "no", "ng", "unchecked"};
    return offWords.contains(text.toLower()) ? Qt::Unchecked : Qt::Checked;
}

QString EditorPartsCheckBox::stateToString(Qt::CheckState state)
{
    return state == Qt::Checked ? "1" : "0";
}

void EditorPartsCheckBox::emitPsDataChangeRequired(QString text)
{
    Q_EMIT psDataChangeRequired(text);
    // Recorded after the signal, so directly connected receivers run before the last value is
    // replaced.
    setLastValue(text);
}

void EditorPartsCheckBox::emitPsDataChangeRequired(int state)
{
    emitPsDataChangeRequired(stateToString(Qt::CheckState(state)));
}

void EditorPartsCheckBox::setValueFromString(const QString &text)
{
    setCheckState(stringToState(text));
}

void EditorPartsCheckBox::setValueWithForceSignal(const QVariant &value)
{
    const Qt::CheckState before = checkState();
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        // The number is read as a Qt::CheckState, where checked is 2.
        setCheckState(Qt::CheckState(value.toInt()));
        break;
    case QMetaType::Bool:
        setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
        break;
    case QMetaType::QString:
        setValueFromString(value.toString());
        break;
    default:
        break;
    }
    // Qt sends stateChanged() only on a real change, so an unchanged state is announced by hand.
    if (checkState() == before)
        Q_EMIT stateChanged(int(checkState()));
}

void EditorPartsCheckBox::assignItemList(const QStringList &) { }

QString EditorPartsCheckBox::getWidgetValueAsString()
{
    return isChecked() ? "1" : "0";
}

void EditorPartsCheckBox::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &) { }

int EditorPartsCheckBox::getValueDiff(const QString &from, const QString &to)
{
    const Qt::CheckState a = stringToState(from);
    const Qt::CheckState b = stringToState(to);
    if (a == b)
        return 0;
    return b == Qt::Checked ? 1 : -1;
}

QString EditorPartsCheckBox::addDiffValue(const QString &value, int diff)
{
    // The size of the step is irrelevant: +1 and +5 both give "1".
    if (diff == 0)
        return value;
    return diff > 0 ? "1" : "0";
}

} // namespace nuv::velk::gui
