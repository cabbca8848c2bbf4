/*
 * Stacks three knob classes, each adding to the one before: parameter binding and drawing, then
 * number display with a pop-up edit, then a display in tenths. Values passed between them are raw;
 * just the texts shown and typed are shifted. Derived knobs change the display through the virtual
 * functions of EditorPartsDial2, which its slots call.
 */
#pragma once

#include "EditorPartsMixin.h"
#include "EditorPartsSlider.h"
#include "UpDownDial.h"

#include <QVariant>

class QTimer;

namespace nuv::velk::gui {

class SimpleFaderLineEdit;

// A knob part with a self-drawn face whose value arc starts at the display offset.
class EditorPartsDial : public nuv::UpDownDial, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsDial(QWidget *parent = nullptr);

    // Stores the offset without a repaint; the arc and the number follow at the next one.
    void setDisplayOffset(int offset) { m_displayOffset = offset; }
    int displayOffset() const { return m_displayOffset; }
    void setDefaultValue(int value) { m_defaultValue = value; }
    int defaultValue() const { return m_defaultValue; }
    // Sets over how much movement the whole value range is spread; a larger number gives finer
    // steps.
    void setMoveRange(int range);
    int moveRange() const { return m_moveRange; }
    void updateMoveRange();
    int arcAdjustment() const { return m_arcAdjustment; }
    // Widens the sweep beyond 300 degrees and moves its start clockwise by the same angle.
    void setArcAdjustment(int degrees) { m_arcAdjustment = degrees; }

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    // A dial has a range and no items, so a list is ignored.
    void assignItemList(const QStringList &) override { }
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &oldValue, const QString &newValue) override;
    QString addDiffValue(const QString &value, int diff) override;

public Q_SLOTS:
    void emitPsDataChangeRequired(const QString &text);
    void emitPsDataChangeRequired(int value);

Q_SIGNALS:
    void psDataChangeRequired(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Arc angle of a value in degrees; 0 for a dial without a range.
    int arcAngle(int value) const;

    // Raw value shown as 0 by EditorPartsDial2; with 64, a raw 54 prints as -10.
    int m_displayOffset = 0;
    // Used when a parameter text is not an integer.
    int m_defaultValue = 0;
    int m_moveRange = 256;
    int m_arcAdjustment = 0;
};

// The knob part that prints its value, offers a pop-up line edit to type one and makes a
// whole drag one undo step.
class EditorPartsDial2 : public EditorPartsDial, public EditorPartsSliderMixin
{
    Q_OBJECT
public:
    explicit EditorPartsDial2(QWidget *parent = nullptr);
    ~EditorPartsDial2() override;

    // In milliseconds, counted from the last wheel event.
    static constexpr int HideInterval = 500;

    void setViewMode(bool on) override;
    void setAppendixContextMenu() override;
    bool undoBufferAppendable() override;
    QString getPreviousPsValue() override;
    bool isPinned() const { return m_pinned; }
    SimpleFaderLineEdit *lineEdit() const { return m_lineEdit; }

    // Receives the text for the edit; an override may build its own instead.
    virtual void setLineEditText(const QString &text);
    virtual QString getDisplayString(int value);

public Q_SLOTS:
    void performSliderPress();
    void performSliderRelease();
    virtual void onDialValueChanged(int value);
    virtual void onLineEditEditingFinished();
    void hideLineEdit();
    void onLineEditKeyPressed(int key);
    void showLineEdit();
    void onSliderPressed();
    void onSliderReleased();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Owned without a Qt parent and deleted in the destructor.
    SimpleFaderLineEdit *m_lineEdit;
    QTimer *m_hideTimer;
    // While true, hideLineEdit() leaves the edit open, whether the call comes from the timer, a
    // mouse release or finished typing.
    bool m_pinned = false;
};

// The master-tune knob: shows and takes the tuning as hertz with one decimal.
class MasterTuneDial : public EditorPartsDial2
{
    Q_OBJECT
public:
    explicit MasterTuneDial(QWidget *parent = nullptr);

    int tuneZero() const { return m_tuneZero; }
    QString getDisplayString(int value) override;
    void setLineEditText(const QString &text) override;

public Q_SLOTS:
    void onLineEditEditingFinished() override;

private:
    // Raw value that would stand for 0.0; read once from the parameter table at construction.
    int m_tuneZero;
};

} // namespace nuv::velk::gui
