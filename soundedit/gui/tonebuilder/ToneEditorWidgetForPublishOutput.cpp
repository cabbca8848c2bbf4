// The tone builder's workflow: writing the tone file, following the keyboard's load,
// the sizes shown above the tabs, the start-up restore and the connection events.

#include "AvailableFileName.h"
#include "Descriptor.h"
#include "DrumEditDelegate.h"
#include "DspParameterType.h"
#include "FileChooser.h"
#include "FileReplacement.h"
#include "HexLayerEditDelegate.h"
#include "KeyboardInfo.h"
#include "HvkFile.h"
#include "MessageDialog.h"
#include "MountTable.h"
#include "SampleFile.h"
#include "StartupMark.h"
#include "../../../wend/source/etc/Settings.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::SaveResult;
using nuv::velk::data::ToneEditDelegate;
using nuv::velk::data::WavePlacement;

namespace {

WavePlacement placementFor(WaveArea *area)
{
    WavePlacement placement;
    // Its facts were read with the area: a slow share is not read again at each change.
    placement.setWaveFilePath(area->DataPath().toLocalFile(), 0, area->waveFacts());
    return placement;
}

} // namespace

QString ToneEditorWidgetForPublish::toneFilePath()
{
    QString name = ui->toneFileNameLineEdit->text();
    if (name.isEmpty())
        name = QStringLiteral("NO_NAME");
    toneEditDelegate.setToneName(name);
    // The field's text names the tone; only a name that stays inside the data folder
    // names the file.
    // The folder's name only: the worker makes the default folder when it is missing.
    return nuv::lodge::etc::Settings::get()->mainDataDirectoryName() + QLatin1Char('/')
            + nuv::lodge::etc::AvailableFileName::get(name);
}

// ---- tone files on the worker ----

struct ToneEditorWidgetForPublish::ToneFileWork
    : std::enable_shared_from_this<ToneEditorWidgetForPublish::ToneFileWork>
{
    std::mutex mutex;
    std::condition_variable answered;
    // For the questions it asks on the page, which is reached only through the work's
    // own life: it ends before the page does.
    nuv::lodge::etc::Owner::Ticket asking;
    ToneEditorWidgetForPublish *page = nullptr;
    std::atomic_bool cancelled {false};
    std::optional<bool> answer;
    // An outcome the worker has ready before its answer: the GUI thread may take it and
    // run it when it answers, rather than wait for the worker's delivery.
    std::function<void()> ready;

    void cancel()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        answered.notify_all();
    }
    void give(bool replace)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        answer = replace;
        answered.notify_all();
    }
};

QString ToneEditorWidgetForPublish::WaveCheck::words() const
{
    QStringList parts;
    if (!missing.isEmpty())
        parts << WaveLayout::goneWords() + QLatin1Char('\n') + missing.join(QLatin1Char('\n'));
    if (!unreadable.isEmpty())
        parts << WaveLayout::unreadableWords() + QLatin1Char('\n')
                        + unreadable.join(QLatin1Char('\n'));
    return parts.join(QLatin1Char('\n'));
}

void ToneEditorWidgetForPublish::startToneFileWork(
        std::function<std::function<void()>(ToneFileWork &)> task, bool stayLocked)
{
    // One at a time: what an earlier work still brings is not this one's.
    workers.toneFileOwner.end();
    auto state = std::make_shared<ToneFileWork>();
    const nuv::lodge::etc::Owner::Ticket work = workers.toneFileOwner.ticket();
    state->asking = work;
    state->page = this;
    m_toneFileWork = state;
    lockForToneFileWork(true);
    // The outcome is the tone's that asked: another tone (New, Open, a type) drops it.
    const nuv::lodge::etc::Owner::Ticket ticket = toneEditDelegate.toneRequest();
    ticket.cancelOnEnd([state] { state->cancel(); });
    auto deliver = ticket.deliver([this, stayLocked](const std::function<void()> &outcome) {
        m_toneFileWork.reset();
        if (!stayLocked)
            lockForToneFileWork(false);
        outcome();
        if (stayLocked && !m_toneFileWork)
            lockForToneFileWork(false);
        // Unless the outcome goes on with work of its own (Convert's write after its check).
        if (!m_toneFileWork && !m_openWhenFree.isEmpty())
            openToneFile(std::exchange(m_openWhenFree, QString()));
    });
    workers.toneFilePool->start([state, work, task = std::move(task), deliver = std::move(deliver)] {
        work.post([deliver, outcome = task(*state)]() mutable { deliver(outcome); });
    });
}

void ToneEditorWidgetForPublish::endToneFileWork()
{
    if (!m_toneFileWork)
        return;
    // A restore ended so: the tone begun instead is the one stored from now on.
    if (m_toneFileWork == m_restoreWork) {
        m_restoreWork.reset();
        m_restoreRequest = {};
        unparkPagesLater();
    }
    m_toneFileWork->cancel();
    m_toneFileWork.reset();
    workers.toneFileOwner.end();
    // Chosen to replace the tone that was shown, which has gone.
    m_openWhenFree.clear();
    lockForToneFileWork(false);
}

void ToneEditorWidgetForPublish::lockForToneFileWork(bool locked)
{
    if (!locked) {
        if (!std::exchange(m_lockedForWork, false))
            return;
        for (const QPointer<QWidget> &part : qAsConst(m_lockedForFileWork))
            if (part)
                part->setEnabled(true);
        m_lockedForFileWork.clear();
        ui->loadCheckLabel->setText(m_hiddenLoadCheckText);
        unsetCursor();
        return;
    }
    // Locked as while the keyboard is asked: the page keeps painting, takes no gesture,
    // and its wait sign says why. Every control of it: those a restore left apart too.
    bringLateControlsNow();
    for (QWidget *root : controlRoots())
        lockControlsOf(root);
    // Locked already, the wait sign is up: the words it hides are those kept then.
    if (std::exchange(m_lockedForWork, true))
        return;
    m_hiddenLoadCheckText = ui->loadCheckLabel->text();
    ui->loadCheckLabel->setText(QStringLiteral("Please Wait ..."));
    setCursor(Qt::WaitCursor);
}

void ToneEditorWidgetForPublish::lockControlsOf(QWidget *root)
{
    // A torn-off tab is a window of its own: its controls are locked, not the window,
    // which a question of the page may block meanwhile.
    QList<QWidget *> parts = root == this || root->isWindow()
            ? root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)
            : QList<QWidget *> {root};
    // The editing part, while hidden, takes no gesture: left alone, its hundreds of
    // controls keep the state they are styled and first shown in, rather than each styled
    // again for the lock and again for its end. A restore shows it in its last pass, as
    // the lock ends; shown under another lock, it is locked by the next.
    if (parts.removeOne(ui->widget_4)) {
        parts << ui->toneTimbreSelectWidget;
        if (ui->toneEditWidget->isVisibleTo(ui->widget_4))
            parts << ui->toneEditWidget;
    }
    for (QWidget *part : parts)
        if (!part->isWindow() && part != ui->loadCheckLabel && part->isEnabledTo(root)) {
            part->setEnabled(false);
            m_lockedForFileWork << part;
        }
}

void ToneEditorWidgetForPublish::tabDetached(QWidget *window)
{
    // The start tears off the tabs its settings name after the restore's lock was taken.
    if (m_toneFileWork)
        lockControlsOf(window);
    blockTornOffWindows();
}

