#pragma once

#include "ParameterAttrib.h"

#include <QMenu>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QObject;
class QWidget;

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

class EditorWidgetBase;

// The parts interface: the second base of every control that shows and edits one value
// of a parameter set. The binding lives in the widget's dynamic properties "PSID",
// "PSINDEX" and "PSBLOCK"; values travel as value texts.
//
// Every part class declares the signal psDataChangeRequired(QString) and a slot
// emitPsDataChangeRequired(QString) that emits it and then records the text as the last
// value (this class is no QObject and cannot declare them).
class EditorPartsMixin
{
public:
    using Block = QVector<unsigned short>;

    EditorPartsMixin();
    virtual ~EditorPartsMixin();

    // A text the part cannot show is reported by throwing it as a QString.
    virtual void setValueFromString(const QString &value) = 0;
    virtual void setValueWithForceSignal(const QVariant &value) = 0;
    virtual QWidget *asWidget() = 0;
    virtual void assignItemList(const QStringList &items) = 0;
    virtual QString getWidgetValueAsString() = 0;
    virtual void setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib) = 0;
    virtual int getValueDiff(const QString &from, const QString &to) = 0;
    virtual QString addDiffValue(const QString &value, int diff) = 0;
    virtual void setViewMode(bool viewMode);
    virtual bool defaultActionEnabled();
    virtual QString getPsData(const nuv::velk::data::PsDataContainer *container);
    virtual void setValueToPsData(nuv::velk::data::PsDataContainer *container,
                                  const QString &value);
    virtual void setAppendixContextMenu();
    virtual bool undoBufferAppendable();
    virtual QString getPreviousPsValue();
    virtual bool isUserEdited();

    void setPsBlock(const Block &block);
    Block getPsBlock();

    static int getValueDiffForSlider(const QString &from, const QString &to);
    static QString addDiffValueForSlider(const QString &value, int diff, int min, int max);

    // The binding of any part widget; a missing property reads as 0 or an empty block.
    static bool isBound(const QWidget *widget);
    static unsigned int psIdOf(const QWidget *widget);
    static unsigned int psIndexOf(const QWidget *widget);
    static Block psBlockOf(const QWidget *widget);
    static void setPsBlockOf(QWidget *widget, const Block &block);
    static QString psKeyOf(const QWidget *widget,
                           const nuv::velk::data::PsDataContainer *container);
    // The part behind an object, or null.
    static EditorPartsMixin *fromObject(QObject *object);

    QMenu *contextMenu() { return &m_contextMenu; }
    EditorWidgetBase *owner() const { return m_owner; }
    void setOwner(EditorWidgetBase *owner) { m_owner = owner; }
    bool isMouseOver() const { return m_mouseOver; }
    void setMouseOver(bool over) { m_mouseOver = over; }
    QString lastValue() const { return m_lastValue; }
    void setLastValue(const QString &value) { m_lastValue = value; }

    // Set by a page for a part whose value takes long to apply: its undo shows the wait
    // window.
    bool waitOnUndo = false;

private:
    QMenu m_contextMenu;
    EditorWidgetBase *m_owner = nullptr;
    bool m_mouseOver = false;
    QString m_lastValue;
};

} // namespace nuv::velk::gui
