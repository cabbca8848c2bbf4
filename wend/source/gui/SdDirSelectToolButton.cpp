/*
 * Offers the mounted volumes in a button's menu while the disk is read on pool threads. Opening
 * the menu starts a listing, and selecting a path from code starts a check, which lists the
 * volumes and also looks for that path. Each has its own ticket and flag, and both fill the menu
 * through showVolumes. A menu entry is matched to its directory by position, so the two lists must
 * be filled in the same order.
 */
#include "SdDirSelectToolButton.h"

#include "LingeringWorkers.h"
#include "OwnedWork.h"
#include "SdCardDirectory.h"

#include <QAction>
#include <QMenu>
#include <QThreadPool>

namespace nuv::lodge::gui {

SdDirSelectToolButton::SdDirSelectToolButton(QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
    , m_pool(std::make_unique<QThreadPool>())
{
    // A look stalled on one mount leaves threads for the next one asked.
    m_pool->setMaxThreadCount(4);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    connect(m_menu, SIGNAL(aboutToShow()), this, SLOT(setSdDirToMenu()));
    connect(m_menu, SIGNAL(triggered(QAction *)), this, SLOT(emitSelectedSignal(QAction *)));
}

SdDirSelectToolButton::~SdDirSelectToolButton()
{
    // Both tickets end first, so that no result is delivered to a button being destroyed. Looks
    // still queued are dropped, and the pool is handed on because destroying a QThreadPool waits
    // for its running threads, which a stalled mount could hold up.
    m_listing.end();
    m_check.end();
    m_pool->clear();
    etc::LingeringWorkers::adopt(std::move(m_pool));
}

SdDirSelectToolButton::Volumes SdDirSelectToolButton::listVolumes(const QString &wanted)
{
    Volumes volumes;
    const QDir wantedDir(wanted);
    for (const QFileInfo &volume : etc::SdCardDirectory::get()) {
        // The size before the append is the index this volume is about to get: a match on the
        // second volume gives 1. The first match is kept, and an empty path matches nothing.
        const QDir directory(volume.absoluteFilePath());
        // QDir's comparison resolves links on the disk: made here, never on the GUI thread.
        if (volumes.wanted < 0 && !wanted.isEmpty() && wantedDir == directory && directory.exists())
            volumes.wanted = volumes.directories.size();
        volumes.directories.append(directory);
        volumes.names.append(etc::SdCardVolumeName::get(volume.absoluteFilePath()));
    }
    return volumes;
}

void SdDirSelectToolButton::showWaiting()
{
    m_menu->clear();
    // With no directories stored, emitSelectedSignal finds every index out of range, so the
    // waiting entry cannot be taken for a volume. The same holds for the not-found entry in
    // showVolumes.
    m_volumeDirectories.clear();
    m_menu->addAction(waitText())->setEnabled(false);
    setCursor(Qt::WaitCursor);
}

void SdDirSelectToolButton::showVolumes(const Volumes &volumes)
{
    m_menu->clear();
    m_volumeDirectories = volumes.directories;
    for (const QString &name : volumes.names)
        m_menu->addAction(name);
    if (m_menu->actions().isEmpty())
        m_menu->addAction(notFoundText());
    // The other look may still be running; the wait cursor then stays until that one ends.
    if (!isLooking())
        unsetCursor();
}

void SdDirSelectToolButton::setSdDirToMenu()
{
    // A check in progress is left alone: its result will replace this menu and still announce the
    // path it was asked for.
    m_listing.end();
    m_listingAsked = true;
    showWaiting();
    etc::runOwnedWork(m_listing.ticket(), *m_pool, [] { return listVolumes(QString()); },
                      [this](const Volumes &volumes) {
                          // Cleared before showVolumes, which consults isLooking() to decide on
                          // the cursor.
                          m_listingAsked = false;
                          showVolumes(volumes);
                      });
}

// The index must be valid in both the menu and the directory list. Listeners get the name first,
// then the directory.
void SdDirSelectToolButton::announce(int index)
{
    Q_EMIT selected(m_menu->actions().at(index)->text());
    m_lastSelectedPath = m_volumeDirectories.at(index).absolutePath();
    Q_EMIT selected(m_volumeDirectories.at(index));
}

void SdDirSelectToolButton::emitSelectedSignal(QAction *action)
{
    const int i = m_menu->actions().indexOf(action);
    if (i < 0 || i >= m_volumeDirectories.size())
        return;
    // The user's choice stands over a card the program asked for before.
    m_check.end();
    m_checkAsked = false;
    if (!isLooking())
        unsetCursor();
    announce(i);
    // Emitted for a pick from the menu but not for a path selected by code, which lets a listener
    // tell the two apart.
    Q_EMIT chosen(m_volumeDirectories.at(i));
}

void SdDirSelectToolButton::selectSpecifiedPathItem(QString path)
{
    // The look lists the volumes too: a listing still to come would only repeat it.
    m_listing.end();
    m_listingAsked = false;
    m_check.end();
    m_checkAsked = true;
    showWaiting();
    etc::runOwnedWork(m_check.ticket(), *m_pool, [path] { return listVolumes(path); },
                      [this](const Volumes &volumes) {
                          m_checkAsked = false;
                          showVolumes(volumes);
                          if (volumes.wanted >= 0) {
                              announce(volumes.wanted);
                              return;
                          }
                          // The path is not mounted, or was empty: listeners get an empty name,
                          // yet m_lastSelectedPath is kept, so selectLastSelectedItem can find the
                          // card once it is back.
                          Q_EMIT selected(QString());
                          Q_EMIT selected(QDir(QString()));
                          setButtonText(tr("Select"));
                      });
}

void SdDirSelectToolButton::selectLastSelectedItem()
{
    selectSpecifiedPathItem(m_lastSelectedPath);
}

void SdDirSelectToolButton::setButtonText(QString s)
{
    setText(s + QStringLiteral("  "));
}

} // namespace nuv::lodge::gui
