/*
 * Edits one part of a stage setting and shows it as a numbered zone. Edits from the controls pass
 * through setPsDataValueFromParts, which keeps the low key strictly below the high key, while
 * changes from outside come in through the WithoutSend methods. The owning page supplies the
 * synchroniser, so its initialize has to run before this one for the sync button to appear. Copy
 * and paste use one clipboard key for all parts, so a copied part can be pasted into another.
 */
#include "PatchPartUnitWidget.h"

#include "PartsSyncButton.h"
#include "PartsSynchronizer.h"
#include "PatchEditorWidget.h"
#include "PsDataContainer.h"
#include "Styles.h"
#include "ui_PatchPartUnitWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {
constexpr int ToneCategory = PS::TONE;
const QString PartPattern = QStringLiteral("PATCH_PART_");
const QString PartClipboardKey = QStringLiteral("Part");
} // namespace

PatchPartUnitWidget::PatchPartUnitWidget(int part, PatchEditorWidget *owner)
    : EditorWidgetBase(owner)
    , ui(new Ui_PatchPartUnitWidget)
    , m_owner(owner)
    , m_part(part)
{
    ui->setupUi(this);
    ui->toneSelect->hide();
    QFont font = lodge::gui::fixedWidthFont();
    ui->keyRangeLow->setWidgetFont(font);
    ui->keyRangeHigh->setWidgetFont(font);
}

PatchPartUnitWidget::~PatchPartUnitWidget()
{
    delete ui;
}

PS::Category PatchPartUnitWidget::category() const
{
    return PS::PATCH;
}

void PatchPartUnitWidget::initialize()
{
    // The fine tune keeps its attribute's range (0..1023 around 512) and the plain read
    // and write paths: the cent converter answers 0 both ways.
    const QList<QPair<EditorPartsMixin *, unsigned int>> bindings {
            {ui->fineTune, 229},      {ui->zoneEnable, 285},    {ui->tone, 228},
            {ui->chorusSend, 237},    {ui->reverbSend, 238},    {ui->pan, 236},
            {ui->keyRangeLow, 286},   {ui->keyRangeHigh, 287},  {ui->bendRangeLow, 290},
            {ui->bendRangeHigh, 291}, {ui->octaveShift, 292},   {ui->transpose, 293},
            {ui->knob1Enable, 294},   {ui->knob2Enable, 295},   {ui->knob3Enable, 296},
            {ui->knob4Enable, 297},   {ui->phraseEnable, 309},  {ui->wheelEnable, 307},
            {ui->bendEnable, 306},    {ui->arpeggioEnable, 308}, {ui->volume, 234},
    };
    for (const auto &b : bindings)
        setupParts(b.first, b.second, block(), 0);

    ui->tone->category = ToneCategory;
    ui->tone->connectSlot(this, SIGNAL(otherEditorRequired(int, QString)));

    const QString title = QStringLiteral("Zone %1").arg(m_part + 1);
    ui->partGroupBox->setTitle(title);

    // The owning page's synchroniser is the one this unit was given on adoption, so the
    // edit road finds the group registered here.
    PartsSynchronizer *sync = m_owner ? m_owner->partUnitSynchronizer() : nullptr;
    if (sync) {
        // The button and the registered controls are tied by the same group name, the part number
        // from 0: the unit titled Zone 2 uses group 1.
        const QString group = QString::number(m_part);
        m_syncButton = new PartsSyncButton(sync, group, this);
        sync->syncControllers.append(m_syncButton);
        ui->syncButtonBase->layout()->addWidget(m_syncButton);
        sync->registerPartsList(partsList(), group, true);
    }

    addContextMenuItem(QStringLiteral("Copy ") + title, SLOT(copyCurrentPart()), this);
    addContextMenuItem(QStringLiteral("Paste ") + title, SLOT(pasteCurrentPart()), this);
}

void PatchPartUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    if (parts == ui->keyRangeLow || parts == ui->keyRangeHigh) {
        auto *edited = static_cast<EditorPartsComboBox *>(parts);
        const int low = ui->keyRangeLow->currentIndex();
        const int high = ui->keyRangeHigh->currentIndex();
        // Equal ends count as crossed, so the smallest range spans two neighbouring notes.
        if (high <= low) {
            // A pair stored out of order could be pushed off the note list; it is shown
            // as stored instead.
            const int target = edited == ui->keyRangeLow ? high - 1 : low + 1;
            // The target is the nearest note that restores the order: with the high end at 60, a
            // low request of 64 gives 59. With the high end at 0 it gives -1, and with the low end
            // on the last note the high end would need one past the list; neither note exists, so
            // both boxes go back to the stored pair.
            if (target < 0 || target >= edited->count()) {
                reloadSpecificWidget(static_cast<EditorPartsMixin *>(ui->keyRangeLow));
                reloadSpecificWidget(static_cast<EditorPartsMixin *>(ui->keyRangeHigh));
                return;
            }
            // The moved box asks again with its new note, and that one is stored.
            EditorPartsComboBox::modifyLowHighRelation(edited, ui->keyRangeLow, ui->keyRangeHigh,
                                                       false);
            return;
        }
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void PatchPartUnitWidget::setSyncButtonState(bool on)
{
    // The button is made only when the owner had a synchroniser.
    if (m_syncButton)
        m_syncButton->setOnOff(on);
}

void PatchPartUnitWidget::setPart1DspLineWithoutSend(bool on)
{
    if (m_part != 0 || !psData())
        return;
    // The counter is lowered just for this change and restored right after, so both steps must
    // stay paired.
    --psData()->m_sendCounter;
    ui->dsp->setOnOff(on);
    ++psData()->m_sendCounter;
}

void PatchPartUnitWidget::setPart1234DataWithoutSend(uint part, uint psId, QString value)
{
    // A unit ignores calls for other parts, so the same change can be handed to several units.
    if (int(part) != m_part || !psData())
        return;
    EditorPartsMixin *control = nullptr;
    // The numbers must match those bound in initialize; an id outside this list returns before
    // anything is stored.
    switch (psId) {
    case 228: control = ui->tone; break;
    case 229: control = ui->fineTune; break;
    case 234: control = ui->volume; break;
    case 236: control = ui->pan; break;
    case 237: control = ui->chorusSend; break;
    case 238: control = ui->reverbSend; break;
    default: return;
    }
    // Stored first, since the reload below shows the stored value.
    psData()->setData(value, psId, block(), 0, false);
    // Locked meanwhile, so the control's own change notice does not store and send again.
    reloadSpecificWidget(control);
}

void PatchPartUnitWidget::copyCurrentPart()
{
    copyFromSelectedBlock(block(), PartPattern, PartClipboardKey);
}

void PatchPartUnitWidget::pasteCurrentPart()
{
    pasteToSelectedBlock(block(), PartClipboardKey);
    // Pasting changes the stored data, so the controls are reloaded to show it.
    reload();
}

} // namespace nuv::velk::gui
