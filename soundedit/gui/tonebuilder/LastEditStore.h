#pragma once

#include "Owner.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace nuv::velk::gui {

// The page's last edit: its values in memory, read from the file once on a worker
// (read), and written back off the GUI thread. Each save hands a snapshot to one writer
// that writes them in the order they came, whole (a new file that takes the name once it
// is on the disk), so a kill at any moment leaves the last snapshot that went in. A
// snapshot still waiting when a later one comes is passed over for it.
class LastEditStore : public QObject
{
    Q_OBJECT

public:
    // The store in the user's configuration folder, named as QSettings names it; nothing
    // is read here.
    LastEditStore(const QString &organisation, const QString &application, QObject *parent);
    ~LastEditStore() override;

    QString fileName() const { return m_path; }
    // The file a store of these names reads and writes.
    static QString pathOf(const QString &organisation, const QString &application);
    // The values a store's file holds, none when it cannot be read. On a worker: the file
    // is a user's.
    static QMap<QString, QVariant> read(const QString &path);
    // What read() gave, in place of the values held.
    void take(QMap<QString, QVariant> values) { m_values = std::move(values); }
    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    void setValue(const QString &key, const QVariant &value);
    bool contains(const QString &key) const { return m_values.contains(key); }
    const QMap<QString, QVariant> &values() const { return m_values; }
    void clear() { m_values.clear(); }
    QStringList allKeys() const { return m_values.keys(); }

    // Hands the values as they are now to the writer. `written`, when given, comes on
    // this object's thread once the disk holds what memory does: after this write, or a
    // later one that took its place; false when the write that would have it failed.
    void save(std::function<void(bool written)> written = {});
    // Waits for every snapshot handed over to be written, then runs what waited for
    // them. True when the last write went in. For an end: a quit, the session's.
    bool flush();
    // The last write that ended went in.
    bool lastWriteSucceeded() const { return m_lastWriteSucceeded; }

    struct Progress;

private:
    void writeEnded(quint64 number, bool succeeded);

    QString m_path;
    QMap<QString, QVariant> m_values;
    quint64 m_lastNumber = 0;
    bool m_lastWriteSucceeded = true;
    quint64 m_endedNumber = 0;
    QList<std::function<void(bool)>> m_waiting;
    std::shared_ptr<Progress> m_progress;
    // Whom the writer's words are for: this store, until it goes.
    lodge::etc::Owner m_words;
};

} // namespace nuv::velk::gui
