/*
 * Edits a table of values from 0 to 127 as a curve through nodes, and adds a volume offset, a test
 * switch and a file export for the two MIDI tables. setPsData fills the fields and the graph from
 * the set, then has the graph interpolate the curve from its nodes; setPsDataValueFromGraph writes
 * a curve and its node layout back. One value step is four graph rows, counted upwards from the
 * bottom. The end rows and the output code are static and so shared by all instances.
 */
#include "TableEditorWidget.h"

#include "AvailableFileName.h"
#include "CurveTableGraph.h"
#include "ErrorLogForm.h"
#include "FileReplacement.h"
#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "Settings.h"
#include "ui_TableEditorWidget.h"

#include <QDir>
#include <QFile>
#include <QSignalBlocker>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using curvenodes::number;

namespace {

constexpr unsigned short MidiTestCtrlFlag = 158;
constexpr unsigned short MidiTestVolLOffset = 159;
constexpr unsigned short MidiTestVolROffset = 160;
// The set numbers that make a table the left or the right MIDI table; isMidiTable and the volume,
// label and export code all decide by them.
constexpr int LeftTable = 2;
constexpr int RightTable = 3;

// Sends one system parameter to the keyboard. Without a communicator the value is dropped silently
// and nothing is queued for later.
void sendSystem(unsigned short id, unsigned int value)
{
    if (comm::KeyboardCommunicatorVelk *comm = data::PsDataContainer::keyComm())
        comm->sendParameter(PS::SYSTEM, id, value, 0, 0, {}, PS::Work);
}

} // namespace

// These hold graph rows, not values: the typed number is recovered from a row as (height - row) /
// 4.
int TableEditorWidget::sm_firstRow = 0;
int TableEditorWidget::sm_lastRow = 0;
QString TableEditorWidget::sm_outputCSourceNum = QStringLiteral("---");

TableEditorWidget::TableEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_TableEditorWidget)
{
    ui->setupUi(this);
    // Ranged before the first set arrives, which may come before initialize.
    ui->midiarrangeVolFader->setMinMax(0, 255);
    ui->midiarrangeVolFader->setDisplayOffset(128);
    // Connected after the fader has its range, so setting the range cannot reach
    // setMidiArrangeVol.
    connect(ui->nodeIndexWidget1, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(changeBlock(QString)));
    connect(ui->nodePointMaxWidget, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(changeNodeCount(QString)));
    connect(ui->firstValueEdit, SIGNAL(textChanged(QString)), this,
            SLOT(setTableFirstValue(QString)));
    connect(ui->lastValueEdit, SIGNAL(textChanged(QString)), this,
            SLOT(setTableLastValue(QString)));
    connect(ui->nodePointEditWidget, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(changeNodeEditNum(QString)));
    connect(ui->outputCSourceNumberWidget, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(setOutputCSourceNum(QString)));
    connect(ui->midiarrangeVolFader, SIGNAL(valueChanged(QString)), this,
            SLOT(setMidiArrangeVol(QString)));
}

TableEditorWidget::~TableEditorWidget()
{
    delete ui;
}

PS::Category TableEditorWidget::category() const
{
    return PS::TABLE;
}

bool TableEditorWidget::isMidiTable() const
{
    // False as well when no set is loaded, so a true result also means that psData() may be used.
    return psData() && (psData()->psNumber() == LeftTable || psData()->psNumber() == RightTable);
}

void TableEditorWidget::initialize()
{
    setupParts(ui->nodeWidget1, tablePsId(), {}, 0);
    changeBlock(ui->nodeIndexWidget1->currentText());
    ui->nodeIndexWidget1->hide();
    ui->nodeWidget1->hide();
    // Called directly because the texts the form starts with raise no textChanged, and the static
    // rows would otherwise still be 0.
    setTableFirstValue(ui->firstValueEdit->text());
    setTableLastValue(ui->lastValueEdit->text());
    changeNodeEditNum();
    // The value stays as the set gave it: nothing to report or send again.
    const QSignalBlocker quiet(ui->midiarrangeVolFader);
    ui->midiarrangeVolFader->setMinMax(0, 255);
    ui->midiarrangeVolFader->setDisplayOffset(128);
}

