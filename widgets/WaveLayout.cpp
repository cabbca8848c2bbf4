/*
 * Places wave files as areas on a key-by-velocity plane and follows them until their file is
 * taken, kept as missing or refused. An area goes through one gate that checks its range and its
 * room; if its file must still be read, it carries the id of a job run elsewhere, and the job's
 * end finds the waiting areas by that id. Mouse, keyboard and menu input change the same scene,
 * and the changes end in one report of whether the layout can be split. The job queue and the
 * tone's ticket source must be handed over before a wave is placed, because queuing calls both
 * without a check.
 */
#include "WaveLayout.h"

#include "GuiThreadWork.h"
#include "SampleFile.h"
#include "SampleFileConversion.h"
#include "WaveFileInfo.h"
#include "WaveLayoutKeyboard.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QSet>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>


// Shared by every layout in the process: once one of them has warned about a sampling rate, the
// others stay quiet until the flag is set back to false.
bool WaveLayout::nonStandardFsWaveExist = false;

namespace {

// Serves velocities as well as keys, since both run from 0 to 127.
bool isInKeyRange(int value)
{
    return value >= 0 && value <= 127;
}

using nuv::velk::data::WaveJobs;
// These outcomes travel in the same int as the SampleFileConversion results. refusalWords switches
// over both sets, so the values of Gone and CannotRead must differ from the results it lists
// there.
constexpr int TakenAsIs = WaveJobs::TakenAsIs;
constexpr int Gone = WaveJobs::Gone;
constexpr int CannotRead = WaveJobs::CannotRead;

// These texts are also grouping keys: showProblem puts files under one heading when the text is
// equal, so a second wording for the same problem would open a second section.
const QString GoneWords = QStringLiteral("Waveform files does not exist.");
const QString UnreadableWords = QStringLiteral("Waveform files cannot be read.");
const QString CutShortWords = QStringLiteral("Waveform files are cut short.");

} // namespace

WaveLayout::WaveLayout(QWidget *parent)
    : QGraphicsView(parent)
{
    layoutScene.setSceneRect(0, 0, 512, 556);
    layoutScene.setBackgroundBrush(QPalette().brush(QPalette::Window));
    setScene(&layoutScene);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemBoundingRect);

    // The scene owns the strip from addItem on. It shares the scene with the wave areas, which is
    // why the loops over scene items cast to WaveArea and skip what does not match.
    auto *keyboard = new WaveLayoutKeyboard();
    layoutScene.addItem(keyboard);
    keyboard->setPos(0, 0);

    // Both actions belong to the view and are lent to each context menu. A menu does not own an
    // action added this way, so they outlive the menus that delete themselves on close.
    copyAction = new QAction(QStringLiteral("Copy"), this);
    pasteAction = new QAction(QStringLiteral("Paste"), this);
    connect(copyAction, SIGNAL(triggered(bool)), this, SLOT(copyWave(bool)));
    connect(pasteAction, SIGNAL(triggered(bool)), this, SLOT(pasteWave(bool)));
}

void WaveLayout::setWorkers(WaveJobs &waveJobs,
                            std::function<nuv::lodge::etc::Owner::Ticket()> request)
{
    // A second call must cut the earlier connections first; otherwise the signals of the old jobs,
    // or the same ones twice, would still be passed on.
    if (jobs)
        disconnect(jobs, nullptr, this, nullptr);
    jobs = &waveJobs;
    toneRequest = std::move(request);
    connect(jobs, &WaveJobs::discardedCopyWritten, this, &WaveLayout::discardedCopyWritten);
    connect(jobs, &WaveJobs::conversionsFinished, this, &WaveLayout::conversionsFinished);
}

QString WaveLayout::goneWords()
{
    return GoneWords;
}

QString WaveLayout::unreadableWords()
{
    return UnreadableWords;
}

WaveLayout::~WaveLayout()
{
    copySource = nullptr;
    copied = false;
    // The areas die with the scene member; they must not find this half-destroyed view.
    setScene(nullptr);
}

