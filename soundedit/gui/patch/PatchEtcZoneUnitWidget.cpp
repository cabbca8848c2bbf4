/*
 * Edits the four zones of a stage setting, one row per zone, stacked in a container. The rows bind
 * their controls to the same parameter numbers and differ by the block, which is the zone number.
 * Writes pass through setPsDataValueFromParts, which keeps the key range ordered, while reads pass
 * through reloadWidget, which swaps in a default that depends on the zone for switches without a
 * stored value.
 */
#include "PatchEtcZoneUnitWidget.h"

#include "PsDataContainer.h"
#include "ui_PatchEtcZoneUnitWidget.h"

#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {
constexpr int ZoneCount = 4;
}

PatchEtcZoneUnitWidget::PatchEtcZoneUnitWidget(int zone, QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchEtcZoneUnitWidget)
    , m_zone(zone)
{
    ui->setupUi(this);
}

PatchEtcZoneUnitWidget::~PatchEtcZoneUnitWidget()
{
    delete ui;
}

PS::Category PatchEtcZoneUnitWidget::category() const
{
    return PS::PATCH;
}

void PatchEtcZoneUnitWidget::initialize()
{
    ui->zoneBase->setTitle(QStringLiteral("Zone ") + QString::number(m_zone + 1));
    // The title counts from 1 and the block from 0: the unit titled Zone 3 works on block {2}.
    const Block block {static_cast<unsigned short>(m_zone)};
    const QList<QPair<EditorPartsMixin *, unsigned int>> bindings {
            {ui->zoneEnable, 285},     {ui->keyRangeLow, 286},    {ui->keyRangeHigh, 287},
            {ui->bendRangeLow, 290},   {ui->bendRangeHigh, 291},  {ui->octaveShift, 292},
            {ui->transpose, 293},      {ui->knob1Enable, 294},    {ui->knob2Enable, 295},
            {ui->knob3Enable, 296},    {ui->knob4Enable, 297},    {ui->wheelEnable, 307},
            {ui->bendEnable, 306},     {ui->arpeggioEnable, 308},
    };
    for (const auto &b : bindings)
        setupParts(b.first, b.second, block, 0);
}

void PatchEtcZoneUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // A crossing request is not stored: the knob is set back to the other end, and the
    // change it then reports comes back here and is stored.
    if (parts == ui->keyRangeLow && value.toInt() > ui->keyRangeHigh->value()) {
        // With the high end at 60, a request of 64 sets the low knob to 60; that value is no
        // longer above the high end, so the second call falls through to the store.
        ui->keyRangeLow->setValue(ui->keyRangeHigh->value());
        return;
    }
    if (parts == ui->keyRangeHigh && value.toInt() < ui->keyRangeLow->value()) {
        ui->keyRangeHigh->setValue(ui->keyRangeLow->value());
        return;
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// The comparison is made on QWidget pointers through asWidget, as the same control seen as a mixin
// may have a different address.
bool PatchEtcZoneUnitWidget::isSwitch(EditorPartsMixin *parts) const
{
    const QList<QWidget *> switches {
            ui->zoneEnable,   ui->knob1Enable,  ui->knob2Enable, ui->knob3Enable,
            ui->knob4Enable,  ui->funcSwEnable, ui->sliderEnable, ui->wheelEnable,
            ui->bendEnable,   ui->pedalEnable,  ui->arpeggioEnable,
    };
    return switches.contains(parts->asWidget());
}

void PatchEtcZoneUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    // The container answers an unstored key with the attribute's default; the switches
    // show the zone's own default instead.
    if (psData() && isSwitch(parts)
        && !psData()->existData(getPsKeyFromParts(parts->asWidget()))) {
        parts->setValueFromString(getDefaultValueFromParts(parts));
        return;
    }
    EditorWidgetBase::reloadWidget(parts);
}

// For a switch, zone 0 answers 1 and zones 1 to 3 answer 0; other controls, or a unit without
// data, use the base default. The number is turned into text because reloadWidget hands it to the
// control as a string.
QString PatchEtcZoneUnitWidget::getDefaultValueFromParts(EditorPartsMixin *parts)
{
    if (!psData() || !isSwitch(parts))
        return EditorWidgetBase::getDefaultValueFromParts(parts);
    // Only the first zone plays and follows the controllers until told otherwise.
    const unsigned int value = m_zone == 0 ? 1 : 0;
    return psData()->psValueToString(PS::PATCH, getPsIdFromParts(parts->asWidget()), value,
                                     {static_cast<unsigned short>(m_zone)}, 0);
}

// Container.

PatchEtcZoneUnitContainerWidget::PatchEtcZoneUnitContainerWidget(QWidget *parent)
    : EditorWidgetBase(parent)
{ }

PS::Category PatchEtcZoneUnitContainerWidget::category() const
{
    return PS::PATCH;
}

void PatchEtcZoneUnitContainerWidget::initialize()
{
    auto *layout = new QVBoxLayout(this);
    for (int zone = 0; zone < ZoneCount; ++zone) {
        auto *unit = new PatchEtcZoneUnitWidget(zone, this);
        initializeSubUnit(unit);
        layout->addWidget(unit);
    }
}

} // namespace nuv::velk::gui
