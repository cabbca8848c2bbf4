#pragma once

#include "EditorPartsMixin.h"

#include <QComboBox>

namespace nuv::velk::gui {

// A list parameter as a combo box; its value text is the current item's text.
class EditorPartsComboBox : public QComboBox, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsComboBox(QWidget *parent = nullptr);

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    void assignItemList(const QStringList &items) override;
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &from, const QString &to) override;
    QString addDiffValue(const QString &value, int diff) override;

    // Pushes the edited box of a low/high pair back against the other one; true when
    // it had to.
    static bool modifyLowHighRelation(EditorPartsComboBox *edited, EditorPartsComboBox *low,
                                      EditorPartsComboBox *high, bool equalAllowed);

Q_SIGNALS:
    void psDataChangeRequired(QString);

private Q_SLOTS:
    void emitPsDataChangeRequired(QString text);

private:
    int itemPosition(const QString &text) const;
};

} // namespace nuv::velk::gui