void ToneEditorWidgetForPublish::holdWindowsWhileUp(QObject *question)
{
    m_pageQuestions << question;
    const auto gone = [this, question = QPointer<QObject>(question)] {
        m_pageQuestions.removeAll(question);
        m_pageQuestions.removeAll(nullptr);
        blockTornOffWindows();
    };
    if (auto *dialog = qobject_cast<QDialog *>(question))
        connect(dialog, &QDialog::finished, this, gone);
    connect(question, &QObject::destroyed, this, gone);
    blockTornOffWindows();
}

void ToneEditorWidgetForPublish::blockTornOffWindows()
{
    m_pageQuestions.removeAll(nullptr);
    const bool asking = !m_pageQuestions.isEmpty();
    for (QWidget *root : controlRoots())
        if (root != this)
            root->setEnabled(!asking);
}

ToneEditorWidgetForPublish::WaveCheck ToneEditorWidgetForPublish::checkWaves(const QStringList &paths)
{
    using nuv::velk::data::WaveFileInfo;
    namespace SampleFile = nuv::velk::data::SampleFile;
    WaveCheck check;
    for (const QString &path : paths) {
        const QString name = QDir::toNativeSeparators(path);
        if (check.missing.contains(name) || check.unreadable.contains(name))
            continue;
        // Looked at again, marked missing or not: a stick may be back. Opened first
        // without waiting: a FIFO at the name must not hold the worker.
        int fd = -1;
        const SampleFile::Verdict verdict = SampleFile::open(path, fd);
        const nuv::lodge::etc::Descriptor opened(fd);
        if (verdict == SampleFile::Verdict::Gone) {
            check.missing << name;
            continue;
        }
        // As the writer will judge it: a wave cut short since it was placed is no wave.
        const WaveFileInfo info(path);
        if (verdict != SampleFile::Verdict::Taken
            || (info.checkLoadable() & (WaveFileInfo::Unreadable | WaveFileInfo::TooLong)))
            check.unreadable << name;
        else
            check.headers.insert(path, std::shared_ptr<const nuv::lodge::file::WaveFileHeader>(
                                               info.readHeader()));
    }
    return check;
}

ToneEditorWidgetForPublish::ToneWrite
ToneEditorWidgetForPublish::writeTone(ToneFileWork &work,
                                      const nuv::velk::data::TimbreEditDelegate::SaveTask &task,
                                      const QString &folder, const QString &path)
{
    ToneWrite written;
    nuv::velk::data::SampleFile::aboutToTouch(folder);
    nuv::lodge::etc::Settings::prepareDataDirectory(
            folder, nuv::lodge::etc::Settings::get()->isDefaultDataDirectory(folder));
    // A chosen folder that is gone, or the empty mount point of a stick pulled out, takes
    // nothing: the tone would land on the internal disk.
    if (!nuv::lodge::etc::MountTable::folderThere(folder)) {
        written.result = nuv::velk::data::SaveOpenFailed;
        return written;
    }
    // The file the tone replaces is kept in the Trash, or replaced for good on a yes,
    // asked on the page; no answer (a quit, another tone) keeps it.
    nuv::lodge::etc::TrashReplacedFiles keep([&work](const QString &fileName) {
        {
            const std::lock_guard<std::mutex> lock(work.mutex);
            work.answer.reset();
            // Ended with the tone it was for.
            if (work.cancelled)
                return false;
        }
        if (!work.asking.post([state = work.shared_from_this(), fileName] {
                state->page->askReplaceUntrashed(state, fileName);
            }))
            return false;
        std::unique_lock<std::mutex> lock(work.mutex);
        work.answered.wait(lock, [&work] { return work.answer || work.cancelled; });
        return !work.cancelled && *work.answer;
    });
    nuv::velk::data::SampleFile::aboutToTouch(path);
    written.result = task(path, [&work] { return work.cancelled.load(); });
    written.declined = keep.declined();
    // A save that fails after the older file went (at the rename, or at the folder's sync)
    // has left it in the Trash too.
    for (const auto &file : keep.trashed())
        written.trashed += QLatin1Char('\n')
                + nuv::lodge::gui::MessageDialog::trashedNote(file.fileName, file.drive);
    return written;
}

void ToneEditorWidgetForPublish::askReplaceUntrashed(const std::shared_ptr<ToneFileWork> &work,
                                                     const QString &fileName)
{
    if (QWidget *question = nuv::lodge::gui::MessageDialog::openReplaceUntrashed(
                this, fileName, [work](bool replace) { work->give(replace); }))
        holdWindowsWhileUp(question);
}

QStringList ToneEditorWidgetForPublish::toneWaveFiles() const
{
    // Also those of the hex layers not shown.
    QStringList files;
    for (WaveArea *area : waveAreas())
        files << area->DataPath().toLocalFile();
    for (const QList<LayerWave> &list : layerWaveLists)
        for (const LayerWave &wave : list)
            files << wave.dataPath.toLocalFile();
    return files;
}

void ToneEditorWidgetForPublish::on_outputEditTargetToneFileButton_clicked()
{
    if (m_toneFileWork)
        return;
    const WaveLayout::TimbreType type = ui->waveLayout->getTimbreType();
    if (type == WaveLayout::HexLayer && !toneEditDelegate.isUserHexLayerEnable()) {
        showBox(QMessageBox::Critical,
                QStringLiteral("The connected HVK does not support Hex Layer tone."));
        return;
    }
    // A tone never goes without a wave whose copy is still being made.
    if (awaitingWaveCopy()) {
        showBox(QMessageBox::Information,
                QStringLiteral("The waves are still being converted.\n"
                               "Convert again when they are ready."),
                Qt::NonModal);
        return;
    }
    // Every wave the tone will hold must still be there and whole: the writer would
    // refuse the tone for one that is not, naming none. Those the layout holds as missing
    // are looked at again: a file back is taken, and its area looks again too.
    startToneFileWork([this, files = toneWaveFiles()](ToneFileWork &) -> std::function<void()> {
        const WaveCheck check = checkWaves(files);
        return [this, check] {
            if (!check.passed()) {
                showBox(QMessageBox::Critical, check.words());
                return;
            }
            convertChecked(check.headers);
            for (WaveArea *area : waveAreas())
                ui->waveLayout->lookForMissingFile(area);
        };
    });
}

