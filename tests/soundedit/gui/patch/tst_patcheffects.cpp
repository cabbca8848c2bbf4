/*
 * Drives the system and master effect pages against a simulated keyboard and checks the places
 * where an edit lands: the control, the data container and the message log. A page is opened on
 * starting values, a control is changed as a user would, and the stored and sent values are
 * compared with the expected ones. The keyboard model is a global pointer that decides which rows
 * and list items a page builds. It has to be set before the page opens, or the lists must be
 * rebuilt afterwards. Each test starts on the full model and has its page closed when it ends.
 */
#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PageTestSupport.h"
#include "PatchTestSupport.h"
#include "PatchMasterEffectWidget.h"
#include "PatchSystemEffectWidget.h"
#include "PsItemStringTable.h"
#include "SentParameters.h"
#include "UndoBuffer.h"
#include "ui_PatchMasterEffectWidget.h"
#include "ui_PatchSystemEffectWidget.h"

#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;
using nuv::test::items;
using nuv::test::patchId;
using nuv::test::patchKey;

namespace {

using Values = QList<QPair<QString, unsigned int>>; // parameter name, stored value

} // namespace

class TstPatchEffects : public nuv::test::PageTest
{
    Q_OBJECT
private:
    // The test owns both models and the global pointer just borrows one of them. They are kept for
    // the whole run, because an open page looks at the current model again when it rebuilds its
    // lists.
    std::unique_ptr<KeyboardInfo> m_full;
    std::unique_ptr<KeyboardInfo> m_first;

    // The values are pairs of a full container key and a text, and the page opens on them. With
    // none given it shows the defaults.
    PatchSystemEffectWidget *openSystem(const QList<QPair<QString, QString>> &values = {})
    {
        return open(new PatchSystemEffectWidget, values);
    }
    PatchMasterEffectWidget *openMaster() { return open(new PatchMasterEffectWidget); }
    // Takes the bare parameter name, makes the patch key from it and reads the stored text as a
    // number. A chorus type held as the text Flanger comes back as 3.
    unsigned int value(const QString &name)
    {
        return m_container->getDataAsPsValue(patchKey(name));
    }
    // Swaps the pointer and nothing else. A page that is already open keeps its lists until
    // reloadListItems() runs, so call this before opening one.
    void useModel(bool first)
    {
        KeyboardInfo::sm_nowKeyboard = first ? m_first.get() : m_full.get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startKeyboard());
        // The item tables turn list texts into numbers and back, so they are filled before a page
        // is opened.
        nuv::velk::data::PsItemStringTable::s_instance.initialize();
        m_full = std::make_unique<nuv::lodge::data::Qorv517Info>(nullptr);
        m_first = std::make_unique<nuv::lodge::data::Qorv517v0100Info>(nullptr);
    }
    // Runs before each test and each data row, so a row that picked the first model leaves nothing
    // behind for the next one.
    void init() { useModel(false); }
    void cleanup() { closePage(); }
    void cleanupTestCase()
    {
        // The pointer does not own its model. Clearing it here keeps it from outlasting the two
        // models, which go away with the test object.
        KeyboardInfo::sm_nowKeyboard = nullptr;
        stopKeyboard();
    }

    void typeChangeWritesPresetUnsent_data();
    void typeChangeWritesPresetUnsent();
    void damperNoiseRowFollowsModel_data();
    void damperNoiseRowFollowsModel();
    void systemLists();

    void frequencyLists_data();
    void frequencyLists();
    void frequencyValues_data();
    void frequencyValues();
    void rebuildFollowsModel();
};

// ---- system effects --------------------------------------------------------------

void TstPatchEffects::typeChangeWritesPresetUnsent_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<unsigned int>("typeValue");
    QTest::addColumn<Values>("preset");
    // The type value is the item's place in its list, counted from zero: Light Cho 0, Chorus 1, FB
    // Chorus 2, Flanger 3.
    QTest::newRow("Flanger") << "chorusType"
                             << "Flanger"
                             << "PATCH_SYS_CHO_TYPE" << 3u
                             << Values {{"PATCH_SYS_CHO_RATE", 11},    {"PATCH_SYS_CHO_DEPTH", 9},
                                        {"PATCH_SYS_CHO_FEEDBACK", 0}, {"PATCH_SYS_CHO_TONE", 79},
                                        {"PATCH_SYS_CHO_DELAY", 117},  {"PATCH_CHORUS_TO_DELAY", 0},
                                        {"PATCH_CHORUS_TO_REVERB", 0}, {"PATCH_CHORUS_RETURN", 64}};
    // The dial labelled "Time" is the reverb's feedback.
    QTest::newRow("Hall1") << "reverbType"
                           << "Hall1"
                           << "PATCH_SYS_REV_TYPE" << 1u
                           << Values {{"PATCH_SYS_REV_FEEDBACK", 44},
                                      {"PATCH_SYS_REV_ER_LEVEL", 79},
                                      {"PATCH_SYS_REV_DAMP", 111},
                                      {"PATCH_SYS_REV_TONE", 110},
                                      {"PATCH_REVERB_RETURN", 64}};
    // Tempo sync brings no preset, so nothing but the sync value itself may change. Off is 0 and
    // 3/2 is the tenth entry, which gives 9.
    QTest::newRow("tempo sync") << "delayTempoSync"
                                << "3/2"
                                << "PATCH_SYS_DEL_TEMPO_SYNC" << 9u << Values {};
}