// A problem without a file opens a box of its own each time. With a file, the names are gathered
// by text: a.wav gone, c.wav unreadable, then b.wav gone gives one box with a.wav and b.wav under
// the first words and c.wav under the second.
void WaveLayout::showProblem(const QString &text, const QString &file)
{
    // Files gone or unreadable share one box while it is open, each under its words.
    if (!file.isEmpty()) {
        // A box closed or deleted takes its names with it.
        if (!namingBox)
            namedFiles.clear();
        const QString name = QDir::toNativeSeparators(file);
        auto section = std::find_if(namedFiles.begin(), namedFiles.end(),
                                    [&text](const auto &s) { return s.first == text; });
        if (section == namedFiles.end())
            section = namedFiles.insert(namedFiles.end(), {text, {}});
        // A file already listed under these words changes nothing, so several areas of one file do
        // not repeat its name while the box is open.
        if (section->second.contains(name))
            return;
        section->second << name;
        QStringList parts;
        for (const auto &s : qAsConst(namedFiles))
            parts << s.first + QLatin1Char('\n') + s.second.join(QLatin1Char('\n'));
        const QString shown = parts.join(QStringLiteral("\n\n"));
        if (namingBox) {
            namingBox->setText(shown);
            return;
        }
        // A shower may give no box. Then namingBox stays null and the next named file starts a
        // fresh list.
        namingBox = openProblemBox(shown);
        // Reset on finished, not left to the QPointer alone: a box that deletes itself on close
        // lives until the event loop runs again, and a name arriving in between would be written
        // into a box already closed.
        if (namingBox)
            connect(namingBox, &QDialog::finished, this, [this] { namingBox = nullptr; });
        return;
    }
    openProblemBox(text);
}

// Does not wait for the user: the box is non-modal and frees itself on close, so a job's end can
// report a problem and go on with its areas.
QMessageBox *WaveLayout::openProblemBox(const QString &text)
{
    if (problemShower)
        return problemShower(text);
    auto *box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    return box;
}

int WaveLayout::guiThreadConversions()
{
    using nuv::lodge::etc::GuiThreadWork;
    return GuiThreadWork::count(GuiThreadWork::Conversion);
}

// Tells the first problem that refuses the file, unreadable before too long. An unsupported rate
// is only a warning: the first such wave shows it and is accepted, later ones are accepted
// silently.
bool WaveLayout::acceptedWave(unsigned int flags)
{
    using nuv::velk::data::WaveFileInfo;
    if (flags & WaveFileInfo::Unreadable) {
        showProblem(QStringLiteral("File Format Error"));
        return false;
    }
    if (flags & WaveFileInfo::TooLong) {
        showProblem(QStringLiteral("File Too Large"));
        return false;
    }
    if ((flags & WaveFileInfo::NotStandardRate) && !nonStandardFsWaveExist) {
        showProblem(QStringLiteral("Warning:\nUnsupported Sampling Rate"));
        nonStandardFsWaveExist = true;
    }
    return true;
}

// The gate for new areas. It returns null, without telling the user, for a bad range or taken
// room: velocities 100 to 90 fail, key 60 to 60 passes. Callers must handle null before they queue
// work for the area.
WaveArea *WaveLayout::placeArea(WaveArea::KeyVelocityRange &range, const QUrl &url)
{
    // Ranges also come from saved state and tone files; an inverted or out-of-plane one
    // would make an area of no or negative size, which the layout scans cannot step over.
    if (!isInKeyRange(range.keyLow) || !isInKeyRange(range.keyHigh)
        || !isInKeyRange(range.velocityLow) || !isInKeyRange(range.velocityHigh)
        || range.keyLow > range.keyHigh || range.velocityLow > range.velocityHigh)
        return nullptr;
    auto *area = new WaveArea();
    layoutScene.addItem(area);
    area->setArea(range);
    // The area is already in the scene when the collision is asked, so a refused one has to be
    // taken out again before it is deleted.
    if (area->colliding()) {
        layoutScene.removeItem(area);
        delete area;
        return nullptr;
    }
    area->setDataPath(url);
    return area;
}

