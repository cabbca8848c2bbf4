#pragma once

#include "EditorPartsMixin.h"
#include "RadioGroup.h"

namespace nuv::velk::gui {

// A list parameter as a radio group: the value is the checked button's text and relative
// steps move through the buttons in order.
class EditorPartsRadioGroup : public nuv::RadioGroup, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsRadioGroup(QWidget *parent = nullptr);

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    void assignItemList(const QStringList &items) override;
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &from, const QString &to) override;
    QString addDiffValue(const QString &value, int diff) override;

Q_SIGNALS:
    void psDataChangeRequired(QString);

public Q_SLOTS:
    void emitPsDataChangeRequired(QString value);
};

} // namespace nuv::velk::gui