void ToneEditorWidgetForPublish::convertChecked(
        const nuv::velk::data::TimbreEditDelegate::KnownHeaders &headers)
{
    const WaveLayout::TimbreType type = ui->waveLayout->getTimbreType();
    std::vector<WavePlacement> placements;
    if (type == WaveLayout::Melody) {
        const QList<WaveArea *> areas = waveAreas();
        if (areas.isEmpty())
            return;
        preOptimizePositions.clear();
        preOptimizeRects.clear();
        for (WaveArea *area : areas) {
            preOptimizePositions.insert(area, area->scenePos());
            preOptimizeRects.insert(area, area->boundingRect());
        }
        ui->waveLayout->optimizeLayout();
        if (!ui->waveLayout->assignItemsSplitWaveIndex())
            return;
        waveParamNumbers.clear();
        int last = -1;
        const WaveLayout::MelodyInfo splits = ui->waveLayout->melodyInfo();
        for (int s = 0; s < splits.size(); ++s) {
            const WaveLayout::MelodySplitInfo &split = splits[s];
            for (int p = 0; p < split.waveAreas.size(); ++p) {
                WaveArea *area = split.waveAreas[p];
                if (!waveParamNumbers.contains(area)) {
                    if (last + 1 > 127)
                        return;
                    waveParamNumbers.insert(area, ++last);
                }
                WavePlacement placement = placementFor(area);
                placement.waveIndex = quint8(waveParamNumbers.value(area));
                placement.splitIndex = quint8(s);
                placement.keyRangeLow = quint8(split.keyLow);
                placement.keyRangeHigh = quint8(split.keyHigh);
                placement.velocityRangeLow = quint8(split.velocityLow);
                placement.velocityRangeHigh = quint8(split.velocityHigh);
                placement.waveSplitIndex = quint8(p);
                const WaveArea::KeyVelocityRange range = area->keyVelocityRange();
                placement.waveSplitKeyLow = quint8(range.keyLow);
                placement.waveSplitKeyHigh = quint8(range.keyHigh);
                const UIWaveParameter parameter = uiWaveParameters.value(area, UIWaveParameter());
                placement.originalKey =
                        quint8(parameter.originalKeyName + 12 * parameter.originalKeyOctave);
                placement.ampOffset = quint8(parameter.volume);
                placement.pitchKeyCent = quint16(qint16(TGFineTune(parameter.cent)));
                placements.push_back(placement);
            }
        }
    } else if (type == WaveLayout::Drum) {
        const QList<WaveArea *> areas = waveAreas();
        if (areas.isEmpty())
            return;
        for (WaveArea *area : areas) {
            WavePlacement placement = placementFor(area);
            placement.instrumentIndex = quint8(area->keyVelocityRange().keyLow);
            placements.push_back(placement);
        }
    } else if (!layerPlacements(placements)) {
        return;
    }

    toneEditDelegate.setWavePlacements(placements, headers);
    const QString path = toneFilePath();
    startToneFileWork([this, task = toneEditDelegate.saveTask(), path,
                       edits = toneEditDelegate.editsMade(),
                       folder = nuv::lodge::etc::Settings::get()->mainDataDirectoryName()](
                              ToneFileWork &work) -> std::function<void()> {
        ToneWrite written = writeTone(work, task, folder, path);
        written.edits = edits;
        return [this, written] { convertWritten(written); };
    });
}

void ToneEditorWidgetForPublish::convertWritten(const ToneWrite &written)
{
    if (written.declined || !checkSaveResult(written.result, written.trashed))
        return;
    toneEditDelegate.toneWritten(written.edits);
    ui->waveLayout->setAcceptDrops(false);
    ui->waveLayout->setItemsFixed(true);
    ui->outputEditTargetToneFileButton->setEnabled(false);
    ui->formatGroup->setEnabled(false);
    if (QWidget *w = formWidget("layerWaveConvertSettingGroupBox"))
        w->setEnabled(false);
    ui->releaseWavePushButton->setEnabled(true);
    toneEditDelegate.lockHVK();
    // The user goes on working while the note stays: the keyboard's load is awaited.
    showBox(QMessageBox::Information,
            QStringLiteral("The procedure completed successfully.\nLoad the file into HVK by "
                           "using USB Flash drive.")
                    + written.trashed,
            Qt::NonModal);
}

bool ToneEditorWidgetForPublish::checkSaveResult(SaveResult result, const QString &trashed)
{
    switch (result) {
    case nuv::velk::data::SaveSuccess:
        return true;
    case nuv::velk::data::SaveOpenFailed:
        showBox(QMessageBox::Critical,
                nuv::lodge::gui::MessageDialog::errorText(
                        nuv::lodge::gui::MessageDialog::Type::DataFolderMissing, QVariant()));
        return false;
    default:
        showBox(QMessageBox::Critical, QStringLiteral("File Write Error") + trashed);
        return false;
    }
}

void ToneEditorWidgetForPublish::on_outputEditedToneFileButton_clicked()
{
    if (m_toneFileWork)
        return;
    QStringList files;
    for (const WavePlacement &placement : toneEditDelegate.getWavePlacements())
        files << placement.getWaveFilePath();
    // The name first: the file holds it.
    const QString path = toneFilePath();
    startToneFileWork([this, files, task = toneEditDelegate.saveTask(), path,
                       edits = toneEditDelegate.editsMade(), live = toneEditDelegate.liveRequest(),
                       folder = nuv::lodge::etc::Settings::get()->mainDataDirectoryName()](
                              ToneFileWork &work) -> std::function<void()> {
        ToneWrite written;
        written.waves = checkWaves(files);
        if (written.waves.passed())
            written = writeTone(work, task, folder, path);
        written.edits = edits;
        return [this, written, live] { saveWritten(written, live); };
    });
}

void ToneEditorWidgetForPublish::saveWritten(const ToneWrite &written,
                                             const nuv::lodge::etc::Owner::Ticket &live)
{
    // A wave gone or cut since the tone went live writes nothing, neither here nor in
    // the keyboard.
    if (!written.waves.passed()) {
        showBox(QMessageBox::Critical, written.waves.words());
        return;
    }
    const bool saved = !written.declined && written.result == nuv::velk::data::SaveSuccess;
    if (!written.declined)
        checkSaveResult(written.result, written.trashed);
    if (saved)
        toneEditDelegate.toneWritten(written.edits);
    // The page left live while the file was written: the keyboard holds another tone by
    // now, or none of the page's, which its store would put in the page's user tone. A
    // store queued is told of once it went out, or did not (a search dropped it, another
    // tone begun before its turn ended the live editing): the file was written all the
    // same, so the word outlives the tone.
    const auto storedOrNot = [this, saved, written](bool stored) {
        if (!stored) {
            if (saved)
                showBox(QMessageBox::Information,
                        QStringLiteral("The file was written.\nThe current tone data in HVK was "
                                       "not stored.")
                                + written.trashed);
            return;
        }
        showBox(QMessageBox::Information,
                written.result == nuv::velk::data::SaveSuccess
                        ? QStringLiteral("The procedure completed successfully.") + written.trashed
                        : QStringLiteral("The current tone data in HVK has been overwritten."));
    };
    if (!toneEditDelegate.storeLiveTone(live, m_pageWord.ticket(), storedOrNot))
        storedOrNot(false);
}

void ToneEditorWidgetForPublish::onLoadCompleted()
{
    toneEditDelegate.setEditMode(ToneEditDelegate::EditWithKeyboard);
    ui->outputEditedToneFileButton->setEnabled(true);
    updateFreeSize();
}

void ToneEditorWidgetForPublish::onLoadedFileUnmatched()
{
    showBox(QMessageBox::Critical, QStringLiteral("Wrong file is loaded in the keyboard."));
}

void ToneEditorWidgetForPublish::onKeyboardNotResponding()
{
    showBox(QMessageBox::Critical,
            QStringLiteral("Keyboard is not responding\nLoad the file into HVK again once it "
                           "answers."));
}

void ToneEditorWidgetForPublish::onLoadCheckRunning(bool running)
{
    ui->loadCheckLabel->setText(running ? QStringLiteral("Checking the tone loaded in HVK...")
                                        : QString());
}

void ToneEditorWidgetForPublish::onLoadInvalid()
{
    showBox(QMessageBox::Critical, QStringLiteral("Load the correct target Tone file to HVK."));
}

