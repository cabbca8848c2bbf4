/*
 * Tests the two curve editor pages, one for a table of 256 entries and one for a table of 128.
 * Mouse presses, buttons or a loaded set place nodes on a graph, bezierInterpolation() samples a
 * curve from them, and the page stores the values and sends them to a simulated keyboard. The
 * tests read the keyboard's log to see what was sent and, just as often, that nothing was. Node
 * counts are static members of the graph classes, so init() resets them before each test. Each
 * test opens its pages anew, with containers that must outlive them.
 */
#include "CurveTableGraph.h"
#include "ExtTblEditorWidget.h"
#include "KeyboardSimulator.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "Settings.h"
#include "TableEditorWidget.h"
#include "SentParameters.h"
#include "ui_ExtTblEditorWidget.h"
#include "ui_TableEditorWidget.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;
using Sent = nuv::test::SentParameter;
using Points = QList<QPoint>;

namespace {

// Takes off every lock, however many there are, and returns the same container so that the call
// can be nested.
PsDataContainer *unlocked(PsDataContainer *container)
{
    while (container->lockCount() > 0)
        container->unlock();
    return container;
}

// As a window binds a page: locked while it is built, opened once afterwards.
template<typename Page>
void bind(Page *page, PsDataContainer *container)
{
    // A new container starts locked.
    page->setPsData(container);
    page->reloadListItems();
    page->initialize();
    unlocked(container);
    page->reload();
}

// QTest's mouse functions send the events straight to the widget, with p in its own coordinates,
// where y grows downward.
void press(QWidget *w, QPoint p)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, p);
}

void release(QWidget *w, QPoint p)
{
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p);
}

// Built by hand so that the event carries the left button as held. The changed button is NoButton,
// since a move neither presses nor releases one.
void drag(QWidget *w, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

class TstCurveTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void ordering_data();
    void ordering();
    void samplingShape();
    void samplingOfAnyDegree();
    void linearOnBothPages();
    void pressesThenExecute();
    void hitDistance_data();
    void hitDistance();
    void dragStaysInside();
    void tooFewNodesWriteNothing();
    void extTableControls();
    void extTableSetReturnsFromItsFile();
    void extTableDrawsStoredValues();
    void tableLoad_data();
    void tableLoad();
    void tableSetWithNodesResends();
    void arrangeFile();
    void arrangeFileFailureIsReported();
    void oddNodeData_data();
    void oddNodeData();

private:
    QList<Sent> sent(int category) { return nuv::test::sentParameters(*m_keyboard, category); }
    // Waits until the values still under way have arrived and then empties the log. Without the
    // wait, late values from the setup would be counted as the result of the next action.
    void resetLog()
    {
        nuv::test::settleVelk();
        m_keyboard->clearLog();
    }
    // The assignment to m_ext destroys an earlier page first, while the container it was bound to
    // still exists; then the container is replaced. The log is emptied at the end, so a test sees
    // just what it causes itself.
    ExtTblEditorWidget *openExt()
    {
        m_ext = std::make_unique<ExtTblEditorWidget>();
        m_extData = std::make_unique<PsDataContainer>(PS::EXTTBL);
        bind(m_ext.get(), m_extData.get());
        resetLog();
        return m_ext.get();
    }
    // The number decides what kind of table the page shows, so it is set before the page is bound.
    // Numbers 2 and 3 are the MIDI tables.
    TableEditorWidget *openTable(int number)
    {
        m_table = std::make_unique<TableEditorWidget>();
        m_tableData = std::make_unique<PsDataContainer>(PS::TABLE);
        m_tableData->setPsRelationship(PS::Work, number);
        bind(m_table.get(), m_tableData.get());
        resetLog();
        return m_table.get();
    }
    ExtTblGraph *extGraph() const { return m_ext->form()->extTblGraphWidget; }
    TableGraph *tableGraph() const { return m_table->form()->tableGraphWidget; }

    std::unique_ptr<KeyboardSimulator> m_keyboard;
    std::unique_ptr<ExtTblEditorWidget> m_ext;
    std::unique_ptr<PsDataContainer> m_extData;
    std::unique_ptr<TableEditorWidget> m_table;
    std::unique_ptr<PsDataContainer> m_tableData;
};

void TstCurveTables::initTestCase()
{
    m_keyboard = std::make_unique<KeyboardSimulator>();
    QVERIFY(nuv::test::connectVelk(*m_keyboard));
    PsItemStringTable::s_instance.initialize();
}