// Each row picks one item and follows it through the container, the message log and the undo
// buffer. The preset column names the parameters that have to move with the type. The dials
// outside it are there to show that nothing else moves.
void TstPatchEffects::typeChangeWritesPresetUnsent()
{
    QFETCH(QString, control);
    QFETCH(QString, item);
    QFETCH(QString, typeName);
    QFETCH(unsigned int, typeValue);
    QFETCH(Values, preset);
    // Every dial starts away from its preset value, so each one moves.
    const QStringList dials {"PATCH_SYS_CHO_RATE",     "PATCH_SYS_CHO_DEPTH",
                             "PATCH_SYS_CHO_FEEDBACK", "PATCH_SYS_CHO_TONE",
                             "PATCH_SYS_CHO_DELAY",    "PATCH_CHORUS_TO_DELAY",
                             "PATCH_CHORUS_TO_REVERB", "PATCH_CHORUS_RETURN",
                             "PATCH_SYS_REV_FEEDBACK", "PATCH_SYS_REV_ER_LEVEL",
                             "PATCH_SYS_REV_DAMP",     "PATCH_SYS_REV_TONE",
                             "PATCH_REVERB_RETURN",    "PATCH_SYS_DEL_TIME"};
    // The starting items differ from the ones the rows choose. Picking the current item again
    // would change no index, and the page would have nothing to react to.
    QList<QPair<QString, QString>> start {{patchKey("PATCH_SYS_CHO_TYPE"), "Light Cho"},
                                          {patchKey("PATCH_SYS_REV_TYPE"), "Room"},
                                          {patchKey("PATCH_SYS_DEL_TEMPO_SYNC"), "Off"}};
    for (const QString &d : dials)
        start.append({patchKey(d), QStringLiteral("5")});
    auto *page = openSystem(start);
    auto *box = page->findChild<LookupComboBox *>(control);
    QVERIFY(box);
    // Taken after the page has opened, so undo is compared with what the page really started from,
    // including anything that opening it stored.
    const QMap<QString, QString> before = m_container->values();
    UndoBuffer *undo = page->getCurrentUndoBuffer();
    const int steps = undo->count();
    // Messages caused by opening the page must be out before the log is emptied. Otherwise they
    // would be counted with the single type message expected below.
    nuv::test::settleVelk();
    m_keyboard->clearLog();

    box->setCurrentIndex(box->findText(item));

    QCOMPARE(value(typeName), typeValue);
    for (const auto &p : preset)
        QVERIFY2(value(p.first) == p.second, qPrintable(p.first));
    // Only the type reaches the keyboard, and the next edit is sent again.
    auto sent = nuv::test::sentParameters(*m_keyboard, PS::PATCH);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].id, patchId(typeName));
    QCOMPARE(sent[0].value, typeValue);
    QCOMPARE(m_container->m_sendCounter, 0);
    // The type and its preset values make one undo step together, so a user never has to step back
    // through them one by one.
    QCOMPARE(undo->count(), steps + 1);
    // The values of the other effect stay.
    for (const QString &d : dials)
        if (std::none_of(preset.begin(), preset.end(), [&](const auto &p) { return p.first == d; }))
            QCOMPARE(m_container->getData(patchKey(d)), QStringLiteral("5"));

    // One undo puts back the type with every preset value, and sends them.
    m_keyboard->clearLog();
    page->undoCurrentData();
    QCOMPARE(m_container->values(), before);
    sent = nuv::test::sentParameters(*m_keyboard, PS::PATCH);
    // A set, because just the distinct ids matter here, not their order or how often one was sent.
    QSet<unsigned int> sentIds;
    for (const auto &s : sent)
        sentIds << s.id;
    QVERIFY(sentIds.contains(patchId(typeName)));
    for (const auto &p : preset)
        QVERIFY2(sentIds.contains(patchId(p.first)), qPrintable(p.first));
    // The type, its preset and nothing more: 8 + 1 = 9 ids for Flanger, 5 + 1 = 6 for Hall1 and 1
    // for the tempo sync.
    QCOMPARE(sentIds.size(), preset.size() + 1);

    page->redoCurrentData();
    QCOMPARE(value(typeName), typeValue);
    for (const auto &p : preset)
        QCOMPARE(value(p.first), p.second);
}

