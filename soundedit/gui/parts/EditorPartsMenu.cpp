/*
 * Lets a value be picked from a tree of menus by means of a map from value text to action.
 * Assigning a menu walks the tree, connects its actions and fills the map, so it has to come
 * before any value is set. A triggered action is turned into its value text, shown as checked and
 * emitted as a change. The button wraps such a part: it forwards value calls to it, repeats its
 * signals as its own and takes its text from the path of the current action.
 */
#include "EditorPartsMenu.h"

#include <QAction>
#include <QMenu>

namespace nuv::velk::gui {

const char *const EditorPartsMenu::ValueProperty = "VALUE";

EditorPartsMenu::EditorPartsMenu(QWidget *parent)
    : QWidget(parent)
{ }

void EditorPartsMenu::assignMenu(QMenu *menu)
{
    m_menu = menu;
    if (menu)
        setupAllAction(menu);
}

void EditorPartsMenu::setupAllAction(QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        action->setChecked(false);
        action->setCheckable(false);
        // A unique connection keeps a second walk over the same menu from connecting again, which
        // would emit one click twice.
        connect(action, SIGNAL(triggered()), this, SLOT(emitPsDataChangeRequired()),
                Qt::UniqueConnection);
        // If two actions carry the same value text, the later one in the walk replaces the earlier
        // and is the one checked for that value.
        m_valueMap.insert(action->property(ValueProperty).toString(), action);
        if (QMenu *sub = action->menu())
            setupAllAction(sub);
    }
}

QStringList EditorPartsMenu::getActionPath(QAction *action) const
{
    if (!action)
        return {QStringLiteral("/ERROR")};
    QStringList path {action->text()};
    // Climbs from menu to parent menu and stops below the assigned one, whose title is left out:
    // an action "Soft" in the submenu "Pads" gives "Pads", "Soft". It relies on each action being
    // a child of its menu.
    for (auto *menu = qobject_cast<QMenu *>(action->parent()); menu && menu != m_menu;
         menu = qobject_cast<QMenu *>(menu->parent()))
        path.prepend(menu->menuAction()->text());
    return path;
}

void EditorPartsMenu::setValueFromString(const QString &text)
{
    // Just the actions marked last time are reset, not the whole tree. Making them uncheckable
    // again keeps a click from toggling them.
    for (QAction *action : qAsConst(m_checked)) {
        action->setChecked(false);
        action->setCheckable(false);
    }
    m_checked.clear();

    QAction *action = m_valueMap.value(text);
    // An unknown text leaves nothing checked and is announced as null, which the button shows as
    // "/ERROR".
    if (!action) {
        Q_EMIT currentActionChanged(nullptr);
        return;
    }
    action->setCheckable(true);
    action->setChecked(true);
    m_checked.insert(action);
    m_currentAction = action;
    Q_EMIT currentActionChanged(action);

    // The menus above must be checked too, because getWidgetValueAsString finds the value by
    // following checked actions down from the assigned menu.
    for (auto *menu = qobject_cast<QMenu *>(action->parent()); menu;
         menu = qobject_cast<QMenu *>(menu->parent())) {
        QAction *opener = menu->menuAction();
        opener->setCheckable(true);
        opener->setChecked(true);
        m_checked.insert(opener);
    }
}

void EditorPartsMenu::setValueWithForceSignal(const QVariant &value)
{
    if (value.type() == QVariant::String)
        setValueFromString(value.toString());
}

void EditorPartsMenu::assignItemList(const QStringList &) { }

QString EditorPartsMenu::getWidgetValueAsString()
{
    QMenu *menu = m_menu;
    while (menu) {
        QAction *checked = nullptr;
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->isChecked()) {
                checked = action;
                break;
            }
        }
        // A level with nothing checked means that no value is chosen, and the result is a null
        // string.
        if (!checked)
            return QString();
        if (!checked->menu())
            return checked->property(ValueProperty).toString();
        menu = checked->menu();
    }
    return QString();
}

void EditorPartsMenu::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &) { }

int EditorPartsMenu::getValueDiff(const QString &, const QString &)
{
    return 0;
}

QString EditorPartsMenu::addDiffValue(const QString &value, int)
{
    return value;
}

void EditorPartsMenu::emitPsDataChangeRequired()
{
    // sender() is set just while a signal is being delivered, so a direct call of this slot does
    // nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString value = action->property(ValueProperty).toString();
    // A click on the action that was already checked has just toggled it off; showing the value
    // again restores the mark.
    setValueFromString(value);
    emitPsDataChangeRequired(value);
}

void EditorPartsMenu::emitPsDataChangeRequired(QString value)
{
    Q_EMIT psDataChangeRequired(value);
    // Recorded after the signal, so a directly connected slot still finds the earlier text in
    // lastValue().
    setLastValue(value);
}

EditorPartsMenuButton::EditorPartsMenuButton(QWidget *parent)
    : QToolButton(parent)
    , m_part(new EditorPartsMenu(parent ? parent : this))
{
    // The inner part has no looks; shown, it would lie over its siblings and take their
    // clicks. Without a parent of our own the button keeps it.
    m_part->hide();
    setPopupMode(QToolButton::InstantPopup);
    connect(m_part, SIGNAL(psDataChangeRequired(QString)), this,
            SLOT(emitPsDataChangeRequired(QString)));
    // Directly connected slots run in the order of connection, so a listener on the button's own
    // signal is called before the button text changes.
    connect(m_part, SIGNAL(currentActionChanged(QAction *)), this,
            SIGNAL(currentActionChanged(QAction *)));
    connect(m_part, SIGNAL(currentActionChanged(QAction *)), this,
            SLOT(setTextByAction(QAction *)));
}

void EditorPartsMenuButton::assignMenu(QMenu *menu)
{
    // The part keeps plain pointers to the menu and its actions, and setMenu takes no ownership,
    // so the caller must keep the menu alive while it is assigned.
    m_part->assignMenu(menu);
    setMenu(menu);
}

void EditorPartsMenuButton::setTextByAction(QAction *action)
{
    setText(m_part->getActionPath(action).join(QStringLiteral(" > ")));
}

void EditorPartsMenuButton::emitPsDataChangeRequired(QString value)
{
    Q_EMIT psDataChangeRequired(value);
    // The button is a part of its own and keeps a last value beside that of the inner part.
    setLastValue(value);
}

void EditorPartsMenuButton::setValueFromString(const QString &text)
{
    m_part->setValueFromString(text);
}

void EditorPartsMenuButton::setValueWithForceSignal(const QVariant &value)
{
    m_part->setValueWithForceSignal(value);
}

void EditorPartsMenuButton::assignItemList(const QStringList &items)
{
    m_part->assignItemList(items);
}

QString EditorPartsMenuButton::getWidgetValueAsString()
{
    return m_part->getWidgetValueAsString();
}

void EditorPartsMenuButton::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib)
{
    m_part->setupByPsAttribute(attrib);
}

int EditorPartsMenuButton::getValueDiff(const QString &, const QString &)
{
    return 0;
}

QString EditorPartsMenuButton::addDiffValue(const QString &value, int)
{
    return value;
}

} // namespace nuv::velk::gui