namespace {

int outcomeOf(nuv::velk::data::SampleFile::Verdict verdict)
{
    return WaveJobs::outcomeOf(verdict);
}

// The words of an outcome that refuses a file; none for the others.
QString refusalWords(int outcome)
{
    using nuv::lodge::audio::SampleFileConversion;
    // Empty words mean there is nothing to tell. conversionEnded relies on this twice: a taken
    // file needs an empty problem, and an outcome not listed here removes its areas without a box.
    switch (outcome) {
    case SampleFileConversion::Refused: return QStringLiteral("File Format Error");
    case SampleFileConversion::TooLong: return QStringLiteral("File Too Large");
    case SampleFileConversion::NotWritten: return QStringLiteral("File Write Error");
    case SampleFileConversion::CutShort: return CutShortWords;
    case Gone: return GoneWords;
    case CannotRead:
    case nuv::lodge::audio::SampleFileConversion::ReadFailed: return UnreadableWords;
    default: return QString();
    }
}

// Gone and unreadable files are named, and kept: the user looks for them.
bool namesTheFile(int outcome)
{
    return outcome == Gone || outcome == CannotRead
            || outcome == nuv::lodge::audio::SampleFileConversion::ReadFailed;
}

// A copy broken off is named too, so that it is copied again, but not kept.
QString namedIn(int outcome, const QString &path)
{
    const bool named = namesTheFile(outcome)
            || outcome == nuv::lodge::audio::SampleFileConversion::CutShort;
    return named ? path : QString();
}

} // namespace

void WaveLayout::showRefusal(int outcome, const QString &path)
{
    showProblem(refusalWords(outcome), namedIn(outcome, path));
}

void WaveLayout::checkPresence(WaveArea *area)
{
    const QString path = area->DataPath().toLocalFile();
    // The ticket comes from the area itself, and forgetWaveArea ends it, which keeps the raw
    // pointer in the callback from being used after the area has gone. The callback must be
    // reached by refusals alone, because presenceRefused removes the area for every outcome that
    // is not a gone or unreadable file.
    jobs->checkPresence(path, area->requests().ticket(), [this, area, path](int outcome) {
        presenceRefused(area, path, outcome);
    });
}

void WaveLayout::presenceRefused(WaveArea *area, const QString &path, int outcome)
{
    // Its file named anew meanwhile: no problem of the user's.
    if (area->DataPath().toLocalFile() != path)
        return;
    if (namesTheFile(outcome)) {
        keepMissing({area}, path, path, outcome, false);
        onWaveAreaChanged();
        return;
    }
    showRefusal(outcome, path);
    // The area leaves the scene first, is still alive while the signal runs, and is deleted right
    // after. A receiver must drop its pointer during the signal.
    layoutScene.removeItem(area);
    Q_EMIT waveAreaRefused(area);
    delete area;
    onWaveAreaChanged();
}

// Joins a running job if there is one. Otherwise it opens and inspects the file on the calling
// thread, and then takes it, refuses it or queues a conversion. Null means the file was refused or
// its place is not free.
WaveArea *WaveLayout::addWaveArea(WaveArea::KeyVelocityRange &range, QUrl &url)
{
    using nuv::lodge::audio::SampleFileConversion;
    using nuv::velk::data::WaveFileInfo;
    const QString path = url.toLocalFile();
    bool joined = false;
    // The flag decides, not the pointer: joined with a null area means there was no room, and
    // going on would inspect a file that is already being worked on.
    if (WaveArea *area = joinConversion(range, url, joined); joined)
        return area;
    {
        // Regular files only: opening a FIFO waits for a writer.
        int fd = -1;
        // The open serves for its verdict alone. The block limits the descriptor to this check,
        // and WaveFileInfo is given the path afterwards.
        const int outcome = outcomeOf(nuv::velk::data::SampleFile::open(path, fd));
        const nuv::lodge::etc::Descriptor opened(fd);
        if (outcome != TakenAsIs) {
            showRefusal(outcome, path);
            return nullptr;
        }
    }
    const WaveFileInfo info(path);
    // Unreadable here means not loadable as it is, so it leads to a conversion and not to a
    // refusal. A file sent that way skips acceptedWave; conversionEnded judges the facts that come
    // back with it.
    const bool converting = (info.checkLoadable() & WaveFileInfo::Unreadable)
            || info.getSamplingRate() > SampleFileConversion::MaxToneRate;
    if (!converting && !acceptedWave(info.checkLoadable()))
        return nullptr;
    WaveArea *area = placeArea(range, url);
    if (!area)
        return nullptr;
    area->setSampleFacts(info.facts());
    if (converting)
        awaitConversion(area, url);
    return area;
}

WaveArea *WaveLayout::addWaveArea(WaveArea::KeyVelocityRange &range, QUrl &url,
                                  const nuv::velk::data::SampleFacts &facts)
{
    if (!facts.known)
        return addWaveAreaInspectedLater(range, url);
    WaveArea *area = placeArea(range, url);
    if (!area)
        return nullptr;
    area->setSampleFacts(facts);
    // Only its presence is looked at, off the GUI thread: it may have gone since it was
    // read.
    checkPresence(area);
    return area;
}

