/*
 * Tests the envelope editor pages, their graphs and the LFO wave selector with Qt Test and a
 * simulated keyboard. Small subclasses supply the parameter ids and step counts, and bind() joins
 * such a page to a container. The tests then follow values from the container through the step
 * rows to the graph, and edits back to the container. Plotting and time conversion are checked as
 * plain calculations with no container. The simulator keeps its memory and log between tests, so
 * tests that count messages settle the traffic and clear the log first.
 */
#include "EnvelopeEditorWidget.h"
#include "KeyboardSimulator.h"
#include "LFOWaveSelectWidget.h"
#include "LevelTimeEnvelopeEditorWidget.h"
#include "PitchEnvelopeEditorWidget.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "ToneEnvGraphWidgetSub.h"
#include "TvaEnvelopeGraph.h"
#include "VelkSession.h"
#include "ui_EnvelopeEditorWidget.h"
#include "ui_EnvelopeStepUnitWidget.h"
#include "ui_LFOWaveSelectWidget.h"
#include "ui_LevelTimeEnvelopeStepUnitWidget.h"
#include "ui_PitchEnvelopeStepUnitWidget.h"

#include <QTest>
#include <QWheelEvent>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;
using Block = QVector<unsigned short>;

namespace {

// The split's TVA envelope: shift 7 on a 0..16383 level.
class TvaKind : public EnvelopeEditorWidget
{
public:
    // Plain members instead of constants, so a test can alter the page. The category, count and
    // loop id have to be set before bind(), which builds the rows from them.
    PS::Category cat = PS::SPLIT;
    unsigned int count = 4;
    // The value 255 means that there is no loop control parameter, and the page then hides the
    // control.
    unsigned int loop = 42;
    PS::Category category() const override { return cat; }
    QString envelopeTitle() const override { return "SplitTvaEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 47; }
    unsigned int levelShift() const override { return 7; }
    unsigned int ratePsId() const override { return 48; }
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return loop; }
    unsigned int envelopeCount() const override { return count; }
    unsigned int stepCount() const override { return 7; }
};

// Three steps with levels under id 3 and rates under id 4. Each level is edited as a coarse and a
// fine part.
class PitchKind : public PitchEnvelopeEditorWidget
{
public:
    PS::Category category() const override { return PS::SPLIT; }
    QString envelopeTitle() const override { return "SplitPitchEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 3; }
    unsigned int ratePsId() const override { return 4; }
    unsigned int stepCount() const override { return 3; }
};

class AmpKind : public LevelTimeEnvelopeEditorWidget
{
public:
    using LevelTimeEnvelopeEditorWidget::LevelTimeEnvelopeEditorWidget;
    // Changed by tests before binding: a step count of 0 gives an empty page, and another level id
    // changes the scale used by fixLevel().
    unsigned int steps = 7;
    unsigned int level = 37, time = 38;
    PS::Category category() const override { return PS::LAYERTONE; }
    QString envelopeTitle() const override { return "OSC1 Amp Envelope"; }
    unsigned int levelPsId() const override { return level; }
    unsigned int timePsId() const override { return time; }
    unsigned int stepCount() const override { return steps; }
    // Two names for up to seven steps, so the page has to cope with steps that have no name.
    QStringList stepNames() const override { return {"Initial", "Attack"}; }
};

// The smallest page a graph box can ask for its data. Levels are always 64, and times come from
// the list, with 0 for steps beyond its end because value() returns a default there.
class Host : public EditorWidgetBase
{
public:
    PS::Category category() const override { return PS::TONE; }
    int getEnvelopeData(int step, unsigned int, bool isLevel) override
    {
        ++asked;
        return isLevel ? 64 : times.value(step);
    }
    QList<int> times {0, 128};
    // Counts the queries, so a test can tell whether a box has read its steps again.
    int asked = 0;
};

class CountingGraph : public TvaEnvelopeGraph
{
public:
    int steps = 0;
};

// As a window binds a page: locked while it is built, opened once afterwards.
template<typename Page>
Page *bind(Page *page, PsDataContainer *container)
{
    // The page needs the container before it fills its lists and builds its rows. Returning the
    // page lets a caller put the call straight into a unique_ptr.
    page->setPsData(container);
    page->reloadListItems();
    page->initialize();
    container->unlock();
    // Comes after the unlocking and brings the stored values into the rows and the graph.
    page->reload();
    return page;
}

} // namespace

// The tests make the container a child of its page after binding, so destroying the page frees
// both. The simulated keyboard is shared by the whole run.
class TstEnvelopeEditors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void plotPoints_data();
    void plotPoints();
    void colours();
    void rulerTicks();
    void stepEditorEnvelopeNumberRebinds();
    void stepEditorHidesWhatItLacks();
    void stepEditorShiftsLevels();
    void allLevelAtTheBounds();
    void drumRowsFollowInstBlock();
    void graphRedrawsOnlyForItsParameters();
    void wheelOverArrowsOnly();
    void replacedContainerKeepsTheGraphListening();
    void pitchConversion_data();
    void pitchConversion();
    void pitchGraph();
    void graphBoxes();
    void timeToRate_data();
    void timeToRate();
    void levelTimePage();
    void lfoOutsideToneShowsTheStoredValue();
    void lfoToneFollowsTheTimbre();
    void lfoSilentKeyboard();

private:
    std::unique_ptr<KeyboardSimulator> m_keyboard;
};

