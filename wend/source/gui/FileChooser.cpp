#include "FileChooser.h"

#include "LingeringWorkers.h"
#include "MessageDialog.h"
#include "MountTable.h"
#include "OwnedWork.h"
#include "SampleFile.h"

#include <QAbstractItemView>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>
#include <QWindow>

namespace {

// A name filter as the portal takes it: a name and its glob patterns (kind 0).
struct PortalPattern
{
    uint kind = 0;
    QString pattern;
};

struct PortalFilter
{
    QString name;
    QList<PortalPattern> patterns;
};

} // namespace

Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const PortalPattern &pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

// "Tone files (*.ztn *.zdr)" as the portal's filter.
QList<PortalFilter> portalFilters(const QStringList &nameFilters)
{
    static const QRegularExpression form(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    QList<PortalFilter> filters;
    for (const QString &nameFilter : nameFilters) {
        const QRegularExpressionMatch match = form.match(nameFilter);
        PortalFilter filter;
        filter.name = match.hasMatch() ? match.captured(1).trimmed() : nameFilter;
        const QString globs = match.hasMatch() ? match.captured(2) : nameFilter;
        for (const QString &glob : globs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            filter.patterns.append({0, glob});
        filters.append(filter);
    }
    return filters;
}

// What a worker found at a chosen name.
enum ChoiceKind { Missing, File, Folder };

// Qt's dialogs of the process, kept by their choosers.
QList<QPointer<QFileDialog>> &keptDialogs()
{
    static QList<QPointer<QFileDialog>> dialogs;
    return dialogs;
}

// Qt's file dialogs share the folder the last one was put on, and a new one is put there
// first, before it is put where it is asked to be: a look at that folder on this thread,
// on a share that may be silent by now. One put away is put on the home: that folder is
// the home then.
void putSharedFolderHome()
{
    for (const QPointer<QFileDialog> &dialog : qAsConst(keptDialogs()))
        if (dialog && !dialog->isVisible()) {
            dialog->setDirectory(QDir::homePath());
            return;
        }
}

int lookAt(const QString &path)
{
    nuv::velk::data::SampleFile::aboutToTouch(path);
    const QFileInfo info(path);
    if (info.isDir())
        return Folder;
    return info.exists() ? File : Missing;
}

} // namespace

namespace nuv::lodge::gui {

const char *const FileChooser::portalService = "org.freedesktop.portal.Desktop";
const char *const FileChooser::portalPath = "/org/freedesktop/portal/desktop";
const char *const FileChooser::chooserInterface = "org.freedesktop.portal.FileChooser";
const char *const FileChooser::requestInterface = "org.freedesktop.portal.Request";

// Qt's dialog with its acceptance left to the chooser: Qt's own looks at the name on the
// GUI thread and asks with a box of its own loop.
class FileChooser::Dialog : public QFileDialog
{
public:
    Dialog(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
           FileChooser *chooser)
        : QFileDialog(parent, title, folder, filter)
        , m_chooser(chooser)
    {
        // Its own widgets, whose acceptance is the chooser's.
        setOption(QFileDialog::DontUseNativeDialog);
        // Each folder the model is put on would be watched from this thread (a look at it
        // and an inotify watch, each waiting on a silent share). Unwatched, a folder is
        // listed anew each time the dialog comes back to it (listAnew()).
        if (QFileSystemModel *model = this->model())
            model->setOption(QFileSystemModel::DontWatchForChanges);
        // Qt's own answers to the name box look the typed name up on the disk, on this
        // thread: the name is the worker's to look at, and Open takes any name typed.
        if (QLineEdit *edit = nameEdit()) {
            disconnect(edit, SIGNAL(textChanged(QString)), this, nullptr);
            connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
                if (auto *box = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
                    for (const auto which : {QDialogButtonBox::Open, QDialogButtonBox::Save})
                        if (QPushButton *button = box->button(which))
                            button->setEnabled(!text.trimmed().isEmpty());
            });
        }
        keptDialogs().append(this);
    }
    // The folder Qt keeps for the next dialog, and writes down for the next start, is the
    // home.
    ~Dialog() override
    {
        keptDialogs().removeAll(this);
        keptDialogs().removeAll(nullptr);
        setDirectory(QDir::homePath());
    }

    void accept() override
    {
        const QString path = chosenName();
        if (path.isEmpty())
            return;
        // Put away meanwhile, the window still blocked: an answer given twice is not taken.
        m_chooser->blockAsker(true);
        hide();
        m_chooser->checkChoice(path, true);
    }
    // Put on `folder` and listing it as it is now, not as when it was last there: the
    // model's empty root (the machine's drives) looks at no file, and leaves the folder
    // it showed to be listed again.
    void listAnew(const QString &folder)
    {
        if (QFileSystemModel *model = this->model())
            model->setRootPath(QString());
        setDirectory(folder);
    }
    // As a new dialog: what the last use chose is no answer to this one.
    void forgetChoice()
    {
        for (const char *name : {"listView", "treeView"})
            if (auto *view = findChild<QAbstractItemView *>(QLatin1String(name)))
                view->clearSelection();
        if (QLineEdit *edit = nameEdit())
            edit->clear();
    }
    // The name has passed the chooser's look: told as Qt's own dialog tells it.
    void taken(const QString &path)
    {
        Q_EMIT filesSelected({path});
        Q_EMIT fileSelected(path);
        QFileDialog::done(QDialog::Accepted);
    }
    // Typed in, not selected: the selection looks the name up in the model, on this thread.
    void setName(const QString &name)
    {
        if (QLineEdit *edit = nameEdit())
            edit->setText(name);
    }
    QString name() const { return nameEdit() ? nameEdit()->text() : QString(); }

private:
    QLineEdit *nameEdit() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }
    QFileSystemModel *model() const
    {
        return findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    }
    // The name box says what is chosen, typed or clicked: a selection it does not name
    // (one an earlier name left in the list) is not taken. Names only: the worker looks
    // at the file.
    // The names selected in the list, as the model has them (selectedFiles() looks at a
    // typed name on the disk).
    QStringList listSelection() const
    {
        QStringList files;
        if (auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView")))
            for (const QModelIndex &index : view->selectionModel()->selectedRows())
                files << index.data(QFileSystemModel::FilePathRole).toString();
        return files;
    }
    QString chosenName() const
    {
        const QStringList files = listSelection();
        const QLineEdit *edit = nameEdit();
        QString typed = edit ? edit->text().trimmed() : QString();
        if (typed.contains(QLatin1Char('"'))) {
            // Several names, quoted as the box shows a selection: the last one clicked.
            QStringList names;
            for (const QString &part : typed.split(QLatin1Char('"'), Qt::SkipEmptyParts))
                if (!part.trimmed().isEmpty())
                    names << part.trimmed();
            typed = names.isEmpty() ? QString() : names.last();
        }
        if (typed.isEmpty())
            return files.isEmpty() ? QString() : files.last();
        if (QDir::isAbsolutePath(typed))
            return QDir::cleanPath(typed);
        // A name the list completed or was clicked stands for the file selected under it,
        // whichever folder the list shows.
        for (auto it = files.crbegin(); it != files.crend(); ++it)
            if (QFileInfo(*it).fileName() == typed)
                return *it;
        return QDir::cleanPath(directory().absoluteFilePath(typed));
    }

    FileChooser *const m_chooser;
};

FileChooser::FileChooser(QWidget *asker, Mode mode, const QString &title,
                         const QStringList &nameFilters)
    : QObject(asker)
    , m_asker(asker)
    , m_mode(mode)
    , m_title(title)
    , m_nameFilters(nameFilters)
    , m_pool(std::make_unique<QThreadPool>())
{
    // A folder stalled on a share does not hold the look at the next.
    m_pool->setMaxThreadCount(2);
}

FileChooser::~FileChooser()
{
    // The desktop's chooser over a window that is going is closed, not waited for.
    if (!m_portalRequest.isEmpty())
        QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
                QString::fromLatin1(portalService), m_portalRequest,
                QString::fromLatin1(requestInterface), QStringLiteral("Close")));
    endPortalRequest();
    m_asking.end();
    m_pool->clear();
    etc::LingeringWorkers::adopt(std::move(m_pool));
}

