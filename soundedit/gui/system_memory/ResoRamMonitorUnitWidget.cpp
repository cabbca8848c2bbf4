/*
 * Moves a run of values between the parameter named by dataParamId() and a one-column hex table.
 * Both button handlers go entry by entry from m_keyNum on, passing the entry number along with
 * KeyId, and stop with a caution when they reach dataSize(). Whether they finish, stop early or
 * refuse, they end in sendKey(), which stores the window's own key number in KeyId.
 */
#include "ResoRamMonitorUnitWidget.h"

#include "MemoryMonitorSupport.h"
#include "Styles.h"
#include "ui_ResoRamMonitorUnitWidget.h"

#include <QTableWidgetItem>

namespace nuv::velk::gui {

namespace PS = lodge::sysex::PS;
using namespace memoryaccess;

namespace {
constexpr int Digits = 5;
} // namespace

ResoRamMonitorUnitWidget::ResoRamMonitorUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_ui(new Ui::ResoRamMonitorUnitWidget)
{
    m_ui->setupUi(this);
}

ResoRamMonitorUnitWidget::~ResoRamMonitorUnitWidget()
{
    delete m_ui;
}

PS::Category ResoRamMonitorUnitWidget::category() const
{
    return PS::SYSTEM;
}

void ResoRamMonitorUnitWidget::initialize()
{
    // unitName() and dataSize() are pure virtual in this class, so this work cannot move to the
    // constructor, where the derived part does not exist yet.
    m_ui->groupBox->setTitle(unitName());
    m_ui->sizeEdit->setDisplayMode(1);
    m_ui->sizeEdit->setMaximum(100000);
    m_ui->tableWidget->setFont(lodge::gui::fixedWidthFont());
    m_ui->sizeEdit->setValue(1);
    // A kind with one entry has no run length to choose; the hidden box keeps the 1 set above,
    // which sizeValue() still returns.
    if (dataSize() == 1) {
        m_ui->sizeEdit->hide();
        m_ui->sizeLabel->hide();
    }
}

unsigned int ResoRamMonitorUnitWidget::sizeValue() const
{
    return unsigned(m_ui->sizeEdit->value());
}

void ResoRamMonitorUnitWidget::sendKey()
{
    store(psData(), KeyId, unsigned(m_keyNum));
}

unsigned int ResoRamMonitorUnitWidget::readDataFromKeyBoard(unsigned int offset, unsigned int key,
                                                            bool *ok)
{
    return readWord(psData(), KeyId, key + offset, dataParamId(), ok);
}

void ResoRamMonitorUnitWidget::writeDataToKeyBoard(unsigned int row)
{
    writeWord(psData(), KeyId, unsigned(m_keyNum) + row, dataParamId(),
              parseHex(m_ui->tableWidget->item(int(row), 0)->text()));
}

void ResoRamMonitorUnitWidget::on_readButton_clicked()
{
    const unsigned int count = sizeValue();
    const int key = m_keyNum;
    QTableWidget *table = m_ui->tableWidget;
    table->clear();
    table->setRowCount(int(count));
    table->setColumnCount(1);
    if (count > 0) {
        MemoryProgress progress(this);
        for (unsigned int u = 0; u < count; ++u) {
            const long long entry = key + (long long)(u);
            // With key 90, size 5 and 92 entries, rows 0 and 1 are filled, u = 2 gives entry 92,
            // and the table is cut to 92 - 90 = 2 rows. A negative difference is not passed on as
            // a row count.
            if (entry >= (long long)(dataSize())) {
                caution(this, tr("Do not read out-range data"));
                if (int(dataSize()) - key >= 0)
                    table->setRowCount(int(dataSize()) - key);
                break;
            }
            bool ok = false;
            const unsigned int value = readDataFromKeyBoard(u, unsigned(key), &ok);
            // The rows from here on have no item, as clear() removed the old ones, so a later
            // write that covers them is refused as deficient.
            if (!ok) {
                caution(this, tr("Data Get Error"));
                break;
            }
            table->setItem(int(u), 0, new QTableWidgetItem(hexText(value, Digits)));
            table->setVerticalHeaderItem(int(u),
                                         new QTableWidgetItem(hexText(unsigned(entry), Digits)));
            progress.report(double(u + 1) / count);
        }
    }
    sendKey();
}

void ResoRamMonitorUnitWidget::on_writeButton_clicked()
{
    const unsigned int count = sizeValue();
    const QTableWidget *table = m_ui->tableWidget;
    bool deficient = unsigned(table->rowCount()) < count;
    // Every row is checked before the first write, so a table with gaps changes nothing.
    for (int r = 0; !deficient && r < int(count); ++r)
        deficient = !table->item(r, 0);
    if (deficient) {
        caution(this, tr("Do not write Empty or Deficient Data"));
    } else {
        for (unsigned int row = 0; row < count; ++row) {
            // A table read at another key would run past the last entry from this one.
            if ((long long)(m_keyNum) + row >= (long long)(dataSize())) {
                caution(this, tr("Do not write out-range data"));
                break;
            }
            writeDataToKeyBoard(row);
        }
    }
    sendKey();
}

} // namespace nuv::velk::gui
