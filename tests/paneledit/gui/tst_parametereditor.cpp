/*
 * Tests the parameter editor's root, tab and page against a simulated keyboard that also answers
 * bulk transfers. Most tests use StandInTab, a real root and tab with an empty editor page, and
 * choose areas on it; tone images made with psDataToBinary lie in the simulated Work area and are
 * expected back in the editor's container. The first test instead builds the real page and leaves
 * it in m_initialised, which the edited-flag tests need, so it has to run before them. Keyboard
 * model, hooks, message switch and log are shared, and init sets them afresh for each test.
 */
#include "AreaSwitchInfo.h"
#include "AreaSwitchLinkAdapter.h"
#include "EditorWidgetBase.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "MessageDialog.h"
#include "ModalAnswerer.h"
#include "ParameterEditorPage.h"
#include "ParameterEditorRootWidget.h"
#include "ParameterEditorWidget.h"
#include "PartsSynchronizer.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "SentParameters.h"
#include "SysExMessage.h"
#include "ToneEditorWidgetForPublish.h"
#include "UndoBuffer.h"
#include "VelkSession.h"
#include "ui_ParameterEditorRootWidget.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include "TestMain.h"

using namespace nuv;
using nuv::lodge::data::KeyboardInfo;
using nuv::rula::gui::ParameterEditorPage;
using nuv::rula::gui::ParameterEditorRootWidget;
using nuv::rula::gui::ParameterEditorWidget;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;

// Needed by the qRegisterMetaType calls in initTestCase; the macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(PS::Category)
Q_DECLARE_METATYPE(PS::MemType)

namespace {

// An editor page of any category with nothing on it.
class StandInEditor : public velk::gui::EditorWidgetBase
{
public:
    // With ownSend set, the editor claims to send its data itself, and a request to do so is
    // counted instead of carried out.
    explicit StandInEditor(PS::Category category, bool ownSend = false)
        : m_category(category)
        , m_ownSend(ownSend)
    { }
    PS::Category category() const override { return m_category; }
    bool usesOwnSendAllData() override { return m_ownSend; }
    void sendAllDataToWorkForPublish() override { ++ownSends; }
    int ownSends = 0;

private:
    PS::Category m_category;
    bool m_ownSend;
};

// A tone page's area switch that remembers what it was asked.
class RecordingInfo : public lodge::data::ToneAreaSwitchInfo
{
public:
    using ToneAreaSwitchInfo::ToneAreaSwitchInfo;
    // Adds 1000 so that a converted number cannot be mistaken for the list index it came from:
    // index 5 becomes 1005, which tests then look for in the messages sent.
    unsigned listIndexToArea(unsigned index) const override
    {
        asked << index;
        return index + 1000;
    }
    // A reload begins with this question, so the count tells a test whether a reload was started,
    // without any traffic to look through.
    PS::Category getPageCategoryFromKeyboard() const override
    {
        ++categoryReads;
        return pageCategory;
    }
    // Answers at once with a preset area and success, so no test depends on what the simulator has
    // selected.
    bool getCurrentMemTypeAndAreaFromKeyboard(PS::MemType *memType,
                                              unsigned *area) const override
    {
        *memType = PS::Preset;
        *area = keyboardArea;
        return true;
    }
    // Mutable because the overrides that fill these are const.
    mutable QList<unsigned> asked;
    mutable int categoryReads = 0;
    PS::Category pageCategory = PS::NO_CATEGORY;
    unsigned keyboardArea = 0;
};

// A page that is not initialised, its one tab given a stand-in page.
struct StandInTab
{
    explicit StandInTab(QList<velk::gui::EditorWidgetBase *> extra = {},
                        PS::Category category = PS::TONE)
    {
        // The tab comes from the root's own form, but the root is never initialised, so the real
        // tone builder is not made.
        tab = root.form()->tabTone1;
        page = new ParameterEditorPage(tab);
        editor = new StandInEditor(category);
        widgets << editor << extra;
        auto *layout = new QVBoxLayout(page);
        for (velk::gui::EditorWidgetBase *w : qAsConst(widgets)) {
            tab->setupEditorWidget(w, 0);
            layout->addWidget(w);
        }
        info = new RecordingInfo(page);
        page->setPsIndividualInfo(PS::TONE, info);
        // Filled by hand, because the page's own initialisation, which is not run here, is left
        // out.
        page->m_editorWidgets = widgets;
        tab->initialize(page);
    }
    // Owns the tab and, through it, the page and its editors, so the plain pointers below are
    // valid for as long as the struct.
    ParameterEditorRootWidget root;
    ParameterEditorWidget *tab = nullptr;
    ParameterEditorPage *page = nullptr;
    StandInEditor *editor = nullptr;
    RecordingInfo *info = nullptr;
    QList<velk::gui::EditorWidgetBase *> widgets;
};

// Calls the tab's slot by name. The direct connection runs it before the call returns, so the
// result is there at once; if the call did not match the slot, the result would stay false.
bool selectData(ParameterEditorWidget *tab, PS::Category category, PS::MemType memType, int area)
{
    bool result = false;
    QMetaObject::invokeMethod(tab, "onSelectData", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, result), Q_ARG(nuv::lodge::sysex::PS::Category, category),
                              Q_ARG(nuv::lodge::sysex::PS::MemType, memType), Q_ARG(int, area));
    return result;
}

