#include "ToneEditorWidgetForPublish.h"

#include "CharacterLimitValidator.h"
#include "DetachableTabWidget.h"
#include "DrumEditDelegate.h"
#include "EditorPartsLineEdit.h"
#include "GraphicalEnvelopeAdjuster.h"
#include "GraphicalEnvelopeCorner.h"
#include "KeyboardInfo.h"
#include "LingeringWorkers.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "ScalableIcon.h"
#include "StartupMark.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>

#include <utility>
#include <QWindow>

#include <cmath>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::ToneEditDelegate;

namespace {

// Shows a box once its window has shown, as a transient of a window that is there.
class ShowWithWindow : public QObject
{
public:
    ShowWithWindow(QWidget *box, QWidget *window)
        : QObject(box)
        , m_box(box)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // After the window's own show has run to its end.
            QTimer::singleShot(0, m_box, &QWidget::show);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_box;
};

const char *const StoreOrganisation = "KAVRO/ZIB/BrimletHVK";
const char *const StoreApplication = "last_edit_status";

// Corner records: minimum time, maximum time, time origin, start time, minimum level,
// maximum level, level origin, start level, fixed.
GraphicalEnvelopeCorner::EnvelopeCorner corner(int minTime, int maxTime, int minLevel,
                                               int maxLevel, bool fixed = false,
                                               int levelOrigin = 0)
{
    return {minTime, maxTime, 0, 0, minLevel, maxLevel, levelOrigin, levelOrigin, fixed};
}

void addCorners(GraphicalEnvelopeAdjuster *adjuster,
                QList<GraphicalEnvelopeCorner::EnvelopeCorner> corners)
{
    if (!adjuster)
        return;
    for (GraphicalEnvelopeCorner::EnvelopeCorner &c : corners)
        adjuster->addCorner(c);
}

// A combo box builds its pop-up at its first style change, which a sheet set on the
// editing part gives all of them at once. One whose pop-up is not built yet and which no
// layout places has nothing to redo: it builds the pop-up under the sheet when first opened.
class PopupOnFirstOpen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::StyleChange)
            return false;
        auto *box = static_cast<QComboBox *>(watched);
        if (box->findChild<QAbstractItemView *>())
            return false;
        box->update();
        return true;
    }
};

} // namespace

void ToneEditorWidgetForPublish::readAheadLastEdit()
{
    // The page is built late in the window's construction, and a drum's templates take
    // longer apart than what is left of it: a worker of its own starts on them first.
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    pool->start([path = LastEditStore::pathOf(QString::fromLatin1(StoreOrganisation),
                                              QString::fromLatin1(StoreApplication))] {
        const QMap<QString, QVariant> values = LastEditStore::read(path);
        if (values.value(QStringLiteral("timbreType")).toInt() == int(WaveLayout::Drum))
            nuv::velk::data::DrumEditDelegate::parseTemplates();
    });
    // Its end is waited for at the quit, as any worker's.
    nuv::lodge::etc::LingeringWorkers::adopt(std::move(pool));
}