QFileDialog *FileChooser::dialog() const
{
    return m_dialog;
}

void FileChooser::open(const QString &folder, const QString &name)
{
    if (m_open) {
        if (m_dialog && m_dialog->isVisible()) {
            m_dialog->raise();
            m_dialog->activateWindow();
        }
        return;
    }
    m_open = true;
    m_folder = folder;
    m_name = name;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openDialog(folder);
        return;
    }
    // Whether the portal runs is the bus's word, asked without waiting for it.
    blockAsker(true);
    QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString::fromLatin1(portalService);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    const etc::Owner::Ticket ticket = m_asking.ticket();
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, folder, deliver = ticket.deliver([this, folder](bool portal) {
                if (portal)
                    openPortal(folder);
                else
                    openDialog(folder);
            })]() mutable {
                watcher->deleteLater();
                const QDBusPendingReply<bool> reply = *watcher;
                deliver(!reply.isError() && reply.value());
            });
}

void FileChooser::openPortal(const QString &folder)
{
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    static quint64 requests = 0;
    const QString token = QStringLiteral("brimlet%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(++requests);
    // The request's path is known before the call: its answer cannot come before it is
    // listened for.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_portalRequest
            = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(QString(), m_portalRequest, QString::fromLatin1(requestInterface),
                QStringLiteral("Response"), this, SLOT(portalResponse(uint, QVariantMap)));

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    if (m_mode == ChooseFolder)
        options.insert(QStringLiteral("directory"), true);
    else if (m_mode == OpenFile)
        options.insert(QStringLiteral("multiple"), false);
    else if (!m_name.isEmpty())
        options.insert(QStringLiteral("current_name"), m_name);
    if (!m_nameFilters.isEmpty())
        options.insert(QStringLiteral("filters"),
                       QVariant::fromValue(portalFilters(m_nameFilters)));
    // The portal's process looks at the folder, not this one.
    if (!folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), QFile::encodeName(folder) + '\0');
    // The desktop keeps its chooser over the asker's window by the window's handle.
    QString parent;
    if (m_asker && QGuiApplication::platformName() == QLatin1String("xcb"))
        parent = QStringLiteral("x11:%1").arg(m_asker->window()->winId(), 0, 16);
    QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
            QString::fromLatin1(chooserInterface),
            m_mode == SaveFile ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << parent << m_title << options;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const etc::Owner::Ticket ticket = m_asking.ticket();
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, folder,
             deliver = ticket.deliver([this,
                                       folder](const QDBusPendingReply<QDBusObjectPath> &reply) {
                 if (reply.isError()) {
                     // A portal that refuses the call: Qt's dialog after all.
                     endPortalRequest();
                     openDialog(folder);
                     return;
                 }
                 // An older portal names a request of its own.
                 const QString handle = reply.value().path();
                 if (handle != m_portalRequest) {
                     QDBusConnection bus = QDBusConnection::sessionBus();
                     bus.disconnect(QString(), m_portalRequest,
                                    QString::fromLatin1(requestInterface),
                                    QStringLiteral("Response"), this,
                                    SLOT(portalResponse(uint, QVariantMap)));
                     m_portalRequest = handle;
                     bus.connect(QString(), m_portalRequest, QString::fromLatin1(requestInterface),
                                 QStringLiteral("Response"), this,
                                 SLOT(portalResponse(uint, QVariantMap)));
                 }
             })]() mutable {
                watcher->deleteLater();
                deliver(QDBusPendingReply<QDBusObjectPath>(*watcher));
            });
}

