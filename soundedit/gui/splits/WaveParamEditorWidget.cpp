/*
 * Edits the parameters of one wave, translating between stored numbers and the widgets that show
 * them. initialize() ties each widget to a parameter id; the two type selectors then move the
 * start or loop widgets to another block through changeBlock(). Most widgets use the base class
 * for loading and storing, but addresses, headers and pitch pass through the special branches of
 * reloadWidget() and setPsDataValueFromParts(), which are each other's inverse. A header or a
 * pitch is one stored number shared by two faders, so a change to either fader writes the number
 * built from both.
 */
#include "WaveParamEditorWidget.h"

#include "EditorPartsComboBox.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "SimpleFader.h"
#include "ui_WaveParamEditorWidget.h"

namespace nuv::velk::gui {

namespace {

// The values serve both as parameter ids and as indexes into the attribute table. The gaps 9 to 11
// and 17 to 19 are used too: initialize() reaches them by adding 1 to 3 to StartPreAmp and
// LoopPreAmp.
enum WaveParamId : unsigned int {
    SamplingRate = 0,
    PitchKeyCent = 1,
    LoopTuneLevel = 2,
    LoopTuneRate = 3,
    WaveFormat = 4,
    Normalization = 5,
    OriginalKey = 6,
    StartPoint = 7,
    StartPreAmp = 8,
    StartHeader = 12,
    LoopTop = 13,
    LoopPoint = 14,
    LoopEnd = 15,
    LoopPreAmp = 16,
    LoopHeader = 20,
};

// The largest high part whose value times 256 plus the low byte still fits 32 bits.
constexpr unsigned long long HeaderHighMax = 0xFFFFFF;

// Built on the first call and shared by all editors of this kind, so loading and storing use the
// same conversion.
const data::PsDataConverter::PitchKeyCent &pitchConverter()
{
    static const data::PsDataConverter::PitchKeyCent converter;
    return converter;
}

// A stored text as an unsigned number; anything else counts as 0.
unsigned long long storedNumber(const QString &text)
{
    bool ok = false;
    const unsigned long long v = text.toULongLong(&ok);
    return ok ? v : 0;
}

// Compares widget pointers, because a part is handed around as its mixin and not as the widget
// itself. A null part matches nothing.
bool isPart(EditorPartsMixin *parts, QWidget *widget)
{
    return parts && parts->asWidget() == widget;
}

} // namespace

WaveParamEditorWidget::WaveParamEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_WaveParamEditorWidget)
{
    ui->setupUi(this);
    // Connected after setupUi(), so index changes made while the form is being built do not reach
    // the slots. initialize() calls both slots itself to make up for that.
    connect(ui->startTypeWidget, SIGNAL(currentIndexChanged(int)), this,
            SLOT(changeStartBlock(int)));
    connect(ui->loopTypeWidget, SIGNAL(currentIndexChanged(int)), this,
            SLOT(changeLoopBlock(int)));
}

WaveParamEditorWidget::~WaveParamEditorWidget()
{
    delete ui;
}

// The widgets that follow the start type selector. A new widget for a per-block start value has to
// be added here, or it stays on its old block when the selector changes.
QList<EditorPartsMixin *> WaveParamEditorWidget::startParts() const
{
    return {ui->startAddressWidget,     ui->startInitBaseAmpWidget,
            ui->startInitHeaderDecWidget, ui->startInitHeaderWidget,
            ui->startInitNextAmpWidget, ui->startInitNexttoNextAmpWidget,
            ui->startInitPreAmpWidget};
}

// The widgets that follow the loop type selector, including the two loop tune values, which belong
// to the loop block and not to the common ones.
QList<EditorPartsMixin *> WaveParamEditorWidget::loopParts() const
{
    return {ui->loopTuneCoarseFineWidget, ui->loopTuneRateWidget,     ui->loopTopWidget,
            ui->loopPointWidget,          ui->loopEndWidget,          ui->loopInitBaseAmpWidget,
            ui->loopInitHeaderDecWidget,  ui->loopInitHeaderWidget,   ui->loopInitNextAmpWidget,
            ui->loopInitNexttoNextAmpWidget, ui->loopInitPreAmpWidget};
}

