/*
 * Runs a page that chooses a DSP algorithm and edits its parameters through a fixed set of units.
 * initialize() creates the units once, and choosing an algorithm only reassigns what each of them
 * shows. A changed algorithm in the data container comes back through onPsDataChanged() and writes
 * the new defaults, while reload() reassigns the units without writing any. ToneDspEditorWidget
 * reuses all of this by returning the tone's category and parameter ids.
 */
#include "DspEditorWidget.h"
#include "ui_DspEditorWidget.h"

#include "AbstractDspParameterUnitWidget.h"
#include "ui_AbstractDspParameterUnitWidget.h"
#include "DspParameterDelegate.h"
#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"

#include <QGridLayout>

namespace nuv::velk::gui {

using data::DspAlgorithm;
using data::DspParameter;
using data::PsDataContainer;
using data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr unsigned int TonePanningId = 75; // TONE_TONE_DYNAMIC_PANNING
constexpr unsigned int ToneTimbreTypeId = 1; // TONE_TONE_KEYON_TIMBRE_TYPE
const char *const ThroughName = "Through";
const char *const ClipboardKey = "Dsp";

template<typename Unit>
void layUnits(const QList<Unit *> &units, QWidget *base)
{
    // Four units to a row: unit 5 lands in row 1, column 1.
    auto *grid = new QGridLayout;
    for (int i = 0; i < units.size(); ++i)
        grid->addWidget(units.at(i), i / 4, i % 4);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(10);
    // A widget that already has a layout refuses another, so the old one goes first. Deleting a
    // layout leaves its widgets alive, and setLayout() makes the units children of the base.
    delete base->layout();
    base->setLayout(grid);
}

} // namespace

DspEditorWidget::DspEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_DspEditorWidget)
{
    ui->setupUi(this);
}

DspEditorWidget::~DspEditorWidget()
{
    delete ui;
}

PS::Category DspEditorWidget::category() const
{
    return PS::DSP;
}

DspParameterDelegate *DspEditorWidget::createDelegate() const
{
    return new DspParameterDelegate;
}

unsigned int DspEditorWidget::nameId() const
{
    return 1;
}

unsigned int DspEditorWidget::algorithmId() const
{
    return 2;
}

unsigned int DspEditorWidget::parameter7Id() const
{
    return 3;
}

unsigned int DspEditorWidget::parameter7Elems() const
{
    return 32;
}

unsigned int DspEditorWidget::parameter16Id() const
{
    return 4;
}

unsigned int DspEditorWidget::parameter16Elems() const
{
    return 16;
}

void DspEditorWidget::initialize()
{
    setupParts(ui->dspAlgorithm, algorithmId(), {}, 0);

    // The units are addressed by position from here on: list index, unit index and array element
    // are the same number.
    parameter7Units.clear();
    for (unsigned int i = 0; i < parameter7Elems(); ++i) {
        auto *unit = new DspParameter7UnitWidget(int(i), this);
        initializeSubUnit(unit);
        parameter7Units.append(unit);
    }
    setupParameter7UnitsLayout(0);

    parameter16Units.clear();
    for (unsigned int i = 0; i < parameter16Elems(); ++i) {
        auto *unit = new DspParameter16UnitWidget(int(i), this);
        initializeSubUnit(unit);
        parameter16Units.append(unit);
    }
    setupParameter16UnitsLayout(0);

    // The connection is made only here, so the container has to be set before this runs. The
    // overload is spelled out because the signal has more than one.
    if (psData())
        connect(psData(),
                qOverload<PS::Category, uint, nuv::lodge::sysex::BlockNumber, uint>(
                        &PsDataContainer::changed),
                this, &DspEditorWidget::onPsDataChanged);
}

void DspEditorWidget::reloadListItems_Substance()
{
    // The algorithms must be loaded first, since both the name list and the delegate below are
    // built from them.
    algorithmList.initialize();
    QStringList names;
    QList<unsigned int> ids;
    for (const DspAlgorithm &algorithm : algorithmList.algorithms) {
        names << algorithm.displayName;
        ids << unsigned(algorithm.id);
    }
    PsItemStringTable::s_instance.assign({category(), algorithmId()}, names, ids);

    DspParameterDelegate *delegate = createDelegate();
    delegate->initialize(&algorithmList);
    delegate->mode = 0;
    PsItemStringTable::s_instance.assignDelegate({category(), parameter7Id()}, delegate);
}

// The container yields the algorithm's name as text, and the lookup goes by that name, not by id.
// Callers must be ready for null.
const DspAlgorithm *DspEditorWidget::currentAlgorithm() const
{
    if (!psData())
        return nullptr;
    return algorithmList.searchByName(psData()->getData(algorithmId(), {}, 0));
}

void DspEditorWidget::assignDspParameterInfo(bool applyDefault)
{
    const DspAlgorithm *algorithm = currentAlgorithm();
    // Happens when the algorithm changes before initialize() or its name is not found; the units
    // then keep what they showed.
    if (parameter7Units.isEmpty() || !algorithm)
        return;
    // Surplus units get null and go blank: with 5 parameters, units 0 to 4 are filled and 5 to 31
    // show nothing.
    for (int j = 0; j < parameter7Units.size(); ++j)
        parameter7Units.at(j)->assignDspParameterInfo(
                j < algorithm->parameters.size() ? &algorithm->parameters.at(j) : nullptr,
                applyDefault);
    for (int k = 0; k < parameter16Units.size(); ++k)
        parameter16Units.at(k)->assignDspParameterInfo(
                k < algorithm->hiddenParameters.size() ? &algorithm->hiddenParameters.at(k)
                                                       : nullptr,
                applyDefault);
    setupParameter7UnitsLayout(0);
    setupParameter16UnitsLayout(0);
}

