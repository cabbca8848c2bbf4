/*
 * Shows one element of a DSP algorithm as a combo box, a knob or a wide fader, depending on the
 * parameter assigned to it. The owning editor creates the unit with a fixed index and calls
 * assignDspParameterInfo() whenever the algorithm is applied, which picks the control and sets its
 * range, items and default. Reloading then fills only the control left visible. Category,
 * parameter ids and the current algorithm come from the editor, so the same unit serves the DSP
 * page and the tone's DSP page.
 */
#include "AbstractDspParameterUnitWidget.h"
#include "ui_AbstractDspParameterUnitWidget.h"

#include "DspAlgorithm.h"
#include "DspEditorWidget.h"
#include "DspParameterType.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"

#include <QSignalBlocker>

namespace nuv::velk::gui {

using data::DspAlgorithm;
using data::DspParameter;
using data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;

AbstractDspParameterUnitWidget::AbstractDspParameterUnitWidget(int index, DspEditorWidget *editor)
    : EditorWidgetBase(editor)
    , ui(new Ui_AbstractDspParameterUnitWidget)
    , unitIndex(index)
    , editor(editor)
{
    ui->setupUi(this);
}

AbstractDspParameterUnitWidget::~AbstractDspParameterUnitWidget()
{
    delete ui;
}

PS::Category AbstractDspParameterUnitWidget::category() const
{
    return editor->category();
}

void AbstractDspParameterUnitWidget::initialize()
{
    // The combo box and the knob are bound to the same element; which of them counts is decided
    // later by visibility, as reloadWidget() skips hidden controls.
    setupParts(ui->comboBox, editor->parameter7Id(), {}, unitIndex);
    setupParts(ui->fader, editor->parameter7Id(), {}, unitIndex);
    setupParts(ui->simpleFader, editor->parameter16Id(), {}, unitIndex);
    ui->simpleFader->setDisplayMode(1);
    // Until a parameter is assigned, the knob is the control left showing.
    ui->comboBase->hide();
    ui->simpleFaderBase->hide();
}

unsigned long long AbstractDspParameterUnitWidget::heldCoefficient(long long value,
                                                                   long long center)
{
    // The difference may be negative; converting it to unsigned wraps, and the mask keeps the low
    // 20 bits. Value 100 with centre 64 gives 36, and value 5 with centre 8 gives -3, held as
    // 1048573.
    return static_cast<unsigned long long>(value - center) & DspLongParameterFader::CoefficientMask;
}

void AbstractDspParameterUnitWidget::assignDspParameterInfo(const DspParameter *parameter,
                                                            bool applyDefault)
{
    if (!parameter) {
        ui->comboBase->hide();
        ui->faderBase->hide();
        ui->simpleFaderBase->hide();
        // The name label doubles as the unit's in-use flag: isValid() looks at nothing else.
        ui->name->hide();
        return;
    }
    ui->name->show();
    setEnabled(true);
    ui->name->setText(parameter->key);

    // Ranges and items change silently: only the default given below is a write.
    if (parameter->type && parameter->type->isEnumerated()) {
        // This test comes first, so an enumerated parameter gets the combo box even if it is
        // marked hidden.
        ui->comboBase->show();
        ui->faderBase->hide();
        ui->simpleFaderBase->hide();
        const PsItemStringTable::Key key(category(), editor->parameter7Id());
        {
            const QSignalBlocker blocker(ui->comboBox);
            // The list depends on the element index as well as on the key, so each unit fetches
            // its own items.
            ui->comboBox->assignItemList(
                    PsItemStringTable::s_instance.getList(key, psData(), {}, unitIndex));
        }
        // Runs after the blocker's scope has ended, so the signal gets out. The combo box takes
        // the default counted from the minimum: a default value of 66 with a minimum of 64 is
        // passed as 2.
        if (applyDefault)
            ui->comboBox->setValueWithForceSignal(
                    QVariant(unsigned(parameter->type->defaultPsValue(parameter->defaultValue)
                                      - parameter->min)));
    } else if (parameter->hidden) {
        ui->faderBase->hide();
        ui->comboBase->hide();
        ui->simpleFaderBase->show();
        DspLongParameterFader *fader = ui->simpleFader;
        // Kept for reloadWidget(), which must shift stored values by the centre of the parameter
        // now shown.
        m_coefficientCenter = parameter->center;
        {
            const QSignalBlocker blocker(fader);
            const auto min = static_cast<unsigned long long>(parameter->min);
            const auto max = static_cast<unsigned long long>(parameter->max);
            // The fader refuses a minimum above its maximum: widen on the side that moves.
            if (min > fader->maximum()) {
                // Going from 0..10 to 20..30, a minimum of 20 would exceed the old maximum of 10,
                // so the maximum moves first. Going from 20..30 to 0..5, the other branch lowers
                // the minimum first.
                fader->setMaximum(max);
                fader->setMinimum(min);
            } else {
                fader->setMinimum(min);
                fader->setMaximum(max);
            }
            fader->setDefaultValue(heldCoefficient(parameter->defaultValue, parameter->center));
            fader->setValueOffset(static_cast<unsigned long long>(parameter->center));
            fader->updateMoveRange();
            // Puts the current value through the fader again now that its range and offset have
            // changed.
            fader->setValueInternal(fader->value());
        }
        if (applyDefault)
            fader->setValueWithForceSignal(QVariant::fromValue(
                    heldCoefficient(parameter->defaultValue, parameter->center)));
    } else {
        ui->faderBase->show();
        ui->comboBase->hide();
        ui->simpleFaderBase->hide();
        EditorPartsDial2 *knob = ui->fader;
        {
            const QSignalBlocker blocker(knob);
            knob->setRange(parameter->min, parameter->max);
            knob->setDefaultValue(parameter->defaultValue);
            knob->setDisplayOffset(parameter->center);
            knob->updateMoveRange();
            // Called by hand with the unchanged value, because the knob's own signals are blocked
            // here.
            knob->onDialValueChanged(knob->value());
        }
        if (applyDefault)
            knob->setValueWithForceSignal(
                    QVariant(unsigned(parameter->type->defaultPsValue(parameter->defaultValue))));
    }
    // The unit was sized for its knob when it was adopted; a wider control must not be
    // clipped, and a cell never shrinks, so the grid keeps its shape between algorithms.
    // The layouts are measured afresh: the unit may not have been shown yet.
    ui->gridLayout_4->invalidate();
    ui->base->updateGeometry();
    ui->gridLayout_5->invalidate();
    // Takes the larger of each dimension: a minimum of 80 by 60 and a hint of 120 by 50 give 120
    // by 60.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
}

bool AbstractDspParameterUnitWidget::isValid() const
{
    // Asks whether the label would show if its base were shown, so the answer holds even while the
    // page is closed.
    return ui->name->isVisibleTo(ui->base);
}

void AbstractDspParameterUnitWidget::reload()
{
    EditorWidgetBase::reload();
}

void AbstractDspParameterUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    // Also covers controls whose enclosing base is hidden, so a unit without a parameter reloads
    // nothing.
    if (!parts->asWidget()->isVisibleTo(this))
        return;
    if (parts == ui->simpleFader && psData()) {
        // What is stored is the coefficient itself; the fader holds it shifted by the centre.
        // A key without a value shows the current algorithm's coefficient default.
        const QString key = getPsKeyFromParts(parts->asWidget());
        const QString text = psData()->existData(key) ? psData()->getData(key)
                                                      : getDefaultValueFromParts(parts);
        bool ok = false;
        const long long stored = text.toLongLong(&ok);
        // Text that is not a number falls through to the base class's handling.
        if (ok) {
            ui->simpleFader->setValueFromString(
                    QString::number(heldCoefficient(stored, m_coefficientCenter)));
            return;
        }
    }
    EditorWidgetBase::reloadWidget(parts);
}

void AbstractDspParameterUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// The default comes from the current algorithm: the hidden list for the wide fader, the user list
// for the other two. Without an algorithm, or with an element past the end of the list, it is 0;
// without a container it is an empty string.
QString AbstractDspParameterUnitWidget::getDefaultValueFromParts(EditorPartsMixin *parts)
{
    if (!psData())
        return QString();
    const int element = int(EditorWidgetBase::getPsIndexFromParts(parts->asWidget()));
    const bool coefficient = parts == ui->simpleFader;
    const DspAlgorithm *algorithm = editor->currentAlgorithm();
    int value = 0;
    if (algorithm) {
        const QList<DspParameter> &list
                = coefficient ? algorithm->hiddenParameters : algorithm->parameters;
        if (element >= 0 && element < list.size())
            value = list.at(element).defaultValue;
    }
    return psData()->psValueToString(category(),
                                     coefficient ? editor->parameter16Id() : editor->parameter7Id(),
                                     unsigned(value), {}, unsigned(unitIndex));
}

} // namespace nuv::velk::gui
