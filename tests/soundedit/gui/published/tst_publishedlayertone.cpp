/*
 * Runs the published layer-tone page and the spec page that lends it a switch against a simulated
 * keyboard. The keyboard and session are started once; tests get their pages from open() and
 * openSpec(), and cleanup() drops them again. The checks look at widgets, at the value kept in the
 * page's container, and at the log of parameters the keyboard received. The log is shared by the
 * whole run, so a test that reads it settles and clears it just before the action it measures.
 */
#include "DetachableTabWidget.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "LayerToneEditorWidgetForPublish.h"
#include "LayerToneOscUnitWidget.h"
#include "LayerToneSpecEditorWidget.h"
#include "MessageDialog.h"
#include "PageTestSupport.h"
#include "PartsSyncButton.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SentParameters.h"
#include "VelkSession.h"
#include "ui_LayerToneEditorWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;

namespace {
// A parameter id has meaning only together with its category: specLink_data() uses the same number
// under LAYERTONE for a key that has nothing to do with this one.
constexpr unsigned int SpecInitByWave = 58;
}

// The published layer-tone page with its lent spec page, bound as a host does it: each
// page on its container, locked while built, opened once afterwards.
class TstPublishedLayerTone : public nuv::test::PageTest
{
    Q_OBJECT
public:
    TstPublishedLayerTone() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // QtTest calls this after every test function and after every data row, so the rows of
    // specLink() start without a page left from the row before.
    void cleanup();

    void titlesFollowTheNumber();
    void plainSplitNumbersAndNoAfterDepth();
    void syncAllLeavesButtons();
    void oscillatorHooks();
    void overrideBeforeAndAfterTheSpecPage();
    void specUselessKeys();
    void specLink_data();
    void specLink();

private:
    LayerToneEditorWidgetForPublish *open(int number = 0);
    LayerToneSpecEditorWidget *openSpec();

    // These own the pages under test. The pointers that open() and openSpec() return are borrowed
    // and end with the next call or with cleanup().
    std::unique_ptr<LayerToneEditorWidgetForPublish> m_layerPage;
    std::unique_ptr<LayerToneSpecEditorWidget> m_spec;
};

void TstPublishedLayerTone::initTestCase()
{
    QVERIFY(startKeyboard());
    startSession(QStringLiteral("tst_publishedlayertone"));
    useOwnModel();
}

void TstPublishedLayerTone::cleanupTestCase()
{
    stopKeyboard();
}

void TstPublishedLayerTone::cleanup()
{
    // The layer page goes first, while the spec page whose switch it may be holding still exists.
    m_layerPage.reset();
    m_spec.reset();
}

// The container is a child of the page and is deleted with it. The number picks the Work area:
// open(3) gives the tab widget the ID LayerToneEdit3.
LayerToneEditorWidgetForPublish *TstPublishedLayerTone::open(int number)
{
    m_layerPage = std::make_unique<LayerToneEditorWidgetForPublish>();
    auto *c = new PsDataContainer(PS::LAYERTONE, m_layerPage.get());
    c->setPsRelationship(PS::Work, number);
    m_layerPage->setPsData(c);
    m_layerPage->reloadListItems();
    m_layerPage->initialize();
    c->unlock();
    m_layerPage->reload();
    return m_layerPage.get();
}

// Follows the same order as open() but sets no relationship, so the container keeps the memory
// type and number it was built with.
LayerToneSpecEditorWidget *TstPublishedLayerTone::openSpec()
{
    m_spec = std::make_unique<LayerToneSpecEditorWidget>();
    auto *c = new PsDataContainer(PS::SPEC, m_spec.get());
    m_spec->setPsData(c);
    m_spec->reloadListItems();
    m_spec->initialize();
    c->unlock();
    m_spec->reload();
    return m_spec.get();
}

void TstPublishedLayerTone::titlesFollowTheNumber()
{
    auto *tabs = open(3)->form()->tabWidget;
    QCOMPARE(tabs->property("ID").toString(), QStringLiteral("LayerToneEdit3"));
    // Counting down means that a tab leaving the widget cannot shift an index still to be visited.
    for (int i = tabs->count() - 1; i >= 0; --i)
        tabs->detachTab(i, false);
    QStringList titles;
    // Detached tabs are found as top-level windows, picked out by title because other windows may
    // exist too. Their order in the list is not defined, hence the sort before the comparison.
    // Titles count from one, so number 3 reads Z4 here while the ID above keeps the 3.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle().startsWith(QLatin1String("LayerTone Z")))
            titles << w->windowTitle();
    titles.sort();
    QCOMPARE(titles, QStringList({"LayerTone Z4 DSP Tab", "LayerTone Z4 LFO Tab",
                                  "LayerTone Z4 Tab"}));
    tabs->closeAllDetachedWindows();
}