void WaveParamEditorWidget::initialize()
{
    const auto &table = ::PsWaveParamParameterAttribTable;
    auto bind = [this, &table](SimpleFader *fader, unsigned int id) {
        setupParts(fader, id, {}, 0);
        fader->setupByPsAttribute(table[id]);
    };
    // Both faders are bound to the same id. The ranges are set after bind(), because bind()
    // applies the attribute of the whole number, which fits neither half.
    auto bindHeader = [this, &bind](SimpleFader *high, SimpleFader *low, unsigned int id) {
        bind(high, id);
        high->setMinMax(0, HeaderHighMax);
        bind(low, id);
        low->setMinMax(0, 255);
        low->setDisplayMode(1);
    };

    bind(ui->samplingRateWidget, SamplingRate);
    setupParts(ui->waveFormatWidget, WaveFormat, {}, 0);
    bind(ui->normalizationWidget, Normalization);

    // Faders hold unsigned values, so signed pitch parts are moved up to start at 0. If coarse ran
    // from -8 to 7, the fader would run from 0 to 15 with offset and start value 8, which stands
    // for coarse 0.
    const auto &pitch = pitchConverter();
    const int coarseMin = pitch.coarseMin();
    const unsigned long long fineSpan = 1ull << pitch.fineBits();
    setupParts(ui->coarseWidget, PitchKeyCent, {}, 0);
    ui->coarseWidget->setMinMax(0, (unsigned long long)(pitch.coarseMax() - coarseMin));
    ui->coarseWidget->setDisplayOffset((unsigned long long)(-coarseMin));
    ui->coarseWidget->setValue((unsigned long long)(-coarseMin));
    setupParts(ui->fineWidget, PitchKeyCent, {}, 0);
    // The fine fader spans twice fineSpan, centred on it: with 10 fine bits it runs from 0 to 2047
    // and starts at 1024.
    ui->fineWidget->setMinMax(0, 2 * fineSpan - 1);
    ui->fineWidget->setDisplayOffset(fineSpan);
    ui->fineWidget->setValue(fineSpan);

    bind(ui->originalKeyWidget, OriginalKey);
    bind(ui->startAddressWidget, StartPoint);
    bind(ui->loopTuneCoarseFineWidget, LoopTuneLevel);
    bind(ui->loopTuneRateWidget, LoopTuneRate);
    bind(ui->loopTopWidget, LoopTop);
    bind(ui->loopPointWidget, LoopPoint);
    bind(ui->loopEndWidget, LoopEnd);
    // The list order is the id order: entry i is bound to StartPreAmp + i, so pre, base, next and
    // next-to-next get 8, 9, 10 and 11. Reordering the list would swap the stored values.
    const QList<SimpleFader *> startAmps {ui->startInitPreAmpWidget, ui->startInitBaseAmpWidget,
                                          ui->startInitNextAmpWidget,
                                          ui->startInitNexttoNextAmpWidget};
    for (int i = 0; i < startAmps.size(); ++i)
        bind(startAmps[i], StartPreAmp + unsigned(i));
    bindHeader(ui->startInitHeaderWidget, ui->startInitHeaderDecWidget, StartHeader);
    const QList<SimpleFader *> loopAmps {ui->loopInitPreAmpWidget, ui->loopInitBaseAmpWidget,
                                         ui->loopInitNextAmpWidget,
                                         ui->loopInitNexttoNextAmpWidget};
    for (int i = 0; i < loopAmps.size(); ++i)
        bind(loopAmps[i], LoopPreAmp + unsigned(i));
    bindHeader(ui->loopInitHeaderWidget, ui->loopInitHeaderDecWidget, LoopHeader);

    // The widgets were set up with an empty block. These calls give them the block the selectors
    // show, and must come after all of them are bound.
    changeStartBlock(ui->startTypeWidget->currentIndex());
    changeLoopBlock(ui->loopTypeWidget->currentIndex());

    addCopyPasteMenuItem(this, "All WaveParam", ".+");
    // This pattern wants the bar as the very first character, while the start and loop patterns
    // below accept text in front of it.
    addCopyPasteMenuItem(ui->commonGroupBox, "Common Group", "^\\|[A-Z]");
    addCopyPasteMenuItem(ui->startGroupBox, "All Start Block", "\\|WAVEPARAM_START_POINTS_");
    addCopyPasteMenuItem(ui->loopGroupBox, "All Loop Block", "\\|WAVEPARAM_LOOP_");
    addContextMenuItem("Copy Current Start Block", SLOT(copyCurrentStartBlock()),
                       ui->startGroupBox);
    addContextMenuItem("Paste Current Start Block", SLOT(pasteCurrentStartBlock()),
                       ui->startGroupBox);
    addContextMenuItem("Copy Current Loop Block", SLOT(copyCurrentLoopBlock()), ui->loopGroupBox);
    addContextMenuItem("Paste Current Loop Block", SLOT(pasteCurrentLoopBlock()),
                       ui->loopGroupBox);
}