// Has three results: joined false with null, no job exists; joined true with an area, it waits;
// joined true with null, a job exists but the range is bad or taken.
WaveArea *WaveLayout::joinConversion(WaveArea::KeyVelocityRange &range, const QUrl &url,
                                      bool &joined)
{
    // A wave of a layer not shown, or one the store names again, whose file is being
    // inspected or converted already: it waits for that, and nothing is read here.
    const QString path = url.toLocalFile();
    joined = false;
    const quint64 id = jobs->conversionOf(path);
    if (!id)
        return nullptr;
    joined = true;
    WaveArea *area = placeArea(range, url);
    if (area) {
        area->setConvertedFrom(url, QString());
        area->setConverting(true);
        area->setConversion(id);
    }
    return area;
}

WaveArea *WaveLayout::addWaitingWaveArea(WaveArea::KeyVelocityRange &range, QUrl &url)
{
    bool joined = false;
    WaveArea *area = joinConversion(range, url, joined);
    // A null area that joined is returned as it is: a second attempt would meet the same range and
    // the same neighbours.
    return joined ? area : addWaveAreaInspectedLater(range, url);
}

WaveArea *WaveLayout::addWaveAreaInspectedLater(WaveArea::KeyVelocityRange &range, QUrl &url)
{
    // Not even its presence is looked at here: the inspection tells, off the GUI thread.
    WaveArea *area = placeArea(range, url);
    if (area)
        awaitConversion(area, url);
    return area;
}

WaveArea *WaveLayout::addStoredWaveArea(WaveArea::KeyVelocityRange &range, const QUrl &copy,
                                        const QUrl &source, const QString &format)
{
    WaveArea *area = placeArea(range, copy);
    if (!area)
        return nullptr;
    // The source is recorded before the wait begins. If the copy then turns out to be usable as it
    // is, conversionEnded sees a source different from the file read and leaves it in place.
    area->setConvertedFrom(source, format);
    waitFor(area, copy, source);
    return area;
}

WaveArea *WaveLayout::addMissingWaveArea(WaveArea::KeyVelocityRange &range, const QUrl &url,
                                         WaveArea::FileState state)
{
    WaveArea *area = placeArea(range, url);
    if (area)
        area->setFileState(state);
    return area;
}

void WaveLayout::lookForMissingFile(WaveArea *area)
{
    // An area already waiting is left alone, so a second request does not replace its id. One
    // outside this scene is refused because conversionEnded searches the scene and would not find
    // it.
    if (!area || !area->isMissing() || area->isConverting() || area->scene() != &layoutScene)
        return;
    // The missing mark is lifted while the search runs. If the file is still not there,
    // keepMissing sets it again; the true passed below keeps the box away, but waveFileMissing is
    // still emitted.
    area->setFileState(WaveArea::Present);
    area->setConverting(true);
    area->setConversion(queueConversion(area->DataPath().toLocalFile(),
                                        area->convertedFrom().toLocalFile(), true));
}

void WaveLayout::waitFor(WaveArea *area, const QUrl &copy, const QUrl &source)
{
    // It waits with the others for a file already asked for; the copy is the name the
    // page asks by.
    const QString path = copy.toLocalFile();
    const quint64 id = jobs->conversionOf(path);
    area->setConverting(true);
    // Areas of one copy share one job: if the first was queued as id 7, the second gets 7 from
    // conversionOf, and one end settles both.
    area->setConversion(id ? id : queueConversion(path, source.toLocalFile()));
}

// The two paths can differ. When a copy is gone and its fallback source is missing too, the box
// names the file the job reports, while the signal carries the copy's path, the name the areas
// were placed with.
void WaveLayout::keepMissing(const QList<WaveArea *> &areas, const QString &awaited,
                             const QString &named, int outcome, bool quiet)
{
    // The wave keeps its place and its values: the file may be back at the next start
    // (a stick plugged in, a share that answers again) or when the user acts on it.
    const WaveArea::FileState state = outcome == Gone ? WaveArea::Gone : WaveArea::Unreadable;
    const QUrl file = QUrl::fromLocalFile(awaited);
    for (WaveArea *area : areas) {
        area->setConversion(0);
        area->setConverting(false);
        area->setFileState(state);
    }
    // A job with no area in the scene is still told if the page wants it, for example for a layer
    // not shown. Without a conversionWanted function only waiting areas count.
    if (!quiet && (!areas.isEmpty() || (conversionWanted && conversionWanted(file))))
        showProblem(refusalWords(outcome), named);
    Q_EMIT waveFileMissing(file, state);
}