void ToneEditorWidgetForPublish::on_releaseWavePushButton_clicked()
{
    if (ui->waveLayout->acceptDrops())
        return;
    if (ui->waveLayout->getTimbreType() == WaveLayout::Melody) {
        for (WaveArea *area : waveAreas()) {
            const QPointF pos = preOptimizePositions.value(area, QPointF());
            area->setAreaPos(pos.x(), pos.y());
            area->setAreaRect(preOptimizeRects.value(area, QRectF()));
        }
    }
    ui->formatGroup->setEnabled(true);
    if (QWidget *w = formWidget("layerWaveConvertSettingGroupBox"))
        w->setEnabled(true);
    ui->releaseWavePushButton->setEnabled(false);
    ui->outputEditedToneFileButton->setEnabled(false);
    toneEditDelegate.setEditMode(ToneEditDelegate::EditLocal);
    toneEditDelegate.unlockHVK();
    ui->waveLayout->setItemsFixed(false);
    ui->waveLayout->setAcceptDrops(true);
    // The area may have shrunk meanwhile (another keyboard, the same one replugged).
    updateConvertEnabled();
}

// ---- sizes ----

void ToneEditorWidgetForPublish::updateFreeSize()
{
    askSize(m_freeSizeRequest, &ToneEditDelegate::askUserDataAreaFreeSize,
            &ToneEditorWidgetForPublish::freeSizeCame);
}

void ToneEditorWidgetForPublish::askSize(nuv::lodge::etc::Owner::Ticket &request, SizeAsk ask,
                                         SizeCame came)
{
    // Stacked behind other work, refreshes would each hold the worker in turn, a silent
    // keyboard's for its whole reply time-out, ahead of the user's own reads.
    if (request.alive())
        return;
    const nuv::lodge::etc::Owner::Ticket asked = m_connection.ticket();
    const auto answer = [this, came](std::optional<ToneEditDelegate::SizeResult> size) {
        (this->*came)(size);
    };
    if ((toneEditDelegate.*ask)(asked, answer))
        request = asked;
}

void ToneEditorWidgetForPublish::freeSizeCame(std::optional<ToneEditDelegate::SizeResult> free)
{
    m_freeSizeRequest = {};
    if (!free)
        return;
    ui->freeSpaceLabel->setText(free->second ? QString::number(free->first) + QStringLiteral(" Byte")
                                             : QStringLiteral("- Byte"));
}

void ToneEditorWidgetForPublish::updateDwlAreaSize()
{
    askSize(m_dwlSizeRequest, &ToneEditDelegate::askDwlAreaMaxSize,
            &ToneEditorWidgetForPublish::dwlAreaSizeCame);
    updateConvertEnabled();
}

void ToneEditorWidgetForPublish::dwlAreaSizeCame(std::optional<ToneEditDelegate::SizeResult> size)
{
    m_dwlSizeRequest = {};
    if (!size) {
        updateConvertEnabled();
        return;
    }
    dwlAreaMaxSize = size->second ? int(size->first) : 0;
    showDataSizeLimit();
}

void ToneEditorWidgetForPublish::checkDataSize()
{
    WaveLayout::MelodyInfo splits;
    bool assignable = true;
    if (ui->waveLayout->getTimbreType() == WaveLayout::Melody)
        assignable = ui->waveLayout->isWaveLayoutAssignable(splits);
    waveLayoutChanged(assignable, splits);
}

void ToneEditorWidgetForPublish::setDataSizeColour(const QString &colour)
{
    QPalette palette = ui->dataSizeLabel->palette();
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(QColor(colour)));
    ui->dataSizeLabel->setPalette(palette);
}

void ToneEditorWidgetForPublish::waveLayoutChanged(bool assignable, WaveLayout::MelodyInfo &splits)
{
    const bool locked = !ui->waveLayout->acceptDrops();
    const auto notAvailable = [&] {
        m_shownDataSize.reset();
        m_layoutUnavailable = true;
        ui->dataSizeLabel->setText(QStringLiteral("- Byte"));
        setDataSizeColour(QStringLiteral("#000000"));
        ui->wavesNotAssignableLabel->setText(QStringLiteral("Not Available."));
        if (!locked)
            ui->outputEditTargetToneFileButton->setEnabled(false);
    };

    std::vector<WavePlacement> placements;
    switch (ui->waveLayout->getTimbreType()) {
    case WaveLayout::Melody: {
        if (!assignable) {
            notAvailable();
            return;
        }
        waveParamNumbers.clear();
        int last = -1;
        for (int s = 0; s < splits.size(); ++s) {
            for (int p = 0; p < splits[s].waveAreas.size(); ++p) {
                WaveArea *area = splits[s].waveAreas[p];
                if (!waveParamNumbers.contains(area)) {
                    if (last + 1 > 127)
                        return;
                    waveParamNumbers.insert(area, ++last);
                }
                WavePlacement placement = placementFor(area);
                placement.waveIndex = quint8(waveParamNumbers.value(area));
                placement.splitIndex = quint8(s);
                placement.waveSplitIndex = quint8(p);
                placements.push_back(placement);
            }
        }
        break;
    }
    case WaveLayout::HexLayer: {
        if (ui->waveLayout->scene()->items().size() >= 18) {
            notAvailable();
            return;
        }
        int running = 0;
        for (int layer = 0; layer < 6; ++layer) {
            layerSplitNumbers[layer].clear();
            layerWaveParamNumbers[layer].clear();
            for (int j = 0; j < layerWaveLists[layer].size(); ++j) {
                const LayerWave &wave = layerWaveLists[layer][j];
                layerSplitNumbers[layer].insert(wave.range.keyLow, j);
                layerWaveParamNumbers[layer].insert(wave.range.keyLow, running);
                WavePlacement placement;
                placement.setWaveFilePath(wave.dataPath.toLocalFile(), 0, wave.facts);
                placement.waveIndex = quint8(running);
                placement.splitIndex = quint8(layer);
                placement.waveSplitIndex = quint8(j);
                placements.push_back(placement);
                ++running;
            }
        }
        break;
    }
    case WaveLayout::Drum: {
        if (!drumKeyMoves().moves.isEmpty()) {
            // The tone is weighed again once answered.
            if (!instShiftAsked) {
                instShiftAsked = true;
                askYesNo(QStringLiteral("Do you want to shift with inst parameters?"),
                         toneEditDelegate.toneRequest().deliver(
                                 [this, asked = drumKeyMoves().moves](std::optional<bool> shifted) {
                                     instShiftAnswered(shifted, asked);
                                 }));
            }
            return;
        }
        const QList<WaveArea *> areas = waveAreas();
        const QList<QGraphicsItem *> selected = ui->waveLayout->scene()->selectedItems();
        if (selected.size() == 1) {
            auto *area = dynamic_cast<WaveArea *>(selected.first());
            if (!area)
                return;
            currentInstKey = area->keyVelocityRange().keyLow;
            resetDrumUIValue(currentInstKey);
        }
        instKeys.clear();
        for (WaveArea *area : areas) {
            instKeys.insert(area, area->keyVelocityRange().keyLow);
            WavePlacement placement = placementFor(area);
            placement.instrumentIndex = quint8(area->keyVelocityRange().keyLow);
            placements.push_back(placement);
        }
        break;
    }
    }

    m_shownDataSize = qint32(toneEditDelegate.getDataSize(placements));
    m_layoutUnavailable = false;
    ui->dataSizeLabel->setText(QString::number(*m_shownDataSize) + QStringLiteral(" Byte"));
    showDataSizeLimit();
}

ToneEditorWidgetForPublish::KeyMoves ToneEditorWidgetForPublish::drumKeyMoves() const
{
    KeyMoves found;
    for (WaveArea *area : waveAreas()) {
        const int newKey = area->keyVelocityRange().keyLow;
        const int oldKey = instKeys.value(area, 0);
        if (newKey != oldKey) {
            found.moves.insert(oldKey, newKey);
            found.highestNew = qMax(found.highestNew, newKey);
            found.highestOld = qMax(found.highestOld, oldKey);
        }
    }
    return found;
}

