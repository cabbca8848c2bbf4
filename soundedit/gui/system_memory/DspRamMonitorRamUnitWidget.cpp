/*
 * Moves words between a table widget and one DSP RAM. A read walks from the start address, puts
 * each word into the cells as hexadecimal text and its address into the row label; a write parses
 * both texts again, so the table itself is the only store between the two. VARAM takes its own
 * path, with three columns and two 16-bit halves per word. Reads are stopped at the end of the RAM
 * by inRange(), and writes are refused by deficient() unless the requested rows are complete.
 */
#include "DspRamMonitorRamUnitWidget.h"

#include "FileReplacement.h"
#include "MemoryMonitorSupport.h"
#include "Settings.h"
#include "Styles.h"
#include "ui_DspRamMonitorRamUnitWidget.h"

#include <QDir>
#include <QHeaderView>
#include <QTableWidgetItem>
#include <QTextStream>

namespace nuv::velk::gui {

namespace PS = lodge::sysex::PS;
using namespace memoryaccess;

namespace {
// Far beyond the largest RAM, 2048 words, so this limit does not keep a run inside the memory;
// inRange() does that.
constexpr unsigned long long FaderMaximum = 100000;
} // namespace

DspRamMonitorRamUnitWidget::DspRamMonitorRamUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_ui(new Ui::DspRamMonitorRamUnitWidget)
{
    m_ui->setupUi(this);
}

DspRamMonitorRamUnitWidget::~DspRamMonitorRamUnitWidget()
{
    delete m_ui;
}

PS::Category DspRamMonitorRamUnitWidget::category() const
{
    return PS::SYSTEM;
}

// Uses the virtual answers of the concrete kind, so it has to run after construction. PRAM A, for
// instance, gets the title "PRAM A -- 20x256".
void DspRamMonitorRamUnitWidget::initialize()
{
    m_ui->groupBox->setTitle(QStringLiteral("%1 -- %2x%3")
                                     .arg(ramName())
                                     .arg(dataBitWidth())
                                     .arg(dataSize()));
    // The slot behind this button has an empty body.
    m_ui->readAllButton->hide();
    for (SimpleFader *fader : {m_ui->adrsEdit, m_ui->sizeEdit}) {
        fader->setDisplayMode(1);
        fader->setMaximum(FaderMaximum);
    }
    m_ui->tableWidget->setFont(lodge::gui::fixedWidthFont());
}

void DspRamMonitorRamUnitWidget::setAdrs(unsigned int address)
{
    m_ui->adrsEdit->setValue(address);
}

void DspRamMonitorRamUnitWidget::setSize(unsigned int size)
{
    m_ui->sizeEdit->setValue(size);
}

unsigned int DspRamMonitorRamUnitWidget::adrs() const
{
    return unsigned(m_ui->adrsEdit->value());
}

unsigned int DspRamMonitorRamUnitWidget::size() const
{
    return unsigned(m_ui->sizeEdit->value());
}

unsigned int DspRamMonitorRamUnitWidget::readDataFromKeyBoard(unsigned int offset,
                                                              unsigned int start, bool *ok)
{
    return readWord(psData(), adrsParamId(), start + offset, dataParamId(), ok);
}

// Selects the address once and asks for both halves, high first. A half that does not arrive is
// left out, so a list shorter than two means failure and its positions can no longer be relied on.
QList<unsigned int> DspRamMonitorRamUnitWidget::readVADataFromKeyBoard(unsigned int offset,
                                                                       unsigned int start)
{
    QList<unsigned int> halves;
    select(psData(), adrsParamId(), start + offset);
    for (unsigned int id : {dataHParamId(), dataLParamId()}) {
        bool ok = false;
        const unsigned int value = request(id, &ok);
        if (ok)
            halves << value;
    }
    return halves;
}

// The address comes from the row label, not from the start field, so editing that field after a
// read does not redirect the write. The label and cell are used without a null check; deficient(1)
// has to pass first.
void DspRamMonitorRamUnitWidget::writeDataToKeyBoard(unsigned int row)
{
    QTableWidget *table = m_ui->tableWidget;
    const int r = int(row);
    writeWord(psData(), adrsParamId(), parseHex(table->verticalHeaderItem(r)->text()),
              dataParamId(), parseHex(table->item(r, 0)->text()));
}

// Needs a label and three cells in the row, which deficient(3) establishes.
void DspRamMonitorRamUnitWidget::writeVADataToKeyBoard(unsigned int row)
{
    QTableWidget *table = m_ui->tableWidget;
    const int r = int(row);
    const unsigned int mode = parseHex(table->item(r, 0)->text());
    const unsigned int rate = parseHex(table->item(r, 1)->text());
    const unsigned int target = parseHex(table->item(r, 2)->text());
    // Mode takes bits 14 and 15, rate bits 4 to 13, and the top four bits of the target bits 0 to
    // 3. Mode 2, rate 01F and target 12345 give 81F1 here and 2345 in the low half. The fields
    // keep to their own bits up to mode 3, rate 3FF and target FFFFF.
    const unsigned int high = (mode * 16384u + rate * 16u + target / 65536u) & 0xFFFFu;
    const unsigned int low = target % 65536u;
    select(psData(), adrsParamId(), parseHex(table->verticalHeaderItem(r)->text()));
    // The halves go where the read takes them from, so a word read and written back
    // unchanged stays what it was.
    store(psData(), dataHParamId(), high);
    store(psData(), dataLParamId(), low);
}

// Checked before each word. With 256 words, a start of 250 and a count of 10, row 6 fails and the
// table shrinks to the 6 rows already read; a write is then refused until the size field is
// lowered to 6.
bool DspRamMonitorRamUnitWidget::inRange(unsigned int start, unsigned int i)
{
    if (start + i < dataSize())
        return true;
    caution(this, tr("Do not read out-range data"));
    // The subtraction is unsigned and would wrap for a start beyond the end.
    if (start <= dataSize())
        m_ui->tableWidget->setRowCount(int(dataSize() - start));
    return false;
}

// The label doubles as the write address, so its text must stay something parseHex() accepts.
void DspRamMonitorRamUnitWidget::setRowLabel(int row, unsigned int address)
{
    m_ui->tableWidget->setVerticalHeaderItem(
            row, new QTableWidgetItem(hexText(address, labelDigits(dataSize()))));
}

void DspRamMonitorRamUnitWidget::on_readButton_clicked()
{
    if (isVaRam()) {
        on_readVAButton_clicked();
        return;
    }
    const unsigned int start = adrs();
    const unsigned int count = size();
    QTableWidget *table = m_ui->tableWidget;
    // Drops old cells and labels first, so a read that stops early leaves gaps deficient() can
    // find instead of stale words.
    table->clear();
    table->setRowCount(int(count));
    table->setColumnCount(1);
    // Returns before the progress window opens and before the division by count.
    if (count == 0)
        return;
    MemoryProgress progress(this);
    for (unsigned int i = 0; i < count; ++i) {
        if (!inRange(start, i))
            return;
        bool ok = false;
        const unsigned int word = readDataFromKeyBoard(i, start, &ok);
        // Ends the run at the first failure; the rows read so far stay in the table.
        if (!ok) {
            caution(this, tr("Data Get Error"));
            return;
        }
        // One digit for four bits: 5 for the 20-bit RAMs, 8 for the 32-bit ones.
        table->setItem(int(i), 0, new QTableWidgetItem(hexText(word, int(dataBitWidth() / 4))));
        setRowLabel(int(i), start + i);
        progress.report(double(i + 1) / count);
    }
}

void DspRamMonitorRamUnitWidget::on_readVAButton_clicked()
{
    const unsigned int start = adrs();
    const unsigned int count = size();
    QTableWidget *table = m_ui->tableWidget;
    table->clear();
    table->setRowCount(int(count));
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({tr("mode"), tr("rate"), tr("target")});
    table->horizontalHeader()->show();
    table->setColumnWidth(0, 30);
    table->setColumnWidth(1, 30);
    table->setColumnWidth(2, 40);
    if (count == 0)
        return;
    MemoryProgress progress(this);
    for (unsigned int i = 0; i < count; ++i) {
        if (!inRange(start, i))
            return;
        const QList<unsigned int> halves = readVADataFromKeyBoard(i, start);
        // Both halves are needed, since the target is spread over the two.
        if (halves.size() < 2) {
            caution(this, tr("Cannot read from KeyBoard"));
            return;
        }
        const unsigned int h = halves.at(0);
        const unsigned int l = halves.at(1);
        const int r = int(i);
        // Undoes the packing of writeVADataToKeyBoard(): 81F1 and 2345 come apart as mode 2, rate
        // 01F and target 12345.
        table->setItem(r, 0, new QTableWidgetItem(hexText((h >> 14) & 0x3u, 1)));
        table->setItem(r, 1, new QTableWidgetItem(hexText((h >> 4) & 0x3FFu, 3)));
        table->setItem(r, 2, new QTableWidgetItem(hexText((h & 0xFu) * 65536u + l, 5)));
        setRowLabel(r, start + i);
        progress.report(double(i + 1) / count);
    }
}

// Looks only at the first size() rows and only at whether labels and cells exist, not at their
// text; a cell parseHex() cannot read is still written, as 0. A size of 0 is never deficient, and
// the write loops then do nothing.
bool DspRamMonitorRamUnitWidget::deficient(int columns) const
{
    const QTableWidget *table = m_ui->tableWidget;
    const unsigned int count = size();
    if (unsigned(table->rowCount()) < count)
        return true;
    for (int r = 0; r < int(count); ++r) {
        if (!table->verticalHeaderItem(r))
            return true;
        for (int c = 0; c < columns; ++c) {
            if (!table->item(r, c))
                return true;
        }
    }
    return false;
}

void DspRamMonitorRamUnitWidget::on_writeButton_clicked()
{
    if (isVaRam()) {
        on_writeVAButton_clicked();
        return;
    }
    if (deficient(1)) {
        caution(this, tr("Do not write Empty or Deficient Data"));
        return;
    }
    // The size field decides how many rows go out, so lowering it after a read writes just the
    // first part of the table.
    for (unsigned int row = 0; row < size(); ++row)
        writeDataToKeyBoard(row);
}

void DspRamMonitorRamUnitWidget::on_writeVAButton_clicked()
{
    if (deficient(3)) {
        caution(this, tr("Do not write Empty or Deficient Data"));
        return;
    }
    for (unsigned int row = 0; row < size(); ++row)
        writeVADataToKeyBoard(row);
}

void DspRamMonitorRamUnitWidget::on_saveButton_clicked()
{
    const QDir folder(nuv::velk::data::Settings::outputFolder());
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    const QTableWidget *table = m_ui->tableWidget;
    // Rows an interrupted read left without a word or an address are not saved.
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *cell = table->item(r, 0);
        const QTableWidgetItem *label = table->verticalHeaderItem(r);
        if (cell && label)
            out << cell->text() << "  //  " << label->text() << '\n';
    }
    // QTextStream buffers its output; without the flush the byte array could still lack text when
    // it is saved.
    out.flush();
    // Replaced whole, never through a link planted at the name.
    const bool written = folder.mkpath(QStringLiteral("."))
            && nuv::lodge::etc::FileReplacement::save(
                    folder.absoluteFilePath(QStringLiteral("DSP_%1.txt").arg(ramName())), bytes);
    // Reached when the folder cannot be made, in which case no save is tried, or when the save
    // itself fails.
    if (!written)
        caution(this, tr("File Write Error"));
}

} // namespace nuv::velk::gui
