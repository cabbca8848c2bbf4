/*
 * Shows and switches the state of one synchronisation group, and restores such states in bulk. A
 * stateChanged signal goes through setSyncState() to the controller base, which informs the
 * synchronizer and comes back through updateUiState(). Mode changes arrive as updateUiColor(),
 * while the text colour is chosen in event(), since it also depends on whether the button is lit.
 * The functions at the end reach the buttons through the synchronizer's controller list or through
 * the states saved in an undo item.
 */
#include "PartsSyncButton.h"

#include "EditorWidgetBase.h"
#include "UndoBuffer.h"

#include <QEvent>
#include <QMenu>

namespace nuv::velk::gui {

const QColor PartsSyncButton::s_absOnColor(0, 224, 0);
const QColor PartsSyncButton::s_absOffColor(80, 112, 16);
const QColor PartsSyncButton::s_absOnTextColor(255, 255, 255);
const QColor PartsSyncButton::s_absOffTextColor(204, 204, 204);
const QColor PartsSyncButton::s_relOnColor(255, 16, 16);
const QColor PartsSyncButton::s_relOffColor(112, 48, 48);
const QColor PartsSyncButton::s_relOnTextColor(255, 224, 224);
const QColor PartsSyncButton::s_relOffTextColor(204, 204, 204);

PartsSyncButton::PartsSyncButton(PartsSynchronizer *synchronizer, const QString &group,
                                 QWidget *parent)
    : IlluminatedSwitchButton(parent)
    , PartsSyncController(synchronizer, group)
{
    setStyleSheetMode(false);
    QFont f = font();
    f.setWeight(75);
    setFont(f);
    setText("S");
    setMaximumSize(16, 16);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The controller base is already constructed, so the synchronizer's current mode can be read
    // here.
    updateUiColor();
    connect(this, SIGNAL(stateChanged(bool)), this, SLOT(setSyncState(bool)));
    connect(this, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(showContextMenu(QPoint)));
}

void PartsSyncButton::updateUiState(bool on)
{
    // If this raises stateChanged, the guard in updateUiStateBase() stops the round trip from
    // coming back here.
    setOnOff(on);
}

void PartsSyncButton::updateUiColor()
{
    // Without a synchronizer there is no mode to show, and the colours stay as they are.
    if (!synchronizer())
        return;
    switch (synchronizer()->mode()) {
    case PartsSynchronizer::Absolute:
        setOnColor(s_absOnColor);
        setOffColor(s_absOffColor);
        break;
    case PartsSynchronizer::Relative:
        setOnColor(s_relOnColor);
        setOffColor(s_relOffColor);
        break;
    }
}

void PartsSyncButton::setSyncState(bool on)
{
    // The qualified name matters: a plain setSyncState(on) would call this slot again without end.
    PartsSyncController::setSyncState(on);
}

void PartsSyncButton::syncAllOn()
{
    setAllSyncState(true);
}

void PartsSyncButton::syncAllOff()
{
    setAllSyncState(false);
}

void PartsSyncButton::setAbsoluteMode()
{
    setMode(PartsSynchronizer::Absolute);
}

void PartsSyncButton::setRelativeMode()
{
    setMode(PartsSynchronizer::Relative);
}

void PartsSyncButton::showContextMenu(QPoint pos)
{
    // With no synchronizer the menu ticks Absolute Mode, and its entries then have no effect.
    const int mode = synchronizer() ? synchronizer()->mode() : PartsSynchronizer::Absolute;
    // Shown without a loop of its own; it goes once closed, its entry's slot run.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction("Sync All On", this, SLOT(syncAllOn()));
    menu->addAction("Sync All Off", this, SLOT(syncAllOff()));
    menu->addSeparator();
    QAction *absolute = menu->addAction("Absolute Mode", this, SLOT(setAbsoluteMode()));
    absolute->setCheckable(true);
    absolute->setChecked(mode == PartsSynchronizer::Absolute);
    QAction *relative = menu->addAction("Relative Mode", this, SLOT(setRelativeMode()));
    relative->setCheckable(true);
    relative->setChecked(mode == PartsSynchronizer::Relative);
    menu->popup(mapToGlobal(pos));
}

bool PartsSyncButton::event(QEvent *e)
{
    // setPalette() below sends another PaletteChange to this widget. The flag lets that nested
    // event go straight to the base class; without it the handler would keep re-entering itself.
    if (e->type() == QEvent::PaletteChange && !m_updatingPalette) {
        m_updatingPalette = true;
        updateUiColor();
        const bool absolute
                = !synchronizer() || synchronizer()->mode() == PartsSynchronizer::Absolute;
        QColor text;
        if (absolute)
            text = isOn() ? s_absOnTextColor : s_absOffTextColor;
        else
            text = isOn() ? s_relOnTextColor : s_relOffTextColor;
        QPalette p = palette();
        // QPalette::All gives the text the same colour in the active, inactive and disabled
        // states.
        p.setBrush(QPalette::All, QPalette::ButtonText, QBrush(text));
        setPalette(p);
        m_updatingPalette = false;
    }
    return IlluminatedSwitchButton::event(e);
}

QList<PartsSyncButton *> EditorWidgetBase::syncButtons() const
{
    QList<PartsSyncButton *> buttons;
    if (!m_synchronizer)
        return buttons;
    // Controllers need not be buttons, so the cast drops the other kinds; the order of the list is
    // kept.
    for (PartsSyncController *c : m_synchronizer->syncControllers)
        if (auto *button = dynamic_cast<PartsSyncButton *>(c))
            buttons.append(button);
    return buttons;
}

void EditorWidgetBase::setAllSyncButtonState(bool on)
{
    // An editor without a synchronizer yields an empty list, and nothing happens.
    for (PartsSyncButton *button : syncButtons())
        button->setOnOff(on);
}

void SynchronizerUndoBufferItem::assignToCurrent(bool redo) const
{
    // Redo applies the states after the change, undo those before it. The keys are plain pointers,
    // so the buttons must still exist when the item is applied.
    const QMap<PartsSyncButton *, bool> &states = redo ? m_after : m_before;
    // Held to the end of the function, so it spans every setOnOff() in the loop.
    BufferLock lock(buffer());
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        it.key()->setOnOff(it.value());
}

} // namespace nuv::velk::gui