ToneEditorWidgetForPublish::ToneEditorWidgetForPublish(QWidget *parent,
                                                       const QString &styleSheet,
                                                       const QString &hostStyleSheet)
    : EditorWidgetBase(parent)
    , ui(new Ui_ToneEditorWidgetForPublish)
    , lastEditStatus(QString::fromLatin1(StoreOrganisation),
                     QString::fromLatin1(StoreApplication), nullptr)
    , m_panelStyleSheet(styleSheet)
    , m_hostStyleSheet(hostStyleSheet)
{
    ui->setupUi(this);
    auto *popupOnFirstOpen = new PopupOnFirstOpen(this);
    for (QComboBox *box : ui->toneEditWidget->findChildren<QComboBox *>())
        if (!box->parentWidget()->layout() && !box->isEditable())
            box->installEventFilter(popupOnFirstOpen);
    connectFormSlots();
    // The load check's word has its room from the start: the row keeps still as it comes
    // and goes.
    onLoadCheckRunning(true);
    ui->loadCheckLabel->setMinimumWidth(ui->loadCheckLabel->sizeHint().width());
    onLoadCheckRunning(false);
    nuv::lodge::gui::setScalableIcon(ui->createNewToneButton, QStringLiteral(":/images/new"));
    nuv::lodge::gui::setScalableIcon(ui->loadToneFileButton,
                                     QStringLiteral(":/images/package_open"));
    nuv::lodge::gui::setScalableIcon(ui->outputEditedToneFileButton,
                                     QStringLiteral(":/images/save"));
    // Twelve characters, an emoji's two UTF-16 units counted once.
    ui->toneFileNameLineEdit->setValidator(
            new CharacterLimitValidator(12, ui->toneFileNameLineEdit));

    // Every answer from outside is asked for an owner and applied only while that owner
    // lasts: the tone being edited (toneEditDelegate.toneRequest(), ended by New, Open and
    // a type choice) or the keyboard connection (m_connection, ended by a disconnection and
    // by the next connection). An owner's end cancels what it asked; what still comes for
    // it is dropped where it is delivered (Owner::Ticket::deliver), never in a handler.
    // Answers come from the event loop, never inside a handler of the page: its questions,
    // file dialog and menus are shown and answered later (askYesNo), and no handler runs
    // an event loop of its own (CTest's nested_event_loops).
    connect(&toneEditDelegate, SIGNAL(loadCompleted()), this, SLOT(onLoadCompleted()));
    connect(&toneEditDelegate, SIGNAL(loadInvalid()), this, SLOT(onLoadInvalid()));
    connect(&toneEditDelegate, SIGNAL(loadedFileUnmatched()), this,
            SLOT(onLoadedFileUnmatched()));
    connect(&toneEditDelegate, SIGNAL(keyboardNotResponding()), this,
            SLOT(onKeyboardNotResponding()));
    connect(&toneEditDelegate, SIGNAL(loadCheckRunning(bool)), this,
            SLOT(onLoadCheckRunning(bool)));
    connect(&toneEditDelegate, &ToneEditDelegate::liveLoadReplaced, this,
            [this] { ui->outputEditedToneFileButton->setEnabled(false); });
    connect(&toneEditDelegate, &ToneEditDelegate::loadCompleted, this,
            [this] { m_liveKeyboard = nuv::lodge::data::KeyboardInfo::sm_nowKeyboard; });
    toneEditDelegate.setEditMode(ToneEditDelegate::EditLocal);

    connect(ui->waveLayout->scene(), SIGNAL(selectionChanged()), this,
            SLOT(on_waveLayout_selectionChanged()));
    connect(ui->waveLayout, SIGNAL(waveAreaDeleted(WaveArea *, bool)), this,
            SLOT(onWaveAreaDeleted(WaveArea *, bool)));
    connect(ui->waveLayout, SIGNAL(waveLayoutChanged(bool, WaveLayout::MelodyInfo &)), this,
            SLOT(waveLayoutChanged(bool, WaveLayout::MelodyInfo &)));
    connect(ui->waveLayout, &WaveLayout::waveConverted, this,
            &ToneEditorWidgetForPublish::onWaveConverted);
    connect(ui->waveLayout, &WaveLayout::waveAreaRefused, this,
            &ToneEditorWidgetForPublish::onWaveAreaRefused);
    connect(ui->waveLayout, &WaveLayout::waveConversionRefused, this,
            &ToneEditorWidgetForPublish::onWaveConversionRefused);
    connect(ui->waveLayout, &WaveLayout::waveFileMissing, this,
            &ToneEditorWidgetForPublish::onWaveFileMissing);
    // A copy written for nothing goes as a new tone's do, once no conversion is left
    // that may have found it and given it to a wave: the store names every copy a wave
    // uses then.
    connect(ui->waveLayout, &WaveLayout::discardedCopyWritten, this,
            [this] { m_discardedCopyWritten = true; });
    connect(ui->waveLayout, &WaveLayout::conversionsFinished, this, [this] {
        if (!std::exchange(m_discardedCopyWritten, false))
            return;
        saveLastEditStatus([this] { dropUnnamedConvertedWaves(); });
    });
    // A conversion is the tone's and runs on its workers: New, Open and a type choice end
    // it, and a late end is dropped before the layout hears of it.
    ui->waveLayout->setWorkers(workers.waveJobs, [this] { return toneEditDelegate.toneRequest(); });
    // A wave of a hex layer not shown waits in its layer's list.
    ui->waveLayout->setConversionWanted([this](const QUrl &source) {
        for (const QList<LayerWave> &list : layerWaveLists)
            for (const LayerWave &wave : list)
                if (wave.awaits(source))
                    return true;
        // A delete the reset question may take back.
        for (const DeletedInst &deleted : deletedInsts)
            if (deleted.area->isConverting() && deleted.area->convertedFrom() == source)
                return true;
        return false;
    });
    // Idle work: on two cores it would take its share from the window's first paint and
    // a restore. Begun once they are over, or after a while whatever comes.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()
            || !(m_restoreWork || !m_parkedPages.isEmpty() || !m_parkedControls.isEmpty())) {
            startMediaWarmUp();
            return;
        }
        m_warmUpWaits = true;
        QTimer::singleShot(MediaWarmUpLatestMs, this, [this] { startMediaWarmUp(); });
    });
    // The layout's boxes are the page's: they wait for the main window as the page's do,
    // and stay with it when the wave tab is detached.
    ui->waveLayout->setProblemShower([this](const QString &text) {
        return showBox(QMessageBox::Critical, text, Qt::NonModal);
    });
    ui->waveLayout->setFixedHeight(int(ui->waveLayout->scene()->sceneRect().height()) + 2);
    fitWaveColumn();

    initMelodyEditor();
    initDrumEditor();
    initHexLayerEditor();

    for (int n = 1; n <= 16; ++n) {
        const QString number = QString::number(n);
        dspParameterLabels << pageChild<QLabel *>(QStringLiteral("dspParameter%1Label").arg(number));
        dspParameterSpinBoxes
                << pageChild<QSpinBox *>(QStringLiteral("dspParameter%1SpinBox").arg(number));
        dspParameterDials << pageChild<QDial *>(QStringLiteral("dspParameter%1Dial").arg(number));
        dspParameterComboBoxes
                << pageChild<QComboBox *>(QStringLiteral("dspParameter%1ComboBox").arg(number));
    }
    for (int n = 0; n < 16; ++n) {
        const QByteArray slot = QByteArray("1on_dspParameter") + QByteArray::number(n + 1)
                + "_changed(int)";
        connect(dspParameterSpinBoxes[n], SIGNAL(valueChanged(int)), this, slot.constData());
        connect(dspParameterDials[n], SIGNAL(valueChanged(int)), this, slot.constData());
        connect(dspParameterComboBoxes[n], SIGNAL(currentIndexChanged(int)), this,
                slot.constData());
    }

    dspAlgorithmList.initialize();
    for (const nuv::velk::data::DspAlgorithm &algorithm : dspAlgorithmList.algorithms)
        ui->dspAlgorithmComboBox->addItem(algorithm.displayName);

    static const char *const lfoControls[] = {
            "lfoPitchRate",  "lfoPitchDepth",    "lfoPitchDelay",     "lfoPitchRise",
            "lfoPitchModDepth", "lfoFilterAmpRate", "lfoFilterDepth", "lfoFilterDelay",
            "lfoFilterRise", "lfoFilterModDepth", "lfoAmpDepth",      "lfoAmpDelay",
            "lfoAmpRise",    "lfoAmpModDepth"};
    for (const char *name : lfoControls) {
        QDial *dial = pageChild<QDial *>(QLatin1String(name) + QLatin1String("Dial"));
        const QByteArray slot = QByteArray("1on_") + name + "SpinBox_valueChanged(int)";
        connect(dial, SIGNAL(valueChanged(int)), this, slot.constData());
    }

    toneTabPage = ui->tabWidget->widget(1);
    lfoTabPage = ui->tabWidget->widget(3);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        bringLateControlsNow();
        unparkPage(ui->tabWidget->widget(index));
    });
    connect(ui->tabWidget, &nuv::lodge::gui::DetachableTabWidget::aboutToDetach, this,
            [this](QWidget *page) {
                bringLateControlsNow();
                unparkPage(page);
            });
    connect(ui->tabWidget, &nuv::lodge::gui::DetachableTabWidget::detached, this,
            [this](QWidget *, QWidget *window) { tabDetached(window); });

    ui->createNewToneButton->setEnabled(false);
    ui->keyScaleMinusPushButton->setEnabled(false);

    // Every save request of the session manager, a checkpoint's or a logout's, keeps the
    // last edit: the application may not be quit normally after one.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this,
                &ToneEditorWidgetForPublish::flushLastEditStatus, Qt::DirectConnection);
        connect(application, &QGuiApplication::saveStateRequest, this,
                &ToneEditorWidgetForPublish::flushLastEditStatus, Qt::DirectConnection);
    }

    // The last edit is read on the worker while the window is built, and restored once
    // the window has shown: the store is a user's file, and the first window comes as
    // fast as a bare one. Until then the page waits, locked.
    resetTimbreUI();
    ui->toneFileNameLineEdit->setText(QStringLiteral("NEW_TONE"));
    beginLastEditRestore();
    if (builtHook())
        builtHook()(*this);
}

ToneEditorWidgetForPublish::~ToneEditorWidgetForPublish()
{
    // The controls' signals while they are destroyed must reach no timer of a page
    // that is gone.
    delete storeWriteTimer;
    storeWriteTimer = nullptr;
    // The boxes go with the page's widgets, after its members: their ends reach it no more.
    for (QDialog *box : findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly))
        disconnect(box, nullptr, this, nullptr);
    for (const DeletedInst &deleted : qAsConst(deletedInsts))
        delete deleted.area;
    deletedInsts.clear();
    on_releaseWavePushButton_clicked();
    flushLastEditStatus();
    if (mediaPlayer)
        mediaPlayer->stop();
    // Before the page's own members go: a stopping player still reports its state.
    mediaPlayer.reset();
    // The quit waits for no worker: `workers` hands them over as it goes.
    endToneFileWork();
    delete ui;
    ui = nullptr;
}

