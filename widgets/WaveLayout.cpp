#include "WaveLayout.h"

#include "LingeringWorkers.h"
#include "SampleFileConversion.h"
#include "WaveFileInfo.h"
#include "WaveLayoutKeyboard.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>

bool WaveLayout::nonStandardFsWaveExist = false;

namespace {

bool isInKeyRange(int value)
{
    return value >= 0 && value <= 127;
}

std::atomic_int guiConversions {0};

nuv::lodge::audio::SampleFileConversion::Result runConversion(const QString &source,
                                                              const std::atomic_bool &cancelled)
{
    using nuv::lodge::audio::SampleFileConversion;
    using nuv::velk::data::WaveFileInfo;
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        ++guiConversions;
    return SampleFileConversion::convert(source, qint64(WaveFileInfo::MaxBytesPerChannel / 2),
                                         [&cancelled] { return cancelled.load(); });
}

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

    auto *keyboard = new WaveLayoutKeyboard();
    layoutScene.addItem(keyboard);
    keyboard->setPos(0, 0);

    copyAction = new QAction(QStringLiteral("Copy"), this);
    pasteAction = new QAction(QStringLiteral("Paste"), this);
    connect(copyAction, SIGNAL(triggered(bool)), this, SLOT(copyWave(bool)));
    connect(pasteAction, SIGNAL(triggered(bool)), this, SLOT(pasteWave(bool)));
    conversionPool = std::make_unique<QThreadPool>();
    conversionPool->setMaxThreadCount(1);
    conversionLink = std::make_shared<ConversionLink>();
    conversionLink->layout = this;
}

WaveLayout::~WaveLayout()
{
    conversionLink->cancelled.store(true);
    {
        // A conversion ending now has posted its end, which goes with this object.
        const std::lock_guard<std::mutex> lock(conversionLink->mutex);
        conversionLink->layout = nullptr;
    }
    conversionPool->clear();
    nuv::lodge::etc::LingeringWorkers::adopt(std::move(conversionPool));
    copySource = nullptr;
    copied = false;
    // The areas die with the scene member; they must not find this half-destroyed view.
    setScene(nullptr);
}

void WaveLayout::showProblem(const QString &text)
{
    if (problemShower) {
        problemShower(text);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

int WaveLayout::guiThreadConversions()
{
    return guiConversions.load();
}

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

WaveArea *WaveLayout::addWaveArea(WaveArea::KeyVelocityRange &range, QUrl &url)
{
    using nuv::lodge::audio::SampleFileConversion;
    using nuv::velk::data::WaveFileInfo;
    const QString path = url.toLocalFile();
    // Read from regular files only: opening a FIFO waits for a writer. A file that is
    // gone has nothing to convert.
    const QFileInfo file(path);
    if (!file.isFile()) {
        showProblem(QStringLiteral("File Format Error"));
        return nullptr;
    }
    const WaveFileInfo info(path);
    const bool converting = (info.checkLoadable() & WaveFileInfo::Unreadable)
            || info.getSamplingRate() > SampleFileConversion::MaxToneRate;
    if (!converting && !acceptedWave(info.checkLoadable()))
        return nullptr;
    // Ranges also come from saved state and tone files; an inverted or out-of-plane one
    // would make an area of no or negative size, which the layout scans cannot step over.
    if (!isInKeyRange(range.keyLow) || !isInKeyRange(range.keyHigh)
        || !isInKeyRange(range.velocityLow) || !isInKeyRange(range.velocityHigh)
        || range.keyLow > range.keyHigh || range.velocityLow > range.velocityHigh)
        return nullptr;

    auto *area = new WaveArea();
    layoutScene.addItem(area);
    area->setArea(range);
    if (area->colliding()) {
        layoutScene.removeItem(area);
        delete area;
        return nullptr;
    }
    area->setDataPath(url);
    if (converting) {
        area->setConvertedFrom(url, QString());
        area->setConverting(true);
        queueConversion(path);
    }
    return area;
}

void WaveLayout::queueConversion(const QString &source)
{
    using nuv::lodge::audio::SampleFileConversion;
    ++conversionsOutstanding;
    // Begun from the event loop: a wave restored while the window is built is made once
    // the window shows.
    QTimer::singleShot(0, this, [this, source] {
        conversionPool->start([link = conversionLink, source] {
            const SampleFileConversion::Result result = runConversion(source, link->cancelled);
            const std::lock_guard<std::mutex> lock(link->mutex);
            WaveLayout *layout = link->layout;
            if (!layout)
                return;
            QMetaObject::invokeMethod(
                    layout,
                    [layout, source, outcome = int(result.outcome), copy = result.copyPath,
                     format = result.sourceFormat] {
                        layout->conversionEnded(source, outcome, copy, format);
                    },
                    Qt::QueuedConnection);
        });
    });
}

void WaveLayout::conversionEnded(const QString &source, int outcome, const QString &copyPath,
                                 const QString &format)
{
    using nuv::lodge::audio::SampleFileConversion;
    using nuv::velk::data::WaveFileInfo;
    --conversionsOutstanding;
    const QUrl sourceUrl = QUrl::fromLocalFile(source);
    QList<WaveArea *> waiting;
    for (QGraphicsItem *item : layoutScene.items(Qt::AscendingOrder)) {
        auto *area = dynamic_cast<WaveArea *>(item);
        if (area && area->isConverting() && area->DataPath() == sourceUrl)
            waiting << area;
    }
    QString problem;
    switch (SampleFileConversion::Outcome(outcome)) {
    case SampleFileConversion::Refused:
        problem = QStringLiteral("File Format Error");
        break;
    case SampleFileConversion::TooLong:
        problem = QStringLiteral("File Too Large");
        break;
    case SampleFileConversion::NotWritten:
        problem = QStringLiteral("File Write Error");
        break;
    case SampleFileConversion::Cancelled:
        break;
    case SampleFileConversion::Converted: {
        const unsigned int flags = WaveFileInfo(copyPath).checkLoadable();
        if (flags & WaveFileInfo::Unreadable)
            problem = QStringLiteral("File Format Error");
        else if (flags & WaveFileInfo::TooLong)
            problem = QStringLiteral("File Too Large");
        else if (!waiting.isEmpty())
            acceptedWave(flags);
        break;
    }
    }
    if (outcome == SampleFileConversion::Converted && problem.isEmpty()) {
        const QUrl copy = QUrl::fromLocalFile(copyPath);
        for (WaveArea *area : qAsConst(waiting)) {
            area->setDataPath(copy);
            area->setConvertedFrom(sourceUrl, format);
            area->setConverting(false);
        }
        Q_EMIT waveConverted(sourceUrl, copy, format);
    } else {
        // A file whose areas are all gone (a new tone, another one opened) is no
        // problem of the user's any more.
        const bool told = !waiting.isEmpty() && !problem.isEmpty();
        if (told)
            showProblem(problem);
        for (WaveArea *area : qAsConst(waiting)) {
            layoutScene.removeItem(area);
            Q_EMIT waveAreaRefused(area);
            delete area;
        }
        Q_EMIT waveConversionRefused(sourceUrl, problem, told);
    }
    onWaveAreaChanged();
    if (conversionsOutstanding == 0)
        Q_EMIT conversionsFinished();
}

void WaveLayout::setItemsFixed(bool fixed)
{
    const QList<QGraphicsItem *> items = layoutScene.items();
    for (QGraphicsItem *item : items) {
        if (auto *area = dynamic_cast<WaveArea *>(item))
            area->setFixed(fixed);
    }
}

void WaveLayout::onWaveAreaChanged()
{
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
    if (isInKeyRange(key))
        instExisting[key] = existing;
}

void WaveLayout::forgetWaveArea(WaveArea *area)
{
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
    if (!copySource)
        return;
    WaveArea::KeyVelocityRange range = copySource->keyVelocityRange();
    const int sourceKey = range.keyLow;
    range.keyLow = pasteKey;
    range.keyHigh = pasteKey;
    QUrl url = copySource->DataPath();
    WaveArea *area = addWaveArea(range, url);
    if (!area)
        return;
    area->setConvertedFrom(copySource->convertedFrom(), copySource->convertedFormat());
    area->selectArea();
    onWaveAreaChanged();
    Q_EMIT instWaveCopied(sourceKey, pasteKey);
}

void WaveLayout::dragEnterEvent(QDragEnterEvent *event)
{
    event->accept();
}

void WaveLayout::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
}

void WaveLayout::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void WaveLayout::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || urls.first().scheme() != QLatin1String("file"))
        return;
    const QPointF at = mapToScene(event->posF().toPoint());
    const int key = int(std::floor(at.x() / WaveArea::KEY_WIDTH));
    const int velocity =
        127 - int(std::floor((at.y() - WaveArea::PLANE_TOP) / WaveArea::VELOCITY_WIDTH));
    WaveArea::KeyVelocityRange range {key, key, velocity, velocity};
    QUrl url = urls.first();
    WaveArea *area = addWaveArea(range, url);
    if (!area)
        return;
    if (timbreType == Drum)
        area->expandHeight();
    else
        area->expand();
    area->selectArea();
    onWaveAreaChanged();
}

