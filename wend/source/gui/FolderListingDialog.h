#pragma once

#include "Owner.h"

#include <QDateTime>
#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <QVector>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRegularExpression;
class QThreadPool;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nuv::lodge::gui {

// The file chooser's own dialog where no desktop portal runs. Every look at the disk (a
// folder listed, a folder made) is a worker's, on the chooser's pool: this thread makes no
// file-system call while the dialog is used, and a folder that is silent holds only its
// listing, never the window. A listing is shown only while the dialog is still on the
// folder it was asked for. What the user chooses is told by choiceMade(), not taken: the
// chooser looks at it and then calls take().
class FolderListingDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode { OpenFile, ChooseFolder, SaveFile };

    // `nameFilters` as "Tone files (*.ztn *.zdr *.zlt)".
    FolderListingDialog(QWidget *parent, Mode mode, const QString &title,
                        const QStringList &nameFilters, QThreadPool &pool);
    ~FolderListingDialog() override;

    Mode mode() const { return m_mode; }
    // Puts the dialog on `folder` and lists it anew; the folder left is the one Back
    // comes back to.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // As a new dialog: no name, no selection, no way back.
    void forgetChoice();
    void setName(const QString &name);
    QString name() const;
    // What an accept would tell now, whole: the name typed, or what is selected.
    QString chosenPath() const;
    // The choice has passed the chooser's look: told by taken(), and the dialog closed.
    void take(const QString &path);
    QStringList nameFilters() const { return m_nameFilters; }

    // The names the list shows, as listed (no look at the disk).
    QStringList listedNames() const;
    // "Please Wait ..." while a listing is under way, what went wrong when it failed;
    // empty once the folder is shown.
    QString statusText() const { return m_status; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QTreeWidget *list() const { return m_list; }
    QComboBox *lookIn() const { return m_lookIn; }
    QComboBox *filterBox() const { return m_filterBox; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *homeButton() const { return m_home; }
    // Null in the Open mode.
    QPushButton *newFolderButton() const { return m_newFolder; }
    QPushButton *acceptButton() const;

    struct Entry
    {
        QString name;
        bool folder = false;
        qint64 size = 0;
        QDateTime modified;
        // Size and date looked at: the names come first, from the folder alone.
        bool detailed = false;
    };

    static const char *const waitText;
    // "Tone files (*.ztn *.zdr)": its name ("Tone files") and its globs.
    static QString filterName(const QString &filter);
    static QStringList filterGlobs(const QString &filter);

Q_SIGNALS:
    // The user accepted `path` (a name typed or selected, whole): not taken until take().
    void choiceMade(const QString &path);
    // The choice taken, as the dialog closes.
    void taken(const QString &path);

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Listing
    {
        bool read = false;
        QVector<Entry> entries;
        // Names of entries whose kind is known only once looked at (links).
        QStringList untyped;
        // Every entry looked at.
        bool complete = false;
    };
    static Listing listNames(const QString &folder);
    void goTo(const QString &folder, bool remember);
    void listed(const Listing &listing);
    // A later answer of the same listing: the entries' sizes and dates, and the links
    // found to be folders or files, put in place without touching what the user picked.
    void detailed(const Listing &listing);
    void showEntries();
    bool listable(const Entry &entry, const QVector<QRegularExpression> &patterns) const;
    void fillItem(QTreeWidgetItem *item, const Entry &entry) const;
    void showStatus(const QString &text);
    void activated(QTreeWidgetItem *item);
    void selectionChanged();
    void askNewFolder();
    void makeFolder(const QString &name);
    void updateButtons();

    const Mode m_mode;
    const QStringList m_nameFilters;
    QThreadPool &m_pool;
    QString m_folder;
    QStringList m_history;
    QVector<Entry> m_entries;
    QString m_status;
    // A folder's listing, ended at each move: a listing of a folder left goes nowhere.
    etc::Owner m_listing;
    // Ended with the dialog: a folder made after it has gone is told to no one.
    etc::Owner m_making;
    // To select once it is listed.
    QString m_select;
    // The kinds' icons, never a file's: a file's own icon is a look at it.
    QIcon m_folderIcon;
    QIcon m_fileIcon;

    QComboBox *m_lookIn = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_home = nullptr;
    QPushButton *m_newFolder = nullptr;
    QTreeWidget *m_list = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_filterBox = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace nuv::lodge::gui