void ToneEditorWidgetForPublish::initMelodyEditor()
{
    connect(ui->waveVolumeVerticalSlider, SIGNAL(valueChanged(int)), this,
            SLOT(on_waveVolumeSpinBox_valueChanged(int)));
    connect(ui->waveFineTuneDial, SIGNAL(valueChanged(int)), this,
            SLOT(on_waveFineTuneSpinBox_valueChanged(int)));
    static const char *const partners[] = {
            "melodyReverbSend", "melodyChorusSend", "melodyDelaySend", "melodyPortamentoTime",
            "melodyOctaveShift", "melodyCutoff", "melodyResonance", "melodyFilterVelocitySence",
            "melodyFilterEnvDepth", "melodyAmpVolume", "melodyAmpVelocitySence"};
    for (const char *name : partners) {
        QDial *dial = pageChild<QDial *>(QLatin1String(name) + QLatin1String("Dial"));
        const QByteArray slot = QByteArray("1on_") + name + "SpinBox_valueChanged(int)";
        connect(dial, SIGNAL(valueChanged(int)), this, slot.constData());
    }
    addCorners(ui->melodyPitchGraphicalEnvelopeAdjuster,
               {corner(0, 0, -64, 63), corner(-64, 63, 0, 0), corner(-64, 0, 0, 0, true),
                corner(-64, 63, -64, 63)});
    addCorners(ui->melodyFilterGraphicalEnvelopeAdjuster,
               {corner(0, 0, -64, 63), corner(-64, 63, -64, 63), corner(-64, 63, -64, 63),
                corner(-64, 63, -64, 63)});
    addCorners(ui->melodyAmpGraphicalEnvelopeAdjuster,
               {corner(0, 0, -64, 63), corner(-64, 63, -64, 63), corner(-64, 63, -64, 63),
                corner(-64, 63, -64, -64, false, -64)});
    ui->melodyWaveGroup->setEnabled(false);
}

void ToneEditorWidgetForPublish::initDrumEditor()
{
    // The drum controls are looked up by name: a form without its drum groups still
    // builds the melody page.
    static const char *const partners[] = {
            "drumReverbSend", "drumChorusSend", "drumDelaySend", "instReverbSend",
            "instChorusSend", "instDelaySend", "instCoarseTune", "instFineTune", "instCutoff",
            "instResonance", "instFilterEnvDepth", "instAmpVolume", "instAmpPan"};
    for (const char *name : partners) {
        QDial *dial = pageChild<QDial *>(QLatin1String(name) + QLatin1String("Dial"));
        if (!dial)
            continue;
        const QByteArray slot = QByteArray("1on_") + name + "SpinBox_valueChanged(int)";
        connect(dial, SIGNAL(valueChanged(int)), this, slot.constData());
    }
    addCorners(pageChild<GraphicalEnvelopeAdjuster *>(
                       QStringLiteral("instPitchGraphicalEnvelopeAdjuster")),
               {corner(0, 0, -64, 63), corner(-64, 63, 0, 0), corner(-64, 0, 0, 0, true),
                corner(-64, 0, 0, 0, true)});
    addCorners(pageChild<GraphicalEnvelopeAdjuster *>(
                       QStringLiteral("instFilterGraphicalEnvelopeAdjuster")),
               {corner(0, 0, -64, 63), corner(-64, 63, -64, 63), corner(-64, 63, -64, 63),
                corner(-64, 0, 0, 0, true)});
    addCorners(pageChild<GraphicalEnvelopeAdjuster *>(
                       QStringLiteral("instAmpGraphicalEnvelopeAdjuster")),
               {corner(0, 0, -64, 63), corner(-64, 63, -64, 63), corner(-64, 63, -64, 63),
                corner(-64, 0, 0, 0, true, -64)});
    connect(ui->waveLayout, SIGNAL(instWaveCopied(int, int)), this,
            SLOT(copyInstParameter(int, int)));
    if (QWidget *group = formWidget("instGroupBox"))
        group->setEnabled(false);
}

void ToneEditorWidgetForPublish::initHexLayerEditor()
{
    connect(ui->layerWaveVolumeVerticalSlider, SIGNAL(valueChanged(int)), this,
            SLOT(on_layerWaveVolumeSpinBox_valueChanged(int)));
    connect(ui->layerWaveFineTuneDial, SIGNAL(valueChanged(int)), this,
            SLOT(on_layerWaveFineTuneSpinBox_valueChanged(int)));
    static const char *const partners[] = {
            "layerVelocityRangeLow", "layerVelocityRangeHigh", "layerReverbSend",
            "layerChorusSend", "layerDelaySend", "layerOctaveShift", "layerCoarseTune",
            "layerFineTune", "layerPitchKeyFollow", "layerPitchSplitShift",
            "layerPitchLFOLayerDepth", "layerCutoff", "layerResonance",
            "layerFilterVelocitySence", "layerFilterEnvDepth", "layerFilterDecayTimeKeyFollow",
            "layerFilterLowKeyFollow", "layerFilterHighKeyFollow", "layerFilterLFOLayerDepth",
            "layerAmpVolume", "layerAmpPan", "layerAmpVelocitySence",
            "layerAmpDecayTimeKeyFollow", "layerAmpLowKeyFollow", "layerAmpHighKeyFollow",
            "layerAmpLFOLayerDepth", "hexVolume", "hexReverbSend", "hexChorusSend",
            "hexDelaySend", "hexDetune", "hexPortamentoTime"};
    for (const char *name : partners) {
        QDial *dial = pageChild<QDial *>(QLatin1String(name) + QLatin1String("Dial"));
        const QByteArray slot = QByteArray("1on_") + name + "SpinBox_valueChanged(int)";
        connect(dial, SIGNAL(valueChanged(int)), this, slot.constData());
    }
    const auto steps = [](int count, int minLevel, int maxLevel) {
        QList<GraphicalEnvelopeCorner::EnvelopeCorner> corners {corner(0, 0, minLevel, maxLevel)};
        for (int i = 1; i < count; ++i)
            corners << corner(0, 127, minLevel, maxLevel);
        return corners;
    };
    // High is held at least Low once an edit ends (Tab, Enter, focus out, a step), not at
    // each digit typed: a first digit raised to the other end would take the next ones
    // after it.
    ui->layerVelocityRangeLowSpinBox->setKeyboardTracking(false);
    ui->layerVelocityRangeHighSpinBox->setKeyboardTracking(false);
    addCorners(ui->layerPitchGraphicalEnvelopeAdjuster, steps(4, -256, 255));
    addCorners(ui->layerFilterGraphicalEnvelopeAdjuster, steps(7, 0, 127));
    addCorners(ui->layerAmpGraphicalEnvelopeAdjuster, steps(6, 0, 127) << corner(0, 127, 0, 0));
    ui->layerWaveGroupBox->setEnabled(false);
}

QWidget *ToneEditorWidgetForPublish::formWidget(const char *name) const
{
    return pageChild<QWidget *>(QLatin1String(name));
}

