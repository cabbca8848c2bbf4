/*
 * Holds one unsigned value between a minimum and a maximum and lets the user change it by drag,
 * wheel, arrow keys or typed text. Changes pass through setValueInternal, which clamps the value
 * and writes it to the edit field without any signal, and are then reported. reportNow sends at
 * once, while reportRateLimited thins out fast changes and uses a timer to deliver the last one.
 * The value signal's string form also drives psDataChangeRequired. The derived fader adds an
 * offset under a mask to what is shown and sent.
 */
#include "SimpleFader.h"
#include "ui_SimpleFader.h"

#include "ParameterAttrib.h"
#include "WheelDelta.h"

#include <QTimer>
#include <QWheelEvent>
#include <climits>

namespace nuv::velk::gui {

SimpleFader::SimpleFader(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::SimpleFader)
    , m_emissionTimer(new QTimer(this))
{
    m_ui->setupUi(this);
    m_ui->lineEdit->setMinimumWidth(36);
    m_emissionTimer->setSingleShot(true);
    // Longer than the emission interval, so the timer fires only after the changes have paused.
    m_emissionTimer->setInterval(2 * m_emissionInterval);

    connect(m_ui->tracker, SIGNAL(tracking(int)), this, SLOT(setValueByDrag(int)));
    connect(m_ui->lineEdit, SIGNAL(textEdited(QString)), this, SLOT(changeLineEditTextColor()));
    connect(m_ui->lineEdit, SIGNAL(returnPressed()), this, SLOT(setValueByLineEdit()));
    connect(m_ui->lineEdit, SIGNAL(keyPressed(int)), this, SLOT(setValueByLineEditKeyEvent(int)));
    connect(this, SIGNAL(valueChanged(QString)), this, SLOT(emitPsDataChangeRequired(QString)));
    connect(m_emissionTimer, SIGNAL(timeout()), this, SLOT(timerSlot()));

    m_emissionClock.start();
    m_normalTextColor = m_ui->lineEdit->palette().color(QPalette::Text);
    setValueInternal(m_value);
}

SimpleFader::~SimpleFader()
{
    // Frees only the holder of the form's pointers; the form's widgets are children of this
    // widget.
    delete m_ui;
    m_emissionTimer->stop();
}

// A maximum below the minimum is ignored, which keeps the range valid for qBound. A value above
// the new maximum is pulled down and reported.
void SimpleFader::setMaximum(unsigned long long max)
{
    if (max < m_minimum)
        return;
    m_maximum = max;
    if (m_value > max)
        setValue(max);
}

void SimpleFader::setMinimum(unsigned long long min)
{
    if (min > m_maximum)
        return;
    m_minimum = min;
    if (m_value < min)
        setValue(min);
}

// Sets both limits together, since one at a time can be refused: going from 0..10 to 20..30,
// setMinimum(20) would be ignored. The value is reported even when it did not change.
void SimpleFader::setMinMax(unsigned long long min, unsigned long long max)
{
    if (max < min)
        return;
    m_minimum = min;
    m_maximum = max;
    setValue(m_value);
}

void SimpleFader::setValue(unsigned long long value)
{
    reportNow(setValueInternal(value));
}

void SimpleFader::setValueUsingTimer(unsigned long long value)
{
    reportRateLimited(setValueInternal(value));
}

unsigned long long SimpleFader::setValueInternal(unsigned long long value)
{
    m_value = qBound(m_minimum, value, m_maximum);
    const int base = m_displayMode == 1 ? 16 : 10;
    // setText does not raise textEdited, so a value set here does not turn the text red as typing
    // does.
    m_ui->lineEdit->setText(
            QString::number(qlonglong(getDispValue_for_setValueInternal(m_value)), base).toUpper());
    return m_value;
}

// Adds a signed step and stops at the ends of the type, so the later clamp sees the right side: 3
// with -5 gives 0, not a huge wrapped number that would be clamped to the maximum.
unsigned long long SimpleFader::fixOverflow(unsigned long long value, long long delta)
{
    if (delta < 0) {
        // Negating in unsigned arithmetic also works for the lowest long long, which has no
        // positive counterpart.
        const unsigned long long magnitude = 0ULL - static_cast<unsigned long long>(delta);
        return magnitude > value ? 0 : value - magnitude;
    }
    const auto step = static_cast<unsigned long long>(delta);
    return ULLONG_MAX - value < step ? ULLONG_MAX : value + step;
}

void SimpleFader::setMoveRange(unsigned long long range)
{
    m_moveRange = range;
    updateMoveRange();
}

void SimpleFader::updateMoveRange()
{
    // At least one value per pixel, so that a wide move range still drags a narrow range;
    // a move range of 0 counts as one pixel.
    const double span = double(m_maximum - m_minimum) / double(qMax(m_moveRange, 1ULL));
    // A span of 1000 over 200 pixels gives 5 per pixel, and 127 over 200 is raised from 0 to 1.
    // The upper case is tested first because converting a double too large for an int is
    // undefined.
    m_dragStep = span >= double(INT_MAX) ? INT_MAX : qMax(1, static_cast<int>(span));
}

QString SimpleFader::displayedText() const
{
    return m_ui->lineEdit->text();
}

void SimpleFader::reportNow(unsigned long long value)
{
    emitValueChanged(value);
    // A timer still pending from a drag then sends this value and not an older one.
    m_lastValue = value;
}

// Sends at once when more than the interval has passed since the last rate-limited emission.
// Otherwise the single-shot timer is started again, so a burst ends with one delayed emission of
// its last value.
void SimpleFader::reportRateLimited(unsigned long long value)
{
    if (m_emissionClock.elapsed() > m_emissionInterval) {
        m_emissionClock.restart();
        emitValueChanged(value);
        // The newest value has just gone out, so a delayed emission would only repeat it.
        m_emissionTimer->stop();
    } else {
        m_emissionTimer->start();
    }
    m_lastValue = value;
}

void SimpleFader::setValueByDrag(int dx)
{
    // Widened before multiplying, as a step near INT_MAX times a few pixels does not fit an int.
    const long long delta = static_cast<long long>(m_dragStep) * dx;
    reportRateLimited(setValueInternal(fixOverflow(m_value, delta)));
}

void SimpleFader::setValueByLineEditKeyEvent(int key)
{
    long long delta;
    if (key == Qt::Key_Up)
        delta = m_keyStep;
    else if (key == Qt::Key_Down)
        delta = -static_cast<long long>(m_keyStep);
    else
        return;
    reportNow(setValueInternal(fixOverflow(m_value, delta)));
}

void SimpleFader::wheelEvent(QWheelEvent *event)
{
    const long long delta
            = nuv::wheelDelta(event) >= 0 ? m_wheelStep : -static_cast<long long>(m_wheelStep);
    reportNow(setValueInternal(fixOverflow(m_value, delta)));
    event->accept();
}

// The text is read in the base it is shown in, so 7F in display mode 1 is 127 before the offset is
// applied. Reporting also takes the red colour off the text.
void SimpleFader::setValueByLineEdit()
{
    bool ok = false;
    const long long shown = m_ui->lineEdit->text().toLongLong(&ok, m_displayMode == 1 ? 16 : 10);
    // An unreadable text puts the current value back on display.
    const unsigned long long value
            = setValueInternal(ok ? getDispValue_for_setValueByLineEdit(shown) : m_value);
    reportNow(value);
}

// The difference may be negative: with an offset of 64, value 10 is shown as -54, and typing -54
// leads back to 10.
long long SimpleFader::getDispValue_for_setValueInternal(unsigned long long value)
{
    return static_cast<long long>(value - m_displayOffset);
}

unsigned long long SimpleFader::getDispValue_for_setValueByLineEdit(long long shown)
{
    // Saturating, so that a number typed below the offset gives the minimum, not a wrap.
    return fixOverflow(m_displayOffset, shown);
}

void SimpleFader::timerSlot()
{
    emitValueChanged(m_lastValue);
}

void SimpleFader::emitValueChanged(unsigned long long value)
{
    // The value is now accepted, so the colour that marks unconfirmed typing goes before the
    // receivers run.
    resetLineEditTextColor();
    Q_EMIT valueChanged(value);
    Q_EMIT valueChanged(QString::number(qulonglong(value)));
}

void SimpleFader::emitPsDataChangeRequired(const QString &text)
{
    Q_EMIT psDataChangeRequired(text);
    setLastValue(text);
}

void SimpleFader::setLineEditTextColor(const QColor &color)
{
    QPalette palette = m_ui->lineEdit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::WindowText, color);
    }
    m_ui->lineEdit->setPalette(palette);
}