void TstCurveTables::init()
{
    // Class-wide node counts back to the forms' defaults.
    ExtTblGraph::setNodePoints(3);
    TableGraph::setNodePoints(2);
}

// Pages go before the containers they are bound to.
void TstCurveTables::cleanup()
{
    m_ext.reset();
    m_table.reset();
    m_extData.reset();
    m_tableData.reset();
}

// The communicator is connected to the simulated keyboard, so it is deleted while that still
// exists.
void TstCurveTables::cleanupTestCase()
{
    delete KeyboardCommunicatorVelk::instance();
    m_keyboard.reset();
}

void TstCurveTables::ordering_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<bool>("before");
    QTest::newRow("left first") << QPoint(1, 0) << QPoint(2, 500) << true;
    QTest::newRow("right later") << QPoint(3, 0) << QPoint(2, 0) << false;
    QTest::newRow("equal x, lower first") << QPoint(5, 400) << QPoint(5, 100) << true;
    QTest::newRow("equal x, higher later") << QPoint(5, 100) << QPoint(5, 400) << false;
    QTest::newRow("same point") << QPoint(5, 100) << QPoint(5, 100) << false;
}

// At equal x the point with the larger y comes first, since that is the lower one on screen. A
// point is not before itself, as a sort predicate requires.
void TstCurveTables::ordering()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(bool, before);
    QCOMPARE(cmp(a, b), before);
}

void TstCurveTables::samplingShape()
{
    // A straight line ending at x 300: one point per 2 pixels up to there.
    const Points line {{0, 512}, {100, 412}, {200, 312}, {300, 212}};
    // The third argument is the degree, which needs one node more than its number: four for degree
    // 3. With 256 as the last argument the samples lie 2 pixels apart, so a line up to x 300 gives
    // 300 / 2 = 150 points, starting at x 2 and not at 0. On this line y is 512 - x, with one
    // pixel allowed for rounding.
    const Points curve = bezierInterpolation(line, 512, 3, 256);
    QCOMPARE(curve.size(), 150);
    QCOMPARE(curve.first().x(), 2);
    QCOMPARE(curve.last(), QPoint(300, 212));
    for (const QPoint &p : curve)
        QVERIFY2(qAbs(p.y() - (512 - p.x())) <= 1, qPrintable(QString::number(p.x())));
    // The caller's order does not matter; equal x sorts the lower node first.
    const Points shuffled {{300, 212}, {100, 412}, {0, 512}, {200, 312}};
    QCOMPARE(bezierInterpolation(shuffled, 512, 3, 256), curve);
    // Two nodes share x 0 here. Both orders must give the same curve, otherwise a vertical step
    // would depend on the order in which its nodes were placed.
    const Points step {{0, 0}, {0, 512}, {512, 0}};
    QCOMPARE(bezierInterpolation(step, 512, 2, 512),
             bezierInterpolation({{0, 512}, {0, 0}, {512, 0}}, 512, 2, 512));
    // The table's count: 128 points, 4 pixels apart.
    const Points table = bezierInterpolation({{0, 0}, {512, 512}}, 512, 1, 512);
    QCOMPARE(table.size(), 128);
    QCOMPARE(table.at(0), QPoint(4, 4));
    QCOMPARE(table.last(), QPoint(512, 512));
    // Too few points for the degree: nothing.
    QVERIFY(bezierInterpolation({{0, 0}, {512, 512}}, 512, 2, 256).isEmpty());
}

void TstCurveTables::samplingOfAnyDegree()
{
    // Equally spaced nodes on a line stay a line at every degree, beyond 11 too.
    Points nodes;
    // 17 nodes, 32 pixels apart, match degree 16. The last one is at (512, 0), so this time all
    // 256 samples are filled.
    for (int k = 0; k <= 16; ++k)
        nodes << QPoint(32 * k, 512 - 32 * k);
    const Points curve = bezierInterpolation(nodes, 512, 16, 256);
    QCOMPARE(curve.size(), 256);
    for (const QPoint &p : curve)
        QVERIFY2(qAbs(p.y() - (512 - p.x())) <= 1, qPrintable(QString::number(p.x())));
}

