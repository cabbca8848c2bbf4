/*
 * Turns slider movement into data changes and keeps the values from before a drag. Each move emits
 * its value at once, so the container may already follow the drag; the press therefore remembers
 * the stored values of this slider and those tied to it. The release compares them with what is
 * stored then and, if any differs, emits the value once more. For that last emission
 * getPreviousPsValue can hand out the remembered value instead of the stored one.
 */
#include "EditorPartsSlider.h"

#include "EditorWidgetBase.h"
#include "PsDataContainer.h"

#include <QAbstractSlider>
#include <QCursor>
#include <QToolTip>
#include <QWheelEvent>

namespace nuv::velk::gui {

EditorPartsSliderMixin::EditorPartsSliderMixin()
{
    // The part is not complete yet; it is found on first use.
}

EditorPartsSliderMixin::~EditorPartsSliderMixin() = default;

EditorPartsMixin *EditorPartsSliderMixin::part()
{
    // Crosses to the sibling base of the same object. The first success also records the part in
    // m_ownParts, so callers must call this before they walk that list.
    EditorPartsMixin *p = dynamic_cast<EditorPartsMixin *>(this);
    if (p && m_ownParts.isEmpty())
        m_ownParts.append(p);
    return p;
}

QString EditorPartsSliderMixin::storedValue(EditorPartsMixin *part)
{
    EditorWidgetBase *page = part->owner();
    // The empty result makes hasStartValue() false, so without a page no start value is handed
    // out.
    if (!page || !page->psData())
        return QString();
    return page->psData()->getData(EditorPartsMixin::psKeyOf(part->asWidget(), page->psData()));
}

QList<EditorPartsMixin *> EditorPartsSliderMixin::affectedSliders()
{
    QList<EditorPartsMixin *> sliders;
    EditorPartsMixin *self = part();
    if (!self)
        return sliders;
    QSet<EditorPartsMixin *> set = EditorWidgetBase::getSyncedAndLinkedPartsSet(self);
    for (EditorPartsMixin *p : m_ownParts)
        set.insert(p);
    // Callers use the result of the same cast without a null check and rely on this filter.
    for (EditorPartsMixin *p : set)
        if (dynamic_cast<EditorPartsSliderMixin *>(p))
            sliders.append(p);
    return sliders;
}

bool EditorPartsSliderMixin::checkUndoBufferAppendable()
{
    EditorPartsMixin *self = part();
    auto *slider = self ? qobject_cast<QAbstractSlider *>(self->asWidget()) : nullptr;
    if (!slider)
        return false;
    const bool result = !slider->isSliderDown();
    // Without an owner just this slider's own state counts.
    if (!self->owner())
        return result;
    QSet<EditorPartsMixin *> set = EditorWidgetBase::getSyncedAndLinkedPartsSet(self);
    for (EditorPartsMixin *p : m_ownParts)
        set.insert(p);
    // One held slider is enough to refuse: when a linked slider merely follows a drag, it is not
    // down itself, but the dragged one is.
    for (EditorPartsMixin *p : set) {
        auto *s = qobject_cast<QAbstractSlider *>(p->asWidget());
        if (s && s->isSliderDown())
            return false;
    }
    return result;
}

void EditorPartsSliderMixin::updateSynchronizedSlidersStartValue()
{
    for (EditorPartsMixin *p : affectedSliders())
        dynamic_cast<EditorPartsSliderMixin *>(p)->m_startValue = storedValue(p);
}

void EditorPartsSliderMixin::updateSliderStartValue()
{
    if (EditorPartsMixin *self = part())
        m_startValue = storedValue(self);
}

bool EditorPartsSliderMixin::isChangedFromStartValue()
{
    if (!part())
        return true;
    // Compares stored values rather than slider positions, so a change that reached just a linked
    // part counts as well.
    for (EditorPartsMixin *p : affectedSliders())
        if (storedValue(p) != dynamic_cast<EditorPartsSliderMixin *>(p)->m_startValue)
            return true;
    return false;
}

QString EditorPartsSliderMixin::takeStartValue()
{
    QString value = m_startValue;
    // Cleared when handed out, so that a later edit without a drag, such as a wheel step, does not
    // get an old start value.
    m_startValue.clear();
    return value;
}

EditorPartsSlider::EditorPartsSlider(QWidget *parent)
    : QSlider(parent)
{
    connect(this, SIGNAL(valueChanged(int)), this, SLOT(emitPsDataChangeRequired(int)));
    connect(this, SIGNAL(sliderPressed()), this, SLOT(onSliderPressed()));
    connect(this, SIGNAL(sliderReleased()), this, SLOT(onSliderReleased()));
}

void EditorPartsSlider::emitPsDataChangeRequired(int value)
{
    showValueToolTip(value);
    emitPsDataChangeRequired(QString::number(value));
}

void EditorPartsSlider::emitPsDataChangeRequired(QString text)
{
    Q_EMIT psDataChangeRequired(text);
    setLastValue(text);
}

void EditorPartsSlider::showValueToolTip(int value)
{
    if (!isVisible())
        return;
    // The tip shows the value less its offset: 70 with an offset of 64 reads as 6. With the mouse
    // elsewhere, it appears at the slider's top left corner.
    const QString text = QString::number(value - m_displayOffset);
    const QPoint at = underMouse() ? QCursor::pos() : mapToGlobal(QPoint(0, 0));
    QToolTip::showText(at, text, this);
}

void EditorPartsSlider::mouseMoveEvent(QMouseEvent *event)
{
    QSlider::mouseMoveEvent(event);
    showValueToolTip(value());
}

void EditorPartsSlider::wheelEvent(QWheelEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    const int delta
            = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // One event moves the value by one, whatever the size of its angle. The horizontal angle
    // counts just when the vertical one is 0.
    if (delta < 0)
        setValue(value() - 1);
    else if (delta > 0)
        setValue(value() + 1);
    else
        QSlider::wheelEvent(event);
}

void EditorPartsSlider::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib)
{
    // The range must be set before the value, because setValue clamps to the current range: with
    // Qt's initial maximum of 99, a default of 100 would be cut to 99.
    setMinimum(int(attrib.minimum));
    setMaximum(int(attrib.maximum));
    setValue(int(attrib.defaultValue));
    m_displayOffset = int(attrib.displayOffset);
}