// Changes one stored value of the container; the key.
QString editOneValue(PsDataContainer *container)
{
    // Looks for the first key that accepts a change by one and reads each attempt back, since a
    // container may not keep a value it cannot hold. A value at its upper end fails at v + 1 and
    // is then tried at v - 1. If no key can be changed the result is an empty string.
    for (const QString &key : velk::data::PsAllParameterHandler::makeAllKeyList(container->category())) {
        const unsigned v = container->getDataAsPsValue(key);
        container->setData(v + 1, key);
        if (container->getDataAsPsValue(key) == v + 1)
            return key;
        // Zero cannot be lowered: the value is unsigned and would wrap to the largest number.
        if (v > 0) {
            container->setData(v - 1, key);
            if (container->getDataAsPsValue(key) == v - 1)
                return key;
        }
    }
    return QString();
}

// Null if every model in the list has edit flags; the caller checks for that before going on.
KeyboardInfo *modelWithoutEditFlags()
{
    for (KeyboardInfo *model : KeyboardInfo::keyboardInfoList())
        if (!model->hasEditFlags())
            return model;
    return nullptr;
}

// Picks the writes of the two edited flags out of the log: id 203 for tones, with the tone area as
// its index, and id 205 for patches.
QList<test::SentParameter> editFlagWrites(const KeyboardSimulator &keyboard)
{
    QList<test::SentParameter> writes;
    for (const test::SentParameter &p : test::sentParameters(keyboard, PS::SYSTEM))
        if (p.id == 203 || p.id == 205)
            writes << p;
    return writes;
}

} // namespace

class TestParameterEditor : public QObject
{
    Q_OBJECT

    KeyboardSimulator m_keyboard;
    // This and the members below build on one another in turn. They are destroyed in reverse
    // order, so the keyboard outlives everything that talks to it.
    test::SimulatedAreas m_areas;
    std::unique_ptr<test::SimulatedBulkKeyboard> m_bulk;
    std::unique_ptr<velk::data::AreaSwitchLinkAdapter> m_link;
    // Made by the first test and used again by editedFlags and toneBuilderEditSendsTheFlag, which
    // both check for it before they start.
    std::unique_ptr<ParameterEditorRootWidget> m_initialised;

private Q_SLOTS:
    void initTestCase()
    {
        // Registered under the fully qualified names because selectData passes its arguments by
        // exactly these type names.
        qRegisterMetaType<PS::Category>("nuv::lodge::sysex::PS::Category");
        qRegisterMetaType<PS::MemType>("nuv::lodge::sysex::PS::MemType");
        lodge::gui::MessageDialog::initialize();
        // Areas and bulk transfer are set up before the session connects, so the keyboard can
        // already answer for them while connecting.
        m_areas.install(m_keyboard);
        m_bulk = std::make_unique<test::SimulatedBulkKeyboard>(m_keyboard, m_areas);
        QVERIFY(test::connectVelk(m_keyboard));
        // Kept as a member so that the link lasts through all tests; cleanupTestCase checks that
        // AreaSwitchInfo has none once this is gone.
        m_link = std::make_unique<velk::data::AreaSwitchLinkAdapter>(
                velk::comm::KeyboardCommunicatorVelk::instance());
        KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517v0110Info();
    }

    void init()
    {
        // Some tests set the model to null or to one without edit flags and do not put it back
        // themselves.
        KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517v0110Info();
        lodge::gui::MessageDialog::setEnabled(true);
        m_areas.setBulkEnabled(true);
        // Passes values through unchanged, in place of a hook by which an earlier test altered the
        // read-back of the part's tone.
        m_keyboard.setReadHook(PS::PATCH, 228,
                               [](const KeyboardSimulator::Address &, QVector<unsigned> v) {
                                   return v;
                               });
        m_keyboard.clearLog();
        // A test that left the count above zero would keep later edits from sending their flag, so
        // a leftover is reported here.
        QCOMPARE(ParameterEditorWidget::s_blockEditFlagCount_global, 0);
    }

    // Messages are shown through a queue: ones requested while boxes were off must not
    // open in the next test.
    void cleanup()
    {
        // Switched off before the events run, so that messages still in the queue are used up
        // without opening a box.
        lodge::gui::MessageDialog::setEnabled(false);
        QCoreApplication::processEvents();
    }