void TstCurveTables::linearOnBothPages()
{
    openExt();
    QTest::mouseClick(m_ext->form()->straightButton, Qt::LeftButton);
    // With n = 3 the line gets n + 1 nodes at x = 512 * k / 3, rounded down: 0, 170, 341 and 512,
    // each with y = 512 - x.
    QCOMPARE(extGraph()->nodes(), (Points {{0, 512}, {170, 342}, {341, 171}, {512, 0}}));
    QCOMPARE(extGraph()->curve().size(), 256);
    QList<Sent> ext = sent(PS::EXTTBL);
    // The 256 entries go out in order, and then the first and last value fields are sent once more
    // for entries 0 and 255, which makes 258.
    QCOMPARE(ext.size(), 258);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(ext.at(i).block0, unsigned(i));
    QCOMPARE(ext.at(256).block0, 0u);
    QCOMPARE(ext.at(256).value, 256u);
    QCOMPARE(ext.at(257).block0, 255u);
    QCOMPARE(ext.at(257).value, 65535u);
    // Entry 128 is sampled at x 2 * 128 + 2 = 258, where the line is 258 above the bottom, and one
    // pixel is worth 128: 258 * 128 = 33024. The top would be 512 * 128 = 65536, so the last entry
    // is held at 65535.
    QCOMPARE(m_extData->getData(0, {128}, 0), QStringLiteral("33024"));
    // Node data stays in the set, unsent.
    QCOMPARE(m_extData->getData(0, {2}, 1), QStringLiteral("341"));
    QCOMPARE(m_extData->getData(0, {0}, 3), QStringLiteral("3"));
    QCOMPARE(m_extData->getData(0, {0}, 5), QStringLiteral("65535"));

    openTable(0);
    // An empty set gives 0 and 127; the form's own defaults are 128 and 0.
    m_table->form()->firstValueEdit->setText("128");
    m_table->form()->lastValueEdit->setText("0");
    // These are y positions for the graph, 4 pixels per unit and turned upside down: the value 128
    // lies at the top edge, 0 at 508 near the bottom. With n = 2 the middle node falls on half of
    // that, 254.
    QCOMPARE(TableEditorWidget::getTableFirstValue(), 0);
    QCOMPARE(TableEditorWidget::getTableLastValue(), 508);
    QTest::mouseClick(m_table->form()->straightButton, Qt::LeftButton);
    QCOMPARE(tableGraph()->nodes(), (Points {{0, 0}, {256, 254}, {512, 508}}));
    const QList<Sent> table = sent(PS::TABLE);
    // 128 entries plus two for the ends, but in another order than on the other page: the first
    // value goes out before the table and the last value after it. So position 1 is entry 0 again,
    // and position 128 is entry 127.
    QCOMPARE(table.size(), 130);
    QCOMPARE(table.first().index, 0u);
    QCOMPARE(table.first().value, 128u);
    QCOMPARE(table.at(1).value, 128u);
    QCOMPARE(table.at(128).index, 127u);
    QCOMPARE(table.last().index, 127u);
    QCOMPARE(table.last().value, 0u);
    QCOMPARE(m_tableData->getData(0, {}, 64), QStringLiteral("62"));
}

void TstCurveTables::pressesThenExecute()
{
    openExt();
    QWidget *g = extGraph();
    // The first press also creates node 0 at the left edge, so one click leaves two nodes. The
    // right end node is still missing and is added by Execute.
    press(g, {100, 300});
    release(g, {100, 300});
    QCOMPARE(extGraph()->nodes(), (Points {{0, 512}, {100, 300}}));
    press(g, {300, 100});
    release(g, {300, 100});
    // The third press finds three nodes (n = 3): it selects, and a release before
    // Execute moves the node without writing.
    press(g, {104, 305});
    QCOMPARE(extGraph()->selectedNode(), 1);
    release(g, {110, 310});
    QCOMPARE(extGraph()->nodes(), (Points {{0, 512}, {110, 310}, {300, 100}}));
    QCOMPARE(extGraph()->selectedNode(), -1);
    QVERIFY(sent(PS::EXTTBL).isEmpty());
    QCOMPARE(m_ext->form()->nodePointXValueEdit->text(), QStringLiteral("//NA"));

    // Execute adds the end node at (512, 0), which makes n + 1 = 4 nodes, then samples, stores and
    // sends the curve.
    QTest::mouseClick(m_ext->form()->executeButton, Qt::LeftButton);
    QCOMPARE(extGraph()->nodes().last(), QPoint(512, 0));
    QCOMPARE(extGraph()->curve().size(), 256);
    const QList<Sent> ext = sent(PS::EXTTBL);
    QCOMPARE(ext.size(), 258);
    QCOMPARE(ext.first().value, 256u);
    QCOMPARE(ext.at(255).value, 65535u);
    // Element 1 now shows the first user node: x 110, 202 above the bottom.
    QCOMPARE(m_ext->form()->nodePointXValueEdit->text(), QStringLiteral("110"));
    QCOMPARE(m_ext->form()->nodePointYValueEdit->text(), QStringLiteral("202"));

    // A second Execute with n + 1 nodes recomputes; with more it does nothing.
    resetLog();
    // The added point makes five nodes for n = 3. Execute must then leave the keyboard's table as
    // it is.
    extGraph()->addMPoint({400, 400});
    QTest::mouseClick(m_ext->form()->executeButton, Qt::LeftButton);
    QVERIFY(sent(PS::EXTTBL).isEmpty());
}

