/*
 * Holds the behaviour that parameter controls share: the binding is read from the widget's dynamic
 * properties, and the id, block and index found there address one value text in a container.
 * Instance methods reach the widget through the pure virtual asWidget(), so they must not be
 * called before the concrete class is constructed. The static helpers work on a bare widget
 * instead.
 */
#include "EditorPartsMixin.h"

#include "EditorWidgetBase.h"
#include "PsDataContainer.h"

#include <QVariantList>
#include <QWidget>

namespace nuv::velk::gui {

using data::PsDataContainer;

EditorPartsMixin::EditorPartsMixin() = default;

EditorPartsMixin::~EditorPartsMixin() = default;

void EditorPartsMixin::setViewMode(bool) { }

bool EditorPartsMixin::defaultActionEnabled()
{
    return true;
}

QString EditorPartsMixin::getPsData(const PsDataContainer *container)
{
    const QWidget *w = asWidget();
    if (!container || !isBound(w))
        return QString();
    return container->getData(psIdOf(w), psBlockOf(w), psIndexOf(w));
}

void EditorPartsMixin::setValueToPsData(PsDataContainer *container, const QString &value)
{
    const QWidget *w = asWidget();
    if (container)
        container->setData(value, psIdOf(w), psBlockOf(w), psIndexOf(w), true);
}

void EditorPartsMixin::setAppendixContextMenu() { }

bool EditorPartsMixin::undoBufferAppendable()
{
    return true;
}

QString EditorPartsMixin::getPreviousPsValue()
{
    if (!m_owner || !m_owner->psData())
        return QString();
    // Read from the owner's container, so this is the previous value just as long as the new one
    // has not been stored.
    return m_owner->psData()->getData(psKeyOf(asWidget(), m_owner->psData()));
}

bool EditorPartsMixin::isUserEdited()
{
    return true;
}

void EditorPartsMixin::setPsBlock(const Block &block)
{
    setPsBlockOf(asWidget(), block);
}

EditorPartsMixin::Block EditorPartsMixin::getPsBlock()
{
    return psBlockOf(asWidget());
}

int EditorPartsMixin::getValueDiffForSlider(const QString &from, const QString &to)
{
    bool okFrom = false, okTo = false;
    const int a = from.toInt(&okFrom);
    const int b = to.toInt(&okTo);
    // From "10" to "7" gives -3; a text that is no integer on either side gives 0, meaning no
    // step.
    return okFrom && okTo ? b - a : 0;
}

QString EditorPartsMixin::addDiffValueForSlider(const QString &value, int diff, int min, int max)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok)
        return value;
    // Added in 64 bits so that the sum cannot overflow before it is clamped: "120" plus 10 in the
    // range 0 to 127 gives "127".
    const qint64 sum = qint64(v) + diff;
    qint64 result = sum;
    if (sum < min)
        result = min;
    else if (sum > max)
        result = max;
    return QString::number(result);
}

bool EditorPartsMixin::isBound(const QWidget *widget)
{
    // Tests that the property exists, not its value: an id of 0 still counts as bound, which
    // psIdOf alone could not tell from a missing one.
    return widget && widget->property("PSID").isValid();
}

unsigned int EditorPartsMixin::psIdOf(const QWidget *widget)
{
    return widget ? widget->property("PSID").toUInt() : 0;
}

unsigned int EditorPartsMixin::psIndexOf(const QWidget *widget)
{
    return widget ? widget->property("PSINDEX").toUInt() : 0;
}

EditorPartsMixin::Block EditorPartsMixin::psBlockOf(const QWidget *widget)
{
    Block block;
    if (!widget)
        return block;
    const QVariantList list = widget->property("PSBLOCK").toList();
    for (const QVariant &v : list)
        block.append(static_cast<unsigned short>(v.toUInt()));
    return block;
}

void EditorPartsMixin::setPsBlockOf(QWidget *widget, const Block &block)
{
    // Each number is stored as an int, and psBlockOf turns it back into an unsigned short without
    // loss. Unlike the readers, this needs a widget that is not null.
    QVariantList list;
    for (unsigned short n : block)
        list.append(int(n));
    widget->setProperty("PSBLOCK", list);
}

QString EditorPartsMixin::psKeyOf(const QWidget *widget, const PsDataContainer *container)
{
    if (!container)
        return QString();
    return container->getKey(psIdOf(widget), psBlockOf(widget), psIndexOf(widget));
}

EditorPartsMixin *EditorPartsMixin::fromObject(QObject *object)
{
    // A cross cast between unrelated bases of one object, which needs the run-time type; a null
    // object gives null.
    return dynamic_cast<EditorPartsMixin *>(object);
}

} // namespace nuv::velk::gui