void TstPublishedLayerTone::plainSplitNumbersAndNoAfterDepth()
{
    Ui_LayerToneEditorWidget *ui = open()->form();
    const QStringList names = PsItemStringTable::s_instance.getList({PS::LAYERTONE, 1});
    // The names are plain decimals counted from 0, so the last of 5260 is 5259.
    QCOMPARE(names.size(), 5260);
    QCOMPARE(names.first(), QStringLiteral("0"));
    QCOMPARE(names.last(), QStringLiteral("5259"));
    // The UI-number list stays the base's.
    QVERIFY(PsItemStringTable::s_instance.getList({PS::LAYERTONE, 2}) != names);

    m_layerPage->show();
    for (QWidget *w : {ui->lfoVibAfterDepthWidget, ui->lfoFilterAfterDepthWidget,
                       ui->lfoAmpAfterDepthWidget})
        QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    // isHidden() reports the widget's own state, not that of its parents. This visible neighbour
    // shows that the three widgets above were hidden on purpose and not merely because the page
    // had not been shown.
    QVERIFY(!ui->lfoVibRate->isHidden());
}

void TstPublishedLayerTone::syncAllLeavesButtons()
{
    open();
    const QList<PartsSyncButton *> buttons = m_layerPage->findChildren<PartsSyncButton *>();
    // Two buttons are the least that give both states: even positions are switched on, odd ones
    // off.
    QVERIFY(buttons.size() > 1);
    QList<bool> states;
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setOnOff(i % 2 == 0);
        states << buttons[i]->isOn();
    }
    // Both directions are needed. A call that did reach the buttons would flip the odd ones when
    // given true and the even ones when given false.
    for (bool on : {true, false}) {
        m_layerPage->setAllSyncButtonState(on);
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons[i]->isOn(), states[i]);
    }
}

void TstPublishedLayerTone::oscillatorHooks()
{
    open();
    for (EditorWidgetBase *unit : m_layerPage->editorUnitList())
        QVERIFY(dynamic_cast<LayerToneOscUnitWidgetForPublish *>(unit));
    // The factory returns the base type, so the cast tells which class was really built. The unit
    // belongs to the test and is deleted before cleanup() removes the page.
    std::unique_ptr<LayerToneOscUnitWidget> made(m_layerPage->createOscUnitWidget(4));
    QVERIFY(dynamic_cast<LayerToneOscUnitWidgetForPublish *>(made.get()));

    QWidget host;
    QLayout *layout = m_layerPage->createOscWidgetLayout(&host);
    QCOMPARE(host.layout(), layout);
    auto *row = qobject_cast<QHBoxLayout *>(layout);
    QVERIFY(row);
    // Although 7 is passed, the empty row ends up with one item, at position 0 and without
    // stretch. The layout puts the new widget under the host, which deletes it.
    m_layerPage->addOscWidgetToLayout(layout, new QWidget, 7);
    QCOMPARE(row->count(), 1);
    QCOMPARE(row->stretch(0), 0);
}