void TableEditorWidget::setPsData(data::PsDataContainer *container)
{
    EditorWidgetBase::setPsData(container);
    if (!container)
        return;
    // This local hides the function curvenodes::number, which is why the calls below spell out the
    // namespace.
    const int number = container->psNumber();
    ui->midiarrangeLabel->setText(number == LeftTable    ? QStringLiteral("MIDI L velo/vol")
                                  : number == RightTable ? QStringLiteral("MIDI R velo/vol")
                                                         : QString());
    const bool midi = isMidiTable();
    ui->miditestenableCheckBox->setEnabled(midi);
    ui->midiarrangeVolFader->setEnabled(midi);
    ui->outarrangeButton->setEnabled(midi);

    TableGraph *graph = ui->tableGraphWidget;
    graph->clearPoints();
    reloadGraph();
    const unsigned int id = tablePsId();
    // Must come before the last value is set, since setTableLastValue takes the number of the
    // right-hand node from this widget.
    const QString count = curvenodes::restoreNodeCount(container, id, ui->nodePointMaxWidget, 1);
    // A set without a stored layout gets the ends 0 and 127, the full range of the table.
    ui->firstValueEdit->setText(container->existData(id, {0}, curvenodes::FirstIndex)
                                        ? container->getData(id, {0}, curvenodes::FirstIndex)
                                        : QStringLiteral("0"));
    ui->lastValueEdit->setText(container->existData(id, {0}, curvenodes::LastIndex)
                                       ? container->getData(id, {0}, curvenodes::LastIndex)
                                       : QStringLiteral("127"));
    // Falls back to 128, the same number the fader uses as its display offset.
    ui->midiarrangeVolFader->setValue(
            container->existData(id, {0}, VolumeIndex)
                    ? unsigned(curvenodes::number(container->getData(id, {0}, VolumeIndex)))
                    : 128u);
    curvenodes::restoreNodes(container, id, curvenodes::number(count), graph);
    changeNodeEditNum();
    // Runs after the ends and the nodes are back in place. The curve comes from them, not from the
    // stored table entries.
    graph->execInterpolation();
    graph->update();
}

void TableEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void TableEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

void TableEditorWidget::reload()
{
    EditorWidgetBase::reload();
    reloadGraph();
}

void TableEditorWidget::reloadGraph()
{
    reloadGraph(category(), tablePsId());
}

void TableEditorWidget::reloadGraph(PS::Category, uint)
{
    // The graph shows what setPsData gave it; later changes of the values leave it.
}

void TableEditorWidget::changeBlock(QString block)
{
    ui->nodeWidget1->setPsBlock({static_cast<unsigned short>(block.toUInt())});
    reloadWidget(ui->nodeWidget1);
}

void TableEditorWidget::changeNodeCount(QString count)
{
    // The ends are nodes too, numbered 0 and count + 1: a choice of 4 gives n = 5, which is the
    // number of the right-hand node. The set keeps this raised number.
    const int n = number(count) + 1;
    TableGraph::setNodePoints(n);
    if (psData())
        psData()->setData(QString::number(n), tablePsId(), {0}, curvenodes::CountIndex, false);
}

void TableEditorWidget::setTableFirstValue(QString text)
{
    // A value of 100 lies 400 rows above the bottom. The static keeps the unlimited row, because
    // setPsDataValueFromGraph computes the value from it; only the node is limited to row 512.
    sm_firstRow = ui->tableGraphWidget->height() - 4 * number(text);
    ui->tableGraphWidget->setEditNodePoint(QPoint(0, qMin(sm_firstRow, 512)), 0);
    ui->tableGraphWidget->update();
}

void TableEditorWidget::setTableLastValue(QString text)
{
    // The last value sits four rows higher than the same first value: 0 gives height - 4 and 127
    // gives height - 512. The curve conversion in setPsDataValueFromGraph takes off the same step.
    sm_lastRow = ui->tableGraphWidget->height() - 4 * number(text) - 4;
    ui->tableGraphWidget->setEditNodePoint(QPoint(512, qMin(sm_lastRow, 512)),
                                           number(ui->nodePointMaxWidget->currentText()) + 1);
    ui->tableGraphWidget->update();
}

void TableEditorWidget::settableValuetoGraph(int x, int y, int num)
{
    // Only the left and the lower side are limited here; a large x or a negative y passes through
    // unchanged.
    ui->tableGraphWidget->setEditNodePoint(QPoint(qMax(x, 0), qMin(y, 512)), num);
}

void TableEditorWidget::changeNodeEditNum()
{
    changeNodeEditNum(ui->nodePointEditWidget->currentText());
}

void TableEditorWidget::changeNodeEditNum(QString text)
{
    curvenodes::showNode(ui->tableGraphWidget, text, ui->nodePointXValueEdit, ui->nodePointYValueEdit);
}

void TableEditorWidget::setOutputCSourceNum(QString code)
{
    sm_outputCSourceNum = code;
}

void TableEditorWidget::on_clearButton_clicked()
{
    ui->tableGraphWidget->clearPoints();
}

void TableEditorWidget::on_straightButton_clicked()
{
    // The old points are removed first, so the straight line starts from an empty graph.
    ui->tableGraphWidget->clearPoints();
    ui->tableGraphWidget->straightPoints();
}

void TableEditorWidget::on_executeButton_clicked()
{
    ui->tableGraphWidget->executePoints();
}