void TstCurveTables::hitDistance_data()
{
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("selected");
    // Distance is the sum of the x and y differences: (105, 304) is 5 + 4 = 9 from the node and
    // hits, (105, 305) is 10 and misses. In a straight line both would be under 8 pixels away. In
    // the last row the press is 4 from either node, and the higher index is taken.
    QTest::newRow("on the node") << QPoint(300, 100) << QPoint(100, 300) << 1;
    QTest::newRow("9 away") << QPoint(300, 100) << QPoint(105, 304) << 1;
    QTest::newRow("10 away") << QPoint(300, 100) << QPoint(105, 305) << -1;
    QTest::newRow("within reach of both: the later wins")
            << QPoint(108, 300) << QPoint(104, 300) << 2;
}

void TstCurveTables::hitDistance()
{
    QFETCH(QPoint, second);
    QFETCH(QPoint, at);
    QFETCH(int, selected);
    openExt();
    QWidget *g = extGraph();
    // The first two presses place nodes without a release between them. With node 0 that makes
    // three, so the press under test can select but not add.
    press(g, {100, 300});
    press(g, second);
    press(g, at);
    QCOMPARE(extGraph()->selectedNode(), selected);
}

void TstCurveTables::dragStaysInside()
{
    openExt();
    QWidget *g = extGraph();
    press(g, {100, 300});
    press(g, {300, 100});
    press(g, {100, 300});
    drag(g, {200, 50});
    QCOMPARE(extGraph()->nodes().at(1), QPoint(200, 50));
    // A move that leaves the graph is ignored and the node waits at its last inner position. A
    // release outside counts, but is pulled to the nearest edge: (-5, 700) becomes (0, 512).
    drag(g, {600, 40});
    QCOMPARE(extGraph()->nodes().at(1), QPoint(200, 50));
    release(g, {-5, 700});
    QCOMPARE(extGraph()->nodes().at(1), QPoint(0, 512));
    QVERIFY(sent(PS::EXTTBL).isEmpty());

    // After Execute every release writes the whole table again.
    QTest::mouseClick(m_ext->form()->executeButton, Qt::LeftButton);
    resetLog();
    // The second user node is still at (300, 100), so this press picks it. Now that a curve
    // exists, moving a single node changes many entries, so the table goes out as a whole.
    press(g, {300, 100});
    release(g, {320, 90});
    QCOMPARE(sent(PS::EXTTBL).size(), 258);
}

void TstCurveTables::tooFewNodesWriteNothing()
{
    openExt();
    QTest::mouseClick(m_ext->form()->straightButton, Qt::LeftButton);
    const Points curve = extGraph()->curve();
    resetLog();
    // More nodes wanted than the graph holds: releases and Set keep the curve.
    m_ext->form()->nodePointMaxWidget->setCurrentIndex(5);
    QCOMPARE(ExtTblGraph::getNodePoints(), 6);
    press(extGraph(), {170, 342});
    release(extGraph(), {180, 300});
    QTest::mouseClick(m_ext->form()->setnodeButton, Qt::LeftButton);
    QCOMPARE(extGraph()->curve(), curve);
    QVERIFY(sent(PS::EXTTBL).isEmpty());

    // Linear with n = 0 places nothing; a single node gives an empty curve on the table
    // page, which writes no table value.
    ExtTblGraph::setNodePoints(0);
    extGraph()->clearPoints();
    extGraph()->straightPoints();
    QVERIFY(extGraph()->nodes().isEmpty());
    openTable(0);
    // A single node makes n = 0, which the interpolation also stores as the new node count. Such a
    // curve has no samples, so there is nothing to send.
    tableGraph()->addMPoint({0, 0});
    tableGraph()->execInterpolation();
    QCOMPARE(TableGraph::getNodePoints(), 0);
    QVERIFY(tableGraph()->curve().isEmpty());
    QVERIFY(sent(PS::TABLE).isEmpty());
}

