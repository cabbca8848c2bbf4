/*
 * Holds the preferences in members, filled from an INI file by load(), and sends them back as
 * lists of keys and values. save(), savePlaces() and storeConnection() pass such lists to write(),
 * which notes them in m_queued and starts a job on a pool of one thread; the job writes them
 * through a QSettings object of its own. finishWrites() waits for that pool, both in the
 * destructor and in a routine run when the application ends. Detachable tabs can also be saved
 * directly, on the calling thread.
 */
#include "Settings.h"

#include "GuiThreadWork.h"

#include "Common.h"
#include "DirectoryManager.h"
#include "MountTable.h"

#include <QDir>
#include <QGuiApplication>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace nuv {
namespace lodge {
namespace etc {

namespace {

const QString organisation = QStringLiteral("KAVRO/ZIB/") + QStringLiteral("BrimletHVK");
const QString tabGroup = QStringLiteral("DetachableTab");

std::function<void()> &syncHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

QList<QPair<QString, QVariant>> DetachableTabSettings::record() const
{
    // The full key has to match the group and field load() reads: an id of "Mixer" gives
    // "DetachableTab/Mixer-Detached".
    const QString key = tabGroup + QLatin1Char('/') + id;
    QList<QPair<QString, QVariant>> values {{key + QStringLiteral("-Detached"), detached}};
    // A maximized window, or a tab with none, keeps the geometry stored at an earlier close.
    if (!maximized && geometry.isValid())
        values.append({key + QStringLiteral("-Geometry"), geometry});
    return values;
}

void DetachableTabSettings::save(QSettings *settings) const
{
    for (const auto &entry : record())
        settings->setValue(entry.first, entry.second);
    Settings::syncStore(*settings);
}

void DetachableTabSettings::load(QSettings *settings, const QString &tabId,
                                 const QString &olderId)
{
    settings->beginGroup(tabGroup);
    // The older id is tried field by field: a record under tabId with "-Detached" but no
    // "-Geometry", as record() leaves for a maximized window, takes only its geometry from
    // olderId. With neither key stored, the results are false and a null rectangle.
    const auto value = [&](const char *field) {
        const QString key = QStringLiteral("%1-%2").arg(tabId, QLatin1String(field));
        if (olderId.isEmpty() || settings->contains(key))
            return settings->value(key);
        return settings->value(QStringLiteral("%1-%2").arg(olderId, QLatin1String(field)));
    };
    detached = value("Detached").toBool();
    geometry = value("Geometry").toRect();
    settings->endGroup();
}

Settings *Settings::m_self = nullptr;

// The lock lets threads that race on the first call share one object. The mutex is not recursive
// and is held while the constructor runs, so nothing called from there, load() included, may call
// get().
Settings *Settings::get()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!m_self)
        m_self = new Settings();
    return m_self;
}

QString Settings::folderPath()
{
    // Where QSettings puts a user-scope file of the organisation.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .absoluteFilePath(organisation);
}

Settings::~Settings()
{
    finishWrites();
}

int Settings::guiThreadSyncs()
{
    return GuiThreadWork::count(GuiThreadWork::SettingsSync);
}

// The hook is read on the writing thread without a lock, so set it while no write is queued or
// running.
void Settings::setSyncHook(std::function<void()> hook)
{
    syncHook() = std::move(hook);
}

void Settings::syncStore(QSettings &store)
{
    GuiThreadWork::note(GuiThreadWork::SettingsSync);
    if (const std::function<void()> &hook = syncHook())
        hook();
    store.sync();
}

void Settings::storeConnection()
{
    const QList<QPair<QString, QVariant>> record {
            {QStringLiteral("Midi/In"), m_midiInDeviceName},
            {QStringLiteral("Midi/Out"), m_midiOutDeviceName},
            {QStringLiteral("LastConnectedModel"), m_lastConnectedModel},
            {QStringLiteral("LastConnectedRevision"), m_lastConnectedRevision}};
    // The values in memory, or those a write under way will give the file: no disk is read
    // for them.
    QList<QPair<QString, QVariant>> changed;
    // Only entries that differ are kept, so a reconnection with the same device and ports starts
    // no job.
    for (const auto &entry : record) {
        const auto queued = m_queued.constFind(entry.first);
        // A key stored nowhere counts as changed even when its new value is empty, since an absent
        // value and an empty one give the same text below.
        const bool known = queued != m_queued.cend() || m_settings->contains(entry.first);
        const QVariant stored = queued != m_queued.cend() ? queued.value()
                                                          : m_settings->value(entry.first);
        // Compared as text because an INI file gives numbers back as strings: a revision of 258 in
        // memory equals a stored "258".
        if (!known || stored.toString() != entry.second.toString())
            changed << entry;
    }
    if (changed.isEmpty())
        return;
    write(changed);
}

// m_queued has no lock and belongs to the calling side; the job gets its own copy of the values.
// Entries stay after the job is done and are replaced by the next value for the key, so
// storeConnection() compares with the latest one asked for.
void Settings::write(const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &entry : values)
        m_queued.insert(entry.first, entry.second);
    writeFile(m_settings->fileName(), values);
}

