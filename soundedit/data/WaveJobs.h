#pragma once

#include "Descriptor.h"
#include "Owner.h"
#include "SampleFile.h"
#include "WaveFileInfo.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace nuv::velk::data {

// The workers of a tone's waves: the inspection and conversion of the files placed, and
// the check that a file placed with its facts is still there. Each job is asked with a
// ticket of its owner (the tone's edit for a conversion, shared by the areas that wait
// for it; the area for its presence check), and its result reaches the asker only
// through that ticket's deliver(): an owner that ends cancels its jobs, and what they
// still bring is dropped here with no word. No handler checks whom a result was for.
// GUI thread, but for the workers' own parts.
class WaveJobs : public QObject
{
    Q_OBJECT
public:
    using Ticket = nuv::lodge::etc::Owner::Ticket;

    // An inspection's outcomes, beyond the conversion's own.
    enum InspectionOutcome { TakenAsIs = 100, Gone, CannotRead };

    // One file asked for, shared by the areas placed with it unchanged. The file is held
    // open from its inspection on, so the copy is made of what it held then.
    struct Conversion
    {
        quint64 id = 0;
        QString source;
        QString fallback;
        // The file read: the source, or the fallback where the source is gone. Set by
        // the inspection before the conversion starts.
        QString reading;
        bool quiet = false;
        // A wave of the tone already, not a drop: a file that is not a regular one (a
        // FIFO, a device, a folder put at its name) keeps it, crossed, as one unreadable.
        bool placed = false;
        std::atomic_bool cancelled {false};
        // Its file is being opened, or is held open.
        std::atomic_bool opened {false};
        nuv::lodge::etc::Descriptor pinned;
    };

    struct Ended
    {
        // Cancelled for a conversion ended for nothing, whatever it did.
        int outcome = 0;
        QString source;
        QString copyPath;
        QString format;
        SampleFacts facts;
    };

    using ConversionEnded = std::function<void(quint64 id, const Conversion &, const Ended &)>;

    WaveJobs();
    // A copy half made is never written, and a job stalled in a read is not waited for.
    ~WaveJobs() override;

    static int outcomeOf(SampleFile::Verdict verdict);

    // `refused` runs with the outcome when the file is no longer one the page can take;
    // one that is not a regular file is one that cannot be read.
    void checkPresence(const QString &path, const Ticket &owner,
                       std::function<void(int outcome)> refused);
    // A conversion of `source` (`fallback` read where it does not exist); one asked
    // already whose file is not opened yet is shared. `ended` is the first asker's.
    quint64 queueConversion(const QString &source, const QString &fallback, bool quiet,
                            bool placed, const Ticket &owner, ConversionEnded ended);
    // The conversion of `source` not cancelled, if any; 0 for none.
    quint64 conversionOf(const QString &source) const;
    bool isAsked(quint64 id) const { return m_conversions.contains(id); }
    // A conversion asked for and not cancelled.
    bool hasUncancelled() const;
    // Ends every conversion `kept` does not keep: the next file need not wait behind
    // it, and it writes no copy.
    void cancelUnless(const std::function<bool(const Conversion &)> &kept);
    // Conversions asked for whose end has not come back.
    int outstanding() const { return m_outstanding; }

Q_SIGNALS:
    // A conversion ended for nothing wrote its copy all the same: what no wave names
    // may go. Told whoever owned it.
    void discardedCopyWritten(const QString &copyPath);
    void conversionsFinished();

private:
    struct Asked;
    void conversionEnded(quint64 id, Ended ended);

    // One thread: files are converted in turn.
    std::unique_ptr<QThreadPool> m_conversionPool;
    // Files are read for their facts on a thread of their own: one taken as it is does
    // not wait behind a conversion.
    std::unique_ptr<QThreadPool> m_inspectionPool;
    // Whom the workers' ends are for: these jobs, until they go.
    nuv::lodge::etc::Owner m_life;
    QHash<quint64, std::shared_ptr<Asked>> m_conversions;
    quint64 m_lastConversion = 0;
    int m_outstanding = 0;
};

} // namespace nuv::velk::data
