#pragma once

#include "EditorPartsMixin.h"

#include <QHash>
#include <QSet>
#include <QToolButton>
#include <QWidget>

class QAction;
class QMenu;

namespace nuv::velk::gui {

// A parameter chosen from a menu tree: each value action carries its value text in the
// dynamic property "VALUE"; the chosen action and the menus above it show checked.
class EditorPartsMenu : public QWidget, public EditorPartsMixin
{
    Q_OBJECT
public:
    static const char *const ValueProperty;

    explicit EditorPartsMenu(QWidget *parent = nullptr);

    void assignMenu(QMenu *menu);
    void setupAllAction(QMenu *menu);
    QStringList getActionPath(QAction *action) const;
    QAction *currentAction() const { return m_currentAction; }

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
    void currentActionChanged(QAction *action);

public Q_SLOTS:
    void emitPsDataChangeRequired();
    void emitPsDataChangeRequired(QString value);

private:
    QMenu *m_menu = nullptr;
    QHash<QString, QAction *> m_valueMap;
    QSet<QAction *> m_checked;
    QAction *m_currentAction = nullptr;
};

// A tool button that pops the menu up and shows the path of the chosen action; every part
// operation goes to its inner menu part.
class EditorPartsMenuButton : public QToolButton, public EditorPartsMixin
{
    Q_OBJECT
public:
    explicit EditorPartsMenuButton(QWidget *parent = nullptr);

    void assignMenu(QMenu *menu);
    EditorPartsMenu *menuPart() const { return m_part; }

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
    void currentActionChanged(QAction *action);

public Q_SLOTS:
    void emitPsDataChangeRequired(QString value);
    void setTextByAction(QAction *action);

private:
    EditorPartsMenu *m_part;
};

} // namespace nuv::velk::gui