void Settings::writeFile(const QString &path, const QList<QPair<QString, QVariant>> &values)
{
    // Path and values are captured by copy, so the job reads no member that a caller may be
    // assigning meanwhile.
    writer().start([path, values] {
        // A file's QSettings objects may be used on different threads at once.
        QSettings store(path, QSettings::IniFormat);
        for (const auto &entry : values)
            store.setValue(entry.first, entry.second);
        syncStore(store);
    });
}

// One joined list means one job and one sync, however many tabs there are.
void Settings::savePlaces(const QList<DetachableTabSettings> &tabs)
{
    QList<QPair<QString, QVariant>> values = record();
    for (const DetachableTabSettings &tab : tabs)
        values += tab.record();
    write(values);
}

QThreadPool &Settings::writer()
{
    if (!m_writer) {
        m_writer = std::make_unique<QThreadPool>();
        // With a single thread, jobs run in the order they were started, so the later of two
        // writes to a key wins.
        m_writer->setMaxThreadCount(1);
    }
    return *m_writer;
}

// The work shares the writes' queue: a long one holds back later writes, and finishWrites() waits
// for it too.
void Settings::afterWrites(std::function<void()> work)
{
    writer().start(std::move(work));
}

void Settings::finishWrites()
{
    // Tested directly, not through writer(), which would create a pool just to wait on it.
    if (m_writer)
        m_writer->waitForDone();
}

Settings::Settings()
{
    // A write still on the writer when the application ends would meet Qt's settings
    // already gone.
    qAddPostRoutine([] { Settings::get()->finishWrites(); });
    m_settings = new QSettings(QSettings::IniFormat, QSettings::UserScope, organisation,
                               QStringLiteral("settings"), this);
    // This default and the window geometry below must be set before load(), which uses them where
    // the file has no such key.
    m_defaultDataDirectory = QDir(DefaultDataRootPath::get())
                                     .absoluteFilePath(organisation + QStringLiteral("/Data"));
    QRect geometry(0, 0, 800, 600);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        geometry.moveCenter(screen->availableGeometry().center());
    // On a screen whose available area is 1920 by 1040 from the origin, the window's top left
    // corner is at (560, 220). Without a screen it stays at (0, 0).
    m_windowGeometry = geometry;
    load();
}

bool Settings::setupDir(const QString &path)
{
    return data::Common::setupDir(path).exists();
}

bool Settings::isDefaultDataDirectory(const QString &path) const
{
    // Paths are compared as cleaned absolute text, so "/home/a/x/../Data/" equals "/home/a/Data".
    // Links are not resolved.
    const auto normal = [](const QString &name) {
        return QDir::cleanPath(QDir(name).absolutePath());
    };
    return normal(path) == normal(m_defaultDataDirectory);
}

void Settings::prepareDataDirectory(const QString &path, bool isDefault)
{
    if (isDefault)
        data::Common::setupDir(path);
}

QString Settings::mainDataDirectory()
{
    prepareDataDirectory(m_mainDataDirectory, isDefaultDataDirectory(m_mainDataDirectory));
    return m_mainDataDirectory;
}

bool Settings::mainDataDirectoryExists()
{
    return MountTable::folderThere(mainDataDirectory());
}