void WaveLayout::awaitConversion(WaveArea *area, const QUrl &url)
{
    // The file is noted as its own source, with no format yet. conversionEnded replaces this with
    // the real format, or clears it when the file is taken as it is.
    area->setConvertedFrom(url, QString());
    area->setConverting(true);
    area->setConversion(queueConversion(url.toLocalFile()));
}

quint64 WaveLayout::queueConversion(const QString &source, const QString &fallback, bool quiet)
{
    // The ticket is fetched anew for each job, so a job belongs to the tone's edit current at this
    // moment. The drop flag is read here as well, during the call, which is why dropEvent need
    // hold it only while placing.
    return jobs->queueConversion(source, fallback, quiet, !dropping, toneRequest(),
                                 [this](quint64 id, const Conversion &job, const Ended &ended) {
                                     conversionEnded(id, job, ended);
                                 });
}

// Keeps a job if an area in the scene waits for its id or the page wants its source. An area held
// off the scene does not count; putBackWaveArea queues a new job for it if needed.
void WaveLayout::endUnwantedConversions()
{
    QSet<quint64> awaited;
    for (QGraphicsItem *item : layoutScene.items())
        if (auto *area = dynamic_cast<WaveArea *>(item))
            if (area->isConverting())
                awaited.insert(area->conversion());
    jobs->cancelUnless([this, &awaited](const Conversion &c) {
        return awaited.contains(c.id)
                || (conversionWanted && conversionWanted(QUrl::fromLocalFile(c.source)));
    });
}

// Settles one job for all areas with its id, in one of three ways: the file is taken, the areas
// stay as missing, or they are removed. The matching signal is sent even when no area waits, so
// that waves outside the scene can be brought up to date.
void WaveLayout::conversionEnded(quint64 id, const Conversion &job, const Ended &ended)
{
    using nuv::lodge::audio::SampleFileConversion;
    using nuv::velk::data::WaveFileInfo;
    // The job may have read its fallback, so the path it reports comes before the one it was asked
    // for.
    const QString source = ended.source.isEmpty() ? job.source : ended.source;
    const QUrl sourceUrl = QUrl::fromLocalFile(source);
    QList<WaveArea *> waiting;
    for (QGraphicsItem *item : layoutScene.items(Qt::AscendingOrder)) {
        auto *area = dynamic_cast<WaveArea *>(item);
        if (area && area->isConverting() && area->conversion() == id)
            waiting << area;
    }
    const int outcome = ended.outcome;
    QString problem = refusalWords(outcome);
    const QString named = namedIn(outcome, source);
    const bool taken = outcome == TakenAsIs || outcome == SampleFileConversion::Converted;
    if (taken) {
        // A finished job can still bring a file the tone cannot take. The two refusing flags are
        // turned into words here and told further down; acceptedWave is left with the rate
        // warning, and is not called when no area waits.
        const unsigned int flags = ended.facts.loadableFlags;
        if (flags & WaveFileInfo::Unreadable)
            problem = QStringLiteral("File Format Error");
        else if (flags & WaveFileInfo::TooLong)
            problem = QStringLiteral("File Too Large");
        else if (!waiting.isEmpty())
            acceptedWave(flags);
    }
    if (taken && problem.isEmpty()) {
        const bool asItIs = outcome == TakenAsIs;
        const QUrl copy = asItIs ? sourceUrl : QUrl::fromLocalFile(ended.copyPath);
        for (WaveArea *area : qAsConst(waiting)) {
            // A dropped a.wav taken as it is has itself as source, and that is cleared. A restored
            // copy c.wav made from a.aif keeps a.aif, since the file read was c.wav.
            area->setDataPath(copy);
            // A copy of the page's own, restored or opened, keeps the source it names.
            if (!asItIs)
                area->setConvertedFrom(sourceUrl, ended.format);
            else if (area->convertedFrom() == sourceUrl)
                area->setConvertedFrom(QUrl(), QString());
            area->setSampleFacts(ended.facts);
            area->setConversion(0);
            area->setConverting(false);
        }
        Q_EMIT waveConverted(sourceUrl, copy, asItIs ? QString() : ended.format, ended.facts);
    } else if (namesTheFile(outcome)) {
        // Passes the path the job was asked by, not the one it read, because that is the name the
        // page and the areas know.
        keepMissing(waiting, job.source, named, outcome, job.quiet);
    } else {
        // A file whose areas are all gone (a new tone, another one opened) is no
        // problem of the user's any more.
        const bool told = !waiting.isEmpty() && !problem.isEmpty();
        if (told)
            showProblem(problem, named);
        // Every area is announced while it still exists and deleted directly after, so a receiver
        // must not keep the pointer or delete another area in this list.
        for (WaveArea *area : qAsConst(waiting)) {
            layoutScene.removeItem(area);
            Q_EMIT waveAreaRefused(area);
            delete area;
        }
        // The path is added on its own line for outcomes that name their file, such as a copy cut
        // short. A format or size problem is passed on as the bare words.
        Q_EMIT waveConversionRefused(sourceUrl, named.isEmpty() || problem.isEmpty()
                                                        ? problem
                                                        : problem + QLatin1Char('\n')
                                                                + QDir::toNativeSeparators(named),
                                     told);
    }
    onWaveAreaChanged();
}