    // The real page: built once, under the undo lock, reporting six steps.
    void initializeBuildsTheToneBuilderUnderTheUndoLock()
    {
        m_initialised = std::make_unique<ParameterEditorRootWidget>();
        QList<double> values;
        QList<bool> locked;
        // The lock is read inside the signal, at the moment of each step, because after
        // initialize() has returned it is open again and would tell nothing.
        connect(m_initialised.get(), &ParameterEditorRootWidget::signalInitializeProgress, this,
                [&](double v) {
                    values << v;
                    locked << velk::gui::UndoBuffer::isLockedGlobal();
                });
        QSignalSpy relayed(m_initialised.get(),
                           &ParameterEditorRootWidget::midiDeviceConnectionSucceeded);
        m_initialised->initialize();
        // 0.3 is reported twice, so six values are expected although only five differ.
        QCOMPARE(values, (QList<double>{0.0, 0.1, 0.3, 0.3, 0.9, 1.0}));
        QCOMPARE(locked, (QList<bool>{true, true, true, true, true, true}));
        QVERIFY(!velk::gui::UndoBuffer::isLockedGlobal());
        QVERIFY(m_initialised->isInitialized());

        ParameterEditorWidget *tab = m_initialised->form()->tabTone1;
        // Before any selection the tab stands on tone presets with area -1, which means that no
        // area is chosen.
        QCOMPARE(tab->m_pcCategory, PS::TONE);
        QCOMPARE(tab->m_pcMemType, PS::Preset);
        QCOMPARE(tab->m_pcArea, -1);
        auto *builder =
                qobject_cast<velk::gui::ToneEditorWidgetForPublish *>(tab->getEditorWidget(PS::TONE));
        QVERIFY(builder);
        QVERIFY(!tab->getEditorWidget(PS::PATCH));
        QVERIFY(tab->currentPage()->m_nameLineEdit->isHidden());

        m_initialised->onSuccessMidiDeviceConnection();
        QCOMPARE(relayed.count(), 1);
        // The relay reaches the tone builder by one connection.
        QVERIFY(QObject::disconnect(m_initialised.get(),
                                    &ParameterEditorRootWidget::midiDeviceConnectionSucceeded,
                                    builder,
                                    &velk::gui::ToneEditorWidgetForPublish::onSuccessMidiDeviceConnection));
        QVERIFY(!QObject::disconnect(m_initialised.get(),
                                     &ParameterEditorRootWidget::midiDeviceConnectionSucceeded,
                                     builder,
                                     &velk::gui::ToneEditorWidgetForPublish::onSuccessMidiDeviceConnection));
        // Made again by hand: the check above took the connection away, and the later tests use
        // the same root.
        connect(m_initialised.get(), &ParameterEditorRootWidget::midiDeviceConnectionSucceeded,
                builder, &velk::gui::ToneEditorWidgetForPublish::onSuccessMidiDeviceConnection);
    }

    // Before the main window has made a keyboard model current the page is built all
    // the same, without preset names.
    void initializeWithoutAKeyboardModel()
    {
        // Nothing has to be put back afterwards, because init sets the model before the next test.
        KeyboardInfo::sm_nowKeyboard = nullptr;
        ParameterEditorRootWidget root;
        root.initialize();
        QVERIFY(root.isInitialized());
        ParameterEditorPage *page = root.form()->tabTone1->currentPage();
        QVERIFY(page);
        QCOMPARE(page->m_category, PS::TONE);
        QVERIFY(page->m_areaSwitchInfo);
        QVERIFY(page->m_presetDataList.isEmpty());
    }

    // For tones the index is the tone area, and 3 is the last one that sends: area 4 sends
    // nothing. The patch flag has index 0 even though the tone area is 2 in that row.
    void editedFlags_data()
    {
        QTest::addColumn<bool>("modelHasFlags");
        QTest::addColumn<bool>("initialised");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<int>("toneArea");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("id"); // 0: nothing sent
        QTest::addColumn<int>("index");
        QTest::newRow("tone area 0") << true << true << 0 << 0 << int(PS::TONE) << 203 << 0;
        QTest::newRow("tone area 3") << true << true << 0 << 3 << int(PS::TONE) << 203 << 3;
        QTest::newRow("tone area 4") << true << true << 0 << 4 << int(PS::TONE) << 0 << 0;
        QTest::newRow("patch tab") << true << true << 0 << 2 << int(PS::PATCH) << 205 << 0;
        QTest::newRow("assigning") << true << true << 1 << 0 << int(PS::TONE) << 0 << 0;
        QTest::newRow("model without") << false << true << 0 << 0 << int(PS::TONE) << 0 << 0;
        QTest::newRow("before initialize") << true << false << 0 << 0 << int(PS::TONE) << 0 << 0;
    }

    void editedFlags()
    {
        QFETCH(bool, modelHasFlags);
        QFETCH(bool, initialised);
        QFETCH(int, blockCount);
        QFETCH(int, toneArea);
        QFETCH(int, category);
        QFETCH(int, id);
        QFETCH(int, index);
        QVERIFY(m_initialised);
        // Takes the place of the real tab in the row "before initialize", as its root has never
        // been initialised.
        StandInTab standIn;
        ParameterEditorWidget *tab =
                initialised ? m_initialised->form()->tabTone1 : standIn.tab;
        if (!modelHasFlags)
            KeyboardInfo::sm_nowKeyboard = modelWithoutEditFlags();
        QVERIFY(KeyboardInfo::sm_nowKeyboard);
        tab->m_pcCategory = PS::Category(category);
        tab->m_toneArea = uint(toneArea);
        // Stands for an assignment in progress. While the count is above zero, changes come from
        // loaded data and not from the user, and must not mark anything as edited.
        ParameterEditorWidget::s_blockEditFlagCount_global = blockCount;
        QMetaObject::invokeMethod(tab, "setParameterEditedFlag", Qt::DirectConnection);
        ParameterEditorWidget::s_blockEditFlagCount_global = 0;
        // The real tab is shared with other tests, so its category and area go back before any
        // comparison can return early.
        tab->m_pcCategory = PS::TONE;
        tab->m_toneArea = 0;

        const QList<test::SentParameter> writes = editFlagWrites(m_keyboard);
        if (id == 0) {
            QCOMPARE(writes.size(), 0);
        } else {
            QCOMPARE(writes.size(), 1);
            QCOMPARE(int(writes.first().id), id);
            QCOMPARE(int(writes.first().index), index);
            QCOMPARE(writes.first().value, 1u);
        }
        // No area is selected: the tab itself never counts as edited.
        QVERIFY(!tab->m_parameterEdited);
    }

