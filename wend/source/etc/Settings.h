#pragma once

#include "PhraseConvertEvents.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QSettings;
class QThreadPool;

namespace nuv {
namespace lodge {
namespace etc {

// The saved state of one detachable tab, stored a record at a time.
struct DetachableTabSettings
{
    QString id;
    bool detached = false;
    QRect geometry;
    bool maximized = false;

    void save(QSettings *settings) const;
    // Its keys and values, as save() writes them.
    QList<QPair<QString, QVariant>> record() const;
    // What a tab's record under id lacks comes from the one under olderId, when given.
    void load(QSettings *settings, const QString &id, const QString &olderId = QString());
};

// The application's own preferences. Callers assign a member and then call save(),
// which rewrites every key.
class Settings : public QObject
{
    Q_OBJECT

public:
    static Settings *get();
    ~Settings() override;
    // The folder of the settings file, read without opening it.
    static QString folderPath();

    bool setupDir(const QString &path);
    // The data folder's path. Only the default folder, under the home, is made when it is
    // missing: a chosen one made again would be on the internal disk, where a stick
    // pulled out leaves its mount point.
    QString mainDataDirectory();
    // The data folder's path as chosen, touching no disk: what the GUI thread hands to the
    // worker that looks at the folder (and makes it when it is the default, prepare()).
    QString mainDataDirectoryName() const { return m_mainDataDirectory; }
    // Whether `path` is the default folder, the one made when missing.
    bool isDefaultDataDirectory(const QString &path) const;
    // Makes `path` when it is the default folder (`isDefault`); on a worker.
    static void prepareDataDirectory(const QString &path, bool isDefault);
    // Whether the data folder is there to be written into (MountTable::folderThere); the
    // default one is made first.
    bool mainDataDirectoryExists();

    QSettings *m_settings = nullptr;
    QString m_mainDataDirectory;
    bool m_midiAutoSearch = true;
    QString m_midiInDeviceName;
    QString m_midiOutDeviceName;
    QString m_defaultDataDirectory;
    QString m_lastConnectedModel;
    quint32 m_lastConnectedRevision = 0;
    QString m_sdCardDirectory;
    QRect m_windowGeometry;
    quint32 m_midiOutWaitTime = 0;
    qint32 m_phraseChannel = 0;
    qint32 m_phraseConvertFrom = 1;
    qint32 m_phraseFromMeasure = 1;
    qint32 m_phraseConvertTo = 1;
    qint32 m_phraseToMeasure = 9999;
    QSet<PhraseConvertEvents::E> m_phraseBlockingEvents;

    // The connection's record (the endpoints found, the model and its revision) written
    // where it differs from the file, off the calling thread: a reconnection nobody asked
    // for never waits on the disk. In order with each other; save() and the quit wait
    // for them.
    void storeConnection();
    // Every setting save() writes and the tabs' records, written once, off the calling
    // thread, after the connection's records: a window that closes never waits on the
    // disk. The quit waits for them (finishWrites) before the process ends.
    void savePlaces(const QList<nuv::lodge::etc::DetachableTabSettings> &tabs);
    // The values set in the INI file at `path` (one of the user's settings files other
    // than this one) and written off the calling thread, in order with this file's writes.
    void writeFile(const QString &path, const QList<QPair<QString, QVariant>> &values);
    // Waits for the writes storeConnection(), savePlaces() and writeFile() have started.
    void finishWrites();
    // Runs `work` on the writer, after the writes asked before it: a read there sees them,
    // and the caller waits for none.
    void afterWrites(std::function<void()> work);
    // How many times the GUI thread has written the settings file to disk.
    static int guiThreadSyncs();
    // Run before each write of the file to disk, on the writing thread: tests make the
    // disk slow with it.
    static void setSyncHook(std::function<void()> hook);
    // Every write of the file to disk goes through here, counted.
    static void syncStore(QSettings &store);

public Q_SLOTS:
    void load();
    // Every setting, written off the calling thread after the writes asked before; the
    // store shows them once written (finishWrites).
    void save();
    void saveDetachableTabSettings(nuv::lodge::etc::DetachableTabSettings settings);
    void loadDetachableTabSettings(nuv::lodge::etc::DetachableTabSettings &settings,
                                   const QString &id, const QString &olderId = QString());

Q_SIGNALS:
    void loadedMainDataDirectory(QString);
    void loadedLastConnectedModel(QString);
    void loadedLastConnectedRevision(uint);
    void loadedSdCardDirectory(QString);
    void loadedWindowGeometry(QRect);

private:
    Settings();
    QList<QPair<QString, QVariant>> record() const;
    // The values set in a store of the file of its own and written on the writer.
    void write(const QList<QPair<QString, QVariant>> &values);

    static Settings *m_self;
    QThreadPool &writer();

    // One thread, so the connection's writes land in the order they were made.
    std::unique_ptr<QThreadPool> m_writer;
    // The last value given to the writer under each key.
    QHash<QString, QVariant> m_queued;
};

} // namespace etc
} // namespace lodge
} // namespace nuv