void TableEditorWidget::on_setnodeButton_clicked()
{
    TableGraph *graph = ui->tableGraphWidget;
    // The Y field counts upwards from the bottom, so an entry of 100 becomes row height - 100. The
    // limits match those in settableValuetoGraph.
    const QPoint node(qMax(0, number(ui->nodePointXValueEdit->text())),
                      qMin(512, graph->height() - number(ui->nodePointYValueEdit->text())));
    graph->setEditNodePoint(node, number(ui->nodePointEditWidget->currentText()));
    graph->renewNodePoint();
}

void TableEditorWidget::setMidiArrangeVol(QString value)
{
    // Only the MIDI tables own the volume offsets; the others keep the value unsent.
    if (psData() && psData()->psNumber() == LeftTable)
        sendSystem(MidiTestVolLOffset, value.toUInt());
    else if (psData() && psData()->psNumber() == RightTable)
        sendSystem(MidiTestVolROffset, value.toUInt());
    // Stored for every table, under an index that setPsData and the export read again.
    if (psData())
        psData()->setData(value, tablePsId(), {0}, VolumeIndex, false);
}

void TableEditorWidget::on_miditestenableCheckBox_toggled()
{
    // The switch goes to the keyboard only; it is not stored in the set.
    sendSystem(MidiTestCtrlFlag, ui->miditestenableCheckBox->isChecked() ? 1 : 0);
}

// Builds the export path from the output folder and the set's name. An empty result means that the
// loaded set is not a MIDI table or that there is none.
QString TableEditorWidget::midiArrangeFilePath() const
{
    if (!isMidiTable())
        return QString();
    // The set's name becomes one plain file name inside the folder.
    return QDir(data::Settings::outputFolder()).filePath(lodge::etc::AvailableFileName::get(psData()->psName())
                                 + QStringLiteral(".dat"));
}

void TableEditorWidget::on_outarrangeButton_clicked()
{
    const QString path = midiArrangeFilePath();
    // This also covers a missing set, so psData() can be used without a check from here on. The
    // number can then only be 2 or 3, and not left means right.
    if (path.isEmpty())
        return;
    const bool left = psData()->psNumber() == LeftTable;
    const unsigned int id = tablePsId();
    QStringList values;
    for (int i = 0; i < tableElementCount(); ++i)
        values << psData()->getData(id, {}, unsigned(i));
    // The file holds two script assignments. A left table starting 0, 1, 2 with volume 128 gives
    // var L_table = [0 , 1 , 2 ...]; and on the next line var L_vol = 128;
    QString text = left ? QStringLiteral("var L_table = [") : QStringLiteral("var R_table = [");
    text += values.join(QStringLiteral(" , ")) + QStringLiteral("];\n");
    text += left ? QStringLiteral("var L_vol = ") : QStringLiteral("var R_vol = ");
    text += psData()->getData(id, {0}, VolumeIndex) + QStringLiteral(";\n");
    // Replaced whole, as the other generated files are, never through a planted link.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A failed write is only noted in the error log form; the set and the editor stay as they are.
    if (!lodge::etc::FileReplacement::save(path, text.toUtf8()))
        ErrorLogForm::appendFileWriteError(category(), path);
}

void TableEditorWidget::setPsDataValueFromGraph(QList<QPoint> curve, QList<QPoint> nodes)
{
    data::PsDataContainer *container = psData();
    if (!container)
        return;
    const unsigned int id = tablePsId();
    const int h = ui->tableGraphWidget->height();
    const int first = number(ui->firstValueEdit->text());
    const int last = number(ui->lastValueEdit->text());
    // An empty curve has no last point: no table value is written.
    if (!curve.isEmpty()) {
        // Turns the row back into the typed value: for 100 the row is height - 400, and 400 / 4 =
        // 100.
        container->setData(unsigned((h - sm_firstRow) / 4), id, {}, 0, true);
        for (int i = 0; i < curve.size(); ++i) {
            // A point 404 rows up gives 404 / 4 - 1 = 100. On the bottom row the sum is -1 and is
            // raised to 0; 512 rows up gives 127, and anything higher is held there.
            int value = qBound(0, (h - curve.at(i).y()) / 4 - 1, 127);
            // The ends take the typed numbers instead of the curve, so rounding to rows cannot
            // shift them.
            if (i == curve.size() - 1)
                value = last;
            if (i == 0)
                value = first;
            container->setData(unsigned(value), id, {}, unsigned(i), true);
        }
        // With a single point both ends are entry 0, and this write, coming after the loop, leaves
        // the last value there.
        container->setData(unsigned(last), id, {}, unsigned(curve.size() - 1), true);
    }
    // The layout is stored even for an empty curve, with the count raised by one as in
    // changeNodeCount.
    curvenodes::store(container, id, number(ui->nodePointMaxWidget->currentText()) + 1,
                      ui->firstValueEdit->text(), ui->lastValueEdit->text(), nodes);
}

} // namespace nuv::velk::gui
