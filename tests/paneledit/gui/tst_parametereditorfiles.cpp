#include "AreaSwitchInfo.h"
#include "AreaSwitchLinkAdapter.h"
#include "EditorWidgetBase.h"
#include "ModalAnswerer.h"
#include "ParameterEditorFixtures.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "ParameterEditorPage.h"
#include "ParameterEditorRootWidget.h"
#include "ParameterEditorWidget.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "SysExMessage.h"
#include "VelkSession.h"

#include <QtTest>

#include <memory>
#include "TestMain.h"

using nuv::lodge::data::KeyboardInfo;
using nuv::lodge::file::ZarnFileBody;
using nuv::rula::gui::ParameterEditorPage;
using nuv::rula::gui::ParameterEditorRootWidget;
using nuv::rula::gui::ParameterEditorWidget;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::gui::EditorWidgetBase;
namespace PS = nuv::lodge::sysex::PS;
using nuv::test::fillDefaults;

namespace {

// A page that notes whether a stage setting was being loaded each time it is given data.
class StandInPage : public EditorWidgetBase
{
public:
    StandInPage(PS::Category category, QWidget *root)
        : m_category(category)
        , m_root(root)
    { }
    PS::Category category() const override { return m_category; }
    void setPsData(PsDataContainer *container) override
    {
        // The flag is read before the base class takes the container, and one entry is added per
        // call, so the list's length also tells how often data was delivered.
        if (m_root)
            loadingSeen.append(m_root->property("LOADFROMFILE").toBool());
        EditorWidgetBase::setPsData(container);
    }
    QList<bool> loadingSeen;

private:
    PS::Category m_category;
    QWidget *m_root;
};

// Changes one key by copying the whole map, inserting the number as decimal text and replacing the
// map, so the other values stay as they were.
void put(PsDataContainer *container, const QString &key, unsigned int value)
{
    auto values = container->values();
    values.insert(key, QString::number(value));
    container->replaceValues(values);
}

// The values an edit of every key leaves once the set's own image has kept what fits.
QMap<QString, QString> editedValues(PS::Category category)
{
    PsDataContainer edit(category);
    fillDefaults(&edit);
    QMap<QString, QString> values = edit.values();
    int n = 0;
    // Keys receive 1, 2, 3, 1, 2 and so on in map order. The binary round trip below turns these
    // into the values the container really reports, which is what tests must compare with.
    for (auto it = values.begin(); it != values.end(); ++it, ++n)
        it.value() = QString::number(1 + n % 3);
    edit.replaceValues(values);
    PsDataContainer kept(category);
    kept.unlock();
    PsAllParameterHandler::assignBinaryToPsData(&kept, PsAllParameterHandler::psDataToBinary(&edit));
    return kept.values();
}

} // namespace

class TstParameterEditorFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void stageSettingGivesTonesBack();
    void loadingFlagOnlyWhileStageSettingIsSent();
    void toneDataNotSavedIsNotAssigned();
    void sendOnlyWithoutStageSetting();
    void savingWithoutStageSettingPage();

private:
    StandInPage *addPage(ParameterEditorWidget *tab, PS::Category category);
    int bulkSessions() const;
    // End-of-batch messages of one category (and memory type, if given).
    int batchEnds(PS::Category category, int memType = -1) const;

    // Created once for the run; the widget pointers below are instead set anew by init for each
    // test and must not be used after cleanup has deleted the root.
    std::unique_ptr<KeyboardSimulator> m_keyboard;
    ParameterEditorRootWidget *m_root = nullptr;
    ParameterEditorWidget *m_patchTab = nullptr;
    StandInPage *m_tone = nullptr;
    StandInPage *m_patch = nullptr;
};

void TstParameterEditorFiles::initTestCase()
{
    // The keyboard model is chosen before the simulator is created and connected. If the
    // connection check fails, Qt Test runs none of the test functions.
    KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517Info();
    m_keyboard = std::make_unique<KeyboardSimulator>();
    QVERIFY(nuv::test::connectVelk(*m_keyboard));
}

void TstParameterEditorFiles::cleanupTestCase()
{
    m_keyboard.reset();
}

StandInPage *TstParameterEditorFiles::addPage(ParameterEditorWidget *tab, PS::Category category)
{
    auto *page = new ParameterEditorPage(tab);
    auto *widget = new StandInPage(category, m_root);
    widget->setParent(page);
    tab->setupEditorWidget(widget, 0);
    fillDefaults(widget->psData());
    page->m_category = category;
    page->m_editorWidgets.append(widget);
    tab->initialize(page);
    tab->changePcCurrentArea(category, PS::User, 0);
    // Setup may already have delivered data to the page; clearing here leaves only what the test
    // itself causes.
    widget->loadingSeen.clear();
    return widget;
}

