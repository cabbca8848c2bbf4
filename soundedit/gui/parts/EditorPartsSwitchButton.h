/*
 * Adapts a two-sided switch button to the mixin interface, so that code which handles parameter
 * parts as texts can set, read and step it.
 */
#pragma once

#include "EditorPartsMixin.h"
#include "StandardGuiSwitchButton.h"

namespace nuv::velk::gui {

// A two-item list parameter as a standard switch button: side 1 stands for item 0,
// side 2 for item 1.
class EditorPartsSwitchButton : public nuv::StandardGuiSwitchButton, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsSwitchButton(QWidget *parent = nullptr);

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    void assignItemList(const QStringList &items) override;
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &from, const QString &to) override;
    QString addDiffValue(const QString &value, int diff) override;

    nuv::SwitchButton::State stringToState(const QString &text) const;
    QString stateToString(nuv::SwitchButton::State state) const;

Q_SIGNALS:
    void psDataChangeRequired(QString);

public Q_SLOTS:
    void emitPsDataChangeRequired(QString value);
    // Takes the button's state number and passes its text to the QString overload; the
    // constructor's SIGNAL/SLOT strings select this one by its int argument.
    void emitPsDataChangeRequired(int state);

private:
    // Both texts are empty until assignItemList runs, and until then every text maps to side 1.
    QString m_side1Text;
    QString m_side2Text;
};

} // namespace nuv::velk::gui