void TstCurveTables::extTableControls()
{
    openExt();
    auto *form = m_ext->form();
    // The list names the nodes the user places, while n also counts the end node, so "5" sets n to
    // 6. That number is what the set stores.
    form->nodePointMaxWidget->setCurrentText(QStringLiteral("5"));
    QCOMPARE(ExtTblGraph::getNodePoints(), 6);
    QCOMPARE(m_extData->getData(0, {0}, 3), QStringLiteral("6"));
    // Five presses plus node 0 reach the six nodes that can be placed by hand. The next press hits
    // none of them and must not add a seventh.
    for (int i = 1; i <= 5; ++i)
        press(extGraph(), {80 * i, 400 - 60 * i});
    QCOMPARE(extGraph()->nodes().size(), 6);
    press(extGraph(), {480, 40});
    QCOMPARE(extGraph()->nodes().size(), 6);

    // FIRST VALUE moves node 0 at once and sends nothing.
    form->firstValueEdit->setText(QStringLiteral("1024"));
    QCOMPARE(extGraph()->nodes().first(), QPoint(0, 505));
    QCOMPARE(ExtTblEditorWidget::getExtTblFirstValue(), 1024);
    QVERIFY(sent(PS::EXTTBL).isEmpty());

    // ELEMENT NUMBER shows the node's x and its height above the bottom; the last node of
    // the list is never offered.
    form->nodePointEditWidget->setCurrentText(QStringLiteral("4"));
    QCOMPARE(form->nodePointXValueEdit->text(), QStringLiteral("320"));
    QCOMPARE(form->nodePointYValueEdit->text(), QStringLiteral("352"));
    form->nodePointEditWidget->setCurrentText(QStringLiteral("5"));
    QCOMPARE(form->nodePointXValueEdit->text(), QStringLiteral("//NA"));
    QCOMPARE(form->nodePointYValueEdit->text(), QStringLiteral("//NA"));

    // Each page class keeps its own number in a static member, so a choice here must not show up
    // on the table page. Index 0 is selected again at the end because the value outlives the page.
    form->outputCSourceNumberWidget->setCurrentText(QStringLiteral("6441"));
    QCOMPARE(ExtTblEditorWidget::getOutputCSourceNum(), QStringLiteral("6441"));
    QCOMPARE(TableEditorWidget::getOutputCSourceNum(), QStringLiteral("---"));
    form->outputCSourceNumberWidget->setCurrentIndex(0);
    QVERIFY(sent(PS::EXTTBL).isEmpty());
}

void TstCurveTables::extTableSetReturnsFromItsFile()
{
    openExt();
    press(extGraph(), {100, 300});
    press(extGraph(), {300, 100});
    m_ext->form()->executeButton->click();
    const Points nodes = extGraph()->nodes();
    QTemporaryDir dir;
    const QString file = dir.filePath("curve.txt");
    m_extData->save(file);

    PsDataContainer loaded(PS::EXTTBL);
    loaded.load(file, "curve", PS::Work, 0);
    unlocked(&loaded);
    // Clears the nodes and changes the first value, so that what is found after setPsData must
    // come from the loaded set and not from the page's earlier state.
    m_ext->form()->clearButton->click();
    m_ext->form()->firstValueEdit->setText("7");
    resetLog();
    m_ext->setPsData(&loaded);
    QCOMPARE(extGraph()->nodes(), nodes);
    QCOMPARE(m_ext->form()->firstValueEdit->text(), QStringLiteral("256"));
    QCOMPARE(extGraph()->curve().size(), 256);
    // The dots are drawn from the stored table values and not sampled again from the nodes: x is 2
    // * i + 2 and y is 512 - value / 128. Loading is a pure display step, so nothing may be sent.
    for (int i = 0; i < 256; ++i)
        QCOMPARE(extGraph()->curve().at(i),
                 QPoint(2 * i + 2, 512 - int(loaded.getDataAsUInt(0, {quint16(i)}, 0) / 128)));
    // The loaded set counts as executed, as it does after pressing Execute.
    QVERIFY(extGraph()->getBezierFlag());
    QVERIFY(sent(PS::EXTTBL).isEmpty());
    // Binds the page back to the fixture's container, because the local one is destroyed at the
    // end of this function and the page is not.
    m_ext->setPsData(m_extData.get());
}

