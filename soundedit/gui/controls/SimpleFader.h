/*
 * Declares a fader for unsigned numbers between a minimum and a maximum, and a variant for
 * coefficients that are shifted by an offset. The base class owns the value, the range, the steps
 * and the timing of reports. Three protected virtuals form the seam between the two classes: one
 * turns a value into the number shown, one turns a typed number back into a value, and one reports
 * a change. The variant overrides these three and leaves the rest to the base.
 */
#pragma once

#include "EditorPartsMixin.h"

#include <QColor>
#include <QElapsedTimer>
#include <QVariant>
#include <QWidget>

class QTimer;

namespace Ui {
class SimpleFader;
}

namespace nuv::velk::gui {

// A compact numeric part for ranges too wide for a slider: a line edit (decimal or
// hexadecimal) beside a drag strip. Drag reports are throttled to one per emission interval,
// with a trailing report once the hand stops.
class SimpleFader : public QWidget, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit SimpleFader(QWidget *parent = nullptr);
    // Cannot be defined inline: Ui::SimpleFader is only forward-declared here, and deleting the
    // form needs its full type.
    ~SimpleFader() override;

    // In milliseconds, the unit of QTimer and QElapsedTimer, so 100 allows about ten reports a
    // second.
    static constexpr int EmissionInterval = 100;

    unsigned long long value() const { return m_value; }
    unsigned long long minimum() const { return m_minimum; }
    unsigned long long maximum() const { return m_maximum; }
    void setMaximum(unsigned long long max);
    void setMinimum(unsigned long long min);
    void setMinMax(unsigned long long min, unsigned long long max);
    void setValue(unsigned long long value);
    void setValueUsingTimer(unsigned long long value);
    unsigned long long setValueInternal(unsigned long long value);
    // Plain unsigned sums wrap: 3 plus a delta of -5 gives 2^64 - 2, so a range check made after
    // the addition would pick the maximum instead of the minimum.
    static unsigned long long fixOverflow(unsigned long long value, long long delta);

    unsigned long long defaultValue() const { return m_defaultValue; }
    // Stores the number without checking it against the range, and leaves the current value alone.
    void setDefaultValue(unsigned long long value) { m_defaultValue = value; }
    unsigned long long displayOffset() const { return m_displayOffset; }
    // Only stores the offset; text already shown is not rebuilt by this call.
    void setDisplayOffset(unsigned long long offset) { m_displayOffset = offset; }
    int displayMode() const { return m_displayMode; }
    void setDisplayMode(int mode) { m_displayMode = mode; }
    int dragStep() const { return m_dragStep; }
    void setWheelStep(int step) { m_wheelStep = step; }
    void setKeyStep(int step) { m_keyStep = step; }
    unsigned long long moveRange() const { return m_moveRange; }
    void setMoveRange(unsigned long long range);
    void updateMoveRange();
    QString displayedText() const;

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    // The list is dropped, since the fader works on a number range and has no items.
    void assignItemList(const QStringList &) override { }
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    // Differences travel as int although values are unsigned long long, so a relative step is
    // limited to the int range.
    int getValueDiff(const QString &oldValue, const QString &newValue) override;
    QString addDiffValue(const QString &value, int diff) override;

public Q_SLOTS:
    void setValueByDrag(int dx);
    void setValueByLineEdit();
    void setValueByLineEditKeyEvent(int key);
    void changeLineEditTextColor();
    void resetLineEditTextColor();
    void timerSlot();
    void emitPsDataChangeRequired(const QString &text);

Q_SIGNALS:
    // The signal is overloaded, so a connection by member pointer has to pick one with qOverload.
    void valueChanged(unsigned long long value);
    void valueChanged(const QString &text);
    void psDataChangeRequired(const QString &text);

protected:
    // The result is signed, so an unsigned value can be shown as a negative number. An override
    // must stay the inverse of the line-edit hook below, or retyping the shown number would give
    // another value.
    virtual long long getDispValue_for_setValueInternal(unsigned long long value);
    virtual unsigned long long getDispValue_for_setValueByLineEdit(long long shown);
    virtual void emitValueChanged(unsigned long long value);

    void wheelEvent(QWheelEvent *event) override;

    Ui::SimpleFader *m_ui;

private:
    void reportRateLimited(unsigned long long value);
    void reportNow(unsigned long long value);
    void setLineEditTextColor(const QColor &color);

    unsigned long long m_maximum = 100;
    unsigned long long m_minimum = 0;
    unsigned long long m_value = 0;
    unsigned long long m_defaultValue = 0;
    unsigned long long m_displayOffset = 0;
    int m_dragStep = 1;
    int m_emissionInterval = EmissionInterval;
    int m_wheelStep = 1;
    int m_keyStep = 1;
    int m_displayMode = 0;
    unsigned long long m_moveRange = 256;
    // A QElapsedTimer is invalid until started, and elapsed() means nothing before then.
    QElapsedTimer m_emissionClock;
    // Has no initializer, so the constructor must set it before anything reads it.
    QTimer *m_emissionTimer;
    unsigned long long m_lastValue = 0;
    QColor m_normalTextColor;
};

// The fader for the wide DSP coefficients: values leave the control and show shifted by the
// parameter's centre, modulo 2^20.
class DspLongParameterFader : public SimpleFader
{
    Q_OBJECT
public:
    explicit DspLongParameterFader(QWidget *parent = nullptr);

    // Equals 0xFFFFF. Masking an unsigned result is modulo 2^20 even after a wrap: (5 - 10) & mask
    // is 1048571, and adding 10 and masking again gives back 5.
    static constexpr unsigned long long CoefficientMask = (1ULL << 20) - 1;

    void setValueOffset(unsigned long long offset);
    unsigned long long valueOffset() const { return m_valueOffset; }

protected:
    long long getDispValue_for_setValueInternal(unsigned long long value) override;
    unsigned long long getDispValue_for_setValueByLineEdit(long long shown) override;
    // value() is not virtual and still returns the stored number, so it can differ from the one
    // reported here.
    void emitValueChanged(unsigned long long value) override;

private:
    unsigned long long m_valueOffset = 0;
};

} // namespace nuv::velk::gui
