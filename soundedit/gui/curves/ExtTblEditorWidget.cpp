/*
 * Shapes a table of 16-bit values with a curve through a few nodes, moving data both ways between
 * a parameter set and a graph. setPsData fills the graph and the input fields from the set, the
 * field slots move single nodes, and setPsDataValueFromGraph turns a curve into table entries and
 * stores the node layout beside them. One graph row stands for 128 value units and rows count
 * downwards, so values become rows as height minus value / 128. The end values and the output code
 * are static, so every instance shares them.
 */
#include "ExtTblEditorWidget.h"

#include "CurveTableGraph.h"
#include "PsDataContainer.h"
#include "ui_ExtTblEditorWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using curvenodes::number;

int ExtTblEditorWidget::sm_firstValue = 0;
int ExtTblEditorWidget::sm_lastValue = 0;
QString ExtTblEditorWidget::sm_outputCSourceNum = QStringLiteral("---");

ExtTblEditorWidget::ExtTblEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_ExtTblEditorWidget)
{
    // The button slots named on_..._clicked have no connect call here: the generated setupUi ties
    // them to the buttons by object name, so renaming only one side leaves the button without
    // effect.
    ui->setupUi(this);
    connect(ui->nodeIndexWidget1, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(changeBlock(QString)));
    connect(ui->nodePointMaxWidget, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(changeNodeCount(QString)));
    connect(ui->firstValueEdit, SIGNAL(textChanged(QString)), this,
            SLOT(setExtTblFirstValue(QString)));
    connect(ui->lastValueEdit, SIGNAL(textChanged(QString)), this,
            SLOT(setExtTblLastValue(QString)));
    connect(ui->nodePointEditWidget, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(changeNodeEditNum(QString)));
    connect(ui->outputCSourceNumberWidget, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(setOutputCSourceNum(QString)));
}

ExtTblEditorWidget::~ExtTblEditorWidget()
{
    delete ui;
}

PS::Category ExtTblEditorWidget::category() const
{
    return PS::EXTTBL;
}

void ExtTblEditorWidget::initialize()
{
    setupParts(ui->nodeWidget1, tablePsId(), {}, 0);
    changeBlock(ui->nodeIndexWidget1->currentText());
    ui->nodeIndexWidget1->hide();
    ui->nodeWidget1->hide();
    sm_firstValue = number(ui->firstValueEdit->text());
    // Node 0 is the left end. A first value of 12800 gives 12800 / 128 = 100, so the node goes to
    // row height + 1 - 100 = height - 99.
    ui->extTblGraphWidget->setEditNodePoint(
            QPoint(0, ui->extTblGraphWidget->height() + 1 - sm_firstValue / 128), 0);
    setExtTblLastValue(ui->lastValueEdit->text());
    changeNodeEditNum();
}

void ExtTblEditorWidget::setPsData(data::PsDataContainer *container)
{
    // A null container still reaches the base class, but the graph and the fields then keep what
    // they showed before.
    EditorWidgetBase::setPsData(container);
    if (!container)
        return;
    ExtTblGraph *graph = ui->extTblGraphWidget;
    graph->clearPoints();
    reloadGraph(category(), tablePsId());
    const unsigned int id = tablePsId();
    // Restored before the end values: a changed text below runs setExtTblLastValue, which reads
    // this widget to number the right-hand node. With the old count it would move the wrong node.
    const QString count = curvenodes::restoreNodeCount(container, id, ui->nodePointMaxWidget, -1);
    if (container->existData(id, {0}, curvenodes::FirstIndex))
        ui->firstValueEdit->setText(container->getData(id, {0}, curvenodes::FirstIndex));
    if (container->existData(id, {0}, curvenodes::LastIndex))
        ui->lastValueEdit->setText(container->getData(id, {0}, curvenodes::LastIndex));
    curvenodes::restoreNodes(container, id, number(count), graph);
    changeNodeEditNum();
    // The stored values as they are: nothing is recomputed or sent.
    const int h = graph->height();
    for (int i = 0; i < tableElementCount(); ++i) {
        // Entry 0 lands on column 2 and entry 255 on column 512. The limit is applied while the
        // value is still unsigned, so a huge one cannot turn negative in the cast; 65535 lies 511
        // rows above the bottom.
        const unsigned int v = container->getDataAsUInt(id, {static_cast<unsigned short>(i)}, 0);
        graph->addResPoint(QPoint(2 * i + 2, h - int(qMin(v, 65536u) / 128)));
    }
    graph->setBezierFlag(true);
    graph->update();
}

void ExtTblEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void ExtTblEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

void ExtTblEditorWidget::reload()
{
    EditorWidgetBase::reload();
    reloadGraph();
}

void ExtTblEditorWidget::reloadGraph()
{
    reloadGraph(category(), tablePsId());
}