void WaveLayout::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool deleting = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier;
    const bool control = modifiers & Qt::ControlModifier;

    const QList<QGraphicsItem *> selected = layoutScene.selectedItems();
    QList<WaveArea *> changed;
    for (int i = 0; i < selected.size(); ++i) {
        auto *area = dynamic_cast<WaveArea *>(selected.at(i));
        if (!area || !(area->flags() & QGraphicsItem::ItemIsMovable))
            continue;
        if (plain) {
            if (deleting) {
                layoutScene.removeItem(area);
                Q_EMIT waveAreaDeleted(area, i == selected.size() - 1);
                continue;
            }
            QPointF target = area->pos();
            switch (key) {
            case Qt::Key_Left: target.rx() -= WaveArea::KEY_WIDTH; break;
            case Qt::Key_Right: target.rx() += WaveArea::KEY_WIDTH; break;
            case Qt::Key_Up: target.ry() -= WaveArea::VELOCITY_WIDTH; break;
            case Qt::Key_Down: target.ry() += WaveArea::VELOCITY_WIDTH; break;
            default: break;
            }
            area->updateBaseInfo();
            area->moveArea(target.x(), target.y());
            changed.append(area);
        } else if (control) {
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
    QGraphicsItem *item = itemAt(event->pos());
    auto *under = dynamic_cast<WaveArea *>(item);
    QMenu menu(this);
    bool copyOffered = false;
    if (under && layoutScene.selectedItems().size() == 1) {
        copySource = under;
        menu.addAction(copyAction);
        copyOffered = true;
    }
    if (copied && copySource && !item) {
        pasteKey = int(std::floor(mapToScene(event->pos()).x() / WaveArea::KEY_WIDTH));
        menu.addAction(pasteAction);
        menu.exec(event->globalPos());
    } else if (copyOffered) {
        menu.exec(event->globalPos());
    }
}

void WaveLayout::drawBackground(QPainter *painter, const QRectF &)
{
    const QRectF s = layoutScene.sceneRect();
    const QColor colour(127, 127, 127);
    QPen pen(colour, 0, Qt::SolidLine);
    pen.setCosmetic(true);
    const QBrush hatch(colour, Qt::HorPattern);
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