void TstParameterEditorFiles::init()
{
    m_root = new ParameterEditorRootWidget;
    QCOMPARE(m_root->getAllToneTabs().size(), 1);
    m_tone = addPage(m_root->getAllToneTabs().first(), PS::TONE);
    m_patchTab = new ParameterEditorWidget(m_root);
    m_patchTab->m_rootWidget = m_root;
    m_patch = addPage(m_patchTab, PS::PATCH);
    PsDataContainer *patch = m_patch->psData();
    put(patch, patch->getKey(228, {0}, 0), 1170); // the first user tone
    // A 1 here marks the stage setting as holding a tone for part 0; toneDataNotSavedIsNotAssigned
    // writes 0 to the same key for the opposite case.
    put(patch, patch->getKey(319, {0}, 0), 1);
    put(patch, patch->getKey(601, {}, 0), 1);
    m_keyboard->clearLog();
}

void TstParameterEditorFiles::cleanup()
{
    delete m_root;
    m_root = nullptr;
}

int TstParameterEditorFiles::bulkSessions() const
{
    nuv::test::settleVelk();
    // Every bulk send of the editors ends its batch with one EBS.
    return m_keyboard->receivedCount(nuv::lodge::sysex::EBS);
}

// Saved from the edited tab and loaded again, the stage setting gives the tab every value
// it carries, whatever bits it keeps them at.
int TstParameterEditorFiles::batchEnds(PS::Category category, int memType) const
{
    // Messages still under way must arrive before the log is read, or the count would come out too
    // low.
    nuv::test::settleVelk();
    int count = 0;
    // Byte 5 holds the message kind, byte 6 the category and byte 7 the memory type, hence the
    // size check. The uchar casts keep bytes of 128 and above from comparing as negative numbers.
    // A negative memType matches every memory type.
    for (const QByteArray &m : m_keyboard->receivedMessages())
        if (m.size() > 7 && uchar(m.at(5)) == nuv::lodge::sysex::EBS && uchar(m.at(6)) == category
            && (memType < 0 || uchar(m.at(7)) == memType))
            ++count;
    return count;
}

void TstParameterEditorFiles::stageSettingGivesTonesBack()
{
    const QMap<QString, QString> edited = editedValues(PS::TONE);
    m_tone->psData()->replaceValues(edited);

    // The edit was made on the tone page, yet the body is taken from the patch tab, so saving has
    // to gather the tone into the stage setting.
    const QList<ZarnFileBody> bodies = m_patchTab->getZarnfFileBodies(m_patchTab->currentPage());
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(bodies.at(0).category, PS::PATCH);

    // Back to defaults, so an edited value found after the load can only have come from the saved
    // body.
    fillDefaults(m_tone->psData());
    const QMap<QString, QString> defaults = m_tone->psData()->values();
    m_patchTab->loadFromFile(bodies);

    int carried = 0, changed = 0;
    for (auto it = edited.constBegin(); it != edited.constEnd(); ++it) {
        // Translates a tone key to its place in part 0 of the stage setting: "|TONE_TONE_NAME|0"
        // becomes "0|PATCH_TONE_NAME|0". A key without a leading bar gets "0:" in front instead.
        const QString patchKey = QStringLiteral("0") + (it.key().startsWith('|') ? "" : ":")
                + QString(it.key()).replace("|TONE_TONE_", "|PATCH_TONE_");
        if (!m_patch->psData()->existData(patchKey)) {
            // The stage setting has no room for this key, so the load must leave the default in
            // place.
            QCOMPARE(m_tone->psData()->getData(it.key()), defaults.value(it.key()));
            continue;
        }
        ++carried;
        if (it.value() != defaults.value(it.key()))
            ++changed;
        // Compared as numbers, since the same value may be written as different text.
        QCOMPARE(m_tone->psData()->getDataAsPsValue(it.key()),
                 m_tone->psData()->stringToPsValue(it.value(), it.key()));
    }
    // These limits keep the loop from passing on nothing: enough keys must be carried, and enough
    // of them must differ from their defaults for a lost value to show.
    QVERIFY(carried > 200);
    QVERIFY(changed > 100);
}

void TstParameterEditorFiles::loadingFlagOnlyWhileStageSettingIsSent()
{
    const QList<ZarnFileBody> bodies = m_patchTab->getZarnfFileBodies(m_patchTab->currentPage());
    m_patchTab->loadFromFile(bodies);
    // Comparing whole lists also checks the number of deliveries: one to each page, with the flag
    // set for the stage setting and already cleared for the tone.
    QCOMPARE(m_patch->loadingSeen, QList<bool>{true});
    QCOMPARE(m_tone->loadingSeen, QList<bool>{false});
    QCOMPARE(m_root->property("LOADFROMFILE").toBool(), false);
    // The stage setting, then the tone it carries; no further send of the page.
    QCOMPARE(bulkSessions(), 2);
    QCOMPARE(batchEnds(PS::PATCH, PS::Work), 1);
    QCOMPARE(batchEnds(PS::TONE, PS::Work), 1);
}