void TstEnvelopeEditors::initTestCase()
{
    m_keyboard = std::make_unique<KeyboardSimulator>();
    QVERIFY(nuv::test::connectVelk(*m_keyboard));
    PsItemStringTable::s_instance.initialize();
}

// The communicator is deleted before the keyboard, so it never refers to one that has gone.
void TstEnvelopeEditors::cleanupTestCase()
{
    delete KeyboardCommunicatorVelk::instance();
    m_keyboard.reset();
}

// A step takes up at most one unit, the width divided by the number of units. Rate 1023 adds no
// width and rate 0 adds a full unit. Levels count up from the bottom, so in a height of 70 level 0
// lies at y = 70.
void TstEnvelopeEditors::plotPoints_data()
{
    QTest::addColumn<QList<unsigned int>>("levels");
    QTest::addColumn<QList<unsigned int>>("rates");
    QTest::addColumn<unsigned int>("maximum");
    QTest::addColumn<int>("release");
    QTest::addColumn<QList<double>>("xs");
    QTest::addColumn<QList<double>>("ys");
    QTest::addColumn<int>("held");
    const QList<unsigned int> seven {0, 0, 0, 0, 0, 0, 0};
    const QList<unsigned int> fastest {1023, 1023, 1023, 1023, 1023, 1023, 1023};
    // Width 700: one unit is 100.
    QTest::newRow("held segment one unit wide")
            << seven << fastest << 100u << 5 << QList<double> {0, 0, 0, 0, 0, 100, 100, 100}
            << QList<double> {70, 70, 70, 70, 70, 70, 70, 70} << 5;
    QTest::newRow("no held segment") << seven << fastest << 100u << 255
                                     << QList<double> {0, 0, 0, 0, 0, 0, 0}
                                     << QList<double> {70, 70, 70, 70, 70, 70, 70} << -1;
    QTest::newRow("release out of range counts as none")
            << seven << fastest << 100u << 0 << QList<double> {0, 0, 0, 0, 0, 0, 0}
            << QList<double> {70, 70, 70, 70, 70, 70, 70} << -1;
    // Three steps share 700, so the first, with rate 0, ends at 700/3 and the others add nothing.
    // Levels are not clamped: 200 of 100 gives y = 70 - 140 = -70, above the plot.
    QTest::newRow("levels: top, bottom, above the top")
            << QList<unsigned int> {100, 0, 200} << QList<unsigned int> {0, 1023, 1023} << 100u
            << 255 << QList<double> {700.0 / 3, 700.0 / 3, 700.0 / 3} << QList<double> {0, 70, -70}
            << -1;
    QTest::newRow("single step") << QList<unsigned int> {50} << QList<unsigned int> {1023} << 100u
                                 << 255 << QList<double> {0} << QList<double> {35} << -1;
    // A maximum of 0 cannot scale a level, so no points are returned and the caller has nothing to
    // draw.
    QTest::newRow("no maximum yet") << seven << fastest << 0u << 5 << QList<double> {}
                                    << QList<double> {} << -1;
}