void ToneEditorWidgetForPublish::instShiftAnswered(std::optional<bool> shifted,
                                                   const QMap<int, int> &asked)
{
    instShiftAsked = false;
    // A new tone or another one opened has no moves left; another type has no instruments.
    if (ui->waveLayout->getTimbreType() != WaveLayout::Drum)
        return;
    const KeyMoves found = drumKeyMoves();
    // The answer is for the moves it was asked about: moves that changed under it (a wave
    // gone or put back meanwhile) are weighed anew, and asked about again if any is left.
    if (found.moves != asked) {
        checkDataSize();
        return;
    }
    const QList<WaveArea *> areas = waveAreas();
    if (!shifted) {
        // Not answered: the waves go back to the keys they had.
        for (WaveArea *area : areas) {
            if (!instKeys.contains(area))
                continue;
            WaveArea::KeyVelocityRange range = area->keyVelocityRange();
            range.keyHigh += instKeys.value(area) - range.keyLow;
            range.keyLow = instKeys.value(area);
            area->setArea(range);
        }
    } else if (*shifted) {
        const auto shift = [&](int key) {
            if (!found.moves.contains(key))
                return;
            toneEditDelegate.copyInstParameters(uchar(key), uchar(found.moves.value(key)), 1);
            toneEditDelegate.resetInstParameters(uchar(key));
        };
        if (found.highestNew < found.highestOld)
            for (int key = 0; key <= 127; ++key)
                shift(key);
        else if (found.highestOld < found.highestNew)
            for (int key = 127; key >= 0; --key)
                shift(key);
    }
    // The keys answered for are the tone's now.
    instKeys.clear();
    for (WaveArea *area : areas)
        instKeys.insert(area, area->keyVelocityRange().keyLow);
    checkDataSize();
}

void ToneEditorWidgetForPublish::showDataSizeLimit()
{
    // A layout that cannot be assigned keeps its own "Not Available.".
    if (!m_shownDataSize) {
        updateConvertEnabled();
        return;
    }
    const bool tooLarge = dwlAreaMaxSize != 0 && *m_shownDataSize > dwlAreaMaxSize;
    setDataSizeColour(tooLarge ? QStringLiteral("#FF0000") : QStringLiteral("#000000"));
    ui->wavesNotAssignableLabel->setText(tooLarge ? QStringLiteral("Not Available.") : QString());
    updateConvertEnabled();
}

void ToneEditorWidgetForPublish::updateConvertEnabled()
{
    // A tone written stays so until Release.
    if (!ui->waveLayout->acceptDrops())
        return;
    const bool fits = !m_layoutUnavailable
            && (!m_shownDataSize || dwlAreaMaxSize == 0 || *m_shownDataSize <= dwlAreaMaxSize);
    // The keyboard's area asked and not answered yet: the size known may be another's.
    ui->outputEditTargetToneFileButton->setEnabled(fits && !downloadAreaAwaited());
}

// ---- start-up and connection events ----

std::function<void(ToneEditorWidgetForPublish &)> &ToneEditorWidgetForPublish::builtHook()
{
    static std::function<void(ToneEditorWidgetForPublish &)> hook;
    return hook;
}

void ToneEditorWidgetForPublish::setBuiltHook(std::function<void(ToneEditorWidgetForPublish &)> hook)
{
    builtHook() = std::move(hook);
}

struct ToneEditorWidgetForPublish::PreparedDrum
{
    std::mutex mutex;
    std::shared_ptr<nuv::velk::data::TimbreEditDelegate> made;
    std::vector<ToneEditDelegate::Written> writes;

    // On a worker; the first to come makes it, the other finds it made. The drum goes to
    // `home` only once its values are in: no other thread has touched it before.
    void make(const QMap<QString, QVariant> &values, QThread *home)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (made)
            return;
        nuv::velk::data::DrumEditDelegate::parseTemplates();
        std::shared_ptr<nuv::velk::data::TimbreEditDelegate> drum = ToneEditDelegate::makeStrategy(
                nuv::velk::data::TimbreDrum, ToneEditDelegate::ChannelMono);
        writes = storeInstValues(*drum, values);
        static_cast<nuv::velk::data::DrumEditDelegate &>(*drum).moveWithSets(home);
        made = std::move(drum);
    }
};

void ToneEditorWidgetForPublish::beginLastEditRestore()
{
    // Until it comes the store keeps the user's edit: a quit meanwhile writes nothing.
    // Another tone begun before it drops it, and that tone is the one stored.
    m_restoreRequest = toneEditDelegate.toneRequest();
    startToneFileWork(
            [this, path = lastEditStatus.fileName(),
             home = thread()](ToneFileWork &work) -> std::function<void()> {
                const QMap<QString, QVariant> values = LastEditStore::read(path);
                // A drum's large templates are taken apart while the window is built, until it
                // shows: the rest is for the restore, beside it.
                const int type = values.value(QStringLiteral("timbreType")).toInt();
                std::shared_ptr<PreparedDrum> drum;
                if (type == int(WaveLayout::Drum)) {
                    nuv::velk::data::DrumEditDelegate::parseTemplates([&work] {
                        const std::lock_guard<std::mutex> lock(work.mutex);
                        return !work.answer && !work.cancelled;
                    });
                    drum = std::make_shared<PreparedDrum>();
                } else if (type == int(WaveLayout::HexLayer)) {
                    nuv::velk::data::HexLayerEditDelegate::parseTemplates();
                }
                // Its answer stands for the window's first expose (restoreLastEdit), which
                // styles the page there when the store has been read by then.
                std::function<void()> styling
                        = [this, values, drum] { styleForLastEdit(values, drum); };
                std::unique_lock<std::mutex> lock(work.mutex);
                const bool early = !work.answer && !work.cancelled;
                if (!work.answer)
                    work.ready = styling;
                // Read before the window shows, the drum is made now, beside the window's
                // build; read after, the styling this work brings waits for nothing more.
                if (drum && early) {
                    lock.unlock();
                    drum->make(values, home);
                    lock.lock();
                }
                work.answered.wait(lock, [&work] { return work.answer || work.cancelled; });
                return styling;
            },
            true);
    m_restoreWork = m_toneFileWork;
    m_restoreRead = m_toneFileWork;
}