    // An edit of the tone builder's container is one flag once the page is up.
    void toneBuilderEditSendsTheFlag()
    {
        QVERIFY(m_initialised);
        PsDataContainer *container =
                m_initialised->form()->tabTone1->getEditorWidget(PS::TONE)->psData();
        // Changes the container alone, without calling the tab's slot as editedFlags does, so the
        // flag can come only from the connection between the two.
        QVERIFY(!editOneValue(container).isEmpty());
        const QList<test::SentParameter> writes = editFlagWrites(m_keyboard);
        QVERIFY(!writes.isEmpty());
        QCOMPARE(writes.first().id, 203u);
    }

    // A changed part tone in a patch reloads the tone tab if it is for block 0. The other rows
    // show the two states that suppress this even for block 0.
    void patchPartToneDelivery_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<bool>("changingArea");
        QTest::addColumn<bool>("loadingFile");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("block 0") << 0 << false << false << true;
        QTest::newRow("block 1") << 1 << false << false << false;
        QTest::newRow("changing area") << 0 << true << false << false;
        QTest::newRow("loading a file") << 0 << false << true << false;
    }

    void patchPartToneDelivery()
    {
        QFETCH(int, block);
        QFETCH(bool, changingArea);
        QFETCH(bool, loadingFile);
        QFETCH(bool, reloads);
        // Boxes are off so that whatever the reload has to report cannot stop the test.
        lodge::gui::MessageDialog::setEnabled(false);
        StandInTab standIn;
        standIn.tab->m_changingKeyboardArea = changingArea;
        // The file loading state is kept as a dynamic property on the root widget, not as a member
        // of the tab.
        if (loadingFile)
            standIn.root.setProperty("LOADFROMFILE", true);
        PsDataContainer patch(PS::PATCH);
        // Parameter 228 holds the part's tone and the block picks the part, so block 1 gives a key
        // that this tab must ignore.
        const QString key = patch.getKey(228, {ushort(block)}, 0);
        standIn.root.broadcastPsDataChanged(&patch, key);
        // A reload starts by asking the keyboard what it shows.
        QCOMPARE(standIn.info->categoryReads, reloads ? 1 : 0);
    }

    void keyboardAreaChangeReloadsToneTabsOnlyForPatch_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("reloads");
        QTest::newRow("PATCH") << int(PS::PATCH) << 1;
        QTest::newRow("TONE") << int(PS::TONE) << 0;
        QTest::newRow("DRUM") << int(PS::DRUM) << 0;
    }

    // Counts reloads in the same way as patchPartToneDelivery, by the category question with which
    // each one starts.
    void keyboardAreaChangeReloadsToneTabsOnlyForPatch()
    {
        QFETCH(int, category);
        QFETCH(int, reloads);
        lodge::gui::MessageDialog::setEnabled(false);
        StandInTab standIn;
        standIn.root.propagateKeyboardCurrentAreaChanging(PS::Category(category), PS::User, 3);
        QCOMPARE(standIn.info->categoryReads, reloads);
    }

    // The column "asked" holds the list index expected at the area switch. User areas are shifted
    // by an amount that depends on the category: drum area 3 becomes 20 + 3 = 23 and patch area 1
    // becomes 1170 + 1 = 1171, while preset 5 stays 5.
    void psNumber_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("memType");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("asked"); // -1: not asked
        QTest::newRow("DRUM User 3") << int(PS::DRUM) << int(PS::User) << 3 << 23;
        QTest::newRow("Special") << int(PS::TONE) << int(PS::Special) << 0 << -1;
        QTest::newRow("TONE Preset 5") << int(PS::TONE) << int(PS::Preset) << 5 << 5;
        QTest::newRow("PATCH User 1") << int(PS::PATCH) << int(PS::User) << 1 << 1171;
    }

    void psNumber()
    {
        QFETCH(int, category);
        QFETCH(int, memType);
        QFETCH(int, area);
        QFETCH(int, asked);
        RecordingInfo info;
        const int number = ParameterEditorWidget::getPsNumber(PS::Category(category),
                                                              PS::MemType(memType), area, &info);
        if (asked < 0) {
            // The special memory has no list to look in: the result is 0 and the area switch is
            // not consulted.
            QCOMPARE(number, 0);
            QVERIFY(info.asked.isEmpty());
        } else {
            QCOMPARE(info.asked, QList<unsigned>{unsigned(asked)});
            // The answer of the area switch is returned as it is, so the 1000 added by
            // RecordingInfo must still be in it: index 23 gives 1023.
            QCOMPARE(number, asked + 1000);
        }
    }

    // Melody is the tone page; the keyboard's Work data lands in the container.
    void selectingMelodyReadsTheTonePage()
    {
        StandInTab standIn;
        // Differs from a default container in a single value, so finding that value in the editor
        // proves that the data came from the keyboard's Work area.
        PsDataContainer source(PS::TONE);
        source.unlock();
        const QString key = editOneValue(&source);
        QVERIFY(!key.isEmpty());
        const QByteArray image = velk::data::PsAllParameterHandler::psDataToBinary(&source);
        m_areas.setArea(PS::TONE, PS::Work, 0, {QStringLiteral("Work"), unsigned(image.size()), image});

        // Asks for MELODY, yet the tab has to record TONE: melodies have no page of their own.
        QVERIFY(selectData(standIn.tab, PS::MELODY, PS::Preset, 5));
        QCOMPARE(standIn.tab->m_pcCategory, PS::TONE);
        QCOMPARE(standIn.tab->m_pcArea, 5);
        QVERIFY(!standIn.tab->m_parameterEdited);
        QCOMPARE(standIn.editor->psData()->getDataAsPsValue(key), source.getDataAsPsValue(key));
        // The part's tone was switched to the list index's area.
        bool switched = false;
        // Preset 5 goes through RecordingInfo, so the part's tone must be written as 1005 and not
        // as 5.
        for (const test::SentParameter &p : test::sentParameters(m_keyboard, PS::PATCH))
            switched |= p.id == 228 && p.value == 1005;
        QVERIFY(switched);
        // A negative area means that nothing is chosen and is refused.
        QVERIFY(!selectData(standIn.tab, PS::TONE, PS::Preset, -1));
    }

    void refusedAreaChangeRestoresTheComputerArea()
    {
        StandInTab standIn;
        // Gives the tab a known area to go back to, different from the refused one in both memory
        // type and number.
        standIn.tab->changePcCurrentArea(PS::TONE, PS::Preset, 2);
        // Without bulk transfer the data of the new area cannot be fetched, so the selection has
        // to fail. init turns it on again.
        m_areas.setBulkEnabled(false);
        ModalAnswerer answerer;
        QVERIFY(!selectData(standIn.tab, PS::TONE, PS::User, 7));
        QCOMPARE(standIn.tab->m_pcMemType, PS::Preset);
        QCOMPARE(standIn.tab->m_pcArea, 2);
        // The message reaches the screen through a queue, so it may appear after the selection has
        // already returned.
        QTRY_VERIFY(!answerer.texts.isEmpty());
        QVERIFY2(answerer.texts.first().contains(QStringLiteral("Bulk Dump is Disabled")),
                 qPrintable(answerer.texts.join('|')));
    }

    void readBackThatDiffersIsACommunicationError()
    {
        StandInTab standIn;
        // Adds one to every value read back, so the keyboard never seems to have taken the area
        // that was written.
        m_keyboard.setReadHook(PS::PATCH, 228,
                               [](const KeyboardSimulator::Address &, QVector<unsigned> v) {
                                   for (unsigned &x : v)
                                       x += 1;
                                   return v;
                               });
        QSignalSpy changed(standIn.tab, &ParameterEditorWidget::keyboardCurrentAreaChanged);
        QCOMPARE(standIn.tab->changeKeyboardCurrentArea(PS::TONE, PS::Preset, 4),
                 lodge::comm::CommandErrorCode::CommunicationError);
        // The signal is sent once even though the change failed, and the mark for a change in
        // progress must be cleared as well, or later changes from the keyboard would be ignored.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!standIn.tab->m_changingKeyboardArea);
    }

    // Coming back to an edited area shows its edit and puts it into Work again.
    void reselectedEditedAreaGetsItsSavedData()
    {
        StandInTab standIn;
        PsDataContainer blank(PS::TONE);
        const QByteArray work = velk::data::PsAllParameterHandler::psDataToBinary(&blank);
        // Work starts as a default image, which is what a selection loads for an area without a
        // saved edit.
        m_areas.setArea(PS::TONE, PS::Work, 0, {QStringLiteral("Work"), unsigned(work.size()), work});
        QVERIFY(selectData(standIn.tab, PS::TONE, PS::User, 1));
        PsDataContainer *container = standIn.editor->psData();
        const QString key = editOneValue(container);
        QVERIFY(!key.isEmpty());
        QVERIFY(standIn.tab->m_parameterEdited);
        // The image is taken while area 1 is still shown, because the container is filled with
        // other data by the next selection.
        const QByteArray edited = velk::data::PsAllParameterHandler::psDataToBinary(container);

        QVERIFY(selectData(standIn.tab, PS::TONE, PS::User, 2));
        // Area 2 has no edit of its own, so it shows the plain Work image and counts as unedited.
        // The edit of area 1 must not spill over.
        QCOMPARE(velk::data::PsAllParameterHandler::psDataToBinary(container), work);
        QVERIFY(!standIn.tab->m_parameterEdited);

        QVERIFY(selectData(standIn.tab, PS::TONE, PS::User, 1));
        QCOMPARE(velk::data::PsAllParameterHandler::psDataToBinary(container), edited);
        // Restoring the page alone would not do: the keyboard plays from Work, so the saved edit
        // has to be sent there too.
        QCOMPARE(m_areas.area(PS::TONE, PS::Work, 0).data, edited);
        QVERIFY(standIn.tab->m_parameterEdited);
    }

    void emptyBlockAssignsNothing()
    {
        StandInTab standIn;
        m_areas.setArea(PS::TONE, PS::Work, 0, {QStringLiteral("Work"), 0, QByteArray()});
        const QByteArray before =
                velk::data::PsAllParameterHandler::psDataToBinary(standIn.editor->psData());
        // A block of length zero arrives without a fault on the line, but it is treated as a
        // communication error and the container keeps what it had.
        QCOMPARE(standIn.tab->receiveAndAssignWorkBulkData(standIn.page),
                 lodge::comm::CommandErrorCode::CommunicationError);
        QCOMPARE(velk::data::PsAllParameterHandler::psDataToBinary(standIn.editor->psData()),
                 before);
    }

    void assignBulkDataRestoresTheSwitches()
    {
        StandInTab standIn;
        PsDataContainer source(PS::TONE);
        source.unlock();
        const QString key = editOneValue(&source);
        // Starts at 1 instead of 0, so the call has to return the count to its former value;
        // simply clearing it would be noticed.
        ParameterEditorWidget::s_blockEditFlagCount_global = 1;
        standIn.tab->assignBulkData(velk::data::PsAllParameterHandler::psDataToBinary(&source),
                                    standIn.editor);
        QCOMPARE(ParameterEditorWidget::s_blockEditFlagCount_global, 1);
        // Set back to zero by hand, since init of the next test checks for it.
        ParameterEditorWidget::s_blockEditFlagCount_global = 0;
        QVERIFY(velk::gui::PartsSynchronizer::isAllSyncEnabled());
        QVERIFY(!standIn.editor->undoEnabled());
        QCOMPARE(standIn.editor->psData()->getDataAsPsValue(key), source.getDataAsPsValue(key));
    }

    // No area yet: area 0 is selected first; a setting page is neither sent nor asked to.
    void sendingSelectsAreaZeroAndSkipsSettings()
    {
        // Claims to send its own data, so if the tab did not pass it over, the request would show
        // up in ownSends.
        auto *settings = new StandInEditor(PS::SPEC, true);
        StandInTab standIn({settings});
        PsDataContainer source(PS::TONE);
        source.unlock();
        editOneValue(&source);
        standIn.tab->assignBulkData(velk::data::PsAllParameterHandler::psDataToBinary(&source),
                                    standIn.editor);
        // Called with data in the editor but no area chosen, so the tab has to settle on an area
        // before it can send.
        QVERIFY(standIn.tab->reloadPcToKeyboard());
        QCOMPARE(standIn.tab->m_pcArea, 0);
        // The first conversion asked for is index 0, which shows that the choice of area went
        // through the normal switch on the keyboard as well.
        QCOMPARE(standIn.info->asked.first(), 0u);
        QCOMPARE(settings->ownSends, 0);
        QCOMPARE(m_areas.area(PS::TONE, PS::Work, 0).data,
                 velk::data::PsAllParameterHandler::psDataToBinary(&source));
    }

    void resetAnsweredNoAsksNothing()
    {
        StandInTab standIn;
        standIn.tab->changePcCurrentArea(PS::TONE, PS::Preset, 2);
        standIn.tab->m_parameterEdited = true;
        // Set up before the slot is called, because the slot waits for the answer to its question
        // and does not return before that.
        ModalAnswerer answerer(QMessageBox::No);
        // Cleared after the area has been prepared, so that the requests counted below can come
        // from the reset alone.
        m_keyboard.clearLog();
        QMetaObject::invokeMethod(standIn.tab, "on_reset_clicked", Qt::DirectConnection);
        QVERIFY(answerer.answerShown());
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(m_keyboard.receivedCount(lodge::sysex::IPR), 0);
        QVERIFY(standIn.tab->m_parameterEdited);
    }

    // The second row gives Work no data. As in emptyBlockAssignsNothing, that makes the reload
    // fail.
    void patchResetRestoresTheFilter_data()
    {
        QTest::addColumn<bool>("workHasData");
        QTest::newRow("reload succeeds") << true;
        QTest::newRow("reload fails") << false;
    }

    // The filter is switched off for the reload and put back either way.
    void patchResetRestoresTheFilter()
    {
        QFETCH(bool, workHasData);
        StandInTab standIn({}, PS::PATCH);
        standIn.tab->changePcCurrentArea(PS::PATCH, PS::Preset, 0);
        standIn.tab->m_parameterEdited = true;
        KeyboardSimulator::Address filter;
        filter.category = PS::SPEC;
        filter.id = 1;
        // Starts at 1, so that switching it off and putting it back are two different writes.
        m_keyboard.setParameter(filter, {1});
        PsDataContainer blank(PS::PATCH);
        const QByteArray image = velk::data::PsAllParameterHandler::psDataToBinary(&blank);
        if (workHasData)
            m_areas.setArea(PS::PATCH, PS::Work, 0, {QStringLiteral("Work"), unsigned(image.size()), image});
        else
            m_areas.setArea(PS::PATCH, PS::Work, 0, {QStringLiteral("Work"), 0, QByteArray()});
        ModalAnswerer answerer(QMessageBox::Yes);
        m_keyboard.clearLog();
        QMetaObject::invokeMethod(standIn.tab, "on_reset_clicked", Qt::DirectConnection);
        QVERIFY(answerer.answerShown());
        QList<unsigned> written;
        for (const test::SentParameter &p : test::sentParameters(m_keyboard, PS::SPEC))
            if (p.id == 1)
                written << p.value;
        // The order is part of the check: 0 before the reload and the former 1 after it, with no
        // further write, also when the reload failed.
        QCOMPARE(written, (QList<unsigned>{0, 1}));
        // A failed reset leaves the area edited.
        if (!workHasData)
            QVERIFY(standIn.tab->m_parameterEdited);
    }

    void busyKeyboard_data()
    {
        // 0: select another area; 1: select an edited area back (its edit put back);
        // 2: reset, answered Yes.
        QTest::addColumn<int>("action");
        // Where 1.2 s of other keyboard work comes in: 0 none; 1 before the action;
        // 2 while the keyboard answers the session check; 3 while it answers the switch's
        // read-back.
        QTest::addColumn<int>("busy");
        // Whether the action is expected to be carried through. Work that is queued before the
        // action leads to a refusal; work that comes in later merely delays it.
        QTest::addColumn<bool>("runs");
        QTest::newRow("select, idle") << 0 << 0 << true;
        QTest::newRow("select, busy before") << 0 << 1 << false;
        QTest::newRow("select, busy after the check") << 0 << 2 << true;
        QTest::newRow("put back, idle") << 1 << 0 << true;
        QTest::newRow("put back, busy after the switch") << 1 << 3 << true;
        QTest::newRow("reset, busy before") << 2 << 1 << false;
    }

    // A keyboard busy with other work never ends a selection in silence: the selection is
    // refused in words before anything is switched, leaving the page, its data and its
    // edited flag as they were, or, once the keyboard's area is switched, it finishes
    // when the keyboard is free, so the page and the keyboard name one area.
    void busyKeyboard()
    {
        QFETCH(int, action);
        QFETCH(int, busy);
        QFETCH(bool, runs);
        auto *comm = velk::comm::KeyboardCommunicatorVelk::instance();
        StandInTab standIn;
        PsDataContainer blank(PS::TONE);
        const QByteArray work = velk::data::PsAllParameterHandler::psDataToBinary(&blank);
        m_areas.setArea(PS::TONE, PS::Work, 0,
                        {QStringLiteral("Work"), unsigned(work.size()), work});
        PsDataContainer *container = standIn.editor->psData();
        // All actions start from an edited user area 1, so that a refusal has an edit it could
        // lose.
        QVERIFY(selectData(standIn.tab, PS::TONE, PS::User, 1));
        QVERIFY(!editOneValue(container).isEmpty());
        QVERIFY(standIn.tab->m_parameterEdited);
        const QByteArray edited = velk::data::PsAllParameterHandler::psDataToBinary(container);
        // Leaves the edited area, so that its data are saved and the action can bring them back.
        if (action == 1) {
            QVERIFY(selectData(standIn.tab, PS::TONE, PS::User, 2));
            QVERIFY(!standIn.tab->m_parameterEdited);
        }
        // Area, edited mark, data and the keys of the saved edits are noted together: a refusal
        // must leave all four as they are.
        const int areaBefore = standIn.tab->m_pcArea;
        const bool editedBefore = standIn.tab->m_parameterEdited;
        const QByteArray dataBefore = velk::data::PsAllParameterHandler::psDataToBinary(container);
        const QStringList tempBefore = standIn.tab->m_tempData.keys();

        std::atomic<bool> queued {false};
        const auto queueWork = [comm, &queued] {
            // A hook may be called several times, and possibly from another thread. The exchange
            // lets the first call through and turns the others away, so the wait is queued once.
            if (!queued.exchange(true))
                comm->registerWaitCommand(1200, lodge::comm::CommandQueue::Normal);
        };
        if (busy == 1)
            queueWork();
        // The hook replaces the normal answer of the session check, so it has to return 1 itself
        // for the check to succeed.
        if (busy == 2)
            m_keyboard.setReadHook(
                    PS::SYSTEM, 183,
                    [&queueWork](const KeyboardSimulator::Address &, QVector<unsigned>) {
                        queueWork();
                        return QVector<unsigned> {1};
                    });
        if (busy == 3)
            m_keyboard.setReadHook(
                    PS::PATCH, 228,
                    [&queueWork](const KeyboardSimulator::Address &, QVector<unsigned> v) {
                        queueWork();
                        return v;
                    });
        // The preparation above switched areas too, so the log is emptied to leave the action's
        // own writes.
        m_keyboard.clearLog();
        ModalAnswerer answerer(QMessageBox::Yes);
        bool result = false;
        if (action == 2) {
            QMetaObject::invokeMethod(standIn.tab, "on_reset_clicked", Qt::DirectConnection);
            QVERIFY(answerer.answerShown());
            // The slot returns nothing. Success is read from the edited mark, which a completed
            // reset clears.
            result = !standIn.tab->m_parameterEdited;
        } else {
            result = selectData(standIn.tab, PS::TONE, PS::User, action == 1 ? 1 : 3);
        }
        // The wait runs for more than a second, so the checks are held back until the communicator
        // is free again and everything the action queued has been done.
        QTRY_VERIFY_WITH_TIMEOUT(!comm->isBusy(), 30000);
        test::settleVelk();
        m_areas.install(m_keyboard);
        // The hook set for the busy case refers to locals of this function and must not stay
        // behind when it returns.
        m_keyboard.setReadHook(
                PS::PATCH, 228,
                [](const KeyboardSimulator::Address &, QVector<unsigned> v) { return v; });
        QCoreApplication::processEvents();

        QCOMPARE(result, runs);
        bool switched = false;
        // Any write of parameter 228 counts as a switch, whatever its value: after a refusal there
        // must be none at all.
        for (const test::SentParameter &p : test::sentParameters(m_keyboard, PS::PATCH))
            switched |= p.id == 228;
        if (!runs) {
            QTRY_VERIFY(!answerer.texts.isEmpty());
            QVERIFY2(answerer.texts.last().contains(QStringLiteral("Keyboard is Busy")),
                     qPrintable(answerer.texts.join('|')));
            QVERIFY(!switched);
            QCOMPARE(standIn.tab->m_pcArea, areaBefore);
            QCOMPARE(standIn.tab->m_parameterEdited, editedBefore);
            QCOMPARE(velk::data::PsAllParameterHandler::psDataToBinary(container), dataBefore);
            QCOMPARE(standIn.tab->m_tempData.keys(), tempBefore);
            return;
        }
        // A selection that was merely delayed must not trouble the user with a message about a
        // busy keyboard or an error.
        QVERIFY2(answerer.texts.filter(QStringLiteral("Keyboard is Busy")).isEmpty()
                         && answerer.texts.filter(QStringLiteral("Error")).isEmpty(),
                 qPrintable(answerer.texts.join('|')));
        QVERIFY(switched);
        // Putting the edit back ends on area 1; the plain selections go to area 3, which had not
        // been chosen before.
        QCOMPARE(standIn.tab->m_pcArea, action == 1 ? 1 : 3);
        if (action == 1) {
            // The page and the keyboard's Work both hold the edit put back.
            QCOMPARE(velk::data::PsAllParameterHandler::psDataToBinary(container), edited);
            QCOMPARE(m_areas.area(PS::TONE, PS::Work, 0).data, edited);
            QVERIFY(standIn.tab->m_parameterEdited);
        } else {
            // The page has to show the Work image, not the edit made on area 1 before the action.
            QCOMPARE(velk::data::PsAllParameterHandler::psDataToBinary(container), work);
            QVERIFY(!standIn.tab->m_parameterEdited);
        }
    }

    // An unwritable file is reported and costs only its own widget's file.
    void receiveAllGoesOnAfterAnUnwritableFile()
    {
        // The fewest parameters keep the one-by-one reads short.
        PS::Category smallest = PS::SYSTEM;
        int fewest = INT_MAX;
        for (PS::Category c : {PS::SETUP, PS::KEYSCANNER, PS::SCALETUNE, PS::LCDCONTROLLER,
                               PS::RESONATOR, PS::TONESETTING}) {
            const int n = velk::data::PsAllParameterHandler::makeAllKeyList(c).size();
            // A category without parameters is passed over: its file would be written without
            // reading anything from the keyboard.
            if (n > 0 && n < fewest) {
                fewest = n;
                smallest = c;
            }
        }
        // This also fails if no category in the list has parameters, because fewest would still be
        // INT_MAX.
        QVERIFY(fewest < 200);
        // Two editors of the same small category, so two files are asked for: the first gets the
        // path that cannot be written, the second the good one.
        StandInTab standIn({new StandInEditor(smallest)}, smallest);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("second.txt"));
        ModalAnswerer answerer;
        // Not even root may create a file there.
        answerer.fileAnswers = QStringList{QStringLiteral("/proc/first.txt"), good};
        QMetaObject::invokeMethod(standIn.tab, "on_receiveAll_clicked", Qt::DirectConnection);
        // The dialogs are shown, not waited in.
        QTRY_VERIFY(QFileInfo::exists(good));
        // At least three messages must come, but exactly one may be the write error, and it has to
        // name the first file.
        QTRY_VERIFY2(answerer.texts.size() >= 3, qPrintable(answerer.texts.join('|')));
        const QStringList errors =
                answerer.texts.filter(QStringLiteral("File Write Error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("/proc/first.txt")),
                 qPrintable(answerer.texts.join('|')));
    }

    void cleanupTestCase()
    {
        // The page goes before the link it may still use. After that AreaSwitchInfo must not be
        // left with a pointer to the link just destroyed.
        m_initialised.reset();
        m_link.reset();
        QVERIFY(!lodge::data::AreaSwitchInfo::keyboardLink());
    }
};

BRIMLET_TEST_MAIN(TestParameterEditor)
#include "tst_parametereditor.moc"