void TstEnvelopeEditors::plotPoints()
{
    QFETCH(QList<unsigned int>, levels);
    QFETCH(QList<unsigned int>, rates);
    QFETCH(unsigned int, maximum);
    QFETCH(int, release);
    QFETCH(QList<double>, xs);
    QFETCH(QList<double>, ys);
    QList<TvaEnvelopeStep> steps;
    for (int i = 0; i < levels.size(); ++i)
        steps.append({levels[i], rates[i]});
    // Neither -1 nor a point index, so the comparison at the end also fails if plotPoints() never
    // writes the output.
    int held = -2;
    const QVector<QPointF> points = TvaEnvelopeGraph::plotPoints(steps, maximum, release, 700, 70,
                                                                 &held);
    // Has to come before the loop, which indexes the expected lists by the number of points.
    QCOMPARE(points.size(), xs.size());
    for (int i = 0; i < points.size(); ++i) {
        // Uses an absolute tolerance, since QCOMPARE on doubles compares relatively and is
        // unsuitable where the expected value is 0.
        QVERIFY2(qAbs(points[i].x() - xs[i]) < 1e-6, qPrintable(QString::number(i)));
        QVERIFY2(qAbs(points[i].y() - ys[i]) < 1e-6, qPrintable(QString::number(i)));
    }
    QTEST(held, "held");
}

void TstEnvelopeEditors::colours()
{
    TvaEnvelopeGraph graph;
    graph.resize(200, 100);
    graph.centerLineVisible = true;
    graph.setMaxLevel(100);
    // Each pair is level, then rate. The curve starts in the bottom-left corner and reaches the
    // top after one unit, half the plot width, so the pixels sampled at x = 190 and x = 150 lie to
    // its right.
    graph.setSteps({{0, 1023}, {100, 0}});
    graph.setReleaseStepIndex(255);
    // grab() renders the widget without showing it on screen.
    const QImage image = graph.grab().toImage();
    const QWidget *plot = graph.findChild<QWidget *>("main");
    QVERIFY(plot);
    QCOMPARE(image.pixelColor(190, 80), QColor(32, 32, 48));
    // The one-pixel centre line on a pixel edge: half centre colour, half background.
    QCOMPARE(image.pixelColor(150, plot->height() / 2), QColor(64, 64, 128));
    // The node at the bottom-left corner.
    QCOMPARE(image.pixelColor(2, plot->height() - 2), QColor(128, 128, 255));
}

void TstEnvelopeEditors::rulerTicks()
{
    // Ticks are multiples of 50, up to the sum of the two arguments: 120 + 100 = 220 ends at 200,
    // and 0 + 120 ends at 100. They may begin before the first argument.
    QCOMPARE(TvaEnvelopeGraphHRuler::ticks(120, 100), (QList<int> {50, 100, 150, 200}));
    QCOMPARE(TvaEnvelopeGraphHRuler::ticks(0, 120), (QList<int> {0, 50, 100}));
}

void TstEnvelopeEditors::stepEditorEnvelopeNumberRebinds()
{
    auto *container = new PsDataContainer(PS::SPLIT);
    container->unlock();
    // The key reads block, parameter name, element. Block 2:3 is step 3 of envelope 2, which the
    // page sees as block {2, 3}.
    container->setData("2:3|SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL|0", "1280");
    // Locked again so that bind() starts from the state a new container has.
    container->lock();
    std::unique_ptr<TvaKind> page(bind(new TvaKind, container));
    container->setParent(page.get());
    QCOMPARE(page->form()->envelopeNumber->count(), 4);
    QCOMPARE(page->form()->envelopeNumber->itemText(3), QString("3"));
    page->form()->envelopeNumber->setCurrentIndex(2);
    // The loop control belongs to a whole envelope and has one block number, whereas a step's
    // level also needs the step index.
    QCOMPARE(page->form()->loopEnvelopeControl->getPsBlock(), (Block {2}));
    for (int i = 0; i < 7; ++i)
        QCOMPARE(page->stepRows()[i]->form()->level->getPsBlock(),
                 (Block {2, static_cast<unsigned short>(i)}));
    // The fader works on the level shifted right by 7: 1280 / 128 = 10. The graph below receives
    // the unshifted 1280, and accordingly its maximum is 16383.
    QCOMPARE(page->stepRows()[3]->form()->level->value(), 10ull);
    auto *graph = page->form()->graphWidget;
    QCOMPARE(graph->steps.size(), 7);
    QCOMPARE(graph->steps[3].level, 1280u);
    QCOMPARE(graph->maxLevel, 16383);
    QCOMPARE(graph->releaseStepIndex, 5);
    QCOMPARE(page->windowTitle(), QString("SplitTvaEnvelopeEditor"));
}