void TstParameterEditorFiles::toneDataNotSavedIsNotAssigned()
{
    m_tone->psData()->replaceValues(editedValues(PS::TONE));
    const QList<ZarnFileBody> bodies = m_patchTab->getZarnfFileBodies(m_patchTab->currentPage());
    fillDefaults(m_tone->psData());

    // The same stage setting, marked as holding no tone for part 0.
    PsDataContainer patch(PS::PATCH);
    patch.unlock();
    PsAllParameterHandler::assignBinaryToPsData(&patch, bodies.at(0).data);
    // Only this mark differs from the saved image; the edited tone data is still in the body, so
    // it would show up in the tab if the load ignored the mark.
    put(&patch, patch.getKey(319, {0}, 0), 0);
    ZarnFileBody body;
    body.category = PS::PATCH;
    body.data = PsAllParameterHandler::psDataToBinary(&patch);
    // The tone tab reads its tone from the keyboard's Work memory instead.
    nuv::velk::data::AreaSwitchLinkAdapter link(nuv::velk::comm::KeyboardCommunicatorVelk::instance());
    auto *tonePage = m_root->getAllToneTabs().first()->currentPage();
    // The tone page is the parent and so owns the object; it is attached to the page only for this
    // load.
    auto *info = new nuv::lodge::data::ToneAreaSwitchInfo(tonePage);
    info->m_category = PS::TONE;
    tonePage->m_areaSwitchInfo = info;
    m_keyboard->setParameter(KeyboardSimulator::systemAddress(183), {1});
    ModalAnswerer answerer;
    // Counting starts here, so the totals below cover the load alone.
    m_keyboard->clearLog();
    m_patchTab->loadFromFile({body});
    tonePage->m_areaSwitchInfo = nullptr;

    nuv::test::settleVelk();
    // One tone transfer, and it is no send to Work: the read.
    QCOMPARE(batchEnds(PS::TONE), 1);
    QCOMPARE(batchEnds(PS::TONE, PS::Work), 0);
    QCOMPARE(batchEnds(PS::PATCH, PS::Work), 1);
    // Nothing of the stage setting's tone reached the tab: what it holds came from the
    // keyboard or is what it held before.
    for (const bool loading : qAsConst(m_tone->loadingSeen))
        QVERIFY(!loading);
    // editedValues gives the same map on each call, so this equals what was saved. Some keys may
    // match by chance, which is why a minimum of differences is asked for and not a difference in
    // every key.
    const QMap<QString, QString> edited = editedValues(PS::TONE);
    int differing = 0;
    for (auto it = edited.constBegin(); it != edited.constEnd(); ++it)
        if (m_tone->psData()->getData(it.key()) != it.value())
            ++differing;
    QVERIFY(differing > 100);
}

void TstParameterEditorFiles::sendOnlyWithoutStageSetting()
{
    ParameterEditorWidget *toneTab = m_root->getAllToneTabs().first();
    const QString key = QStringLiteral("|TONE_TONE_NAME|0");
    QMap<QString, QString> values = m_tone->psData()->values();
    values.insert(key, QStringLiteral("66"));
    PsDataContainer source(PS::TONE);
    source.replaceValues(values);
    ZarnFileBody body;
    body.category = PS::TONE;
    body.data = PsAllParameterHandler::psDataToBinary(&source);
    // Same bytes under another category, and placed first in the list: the tab has to pick its
    // body by category, not by position, and send just once.
    ZarnFileBody stray = body;
    stray.category = PS::DRUM;

    toneTab->loadFromFile({stray, body});
    QCOMPARE(m_tone->psData()->getDataAsPsValue(key), 66u);
    QCOMPARE(bulkSessions(), 1);
}

void TstParameterEditorFiles::savingWithoutStageSettingPage()
{
    // A tab whose current category is no stage setting copies no tone into anything.
    const auto before = m_patch->psData()->values();
    // The tone now differs from what the patch page holds, so an unwanted copy would change the
    // map compared below.
    m_tone->psData()->replaceValues(editedValues(PS::TONE));
    m_patchTab->changePcCurrentArea(PS::TONE, PS::User, 0);
    m_patchTab->adjustPatchParameterFromToneForSave();
    QCOMPARE(m_patch->psData()->values(), before);
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file.
BRIMLET_TEST_MAIN(TstParameterEditorFiles)
#include "tst_parametereditorfiles.moc"
