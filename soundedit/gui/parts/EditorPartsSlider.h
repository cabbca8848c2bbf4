#pragma once

#include "EditorPartsMixin.h"

#include <QList>
#include <QSlider>
#include <QString>

namespace nuv::velk::gui {

// Makes a whole drag of a slider-like part one undo step, covering its synchronised and
// linked parts: values are remembered at the press, undo steps are refused while any
// slider among them is held down, and the release reports one final edit.
class EditorPartsSliderMixin
{
public:
    EditorPartsSliderMixin();
    virtual ~EditorPartsSliderMixin();
    // Reserved for slider kinds that need to react when a drag is taken for undo.
    virtual void onDragRecorded() { }

    bool checkUndoBufferAppendable();
    void updateSynchronizedSlidersStartValue();
    void updateSliderStartValue();
    bool isChangedFromStartValue();

    QString startValue() const { return m_startValue; }

protected:
    // The start value handed out once as the value before a drag.
    QString takeStartValue();
    bool hasStartValue() const { return !m_startValue.isEmpty(); }

private:
    EditorPartsMixin *part();
    QList<EditorPartsMixin *> affectedSliders();
    static QString storedValue(EditorPartsMixin *part);

    QString m_startValue;
    QList<EditorPartsMixin *> m_ownParts;
};

class EditorPartsSlider : public QSlider, public EditorPartsMixin, public EditorPartsSliderMixin
{
    Q_OBJECT
public:
    explicit EditorPartsSlider(QWidget *parent = nullptr);

    void showValueToolTip(int value);

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    void assignItemList(const QStringList &) override { }
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &oldValue, const QString &newValue) override;
    QString addDiffValue(const QString &value, int diff) override;
    bool undoBufferAppendable() override;
    QString getPreviousPsValue() override;

    int displayOffset() const { return m_displayOffset; }

Q_SIGNALS:
    void psDataChangeRequired(QString);

public Q_SLOTS:
    void emitPsDataChangeRequired(QString text);
    void emitPsDataChangeRequired(int value);
    void onSliderPressed();
    void onSliderReleased();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_displayOffset = 0;
};

} // namespace nuv::velk::gui
