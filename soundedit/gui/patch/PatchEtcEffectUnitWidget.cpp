/*
 * Shows the effect settings of a stage setting and keeps the caption of the DSP select button in
 * step with a hidden list. Callers set the index of that list, its change signal rewrites the
 * caption, and a click on the button is passed outward as a signal.
 */
#include "PatchEtcEffectUnitWidget.h"

#include "EditDataSelector.h"
#include "PsDataContainer.h"
#include "ui_PatchEtcEffectUnitWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::rula::gui::EditDataSelector;

namespace {
constexpr unsigned int ReverbTypeId = 128;
}

PatchEtcEffectUnitWidget::PatchEtcEffectUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchEtcEffectUnitWidget)
{
    ui->setupUi(this);
    ui->dspSetup->hide();
}

PatchEtcEffectUnitWidget::~PatchEtcEffectUnitWidget()
{
    delete ui;
}

PS::Category PatchEtcEffectUnitWidget::category() const
{
    return PS::PATCH;
}

void PatchEtcEffectUnitWidget::initialize()
{
    setupParts(ui->revType, ReverbTypeId, {}, 0);
    connect(psData(), &data::PsDataContainer::sent, this, &PatchEtcEffectUnitWidget::onSentPsData);
    // Both connections are matched by name at run time, so renaming a slot compiles but leaves it
    // unconnected. The new index is dropped and read again in the slot.
    connect(ui->dspSelect, SIGNAL(clicked()), this, SLOT(onDspSelectClicked()));
    connect(ui->dspSetup, SIGNAL(currentIndexChanged(int)), this,
            SLOT(updateDspSelectorButtonText()));
}

void PatchEtcEffectUnitWidget::onSentPsData(PS::Category, uint, nuv::lodge::sysex::BlockNumber,
                                            uint)
{ }

void PatchEtcEffectUnitWidget::setDspNumberWithoutSend(int number)
{
    // The counter is lowered just around the change, and the two steps must stay paired, or later
    // edits would run with the wrong count.
    --psData()->m_sendCounter;
    ui->dspSetup->setCurrentIndex(number);
    ++psData()->m_sendCounter;
}

void PatchEtcEffectUnitWidget::setDspLineWithoutSend(bool on)
{
    --psData()->m_sendCounter;
    ui->lineSelect->setOnOff(on);
    ++psData()->m_sendCounter;
}

void PatchEtcEffectUnitWidget::onDspSelectClicked()
{
    Q_EMIT dspSelectRequired();
}

void PatchEtcEffectUnitWidget::updateDspSelectorButtonText()
{
    const int index = ui->dspSetup->currentIndex();
    // No current item names no area: the button keeps what it shows.
    if (index < 0)
        return;
    if (index == 0) {
        ui->dspSelect->setText(QStringLiteral("ton"));
        return;
    }
    // Index 0 is taken, so user areas start at 1: index 3 asks for the caption of user area 2.
    const EditDataSelector::ButtonText text
            = EditDataSelector::getDataSelectorButtonText(PS::DSP, PS::User, index - 1);
    ui->dspSelect->setText(text.first + QLatin1Char('\n') + text.second);
}

} // namespace nuv::velk::gui
