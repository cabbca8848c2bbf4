#pragma once

#include "EditorPartsMixin.h"

#include <QLineEdit>

namespace nuv::velk::gui {

// A text parameter (one character code per element) as a one-line field. A text edit
// stores every element through the page's edit road but makes one undo step.
class EditorPartsLineEdit : public QLineEdit, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsLineEdit(QWidget *parent = nullptr);

    // The text the field shows and emits.
    virtual QString formatText(QString text);

    void setValueFromString(const QString &value) override;
    void setValueWithForceSignal(const QVariant &value) override;
    QWidget *asWidget() override { return this; }
    void assignItemList(const QStringList &) override { }
    QString getWidgetValueAsString() override;
    void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) override;
    int getValueDiff(const QString &, const QString &) override { return 0; }
    QString addDiffValue(const QString &value, int) override { return value; }
    bool defaultActionEnabled() override { return false; }
    QString getPsData(const nuv::velk::data::PsDataContainer *container) override;
    void setValueToPsData(nuv::velk::data::PsDataContainer *container,
                          const QString &text) override;
    QString getPreviousPsValue() override { return m_previousValue; }
    bool isUserEdited() override { return m_lastElement; }

    void editTextFromExternal(const QString &text);
    int elementCount() const { return m_elementCount; }

Q_SIGNALS:
    void psDataChangeRequired(QString);

public Q_SLOTS:
    void emitPsDataChangeRequired(QString value);
    void emitPsDataChangeRequired();
    void onTextEdited(QString);
    void onEditingFinished();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static unsigned int codeOf(const QString &text, int i);

    int m_elementCount = 1;
    bool m_userEdited = false;
    bool m_lastElement = false;
    QString m_previousValue;
};

// A name field: whatever is typed becomes a name the keyboard can store.
class DataNameLineEdit : public EditorPartsLineEdit
{
    Q_OBJECT
public:
    using EditorPartsLineEdit::EditorPartsLineEdit;
    QString formatText(QString text) override;
};

} // namespace nuv::velk::gui