void WaveLayout::setItemsFixed(bool fixed)
{
    // Kept on the layout too, because pasteWave and the context menu need it when no area is
    // involved.
    itemsFixed = fixed;
    const QList<QGraphicsItem *> items = layoutScene.items();
    for (QGraphicsItem *item : items) {
        if (auto *area = dynamic_cast<WaveArea *>(item))
            area->setFixed(fixed);
    }
}

void WaveLayout::onWaveAreaChanged()
{
    // The signal hands out a reference to this local list. Receivers must be connected directly
    // and copy what they want to keep.
    WaveLayout::MelodyInfo info;
    const bool assignable = isWaveLayoutAssignable(info);
    Q_EMIT waveLayoutChanged(assignable, info);
}

void WaveLayout::clearInstExisting()
{
    for (bool &flag : instExisting)
        flag = false;
}

void WaveLayout::setInstExisting(int key, bool existing)
{
    // A key outside 0 to 127 is ignored, which keeps the write within the 128 flags. No repaint is
    // requested here; the change shows when the background is next drawn.
    if (isInKeyRange(key))
        instExisting[key] = existing;
}

// On false the area is out of the scene again and still belongs to the caller.
bool WaveLayout::putBackWaveArea(WaveArea *area)
{
    layoutScene.addItem(area);
    if (area->colliding()) {
        layoutScene.removeItem(area);
        return false;
    }
    // While it was held off the scene, its job may have been cancelled, or have ended without
    // finding it. Left with the old id it would wait for good, so it asks again from its recorded
    // source.
    if (area->isConverting() && !jobs->isAsked(area->conversion()))
        awaitConversion(area, area->convertedFrom());
    return true;
}

void WaveLayout::forgetWaveArea(WaveArea *area)
{
    // What it asked ends; what is still to come for it is dropped.
    if (area)
        area->requests().end();
    // The copy source is a raw pointer to an area, so it is cleared together with the flag before
    // that area goes.
    if (area && area == copySource) {
        copySource = nullptr;
        copied = false;
    }
}

void WaveLayout::copyWave(bool)
{
    copied = true;
}

void WaveLayout::pasteWave(bool)
{
    // A written tone's layout takes no wave, whenever the Paste was offered.
    if (!copySource || itemsFixed)
        return;
    // Works on a copy of the source's range: the velocities stay and the keys shrink to the chosen
    // one. A source on key 36 with velocities 0 to 127, pasted at 40, gives key 40 to 40 with 0 to
    // 127.
    WaveArea::KeyVelocityRange range = copySource->keyVelocityRange();
    const int sourceKey = range.keyLow;
    range.keyLow = pasteKey;
    range.keyHigh = pasteKey;
    QUrl url = copySource->DataPath();
    WaveArea *area = nullptr;
    if (copySource->isConverting()) {
        // One still waiting waits for the same conversion.
        area = placeArea(range, url);
        if (!area)
            return;
        area->setConverting(true);
        // With the same id, conversionEnded settles the source and the pasted area together.
        area->setConversion(copySource->conversion());
    } else {
        area = addWaveArea(range, url, copySource->waveFacts());
        if (!area)
            return;
    }
    // Comes after the placing because addWaveArea may note the pasted file as its own source; this
    // puts the original source and format in its place.
    area->setConvertedFrom(copySource->convertedFrom(), copySource->convertedFormat());
    area->selectArea();
    onWaveAreaChanged();
    Q_EMIT instWaveCopied(sourceKey, pasteKey);
}