void FileChooser::portalResponse(uint response, const QVariantMap &results)
{
    if (m_portalRequest.isEmpty())
        return;
    endPortalRequest();
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    const QUrl chosen = uris.isEmpty() ? QUrl() : QUrl(uris.first());
    // 1: cancelled by the user; 2: ended otherwise.
    if (response != 0 || !chosen.isLocalFile()) {
        finish();
        Q_EMIT cancelled();
        return;
    }
    checkChoice(chosen.toLocalFile(), false);
}

void FileChooser::endPortalRequest()
{
    if (m_portalRequest.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.disconnect(QString(), m_portalRequest, QString::fromLatin1(requestInterface),
                   QStringLiteral("Response"), this, SLOT(portalResponse(uint, QVariantMap)));
    m_portalRequest.clear();
}

void FileChooser::openDialog(const QString &folder)
{
    blockAsker(false);
    // A folder that answered once may be silent now: the dialog is put on it only by a
    // worker's answer, the home until then.
    const QString start = QDir::homePath();
    if (!m_dialog) {
        putSharedFolderHome();
        m_dialog = new Dialog(m_asker, m_title, start, m_nameFilters.join(QStringLiteral(";;")),
                              this);
        if (m_mode == ChooseFolder) {
            m_dialog->setFileMode(QFileDialog::Directory);
            m_dialog->setOption(QFileDialog::ShowDirsOnly);
        } else if (m_mode == SaveFile) {
            // The replace question is the chooser's, asked once the worker has looked.
            m_dialog->setOption(QFileDialog::DontConfirmOverwrite);
            m_dialog->setAcceptMode(QFileDialog::AcceptSave);
            m_dialog->setFileMode(QFileDialog::AnyFile);
        } else {
            m_dialog->setFileMode(QFileDialog::ExistingFile);
        }
        connect(m_dialog, &QDialog::rejected, this, [this] {
            finish();
            Q_EMIT cancelled();
        });
    } else {
        m_dialog->forgetChoice();
        m_dialog->listAnew(start);
    }
    m_openedOn = start;
    proposeName(start == folder);
    m_dialog->open();
    if (start != folder)
        lookAtFolder(folder);
}

void FileChooser::proposeName(bool onFolder)
{
    if (m_mode != SaveFile || m_name.isEmpty())
        return;
    // Off the folder, the whole path: a save accepted before the folder answers still
    // goes where it was proposed.
    m_dialog->setName(onFolder ? m_name : QDir(m_folder).absoluteFilePath(m_name));
}

void FileChooser::lookAtFolder(const QString &folder)
{
    etc::runOwnedWork(
            m_asking.ticket(), *m_pool,
            [folder] {
                velk::data::SampleFile::aboutToTouch(folder);
                return etc::MountTable::folderThere(folder);
            },
            [this, folder](bool there) {
                if (!there)
                    return;
                // Moved there only while the user has not gone elsewhere.
                if (m_dialog && m_dialog->isVisible()
                    && QDir(m_dialog->directory()).absolutePath()
                            == QDir(m_openedOn).absolutePath()) {
                    const bool proposed = m_mode == SaveFile && !m_name.isEmpty()
                            && m_dialog->name() == QDir(m_folder).absoluteFilePath(m_name);
                    m_dialog->setDirectory(folder);
                    m_openedOn = folder;
                    if (proposed)
                        proposeName(true);
                }
            });
}

void FileChooser::checkChoice(const QString &path, bool fromDialog)
{
    m_checking = true;
    if (m_asker)
        m_asker->setCursor(Qt::WaitCursor);
    etc::runOwnedWork(
            m_asking.ticket(), *m_pool, [path] { return lookAt(path); },
            [this, path, fromDialog](int kind) { choiceChecked(path, fromDialog, kind); });
}

void FileChooser::choiceChecked(const QString &path, bool fromDialog, int kind)
{
    m_checking = false;
    if (m_asker)
        m_asker->unsetCursor();
    const bool taken = m_mode == ChooseFolder ? kind == Folder
            : m_mode == SaveFile              ? kind != Folder
                                              : kind == File;
    // The desktop's chooser has asked already.
    if (taken && fromDialog && m_mode == SaveFile && kind == File) {
        askReplace(path);
        return;
    }
    if (taken) {
        if (fromDialog)
            m_dialog->taken(path);
        finish();
        Q_EMIT chosen(path);
        return;
    }
    if (!fromDialog) {
        finish();
        Q_EMIT cancelled();
        return;
    }
    // As Qt's own: a folder named is gone into, a name that is not there is not taken.
    if (kind == Folder) {
        m_dialog->setDirectory(path);
        m_openedOn = path;
    }
    blockAsker(false);
    m_dialog->open();
}

void FileChooser::askReplace(const QString &path)
{
    blockAsker(false);
    m_dialog->open();
    // Qt's own words, asked over the dialog without a loop of its own.
    MessageDialog::openBox(
            m_dialog, QMessageBox::Warning, m_dialog->windowTitle(),
            QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                    .arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, [this, path](QMessageBox::StandardButton answer) {
                if (answer != QMessageBox::Yes || !m_dialog->isVisible())
                    return;
                m_dialog->taken(path);
                finish();
                Q_EMIT chosen(path);
            });
}

void FileChooser::finish()
{
    m_open = false;
    blockAsker(false);
}

void FileChooser::blockAsker(bool blocked)
{
    if (!blocked) {
        if (m_blocker)
            m_blocker->hide();
        return;
    }
    if (!m_asker)
        return;
    if (!m_blocker) {
        m_blocker = new QDialog(m_asker);
        m_blocker->setAttribute(Qt::WA_DontShowOnScreen);
        m_blocker->setWindowModality(Qt::WindowModal);
    }
    m_blocker->show();
}

} // namespace nuv::lodge::gui