void SimpleFader::changeLineEditTextColor()
{
    setLineEditTextColor(QColor(255, 0, 0));
}

void SimpleFader::resetLineEditTextColor()
{
    setLineEditTextColor(m_normalTextColor);
}

// Reads decimal whatever the display mode; an unreadable text gives the default value.
void SimpleFader::setValueFromString(const QString &text)
{
    bool ok = false;
    const long long number = text.toLongLong(&ok);
    setValue(ok ? static_cast<unsigned long long>(number) : m_defaultValue);
}

// Sends a signal even if nothing changes. A variant of a type not listed leaves the value alone,
// and the current one is sent.
void SimpleFader::setValueWithForceSignal(const QVariant &value)
{
    const unsigned long long before = m_value;
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        reportNow(setValueInternal(value.toUInt()));
        break;
    case QMetaType::QString:
        setValueFromString(value.toString());
        break;
    default:
        break;
    }
    if (m_value == before)
        emitValueChanged(m_value);
}

QString SimpleFader::getWidgetValueAsString()
{
    return QString::number(qulonglong(m_value));
}

// The limits are set before the default value, which is clamped to them, and the offset before it
// too, so that the final display uses the new offset. Limits in the wrong order are skipped and
// the old range stays.
void SimpleFader::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib)
{
    if (attrib.maximum >= attrib.minimum) {
        m_minimum = attrib.minimum;
        m_maximum = attrib.maximum;
        reportNow(setValueInternal(m_value));
    }
    m_displayOffset = attrib.displayOffset;
    reportNow(setValueInternal(attrib.defaultValue));
    m_defaultValue = attrib.defaultValue;
}