void TstPatchEffects::damperNoiseRowFollowsModel_data()
{
    QTest::addColumn<bool>("firstModel");
    QTest::newRow("level") << false;
    QTest::newRow("switch") << true;
}

// The noise control is a switch on the first model and a level dial on the full one, each bound to
// its own parameter. The row that does not fit the model must be hidden and also be missing from
// the parts list.
void TstPatchEffects::damperNoiseRowFollowsModel()
{
    QFETCH(bool, firstModel);
    useModel(firstModel);
    auto *page = openSystem();
    auto *ui = page->form();
    QCOMPARE(ui->damperNoiseWidget->isHidden(), !firstModel);
    QCOMPARE(ui->damperNoiseVolumeWidget->isHidden(), firstModel);
    const auto parts = page->partsList();
    QCOMPARE(parts.contains(ui->damperNoiseEnable), firstModel);
    QCOMPARE(parts.contains(ui->damperNoiseLevel), !firstModel);
    // The switch and the dial take each other's place, so the total is the same on both models.
    QCOMPARE(parts.size(), 30);
    QCOMPARE(parts.first(), static_cast<EditorPartsMixin *>(ui->stringResoSend));
    if (firstModel)
        QCOMPARE(page->getPsKeyFromParts(ui->damperNoiseEnable),
                 patchKey("PATCH_SYSTEM_RESO_DAMPER_RESONANCE_NOISE_ENABLE"));
    else
        QCOMPARE(page->getPsKeyFromParts(ui->damperNoiseLevel),
                 patchKey("PATCH_ETC_ADDITIONAL_DAMPER_RESONANCE_NOISE_VOLUME"));
}

void TstPatchEffects::systemLists()
{
    auto *page = openSystem();
    auto *ui = page->form();
    QCOMPARE(items(ui->delayTempoSync),
             QStringList({"Off", "1/4", "1/3", "3/8", "1/2", "2/3", "3/4", "1", "4/3", "3/2", "2"}));
    QCOMPARE(items(ui->reverbType), QStringList({"Room", "Hall1", "Hall2", "Plate"}));
    QCOMPARE(items(ui->chorusType), QStringList({"Light Cho", "Chorus", "FB Chorus", "Flanger"}));
    QCOMPARE(ui->chorusDelaySend->size(), QSize(35, 35));

    // A type the lists do not name (the reverb default is 17) has no preset row.
    const QString time = m_container->getData(patchKey("PATCH_SYS_REV_FEEDBACK"));
    // The value goes in through the page's setter for the part, because the box has no item that
    // could be picked for it.
    page->setPsDataValueFromParts(ui->reverbType, QStringLiteral("17"));
    QCOMPARE(value("PATCH_SYS_REV_TYPE"), 17u);
    QCOMPARE(m_container->getData(patchKey("PATCH_SYS_REV_FEEDBACK")), time);
    QCOMPARE(m_container->m_sendCounter, 0);
}

// ---- master effects --------------------------------------------------------------

void TstPatchEffects::frequencyLists_data()
{
    QTest::addColumn<bool>("firstModel");
    QTest::addColumn<QList<int>>("counts"); // low, mid1, mid2, high
    QTest::newRow("short") << true << QList<int> {3, 8, 8, 3};
    QTest::newRow("extended") << false << QList<int> {13, 20, 20, 10};
}

// The model decides how many frequencies a band offers. Both mid bands must offer the same items
// in the same order, while low and high have lists of their own.
void TstPatchEffects::frequencyLists()
{
    QFETCH(bool, firstModel);
    QFETCH(QList<int>, counts);
    useModel(firstModel);
    auto *ui = openMaster()->form();
    QCOMPARE((QList<int> {ui->EQLowFrequency->count(), ui->EQMid1Frequency->count(),
                          ui->EQMid2Frequency->count(), ui->EQHighFrequency->count()}),
             counts);
    QCOMPARE(items(ui->EQMid1Frequency), items(ui->EQMid2Frequency));
    QCOMPARE(items(ui->comPosition), QStringList({"Pre EQ", "Post EQ"}));
    // Defaults: Mid1 0, Mid2 4, High 2, position 1, gains 12 shown as 0.
    QCOMPARE(ui->EQMid1Frequency->currentText(), QStringLiteral("1.0kHz"));
    QCOMPARE(ui->EQMid2Frequency->currentText(), QStringLiteral("2.5kHz"));
    QCOMPARE(ui->comPosition->currentText(), QStringLiteral("Post EQ"));
    // The gain a user sees is the dial value less displayOffset(). With 12 standing for 0, a
    // stored 0 comes to -12, the bottom of the range.
    QCOMPARE(ui->EQLowGain->value() - ui->EQLowGain->displayOffset(), 0);
    QCOMPARE(ui->EQLowGain->minimum() - ui->EQLowGain->displayOffset(), -12);
}

