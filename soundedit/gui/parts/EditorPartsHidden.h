#pragma once

#include "EditorPartsMixin.h"

#include <QWidget>

namespace nuv::velk::gui {

// Binds a parameter to a page without a visible control: the page changes the value from
// its own code and the change travels the edit road like a user's. Forced setting and
// relative steps are left to a derived part.
class EditorPartsHidden : public QWidget, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsHidden(QWidget *parent = nullptr);

    void setValueFromString(const QString &text) override;
    QWidget *asWidget() override { return this; }
    void assignItemList(const QStringList &items) override;
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;

Q_SIGNALS:
    void psDataChangeRequired(QString);

public Q_SLOTS:
    void setData(QString s);
    void emitPsDataChangeRequired(QString value);

private:
    QString m_data;
};

} // namespace nuv::velk::gui