void EditorPartsSlider::setValueFromString(const QString &text)
{
    // A text that is no number counts as 0, and setValue then clamps it to the range.
    setValue(text.toInt());
}

void EditorPartsSlider::setValueWithForceSignal(const QVariant &v)
{
    const int before = value();
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        setValue(v.toInt());
        break;
    case QMetaType::QString:
        setValueFromString(v.toString());
        break;
    default:
        break;
    }
    // setValue emits nothing when the value stays the same, so 64 set on a slider already at 64 is
    // reported by hand.
    if (value() == before)
        Q_EMIT valueChanged(value());
}

QString EditorPartsSlider::getWidgetValueAsString()
{
    return QString::number(value());
}

int EditorPartsSlider::getValueDiff(const QString &oldValue, const QString &newValue)
{
    return getValueDiffForSlider(oldValue, newValue);
}

QString EditorPartsSlider::addDiffValue(const QString &v, int diff)
{
    return addDiffValueForSlider(v, diff, minimum(), maximum());
}

bool EditorPartsSlider::undoBufferAppendable()
{
    return checkUndoBufferAppendable();
}

QString EditorPartsSlider::getPreviousPsValue()
{
    // After a drag from 10 to 50 the container may already hold 50, so the remembered "10" is
    // returned. While a slider is held, or with nothing remembered, the stored value is used.
    if (undoBufferAppendable() && hasStartValue())
        return takeStartValue();
    return EditorPartsMixin::getPreviousPsValue();
}

void EditorPartsSlider::onSliderPressed()
{
    updateSliderStartValue();
    updateSynchronizedSlidersStartValue();
}

void EditorPartsSlider::onSliderReleased()
{
    // Qt clears the down state before it emits sliderReleased, so this repeat of the final value
    // can pass checkUndoBufferAppendable, which refused the moves during the drag. A press and
    // release that changed no stored value emits nothing.
    if (isChangedFromStartValue())
        emitPsDataChangeRequired(value());
}

} // namespace nuv::velk::gui
