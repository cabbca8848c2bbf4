#pragma once

#include "Owner.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QDialog;
class QThreadPool;

namespace nuv::lodge::gui {

class FolderListingDialog;

// The file chooser one asker opens, window-modal over the asker's window, with no loop of
// its own. Where the session runs a desktop portal it is the desktop's own chooser, in the
// portal's process: the window is free meanwhile. Where none runs (no session bus, or no
// portal on it) it is a dialog of its own that lists folders on the chooser's workers,
// kept for the next time; it opens on a folder a worker has found there, the home until
// then. What the user chose is looked at on a worker before it is told: a file that is
// there, or a folder in the folder mode; in the save mode any name but a folder's, a file
// there replaced only once the user said so (the desktop's chooser asks that itself).
class FileChooser : public QObject
{
    Q_OBJECT

public:
    enum Mode { OpenFile, ChooseFolder, SaveFile };

    // `nameFilters` as "Tone files (*.ztn *.zdr *.zlt)".
    FileChooser(QWidget *asker, Mode mode, const QString &title = QString(),
                const QStringList &nameFilters = QStringList());
    ~FileChooser() override;

    // Opens the chooser on `folder`, `name` proposed in the save mode; raises it when it is
    // open already.
    void open(const QString &folder, const QString &name = QString());
    // From open() until the answer has been told.
    bool isOpen() const { return m_open; }
    // A choice is being looked at on the worker.
    bool isChecking() const { return m_checking; }
    // Tests: until no look, listing or folder made of the chooser's runs on its workers
    // (their answers are then posted); false if some still runs after `ms`.
    bool awaitWorkersIdle(int ms) const;
    // The dialog of its own, once the chooser has taken that road.
    FolderListingDialog *dialog() const;

    // The portal's bus name, object and interfaces.
    static const char *const portalService;
    static const char *const portalPath;
    static const char *const chooserInterface;
    static const char *const requestInterface;

Q_SIGNALS:
    // A chosen file (a folder in ChooseFolder) that is there.
    void chosen(const QString &path);
    // Closed without a choice.
    void cancelled();

private Q_SLOTS:
    void portalResponse(uint response, const QVariantMap &results);

private:
    void openPortal(const QString &folder);
    void proposeName(bool onFolder);
    void askReplace(const QString &path);
    void openDialog(const QString &folder);
    void lookAtFolder(const QString &folder);
    void checkChoice(const QString &path, bool fromDialog);
    void choiceChecked(const QString &path, bool fromDialog, int kind);
    void finish();
    void blockAsker(bool blocked);
    void endPortalRequest();

    QPointer<QWidget> m_asker;
    const Mode m_mode;
    const QString m_title;
    const QStringList m_nameFilters;
    // Lists on the chooser's workers: it goes with the chooser.
    QPointer<FolderListingDialog> m_dialog;
    // Stands for the portal's chooser among the asker's windows: blocks them as a modal
    // dialog does, never shown on screen.
    QDialog *m_blocker = nullptr;
    bool m_open = false;
    bool m_checking = false;
    // Where the dialog was put before its folder had answered.
    QString m_openedOn;
    // The save's proposal: the folder asked for and the name in it.
    QString m_folder;
    QString m_name;
    QString m_portalRequest;
    // Ended with the chooser: what its workers still bring then goes nowhere.
    etc::Owner m_asking;
    // Ended at each Open: where the last one's folder was found is no answer to this one.
    etc::Owner m_looking;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace nuv::lodge::gui