void DspEditorWidget::setupParameter7UnitsLayout(int)
{
    layUnits(parameter7Units, ui->parameter7Base);
}

void DspEditorWidget::setupParameter16UnitsLayout(int)
{
    layUnits(parameter16Units, ui->parameter16Base);
}

void DspEditorWidget::reload()
{
    // The units still have the ranges of the former algorithm, so they are held back while the
    // base class reloads the page itself.
    for (auto *unit : parameter7Units)
        unit->lockReload();
    for (auto *unit : parameter16Units)
        unit->lockReload();
    EditorWidgetBase::reload();
    for (auto *unit : parameter7Units)
        unit->unlockReload();
    for (auto *unit : parameter16Units)
        unit->unlockReload();

    // The lock spans just the reassignment, which passes false so that stored values are not
    // replaced by defaults.
    if (psData())
        psData()->lock();
    assignDspParameterInfo(false);
    if (psData())
        psData()->unlock();

    // Only now do ranges and items fit the algorithm, so the stored values can be shown.
    for (auto *unit : parameter7Units)
        unit->reload();
    for (auto *unit : parameter16Units)
        unit->reload();
}

void DspEditorWidget::onPsDataChanged(PS::Category category, uint id,
                                      nuv::lodge::sysex::BlockNumber, uint)
{
    // The pan and default writes below change the same container under other ids. Letting just the
    // algorithm id through keeps them from starting this again.
    if (category != this->category() || id != algorithmId())
        return;
    setDynamicPan();
    algorithmChanged();
}

void DspEditorWidget::algorithmChanged()
{
    // Up to 48 units may write a default between these calls, and the two must stay paired.
    lockUndoBuffer();
    assignDspParameterInfo(true);
    unlockUndoBuffer();
}

void DspEditorWidget::setDynamicPan()
{
    // Only a tone has this pan parameter, which the lower tone panel also binds to its dynamic pan
    // control. Through stores 0, and any other algorithm stores 1.
    if (category() != PS::TONE || !psData())
        return;
    const bool through = psData()->getData(algorithmId(), {}, 0) == QLatin1String(ThroughName);
    psData()->setData(through ? 0u : 1u, TonePanningId, {}, 0, true);
}

QList<EditorPartsMixin *> DspEditorWidget::getLinkagePartsListForUndo(EditorPartsMixin *parts)
{
    QList<EditorPartsMixin *> list = EditorWidgetBase::getLinkagePartsListForUndo(parts);
    // Changing the algorithm overwrites unit values with defaults, so undoing it has to involve
    // the units' controls too. For other controls the base class's list is enough.
    if (parts != ui->dspAlgorithm)
        return list;
    for (auto *unit : parameter7Units)
        list << unit->form()->fader << unit->form()->comboBox;
    for (auto *unit : parameter16Units)
        list << unit->form()->fader << unit->form()->comboBox;
    return list;
}

void DspEditorWidget::reloadAlgorithmList()
{
    bool ok = false;
    PsDataContainer::keyComm()->receiveParameter(PS::TONE, ToneTimbreTypeId, 0, 0, {}, PS::Work,
                                                 &ok);
    // If the timbre type could not be received, the present list stays as it is.
    if (ok)
        reloadAlgorithmList(0);
}

void DspEditorWidget::reloadAlgorithmList(uint)
{
    ui->dspAlgorithm->assignItemList(
            PsItemStringTable::s_instance.getList({category(), algorithmId()}));
    // A list without a current entry falls back to the first algorithm.
    if (ui->dspAlgorithm->currentIndex() < 0)
        ui->dspAlgorithm->setCurrentIndex(0);
}

QString DspEditorWidget::dspKeyPattern() const
{
    QString name = PS::PsUtility::idToString(category(), algorithmId());
    // Cuts nine characters without looking at them, so the id's name must end in ALGORITHM:
    // ABC_ALGORITHM becomes ABC_. The rest serves as the pattern for copying the DSP parameters.
    name.chop(int(qstrlen("ALGORITHM")));
    return name;
}

void DspEditorWidget::on_enableButton_clicked()
{
    if (ui->enableButton->isChecked()) {
        // The copy has to come before the switch to Through, because a new algorithm replaces the
        // parameter values with its defaults.
        copyFromSelectedBlock({}, dspKeyPattern(), ClipboardKey);
        ui->dspAlgorithm->setValueFromString(ThroughName);
        ui->dspAlgorithm->setEnabled(false);
    } else {
        ui->dspAlgorithm->setEnabled(true);
        // Brings back what was copied when the button was checked; the reload then fits the units
        // to the restored algorithm.
        pasteToSelectedBlock({}, ClipboardKey);
        reload();
    }
}

ToneDspEditorWidget::ToneDspEditorWidget(QWidget *parent)
    : DspEditorWidget(parent)
{ }

PS::Category ToneDspEditorWidget::category() const
{
    return PS::TONE;
}

DspParameterDelegate *ToneDspEditorWidget::createDelegate() const
{
    return new ToneDspParameterDelegate;
}

unsigned int ToneDspEditorWidget::nameId() const
{
    // The tone's ids 77 to 80 run in the same order as the DSP category's 1 to 4: name, algorithm,
    // 7-bit array, 16-bit array, each 76 higher.
    return 77;
}

unsigned int ToneDspEditorWidget::algorithmId() const
{
    return 78;
}

unsigned int ToneDspEditorWidget::parameter7Id() const
{
    return 79;
}

unsigned int ToneDspEditorWidget::parameter7Elems() const
{
    return 32;
}

unsigned int ToneDspEditorWidget::parameter16Id() const
{
    return 80;
}

unsigned int ToneDspEditorWidget::parameter16Elems() const
{
    return 16;
}

} // namespace nuv::velk::gui