// Points a group of widgets at another block and shows that block's values. All widgets are moved
// before the first reload, so the two halves of a header are on the same block by the time either
// is loaded.
void WaveParamEditorWidget::changeBlock(const QList<EditorPartsMixin *> &group, int index)
{
    const QVariantList block {static_cast<unsigned int>(index)};
    for (EditorPartsMixin *parts : group)
        parts->asWidget()->setProperty("PSBLOCK", block);
    // Locked, the reloaded values are not written back: a block change only changes the view.
    data::PsDataContainer *container = psData();
    if (container)
        container->lock();
    for (EditorPartsMixin *parts : group)
        reloadWidget(parts);
    if (container)
        container->unlock();
}

void WaveParamEditorWidget::changeLoopBlock(int index)
{
    changeBlock(loopParts(), index);
}

void WaveParamEditorWidget::changeStartBlock(int index)
{
    changeBlock(startParts(), index);
}

// Loads one widget from the container. Without a container, or for a widget that needs no
// conversion, the base class does the work.
void WaveParamEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    const bool own = isPart(parts, ui->startAddressWidget) || isPart(parts, ui->loopEndWidget)
            || isPart(parts, ui->loopTopWidget) || isPart(parts, ui->startInitHeaderWidget)
            || isPart(parts, ui->loopInitHeaderWidget)
            || isPart(parts, ui->startInitHeaderDecWidget)
            || isPart(parts, ui->loopInitHeaderDecWidget) || isPart(parts, ui->coarseWidget)
            || isPart(parts, ui->fineWidget);
    if (!own || !psData()) {
        EditorWidgetBase::reloadWidget(parts);
        return;
    }
    // Kept in 64 bits for the header split; the address and pitch branches use the lower 32 bits
    // in v32.
    const unsigned long long v = storedNumber(parts->getPsData(psData()));
    const unsigned int v32 = static_cast<unsigned int>(v);
    if (isPart(parts, ui->startAddressWidget) || isPart(parts, ui->loopEndWidget)) {
        parts->setValueFromString(QString::number(v32));
    } else if (isPart(parts, ui->loopTopWidget)) {
        ui->loopTopWidget->setValue(v32);
    } else if (isPart(parts, ui->startInitHeaderWidget) || isPart(parts, ui->loopInitHeaderWidget)) {
        // A header of 74565 (0x12345) gives 291 (0x123) here and 69 (0x45) in the low byte branch
        // below.
        parts->setValueFromString(QString::number(static_cast<unsigned int>(v >> 8)));
    } else if (isPart(parts, ui->startInitHeaderDecWidget)
               || isPart(parts, ui->loopInitHeaderDecWidget)) {
        parts->setValueFromString(QString::number(v & 0xFF));
    } else {
        // One stored number holds both pitch parts, so reloading either fader sets both of them.
        unsigned long long coarse = 0;
        unsigned long long fine = 0;
        pitchConverter().psToSimpleFader(v32, &coarse, &fine);
        ui->coarseWidget->setValue(coarse);
        ui->fineWidget->setValue(fine);
    }
}

