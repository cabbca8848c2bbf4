/*
 * Builds the page of four zone units and one keyboard strip, and passes enables and key ranges
 * between them. Calls that name a zone go through zoneUnit, the others loop over m_units in zone
 * order. initialize must run first: until then the unit list is empty and the keyboard null, so
 * these calls change nothing.
 */
#include "PatchZoneWidget.h"

#include "PatchZoneSynchronizer.h"
#include "PatchZoneUnitKeyWidget.h"
#include "PatchZoneUnitWidget.h"
#include "ui_PatchZoneWidget.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

PatchZoneWidget::PatchZoneWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchZoneWidget)
{
    ui->setupUi(this);
    // The form asks the keyboard's area for at least 100 and at most 87 pixels; the
    // maximum keeps the keyboard strip compact.
    QWidget *keyArea = ui->scrollArea_2;
    keyArea->setMinimumHeight(qMin(keyArea->minimumHeight(), keyArea->maximumHeight()));
}

PatchZoneWidget::~PatchZoneWidget()
{
    delete ui;
}

PS::Category PatchZoneWidget::category() const
{
    return PS::PATCH;
}

void PatchZoneWidget::initialize()
{
    // Set before the units are built, so it is already there while they initialise.
    setSynchronizer(new PatchZoneSynchronizer(psData(), this));

    auto *keyLayout = new QHBoxLayout;
    auto *keyboard = new PatchZoneUnitKeyWidget(this, 14, 55, 8, 35, KeyboadWidget::MidiNote128);
    initializeSubUnit(keyboard);
    keyLayout->addWidget(keyboard);
    ui->keyWidget->setLayout(keyLayout);
    m_keyboard = keyboard;

    auto *unitLayout = new QHBoxLayout;
    for (int zone = 0; zone < 4; ++zone) {
        auto *unit = new PatchZoneUnitWidget(zone, this);
        initializeSubUnit(unit);
        unitLayout->addWidget(unit);
        m_units.append(unit);
    }
    ui->zoneUnit->setLayout(unitLayout);

    ui->scrollArea->updateEventFilters();
    ui->scrollArea_2->updateEventFilters();
}

PatchZoneUnitWidget *PatchZoneWidget::zoneUnit(int zone) const
{
    return zone >= 0 && zone < m_units.size() ? m_units.at(zone) : nullptr;
}

void PatchZoneWidget::keyUpdate()
{
    if (m_keyboard) {
        // update() merely queues a paint, so the flag is up before that paint runs.
        m_keyboard->m_rangeReloadPending = true;
        m_keyboard->update();
    }
    ui->keyWidget->update();
}

void PatchZoneWidget::getZoneEnable(bool *out)
{
    // The caller's array needs room for four entries. Entries without a unit are left as they
    // were, so fill them beforehand.
    for (int i = 0; i < 4 && i < m_units.size(); ++i)
        out[i] = m_units.at(i)->getZoneEnable();
}

void PatchZoneWidget::getZoneKeyRange(int *low, int *high)
{
    for (int i = 0; i < 4 && i < m_units.size(); ++i)
        m_units.at(i)->getZoneKeyRange(&low[i], &high[i]);
}

void PatchZoneWidget::setZoneKeyRange(int *low, int *high)
{
    for (int i = 0; i < 4 && i < m_units.size(); ++i)
        m_units.at(i)->setZoneKeyRange(low[i], high[i]);
}

void PatchZoneWidget::setZoneKeyRangeWithNum(int low, int high, int zone)
{
    if (PatchZoneUnitWidget *unit = zoneUnit(zone))
        unit->setZoneKeyRange(low, high);
}

bool PatchZoneWidget::getPartResoReturnEnable(unsigned int part)
{
    PatchZoneUnitWidget *unit = zoneUnit(int(part));
    // A part without a unit gives false rather than an error.
    return unit && unit->isResonanceReturnVisible();
}

} // namespace nuv::velk::gui