void ToneEditorWidgetForPublish::styleForLastEdit(const QMap<QString, QVariant> &values,
                                                  std::shared_ptr<PreparedDrum> drum)
{
    const nuv::lodge::etc::StartupStep step("restore styling");
    const QString version = values.value(QStringLiteral("version")).toString();
    const bool typed = version == QLatin1String("1.1.0.0")
            && values.contains(QStringLiteral("timbreType"));
    const auto type = WaveLayout::TimbreType(values.value(QStringLiteral("timbreType"), 0).toInt());
    QList<std::function<void()>> passes;
    QList<QWidget *> frames;
    if (typed) {
        parkOtherTypesGroups(type);
        // The type's own groups hold most of the editing part's controls: the controls
        // placed in a group wait apart, and come back once the editing part shows, those
        // in sight first (setupTimbreUI), the others in the passes after the restore. Its
        // frame alone then meets the rules with the editing part; a group whose controls
        // stay in it does so in a pass of its own.
        for (QWidget *group : typeGroups(type)) {
            parkGroup(group, true);
            if (m_parkedControls.contains(group)) {
                frames << group;
                continue;
            }
            passes << [this, group] {
                const nuv::lodge::etc::StartupStep step("restore group");
                unparkGroupFrame(group);
            };
        }
    }
    const bool drumTone = typed && type == WaveLayout::Drum;
    if (drumTone && !drum)
        drum = std::make_shared<PreparedDrum>();
    const auto inPasses = [&] {
        if (drumTone)
            restoreDrumInPasses(values, passes, drum);
        else
            restoreInPasses(passes, [this, values] { lastEditRead(values); });
    };
    // At the window's first expose, a restore light enough to go with the window's first
    // paint goes in one go, once styled: one with no groups of its own to bring back (a
    // melody's). A drum's or a hex layer's would hold that paint past what a block may
    // take, and goes in passes as after any paint: the work is begun before the styling,
    // so that the worker's part runs beside it.
    const bool oneGo = m_restoreInOneGo && passes.isEmpty() && frames.isEmpty();
    if (!oneGo)
        inPasses();
    if (typed)
        styleEditor();
    for (QWidget *group : qAsConst(frames))
        unparkGroupFrame(group);
    if (!oneGo)
        return;
    // As a pass's end does: the page free again before the form takes the tone.
    lockForToneFileWork(false);
    lastEditRead(values);
}

void ToneEditorWidgetForPublish::restoreDrumInPasses(const QMap<QString, QVariant> &values,
                                                     QList<std::function<void()>> passes,
                                                     std::shared_ptr<PreparedDrum> drum)
{
    // The drum, its sets and its instruments' stored values are made on the worker,
    // mostly while the window is built; what is left of it runs while the editing part is
    // styled and the groups come back. The form then takes its own values, in one pass.
    restoreInPasses(
            std::move(passes),
            [this, values, drum] {
                std::shared_ptr<nuv::velk::data::TimbreEditDelegate> made;
                {
                    const std::lock_guard<std::mutex> lock(drum->mutex);
                    m_storedInstWrites = std::move(drum->writes);
                    made = std::move(drum->made);
                }
                lastEditRead(values, std::move(made));
            },
            [drum, values, home = thread()] { drum->make(values, home); });
}

void ToneEditorWidgetForPublish::restoreInPasses(QList<std::function<void()>> passes,
                                                 std::function<void()> last,
                                                 std::function<void()> meanwhile)
{
    // One work on the worker holds the page locked through every pass, runs `meanwhile`
    // there, and brings `last` once given: a tone begun meanwhile drops it as it drops any.
    startToneFileWork([last = std::move(last), meanwhile = std::move(meanwhile)](
                              ToneFileWork &work) -> std::function<void()> {
        if (meanwhile)
            meanwhile();
        std::unique_lock<std::mutex> lock(work.mutex);
        work.answered.wait(lock, [&work] { return work.answer || work.cancelled; });
        return last;
    });
    m_restoreWork = m_toneFileWork;
    nextRestorePass(m_restoreWork, std::move(passes));
}

void ToneEditorWidgetForPublish::nextRestorePass(const std::weak_ptr<ToneFileWork> &work,
                                                 QList<std::function<void()>> passes)
{
    // From a timer: posted calls run in one go, before any timer or input of the window.
    // One of no interval runs once the window's events have been handled, with no wait
    // (the static single shot of none is a posted call).
    auto *pass = new QTimer(this);
    pass->setSingleShot(true);
    connect(pass, &QTimer::timeout, this, [this, pass, work, passes = std::move(passes)]() mutable {
        pass->deleteLater();
        const std::shared_ptr<ToneFileWork> restore = work.lock();
        if (!restore || restore != m_toneFileWork)
            return;
        if (passes.isEmpty()) {
            restore->give(true);
            return;
        }
        passes.takeFirst()();
        nextRestorePass(work, std::move(passes));
    });
    pass->start(0);
}

void ToneEditorWidgetForPublish::restoreLastEdit()
{
    const std::shared_ptr<ToneFileWork> read = m_restoreRead.lock();
    if (!read)
        return;
    std::function<void()> styling;
    {
        const std::lock_guard<std::mutex> lock(read->mutex);
        styling = std::exchange(read->ready, {});
        read->answer = true;
        read->answered.notify_all();
    }
    // Still reading, the worker brings the styling; else it runs here and the worker's
    // own delivery is dropped, as the work it ends with would drop it.
    if (!styling || read != m_toneFileWork)
        return;
    m_toneFileWork.reset();
    workers.toneFileOwner.end();
    styling();
    if (!m_toneFileWork)
        lockForToneFileWork(false);
    if (!m_toneFileWork && !m_openWhenFree.isEmpty())
        openToneFile(std::exchange(m_openWhenFree, QString()));
}

void ToneEditorWidgetForPublish::lastEditRead(
        const QMap<QString, QVariant> &values,
        std::shared_ptr<nuv::velk::data::TimbreEditDelegate> made)
{
    const nuv::lodge::etc::StartupStep step("restore form");
    m_restoreWork.reset();
    lastEditStatus.take(values);
    const QString version = lastEditStatus.value(QStringLiteral("version"), QString()).toString();
    ui->waveLayout->setTimbreType(WaveLayout::TimbreType(
            lastEditStatus.value(QStringLiteral("timbreType"), 0).toInt()));
    const bool typed = version == QLatin1String("1.1.0.0")
            && lastEditStatus.contains(QStringLiteral("timbreType"));
    if (version == QLatin1String("1.1.0.0"))
        ui->toneFileNameLineEdit->setText(
                lastEditStatus.value(QStringLiteral("toneFileName"), QStringLiteral("NEW_TONE"))
                        .toString());
    if (!typed) {
        lastEditShown(false);
        return;
    }
    setupTimbreUI(ui->waveLayout->getTimbreType(), true);
    // A drum's instruments too: passes of their own after the editing part's first paint,
    // the page locked again, held the loop less than they made the restore later.
    resetParameters(true, std::move(made));
    lastEditShown(true);
}

void ToneEditorWidgetForPublish::lastEditShown(bool typed)
{
    const nuv::lodge::etc::StartupStep step("restore end");
    m_restoreWork.reset();
    m_restoreRequest = {};
    m_storedInstWrites.reset();
    if (typed && ui->waveLayout->getTimbreType() == WaveLayout::Drum) {
        for (int key = 0; key < 128; ++key)
            ui->waveLayout->setInstExisting(key, toneEditDelegate.isInstAssigned(uchar(key)));
    }
    // Start-up has run: its waves come now.
    if (m_appInitialized) {
        restoreStoredWaves();
        checkDataSize();
    }
    // What the restore set is what the store holds.
    if (storeWriteTimer)
        storeWriteTimer->stop();
    nuv::lodge::etc::startupMark("last edit restored");
    unparkPagesLater();
}

void ToneEditorWidgetForPublish::onAppInitializeFinished()
{
    m_appInitialized = true;
    // Before the last edit has come its waves wait for it.
    if (lastEditRestored())
        restoreStoredWaves();
    updateFreeSize();
    updateDwlAreaSize();
    startRefreshTimer();
    checkDataSize();
    watchStoredChanges();
}