void TstCurveTables::extTableDrawsStoredValues()
{
    openExt();
    PsDataContainer set(PS::EXTTBL);
    unlocked(&set);
    // 70000 is more than an entry can hold; 70000 / 128 = 546 would give a negative y, so the dot
    // is held at 0. For 65535 the quotient is 511 and y is 1, and an entry without a value is
    // drawn as 0 at the bottom.
    set.setData(QStringLiteral("70000"), 0, {5}, 0, false);
    set.setData(QStringLiteral("65535"), 0, {6}, 0, false);
    resetLog();
    m_ext->setPsData(&set);
    // No node entries: dots only, and the next presses place new nodes.
    QVERIFY(extGraph()->nodes().isEmpty());
    QCOMPARE(extGraph()->curve().at(5), QPoint(12, 0));
    QCOMPARE(extGraph()->curve().at(6), QPoint(14, 1));
    QCOMPARE(extGraph()->curve().at(0), QPoint(2, 512));
    // The old dots do not count as nodes: this press starts a new list with node 0 and the pressed
    // point.
    press(extGraph(), {100, 100});
    QCOMPARE(extGraph()->nodes().size(), 2);
    QVERIFY(sent(PS::EXTTBL).isEmpty());
    m_ext->setPsData(m_extData.get());
}

void TstCurveTables::tableLoad_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("label");
    // The id under which the volume is sent for a MIDI table; -1 marks a set that is none and must
    // send nothing.
    QTest::addColumn<int>("volumeId");
    QTest::newRow("set 2") << 2 << "MIDI L velo/vol" << 159;
    QTest::newRow("set 3") << 3 << "MIDI R velo/vol" << 160;
    QTest::newRow("set 0") << 0 << "" << -1;
    QTest::newRow("set 1") << 1 << "" << -1;
}

void TstCurveTables::tableLoad()
{
    QFETCH(int, number);
    QFETCH(QString, label);
    QFETCH(int, volumeId);
    openTable(0);
    PsDataContainer set(PS::TABLE);
    set.setPsRelationship(PS::Work, number);
    unlocked(&set);
    set.setData(QStringLiteral("200"), 0, {0}, TableEditorWidget::VolumeIndex, false);
    // Moves first value and node count away from their defaults, so that the checks below can see
    // them return.
    m_table->form()->firstValueEdit->setText("9");
    m_table->form()->nodePointMaxWidget->setCurrentIndex(4);
    resetLog();
    m_table->setPsData(&set);
    auto *form = m_table->form();
    QCOMPARE(form->midiarrangeLabel->text(), label);
    const bool midi = volumeId > 0;
    QCOMPARE(form->miditestenableCheckBox->isEnabled(), midi);
    QCOMPARE(form->midiarrangeVolFader->isEnabled(), midi);
    QCOMPARE(form->outarrangeButton->isEnabled(), midi);
    // No node entries: the defaults return and no table value is sent.
    QCOMPARE(form->firstValueEdit->text(), QStringLiteral("0"));
    QCOMPARE(form->lastValueEdit->text(), QStringLiteral("127"));
    QCOMPARE(form->nodePointMaxWidget->currentText(), QStringLiteral("1"));
    QCOMPARE(form->midiarrangeVolFader->value(), 200ull);
    // The fader shows the volume relative to 128: 200 - 128 = 72. The stored and the sent number
    // remain 200.
    QCOMPARE(form->midiarrangeVolFader->displayedText(), QStringLiteral("72"));
    QVERIFY(sent(PS::TABLE).isEmpty());
    // Only a MIDI table sends its volume offset.
    const QList<Sent> system = sent(PS::SYSTEM);
    if (midi) {
        QCOMPARE(system.size(), 1);
        QCOMPARE(int(system.first().id), volumeId);
        QCOMPARE(system.first().value, 200u);
    } else {
        QVERIFY(system.isEmpty());
    }
    QCOMPARE(set.getData(0, {0}, TableEditorWidget::VolumeIndex), QStringLiteral("200"));

    resetLog();
    // Setting the box from code works even while it is disabled for the user, so the two flags 1
    // and 0 are expected for the non-MIDI sets as well.
    form->miditestenableCheckBox->setChecked(true);
    form->miditestenableCheckBox->setChecked(false);
    const QList<Sent> flags = sent(PS::SYSTEM);
    QCOMPARE(flags.size(), 2);
    QCOMPARE(flags.at(0).id, 158u);
    QCOMPARE(flags.at(0).value, 1u);
    QCOMPARE(flags.at(1).value, 0u);
    m_table->setPsData(m_tableData.get());
}