void ToneEditorWidgetForPublish::indexPageChildren() const
{
    m_pageChildrenIndexed = true;
    // A name held twice is left to the search, which finds the one it always found.
    QHash<QString, QObject *> once;
    QSet<QString> twice;
    for (QWidget *root : controlRoots())
        for (QObject *child : root->findChildren<QObject *>()) {
            const QString name = child->objectName();
            if (name.isEmpty() || twice.contains(name))
                continue;
            if (once.contains(name)) {
                once.remove(name);
                twice.insert(name);
            } else {
                once.insert(name, child);
            }
        }
    for (auto it = once.cbegin(); it != once.cend(); ++it)
        m_pageChildren.insert(it.key(), it.value());
}

QObject *ToneEditorWidgetForPublish::knownPageChild(const QString &name) const
{
    QObject *known = m_pageChildren.value(name).data();
    if (!known || known->objectName() != name)
        return nullptr;
    const QList<QWidget *> roots = controlRoots();
    for (QObject *above = known->parent(); above; above = above->parent())
        for (const QWidget *root : roots)
            if (above == root)
                return known;
    return nullptr;
}

QList<QWidget *> ToneEditorWidgetForPublish::controlRoots() const
{
    QList<QWidget *> roots {const_cast<ToneEditorWidgetForPublish *>(this)};
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        if (ui->tabWidget->isDetached(i))
            roots << ui->tabWidget->getWidget(i);
    return roots;
}

int ToneEditorWidgetForPublish::getEnvelopeData(int step, unsigned int type, bool level)
{
    if (type > 2)
        return 0;
    const int lastStep = type == 0 ? 2 : 3;
    if (step < 0 || step > lastStep)
        return -1;
    if (level)
        return 64;
    return step == 0 ? 0 : 64;
}

int ToneEditorWidgetForPublish::getPitchLevel(int step) { return getEnvelopeData(step, 0, true); }
int ToneEditorWidgetForPublish::getPitchTime(int step) { return getEnvelopeData(step, 0, false); }
int ToneEditorWidgetForPublish::getFilterLevel(int step) { return getEnvelopeData(step, 1, true); }
int ToneEditorWidgetForPublish::getFilterTime(int step) { return getEnvelopeData(step, 1, false); }
int ToneEditorWidgetForPublish::getAmpLevel(int step) { return getEnvelopeData(step, 2, true); }
int ToneEditorWidgetForPublish::getAmpTime(int step) { return getEnvelopeData(step, 2, false); }

QList<int> ToneEditorWidgetForPublish::getBlockSeqList(QString name)
{
    if (name.contains(QLatin1String("pitch"))) {
        if (name.contains(QLatin1String("Init")))
            return {0};
        if (name.contains(QLatin1String("Attack")))
            return {1};
        if (name.contains(QLatin1String("Release")))
            return {2};
        return {};
    }
    if (name.contains(QLatin1String("Init")))
        return {0};
    if (name.contains(QLatin1String("Attack")))
        return {1};
    if (name.contains(QLatin1String("Decay")))
        return {2, 3, 4};
    if (name.contains(QLatin1String("Release")))
        return {5, 6};
    return {};
}

void ToneEditorWidgetForPublish::initialize()
{
    toneNameEdit = new DataNameLineEdit(this);
    setupParts(toneNameEdit, 0, {}, 0);
    toneNameEdit->hide();
    const int area = psData() ? psData()->psNumber() : 0;
    ui->tabWidget->setProperty("ID", QStringLiteral("ToneEdit") + QString::number(area));
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        const QString title = QStringLiteral("Tone Z") + QString::number(area + 1)
                + (i == 0 ? QStringLiteral(" ") : ui->tabWidget->tabText(i))
                + QStringLiteral("Tab");
        ui->tabWidget->setDetachedWindowTitle(ui->tabWidget->getWidget(i), title);
    }
}

void ToneEditorWidgetForPublish::reload()
{
    EditorWidgetBase::reload();
    if (psData())
        psData()->setData(QStringLiteral("1"), 74, {}, 0, false);
}

void ToneEditorWidgetForPublish::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void ToneEditorWidgetForPublish::reloadListItems_Substance()
{
    auto &table = nuv::velk::data::PsItemStringTable::s_instance;
    table.assignLfoWaveList({PS::TONE, 52});
    table.assignLfoWaveList({PS::TONE, 59});
}

void ToneEditorWidgetForPublish::setPsDataByLink(nuv::velk::data::PsDataContainer *source,
                                                 const QString &key)
{
    if (!source || !psData() || source->category() != PS::PATCH)
        return;
    nuv::velk::data::PsDataSpecifier specifier;
    if (!source->extractPsInfoFromKey(key, specifier))
        return;
    if (specifier.block.isEmpty() || int(specifier.block.first()) != psData()->psNumber())
        return;
    if (specifier.id < 237 || specifier.id > 239)
        return;
    const unsigned int value = source->getDataAsPsValue(key);
    const QString toneKey = nuv::velk::data::PsDataContainer::getKey(
            PS::TONE, specifier.id - 188, {}, 0);
    psData()->setData(value, toneKey);
    reloadSpecificWidget(toneKey);
}

void ToneEditorWidgetForPublish::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

PS::Category ToneEditorWidgetForPublish::category() const { return PS::TONE; }

void ToneEditorWidgetForPublish::setDummyTabWidgetId()
{
    ui->tabWidget->setProperty("ID", QStringLiteral("Dummy"));
}

void ToneEditorWidgetForPublish::setDetachedWindowVisibles(bool visible)
{
    ui->tabWidget->setDetachedWindowVisibles(visible);
    EditorWidgetBase::setDetachedWindowVisibles(visible);
}

void ToneEditorWidgetForPublish::resetWidgetTabPosition() { ui->tabWidget->setCurrentIndex(0); }

void ToneEditorWidgetForPublish::reloadKeyOnTimbreNumberWidget(QString) { }

void ToneEditorWidgetForPublish::reloadKeyOffTimbreNumberWidget(QString) { }

// ---- unit rules ----

int ToneEditorWidgetForPublish::Cent(int steps)
{
    const qint16 s = qint16(quint16(steps));
    const int magnitude = std::abs(int(s)) & 0x7fff;
    const int cents = int(magnitude * 0.1953125);
    return s < 0 ? -cents : cents;
}

int ToneEditorWidgetForPublish::TGFineTune(int cents)
{
    if (cents == 0)
        return 0;
    const int magnitude = std::abs(cents);
    int n = (magnitude * 128 + 24) / 25;
    if (n > 511)
        n = 511;
    return cents < 0 ? -n : n;
}

int ToneEditorWidgetForPublish::OriginalKey(int keyLow, int keyHigh)
{
    const int mid = keyLow + (keyHigh - keyLow) / 2;
    int c = ((mid + 6) / 12) * 12;
    if (c < keyLow)
        c = keyLow;
    if (c > keyHigh)
        c = keyHigh;
    return c;
}

unsigned int ToneEditorWidgetForPublish::centredLevelValue(int control)
{
    const int s = 2 * control + 128;
    return s > 253 ? 255u : unsigned(qMax(0, s));
}

int ToneEditorWidgetForPublish::centredLevelControl(unsigned int stored)
{
    return (int(stored) - 128) / 2;
}