void ExtTblEditorWidget::reloadGraph(PS::Category, uint)
{
    // The graph shows what setPsData gave it; later changes of the values leave it.
}

void ExtTblEditorWidget::changeBlock(QString block)
{
    // Text that is not a number converts to 0 and so selects block 0.
    ui->nodeWidget1->setPsBlock({static_cast<unsigned short>(block.toUInt())});
    reloadWidget(ui->nodeWidget1);
}

void ExtTblEditorWidget::changeNodeCount(QString count)
{
    // The right-hand end node is numbered one above the chosen count: with 4 chosen, n is 5, and
    // setExtTblLastValue places node 5. The set stores the raised number, here and in
    // setPsDataValueFromGraph.
    const int n = number(count) + 1;
    ExtTblGraph::setNodePoints(n);
    if (psData())
        psData()->setData(QString::number(n), tablePsId(), {0}, curvenodes::CountIndex, false);
}

void ExtTblEditorWidget::setExtTblFirstValue(QString text)
{
    sm_firstValue = number(text);
    ui->extTblGraphWidget->setEditNodePoint(
            QPoint(0, ui->extTblGraphWidget->height() + 1 - sm_firstValue / 128), 0);
    ui->extTblGraphWidget->update();
}

void ExtTblEditorWidget::setExtTblLastValue(QString text)
{
    sm_lastValue = number(text);
    ui->extTblGraphWidget->setEditNodePoint(
            QPoint(512, ui->extTblGraphWidget->height() + 1 - sm_lastValue / 128),
            number(ui->nodePointMaxWidget->currentText()) + 1);
    ui->extTblGraphWidget->update();
}

void ExtTblEditorWidget::setExtTblValuetoGraph(int x, int y, int num)
{
    // Takes graph coordinates as they are, without the division by 128 that the value slots apply.
    ui->extTblGraphWidget->setEditNodePoint(QPoint(x, y), num);
}

void ExtTblEditorWidget::changeNodeEditNum()
{
    changeNodeEditNum(ui->nodePointEditWidget->currentText());
}

void ExtTblEditorWidget::changeNodeEditNum(QString text)
{
    curvenodes::showNode(ui->extTblGraphWidget, text, ui->nodePointXValueEdit, ui->nodePointYValueEdit);
}

void ExtTblEditorWidget::setOutputCSourceNum(QString code)
{
    sm_outputCSourceNum = code;
}

void ExtTblEditorWidget::on_clearButton_clicked()
{
    ui->extTblGraphWidget->clearPoints();
}

void ExtTblEditorWidget::on_straightButton_clicked()
{
    ui->extTblGraphWidget->clearPoints();
    ui->extTblGraphWidget->straightPoints();
}

void ExtTblEditorWidget::on_executeButton_clicked()
{
    ui->extTblGraphWidget->executePoints();
}

void ExtTblEditorWidget::on_setnodeButton_clicked()
{
    ExtTblGraph *graph = ui->extTblGraphWidget;
    // The Y field counts rows upwards from the bottom edge: an entry of 100 becomes row height -
    // 100.
    const QPoint node(number(ui->nodePointXValueEdit->text()),
                      graph->height() - number(ui->nodePointYValueEdit->text()));
    graph->setEditNodePoint(node, number(ui->nodePointEditWidget->currentText()));
    graph->renewNodePoint();
}

void ExtTblEditorWidget::setPsDataValueFromGraph(QList<QPoint> curve, QList<QPoint> nodes)
{
    data::PsDataContainer *container = psData();
    if (!container)
        return;
    const unsigned int id = tablePsId();
    const int h = ui->extTblGraphWidget->height();
    // An empty curve has no last point: no table value is written.
    if (!curve.isEmpty()) {
        for (int i = 0; i < curve.size(); ++i) {
            // Each entry is a block of its own. A point 100 rows up gives 100 * 128 = 12800; one
            // 512 rows up would give 65536 and is held at 65535.
            const unsigned int value = i == 0
                    ? unsigned(number(ui->firstValueEdit->text()))
                    : unsigned(qBound(0, (h - curve.at(i).y()) * 128, 65535));
            container->setData(value, id, {static_cast<unsigned short>(i)}, 0, true);
        }
        // Both ends are written again from the typed values, because the curve yields only
        // multiples of 128 or the upper limit and would round them.
        container->setData(unsigned(sm_firstValue), id, {0}, 0, true);
        container->setData(unsigned(sm_lastValue), id,
                           {static_cast<unsigned short>(curve.size() - 1)}, 0, true);
    }
    curvenodes::store(container, id, number(ui->nodePointMaxWidget->currentText()) + 1,
                      ui->firstValueEdit->text(), ui->lastValueEdit->text(), nodes);
}

} // namespace nuv::velk::gui
