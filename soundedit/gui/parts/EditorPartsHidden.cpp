/*
 * Holds a parameter text with no conversion or check. setValueFromString() stores it silently,
 * while setData() also announces it.
 */
#include "EditorPartsHidden.h"

namespace nuv::velk::gui {

EditorPartsHidden::EditorPartsHidden(QWidget *parent)
    : QWidget(parent)
{ }

void EditorPartsHidden::setValueFromString(const QString &text)
{
    m_data = text;
}

void EditorPartsHidden::assignItemList(const QStringList &) { }

QString EditorPartsHidden::getWidgetValueAsString()
{
    return m_data;
}

void EditorPartsHidden::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &) { }

void EditorPartsHidden::setData(QString s)
{
    // Stored before the signal goes out, so a receiver that asks the widget already gets the new
    // text.
    setValueFromString(s);
    emitPsDataChangeRequired(s);
}

void EditorPartsHidden::emitPsDataChangeRequired(QString value)
{
    Q_EMIT psDataChangeRequired(value);
    setLastValue(value);
}

} // namespace nuv::velk::gui