namespace {

int timeStep(int magnitude)
{
    static const int tail[] = {232, 240, 256, 272, 288, 304, 336, 368, 432, 511};
    if (magnitude <= 10)
        return 18 + 3 * magnitude;
    if (magnitude <= 54)
        return 52 + 4 * (magnitude - 11);
    return tail[qMin(magnitude, 64) - 55];
}

} // namespace

unsigned int ToneEditorWidgetForPublish::timeValue(int control)
{
    if (control == 0)
        return 512;
    const int magnitude = qMin(std::abs(control), 64);
    return control < 0 ? unsigned(512 + timeStep(magnitude)) : unsigned(512 - timeStep(magnitude));
}

int ToneEditorWidgetForPublish::timeControl(unsigned int stored)
{
    const int c = 2 * int(stored) - 1024;
    if (c == 0)
        return 0;
    const int b = std::abs(c);
    int d;
    if (b < 42)
        d = 127;
    else if (b < 96)
        d = 140 - b / 3;
    else if (b < 448)
        d = 132 - b / 4;
    else if (b < 480)
        d = 76 - b / 8;
    else if (b < 608)
        d = 46 - b / 16;
    else if (b < 736)
        d = 27 - b / 32;
    else if (b < 865)
        d = 15 - b / 64;
    else if (b < 929)
        d = 1;
    else
        d = 0;
    if (c < 0)
        return (128 - d) / 2;
    return int(std::floor((d - 128) / 2.0));
}

// ---- tone type choice ----

void ToneEditorWidgetForPublish::on_timberSelectOKPushButton_clicked()
{
    const WaveLayout::TimbreType type = ui->melodyRadioButton->isChecked() ? WaveLayout::Melody
            : ui->drumRadioButton->isChecked()                             ? WaveLayout::Drum
                                                                           : WaveLayout::HexLayer;
    ui->waveLayout->setTimbreType(type);
    setupTimbreUI(ui->waveLayout->getTimbreType());
    resetParameters(false);
}

void ToneEditorWidgetForPublish::setLfoRange(int minimum, int maximum, int depthMinimum,
                                             int depthMaximum)
{
    static const char *const names[] = {
            "lfoPitchRate",  "lfoPitchDepth",    "lfoPitchDelay",     "lfoPitchRise",
            "lfoPitchModDepth", "lfoFilterAmpRate", "lfoFilterDepth", "lfoFilterDelay",
            "lfoFilterRise", "lfoFilterModDepth", "lfoAmpDepth",      "lfoAmpDelay",
            "lfoAmpRise",    "lfoAmpModDepth"};
    for (const char *name : names) {
        const bool depth = QByteArray(name).endsWith("Depth") && !QByteArray(name).endsWith("ModDepth");
        const int low = depth ? depthMinimum : minimum;
        const int high = depth ? depthMaximum : maximum;
        // A value the new range clips is no edit: the tone shown next fills the boxes.
        if (auto *spin = pageChild<QSpinBox *>(QLatin1String(name) + QLatin1String("SpinBox"))) {
            const QSignalBlocker block(spin);
            spin->setRange(low, high);
        }
        if (auto *dial = pageChild<QDial *>(QLatin1String(name) + QLatin1String("Dial"))) {
            const QSignalBlocker block(dial);
            dial->setRange(low, high);
        }
    }
}

void ToneEditorWidgetForPublish::applyPanelStyleSheet(const QString &sheet)
{
    if (sheet == m_panelStyleSheet)
        return;
    m_panelStyleSheet = sheet;
    if (m_editorStyled) {
        m_editorStyled = false;
        styleEditor();
    }
}

// The editing part holds nearly all of the form's controls and stays hidden until a tone
// type is chosen, so its rules are set only then: styling a sheet costs a pass over every
// control it reaches. The page's, the panel's and the controls' rules go in one sheet, in
// that order, set once, as a second sheet would restyle the same controls again.
void ToneEditorWidgetForPublish::styleEditor()
{
    if (m_editorStyled)
        return;
    m_editorStyled = true;
    const auto join = [](QStringList sheets) {
        sheets.removeAll(QString());
        return sheets.join(QLatin1Char('\n'));
    };
    const QString controls = ui->tabWidget->property("controlStyleSheet").toString();
    ui->tabWidget->setPageStyleSheet(join({m_hostStyleSheet, controls}));
    parkHiddenPages();
    ui->toneEditWidget->setStyleSheet(join({m_hostStyleSheet, m_panelStyleSheet, controls}));
}

// Only the current tab page is seen when the editing part first shows; the others wait
// outside it and meet the rules when they come back: in the first idle moment after the
// window paints, or sooner when one is chosen or torn off, so none is seen unstyled.
void ToneEditorWidgetForPublish::parkHiddenPages()
{
    for (QWidget *page : {ui->tabWave, ui->tabTone, ui->tabDSP, ui->tabLFO}) {
        const int index = ui->tabWidget->indexOf(page);
        if (page == ui->tabWidget->currentWidget() || !page->layout()
            || m_parkedPages.contains(page) || (index >= 0 && ui->tabWidget->isDetached(index)))
            continue;
        auto *holder = new QWidget(this);
        holder->hide();
        holder->setLayout(page->layout());
        m_parkedPages.insert(page, holder);
    }
    if (!m_parkedPages.isEmpty() && isVisible())
        unparkWhenPainted();
}

void ToneEditorWidgetForPublish::showEvent(QShowEvent *event)
{
    EditorWidgetBase::showEvent(event);
    if (!m_parkedPages.isEmpty() || m_restoreWork)
        unparkWhenPainted();
}

// The window paints as it handles its first expose; a timer set then runs after it.
void ToneEditorWidgetForPublish::unparkWhenPainted()
{
    QWindow *shown = window()->windowHandle();
    if (shown && !shown->isExposed())
        shown->installEventFilter(this);
    else
        QTimer::singleShot(0, this, &ToneEditorWidgetForPublish::windowPainted);
}

bool ToneEditorWidgetForPublish::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_lateWatched.isEmpty()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::Show || event->type() == QEvent::Hide)
        && std::any_of(m_lateWatched.cbegin(), m_lateWatched.cend(),
                       [watched](const QPointer<QObject> &object) { return object == watched; }))
        bringParkedControls(true);
    if (event->type() == QEvent::Expose && watched->isWindowType()
        && static_cast<QWindow *>(watched)->isExposed()
        && watched == window()->windowHandle()) {
        watched->removeEventFilter(this);
        windowExposed();
    }
    // A modal box of the page, whoever opened it, holds the torn-off windows while it is up:
    // they are windows of their own, which an application-modal box does not disable.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide)
        && watched->isWidgetType() && watched->parent() == this) {
        auto *box = static_cast<QWidget *>(watched);
        if (box->isWindow() && box->isModal() && !m_pageQuestions.contains(box)
            && event->type() == QEvent::Show)
            holdWindowsWhileUp(box);
        else if (event->type() == QEvent::Hide && m_pageQuestions.removeAll(box))
            blockTornOffWindows();
    }
    return EditorWidgetBase::eventFilter(watched, event);
}