int SimpleFader::getValueDiff(const QString &oldValue, const QString &newValue)
{
    return getValueDiffForSlider(oldValue, newValue);
}

QString SimpleFader::addDiffValue(const QString &value, int diff)
{
    return addDiffValueForSlider(value, diff, static_cast<int>(m_minimum),
                                 static_cast<int>(m_maximum));
}

DspLongParameterFader::DspLongParameterFader(QWidget *parent)
    : SimpleFader(parent)
{ }

// The offset is kept for the masked arithmetic below and also passed on as the display offset.
void DspLongParameterFader::setValueOffset(unsigned long long offset)
{
    m_valueOffset = offset;
    setDisplayOffset(offset);
}

// Shows the sum of value and offset, cut to the mask, where the base class subtracts its offset.
long long DspLongParameterFader::getDispValue_for_setValueInternal(unsigned long long value)
{
    return static_cast<long long>((value + m_valueOffset) & CoefficientMask);
}

unsigned long long DspLongParameterFader::getDispValue_for_setValueByLineEdit(long long shown)
{
    // The inverse of the display: what is typed is what is shown.
    return (static_cast<unsigned long long>(shown) - m_valueOffset) & CoefficientMask;
}

// Receivers get the number on display, not m_value. As the offset is added only at this point and
// not to the stored values, a delayed emission does not add it twice.
void DspLongParameterFader::emitValueChanged(unsigned long long value)
{
    SimpleFader::emitValueChanged((value + m_valueOffset) & CoefficientMask);
}

} // namespace nuv::velk::gui
