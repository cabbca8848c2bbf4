/*
 * Puts the parts interface on top of a QCheckBox, so that a page can handle it through texts like
 * the other parts. QCheckBox has to stay the first base, because moc expects the QObject branch
 * there.
 */
#pragma once

#include "EditorPartsMixin.h"

#include <QCheckBox>

namespace nuv::velk::gui {

// An on/off parameter as a check box; its value texts are "1" and "0".
class EditorPartsCheckBox : public QCheckBox, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsCheckBox(QWidget *parent = nullptr);

    static Qt::CheckState stringToState(const QString &text);
    static QString stateToString(Qt::CheckState state);

    void setValueFromString(const QString &text) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    // Does nothing, since the two states need no item texts.
    void assignItemList(const QStringList &items) override;
    QString getWidgetValueAsString() override;
    // Also empty: no range or default is taken from the attribute.
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &from, const QString &to) override;
    QString addDiffValue(const QString &value, int diff) override;

Q_SIGNALS:
    void psDataChangeRequired(QString);

private Q_SLOTS:
    void emitPsDataChangeRequired(QString text);
    void emitPsDataChangeRequired(int state);
};

} // namespace nuv::velk::gui
