/*
 * Assembles the editing page of one stage setting from four sub widgets, each placed in its own
 * tab container of the form. The work happens in initialize: it creates the synchroniser first,
 * then builds and adopts the tabs, binds a hidden name field and titles the detachable windows.
 * Apart from that path, reloadListItems_Substance fills the shared item table for the list
 * parameters.
 */
#include "PatchEditorWidget.h"

#include "EditorPartsLineEdit.h"
#include "PatchCommonUnitWidget.h"
#include "PatchMasterEffectWidget.h"
#include "PatchSystemEffectWidget.h"
#include "PatchZoneSynchronizer.h"
#include "PatchZoneWidget.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "ui_PatchEditorWidget.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using data::PsItemStringTable;

namespace {

constexpr unsigned int NameId = 245;

// Both ends are included, so numbers(1, 48) gives 48 strings; a last below first gives an empty
// list.
QStringList numbers(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QString::number(i);
    return list;
}

} // namespace

PatchEditorWidget::PatchEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchEditorWidget)
{
    ui->setupUi(this);
}

PatchEditorWidget::~PatchEditorWidget()
{
    delete ui;
}

PS::Category PatchEditorWidget::category() const
{
    return PS::PATCH;
}

void PatchEditorWidget::initialize()
{
    // Part units adopted later join this one synchroniser; the zone page makes its own.
    m_partUnitSynchronizer = new PatchZoneSynchronizer(psData(), this);
    setSynchronizer(m_partUnitSynchronizer);

    ui->tabWidget->setMinimumSize(10, 10);
    initializeTabSystem();
    initializeTabMaster();
    initializeTabZone();
    initializeTabCommon();
    ui->tabWidget->setCurrentIndex(0);

    m_nameLineEdit = new DataNameLineEdit(this);
    setupParts(m_nameLineEdit, NameId, {}, 0);
    m_nameLineEdit->hide();

    for (int i = 0; i < ui->tabWidget->count(); ++i)
        ui->tabWidget->setDetachedWindowTitle(
                ui->tabWidget->getWidget(i),
                QStringLiteral("Stage Setting") + ui->tabWidget->tabText(i) + QStringLiteral("Tab"));
}

// The container must not have a layout yet, as Qt refuses a second one. Installing the layout
// makes the container the parent of the unit, so the unit is destroyed with the container although
// it was created as a child of the page.
void PatchEditorWidget::placeUnit(EditorWidgetBase *unit, QWidget *container)
{
    initializeSubUnit(unit);
    auto *layout = new QHBoxLayout;
    layout->addWidget(unit);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    container->setLayout(layout);
}

void PatchEditorWidget::initializeTabSystem()
{
    m_system = new PatchSystemEffectWidget(this);
    placeUnit(m_system, ui->system);
}

void PatchEditorWidget::initializeTabMaster()
{
    m_master = new PatchMasterEffectWidget(this);
    placeUnit(m_master, ui->master);
}

void PatchEditorWidget::initializeTabZone()
{
    m_zone = new PatchZoneWidget(this);
    placeUnit(m_zone, ui->zone);
}

void PatchEditorWidget::initializeTabCommon()
{
    m_common = new PatchCommonUnitWidget(this);
    placeUnit(m_common, ui->common);
}

void PatchEditorWidget::reloadListItems_Substance()
{
    PsItemStringTable &table = PsItemStringTable::s_instance;
    const QStringList notes = data::MidiNoteName::get();
    table.assign({PS::PATCH, 228}, numbers(0, 1999));
    // Both ends of a key range share one note list, so equal indexes mean the same note and the
    // two boxes can be compared by index.
    table.assign({PS::PATCH, 286}, notes);
    table.assign({PS::PATCH, 287}, notes);
    table.assign({PS::PATCH, 316}, numbers(0, 199));
    table.assign({PS::PATCH, 317}, numbers(0, 999));
    table.assign({PS::PATCH, 605}, numbers(1, 48));
    // Off takes position 0, which puts each number n at position n; in the list for 605 above, the
    // number 1 sits at position 0.
    table.assign({PS::PATCH, 606}, QStringList {QStringLiteral("Off")} + numbers(1, 48));
}

void PatchEditorWidget::setDetachedWindowVisibles(bool visible)
{
    ui->tabWidget->setDetachedWindowVisibles(visible);
    EditorWidgetBase::setDetachedWindowVisibles(visible);
}

void PatchEditorWidget::resetWidgetTabPosition()
{
    ui->tabWidget->setCurrentIndex(0);
}

} // namespace nuv::velk::gui