// Stores what the user changed, undoing the conversions of reloadWidget(). The header, pitch and
// loop top branches ignore the value argument and read the faders, so the faders must already hold
// the new value when this is called.
void WaveParamEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    data::PsDataContainer *container = psData();
    if (!container) {
        EditorWidgetBase::setPsDataValueFromParts(parts, value);
        return;
    }
    // Joins the halves again: 291 * 256 + 69 = 74565. Writing through the high fader is enough,
    // since both halves have the same id and are always moved to a new block together.
    auto header = [container](SimpleFader *high, SimpleFader *low) {
        const unsigned long long joined = high->value() * 256 + low->value();
        high->setValueToPsData(container, QString::number(joined));
    };
    if (parts == ui->startAddressWidget || parts == ui->loopEndWidget) {
        EditorPartsMixin::fromObject(parts)->setValueToPsData(container, value);
    } else if (parts == ui->loopTopWidget) {
        ui->loopTopWidget->setValueToPsData(container, QString::number(ui->loopTopWidget->value()));
    } else if (parts == ui->startInitHeaderWidget || parts == ui->startInitHeaderDecWidget) {
        header(ui->startInitHeaderWidget, ui->startInitHeaderDecWidget);
    } else if (parts == ui->loopInitHeaderWidget || parts == ui->loopInitHeaderDecWidget) {
        header(ui->loopInitHeaderWidget, ui->loopInitHeaderDecWidget);
    } else if (parts == ui->coarseWidget || parts == ui->fineWidget) {
        // The coarse fader does the writing for the pair, as both are bound to PitchKeyCent.
        const unsigned int ps = pitchConverter().simpleFaderToPs(ui->coarseWidget->value(),
                                                                 ui->fineWidget->value());
        ui->coarseWidget->setValueToPsData(container, QString::number(ps));
    } else {
        EditorWidgetBase::setPsDataValueFromParts(parts, value);
    }
}

// Decides by the text shown in the format selector, matched whole and with case. Changing the
// wording of those two entries changes the result, so the list here has to follow.
bool WaveParamEditorWidget::addressBitShiftRequired() const
{
    static const QStringList shifted {"PCM", "PCM Reverse"};
    return shifted.contains(ui->waveFormatWidget->currentText(), Qt::CaseSensitive);
}

// The block comes from the selector at the moment of the copy. The last argument is the same tag
// that the matching paste passes, which keeps start and loop copies apart.
void WaveParamEditorWidget::copyCurrentStartBlock()
{
    copyFromSelectedBlock({static_cast<unsigned short>(ui->startTypeWidget->currentIndex())},
                          "WAVEPARAM_START_", "Start");
}

void WaveParamEditorWidget::pasteCurrentStartBlock()
{
    pasteToSelectedBlock({static_cast<unsigned short>(ui->startTypeWidget->currentIndex())},
                         "Start");
    // Pasting changes the stored data, so the page is loaded again to show it.
    reload();
}

void WaveParamEditorWidget::copyCurrentLoopBlock()
{
    copyFromSelectedBlock({static_cast<unsigned short>(ui->loopTypeWidget->currentIndex())},
                          "WAVEPARAM_LOOP_", "Loop");
}

void WaveParamEditorWidget::pasteCurrentLoopBlock()
{
    pasteToSelectedBlock({static_cast<unsigned short>(ui->loopTypeWidget->currentIndex())}, "Loop");
    reload();
}

} // namespace nuv::velk::gui
