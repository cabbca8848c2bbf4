/*
 * Drives a layer-tone editor page and the spec page that lends it a switch against a simulated
 * keyboard. One connection, one settings object and one keyboard model are set up before the first
 * test and published through static pointers, while the pages are built afresh in each test and
 * dropped after it. Tests flip switches or call page hooks, then compare widget state, the value
 * held in the bound container and the parameters the simulator logged. Log checks need the link
 * settled and the log cleared first, or earlier traffic would be counted.
 */
#include "DetachableTabWidget.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "LayerToneEditorWidgetForPublish.h"
#include "LayerToneOscUnitWidget.h"
#include "LayerToneSpecEditorWidget.h"
#include "MessageDialog.h"
#include "PartsSyncButton.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SentParameters.h"
#include "Settings.h"
#include "VelkSession.h"
#include "ui_LayerToneEditorWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <memory>

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
using nuv::velk::data::Settings;
namespace PS = nuv::lodge::sysex::PS;

namespace {
// Only meaningful together with PS::SPEC: specLink() uses the same number under PS::LAYERTONE and
// expects it to be ignored.
constexpr unsigned int SpecInitByWave = 58;
}

// The published layer-tone page with its lent spec page, bound as a host does it: each
// page on its container, locked while built, opened once afterwards.
class TstPublishedLayerTone : public QObject
{
    Q_OBJECT
public:
    // QTEST_MAIN creates the application object before this one, so the call runs with an
    // application in place and still ahead of initTestCase().
    TstPublishedLayerTone() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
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

    // Settings::s_current and KeyboardInfo::sm_nowKeyboard borrow from the objects held here, so
    // these have to live until cleanupTestCase() has set both pointers to null.
    std::unique_ptr<KeyboardSimulator> m_keyboard;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<KeyboardInfo> m_model;
    std::unique_ptr<LayerToneEditorWidgetForPublish> m_page;
    std::unique_ptr<LayerToneSpecEditorWidget> m_spec;
};

void TstPublishedLayerTone::initTestCase()
{
    m_keyboard = std::make_unique<KeyboardSimulator>();
    // A failure here makes Qt Test skip the test functions.
    QVERIFY(nuv::test::connectVelk(*m_keyboard));
    m_settings = std::make_unique<Settings>(QStringLiteral("tst_publishedlayertone"), false);
    Settings::s_current = m_settings.get();
    PsItemStringTable::s_instance.initialize();
    nuv::lodge::gui::MessageDialog::initialize();
    nuv::lodge::gui::MessageDialog::setEnabled(false);
    m_model = std::make_unique<nuv::lodge::data::Qorv517Info>(nullptr);
    KeyboardInfo::sm_nowKeyboard = m_model.get();
}

void TstPublishedLayerTone::cleanupTestCase()
{
    KeyboardInfo::sm_nowKeyboard = nullptr;
    // The communicator is deleted while the simulator it was connected to still exists; the
    // simulator goes on the next line.
    delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    m_keyboard.reset();
    Settings::s_current = nullptr;
}

void TstPublishedLayerTone::cleanup()
{
    // The layer-tone page goes first because, once assigned, it answers from the spec page's
    // switch and so must not outlive that page.
    m_page.reset();
    m_spec.reset();
}

// The number counts from zero, while window titles count from one: open(3) gives the ID
// LayerToneEdit3 and titles with Z4. The returned pointer is borrowed and stays valid until
// cleanup() or the next open().
LayerToneEditorWidgetForPublish *TstPublishedLayerTone::open(int number)
{
    m_page = std::make_unique<LayerToneEditorWidgetForPublish>();
    auto *c = new PsDataContainer(PS::LAYERTONE, m_page.get());
    c->setPsRelationship(PS::Work, number);
    m_page->setPsData(c);
    m_page->reloadListItems();
    m_page->initialize();
    c->unlock();
    // Comes after the unlock, so this load runs on an open container, unlike the list filling and
    // initialize() above.
    m_page->reload();
    return m_page.get();
}

// Follows the steps of open() but sets no relationship number. The two pages stay unconnected
// until a test calls assignLayerToneSpecEditorWidget().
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
    // Counting down keeps the remaining indexes valid even as detached tabs leave the bar.
    for (int i = tabs->count() - 1; i >= 0; --i)
        tabs->detachTab(i, false);
    QStringList titles;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle().startsWith(QLatin1String("LayerTone Z")))
            titles << w->windowTitle();
    // topLevelWidgets() promises no order, so the titles are sorted before comparing.
    titles.sort();
    QCOMPARE(titles, QStringList({"LayerTone Z4 DSP Tab", "LayerTone Z4 LFO Tab",
                                  "LayerTone Z4 Tab"}));
    tabs->closeAllDetachedWindows();
}

void TstPublishedLayerTone::plainSplitNumbersAndNoAfterDepth()
{
    Ui_LayerToneEditorWidget *ui = open()->form();
    const QStringList names = PsItemStringTable::s_instance.getList({PS::LAYERTONE, 1});
    QCOMPARE(names.size(), 5260);
    QCOMPARE(names.first(), QStringLiteral("0"));
    QCOMPARE(names.last(), QStringLiteral("5259"));
    // The UI-number list stays the base's.
    QVERIFY(PsItemStringTable::s_instance.getList({PS::LAYERTONE, 2}) != names);

    m_page->show();
    // isHidden() reports a widget's own hidden state, whereas isVisible() would also be false for
    // widgets on a tab that is not current.
    for (QWidget *w : {ui->lfoVibAfterDepthWidget, ui->lfoFilterAfterDepthWidget,
                       ui->lfoAmpAfterDepthWidget})
        QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    QVERIFY(!ui->lfoVibRate->isHidden());
}

