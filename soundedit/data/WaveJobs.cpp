#include "WaveJobs.h"

#include "GuiThreadWork.h"
#include "LingeringWorkers.h"
#include "SampleFileConversion.h"
#include "WaveFileInfo.h"

#include <QMetaObject>
#include <QTimer>

namespace nuv::velk::data {

struct WaveJobs::Asked
{
    std::shared_ptr<Conversion> job = std::make_shared<Conversion>();
    // The owner's delivery: runs only while the owner lives.
    std::function<void(const Ended &)> deliver;
};

WaveJobs::WaveJobs()
    : m_conversionPool(std::make_unique<QThreadPool>())
    , m_inspectionPool(std::make_unique<QThreadPool>())
{
    m_conversionPool->setMaxThreadCount(1);
    m_inspectionPool->setMaxThreadCount(1);
}

WaveJobs::~WaveJobs()
{
    // What a worker still posts goes nowhere, and one inspecting starts no conversion on
    // a pool handed over.
    m_life.end();
    m_inspectionPool->clear();
    m_conversionPool->clear();
    nuv::lodge::etc::LingeringWorkers::adopt(std::move(m_inspectionPool));
    nuv::lodge::etc::LingeringWorkers::adopt(std::move(m_conversionPool));
}

int WaveJobs::outcomeOf(SampleFile::Verdict verdict)
{
    switch (verdict) {
    case SampleFile::Verdict::Gone: return Gone;
    case SampleFile::Verdict::CannotRead: return CannotRead;
    case SampleFile::Verdict::NotRegular: return nuv::lodge::audio::SampleFileConversion::Refused;
    case SampleFile::Verdict::Taken: break;
    }
    return TakenAsIs;
}

void WaveJobs::checkPresence(const QString &path, const Ticket &owner,
                             std::function<void(int outcome)> refused)
{
    m_inspectionPool->start([jobs = m_life.ticket(), path, refused = std::move(refused), owner] {
        if (!jobs.alive() || !owner.alive())
            return;
        int fd = -1;
        const SampleFile::Verdict verdict = SampleFile::open(path, fd);
        const nuv::lodge::etc::Descriptor opened(fd);
        if (verdict == SampleFile::Verdict::Taken)
            return;
        const int outcome = verdict == SampleFile::Verdict::NotRegular ? int(CannotRead) : outcomeOf(verdict);
        owner.post([refused, outcome] { refused(outcome); });
    });
}

bool WaveJobs::hasUncancelled() const
{
    for (const std::shared_ptr<Asked> &a : qAsConst(m_conversions))
        if (!a->job->cancelled.load())
            return true;
    return false;
}

quint64 WaveJobs::conversionOf(const QString &source) const
{
    quint64 id = 0;
    for (const std::shared_ptr<Asked> &a : qAsConst(m_conversions))
        if (a->job->source == source && !a->job->cancelled.load())
            id = a->job->id;
    return id;
}

void WaveJobs::cancelUnless(const std::function<bool(const Conversion &)> &kept)
{
    for (const std::shared_ptr<Asked> &a : qAsConst(m_conversions))
        if (!kept(*a->job))
            a->job->cancelled.store(true);
}

quint64 WaveJobs::queueConversion(const QString &source, const QString &fallback, bool quiet,
                                  bool placed, const Ticket &owner, ConversionEnded ended)
{
    using nuv::lodge::audio::SampleFileConversion;
    // One whose file is not opened yet will see what a drop now sees: they share it. One
    // opened may hold what the name held before a save anew.
    for (const std::shared_ptr<Asked> &a : qAsConst(m_conversions))
        if (a->job->source == source && a->job->fallback == fallback && !a->job->opened.load()
            && !a->job->cancelled.load() && a->job->placed == placed)
            return a->job->id;
    auto asked = std::make_shared<Asked>();
    const std::shared_ptr<Conversion> job = asked->job;
    job->id = ++m_lastConversion;
    job->source = source;
    job->fallback = fallback == source ? QString() : fallback;
    job->reading = source;
    job->quiet = quiet;
    job->placed = placed;
    asked->deliver = owner.deliver([ended, job](const Ended &result) { ended(job->id, *job, result); });
    owner.cancelOnEnd([weak = std::weak_ptr<Conversion>(job)] {
        if (const std::shared_ptr<Conversion> j = weak.lock())
            j->cancelled.store(true);
    });
    m_conversions.insert(job->id, asked);
    ++m_outstanding;
    // The jobs' own ticket: their end drops what a worker brings after it.
    const Ticket jobs = m_life.ticket();
    const auto done = [this, jobs, job](Ended result) {
        result.source = job->reading;
        jobs.post([this, id = job->id, result] { conversionEnded(id, result); });
    };
    const auto cancelled = [jobs, job] { return !jobs.alive() || job->cancelled.load(); };
    const auto convert = [job, done, cancelled] {
        Ended result;
        if (cancelled()) {
            result.outcome = SampleFileConversion::Cancelled;
        } else {
            nuv::lodge::etc::GuiThreadWork::note(nuv::lodge::etc::GuiThreadWork::Conversion);
            const SampleFileConversion::Result made = SampleFileConversion::convert(
                    job->reading, qint64(WaveFileInfo::MaxBytesPerChannel / 2), cancelled,
                    job->pinned.get());
            result.outcome = made.outcome;
            result.copyPath = made.copyPath;
            result.format = made.sourceFormat;
            // The copy's facts, read here: the GUI thread never opens it for them.
            if (made.outcome == SampleFileConversion::Converted)
                result.facts = WaveFileInfo(made.copyPath).facts();
        }
        done(result);
    };
    // Begun from the event loop: a wave restored while the window is built is made once
    // the window shows.
    QTimer::singleShot(0, this, [this, jobs, job, done, cancelled, convert] {
        m_inspectionPool->start([this, jobs, job, done, cancelled, convert] {
            Ended result;
            if (cancelled()) {
                result.outcome = SampleFileConversion::Cancelled;
                done(result);
                return;
            }
            // Pinned from here on: the copy is made of what the file holds now.
            job->opened.store(true);
            int fd = -1;
            const auto inspect = [&job, &fd] {
                const SampleFile::Verdict verdict = SampleFile::open(job->reading, fd);
                return job->placed && verdict == SampleFile::Verdict::NotRegular ? int(CannotRead)
                                                                                 : outcomeOf(verdict);
            };
            result.outcome = inspect();
            if (result.outcome == Gone && !job->fallback.isEmpty()) {
                job->reading = job->fallback;
                result.outcome = inspect();
            }
            job->pinned.reset(fd);
            if (result.outcome == TakenAsIs) {
                const WaveFileInfo info(job->reading);
                const bool converting = (info.checkLoadable() & WaveFileInfo::Unreadable)
                        || info.getSamplingRate() > SampleFileConversion::MaxToneRate;
                if (converting) {
                    // Started from the GUI thread: jobs gone meanwhile have handed their
                    // pools over, and nobody waits.
                    jobs.post([this, convert] { m_conversionPool->start(convert); });
                    return;
                }
                result.facts = info.facts();
            }
            done(result);
        });
    });
    return job->id;
}

void WaveJobs::conversionEnded(quint64 id, Ended ended)
{
    using nuv::lodge::audio::SampleFileConversion;
    const std::shared_ptr<Asked> asked = m_conversions.take(id);
    --m_outstanding;
    if (asked->job->cancelled.load()) {
        // Ended for a tone or an area that is gone; a copy it made at the last moment is
        // no one's.
        if (ended.outcome == SampleFileConversion::Converted)
            Q_EMIT discardedCopyWritten(ended.copyPath);
        ended.outcome = SampleFileConversion::Cancelled;
    }
    asked->deliver(ended);
    if (m_outstanding == 0)
        Q_EMIT conversionsFinished();
}

} // namespace nuv::velk::data