void TstCurveTables::tableSetWithNodesResends()
{
    openTable(0);
    m_table->form()->firstValueEdit->setText("50");
    m_table->form()->straightButton->click();
    const Points nodes = tableGraph()->nodes();
    // Spoils the node count and clears the graph; binding the same container again has to bring
    // both back from the set.
    TableGraph::setNodePoints(4);
    m_table->form()->clearButton->click();
    resetLog();
    m_table->setPsData(m_tableData.get());
    QCOMPARE(tableGraph()->nodes(), nodes);
    QCOMPARE(TableGraph::getNodePoints(), 2);
    QCOMPARE(m_table->form()->firstValueEdit->text(), QStringLiteral("50"));
    QCOMPARE(m_table->form()->lastValueEdit->text(), QStringLiteral("127"));
    // Unlike the page with 256 entries, this one sends its table when a set with nodes is bound:
    // 128 entries with the first value before them and the last after them.
    const QList<Sent> table = sent(PS::TABLE);
    QCOMPARE(table.size(), 130);
    QCOMPARE(table.first().value, 50u);
    QCOMPARE(table.last().value, 127u);
}

void TstCurveTables::arrangeFile()
{
    QTemporaryDir dir;
    nuv::velk::data::Settings settings(QStringLiteral("curves"), false);
    settings.m_values.insert(QStringLiteral("SourceOutputPath"), dir.filePath("out"));
    nuv::velk::data::Settings *before = nuv::velk::data::Settings::s_current;
    nuv::velk::data::Settings::s_current = &settings;

    openTable(0);
    const QString saved = dir.filePath("set.txt");
    // Entries 0 and 127 get distinct values and those between stay at 0, so the output shows both
    // the order and the full length of the table.
    m_tableData->setData(QStringLiteral("7"), 0, {}, 0, false);
    m_tableData->setData(QStringLiteral("99"), 0, {}, 127, false);
    m_tableData->setData(QStringLiteral("140"), 0, {0}, TableEditorWidget::VolumeIndex, false);
    m_tableData->save(saved);

    struct Case
    {
        int number;
        QString name;
        QString file;
        QString prefix;
    };
    // The file is named after the set, with path characters made harmless to the target directory:
    // in "../x/Right" the leading dot and both slashes become underscores, while the second dot
    // stays. The prefix follows from the number, L for 2 and R for 3.
    const QList<Case> cases {{2, "Left", "Left.dat", "L"},
                             {3, "../x/Right", "_._x_Right.dat", "R"}};
    // A link planted at a name is replaced, never written through.
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    {
        QFile outside(dir.filePath("outside.txt"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("outside");
    }
    QVERIFY(QFile::link(dir.filePath("outside.txt"), dir.filePath("out/Left.dat")));
    for (const Case &c : cases) {
        PsDataContainer set(PS::TABLE);
        set.load(saved, c.name, PS::Work, c.number);
        unlocked(&set);
        m_table->setPsData(&set);
        QCOMPARE(m_table->midiArrangeFilePath(), QDir(dir.filePath("out")).filePath(c.file));
        m_table->form()->outarrangeButton->click();
        QFile file(m_table->midiArrangeFilePath());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        // Two statements, each ended by a newline, split into three parts with the last one empty.
        // 128 values need 127 separators.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QString("var %1_table = [7 , 0 , 0 , ").arg(c.prefix)));
        QVERIFY(lines.at(0).endsWith(" , 0 , 99];"));
        QCOMPARE(lines.at(0).count(" , "), 127);
        QCOMPARE(lines.at(1), QString("var %1_vol = 140;").arg(c.prefix));
        QCOMPARE(lines.at(2), QString());
    }
    // Hidden files are listed too, so a temporary file left behind by the writing would be
    // noticed.
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QVERIFY(!QFileInfo(dir.filePath("out/Left.dat")).isSymLink());
    QFile outside(dir.filePath("outside.txt"));
    QVERIFY(outside.open(QIODevice::ReadOnly));
    QCOMPARE(outside.readAll(), QByteArray("outside"));

    // Set 0 is no MIDI table: no file.
    PsDataContainer other(PS::TABLE);
    other.load(saved, "Other", PS::Work, 0);
    unlocked(&other);
    m_table->setPsData(&other);
    QVERIFY(m_table->midiArrangeFilePath().isEmpty());
    m_table->form()->outarrangeButton->click();
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files).size(), 2);
    m_table->setPsData(m_tableData.get());
    // Puts the former settings back before the local object, which the static pointer refers to,
    // is destroyed.
    nuv::velk::data::Settings::s_current = before;
}

