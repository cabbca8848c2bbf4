/*
 * Edits a fixed-length text that is stored one character per element, as decimal character codes.
 * Typing just marks the field as edited; finishing the edit formats the text, pads it with spaces
 * and emits one change per element, moving the widget's PSINDEX property along so that a receiver
 * can tell which element each value belongs to. Formatting goes through the virtual formatText, so
 * a subclass changes the shown and the emitted text alike.
 */
#include "EditorPartsLineEdit.h"

#include "AvailableFileName.h"
#include "EditorWidgetBase.h"
#include "PsDataContainer.h"

namespace nuv::velk::gui {

EditorPartsLineEdit::EditorPartsLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, SIGNAL(textEdited(QString)), this, SLOT(onTextEdited(QString)));
    connect(this, SIGNAL(editingFinished()), this, SLOT(onEditingFinished()));
}

QString EditorPartsLineEdit::formatText(QString text)
{
    return text.trimmed().left(m_elementCount);
}

QString DataNameLineEdit::formatText(QString text)
{
    return EditorPartsLineEdit::formatText(
            lodge::etc::AvailableFileName::toAvailableDataName(text));
}

void EditorPartsLineEdit::setValueFromString(const QString &value)
{
    // setText does not emit textEdited, so a value loaded from outside is not taken for a user
    // edit.
    setText(formatText(value));
}

void EditorPartsLineEdit::setValueWithForceSignal(const QVariant &value)
{
    if (value.userType() == QMetaType::QString)
        editTextFromExternal(value.toString());
}

QString EditorPartsLineEdit::getWidgetValueAsString()
{
    return formatText(text());
}

void EditorPartsLineEdit::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib)
{
    m_elementCount = attrib.elementCount;
}

void EditorPartsLineEdit::editTextFromExternal(const QString &text)
{
    setValueFromString(formatText(text));
    // Set by hand because setText leaves it alone; without it the emit below would return at once.
    m_userEdited = true;
    emitPsDataChangeRequired();
}

void EditorPartsLineEdit::emitPsDataChangeRequired(QString value)
{
    Q_EMIT psDataChangeRequired(value);
    setLastValue(value);
}

unsigned int EditorPartsLineEdit::codeOf(const QString &text, int i)
{
    // Codes above 255 become 0: "A" gives 65, a character at 0x3042 gives 0. The index must lie
    // inside the text.
    const ushort code = text.at(i).unicode();
    return code <= 255 ? code : 0;
}

void EditorPartsLineEdit::emitPsDataChangeRequired()
{
    if (!m_userEdited)
        return;
    // Cleared before any signal goes out, so a nested call or a second editingFinished for the
    // same edit emits nothing.
    m_userEdited = false;
    QString text = formatText(this->text());
    // With 4 elements "AB" is padded to "AB" and two spaces and goes out as 65, 66, 32, 32, which
    // overwrites what is left of a longer old text.
    if (text.size() < m_elementCount)
        text = text.leftJustified(m_elementCount, ' ');
    // PSINDEX is borrowed for the loop and put back after it. The previous text is read before the
    // first signal, as a receiver may overwrite the container.
    const QVariant savedIndex = property("PSINDEX");
    // An unbound field has no container to take the previous text from.
    m_previousValue = owner() ? getPsData(owner()->psData()) : QString();
    for (int i = 0; i < m_elementCount; ++i) {
        setProperty("PSINDEX", i);
        // isUserEdited() returns this flag, so with 4 elements it is true just while the signal
        // for index 3 is delivered.
        m_lastElement = i == m_elementCount - 1;
        emitPsDataChangeRequired(QString::number(codeOf(text, i)));
    }
    m_lastElement = false;
    setProperty("PSINDEX", savedIndex);
}

void EditorPartsLineEdit::onTextEdited(QString)
{
    m_userEdited = true;
}

void EditorPartsLineEdit::onEditingFinished()
{
    setText(formatText(text()));
    emitPsDataChangeRequired();
}

void EditorPartsLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setText(formatText(text()));
}

void EditorPartsLineEdit::focusOutEvent(QFocusEvent *event)
{
    setText(formatText(text()));
    QLineEdit::focusOutEvent(event);
}

QString EditorPartsLineEdit::getPsData(const nuv::velk::data::PsDataContainer *container)
{
    if (!container)
        return QString();
    const QVariant savedIndex = property("PSINDEX");
    QString text;
    for (int i = 0; i < m_elementCount; ++i) {
        // The base getPsData reads the element that PSINDEX names, hence the property is moved for
        // each character.
        setProperty("PSINDEX", i);
        const unsigned int code = EditorPartsMixin::getPsData(container).toUInt();
        text.append(QChar(ushort(code & 0xFF)));
    }
    setProperty("PSINDEX", savedIndex);
    return text;
}

void EditorPartsLineEdit::setValueToPsData(nuv::velk::data::PsDataContainer *container,
                                           const QString &value)
{
    if (!container)
        return;
    // leftJustified pads but does not cut; characters beyond the element count are left out by the
    // loop bound.
    const QString text = value.leftJustified(m_elementCount, ' ');
    for (int i = 0; i < m_elementCount; ++i)
        container->setData(QString::number(codeOf(text, i)), psIdOf(this), psBlockOf(this),
                           unsigned(i), true);
}

} // namespace nuv::velk::gui