void TstEnvelopeEditors::stepEditorHidesWhatItLacks()
{
    auto *container = new PsDataContainer(PS::SPLIT);
    auto *page = new TvaKind;
    // A single envelope makes the number selector pointless, and 255 removes the loop control.
    // Both settings must be in place before bind().
    page->count = 1;
    page->loop = 255;
    std::unique_ptr<TvaKind> owner(bind(page, container));
    container->setParent(page);
    // isHidden() reads the widget's own flag, so it works although the page is never shown;
    // isVisible() would be false for everything.
    QVERIFY(page->form()->envelopeNumber->isHidden());
    QVERIFY(page->form()->envelopeNumberLabel->isHidden());
    QVERIFY(page->form()->loopEnvelopeControl->isHidden());
    QVERIFY(!page->form()->loopEnvelopeControl->isEnabled());
    QVERIFY(page->form()->loopEnvelopeControlLabel->isHidden());
    // The first step has no rate to edit, but its row carries the level caption for the column.
    // Later rows show the rate and hide the caption.
    QVERIFY(page->stepRows()[0]->form()->rate->isHidden());
    QVERIFY(!page->stepRows()[0]->form()->levelLabel->isHidden());
    QVERIFY(page->stepRows()[1]->form()->levelLabel->isHidden());
    QVERIFY(!page->stepRows()[1]->form()->rate->isHidden());
    QCOMPARE(page->stepRows()[6]->form()->label->text(), QString("Release 2"));
    // The envelope number stays in the block as 0 even if there is just one envelope.
    QCOMPARE(page->stepRows()[1]->form()->level->getPsBlock(), (Block {0, 1}));
}

void TstEnvelopeEditors::stepEditorShiftsLevels()
{
    auto *container = new PsDataContainer(PS::SPLIT);
    container->unlock();
    // 400 is not a multiple of 128. The fader shows 400 >> 7 = 3, and the remainder of 16 is not
    // visible.
    container->setData("0:1|SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL|0", "400");
    container->lock();
    std::unique_ptr<TvaKind> page(bind(new TvaKind, container));
    container->setParent(page.get());
    SimpleFader *level = page->stepRows()[1]->form()->level;
    QCOMPARE(level->maximum(), 127ull);
    QCOMPARE(level->value(), 3ull);
    nuv::test::settleVelk();
    // Cleared after settling, so that the two edits are what is counted.
    m_keyboard->clearLog();
    // The fader already stands at 3, so it is moved away and back to make 3 a real edit. It then
    // stores 3 * 128 = 384, and the remainder of the original 400 is gone.
    level->setValue(4);
    level->setValue(3);
    QCOMPARE(container->getData(47, {0, 1}, 0), QString("384"));
    nuv::test::settleVelk();
    QVERIFY(m_keyboard->receivedCount(sysex::IPS) >= 2);
}

void TstEnvelopeEditors::allLevelAtTheBounds()
{
    auto *container = new PsDataContainer(PS::SPLIT);
    container->unlock();
    // The rows start at the top, the bottom and between: 127, 0 and 10 on the faders.
    container->setData("0:0|SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL|0", "16383");
    container->setData("0:1|SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL|0", "0");
    container->setData("0:2|SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL|0", "1280");
    container->lock();
    std::unique_ptr<TvaKind> page(bind(new TvaKind, container));
    container->setParent(page.get());
    page->form()->allLevelUp->click();
    // The row at the top stays at 127 while the others still rise by one. Row 2 goes from 10 to 11
    // and stores 11 * 128 = 1408.
    QCOMPARE(page->stepRows()[0]->form()->level->value(), 127ull);
    QCOMPARE(page->stepRows()[2]->form()->level->value(), 11ull);
    QCOMPARE(container->getData(47, {0, 2}, 0), QString("1408"));
    page->form()->allLevelDown->click();
    page->form()->allLevelDown->click();
    // This row rose to 1, fell to 0 with the first click and stayed there with the second, without
    // wrapping round. Row 0 went from 127 to 125.
    QCOMPARE(page->stepRows()[1]->form()->level->value(), 0ull);
    QCOMPARE(container->getData(47, {0, 1}, 0), QString("0"));
    QCOMPARE(page->stepRows()[0]->form()->level->value(), 125ull);
}

