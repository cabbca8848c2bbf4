/*
 * Edits the sixteen wave splits of a SPLIT set through four reusable columns and keeps their key
 * ranges free of gaps. The block selector gives the columns four consecutive splits, and each
 * column moves its widgets to its new block and reloads. When a key parameter changes in the
 * container, or the page reloads, updateKeySplit() rebuilds all sixteen ranges from the upper
 * keys, stores them and refreshes the columns and the key view. Its own writes raise the same
 * change signal, so a lock makes those nested calls return at once.
 */
#include "WaveSplitEditorWidget.h"

#include "EnvelopeContainerLink.h"
#include "KeySplitView.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "ui_WaveSplitEditorWidget.h"
#include "ui_WaveSplitUnitWidget.h"

#include <QHBoxLayout>
#include <QMutex>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

enum WaveSplitId : unsigned int {
    KeyLow = 29,
    KeyHigh = 30,
    WaveNumber = 31,
    GainOffset = 32,
    CutoffOffset = 33,
    AmpOffset = 34,
    KffEnvNumber = 35,
    TvfEnvNumber = 36,
    TvaEnvNumber = 37,
    WaveStartType = 38,
    WaveLoopType = 39,
};

constexpr int SplitCount = 16;
constexpr unsigned int TopKey = 127;

// Qt looks the slot up by this text, so the types have to be spelled as in the header's
// declaration; the PS alias used in this file would not match.
const char *const rangeSlot
        = SLOT(updateKeySplit(nuv::lodge::sysex::PS::Category,uint,nuv::lodge::sysex::BlockNumber,uint));

// Shared by every wave split editor: only stops an update re-entering through the change
// signals of its own writes.
QMutex &rangeUpdateLock()
{
    // Not recursive, which matters here: tryLock() also fails when the same thread already holds
    // the lock, and that is how a nested update is noticed.
    static QMutex lock;
    return lock;
}

EditorWidgetBase::Block splitBlock(int split)
{
    return {static_cast<unsigned short>(split)};
}

} // namespace

WaveSplitEditorWidget::WaveSplitEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_WaveSplitEditorWidget)
{
    ui->setupUi(this);
    setWindowTitle("WaveSplitEditor");
}

WaveSplitEditorWidget::~WaveSplitEditorWidget()
{
    delete ui;
}

void WaveSplitEditorWidget::initialize()
{
    data::PsItemStringTable::s_instance.assignPsList({PS::SPLIT, WaveNumber}, PS::WAVEPARAM);
    // Makes the first connection to the container set so far. Until m_initialized is true,
    // setPsDataWithoutReload() leaves the connection alone, so the slot is not connected twice.
    moveChangeConnection(this, rangeSlot, nullptr, psData());
    m_initialized = true;
    connect(ui->blockSelectComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(changeSplitNumbers(int)));

    auto *layout = new QHBoxLayout;
    for (int j = 0; j < 4; ++j) {
        auto *unit = new WaveSplitUnitWidget(j, this);
        initializeSubUnit(unit);
        layout->addWidget(unit);
        m_units.append(unit);
    }
    ui->unitFrame->setLayout(layout);
    if (psData())
        ui->psNameLabel->setText(psData()->psName());
    // Gives the columns their blocks at once, because the selector reports only later changes.
    changeSplitNumbers(ui->blockSelectComboBox->currentIndex());
}

// The connection is moved before the base class takes the new container, since psData() must still
// return the old one to be disconnected. The columns then get the same container.
void WaveSplitEditorWidget::setPsDataWithoutReload(data::PsDataContainer *container)
{
    if (m_initialized)
        moveChangeConnection(this, rangeSlot, psData(), container);
    EditorWidgetBase::setPsDataWithoutReload(container);
    for (WaveSplitUnitWidget *unit : m_units)
        unit->setPsDataWithoutReload(container);
}

// Loading the page also writes: updateKeySplit() stores corrected key ranges for all sixteen
// splits.
void WaveSplitEditorWidget::reload()
{
    EditorWidgetBase::reload();
    updateKeySplit();
}

// Entry 2 of the selector shows splits 8 to 11. A negative index, which a combo box reports when
// nothing is selected, counts as entry 0.
void WaveSplitEditorWidget::changeSplitNumbers(int baseNumber)
{
    if (baseNumber < 0)
        baseNumber = 0;
    for (int j = 0; j < m_units.size(); ++j)
        m_units[j]->setBlockNumber(4 * baseNumber + j);
}

// Filters the container's change signal down to the two key parameters, whichever split they
// belong to.
void WaveSplitEditorWidget::updateKeySplit(PS::Category, uint id, lodge::sysex::BlockNumber, uint)
{
    if (id == KeyLow || id == KeyHigh)
        updateKeySplit();
}

