#include "SdDirSelectToolButton.h"

#include "SdCardDirectory.h"

#include <QAction>
#include <QMenu>

namespace nuv::lodge::gui {

SdDirSelectToolButton::SdDirSelectToolButton(QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    connect(m_menu, SIGNAL(aboutToShow()), this, SLOT(setSdDirToMenu()));
    connect(m_menu, SIGNAL(triggered(QAction *)), this, SLOT(emitSelectedSignal(QAction *)));
}

void SdDirSelectToolButton::setSdDirToMenu()
{
    m_menu->clear();
    m_volumeDirectories.clear();
    for (const QFileInfo &volume : etc::SdCardDirectory::get()) {
        m_volumeDirectories.append(QDir(volume.absoluteFilePath()));
        m_menu->addAction(etc::SdCardVolumeName::get(volume.absoluteFilePath()));
    }
    if (m_menu->actions().isEmpty())
        m_menu->addAction(notFoundText());
}

void SdDirSelectToolButton::emitSelectedSignal(QAction *action)
{
    if (!action) {
        Q_EMIT selected(QString());
        Q_EMIT selected(QDir(QString()));
        return;
    }
    if (action->text() == notFoundText())
        return;
    const int i = m_menu->actions().indexOf(action);
    Q_EMIT selected(action->text());
    if (i >= 0 && i < m_volumeDirectories.size()) {
        m_lastSelectedPath = m_volumeDirectories.at(i).absolutePath();
        Q_EMIT selected(m_volumeDirectories.at(i));
    }
}

void SdDirSelectToolButton::selectSpecifiedPathItem(QString path)
{
    const QDir wanted(path);
    const QList<QAction *> actions = m_menu->actions();
    for (int i = 0; i < m_volumeDirectories.size() && i < actions.size(); ++i) {
        if (!path.isEmpty() && wanted == m_volumeDirectories.at(i) && m_volumeDirectories.at(i).exists()) {
            actions.at(i)->trigger();
            return;
        }
    }
    emitSelectedSignal(nullptr);
    setButtonText(tr("Select"));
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