void TstEnvelopeEditors::drumRowsFollowInstBlock()
{
    auto *container = new PsDataContainer(PS::DRUM);
    auto *page = new TvaKind;
    page->cat = PS::DRUM;
    page->count = 1;
    page->loop = 255;
    std::unique_ptr<TvaKind> owner(bind(page, container));
    container->setParent(page);
    // For drums the first block number is the instrument, not the envelope. Setting the member has
    // no effect on the rows until reload() binds them again.
    page->instBlock = 5;
    page->reload();
    QCOMPARE(page->stepRows()[2]->form()->level->getPsBlock(), (Block {5, 2}));
}

void TstEnvelopeEditors::graphRedrawsOnlyForItsParameters()
{
    auto *container = new PsDataContainer(PS::SPLIT);
    std::unique_ptr<TvaKind> page(bind(new TvaKind, container));
    container->setParent(page.get());
    auto *graph = page->form()->graphWidget;
    // Emptied by hand as a marker: a redraw would fill it with seven steps again.
    graph->steps.clear();
    // First the right id in a foreign category, then the right category with a foreign id. The
    // graph must ignore both.
    page->reloadGraph(PS::INST, 47);
    page->reloadGraph(PS::SPLIT, 25);
    QVERIFY(graph->steps.isEmpty());
    // A change of another envelope of the page's ids redraws the one shown.
    container->setData("3:1|SPLIT_TVA_ENV_STEP_RATE_LEVEL_RATE|0", "12");
    QCOMPARE(graph->steps.size(), 7);
}

void TstEnvelopeEditors::wheelOverArrowsOnly()
{
    auto *container = new PsDataContainer(PS::SPLIT);
    std::unique_ptr<TvaKind> page(bind(new TvaKind, container));
    container->setParent(page.get());
    page->resize(900, 500);
    page->show();
    // The wheel positions are derived from the laid-out geometry, so the page has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    SimpleFader *level = page->stepRows()[2]->form()->level;
    const unsigned long long before = level->value();
    // Sends the event to the page itself, with the centre of the target translated into page
    // coordinates, because it is the page that decides by position. A delta of 120 is one notch
    // up, and -120 is one notch down.
    auto wheel = [&](QWidget *over, int delta) {
        const QPointF at = over->mapTo(page.get(), over->rect().center());
        QWheelEvent event(at, QPointF(page->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.get(), &event);
    };
    wheel(page->form()->label_4, 120);
    QCOMPARE(level->value(), before);
    // The direction of the wheel decides, not the arrow beneath it: turning up over the down arrow
    // raises the levels.
    wheel(page->form()->allLevelDown, 120);
    QCOMPARE(level->value(), before + 1);
    wheel(page->form()->allLevelUp, -120);
    QCOMPARE(level->value(), before);
}

void TstEnvelopeEditors::replacedContainerKeepsTheGraphListening()
{
    auto *first = new PsDataContainer(PS::SPLIT);
    std::unique_ptr<TvaKind> page(bind(new TvaKind, first));
    first->setParent(page.get());
    auto *second = new PsDataContainer(PS::SPLIT, page.get());
    second->unlock();
    // No reload() follows, so the change below reaches the graph only if setPsData() has moved the
    // listening to the new container.
    page->setPsData(second);
    second->setData("0:4|SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL|0", "2560");
    QCOMPARE(page->form()->graphWidget->steps.value(4).level, 2560u);
    QCOMPARE(page->stepRows()[4]->psData(), second);
    // The old container still exists as a child of the page. A change in it must no longer reach
    // the graph.
    first->setData("0:4|SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL|0", "128");
    QCOMPARE(page->form()->graphWidget->steps.value(4).level, 2560u);
}

// The stored centre is 8192 and a coarse step is 128. For 8292 the distance is 100, nearer to 128
// than to 0, so it shows coarse 1 and fine 100 - 128 = -28. For 8064 it is exactly -128.
void TstEnvelopeEditors::pitchConversion_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("coarseShown");
    QTest::addColumn<int>("fineShown");
    QTest::newRow("centre") << "8192" << 0 << 0;
    QTest::newRow("rounds to the next coarse step") << "8292" << 1 << -28;
    QTest::newRow("one coarse step down") << "8064" << -1 << 0;
}