// Reads m_settings, not m_queued, so values still waiting on the writer may be missed; call
// finishWrites() first where that matters. Keys absent from the file keep the member's present
// value in the first group, but take fixed defaults under Midi and PhraseConverter. Each signal
// goes out as soon as its member is set, while later members still hold their old values.
void Settings::load()
{
    QSettings &s = *m_settings;
    m_mainDataDirectory = s.value("DataDirectory", m_defaultDataDirectory).toString();
    Q_EMIT loadedMainDataDirectory(m_mainDataDirectory);
    m_lastConnectedModel = s.value("LastConnectedModel", m_lastConnectedModel).toString();
    Q_EMIT loadedLastConnectedModel(m_lastConnectedModel);
    m_lastConnectedRevision = s.value("LastConnectedRevision", m_lastConnectedRevision).toUInt();
    Q_EMIT loadedLastConnectedRevision(m_lastConnectedRevision);
    m_sdCardDirectory = s.value("SdCardDirectory", m_sdCardDirectory).toString();
    Q_EMIT loadedSdCardDirectory(m_sdCardDirectory);
    m_windowGeometry = s.value("WindowGeometry", m_windowGeometry).toRect();
    Q_EMIT loadedWindowGeometry(m_windowGeometry);

    s.beginGroup("Midi");
    m_midiAutoSearch = s.value("AutoSearch", true).toBool();
    m_midiInDeviceName = s.value("In", QString()).toString();
    m_midiOutDeviceName = s.value("Out", QString()).toString();
    m_midiOutWaitTime = s.value("OutWaitTime", 0).toUInt();
    s.endGroup();

    s.beginGroup("PhraseConverter");
    m_phraseChannel = qint32(s.value("Channel", 0).toUInt());
    // Bounded while still unsigned, so a stored 7 becomes 3 and a huge number cannot turn negative
    // in the cast. Zero is let through.
    m_phraseConvertFrom = qint32(qMin(s.value("From", 1).toUInt(), 3u));
    m_phraseFromMeasure = qint32(s.value("FromMeasure", 1).toUInt());
    m_phraseConvertTo = qint32(qMin(s.value("To", 1).toUInt(), 2u));
    m_phraseToMeasure = qint32(s.value("ToMeasure", 9999).toUInt());
    // Emptied first, or a second load() would add to the events of the one before.
    m_phraseBlockingEvents.clear();
    // record() ends the list with a comma, so "A,B," must give two parts and not a third, empty
    // one.
    const QStringList events
            = s.value("BlockingEvents", QString()).toString().split(',', Qt::SkipEmptyParts);
    for (const QString &event : events)
        m_phraseBlockingEvents.insert(PhraseConvertEvents::settingTextToEnum(event));
    s.endGroup();
}

// These keys spell out the groups load() opens with beginGroup(); a setting added or renamed here
// needs the same change there.
QList<QPair<QString, QVariant>> Settings::record() const
{
    QString events;
    for (PhraseConvertEvents::E event : qAsConst(m_phraseBlockingEvents))
        events += PhraseConvertEvents::toSettingText(event) + QLatin1Char(',');
    return {{QStringLiteral("DataDirectory"), m_mainDataDirectory},
            {QStringLiteral("LastConnectedModel"), m_lastConnectedModel},
            {QStringLiteral("LastConnectedRevision"), m_lastConnectedRevision},
            {QStringLiteral("SdCardDirectory"), m_sdCardDirectory},
            {QStringLiteral("WindowGeometry"), m_windowGeometry},
            {QStringLiteral("Midi/AutoSearch"), m_midiAutoSearch},
            {QStringLiteral("Midi/In"), m_midiInDeviceName},
            {QStringLiteral("Midi/Out"), m_midiOutDeviceName},
            {QStringLiteral("Midi/OutWaitTime"), m_midiOutWaitTime},
            {QStringLiteral("PhraseConverter/Channel"), m_phraseChannel},
            {QStringLiteral("PhraseConverter/From"), m_phraseConvertFrom},
            {QStringLiteral("PhraseConverter/FromMeasure"), m_phraseFromMeasure},
            {QStringLiteral("PhraseConverter/To"), m_phraseConvertTo},
            {QStringLiteral("PhraseConverter/ToMeasure"), m_phraseToMeasure},
            {QStringLiteral("PhraseConverter/BlockingEvents"), events}};
}

void Settings::save()
{
    // In order with the connection's records, on their writer.
    write(record());
}

// Written and synced at once through m_settings, without joining the writer's queue, so it can
// reach the file before jobs started earlier. savePlaces() is the queued way to store tabs.
void Settings::saveDetachableTabSettings(DetachableTabSettings settings)
{
    settings.save(m_settings);
}

void Settings::loadDetachableTabSettings(DetachableTabSettings &settings, const QString &id,
                                         const QString &olderId)
{
    settings.load(m_settings, id, olderId);
}

} // namespace etc
} // namespace lodge
} // namespace nuv
