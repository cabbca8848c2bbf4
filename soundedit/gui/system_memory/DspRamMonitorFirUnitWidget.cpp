/*
 * Shows one FIR table as a column of hexadecimal words and moves it between a file, the screen and
 * the device's memory. A file may hold several tables: importTableFile() keeps them all in
 * m_imported, and the selector picks which one changeTableType() puts into the cells. Reading,
 * writing and verifying all work on the cells, one word per row, after storing firTarget() under
 * TargetId to choose the memory that the row addresses refer to. Name, size and digits come from
 * methods such as firName() and dataSize().
 */
#include "DspRamMonitorFirUnitWidget.h"

#include "DeveloperLog.h"
#include "FirTableFile.h"
#include "MemoryMonitorSupport.h"
#include "MessageDialog.h"
#include "Styles.h"
#include "ui_DspRamMonitorFirUnitWidget.h"

#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QTableWidgetItem>

namespace nuv::velk::gui {

namespace PS = lodge::sysex::PS;
using namespace memoryaccess;

DspRamMonitorFirUnitWidget::DspRamMonitorFirUnitWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_ui(new Ui::DspRamMonitorFirUnitWidget)
{
    m_ui->setupUi(this);
    connect(m_ui->comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(changeTableType(int)));
}

DspRamMonitorFirUnitWidget::~DspRamMonitorFirUnitWidget()
{
    delete m_ui;
}

PS::Category DspRamMonitorFirUnitWidget::category() const
{
    return PS::SYSTEM;
}

void DspRamMonitorFirUnitWidget::initialize()
{
    m_ui->groupBox->setTitle(QStringLiteral("%1 -- %2x%3")
                                     .arg(firName())
                                     .arg(dataBitWidth())
                                     .arg(dataSize()));
    initializeTableWidget();
    // The selector chooses among imported tables, so it stays disabled until a file has been read.
    m_ui->comboBox->setEnabled(false);
    m_ui->tableWidget->setFont(lodge::gui::fixedWidthFont());
}

void DspRamMonitorFirUnitWidget::initializeTableWidget()
{
    QTableWidget *table = m_ui->tableWidget;
    if (table->columnCount() > 1)
        table->removeColumn(1);
    table->setColumnCount(1);
    table->setRowCount(int(dataSize()));
    qCDebug(nuv::platform::developerLog) << "FIR table columns" << table->columnCount();
    // All row labels get the width needed for the table size, so they line up.
    const int width = labelDigits(dataSize());
    for (int r = 0; r < int(dataSize()); ++r)
        table->setVerticalHeaderItem(r, new QTableWidgetItem(hexText(unsigned(r), width)));
}

void DspRamMonitorFirUnitWidget::on_openButton_clicked()
{
    // Shown, not waited in: the file is read once chosen.
    lodge::gui::MessageDialog::openFileDialog(this, tr("Select Table Data File"), QString(),
                                              QString(), lodge::gui::FileChooser::OpenFile,
                                              [this](const QString &path) {
                                                  // An empty path means that no file was chosen; the
                                                  // table then stays as it is.
                                                  if (!path.isEmpty())
                                                      importTableFile(path);
                                              });
}

void DspRamMonitorFirUnitWidget::importTableFile(const QString &path)
{
    QFile file(path);
    // An unreadable file changes nothing: emptying the values here would leave the old
    // cells to be written as if they were the file's.
    if (!file.open(QIODevice::ReadOnly)) {
        caution(this, tr("File Read Error"));
        return;
    }
    // The values of all tables arrive in one list, one table after the other, which
    // changeTableType() cuts into pieces of dataSize().
    const data::FirTableFile parsed = data::FirTableFile::parse(file, digits());
    file.close();
    m_imported = parsed.values;
    initializeTableWidget();
    QComboBox *selector = m_ui->comboBox;
    {
        // Renaming or adding entries can change the current index. Blocked, that does not call
        // changeTableType() before the list is complete; it is called once below instead.
        const QSignalBlocker block(selector);
        for (const auto &name : parsed.names) {
            // The first half of each pair is a position in the selector: an entry that exists
            // there is renamed, otherwise one is added at the end.
            if (selector->count() > name.first)
                selector->setItemText(name.first, name.second);
            else
                selector->addItem(name.second);
        }
    }
    selector->setEnabled(true);
    changeTableType(0);
}

void DspRamMonitorFirUnitWidget::changeTableType(int typenum)
{
    initializeTableWidget();
    if (typenum < 0)
        return;
    // With 64 words per table, type 2 covers entries 128 to 191 of the imported list.
    const qint64 first = qint64(typenum) * dataSize();
    for (int i = 0; i < int(dataSize()); ++i) {
        const qint64 at = first + i;
        // A file may end within a table; rows past its end get no new value.
        if (at >= m_imported.size())
            break;
        m_ui->tableWidget->setItem(i, 0, new QTableWidgetItem(m_imported.at(int(at))));
    }
}

unsigned int DspRamMonitorFirUnitWidget::readDataFromKeyBoard(unsigned int address, bool *ok)
{
    return readWord(psData(), AdrsId, address, DataId, ok);
}

// The cell must exist, as its item is used without a test. on_writeButton_clicked() makes sure of
// that through deficient().
void DspRamMonitorFirUnitWidget::writeDataToKeyBoard(unsigned int row)
{
    writeWord(psData(), AdrsId, row, DataId,
              parseHex(m_ui->tableWidget->item(int(row), 0)->text()));
}

void DspRamMonitorFirUnitWidget::on_readButton_clicked()
{
    // Has to come before the first word is read, because the row addresses alone do not say which
    // table is meant.
    store(psData(), TargetId, firTarget());
    initializeTableWidget();
    {
        MemoryProgress progress(this);
        for (unsigned int row = 0; row < dataSize(); ++row) {
            bool ok = false;
            const unsigned int value = readDataFromKeyBoard(row, &ok);
            if (!ok) {
                caution(this, tr("Data Get Error"));
                // Rows read before the failure keep their new values; the rest are not read.
                break;
            }
            m_ui->tableWidget->setItem(int(row), 0, new QTableWidgetItem(hexText(value, digits())));
            progress.report(double(row + 1) / dataSize());
        }
    }
    // The cells now come from the device. Picking another entry would replace them with imported
    // values, so the selector is disabled until the next import.
    m_ui->comboBox->setEnabled(false);
}

// True if there are too few rows or a row has no item. It looks for the item only, not at its
// text.
bool DspRamMonitorFirUnitWidget::deficient() const
{
    const QTableWidget *table = m_ui->tableWidget;
    if (unsigned(table->rowCount()) < dataSize())
        return true;
    for (int r = 0; r < int(dataSize()); ++r) {
        if (!table->item(r, 0))
            return true;
    }
    return false;
}

void DspRamMonitorFirUnitWidget::on_writeButton_clicked()
{
    // Tested before anything is sent, so a refused write leaves the device untouched.
    if (deficient()) {
        caution(this, tr("Do not write Empty or Deficient Data"));
        return;
    }
    store(psData(), TargetId, firTarget());
    for (unsigned int row = 0; row < dataSize(); ++row)
        writeDataToKeyBoard(row);
}

// Reads every word back and compares it with the cell as a number. A missing cell or a failed read
// ends it with false, like a lasting mismatch.
bool DspRamMonitorFirUnitWidget::verify()
{
    MemoryProgress progress(this);
    store(psData(), TargetId, firTarget());
    if (deficient())
        return false;
    int misses = 0;
    unsigned int row = 0;
    while (row < dataSize()) {
        bool ok = false;
        const unsigned int value = readDataFromKeyBoard(row, &ok);
        if (!ok) {
            caution(this, tr("Data Get Error"));
            return false;
        }
        const unsigned int shown = parseHex(m_ui->tableWidget->item(int(row), 0)->text());
        if (value == shown) {
            // The count is per row: a match clears it before moving on.
            misses = 0;
            progress.report(double(row) / dataSize());
            ++row;
            continue;
        }
        qDebug() << "FIR Read Error";
        qDebug() << int(row) - 1;
        qDebug() << value;
        qDebug() << shown;
        // A mismatch does not advance the row, so the same word is read again. Three misses are
        // tolerated and the fourth in a row ends the check.
        if (++misses > 3)
            return false;
        if (row > 0)
            progress.report(double(row - 1) / dataSize());
    }
    return true;
}

void DspRamMonitorFirUnitWidget::on_verifyButton_clicked()
{
    // NG stands for a mismatch, an incomplete table or a failed read alike; only the failed read
    // shows a message of its own first.
    m_lastResult = verify() ? QStringLiteral("OK") : QStringLiteral("NG");
    lodge::gui::MessageDialog::openBox(this, QMessageBox::Information, tr("Result of Verify"),
                                       m_lastResult);
}

} // namespace nuv::velk::gui