void TstEnvelopeEditors::pitchConversion()
{
    QFETCH(QString, stored);
    auto *container = new PsDataContainer(PS::SPLIT);
    container->unlock();
    container->setData("1|SPLIT_PITCH_ENV_LEVEL|0", stored);
    container->lock();
    std::unique_ptr<PitchKind> page(bind(new PitchKind, container));
    container->setParent(page.get());
    auto *row = page->stepRows()[1]->form();
    // Subtracting the display offset gives the number the user sees. The casts to int are needed
    // because the fader's values are unsigned and -28 would wrap.
    QTEST(int(row->coarse->value()) - int(row->coarse->displayOffset()), "coarseShown");
    QTEST(int(row->fine->value()) - int(row->fine->displayOffset()), "fineShown");
    QCOMPARE(row->coarse->minimum(), 1ull);
    QCOMPARE(row->coarse->maximum(), 127ull);
}

void TstEnvelopeEditors::pitchGraph()
{
    auto *container = new PsDataContainer(PS::SPLIT);
    auto *page = new PitchKind;
    std::unique_ptr<PitchKind> owner(page);
    page->setPsData(container);
    // Reloading before initialize() finds no step rows yet. The graph has to stay empty.
    page->reload();
    auto *graph = page->findChild<PitchEnvelopeGraph *>("graphWidget");
    QVERIFY(graph->points.isEmpty());
    page->reloadListItems();
    page->initialize();
    container->unlock();
    page->reload();
    container->setParent(page);
    // Three steps give four points.
    QCOMPARE(graph->points.size(), 4);
    auto *row = page->stepRows()[0]->form();
    // Only the coarse part moves; with the fine part at its centre the stored level is 65 * 128 =
    // 8320.
    row->coarse->setValue(65);
    QCOMPARE(container->getData(3, {0}, 0), QString("8320"));
    // Read from the parameter table, so the test follows the parameter's real maximum.
    const unsigned int rmax = PsGetParameterAttrib(PS::SPLIT, 4).maximum;
    container->setData(QString("1|SPLIT_PITCH_ENV_RATE|0"), QString::number(rmax));
    QCOMPARE(graph->points[1].second, double(rmax));
    const QVector<QPointF> p = PitchEnvelopeGraph::plotPoints(graph->points, 16383, rmax, 300, 100);
    // At a width of 300 each of the three segments takes at most 100. The maximum rate makes the
    // first one 0 wide, and the next one has its full width.
    QCOMPARE(p[1].x(), 0.0);
    QCOMPARE(p[2].x(), 100.0);
}

void TstEnvelopeEditors::graphBoxes()
{
    auto *container = new PsDataContainer(PS::TONE);
    // Lives on the stack; the container and the boxes are its children and are destroyed with it.
    Host host;
    container->setParent(&host);
    host.setPsData(container);
    container->unlock();
    auto *box = new DrumPitchEnvGraphWidgetSub(&host);
    host.initializeSubUnit(box);
    TvaEnvelopeGraph *graph = box->graph();
    QCOMPARE(graph->steps.size(), 2);
    // Host answers with times 0 and 128, the two ends of the box's scale: the fastest rate, 1023,
    // and the slowest, 0.
    QCOMPARE(graph->steps[0].rate, 1023u);
    QCOMPARE(graph->steps[1].rate, 0u);
    QCOMPARE(graph->releaseStepIndex, 255);
    QVERIFY(graph->centerLineVisible);
    const int before = host.asked;
    container->setData("|TONE_TONE_KEYON_TIMBRE_TYPE|0", "2");
    // A change of the timbre type makes the box read its data again: two steps, each asked for a
    // level and a time.
    QCOMPARE(host.asked - before, 4);
    auto *amp = new LayerToneAmpEnvGraphWidgetSub(&host);
    host.initializeSubUnit(amp);
    // Host lists two times but the box asks for seven steps, so the later ones get time 0.
    QCOMPARE(amp->graph()->steps.size(), 7);
    QCOMPARE(amp->graph()->releaseStepIndex, 5);
    QVERIFY(!amp->graph()->centerLineVisible);
    amp->setupSub();
    QVERIFY(amp->graph()->isHidden());
    QCOMPARE(amp->layout()->contentsMargins(), QMargins());
}