void TstPatchEffects::frequencyValues_data()
{
    QTest::addColumn<bool>("firstModel");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("item");
    QTest::addColumn<unsigned int>("stored");
    // On the full model the stored number is not the place in the list. In the high band 10kHz is
    // item 7 but is stored as 2.
    QTest::newRow("low 50Hz") << false << "EQLowFrequency"
                              << "50Hz" << 3u;
    QTest::newRow("low 200Hz") << false << "EQLowFrequency"
                               << "200Hz" << 0u;
    QTest::newRow("low 800Hz") << false << "EQLowFrequency"
                               << "800Hz" << 2u;
    QTest::newRow("mid 100Hz") << false << "EQMid2Frequency"
                               << "100Hz" << 8u;
    QTest::newRow("mid 6.3kHz") << false << "EQMid1Frequency"
                                << "6.3kHz" << 18u;
    QTest::newRow("high 10kHz") << false << "EQHighFrequency"
                                << "10kHz" << 2u;
    QTest::newRow("high 6.0kHz") << false << "EQHighFrequency"
                                 << "6.0kHz" << 0u;
    // The first model spells this item 10.0kHz, so the text to look up differs, but the stored
    // number is 2 on both models.
    QTest::newRow("short high 10.0kHz") << true << "EQHighFrequency"
                                        << "10.0kHz" << 2u;
    QTest::newRow("short low 800Hz") << true << "EQLowFrequency"
                                     << "800Hz" << 2u;
    QTest::newRow("pre EQ") << true << "comPosition"
                            << "Pre EQ" << 0u;
}

// Both ways: the choice stores its value and is sent, the stored value shows the item.
void TstPatchEffects::frequencyValues()
{
    QFETCH(bool, firstModel);
    QFETCH(QString, control);
    QFETCH(QString, item);
    QFETCH(unsigned int, stored);
    useModel(firstModel);
    auto *page = openMaster();
    auto *box = page->findChild<LookupComboBox *>(control);
    QVERIFY(box);
    const QString key = page->getPsKeyFromParts(box);
    // Picks item 0, or item 1 when the wanted item is itself at 0, as Pre EQ is. The second choice
    // below is then a real change of index.
    const int other = box->findText(item) == 0 ? 1 : 0;
    box->setCurrentIndex(other); // the default may be the item itself
    box->setCurrentIndex(box->findText(item));
    QCOMPARE(m_container->getDataAsPsValue(key), stored);
    QCOMPARE(sent(EditorWidgetBase::getPsIdFromParts(box)), stored);

    box->setCurrentIndex(other);
    // The number is written straight to the container while the box stands on another item, so the
    // text compared below cannot be left over from the choice above.
    m_container->setData(stored, key);
    page->reload();
    QCOMPARE(box->currentText(), item);
}

// Changes the model under an open page, first to the short lists and then back, to show that a
// rebuild works in both directions.
void TstPatchEffects::rebuildFollowsModel()
{
    auto *page = openMaster();
    auto *ui = page->form();
    QCOMPARE(ui->EQLowFrequency->count(), 13);
    useModel(true);
    QCOMPARE(ui->EQLowFrequency->count(), 13); // lists stay until rebuilt
    page->reloadListItems();
    QCOMPARE(items(ui->EQLowFrequency), QStringList({"200Hz", "400Hz", "800Hz"}));
    QCOMPARE(items(ui->EQHighFrequency), QStringList({"6.0kHz", "8.0kHz", "10.0kHz"}));
    QCOMPARE(ui->EQMid2Frequency->count(), 8);
    useModel(false);
    page->reloadListItems();
    // An item 7 can only come from the full model, as the first model's high band ends at item 2.
    QCOMPARE(ui->EQHighFrequency->itemText(7), QStringLiteral("10kHz"));
}

// Supplies main() for the class. The moc output is included after it, because a Q_OBJECT class
// declared in a .cpp file needs its meta-object code in the same unit.
BRIMLET_TEST_MAIN(TstPatchEffects)
#include "tst_patcheffects.moc"