namespace {

// Files are only ever copied in: the source keeps its own.
bool offersCopy(QDropEvent *event)
{
    if (!(event->possibleActions() & Qt::CopyAction) || !event->mimeData()->hasUrls()) {
        event->ignore();
        return false;
    }
    // The action is set before accepting, so a file manager that proposes a move is answered with
    // a copy and does not remove its file.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

void WaveLayout::dragEnterEvent(QDragEnterEvent *event)
{
    offersCopy(event);
}

void WaveLayout::dragMoveEvent(QDragMoveEvent *event)
{
    // Answered here as well as on entering: the base view would hand the move to the scene, where
    // a spot with no item that takes drops refuses it.
    offersCopy(event);
}

void WaveLayout::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void WaveLayout::dropEvent(QDropEvent *event)
{
    // The source learns whether anything was taken.
    const auto takenNothing = [event] {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    };
    const QList<QUrl> urls = event->mimeData()->urls();
    // Takes exactly one local file. The count is tested before first(), which needs a list that is
    // not empty.
    if (!(event->possibleActions() & Qt::CopyAction) || urls.size() != 1
        || urls.first().scheme() != QLatin1String("file")) {
        takenNothing();
        return;
    }
    const QPointF at = mapToScene(event->posF().toPoint());
    // Rounded down, not towards zero: half a key left of the plane gives -1, which placeArea
    // rejects, where a plain cast would give key 0. Velocity counts from the top: the first row is
    // 127, the next 126, and a point just above the plane gives 128 and is rejected too.
    const int key = int(std::floor(at.x() / WaveArea::KEY_WIDTH));
    const int velocity =
        127 - int(std::floor((at.y() - WaveArea::PLANE_TOP) / WaveArea::VELOCITY_WIDTH));
    WaveArea::KeyVelocityRange range {key, key, velocity, velocity};
    QUrl url = urls.first();
    dropping = true;
    WaveArea *area = addWaveAreaInspectedLater(range, url);
    dropping = false;
    if (!area) {
        takenNothing();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The area was placed at one key and one velocity and is grown now. A drum layout uses
    // expandHeight, in line with keyPressEvent, which lets no drum area stretch over keys.
    if (timbreType == Drum)
        area->expandHeight();
    else
        area->expand();
    area->selectArea();
    onWaveAreaChanged();
}

// Without modifiers, the delete keys remove the selected areas and the arrows move them; with
// Control the arrows stretch them. A move or stretch is applied to the whole selection first and
// judged afterwards.
void WaveLayout::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool deleting = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The keypad modifier counts as plain because arrow keys carry it on some platforms, macOS
    // among them.
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier;
    const bool control = modifiers & Qt::ControlModifier;

    const auto movable = [](QGraphicsItem *item) {
        auto *area = dynamic_cast<WaveArea *>(item);
        return area && (area->flags() & QGraphicsItem::ItemIsMovable) ? area : nullptr;
    };
    if (plain && deleting) {
        // Its receiver may ask the user: the selection is taken again after each answer,
        // and an area it put back is not deleted twice.
        QSet<WaveArea *> reported;
        // Each round takes one area. With three selected and none put back or deselected, the
        // signal says last as false, false, true. The set only compares pointers, so it does not
        // matter if a receiver has deleted an area reported earlier.
        for (;;) {
            QList<WaveArea *> left;
            for (QGraphicsItem *item : layoutScene.selectedItems())
                if (WaveArea *area = movable(item))
                    if (!reported.contains(area))
                        left << area;
            if (left.isEmpty())
                break;
            WaveArea *area = left.first();
            reported.insert(area);
            layoutScene.removeItem(area);
            // Once out of the scene the area is not owned by it, and nothing here deletes it: the
            // receiver of the signal has to keep it, put it back or delete it.
            Q_EMIT waveAreaDeleted(area, left.size() == 1);
        }
        // Runs after the last answer, so the job of an area that was put back is still counted as
        // awaited.
        endUnwantedConversions();
    }

    const QList<QGraphicsItem *> selected = layoutScene.selectedItems();
    QList<WaveArea *> changed;
    for (int i = 0; i < selected.size() && !deleting; ++i) {
        WaveArea *area = movable(selected.at(i));
        if (!area)
            continue;
        if (plain) {
            QPointF target = area->pos();
            switch (key) {
            case Qt::Key_Left: target.rx() -= WaveArea::KEY_WIDTH; break;
            case Qt::Key_Right: target.rx() += WaveArea::KEY_WIDTH; break;
            case Qt::Key_Up: target.ry() -= WaveArea::VELOCITY_WIDTH; break;
            case Qt::Key_Down: target.ry() += WaveArea::VELOCITY_WIDTH; break;
            default: break;
            }
            // Must come before the move, so that the place remembered is the one held before this
            // key press.
            area->updateBaseInfo();
            area->moveArea(target.x(), target.y());
            changed.append(area);
        } else if (control) {
            // A melody area stretches over keys and velocities, a hex layer over keys only, and a
            // drum area over neither.
            const bool keys = timbreType != Drum;
            const bool velocities = timbreType == Melody;
            if (key == Qt::Key_Left && keys)
                area->expandRight(-WaveArea::KEY_WIDTH, true);
            else if (key == Qt::Key_Right && keys)
                area->expandRight(WaveArea::KEY_WIDTH, true);
            else if (key == Qt::Key_Up && velocities)
                area->expandBottom(-WaveArea::VELOCITY_WIDTH, true);
            else if (key == Qt::Key_Down && velocities)
                area->expandBottom(WaveArea::VELOCITY_WIDTH, true);
            else
                continue;
            changed.append(area);
        }
    }

    // All or none: one blocked area takes the whole key press back. Only the areas this
    // key press changed go back; another's remembered state may be long out of date.
    if (!deleting) {
        // Tested after all have moved. With areas on keys 60 and 61 both going right, the first
        // would stand on the second for a moment, and a test after each step would block a move
        // that ends free.
        bool blocked = false;
        for (WaveArea *area : qAsConst(changed))
            blocked = blocked || area->colliding();
        if (blocked) {
            for (WaveArea *area : qAsConst(changed))
                area->cancelChange();
        }
    }

    const QList<QGraphicsItem *> now = layoutScene.selectedItems();
    if (!now.isEmpty()) {
        if (auto *area = dynamic_cast<WaveArea *>(now.first()))
            area->showRangeInfo(QCursor::pos());
    }
    onWaveAreaChanged();
}

void WaveLayout::contextMenuEvent(QContextMenuEvent *event)
{
    if (timbreType != Drum)
        return;
    // Two pointers are needed: the keyboard strip is an item but not an area, so a click on it
    // offers neither Copy nor Paste, while an empty spot has no item at all and can take a Paste.
    QGraphicsItem *item = itemAt(event->pos());
    auto *under = dynamic_cast<WaveArea *>(item);
    // Shown, not waited for: Copy and Paste run from the event loop when chosen, on the
    // layout as it is then (an area gone has taken its copy with it).
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (under && layoutScene.selectedItems().size() == 1) {
        copySource = under;
        menu->addAction(copyAction);
    }
    if (copied && copySource && !item && !itemsFixed) {
        // The key is fixed when the menu opens, because the paste runs later with the cursor
        // elsewhere. It is not checked here; placeArea rejects a key outside the range.
        pasteKey = int(std::floor(mapToScene(event->pos()).x() / WaveArea::KEY_WIDTH));
        menu->addAction(pasteAction);
    }
    // Deleted by hand because a menu that is never shown never closes, so the delete-on-close
    // attribute would not free it.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

void WaveLayout::drawBackground(QPainter *painter, const QRectF &)
{
    const QRectF s = layoutScene.sceneRect();
    const QColor colour(127, 127, 127);
    QPen pen(colour, 0, Qt::SolidLine);
    pen.setCosmetic(true);
    const QBrush hatch(colour, Qt::HorPattern);
    // Marks the keys flagged by setInstExisting. Column k starts k key widths from the left edge,
    // the reverse of the division dropEvent uses, and runs from below the keyboard strip to the
    // bottom of the scene.
    for (int k = 0; k < 128; ++k) {
        if (!instExisting[k])
            continue;
        const QRect column(int(s.x() + k * WaveArea::KEY_WIDTH), int(s.y() + WaveArea::PLANE_TOP),
                           int(WaveArea::KEY_WIDTH), int(s.height() - WaveArea::PLANE_TOP));
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(column);
        painter->fillRect(column, hatch);
    }
}