void ToneEditorWidgetForPublish::childEvent(QChildEvent *event)
{
    // Polished once built and before its first show, when a box's kind is known.
    if (event->type() == QEvent::ChildPolished && qobject_cast<QDialog *>(event->child()))
        event->child()->installEventFilter(this);
    EditorWidgetBase::childEvent(event);
}

void ToneEditorWidgetForPublish::unparkPage(QWidget *page)
{
    const nuv::lodge::etc::StartupStep step("page back");
    QWidget *holder = m_parkedPages.take(page);
    if (!holder)
        return;
    QLayout *layout = holder->layout();
    page->setLayout(layout);
    // A page on screen would show its controls only in a later pass of the event loop.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *control = layout->itemAt(i)->widget())
            QCoreApplication::sendPostedEvents(control, QEvent::MetaCall);
    delete holder;
}

void ToneEditorWidgetForPublish::windowPainted()
{
    restoreLastEdit();
    unparkPagesLater();
}

// A last edit read by the window's first expose is styled before the window paints, and
// restored there in one go where that is light: the first paint shows the tone, rather
// than the page waiting and then the tone. Else it goes on in passes, as after any paint.
void ToneEditorWidgetForPublish::windowExposed()
{
    {
        const QScopedValueRollback<bool> oneGo(m_restoreInOneGo, true);
        restoreLastEdit();
    }
    // Laid out before the paint this expose brings, which would else show the editing
    // part as the type choice left the page. Layout requests only: no input, no result.
    if (lastEditRestored())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    unparkPagesLater();
}

// A page a pass of the event loop, after the restore's own passes: the window answers
// between them. A timer, as a posted call would run in one go with the paint before it.
void ToneEditorWidgetForPublish::unparkPagesLater()
{
    if (m_unparkPosted)
        return;
    if (m_parkedPages.isEmpty() && m_parkedControls.isEmpty()) {
        if (!m_restoreWork && std::exchange(m_warmUpWaits, false))
            startMediaWarmUp();
        return;
    }
    m_unparkPosted = true;
    QTimer::singleShot(1, this, [this] {
        m_unparkPosted = false;
        if (m_restoreWork)
            return;
        // The wave page's controls out of sight first: the page the user is on.
        if (!m_parkedControls.isEmpty()) {
            constexpr int ControlsAPass = 50;
            const nuv::lodge::etc::StartupStep step("controls back");
            bringParkedControls(false, ControlsAPass);
            unparkPagesLater();
            return;
        }
        for (QWidget *page : {ui->tabWave, ui->tabTone, ui->tabDSP, ui->tabLFO})
            if (m_parkedPages.contains(page)) {
                unparkPage(page);
                break;
            }
        unparkPagesLater();
    });
}

// Most of the wave page's controls belong to one type each and stay hidden for the
// others: they are styled only when their type is first shown.
QList<QWidget *> ToneEditorWidgetForPublish::typeGroups(WaveLayout::TimbreType type) const
{
    static const struct
    {
        const char *name;
        WaveLayout::TimbreType type;
    } groups[] = {{"instGroupBox", WaveLayout::Drum},
                  {"instGeneralGroupBox", WaveLayout::Drum},
                  {"layerSelectWidget", WaveLayout::HexLayer},
                  {"layerGroupBox", WaveLayout::HexLayer},
                  {"layerGeneralGroupBox", WaveLayout::HexLayer}};
    QList<QWidget *> widgets;
    for (const auto &group : groups)
        if (group.type == type)
            if (QWidget *widget = formWidget(group.name))
                widgets << widget;
    return widgets;
}

void ToneEditorWidgetForPublish::parkOtherTypesGroups(WaveLayout::TimbreType type, bool framesOnly)
{
    for (const auto other : {WaveLayout::Melody, WaveLayout::Drum, WaveLayout::HexLayer})
        for (QWidget *group : typeGroups(other))
            if (other != type)
                parkGroup(group);
            else if (framesOnly)
                unparkGroupFrame(group);
            else
                unparkGroup(group);
}

void ToneEditorWidgetForPublish::parkGroup(QWidget *group, bool controlsApart)
{
    // A group leaving the form takes its controls along.
    if (m_parkedControls.value(group).late)
        bringLateControlsNow();
    int row = -1;
    QFormLayout::ItemRole role;
    ui->formLayout->getWidgetPosition(group, &row, &role);
    if (row < 0 || role != QFormLayout::SpanningRole)
        return;
    auto *holder = new QWidget(this);
    holder->hide();
    group->setParent(holder);
    m_parkedGroups.insert(group, {holder, row});
    // A layout would let go of a control taken out of it.
    if (!controlsApart || group->layout() || m_parkedControls.contains(group))
        return;
    ParkedControls parked;
    parked.holder = new QWidget(this);
    parked.holder->hide();
    for (QWidget *control : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        parked.order << control;
        control->setParent(parked.holder);
    }
    m_parkedControls.insert(group, parked);
}

void ToneEditorWidgetForPublish::unparkGroup(QWidget *group)
{
    unparkGroupFrame(group);
    bringParkedControls(false, INT_MAX, group);
}

void ToneEditorWidgetForPublish::unparkGroupFrame(QWidget *group)
{
    if (!m_parkedGroups.contains(group))
        return;
    const ParkedGroup parked = m_parkedGroups.take(group);
    ui->formLayout->setWidget(parked.row, QFormLayout::SpanningRole, group);
    delete parked.holder;
}

// The part of a widget its ancestors show, in its own terms: none while it is not shown.
static QRect inSight(const QWidget *widget)
{
    if (!widget->isVisible())
        return {};
    QRect sight = widget->rect();
    QPoint offset;
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        sight &= w->parentWidget()->rect().translated(-offset);
    }
    return sight;
}

int ToneEditorWidgetForPublish::bringParkedControls(bool inSightOnly, int most, QWidget *only)
{
    if (m_bringingControls)
        return 0;
    const QScopedValueRollback<bool> bringing(m_bringingControls, true);
    int brought = 0;
    for (auto it = m_parkedControls.begin(); it != m_parkedControls.end() && brought < most;) {
        QWidget *group = it.key();
        ParkedControls &parked = it.value();
        if (only && group != only) {
            ++it;
            continue;
        }
        const QRect sight = inSightOnly ? inSight(group) : QRect();
        bool skipped = false;
        for (const QPointer<QWidget> &control : qAsConst(parked.order)) {
            if (!control || control->parentWidget() != parked.holder)
                continue;
            if (brought >= most || (inSightOnly && !control->geometry().intersects(sight))) {
                skipped = true;
                continue;
            }
            parked.outOfOrder = parked.outOfOrder || skipped;
            // Kept where it was placed; shown as the group shows it, unless hidden on purpose.
            control->setParent(group);
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide))
                control->show();
            ++brought;
        }
        if (skipped) {
            parked.late = parked.late || inSightOnly;
            ++it;
            continue;
        }
        // Back in full: stacked as they were, where some came back before others.
        if (parked.outOfOrder)
            for (const QPointer<QWidget> &control : qAsConst(parked.order))
                if (control)
                    control->raise();
        delete parked.holder;
        it = m_parkedControls.erase(it);
    }
    watchLateGroups();
    return brought;
}