// The two conversions differ in their divisor and both round down. The box uses 1023 * (128 -
// time) / 128, the page 1023 * (127 - time) / 127. For time 64 that gives 511.5, so 511, and
// 507.5, so 507.
void TstEnvelopeEditors::timeToRate_data()
{
    QTest::addColumn<unsigned int>("time");
    QTest::addColumn<unsigned int>("boxRate");
    QTest::addColumn<unsigned int>("pageRate");
    QTest::newRow("0") << 0u << 1023u << 1023u;
    QTest::newRow("1") << 1u << 1015u << 1014u;
    QTest::newRow("64") << 64u << 511u << 507u;
    QTest::newRow("126") << 126u << 15u << 8u;
    QTest::newRow("127") << 127u << 7u << 0u;
    QTest::newRow("128") << 128u << 0u << 0u;
    // A file may hold a time beyond the maximum: the slowest rate, no wrap-around.
    QTest::newRow("beyond the maximum") << 200u << 0u << 0u;
    QTest::newRow("largest") << 0xFFFFFFFFu << 0u << 0u;
}

void TstEnvelopeEditors::timeToRate()
{
    QFETCH(unsigned int, time);
    Host host;
    TonePitchEnvGraphWidgetSub box(&host);
    QTEST(box.timeToRate(time), "boxRate");
    // No container is bound, which shows that the conversion depends on the time alone.
    AmpKind page(0);
    QTEST(page.timeToRate(time), "pageRate");
}

void TstEnvelopeEditors::levelTimePage()
{
    AmpKind probe(0);
    QCOMPARE(probe.fixLevel(0), 0u);
    // Levels are scaled to 12287 and rounded down: 12287 * 1 / 127 = 96.7 gives 96, and 12287 * 64
    // / 127 = 6191.9 gives 6191.
    QCOMPARE(probe.fixLevel(1), 96u);
    QCOMPARE(probe.fixLevel(64), 6191u);
    QCOMPARE(probe.fixLevel(127), 12287u);
    AmpKind pitchLevels(0);
    // Another level id brings its own maximum, here 511: 12287 * 256 / 511 = 6155.5 gives 6155.
    pitchLevels.level = 20;
    QCOMPARE(pitchLevels.fixLevel(256), 6155u);
    QCOMPARE(pitchLevels.fixLevel(511), 12287u);

    auto *container = new PsDataContainer(PS::LAYERTONE);
    container->unlock();
    container->setData("2:1|LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_TIME|0", "64");
    container->lock();
    // The constructor argument is the envelope number, the first number in each step's block.
    std::unique_ptr<AmpKind> page(bind(new AmpKind(2), container));
    container->setParent(page.get());
    QCOMPARE(page->stepColumns().size(), 7);
    // A level and a time for each of seven steps, counting the first step's time although it is
    // hidden.
    QCOMPARE(page->partsList().size(), 14);
    auto *first = page->stepColumns()[0]->form();
    auto *second = page->stepColumns()[1]->form();
    QVERIFY(first->time->isHidden());
    QVERIFY(!first->levelLabel->isHidden());
    QVERIFY(second->timeLabel->isHidden());
    QCOMPARE(second->time->getPsBlock(), (Block {2, 1}));
    // Step 3 has no entry in stepNames(), so its label is empty.
    QCOMPARE(page->stepColumns()[3]->form()->label->text(), QString());
    // The stored time of 64 arrives converted to a rate, matching the page column of the time
    // test.
    QCOMPARE(page->graph()->steps[1].rate, 507u);
    // An edit is stored and published to the graph.
    second->level->setValue(100);
    QCOMPARE(container->getData(37, {2, 1}, 0), QString("100"));
    QCOMPARE(page->graph()->steps[1].level, 100u);
    page->stepColumns()[2]->decreaseLevel();
    page->setupForPublish();
    QVERIFY(page->graph()->isHidden());

    auto *empty = new PsDataContainer(PS::LAYERTONE);
    // Envelope -1 and no steps are the lower edge. The page must bind without rows, and its block
    // falls back to 0, since a block number is unsigned.
    auto *none = new AmpKind(-1);
    none->steps = 0;
    std::unique_ptr<AmpKind> owner(bind(none, empty));
    empty->setParent(none);
    QVERIFY(none->stepColumns().isEmpty());
    QVERIFY(none->partsList().isEmpty());
    QCOMPARE(none->envelopeBlock(), (Block {0}));
    QVERIFY(none->graph()->steps.isEmpty());
}

