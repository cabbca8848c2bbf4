/*
 * Lets a button with two states stand for two parameter texts, which assignItemList() can replace.
 * State changes pass through setOnOff(), whose bool signal leads to the slot that picks the
 * matching text, sends it out and records it. Loading a value or a default takes the same path and
 * is therefore announced like a click.
 */
#include "EditorPartsIlluminatedSwitchButton.h"

#include <QPainter>

namespace nuv::velk::gui {

namespace {
// Fallback words for off, written in lower case because stringToState() lowers the text before the
// lookup.
const QStringList &offTexts()
{
    static const QStringList texts {"", "off", "false", "x", "0", "no", "ng", "unchecked"};
    return texts;
}
} // namespace

EditorPartsIlluminatedSwitchButton::EditorPartsIlluminatedSwitchButton(QWidget *parent)
    : IlluminatedSwitchButton(parent)
{
    connect(this, SIGNAL(stateChanged(bool)), this, SLOT(emitPsDataChangeRequired(bool)));
}

bool EditorPartsIlluminatedSwitchButton::stringToState(const QString &text) const
{
    // The assigned texts go before the word list: with the items "o" and "x", the text "x" means
    // on although the list has it as off. A text known to neither counts as on.
    if (text == m_onText)
        return true;
    if (text == m_offText)
        return false;
    return !offTexts().contains(text.toLower());
}

QString EditorPartsIlluminatedSwitchButton::stateToString(bool on) const
{
    return on ? m_onText : m_offText;
}

void EditorPartsIlluminatedSwitchButton::setOnOff(bool on)
{
    const bool previous = m_on;
    // The state is stored before the signals, and they go out even if it did not change. The
    // second one carries the former state.
    m_on = on;
    update();
    Q_EMIT stateChanged(on);
    Q_EMIT stateChanged(this, previous);
}

void EditorPartsIlluminatedSwitchButton::setValueFromString(const QString &text)
{
    setOnOff(stringToState(text));
}

void EditorPartsIlluminatedSwitchButton::setValueWithForceSignal(const QVariant &value)
{
    const bool before = isOn();
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        setOnOff(value.toBool());
        break;
    case QMetaType::QString:
        setValueFromString(value.toString());
        break;
    default:
        // A type other than bool or string changes nothing and sends no signal.
        return;
    }
    if (isOn() != before)
        Q_EMIT stateChanged(isOn());
}

void EditorPartsIlluminatedSwitchButton::assignItemList(const QStringList &items)
{
    // Fewer than two items bring back "0" and "1"; items after the second are ignored. The state
    // itself stays as it is.
    const QStringList texts = items.count() < 2 ? QStringList {"0", "1"} : items;
    m_offText = texts.at(0);
    m_onText = texts.at(1);
}

QString EditorPartsIlluminatedSwitchButton::getWidgetValueAsString()
{
    return stateToString(isOn());
}

void EditorPartsIlluminatedSwitchButton::setupByPsAttribute(
        const nuv::lodge::sysex::PS::ParameterAttrib &attrib)
{
    // A default other than 0 means on.
    setOnOff(attrib.defaultValue != 0);
}

int EditorPartsIlluminatedSwitchButton::getValueDiff(const QString &from, const QString &to)
{
    // Gives 1 from off to on, -1 from on to off and 0 for equal states.
    return int(stringToState(to)) - int(stringToState(from));
}

QString EditorPartsIlluminatedSwitchButton::addDiffValue(const QString &value, int diff)
{
    // Just the sign of the step counts, so +3 also gives the on text.
    if (diff > 0)
        return m_onText;
    if (diff < 0)
        return m_offText;
    return value;
}

void EditorPartsIlluminatedSwitchButton::emitPsDataChangeRequired(QString value)
{
    Q_EMIT psDataChangeRequired(value);
    // Follows the signal, so directly connected receivers run before the last value is replaced.
    setLastValue(value);
}

void EditorPartsIlluminatedSwitchButton::emitPsDataChangeRequired(bool on)
{
    emitPsDataChangeRequired(stateToString(on));
}

void EditorPartsIlluminatedSwitchButton::focusInEvent(QFocusEvent *event)
{
    IlluminatedSwitchButton::focusInEvent(event);
    update();
}

void EditorPartsIlluminatedSwitchButton::focusOutEvent(QFocusEvent *event)
{
    IlluminatedSwitchButton::focusOutEvent(event);
    update();
}

void EditorPartsIlluminatedSwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setBrush(underMouse() ? QColor(48, 48, 60) : QColor(32, 32, 48));
    painter.drawRoundedRect(QRect(2, 2, width() - 4, height() - 4), 20, 20, Qt::RelativeSize);

    painter.setRenderHint(QPainter::Antialiasing);
    QPen outline(QColor(102, 102, 102), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(isOn() ? QColor(136, 255, 255) : QColor(102, 102, 102));
    // The lamp is a square with a 4 pixel margin: a button 28 high gets a lamp of 20 by 20.
    const int side = height() - 8;
    painter.drawRoundedRect(QRect(4, 4, side, side), 5, 5, Qt::RelativeSize);
}

} // namespace nuv::velk::gui
