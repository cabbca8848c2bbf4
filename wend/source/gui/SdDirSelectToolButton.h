#pragma once

#include "Owner.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <QToolButton>

#include <memory>

class QAction;
class QMenu;
class QThreadPool;

namespace nuv::lodge::gui {

// Chooses the mounted volume that holds the keyboard's memory card. The menu lists
// the volumes afresh each time it opens; a choice is announced as text and as a
// directory. The volumes are listed, and a card asked for is looked at, on a worker: a
// mount gone silent holds neither the menu nor the window.
class SdDirSelectToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit SdDirSelectToolButton(QWidget *parent = nullptr);
    ~SdDirSelectToolButton() override;

    static QString notFoundText() { return QStringLiteral("<Not Found>"); }
    static QString waitText() { return QStringLiteral("Please Wait ..."); }

    QMenu *volumeMenu() const { return m_menu; }
    const QList<QDir> &volumeDirectories() const { return m_volumeDirectories; }
    QString lastSelectedPath() const { return m_lastSelectedPath; }
    // A listing of the volumes or a look at a card asked for whose answer has not come.
    bool isLooking() const { return m_listingAsked || m_checkAsked; }

Q_SIGNALS:
    void selected(QString text);
    void selected(QDir directory);
    // The user took a volume from the menu (a card asked for by the program is not).
    void chosen(QDir directory);

public Q_SLOTS:
    // The volume at `path` is announced once it is found mounted; otherwise an empty
    // choice, and the button reads "Select".
    void selectSpecifiedPathItem(QString path);
    void selectLastSelectedItem();
    void setSdDirToMenu();
    void setButtonText(QString s);

private Q_SLOTS:
    void emitSelectedSignal(QAction *action);

private:
    struct Volumes
    {
        QList<QDir> directories;
        QStringList names;
        // The one asked for, when it is there.
        int wanted = -1;
    };
    static Volumes listVolumes(const QString &wanted);
    void showVolumes(const Volumes &volumes);
    void announce(int index);
    void showWaiting();

    QMenu *m_menu;
    QList<QDir> m_volumeDirectories;
    QString m_lastSelectedPath;
    etc::Owner m_listing;
    etc::Owner m_check;
    bool m_listingAsked = false;
    bool m_checkAsked = false;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace nuv::lodge::gui