// Where a late control's place could come in sight: the group moved, resized, shown or
// hidden (a tab chosen, torn off or put back), its page scrolled or its viewport resized.
void ToneEditorWidgetForPublish::watchLateGroups()
{
    QVector<QPointer<QObject>> watched;
    for (auto it = m_parkedControls.cbegin(); it != m_parkedControls.cend(); ++it) {
        if (!it->late)
            continue;
        watched << it.key();
        for (QWidget *up = it.key()->parentWidget(); up; up = up->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
                watched << area->viewport() << area->verticalScrollBar()
                        << area->horizontalScrollBar();
                break;
            }
    }
    if (watched == m_lateWatched)
        return;
    for (const QPointer<QObject> &object : qAsConst(m_lateWatched))
        if (object)
            object->removeEventFilter(this);
    for (const QMetaObject::Connection &scroll : qAsConst(m_lateScrolls))
        disconnect(scroll);
    m_lateScrolls.clear();
    m_lateWatched = watched;
    for (const QPointer<QObject> &object : qAsConst(m_lateWatched)) {
        // A scroll has moved the page by the time the bar's value is heard.
        if (auto *bar = qobject_cast<QScrollBar *>(object.data()))
            m_lateScrolls << connect(bar, &QScrollBar::valueChanged, this,
                                     [this] { bringParkedControls(true); });
        else
            object->installEventFilter(this);
    }
}

void ToneEditorWidgetForPublish::bringLateControlsNow()
{
    bool late = false;
    for (const ParkedControls &parked : qAsConst(m_parkedControls))
        late = late || parked.late;
    if (!late)
        return;
    const nuv::lodge::etc::StartupStep step("controls back at once");
    bringParkedControls(false);
}

void ToneEditorWidgetForPublish::setupTimbreUI(WaveLayout::TimbreType type, bool inSightFirst)
{
    parkOtherTypesGroups(type, inSightFirst);
    styleEditor();
    ui->toneTimbreSelectWidget->hide();
    ui->toneEditWidget->show();
    timbreUiSetUp = true;
    ui->createNewToneButton->setEnabled(true);

    QRadioButton *radio = type == WaveLayout::Melody ? ui->melodyRadioButton
            : type == WaveLayout::Drum               ? ui->drumRadioButton
                                                     : ui->hexLayerRadioButton;
    radio->click();

    ui->tabWidget->setTabText(0, type == WaveLayout::Melody ? QStringLiteral("Wave")
                                                            : QStringLiteral("Tone"));
    // A tab the type has not may have been torn off, as the last session left it, before
    // the last edit came: its window goes with it.
    const auto removeTab = [this](int index) {
        if (ui->tabWidget->isDetached(index))
            ui->tabWidget->getWidget(index)->close();
        ui->tabWidget->removeTab(index);
    };
    if (type == WaveLayout::Drum) {
        removeTab(1);
        removeTab(2);
    } else if (type == WaveLayout::HexLayer) {
        removeTab(1);
    }

    const QRectF rect(0, 0, 512, type == WaveLayout::Melody ? 560 : 96);
    ui->waveLayout->scene()->setSceneRect(rect);
    ui->waveLayout->setSceneRect(rect);

    const bool melody = type == WaveLayout::Melody;
    const bool drum = type == WaveLayout::Drum;
    const bool hex = type == WaveLayout::HexLayer;
    ui->formatGroup->setVisible(melody);
    ui->melodyWaveGroup->setVisible(melody);
    for (const char *name : {"instGroupBox", "instGeneralGroupBox"})
        if (QWidget *w = formWidget(name))
            w->setVisible(drum);
    for (const char *name : {"layerGroupBox", "layerGeneralGroupBox", "layerSelectWidget"})
        if (QWidget *w = formWidget(name))
            w->setVisible(hex);
    ui->loadPresetPushButton->hide();
    ui->waveLayout->clearInstExisting();

    if (hex) {
        if (auto *layer1 = pageChild<QRadioButton *>(QStringLiteral("layer1SelectRadioButton"))) {
            const bool blocked = layer1->blockSignals(true);
            layer1->click();
            layer1->blockSignals(blocked);
        }
        currentLayer = 0;
        setLfoRange(0, 127, -128, 127);
    } else if (melody) {
        setLfoRange(-64, 63, -64, 63);
    }

    if (melody)
        ui->widget->setMinimumSize(773, 700);
    else if (drum)
        ui->widget->setMinimumSize(923, 1180);
    else
        ui->widget->setMinimumSize(923, 2840);

    int height = int(ui->waveLayout->scene()->sceneRect().height()) + 2;
    if (keyScaleStep != 0)
        height += ui->waveLayout->horizontalScrollBar()->height();
    ui->waveLayout->setFixedHeight(height);
    fitWaveColumn();
    if (inSightFirst) {
        const nuv::lodge::etc::StartupStep step("controls in sight");
        bringParkedControls(true);
    }
}

void ToneEditorWidgetForPublish::fitWaveColumn()
{
    // The wave page's left column has no layout around it: left at the form's height
    // its rows spread far below the visible part of the page.
    ui->formLayout->activate();
    ui->widget_3->setGeometry(ui->widget_3->x(), 0, ui->widget_3->width(),
                              ui->formLayout->sizeHint().height());
}

void ToneEditorWidgetForPublish::resetParameters(
        bool fromStore, std::shared_ptr<nuv::velk::data::TimbreEditDelegate> made)
{
    const auto type = nuv::velk::data::TimbreType(int(ui->waveLayout->getTimbreType()));
    if (made && made->timbreType() == type && type != nuv::velk::data::TimbreMelody) {
        toneEditDelegate.adoptTone(type, ToneEditDelegate::ChannelMono, std::move(made));
    } else {
        // Values stored in a drum not taken are not this tone's.
        m_storedInstWrites.reset();
        toneEditDelegate.setTimbreType(type);
    }
    switch (ui->waveLayout->getTimbreType()) {
    case WaveLayout::Drum:
        resetDrumParameters(fromStore);
        break;
    case WaveLayout::HexLayer:
        resetHexLayerParameters(fromStore);
        break;
    default:
        resetMelodyParameters(fromStore);
        break;
    }
    fillThroughHandlers(fromStore, [this](bool fromLastEditStatus) {
        uint algorithm = 0;
        toneEditDelegate.getParameter(algorithm, PS::TONE, 0, 78, false);
        int index = int(algorithm);
        if (fromLastEditStatus)
            index = lastEditStatus.value(QStringLiteral("dspAlgorithm"), index).toInt();
        ui->dspAlgorithmComboBox->setCurrentIndex(index);
    });
    if (!fromStore)
        return;
    for (int n = 1; n <= 16; ++n) {
        const QString spinKey = QStringLiteral("dspParameterSpinBox") + QString::number(n);
        if (lastEditStatus.contains(spinKey))
            dspParameterSpinBoxes[n - 1]->setValue(lastEditStatus.value(spinKey).toInt());
        const QString comboKey = QStringLiteral("dspParameterComboBox") + QString::number(n);
        if (lastEditStatus.contains(comboKey))
            dspParameterComboBoxes[n - 1]->setCurrentIndex(lastEditStatus.value(comboKey).toInt());
    }
}