void TstPublishedLayerTone::syncAllLeavesButtons()
{
    open();
    const QList<PartsSyncButton *> buttons = m_page->findChildren<PartsSyncButton *>();
    QVERIFY(buttons.size() > 1);
    QList<bool> states;
    for (int i = 0; i < buttons.size(); ++i) {
        // Alternating states let either call below show up: a page that passed on true would flip
        // button 1, and one that passed on false would flip button 0.
        buttons[i]->setOnOff(i % 2 == 0);
        states << buttons[i]->isOn();
    }
    for (bool on : {true, false}) {
        m_page->setAllSyncButtonState(on);
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons[i]->isOn(), states[i]);
    }
}

void TstPublishedLayerTone::oscillatorHooks()
{
    open();
    for (EditorWidgetBase *unit : m_page->editorUnitList())
        QVERIFY(dynamic_cast<LayerToneOscUnitWidgetForPublish *>(unit));
    // The caller owns what the hook returns.
    std::unique_ptr<LayerToneOscUnitWidget> made(m_page->createOscUnitWidget(4));
    QVERIFY(dynamic_cast<LayerToneOscUnitWidgetForPublish *>(made.get()));

    QWidget host;
    QLayout *layout = m_page->createOscWidgetLayout(&host);
    QCOMPARE(host.layout(), layout);
    auto *row = qobject_cast<QHBoxLayout *>(layout);
    QVERIFY(row);
    // The 7 must not end up as a stretch factor, hence the check for 0 below.
    m_page->addOscWidgetToLayout(layout, new QWidget, 7);
    QCOMPARE(row->count(), 1);
    QCOMPARE(row->stretch(0), 0);
}

void TstPublishedLayerTone::overrideBeforeAndAfterTheSpecPage()
{
    Ui_LayerToneEditorWidget *ui = open()->form();
    m_page->show();
    // Without a spec page the page's own switch answers.
    m_page->setCheckOverride(true);
    QVERIFY(ui->overrideFromSplit->isOn());
    QVERIFY(m_page->isCheckOverride());
    m_page->setCheckOverride(false);
    QVERIFY(!m_page->isCheckOverride());

    LayerToneSpecEditorWidget *spec = openSpec();
    EditorPartsIlluminatedSwitchButton *initByWave = spec->initByWaveSwitch();
    QCOMPARE(initByWave->size(), QSize(40, 15));
    m_page->assignLayerToneSpecEditorWidget(spec);
    QVERIFY(ui->overrideFromSplit->isHidden());
    QCOMPARE(initByWave->parentWidget(), ui->initByWaveBase);
    // Visibility is polled because Qt may show a widget moved into a visible parent only once
    // events are processed.
    QTRY_VERIFY(initByWave->isVisible());

    // The two switches are set against each other to prove which one answers: lent off with own on
    // gives false, and lent on with own off gives true.
    initByWave->setOnOff(false);
    ui->overrideFromSplit->setOnOff(true);
    QVERIFY(!m_page->isCheckOverride());
    initByWave->setOnOff(true);
    QVERIFY(m_page->isCheckOverride());
    ui->overrideFromSplit->setOnOff(false);
    QVERIFY(m_page->isCheckOverride());

    // The oscillators' switch is the keyboard setting, kept in the spec container.
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    // The lent switch is on at this point, so off and then on are two real changes, which accounts
    // for the two logged parameters with 1 as the last value.
    m_page->setCheckOverride(false);
    QVERIFY(!initByWave->isOn());
    QCOMPARE(spec->psData()->getDataAsPsValue(SpecInitByWave, {}, 0), 0u);
    m_page->setCheckOverride(true);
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
    // Without this check, a kept key spelled differently from the list would let the loop below
    // pass with every key useless.
    QVERIFY(all.contains(kept));
    QCOMPARE(useless.size(), 76);
    QVERIFY(!useless.contains(kept));
    for (const QString &key : all)
        QCOMPARE(useless.contains(key), key != kept);
    QCOMPARE(openSpec()->uselessKeys(), useless);
}

void TstPublishedLayerTone::specLink_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<bool>("follows");
    // The switch follows only if category and id both match; each of the other rows changes one of
    // the two.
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
    source.unlock();
    const QString key = source.getKey(id, {}, 0);
    // The opposite of the current state is written, so no default is assumed: if the switch is
    // off, the source gets 1, and only the first row may turn it on.
    source.setData(key, before ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(source.getDataAsPsValue(id, {}, 0), before ? 0u : 1u);

    nuv::test::settleVelk();
    // Cleared after openSpec(), so that the final check sees just what the link call sends.
    m_keyboard->clearLog();
    spec->executePsDataSettingByLink(&source, key);
    const bool expected = follows ? !before : before;
    QCOMPARE(spec->initByWaveSwitch()->isOn(), expected);
    QCOMPARE(spec->psData()->getDataAsPsValue(SpecInitByWave, {}, 0), expected ? 1u : 0u);
    // What another page linked is not sent again.
    QVERIFY(nuv::test::sentParameters(*m_keyboard, PS::SPEC).isEmpty());
}

// The Q_OBJECT class is defined in a source file, so its moc output is included after it.
QTEST_MAIN(TstPublishedLayerTone)
#include "tst_publishedlayertone.moc"
