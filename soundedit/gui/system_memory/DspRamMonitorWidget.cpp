/*
 * Hosts the RAM and FIR units in one window and turns a choice in the area selector into a start
 * and size for six of the RAM units. The list is built as Default, the twelve table areas, then
 * All, and changeAreaSelect() relies on exactly that order. It only fills in fields; the units do
 * their own reading and writing.
 */
#include "DspRamMonitorWidget.h"

#include "DspRamMonitorFirUnitWidget.h"
#include "DspRamMonitorRamUnitWidget.h"
#include "ui_DspRamMonitorWidget.h"

namespace nuv::velk::gui {

namespace PS = lodge::sysex::PS;

// The areas follow one another in each RAM.
const std::array<DspRamAreaInfo, 12> dspRamAreaTable {{
        {"mix", {{{0, 300}, {0, 7}, {0, 72}, {0, 36}, {64, 0}, {64, 0}}}},
        {"sys0", {{{300, 200}, {7, 26}, {72, 24}, {36, 32}, {64, 20}, {64, 20}}}},
        {"sys1", {{{500, 187}, {33, 37}, {96, 17}, {68, 20}, {84, 20}, {84, 42}}}},
        {"sys2", {{{687, 42}, {70, 2}, {113, 9}, {88, 4}, {126, 5}, {126, 5}}}},
        {"mas0", {{{729, 65}, {72, 4}, {122, 7}, {92, 14}, {131, 4}, {131, 4}}}},
        {"mas1", {{{794, 167}, {76, 6}, {129, 23}, {106, 10}, {135, 0}, {135, 0}}}},
        {"mas2", {{{961, 150}, {82, 0}, {152, 13}, {116, 14}, {135, 4}, {135, 4}}}},
        {"adc0", {{{1111, 160}, {82, 26}, {165, 14}, {130, 26}, {139, 0}, {139, 0}}}},
        {"ins0", {{{1271, 6}, {108, 0}, {179, 0}, {156, 4}, {139, 0}, {139, 0}}}},
        {"ins1", {{{1277, 350}, {108, 40}, {179, 30}, {160, 40}, {139, 42}, {139, 42}}}},
        {"ins2", {{{1627, 350}, {148, 40}, {209, 30}, {200, 40}, {181, 42}, {181, 42}}}},
        {"ins3", {{{1977, 6}, {188, 0}, {239, 0}, {240, 4}, {223, 0}, {223, 0}}}},
}};

DspRamMonitorWidget::DspRamMonitorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_ui(new Ui::DspRamMonitorWidget)
{
    m_ui->setupUi(this);
    // Connected by strings, so a changed slot name or signature shows up at run time, not when
    // compiling.
    connect(m_ui->areaSelect, SIGNAL(currentIndexChanged(int)), this,
            SLOT(changeAreaSelect(int)));
}

DspRamMonitorWidget::~DspRamMonitorWidget()
{
    delete m_ui;
}

PS::Category DspRamMonitorWidget::category() const
{
    return PS::SYSTEM;
}

void DspRamMonitorWidget::initialize()
{
    setWindowTitle(tr("Dsp Ram Monitor"));
    // The units are set up before the list is filled: the first item added to an empty combo box
    // becomes current and already triggers changeAreaSelect(0).
    for (EditorWidgetBase *unit : std::initializer_list<EditorWidgetBase *> {
                 m_ui->paRamUnitWidget, m_ui->pbRamUnitWidget, m_ui->wRamUnitWidget,
                 m_ui->dRamUnitWidget, m_ui->tRamUnitWidget, m_ui->mpRamUnitWidget,
                 m_ui->vaRamUnitWidget, m_ui->ins0UnitWidget, m_ui->ins1UnitWidget,
                 m_ui->ins2UnitWidget, m_ui->ins3UnitWidget})
        initializeSubUnit(unit);
    m_ui->areaSelect->addItem(tr("Default"));
    for (const DspRamAreaInfo &area : dspRamAreaTable)
        m_ui->areaSelect->addItem(QString::fromLatin1(area.name));
    // Must stay last, since its index is recognised as one past the final area.
    m_ui->areaSelect->addItem(tr("All"));
}

// Index 0 sets start and size to 0, 1 to 12 pick a table row, and 13 covers each RAM from 0 to its
// full size. Index 2 is sys0, so MPRAM gets start 300 and size 200, and DRAM 64 and 20. VARAM has
// no column in the table and keeps its fields.
void DspRamMonitorWidget::changeAreaSelect(int index)
{
    // In the area table's RAM order.
    const std::array<DspRamMonitorRamUnitWidget *, 6> units {
            {m_ui->mpRamUnitWidget, m_ui->paRamUnitWidget, m_ui->pbRamUnitWidget,
             m_ui->wRamUnitWidget, m_ui->dRamUnitWidget, m_ui->tRamUnitWidget}};
    const int areas = int(dspRamAreaTable.size());
    // A combo box reports -1 when nothing is selected.
    if (index < 0 || index > areas + 1)
        return;
    for (size_t i = 0; i < units.size(); ++i) {
        unsigned int start = 0;
        unsigned int size = 0;
        if (index == areas + 1) {
            size = units[i]->dataSize();
        } else if (index > 0) {
            // The selector is one ahead of the table because Default comes first.
            start = dspRamAreaTable[size_t(index - 1)].ranges[i][0];
            size = dspRamAreaTable[size_t(index - 1)].ranges[i][1];
        }
        units[i]->setAdrs(start);
        units[i]->setSize(size);
    }
}

} // namespace nuv::velk::gui
