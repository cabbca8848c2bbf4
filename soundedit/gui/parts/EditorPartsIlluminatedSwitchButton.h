#pragma once

#include "EditorPartsMixin.h"
#include "IlluminatedSwitchButton.h"

namespace nuv::velk::gui {

// A two-item list parameter as an illuminated button: off stands for item 0, on for
// item 1. It paints itself as a dark panel with a lamp at its left end.
class EditorPartsIlluminatedSwitchButton : public nuv::IlluminatedSwitchButton,
                                           public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsIlluminatedSwitchButton(QWidget *parent = nullptr);

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    void assignItemList(const QStringList &items) override;
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &from, const QString &to) override;
    QString addDiffValue(const QString &value, int diff) override;

    void setOnOff(bool on) override;
    bool stringToState(const QString &text) const;
    QString stateToString(bool on) const;

Q_SIGNALS:
    void psDataChangeRequired(QString);

public Q_SLOTS:
    void emitPsDataChangeRequired(QString value);
    void emitPsDataChangeRequired(bool on);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_offText = QStringLiteral("0");
    QString m_onText = QStringLiteral("1");
};

} // namespace nuv::velk::gui