void ToneEditorWidgetForPublish::restoreStoredWaves()
{
    // Waves moved, deleted, on a drive not plugged in or a share that fails: each keeps
    // its place, shown as missing, and the user learns in one box which ones are. Their
    // files are looked for off the GUI thread, after the window shows.
    if (timbreUiSetUp) {
        const WaveLayout::TimbreType type = ui->waveLayout->getTimbreType();
        const QString wave = QStringLiteral("wave%1");
        if (type == WaveLayout::Drum) {
            for (int j = 1; lastEditStatus.contains(wave.arg(j) + QStringLiteral("DataPath")); ++j) {
                const QString prefix = wave.arg(j);
                const int key = lastEditStatus.value(prefix + QStringLiteral("Key"), 0).toInt();
                WaveArea::KeyVelocityRange range {key, key, 116, 127};
                if (WaveArea *area = addStoredWaveArea(range, prefix))
                    instKeys.insert(area, key);
            }
        } else if (type == WaveLayout::HexLayer) {
            restoreHexLayerWaves();
        } else {
            for (int j = 1; lastEditStatus.contains(wave.arg(j) + QStringLiteral("DataPath")); ++j) {
                const QString prefix = wave.arg(j);
                const auto number = [&](const char *suffix) {
                    return lastEditStatus.value(prefix + QLatin1String(suffix), 0).toInt();
                };
                WaveArea::KeyVelocityRange range {number("KeyLow"), number("KeyHigh"),
                                                  number("VelocityLow"), number("VelocityHigh")};
                if (WaveArea *area = addStoredWaveArea(range, prefix))
                    uiWaveParameters.insert(area, storedWaveParameter(prefix, false));
            }
        }
    }
}

void ToneEditorWidgetForPublish::startRefreshTimer()
{
    // Start-up runs again after a failed load; a second timer would double the
    // keyboard questions, each of which blocks while the keyboard stays silent.
    if (refreshTimer)
        return;
    refreshTimer = new QTimer(this);
    connect(refreshTimer, SIGNAL(timeout()), this, SLOT(onTimeout()));
    refreshTimer->start(4000);
}

void ToneEditorWidgetForPublish::onTimeout()
{
    // Behind other work it waits its turn; a silent keyboard is asked again each time, so
    // the label comes back once the keyboard answers.
    updateFreeSize();
}

void ToneEditorWidgetForPublish::onSuccessMidiDeviceConnection()
{
    // A new connection: what the last one was asked is ended, and asked again here.
    m_connection.end();
    updateFreeSize();
    updateDwlAreaSize();
    if (ui->waveLayout->acceptDrops())
        return;
    // A live page whose keyboard a search found again stays live: locking it anew would
    // wait for a load while every edit went nowhere. Another model has not got the tone.
    if (toneEditDelegate.getEditMode() == ToneEditDelegate::EditWithKeyboard) {
        if (nuv::lodge::data::KeyboardInfo::sm_nowKeyboard != m_liveKeyboard)
            on_releaseWavePushButton_clicked();
        else
            // The search emptied the keyboard's queue: the edits it dropped go again.
            toneEditDelegate.sendUnheld();
        return;
    }
    if (ui->waveLayout->getTimbreType() != WaveLayout::HexLayer) {
        toneEditDelegate.lockHVK();
        return;
    }
    // An unanswered read counts as support. Asked on this connection for this tone.
    const nuv::lodge::etc::Owner::Ticket tone = toneEditDelegate.toneRequest();
    toneEditDelegate.askUserHexLayerEnable(
            m_connection.ticket(),
            tone.deliver([this](bool enabled) { hexLayerSupportCame(enabled); }));
}

void ToneEditorWidgetForPublish::hexLayerSupportCame(bool enabled)
{
    if (ui->waveLayout->acceptDrops() || ui->waveLayout->getTimbreType() != WaveLayout::HexLayer)
        return;
    if (enabled) {
        toneEditDelegate.lockHVK();
        return;
    }
    showBox(QMessageBox::Critical, QStringLiteral("The connected HVK does not support Hex Layer tone."));
    on_releaseWavePushButton_clicked();
}

void ToneEditorWidgetForPublish::onFailMidiDeviceConnection()
{
    m_connection.end();
    // A page waiting for the keyboard's load report keeps waiting: the keyboard plugged
    // back in is locked again (onSuccessMidiDeviceConnection) and its report taken; a
    // report it had sent is checked again then.
    if (!ui->waveLayout->acceptDrops()
        && toneEditDelegate.getEditMode() != ToneEditDelegate::EditWithKeyboard)
        toneEditDelegate.keyboardGone();
    else
        on_releaseWavePushButton_clicked();
    updateFreeSize();
}

// ---- tone files ----

bool ToneEditorWidgetForPublish::toneFileWorkRunning() const
{
    return m_toneFileWork || (m_openDialog && m_openDialog->isChecking());
}

void ToneEditorWidgetForPublish::on_loadToneFileButton_clicked()
{
    if (!m_openDialog) {
        m_openDialog = new nuv::lodge::gui::FileChooser(
                this, nuv::lodge::gui::FileChooser::OpenFile, QString(),
                {QStringLiteral("Tone files (*.ztn *.zdr *.zlt)")});
        // The tone opened replaces the one shown when the file is chosen, whatever came
        // meanwhile.
        connect(m_openDialog, &nuv::lodge::gui::FileChooser::chosen, this,
                [this](const QString &path) { openToneFile(path); });
    }
    const bool wasOpen = m_openDialog->isOpen();
    m_openDialog->open(nuv::lodge::etc::Settings::get()->mainDataDirectoryName());
    if (wasOpen || !m_openDialog->isOpen())
        return;
    // The page's torn-off windows wait with it while the chooser is up.
    auto *up = new QObject(this);
    connect(m_openDialog, &nuv::lodge::gui::FileChooser::chosen, up, &QObject::deleteLater);
    connect(m_openDialog, &nuv::lodge::gui::FileChooser::cancelled, up, &QObject::deleteLater);
    holdWindowsWhileUp(up);
}

void ToneEditorWidgetForPublish::openToneFile(const QString &path)
{
    // Chosen while the page waits on the disk: the user's choice is taken once it ends.
    if (m_toneFileWork) {
        m_openWhenFree = path;
        return;
    }
    m_openWhenFree.clear();
    const QString suffix = QFileInfo(path).suffix().toLower();
    WaveLayout::TimbreType type;
    if (suffix == QLatin1String("ztn"))
        type = WaveLayout::Melody;
    else if (suffix == QLatin1String("zdr"))
        type = WaveLayout::Drum;
    else if (suffix == QLatin1String("zlt"))
        type = WaveLayout::HexLayer;
    else
        return;
    // Read whole and checked before the page changes: a file that cannot be read (a FIFO
    // at the name, a share that fails) leaves the tone being edited as it was.
    startToneFileWork([this, path, type](ToneFileWork &) -> std::function<void()> {
        int result = 2;
        const QSharedPointer<nuv::lodge::file::HvkFile> reader = ToneEditDelegate::readToneFile(
                nuv::velk::data::TimbreType(int(type)), path, result);
        return [this, path, type, reader, result] { toneFileRead(path, type, reader, result); };
    });
}

