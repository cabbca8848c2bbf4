#include "FileChooser.h"

#include "FolderListingDialog.h"
#include "LingeringWorkers.h"
#include "MessageDialog.h"
#include "MountTable.h"
#include "OwnedWork.h"
#include "SampleFile.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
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
    QList<PortalFilter> filters;
    for (const QString &nameFilter : nameFilters) {
        PortalFilter filter;
        filter.name = nuv::lodge::gui::FolderListingDialog::filterName(nameFilter);
        for (const QString &glob : nuv::lodge::gui::FolderListingDialog::filterGlobs(nameFilter))
            filter.patterns.append({0, glob});
        filters.append(filter);
    }
    return filters;
}

// What a worker found at a chosen name.
enum ChoiceKind { Missing, File, Folder };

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

static_assert(int(FileChooser::OpenFile) == int(FolderListingDialog::OpenFile)
              && int(FileChooser::ChooseFolder) == int(FolderListingDialog::ChooseFolder)
              && int(FileChooser::SaveFile) == int(FolderListingDialog::SaveFile));

FileChooser::FileChooser(QWidget *asker, Mode mode, const QString &title,
                         const QStringList &nameFilters)
    : QObject(asker)
    , m_asker(asker)
    , m_mode(mode)
    , m_title(title)
    , m_nameFilters(nameFilters)
    , m_pool(std::make_unique<QThreadPool>())
{
    // A folder stalled on a share does not hold the look at the next, nor the listing of
    // the folder the user goes to from there.
    m_pool->setMaxThreadCount(4);
}

FileChooser::~FileChooser()
{
    // The desktop's chooser over a window that is going is closed, not waited for.
    if (!m_portalRequest.isEmpty())
        QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
                QString::fromLatin1(portalService), m_portalRequest,
                QString::fromLatin1(requestInterface), QStringLiteral("Close")));
    endPortalRequest();
    delete m_dialog;
    m_asking.end();
    m_looking.end();
    m_pool->clear();
    etc::LingeringWorkers::adopt(std::move(m_pool));
}

bool FileChooser::awaitWorkersIdle(int ms) const
{
    return m_pool->waitForDone(ms);
}

FolderListingDialog *FileChooser::dialog() const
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
                     // A portal that refuses the call: the chooser's own dialog after all.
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
        m_dialog = new FolderListingDialog(m_asker, FolderListingDialog::Mode(m_mode), m_title,
                                           m_nameFilters, *m_pool);
        connect(m_dialog, &FolderListingDialog::choiceMade, this, [this](const QString &path) {
            // Put away meanwhile, the window still blocked: an answer given twice is not
            // taken.
            blockAsker(true);
            m_dialog->hide();
            checkChoice(path, true);
        });
        connect(m_dialog, &QDialog::rejected, this, [this] {
            finish();
            Q_EMIT cancelled();
        });
    }
    // Listed as it is now, not as when the dialog was last there.
    m_dialog->setFolder(start);
    m_dialog->forgetChoice();
    m_openedOn = start;
    proposeName(start == folder);
    m_dialog->open();
    m_looking.end();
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
            m_looking.ticket(), *m_pool,
            [folder] {
                velk::data::SampleFile::aboutToTouch(folder);
                return etc::MountTable::folderThere(folder);
            },
            [this, folder](bool there) {
                if (!there)
                    return;
                // Moved there only while the user has not gone elsewhere; put away for a
                // look at a choice, it comes back there.
                if (m_dialog && m_dialog->folder() == QDir::cleanPath(m_openedOn)) {
                    const bool proposed = m_mode == SaveFile && !m_name.isEmpty()
                            && m_dialog->name() == QDir(m_folder).absoluteFilePath(m_name);
                    m_dialog->setFolder(folder);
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
            m_dialog->take(path);
        finish();
        Q_EMIT chosen(path);
        return;
    }
    if (!fromDialog) {
        finish();
        Q_EMIT cancelled();
        return;
    }
    // A folder named is gone into, a name that is not there is not taken.
    if (kind == Folder) {
        m_dialog->setFolder(path);
        m_dialog->setName(QString());
        m_openedOn = path;
    }
    blockAsker(false);
    m_dialog->open();
}

void FileChooser::askReplace(const QString &path)
{
    blockAsker(false);
    m_dialog->open();
    // The toolkit's own words, asked over the dialog without a loop of its own.
    MessageDialog::openBox(
            m_dialog, QMessageBox::Warning, m_dialog->windowTitle(),
            QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                    .arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, [this, path](QMessageBox::StandardButton answer) {
                if (answer != QMessageBox::Yes || !m_dialog->isVisible())
                    return;
                m_dialog->take(path);
                finish();
                Q_EMIT chosen(path);
            });
}

void FileChooser::finish()
{
    m_open = false;
    // Told: where the dialog was asked to go no longer matters.
    m_looking.end();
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