void TstEnvelopeEditors::lfoOutsideToneShowsTheStoredValue()
{
    auto *container = new PsDataContainer(PS::MELODY);
    container->unlock();
    // Stored as text and matched to a list entry. Outside the tone category the container's value
    // decides, without asking the keyboard for a timbre.
    container->setData("|MELODY_LFO_LFO_WAVE|0", "Puls_3:1");
    container->lock();
    std::unique_ptr<LFOWaveSelectWidget> selector(
            bind(new LFOWaveSelectWidget(PS::MELODY, 16), container));
    container->setParent(selector.get());
    auto *list = selector->form()->lfoWaveList;
    QCOMPARE(list->count(), 7);
    QCOMPARE(list->currentIndex(), 6);
    QCOMPARE(list->iconSize(), QSize(27, 27));
    QCOMPARE(LFOWaveSelectWidget::waveImages().value(4), QString(":/puls13_4030.png"));
    QCOMPARE(LFOWaveSelectWidget::waveImages().value(6), QString(":/puls31_4030.png"));
    for (int i = 0; i < 7; ++i)
        QVERIFY(!list->itemIcon(i).isNull());
    // Checks that the image is compiled into the resources at its full size; the list scales it
    // down to its icon size.
    QCOMPARE(QImage(":/puls31_4030.png").size(), QSize(40, 30));
}

void TstEnvelopeEditors::lfoToneFollowsTheTimbre()
{
    // Writes still on their way from an earlier case (a timbre type of 2) land first.
    nuv::test::settleVelk();
    KeyboardSimulator::Address timbre;
    timbre.category = PS::TONE;
    timbre.id = 1;
    // Prepares the simulator's memory: timbre type 1, and preset values 2 and 4 in the piano
    // category. Tone parameter 59 should show the 4 and parameter 52 the 2.
    m_keyboard->setParameter(timbre, {1});
    KeyboardSimulator::Address vibrato;
    vibrato.category = PS::PIANO;
    vibrato.memType = PS::Preset;
    vibrato.id = 11;
    m_keyboard->setParameter(vibrato, {2});
    KeyboardSimulator::Address lfo = vibrato;
    lfo.id = 18;
    m_keyboard->setParameter(lfo, {4});

    for (const auto &[id, shown] : {std::pair {59, 4}, std::pair {52, 2}}) {
        auto *container = new PsDataContainer(PS::TONE);
        std::unique_ptr<LFOWaveSelectWidget> selector(
                bind(new LFOWaveSelectWidget(PS::TONE, id), container));
        container->setParent(selector.get());
        QCOMPARE(selector->form()->lfoWaveList->currentIndex(), shown);
        // The container keeps 15, its default.
        QCOMPARE(container->getDataAsPsValue(unsigned(id), {}, 0), 15u);
    }

    auto *container = new PsDataContainer(PS::TONE);
    container->unlock();
    // A wave chosen in the tone itself takes precedence. The selector shows it and, as the count
    // at the end proves, sends no request to the keyboard.
    container->setData("|TONE_TONE_LFO_LFO_WAVE|0", "SawUp");
    container->lock();
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    std::unique_ptr<LFOWaveSelectWidget> stored(bind(new LFOWaveSelectWidget(PS::TONE, 59), container));
    container->setParent(stored.get());
    QCOMPARE(stored->form()->lfoWaveList->currentIndex(), 2);
    QCOMPARE(m_keyboard->receivedCount(sysex::IPR), 0);
}

void TstEnvelopeEditors::lfoSilentKeyboard()
{
    auto *container = new PsDataContainer(PS::TONE);
    container->unlock();
    auto *selector = new LFOWaveSelectWidget(PS::TONE, 59);
    std::unique_ptr<LFOWaveSelectWidget> owner(selector);
    container->setParent(selector);
    container->lock();
    // The steps of bind() without its final reload(), so that the first reload can be made after
    // the keyboard has fallen silent.
    selector->setPsData(container);
    selector->reloadListItems();
    selector->initialize();
    container->unlock();
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    // The simulator still logs what it receives but gives no answer.
    m_keyboard->setPersistentFault({KeyboardSimulator::Fault::Silence});
    selector->reload();
    // Removed before the checks, because a failing check returns at once and would leave the
    // shared keyboard silent for later tests.
    m_keyboard->setPersistentFault({});
    QCOMPARE(selector->form()->lfoWaveList->currentIndex(), 0);
    // One request is sent and not repeated. The selector then falls back to the first entry.
    QCOMPARE(m_keyboard->receivedCount(sysex::IPR), 1);
}

BRIMLET_TEST_MAIN(TstEnvelopeEditors)
#include "tst_envelopeeditors.moc"