// Only the upper keys are input; the lower keys are derived from them, so a lower key stored
// elsewhere is overwritten here.
void WaveSplitEditorWidget::updateKeySplit()
{
    data::PsDataContainer *container = psData();
    // The container is tested first, so the lock is not taken without one. From here on, an early
    // return would have to unlock, or no later update would run.
    if (!container || !rangeUpdateLock().tryLock())
        return;
    const unsigned int maxKey = unsigned(PsGetParameterAttrib(PS::SPLIT, KeyHigh).maximum);
    QList<int> high;
    for (int i = 0; i < SplitCount; ++i)
        high.append(int(container->getDataAsUInt(KeyHigh, splitBlock(i), 0)));
    // Each upper key must lie above the one before, and the later split gives way: 60, 40, 72
    // becomes 60, 61, 72, with lower keys 0, 61 and 62.
    for (int j = 0; j + 1 < SplitCount; ++j)
        if (high[j + 1] <= high[j])
            high[j + 1] = high[j] + 1;
    // The last split always reaches the top key, whatever was stored for it.
    high[SplitCount - 1] = int(TopKey);
    for (int k = 0; k < SplitCount; ++k) {
        // The pushing above can run past the keyboard. If split 5 ends at 127, split 6 gets 128
        // for both keys, and qMin() brings the stored values back to the parameter's maximum.
        const unsigned int low = k == 0 ? 0u : unsigned(high[k - 1] + 1);
        container->setData(qMin(low, maxKey), KeyLow, splitBlock(k), 0, true);
        container->setData(qMin(unsigned(high[k]), maxKey), KeyHigh, splitBlock(k), 0, true);
    }
    for (WaveSplitUnitWidget *unit : m_units)
        unit->reloadKeyRange();
    ui->keySplitView->splitHighKeys = high;
    ui->keySplitView->repaint();
    // Released last, so that signals raised by the writes and by the reloading columns still find
    // the lock held.
    rangeUpdateLock().unlock();
}

WaveSplitUnitWidget::WaveSplitUnitWidget(int splitIndex, EditorWidgetBase *parentEditor)
    : EditorWidgetBase(parentEditor)
    , ui(new Ui_WaveSplitUnitWidget)
    , m_parentEditor(parentEditor)
    , m_splitIndex(splitIndex)
{
    ui->setupUi(this);
    ui->rootGroupBox->setTitle(QString("Split %1").arg(splitIndex));
}

WaveSplitUnitWidget::~WaveSplitUnitWidget()
{
    delete ui;
}

void WaveSplitUnitWidget::initialize()
{
    const Block block = splitBlock(m_splitIndex);
    setupParts(ui->waveNumber, WaveNumber, block, 0);
    // The number is stored in SPLIT but names an entry of WAVEPARAM, so the selector is given that
    // category.
    ui->waveNumber->category = PS::WAVEPARAM;
    // The target is a signal, not a slot: the column passes the request on to whoever is connected
    // to it.
    ui->waveNumber->connectSlot(this, SIGNAL(otherEditorRequired(int,QString)));

    const struct {
        SimpleFader *fader;
        unsigned int id;
        unsigned long long offset;
    } offsets[] = {{ui->freqOffset, GainOffset, 128},
                   {ui->cutoff, CutoffOffset, 64},
                   {ui->tvaOffset, AmpOffset, 128}};
    for (const auto &o : offsets) {
        setupParts(o.fader, o.id, block, 0);
        o.fader->setupByPsAttribute(PsGetParameterAttrib(PS::SPLIT, o.id));
        o.fader->setDisplayOffset(o.offset);
    }

    setupParts(ui->keyRangeHigh, KeyHigh, block, 0);
    setupParts(ui->waveStartType, WaveStartType, block, 0);
    setupParts(ui->waveLoopType, WaveLoopType, block, 0);
    setupParts(ui->kffEnvType, KffEnvNumber, block, 0);
    setupParts(ui->tvfEnvType, TvfEnvNumber, block, 0);
    setupParts(ui->tvaEnvType, TvaEnvNumber, block, 0);

    // Takes the parent's container once all parts are bound, so a column shows the same data as
    // the page around it.
    setPsData(m_parentEditor ? m_parentEditor->psData() : psData());

    const QString name = QString("WaveSplit %1").arg(m_splitIndex + 1);
    addContextMenuItem(QString("Copy %1 (except KeyRange)").arg(name),
                       SLOT(copyWaveSplitBlock()), this);
    addContextMenuItem(QString("Paste %1 (except KeyRange)").arg(name),
                       SLOT(pasteWaveSplitBlock()), this);
}

void WaveSplitUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void WaveSplitUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    // A split without a stored upper key first gets the fader's maximum, so the base class has a
    // value to show.
    if (parts->asWidget() == ui->keyRangeHigh && psData()) {
        const QString key = getPsKeyFromParts(ui->keyRangeHigh);
        if (!psData()->existData(key))
            psData()->setData(key, QString::number(ui->keyRangeHigh->maximum()));
    }
    EditorWidgetBase::reloadWidget(parts);
}

// Moves the column to another split. The index and the blocks of all parts change before reload(),
// which reads through them.
void WaveSplitUnitWidget::setBlockNumber(int blockNumber)
{
    ui->rootGroupBox->setTitle(QString("Split %1").arg(blockNumber + 1));
    m_splitIndex = blockNumber;
    for (EditorPartsMixin *p : partsList())
        p->setPsBlock(splitBlock(blockNumber));
    // The last split's upper key is fixed by updateKeySplit(), so editing it would have no lasting
    // effect.
    ui->keyRangeHigh->setEnabled(blockNumber != SplitCount - 1);
    reload();
}

void WaveSplitUnitWidget::reloadKeyRange()
{
    // The range update has stored and sent the key already: showing it writes nothing.
    reloadSpecificWidget(ui->keyRangeHigh);
}

void WaveSplitUnitWidget::copyWaveSplitBlock()
{
    // The (?!KEY_) part leaves both key parameters out of the copy, so pasting a split keeps the
    // ranges as they are.
    copyFromSelectedBlock(splitBlock(m_splitIndex), "SPLIT_WAVE_SPLITS_(?!KEY_)", "WaveSplitBlock");
}

void WaveSplitUnitWidget::pasteWaveSplitBlock()
{
    pasteToSelectedBlock(splitBlock(m_splitIndex), "WaveSplitBlock");
    reload();
}

} // namespace nuv::velk::gui