// A file that cannot be replaced is logged as the window's other write errors are, and
// stays as it was.
void TstCurveTables::arrangeFileFailureIsReported()
{
    QTemporaryDir dir;
    nuv::velk::data::Settings settings(QStringLiteral("curves"), false);
    settings.m_values.insert(QStringLiteral("SourceOutputPath"), dir.filePath("out"));
    nuv::velk::data::Settings *before = nuv::velk::data::Settings::s_current;
    nuv::velk::data::Settings::s_current = &settings;

    openTable(0);
    const QString saved = dir.filePath("set.txt");
    m_tableData->save(saved);
    PsDataContainer set(PS::TABLE);
    set.load(saved, "Left", PS::Work, 2);
    unlocked(&set);
    m_table->setPsData(&set);
    const QString path = m_table->midiArrangeFilePath();
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    // Just the file is made read-only. Its directory stays writable, so the permission of the
    // target itself has to stop the replacement.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The message is expected as well as silenced: QTest fails the test if it does not appear. The
    // path is escaped because its dots and other signs would otherwise act as a pattern.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("File Write Error: " + QRegularExpression::escape(path)));
    m_table->form()->outarrangeButton->click();
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    m_table->setPsData(m_tableData.get());
    nuv::velk::data::Settings::s_current = before;
}

void TstCurveTables::oddNodeData_data()
{
    // count is the text stored as the node count, while nodes says how many coordinate pairs are
    // really written. A sound set has one pair more than its count, as in "20" with 21; the rows
    // for 0 and 1 break that, and the others spoil the coordinates or the count itself.
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<bool>("missingY");
    QTest::addColumn<bool>("noNumber");
    QTest::newRow("count 0") << "0" << 3 << false << false;
    QTest::newRow("count 1") << "1" << 3 << false << false;
    QTest::newRow("count 20") << "20" << 21 << false << false;
    QTest::newRow("missing coordinate") << "3" << 4 << true << false;
    QTest::newRow("no number") << "x" << 4 << false << true;
}

void TstCurveTables::oddNodeData()
{
    QFETCH(QString, count);
    QFETCH(int, nodes);
    QFETCH(bool, missingY);
    QFETCH(bool, noNumber);
    // Both pages read the same layout, so one loop feeds the same odd set to each: index 3 for the
    // count, 1 for x and 2 for y. A missing y is simply not written, for node 1.
    for (PS::Category category : {PS::EXTTBL, PS::TABLE}) {
        PsDataContainer set(category);
        unlocked(&set);
        set.setData(count, 0, {0}, 3, false);
        for (int j = 0; j < nodes; ++j) {
            const QVector<unsigned short> block {quint16(j)};
            set.setData(noNumber ? QStringLiteral("?") : QString::number(j * 20), 0, block, 1,
                        false);
            if (!(missingY && j == 1))
                set.setData(QString::number(500 - j * 20), 0, block, 2, false);
        }
        if (category == PS::EXTTBL) {
            openExt();
            m_ext->setPsData(&set);
            // How many nodes survive is left open, as long as there are no more than were stored.
            // The clicks that follow check nothing by value; they run the editing steps on
            // whatever the load left behind.
            QVERIFY(extGraph()->nodes().size() <= nodes);
            m_ext->form()->straightButton->click();
            press(extGraph(), {10, 10});
            release(extGraph(), {20, 20});
            m_ext->form()->setnodeButton->click();
            // The set belongs to this pass of the loop, so the page has to let go of it before the
            // pass ends.
            m_ext->setPsData(m_extData.get());
        } else {
            openTable(0);
            m_table->setPsData(&set);
            QVERIFY(tableGraph()->nodes().size() <= nodes);
            // The curve may be empty or partial, but not longer than the table's 128 entries.
            QVERIFY(tableGraph()->curve().size() <= 128);
            m_table->form()->executeButton->click();
            m_table->form()->setnodeButton->click();
            m_table->setPsData(m_tableData.get());
        }
    }
}

BRIMLET_TEST_MAIN(TstCurveTables)
#include "tst_curvetables.moc"
