#include "LastEditStore.h"

#include "FileReplacement.h"
#include "SampleFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace nuv::velk::gui {

// What the writer did of one store's snapshots, read by the store's thread.
struct LastEditStore::Progress
{
    quint64 endedNumber = 0;
    bool succeeded = true;
};

namespace {

struct Snapshot
{
    std::shared_ptr<LastEditStore::Progress> progress;
    // The store's thread hears of the end through it, while the store is there.
    lodge::etc::Owner::Ticket word;
    std::function<void(quint64 number, bool succeeded)> ended;
    QString path;
    QMap<QString, QVariant> values;
    quint64 number;
};

// The text QSettings gives the values: written by it to a file of its own first, as it
// keeps its format to itself.
bool iniText(const QMap<QString, QVariant> &values, QByteArray *text)
{
    // In the runtime folder, in memory where it is there: this file's sync costs nothing.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QTemporaryDir folder(runtime.isEmpty() ? QDir::tempPath() + QStringLiteral("/store-XXXXXX")
                                                 : runtime + QStringLiteral("/store-XXXXXX"));
    if (!folder.isValid())
        return false;
    const QString path = folder.filePath(QStringLiteral("store.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *text = file.readAll();
    return true;
}

// The one thread every store is written on: a later snapshot never ends before an
// earlier one.
class Writer
{
public:
    static Writer &instance()
    {
        // Never destroyed: the thread may still wait on a disk when the process ends.
        static Writer *writer = new Writer;
        return *writer;
    }

    void hand(Snapshot snapshot)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(snapshot));
        m_changed.notify_all();
    }

    // Until the store's snapshot `number` has ended.
    void waitFor(const std::shared_ptr<LastEditStore::Progress> &progress, quint64 number)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return progress->endedNumber >= number; });
    }

    std::mutex &mutex() { return m_mutex; }

private:
    Writer()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_queue.empty(); });
            Snapshot snapshot = std::move(m_queue.front());
            m_queue.pop_front();
            // A later snapshot of the same store makes this one's write needless.
            bool passedOver = false;
            for (const Snapshot &later : m_queue)
                passedOver = passedOver || later.progress == snapshot.progress;
            if (passedOver)
                continue;
            lock.unlock();
            const bool succeeded = write(snapshot);
            lock.lock();
            snapshot.progress->endedNumber = snapshot.number;
            snapshot.progress->succeeded = succeeded;
            snapshot.word.post([ended = snapshot.ended, number = snapshot.number, succeeded] {
                ended(number, succeeded);
            });
            m_changed.notify_all();
        }
    }

    static bool write(const Snapshot &snapshot)
    {
        data::SampleFile::aboutToTouch(snapshot.path);
        QByteArray text;
        return iniText(snapshot.values, &text)
                && QDir().mkpath(QFileInfo(snapshot.path).path())
                && lodge::etc::FileReplacement::save(snapshot.path, text);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Snapshot> m_queue;
};

} // namespace

LastEditStore::LastEditStore(const QString &organisation, const QString &application,
                             QObject *parent)
    : QObject(parent)
    , m_path(pathOf(organisation, application))
    , m_progress(std::make_shared<Progress>())
{
}

QString LastEditStore::pathOf(const QString &organisation, const QString &application)
{
    // Where QSettings keeps a user's ini file, without its constructor's read.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QLatin1Char('/') + organisation + QLatin1Char('/') + application
            + QStringLiteral(".ini");
}

QMap<QString, QVariant> LastEditStore::read(const QString &path)
{
    data::SampleFile::aboutToTouch(path);
    const QSettings stored(path, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString &key : stored.allKeys())
        values.insert(key, stored.value(key));
    return values;
}

// What it handed over is written all the same; the writer's word goes nowhere.
LastEditStore::~LastEditStore() = default;

QVariant LastEditStore::value(const QString &key, const QVariant &fallback) const
{
    return m_values.value(key, fallback);
}

void LastEditStore::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

void LastEditStore::save(std::function<void(bool)> written)
{
    if (written)
        m_waiting.append(std::move(written));
    const auto ended = [this](quint64 number, bool succeeded) { writeEnded(number, succeeded); };
    Writer::instance().hand({m_progress, m_words.ticket(), ended, m_path, m_values, ++m_lastNumber});
}

bool LastEditStore::flush()
{
    Writer &writer = Writer::instance();
    writer.waitFor(m_progress, m_lastNumber);
    bool succeeded = true;
    {
        std::lock_guard<std::mutex> lock(writer.mutex());
        succeeded = m_progress->succeeded;
    }
    writeEnded(m_lastNumber, succeeded);
    return succeeded;
}

void LastEditStore::writeEnded(quint64 number, bool succeeded)
{
    // A word that a flush already took in, or of a write a later one follows.
    if (number <= m_endedNumber)
        return;
    m_endedNumber = number;
    m_lastWriteSucceeded = succeeded;
    if (number < m_lastNumber)
        return;
    const QList<std::function<void(bool)>> waiting = std::exchange(m_waiting, {});
    for (const std::function<void(bool)> &run : waiting)
        run(succeeded);
}

} // namespace nuv::velk::gui