void TstPublishedLayerTone::overrideBeforeAndAfterTheSpecPage()
{
    Ui_LayerToneEditorWidget *ui = open()->form();
    m_layerPage->show();
    // Without a spec page the page's own switch answers.
    m_layerPage->setCheckOverride(true);
    QVERIFY(ui->overrideFromSplit->isOn());
    QVERIFY(m_layerPage->isCheckOverride());
    m_layerPage->setCheckOverride(false);
    QVERIFY(!m_layerPage->isCheckOverride());

    // From here on the lent switch decides. Assigning the spec page hides the page's own switch
    // and moves the spec's switch into initByWaveBase; the visibility check retries because it may
    // need the event loop to run.
    LayerToneSpecEditorWidget *spec = openSpec();
    EditorPartsIlluminatedSwitchButton *initByWave = spec->initByWaveSwitch();
    QCOMPARE(initByWave->size(), QSize(40, 15));
    m_layerPage->assignLayerToneSpecEditorWidget(spec);
    QVERIFY(ui->overrideFromSplit->isHidden());
    QCOMPARE(initByWave->parentWidget(), ui->initByWaveBase);
    QTRY_VERIFY(initByWave->isVisible());

    // The two switches are set against each other to show which one answers: own on and lent off
    // gives false, own off and lent on gives true.
    initByWave->setOnOff(false);
    ui->overrideFromSplit->setOnOff(true);
    QVERIFY(!m_layerPage->isCheckOverride());
    initByWave->setOnOff(true);
    QVERIFY(m_layerPage->isCheckOverride());
    ui->overrideFromSplit->setOnOff(false);
    QVERIFY(m_layerPage->isCheckOverride());

    // The oscillators' switch is the keyboard setting, kept in the spec container.
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    // The lent switch was left on, so both calls are real changes and give two writes, 0 and then
    // 1. Neither may be sent under the layer tone's category.
    m_layerPage->setCheckOverride(false);
    QVERIFY(!initByWave->isOn());
    QCOMPARE(spec->psData()->getDataAsPsValue(SpecInitByWave, {}, 0), 0u);
    m_layerPage->setCheckOverride(true);
    QCOMPARE(spec->psData()->getDataAsPsValue(SpecInitByWave, {}, 0), 1u);
    const auto sent = nuv::test::sentParameters(*m_keyboard, PS::SPEC);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().id, SpecInitByWave);
    QCOMPARE(sent.last().value, 1u);
    QVERIFY(nuv::test::sentParameters(*m_keyboard, PS::LAYERTONE).isEmpty());
}

void TstPublishedLayerTone::specUselessKeys()
{
    // Asked before any container is bound.
    LayerToneSpecEditorWidget spec;
    const QSet<QString> useless = spec.uselessKeys();
    const QStringList all = PsAllParameterHandler::makeAllKeyList(PS::SPEC);
    const QString kept = PsDataContainer::getKey(PS::SPEC, SpecInitByWave, {}, 0);
    QVERIFY(all.contains(kept));
    QCOMPARE(useless.size(), 76);
    QVERIFY(!useless.contains(kept));
    // Checked in both directions: the set holds every listed key but the kept one. The same
    // question is then put to a bound page, so the answer cannot depend on having a container.
    for (const QString &key : all)
        QCOMPARE(useless.contains(key), key != kept);
    QCOMPARE(openSpec()->uselessKeys(), useless);
}

void TstPublishedLayerTone::specLink_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<bool>("follows");
    // The other two rows each change one half of the pair, first the id and then the category, so
    // following needs both to match. The values streamed must have the column types exactly, hence
    // the int() casts and 57u.
    QTest::newRow("init by wave") << int(PS::SPEC) << SpecInitByWave << true;
    QTest::newRow("another spec key") << int(PS::SPEC) << 57u << false;
    QTest::newRow("another category, same id") << int(PS::LAYERTONE) << SpecInitByWave << false;
}

void TstPublishedLayerTone::specLink()
{
    QFETCH(int, category);
    QFETCH(unsigned, id);
    QFETCH(bool, follows);
    LayerToneSpecEditorWidget *spec = openSpec();
    const bool before = spec->initByWaveSwitch()->isOn();
    PsDataContainer source(static_cast<PS::Category>(category));
    // No page opens this container, so the test does it before writing. The value written is the
    // opposite of the switch's state, which makes a followed link visible as a change whatever the
    // starting state was.
    source.unlock();
    const QString key = source.getKey(id, {}, 0);
    source.setData(key, before ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(source.getDataAsPsValue(id, {}, 0), before ? 0u : 1u);

    nuv::test::settleVelk();
    m_keyboard->clearLog();
    spec->executePsDataSettingByLink(&source, key);
    // With the switch off at first, the matching row ends on with 1 stored; the other rows stay
    // off with 0.
    const bool expected = follows ? !before : before;
    QCOMPARE(spec->initByWaveSwitch()->isOn(), expected);
    QCOMPARE(spec->psData()->getDataAsPsValue(SpecInitByWave, {}, 0), expected ? 1u : 0u);
    // What another page linked is not sent again.
    QVERIFY(nuv::test::sentParameters(*m_keyboard, PS::SPEC).isEmpty());
}

BRIMLET_TEST_MAIN(TstPublishedLayerTone)
#include "tst_publishedlayertone.moc"