void ToneEditorWidgetForPublish::toneFileRead(const QString &path, WaveLayout::TimbreType type,
                                              const QSharedPointer<nuv::lodge::file::HvkFile> &reader,
                                              int result)
{
    // A file the share could not read is named: the user looks for it.
    using nuv::lodge::gui::MessageDialog;
    if (!reader && result == 4) {
        showBox(QMessageBox::Critical, MessageDialog::errorText(MessageDialog::Type::FileReadError,
                                                                QDir::toNativeSeparators(path)));
        return;
    }
    if (!reader) {
        showBox(QMessageBox::Critical, QStringLiteral("File Format Error"));
        return;
    }
    using nuv::velk::data::TimbreType;
    const ToneEditDelegate::ChannelMode mode = type == WaveLayout::Melody
            ? ToneEditDelegate::checkChannelMode(*reader)
            : ToneEditDelegate::ChannelMono;
    std::shared_ptr<nuv::velk::data::TimbreEditDelegate> strategy
            = ToneEditDelegate::makeStrategy(TimbreType(int(type)), mode);
    if (!strategy) {
        showBox(QMessageBox::Critical, QStringLiteral("File Format Error"));
        return;
    }
    // The opened tone is made beside the one shown, its waves written on the worker: a
    // file that does not hold together, or waves that find no room, leave the page as it
    // was. An algorithm the page does not know cannot be shown; such a file does not
    // hold together.
    const int algorithms = dspAlgorithmList.algorithms.size();
    startToneFileWork([this, path, type, mode, reader, strategy,
                       algorithms](ToneFileWork &) -> std::function<void()> {
        const int result = strategy->load(*reader, [&strategy, algorithms] {
            uint algorithm = 0;
            return strategy->getParameter(algorithm, PS::TONE, 0, 78, false)
                    && int(algorithm) < algorithms;
        });
        return [this, path, type, mode, strategy, result] {
            toneFileLoaded(path, type, mode, strategy, result);
        };
    });
}

void ToneEditorWidgetForPublish::toneFileLoaded(
        const QString &path, WaveLayout::TimbreType type, ToneEditDelegate::ChannelMode mode,
        const std::shared_ptr<nuv::velk::data::TimbreEditDelegate> &strategy, int result)
{
    if (result != 0) {
        // Waves of a good tone file that found no room are a failed write.
        showBox(QMessageBox::Critical, result == 3 ? QStringLiteral("File Write Error")
                                                   : QStringLiteral("File Format Error"));
        return;
    }
    saveLastEditStatus();
    editInitialize(false);
    resetTimbreUI();
    toneEditDelegate.adoptTone(nuv::velk::data::TimbreType(int(type)), mode, strategy);

    ui->waveLayout->setTimbreType(type);
    setupTimbreUI(type);
    ui->toneFileNameLineEdit->setText(QFileInfo(path).completeBaseName());
    loadToneFile();
    if (type == WaveLayout::Drum)
        for (int key = 0; key < 128; ++key)
            ui->waveLayout->setInstExisting(key, toneEditDelegate.isInstAssigned(uchar(key)));
    checkDataSize();
    // The previous tone's waves stay until the store names the new ones: at no instant
    // does it name a wave that is gone.
    saveLastEditStatus([this] {
        toneEditDelegate.dropReplacedTempWavs(nuv::velk::data::TimbreEditDelegate::CleanUp::Later);
        dropUnnamedConvertedWaves();
    });
}

void ToneEditorWidgetForPublish::loadToneFile()
{
    switch (ui->waveLayout->getTimbreType()) {
    case WaveLayout::Drum:
        loadDrumToneFile();
        break;
    case WaveLayout::HexLayer:
        loadHexLayerToneFile();
        break;
    default:
        loadMelodyToneFile();
        break;
    }

    uint algorithmId = 0;
    toneEditDelegate.getParameter(algorithmId, PS::TONE, 0, 78, false);
    if (int(algorithmId) >= dspAlgorithmList.algorithms.size())
        return;
    const nuv::velk::data::DspAlgorithm algorithm = dspAlgorithmList.algorithms[int(algorithmId)];
    // The algorithm choice shows the algorithm's defaults: read the tone's values first.
    QList<uint> values;
    for (int j = 0; j < algorithm.parameters.size() && j < 16; ++j) {
        uint value = 0;
        toneEditDelegate.getParameter(value, PS::TONE, 0, 79, uchar(j), false);
        values << value;
    }
    ui->dspAlgorithmComboBox->setCurrentIndex(int(algorithmId));
    for (int j = 0; j < values.size(); ++j) {
        const nuv::velk::data::DspParameter &parameter = algorithm.parameters[j];
        if (parameter.type && parameter.type->isEnumerated())
            dspParameterComboBoxes[j]->setCurrentIndex(int(values[j]));
        else
            dspParameterSpinBoxes[j]->setValue(int(values[j]) - parameter.center);
    }
}

void ToneEditorWidgetForPublish::loadMelodyToneFile()
{
    const bool mono = toneEditDelegate.getChannelMode() == ToneEditDelegate::ChannelMono;
    QRadioButton *format = mono ? ui->monauralRadioButton : ui->stereoRadioButton;
    {
        const QSignalBlocker block(format);
        format->click();
    }
    ui->waveLayout->setMelodyFormat(mono ? WaveLayout::Mono : WaveLayout::Stereo);

    QHash<int, WaveArea *> areasByWave;
    for (const WavePlacement &placement : toneEditDelegate.getWavePlacements()) {
        if (WaveArea *area = areasByWave.value(placement.waveIndex)) {
            WaveArea::KeyVelocityRange range = area->keyVelocityRange();
            range.keyLow = qMin(range.keyLow, int(placement.waveSplitKeyLow));
            range.keyHigh = qMax(range.keyHigh, int(placement.waveSplitKeyHigh));
            range.velocityLow = qMin(range.velocityLow, int(placement.velocityRangeLow));
            range.velocityHigh = qMax(range.velocityHigh, int(placement.velocityRangeHigh));
            area->setArea(range);
            continue;
        }
        WaveArea::KeyVelocityRange range {placement.waveSplitKeyLow, placement.waveSplitKeyHigh,
                                          placement.velocityRangeLow,
                                          placement.velocityRangeHigh};
        // The tone's own copy, its facts known from its write.
        QUrl url = QUrl::fromLocalFile(placement.getWaveFilePath());
        WaveArea *area = ui->waveLayout->addWaveArea(range, url, placement.facts);
        if (!area)
            continue;
        areasByWave.insert(placement.waveIndex, area);
        UIWaveParameter parameter;
        parameter.volume = qint16(placement.ampOffset);
        parameter.originalKeyName = qint8(placement.originalKey % 12);
        parameter.originalKeyOctave = qint8(placement.originalKey / 12);
        parameter.cent = qint16(Cent(qint16(placement.pitchKeyCent)));
        uiWaveParameters.insert(area, parameter);
    }
    fillMelodyControls(false);
}

void ToneEditorWidgetForPublish::loadDrumToneFile()
{
    for (const WavePlacement &placement : toneEditDelegate.getWavePlacements()) {
        const int key = placement.instrumentIndex;
        WaveArea::KeyVelocityRange range {key, key, 116, 127};
        QUrl url = QUrl::fromLocalFile(placement.getWaveFilePath());
        if (WaveArea *area = ui->waveLayout->addWaveArea(range, url, placement.facts))
            instKeys.insert(area, key);
    }
    fillDrumControls(false);
    resetDrumUIValue(0);
}

void ToneEditorWidgetForPublish::on_loadPresetPushButton_clicked()
{
    if (ui->waveLayout->getTimbreType() != WaveLayout::Drum)
        return;
    ui->waveLayout->clearInstExisting();
    for (int key = 0; key < 128; ++key)
        ui->waveLayout->setInstExisting(key, toneEditDelegate.isInstAssigned(uchar(key)));
    ui->waveLayout->viewport()->update();
}

} // namespace nuv::velk::gui