void ToneEditorWidgetForPublish::resetTimbreUI()
{
    ui->tabWidget->closeAllDetachedWindows();
    ui->toneTimbreSelectWidget->show();
    ui->toneEditWidget->hide();
    if (timbreUiSetUp) {
        const WaveLayout::TimbreType type = ui->waveLayout->getTimbreType();
        if (type == WaveLayout::HexLayer) {
            ui->tabWidget->insertTab(1, toneTabPage, QStringLiteral("Tone"));
        } else if (type == WaveLayout::Drum) {
            ui->tabWidget->insertTab(1, toneTabPage, QStringLiteral("Tone"));
            ui->tabWidget->insertTab(3, lfoTabPage, QStringLiteral("LFO"));
        }
        ui->tabWidget->setCurrentIndex(0);
    }
    timbreUiSetUp = false;
    ui->createNewToneButton->setEnabled(false);
}

void ToneEditorWidgetForPublish::on_createNewToneButton_clicked()
{
    // Up already (the button reached from a detached window, or twice in one go).
    if (m_discardQuestion && m_discardQuestion->isVisible())
        return;
    // Answered for the tone it asked about: another one opened meanwhile is kept.
    m_discardQuestion
            = askYesNo(QStringLiteral("Do you want to discard the applied changes?"),
                       toneEditDelegate.toneRequest().deliver([this](std::optional<bool> yes) {
                           if (yes.value_or(false) && timbreUiSetUp)
                               discardTone();
                       }));
}

void ToneEditorWidgetForPublish::discardTone()
{
    editInitialize(true);
    checkDataSize();
    resetTimbreUI();
    // The opened tone's waves go once the store no longer names them: the discarded
    // tone's, not those of a tone opened before the store's word came.
    const std::weak_ptr<nuv::velk::data::TimbreEditDelegate> discarded
            = toneEditDelegate.strategy();
    // Removed on the clean-ups' worker: a home on a slow share holds no window.
    using CleanUp = nuv::velk::data::TimbreEditDelegate::CleanUp;
    saveLastEditStatus([this, discarded] {
        if (const auto strategy = discarded.lock())
            strategy->deleteTempWavs(CleanUp::Later);
        else
            nuv::velk::data::TimbreEditDelegate::dropUnheldTempWavs(true, CleanUp::Later);
        dropUnnamedConvertedWaves();
    });
}

void ToneEditorWidgetForPublish::editInitialize(bool resetTone)
{
    // Another tone from now on: what the last one asked of the disk is not this one's.
    endToneFileWork();
    ui->outputEditTargetToneFileButton->setEnabled(true);
    // The layout emptied below is weighed anew by the caller.
    m_layoutUnavailable = false;
    ui->formatGroup->setEnabled(true);
    if (QWidget *w = formWidget("layerWaveConvertSettingGroupBox"))
        w->setEnabled(true);
    ui->releaseWavePushButton->setEnabled(false);
    ui->outputEditedToneFileButton->setEnabled(false);
    toneEditDelegate.setEditMode(ToneEditDelegate::EditLocal);
    toneEditDelegate.unlockHVK();
    if (resetTone) {
        ui->toneFileNameLineEdit->setText(QStringLiteral("NEW_TONE"));
        resetParameters(false);
    }
    uiWaveParameters.clear();
    instKeys.clear();
    for (QList<LayerWave> &list : layerWaveLists)
        list.clear();
    for (WaveArea *area : waveAreas()) {
        ui->waveLayout->scene()->removeItem(area);
        ui->waveLayout->forgetWaveArea(area);
        delete area;
    }
    // Deleted with their tone: the reset question's answer, if it comes, finds none, and
    // the next tone's gestures ask their own.
    for (const DeletedInst &deleted : qAsConst(deletedInsts))
        delete deleted.area;
    deletedInsts.clear();
    instResetAsked = false;
    instShiftAsked = false;
    // What the discarded waves waited for ends, and writes nothing.
    ui->waveLayout->endUnwantedConversions();
    ui->waveLayout->setAcceptDrops(true);
}

void ToneEditorWidgetForPublish::on_monauralRadioButton_clicked()
{
    saveLastEditStatus();
    toneEditDelegate.setChannelMode(ToneEditDelegate::ChannelMono);
    loadLastEditStatus();
    ui->waveLayout->setMelodyFormat(WaveLayout::Mono);
    WaveLayout::MelodyInfo splits;
    waveLayoutChanged(ui->waveLayout->isWaveLayoutAssignable(splits), splits);
}

void ToneEditorWidgetForPublish::on_stereoRadioButton_clicked()
{
    saveLastEditStatus();
    toneEditDelegate.setChannelMode(ToneEditDelegate::ChannelStereo);
    loadLastEditStatus();
    ui->waveLayout->setMelodyFormat(WaveLayout::Stereo);
    WaveLayout::MelodyInfo splits;
    waveLayoutChanged(ui->waveLayout->isWaveLayoutAssignable(splits), splits);
}

QList<WaveArea *> ToneEditorWidgetForPublish::waveAreas() const
{
    QList<WaveArea *> areas;
    for (QGraphicsItem *item : ui->waveLayout->scene()->items())
        if (auto *area = dynamic_cast<WaveArea *>(item))
            areas << area;
    return areas;
}

WaveArea *ToneEditorWidgetForPublish::singleSelectedArea() const
{
    const QList<QGraphicsItem *> selected = ui->waveLayout->scene()->selectedItems();
    if (selected.size() != 1)
        return nullptr;
    return dynamic_cast<WaveArea *>(selected.first());
}

QMessageBox *ToneEditorWidgetForPublish::showBox(int icon, const QString &text,
                                                 Qt::WindowModality modality)
{
    auto *box = new QMessageBox(QMessageBox::Icon(icon), QString(), text, QMessageBox::Ok, this,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(modality);
    // A box shown while its window is still being built (the start-up restore) has no
    // window to stay above and is mapped first: the window would cover it.
    QWidget *host = window();
    if (host == this || host->isVisible())
        box->show();
    else
        new ShowWithWindow(box, host);
    return box;
}

QMessageBox *ToneEditorWidgetForPublish::askYesNo(const QString &text,
                                                  std::function<void(std::optional<bool>)> answered)
{
    auto *box = new QMessageBox(QMessageBox::Question, QString(), text,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Reached from the box's own end, in the event loop: no handler of the page is under
    // it. A box that dies with the page ends no gesture.
    connect(box, &QDialog::finished, this, [box, answered = std::move(answered)] {
        // Escape and the title bar's close count as No; a box ended from outside has no
        // button.
        QAbstractButton *clicked = box->clickedButton();
        answered(clicked ? std::optional<bool>(box->standardButton(clicked) == QMessageBox::Yes)
                         : std::nullopt);
    });
    box->open();
    holdWindowsWhileUp(box);
    return box;
}

} // namespace nuv::velk::gui
