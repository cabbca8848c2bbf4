/*
 * Drives the spec page and the patch page the way a user would, and checks each effect twice: in
 * the page's data container and in the messages a simulated keyboard receives. A test opens a page
 * on prepared container values, lets the start-up traffic pass, operates a widget, then reads
 * container and message log. One keyboard simulation serves the whole run, while pages are opened
 * per test and closed after it. The current keyboard model is a global that the pages share, so it
 * is put back after each test.
 */
#include "PageTestSupport.h"
#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsRadioGroup.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PsAllParameterHandler.h"
#include "SentParameters.h"
#include "SpecEditorWidget.h"
#include "SpecPatchEditorWidget.h"
#include "SysExMessage.h"
#include "ui_SpecEditorWidget.h"

#include <QMap>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;

namespace {

// Ids of the two spec parameters whose value is a bit set with one bit per switch on the page.
constexpr unsigned int PatchFilter = 1;
constexpr unsigned int MidiRxFlag = 72;

// Keeps arrival order and duplicates, so comparing the result with a list checks order and number
// of writes as well as the ids.
QList<unsigned int> sentIds(nuv::test::KeyboardSimulator &keyboard)
{
    QList<unsigned int> ids;
    for (const auto &s : nuv::test::sentParameters(keyboard, PS::SPEC))
        ids << s.id;
    return ids;
}

} // namespace

// The page, its container and the keyboard come from the base class as m_page, m_container and
// m_keyboard. initTestCase has to start the keyboard before a test opens a page.
class TstSpecPages : public nuv::test::PageTest
{
    Q_OBJECT
private:
    // Opens the page on the given key and text pairs and returns with an empty log, so that what a
    // test finds there was caused by its own actions. The fixture holds the page, and closePage
    // ends it.
    SpecEditorWidget *openSpec(const QList<QPair<QString, QString>> &values = {})
    {
        auto *page = open(new SpecEditorWidget, values);
        settle();
        return page;
    }
    void settle()
    {
        // Settle first, clear second: in the other order, messages still on their way would land
        // in the log of the next step.
        nuv::test::settleVelk();
        m_keyboard->clearLog();
    }
    static QString key(unsigned int id) { return PsDataContainer::getKey(PS::SPEC, id, {}, 0); }
    // The name must exist on the page. findChild gives null for an unknown name, and toggle
    // dereferences the result.
    EditorPartsIlluminatedSwitchButton *bitSwitch(const QString &name) const
    {
        return m_page->findChild<EditorPartsIlluminatedSwitchButton *>(name);
    }
    static void toggle(EditorPartsIlluminatedSwitchButton *sw) { sw->setOnOff(sw->isOff()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startKeyboard());
        KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517Info();
        // The item lists, so that stored item names read back as their values.
        SpecEditorWidget().reloadListItems_Substance();
    }
    void cleanupTestCase() { stopKeyboard(); }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed test too, so an early return from a failed check
        // does not leave a page open for the next test.
        closePage();
        // modelHidesExtraRows switches the global model; without this line the tests after it
        // would open their pages for the wrong keyboard.
        KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517Info();
    }

    void bitSwitches_data();
    void bitSwitches();
    void pedalFilterSetsItsBit_data();
    void pedalFilterSetsItsBit();
    void deviceId_data();
    void deviceId();
    void transposeResendsTemperament();
    void localControlOffResetsEveryPart();
    void modelHidesExtraRows_data();
    void modelHidesExtraRows();
    void undoRestoresWholeBitSet();

    void patchUselessKeys();
    void patchImageThroughUselessKeys();
    void lentKnobs();
};

// The toggles are pressed in the order given, and none means that only the display is checked.
// shownOn is the complete list of lit switches, so a lit switch that is not named fails the row.
void TstSpecPages::bitSwitches_data()
{
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<unsigned int>("stored");
    QTest::addColumn<QStringList>("toggles");
    QTest::addColumn<QStringList>("shownOn");
    QTest::addColumn<unsigned int>("expected");

    // 1797 is 1024 + 512 + 256 + 4 + 1: five bits for the five switches named.
    QTest::newRow("1797 shown") << PatchFilter << 1797u << QStringList()
                                << QStringList {"ssfilterTempo", "ssfilterReverb",
                                                "ssfilterPedal2Flag", "ssfilterPhrase",
                                                "ssfilterHammerResponse"}
                                << 1797u;
    // Chorus adds 8 and tempo adds 1, so the value goes 0, 8, 9. The second write must carry the
    // first bit along.
    QTest::newRow("chorus then tempo from 0")
            << PatchFilter << 0u << QStringList {"ssfilterChorus", "ssfilterTempo"}
            << QStringList {"ssfilterTempo", "ssfilterChorus"} << 9u;
    // No switch lights up for 4096, yet clearing tempo from 4097 must leave that bit alone. A
    // value rebuilt from the switches alone would drop it.
    QTest::newRow("bit 12 survives a switch")
            << PatchFilter << (4096u | 1u) << QStringList {"ssfilterTempo"} << QStringList()
            << 4096u;
    QTest::newRow("rx flag 5 shown") << MidiRxFlag << 5u << QStringList()
                                     << QStringList {"rxFilterControlChange",
                                                     "rxFilterChannelPressure"}
                                     << 5u;
    // 0xF0 + 5 is 245, and pitch bend adds 8 to give 253. The upper four bits belong to no switch
    // of this group and stay set.
    QTest::newRow("rx high bits survive")
            << MidiRxFlag << (0xF0u | 5u) << QStringList {"rxFilterPitchBend"}
            << QStringList {"rxFilterControlChange", "rxFilterChannelPressure",
                            "rxFilterPitchBend"}
            << (0xF0u | 13u);
}

void TstSpecPages::bitSwitches()
{
    QFETCH(unsigned int, id);
    QFETCH(unsigned int, stored);
    QFETCH(QStringList, toggles);
    QFETCH(QStringList, shownOn);
    QFETCH(unsigned int, expected);

    openSpec({{key(id), QString::number(stored)}});
    for (const QString &name : toggles)
        toggle(bitSwitch(name));

    QCOMPARE(m_container->getData(key(id)), QString::number(expected));
    const auto sent = nuv::test::sentParameters(*m_keyboard, PS::SPEC);
    // One write per toggle: a switch must neither stay silent nor send its bit set twice, and a
    // row without toggles must send nothing.
    QCOMPARE(sent.size(), toggles.size());
    // last() must not be called on an empty list, which is what the rows without toggles have.
    if (!toggles.isEmpty())
        QCOMPARE(sent.last().value, expected);

    const QString prefix = id == PatchFilter ? QStringLiteral("ssfilter") : QStringLiteral("rxFilter");
    for (auto *sw : m_page->findChildren<EditorPartsIlluminatedSwitchButton *>()) {
        // The page also holds switches of other parameters; only those with this prefix show bits
        // of the tested one.
        if (!sw->objectName().startsWith(prefix))
            continue;
        // Passes when the switch is on exactly if its name is listed, so both missing and surplus
        // lamps are caught, with the switch's name in the message.
        QVERIFY2(sw->isOff() != shownOn.contains(sw->objectName()), qPrintable(sw->objectName()));
    }
    if (id == PatchFilter) {
        // The pedal groups show their own parameters, not the flag bits.
        auto *spec = static_cast<SpecEditorWidget *>(m_page.get());
        QCOMPARE(spec->form()->ssfilterPedal2->getWidgetValueAsString(), QStringLiteral("Off"));
    }
}

// The start value 386 is 2 + 128 + 256, where 128 belongs to pedal 1 and 256 to pedal 2. Turning
// pedal 1 off must leave 258, turning pedal 2 off 130.
void TstSpecPages::pedalFilterSetsItsBit_data()
{
    QTest::addColumn<QString>("pedal");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<unsigned int>("pedalValue");
    QTest::addColumn<unsigned int>("filter");

    // Stored before: filter 2 (Arpeggio), both pedals "On" with their bits set (2 + 384).
    QTest::newRow("pedal 1 off") << "ssfilterPedal1" << "Off" << 0u << 2u + 256u;
    // Every choice except Off keeps the pedal's bit, so the filter stays 386 here. The test
    // compares the sent filter for these rows as well.
    QTest::newRow("pedal 1 stage inc") << "ssfilterPedal1" << "Stage Inc" << 2u << 2u + 384u;
    QTest::newRow("pedal 1 stage dec") << "ssfilterPedal1" << "Stage Dec" << 3u << 2u + 384u;
    QTest::newRow("pedal 2 off") << "ssfilterPedal2" << "Off" << 0u << 2u + 128u;
}

void TstSpecPages::pedalFilterSetsItsBit()
{
    QFETCH(QString, pedal);
    QFETCH(QString, choice);
    QFETCH(unsigned int, pedalValue);
    QFETCH(unsigned int, filter);

    openSpec({{key(PatchFilter), "386"}, {key(56), "On"}, {key(57), "On"}});
    auto *group = m_page->findChild<EditorPartsRadioGroup *>(pedal);
    group->setCurrentIndexByText(choice);

    // The last character of the widget name picks the parameter: pedal 1 is 56, pedal 2 is 57.
    const unsigned int pedalId = pedal.endsWith('1') ? 56 : 57;
    QCOMPARE(m_container->getDataAsPsValue(key(pedalId)), pedalValue);
    // One choice in the group changes two parameters, the pedal's own and the shared filter, and
    // both have to be stored and sent.
    QCOMPARE(stored(PatchFilter, {}), filter);
    QCOMPARE(sent(pedalId), pedalValue);
    QCOMPARE(sent(PatchFilter), filter);

    // From a clear bit, "On" sets it.
    closePage();
    openSpec({{key(PatchFilter), "0"}, {key(56), "Off"}});
    m_page->findChild<EditorPartsRadioGroup *>("ssfilterPedal1")->setCurrentIndexByText("On");
    QCOMPARE(stored(PatchFilter, {}), 128u);
}

// Numbered items are stored one lower than they read, so "16" is 15 and "1" is 0, while "All" is
// 127.
void TstSpecPages::deviceId_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<unsigned int>("value");
    QTest::newRow("All") << "All" << 127u;
    QTest::newRow("16") << "16" << 15u;
    QTest::newRow("1") << "1" << 0u;
}

void TstSpecPages::deviceId()
{
    QFETCH(QString, item);
    QFETCH(unsigned int, value);
    // The starting value differs from all three expected ones, so each row makes a real change
    // that has to be sent.
    auto *page = openSpec({{key(52), "5"}});
    page->form()->deviceId->setCurrentIndex(page->form()->deviceId->findText(item));
    QCOMPARE(m_container->getDataAsPsValue(key(52)), value);
    QCOMPARE(sent(52), value);
}

void TstSpecPages::transposeResendsTemperament()
{
    auto *page = openSpec({{key(67), "03:Pythagorean"}});
    page->form()->transpose->setValue(page->form()->transpose->value() + 1);
    // The order counts: the transpose write (9) comes first and the temperament (67) follows,
    // although its own value, 3, has not changed.
    QCOMPARE(sentIds(*m_keyboard), (QList<unsigned int> {9, 67}));
    QCOMPARE(sent(67), 3u);
}

void TstSpecPages::localControlOffResetsEveryPart()
{
    auto *page = openSpec({{key(13), "1"}});
    page->form()->localControl->setOnOff(false);
    // Waits without clearing the log, unlike settle(), because the messages sent so far are what
    // the test reads next.
    nuv::test::settleVelk();

    // Per part: All Sound Off, the portamento read, Reset All Controllers, the portamento.
    QStringList steps, expected;
    for (const QByteArray &m : m_keyboard->receivedMessages()) {
        // A three-byte message with status 0xB0 is a control change: the low half of the first
        // byte is the channel, the second byte the controller.
        if (m.size() == 3 && (quint8(m.at(0)) & 0xF0) == 0xB0) {
            steps << QStringLiteral("cc%1/%2").arg(quint8(m.at(0)) & 0x0F).arg(quint8(m.at(1)));
        } else if (m.size() >= 20 && quint8(m.at(6)) == PS::TONE) {
            // Byte 5 tells a write from a read, the field at 18 gives the parameter id and the one
            // at 8 the part. Each field takes two 7-bit bytes, hence the minimum size of 20.
            steps << QStringLiteral("%1%2/%3")
                             .arg(quint8(m.at(5)) == sysex::IPS ? "set" : "read")
                             .arg(sysex::decodeFrom7bit(m.constData() + 18, 14))
                             .arg(sysex::decodeFrom7bit(m.constData() + 8, 14));
        }
    }
    // There are 48 parts but only 16 channels, so parts 15 to 47 share channel 15. Part 20 gives
    // cc15/120, read94/20, cc15/121, set94/20. The read has to precede the reset and the write has
    // to follow it.
    for (int p = 0; p < 48; ++p) {
        const int channel = qMin(p, 15);
        expected << QStringLiteral("cc%1/120").arg(channel) << QStringLiteral("read94/%1").arg(p)
                 << QStringLiteral("cc%1/121").arg(channel) << QStringLiteral("set94/%1").arg(p);
    }
    QCOMPARE(steps, expected);
    // The switch's own write is no tone message and so is absent from steps. It must be the first
    // spec write; value(0) yields 0 instead of failing on an empty list.
    QCOMPARE(sentIds(*m_keyboard).value(0), 13u);

    // Switching it on again sends only the switch.
    settle();
    page->form()->localControl->setOnOff(true);
    nuv::test::settleVelk();
    QCOMPARE(m_keyboard->receivedMessages().size(), 1 + 1); // the write and the settling read
    QCOMPARE(sentIds(*m_keyboard), QList<unsigned int> {13});
}

void TstSpecPages::modelHidesExtraRows_data()
{
    QTest::addColumn<KeyboardInfo *>("model");
    QTest::addColumn<bool>("hidden");
    // The casts give each row the exact type of the column, which Qt Test compares when a value is
    // streamed in.
    QTest::newRow("1.00") << static_cast<KeyboardInfo *>(nuv::lodge::data::qorv517v0100Info()) << true;
    QTest::newRow("1.10") << static_cast<KeyboardInfo *>(nuv::lodge::data::qorv517v0110Info()) << false;
    QTest::newRow("base") << static_cast<KeyboardInfo *>(nuv::lodge::data::qorv517Info()) << false;
    QTest::newRow("477") << static_cast<KeyboardInfo *>(nuv::lodge::data::qorv477Info()) << false;
}

void TstSpecPages::modelHidesExtraRows()
{
    QFETCH(KeyboardInfo *, model);
    QFETCH(bool, hidden);
    // Set before the page is opened, so that the page is built and filled under the model being
    // tested.
    KeyboardInfo::sm_nowKeyboard = model;
    auto *page = openSpec();
    // isHidden reports an explicit hide. isVisible would also be false when the page itself is not
    // on screen.
    QCOMPARE(page->form()->audioVolumeWidget->isHidden(), hidden);
    QCOMPARE(page->form()->midiRxFilterWidget->isHidden(), hidden);
    // Still bound either way.
    QCOMPARE(page->form()->audioVolume->property("PSID").toUInt(), 73u);
    QVERIFY(page->pedal1Flag()->isHidden());
}

void TstSpecPages::undoRestoresWholeBitSet()
{
    // 4096 has no switch and 8 is chorus. Toggling tempo gives 4105, undo goes back to 4104 and
    // redo to 4105, each time as one whole value.
    auto *page = openSpec({{key(PatchFilter), QString::number(4096 + 8)}});
    toggle(page->form()->ssfilterTempo);
    QCOMPARE(stored(PatchFilter, {}), 4096u + 9u);
    page->undoCurrentData();
    QCOMPARE(stored(PatchFilter, {}), 4096u + 8u);
    QVERIFY(page->form()->ssfilterTempo->isOff());
    QVERIFY(!page->form()->ssfilterChorus->isOff());
    // Undo has to reach the keyboard too, not just the container and the switches.
    QCOMPARE(sent(PatchFilter), 4096u + 8u);
    page->redoCurrentData();
    QCOMPARE(stored(PatchFilter, {}), 4096u + 9u);
    QVERIFY(!page->form()->ssfilterTempo->isOff());
}

void TstSpecPages::patchUselessKeys()
{
    auto *first = open(new SpecPatchEditorWidget);
    const QSet<QString> keys = first->uselessKeys();
    // The count is exact, so a key added to or taken from the set has to be matched here.
    QCOMPARE(keys.size(), 21066);
    QVERIFY(!keys.contains("|PATCH_MASTER_VOLUME|0"));
    QVERIFY(!keys.contains("|PATCH_MASTER_PAN|0"));
    SpecPatchEditorWidget second;
    // A second page that was never opened must give the same set, so the keys do not depend on a
    // page's state.
    QCOMPARE(second.uselessKeys(), keys);
}

void TstSpecPages::patchImageThroughUselessKeys()
{
    auto *page = open(new SpecPatchEditorWidget);
    PsDataContainer source(PS::PATCH);
    source.unlock();
    --source.m_sendCounter;
    // Every value one step from where the page's container holds it.
    QList<QPair<QString, unsigned int>> values;
    const QStringList all = PsAllParameterHandler::makeAllKeyList(PS::PATCH);
    for (const QString &k : all) {
        const unsigned int id = m_container->extractPsIdFromKey(k);
        const auto &attrib = PsGetParameterAttrib(PS::PATCH, id);
        const unsigned int now = m_container->getDataAsPsValue(k);
        // Moves up by one, or back to the minimum at the top: with a maximum of 127, 126 becomes
        // 127 and 127 becomes the minimum. Every parameter with more than one value thus gets a
        // different one.
        values.append({k, now < attrib.maximum ? now + 1 : attrib.minimum});
    }
    QMap<QString, QString> before;
    for (const QString &k : all)
        before[k] = m_container->getData(k);

    // Has to be in place before setData, which is expected to pass over these keys.
    m_container->m_uselessKeys = page->uselessKeys();
    PsAllParameterHandler::setData(m_container, values, false);
    QSet<unsigned int> changed;
    for (const QString &k : all)
        if (m_container->getData(k) != before[k])
            changed.insert(m_container->extractPsIdFromKey(k));
    // Ids are collected instead of keys, so several keys of one parameter count once. Of the whole
    // image only parameters 3 and 4 may get through.
    QCOMPARE(changed, (QSet<unsigned int> {3, 4}));
}

// The patch page stays hidden, but its two knobs are moved into the spec page. They must still
// write to the patch container and send patch parameters, wherever they are shown.
void TstSpecPages::lentKnobs()
{
    auto *spec = openSpec();
    auto *patchContainer = new PsDataContainer(PS::PATCH, spec);
    auto *patch = new SpecPatchEditorWidget(spec);
    nuv::test::bindPage(patch, patchContainer);
    spec->assignSpecPatchEditorWidget(patch);

    QVERIFY(patch->isHidden());
    // The parent widget proves the move: the knob now sits in the spec page's form and no longer
    // in the patch page.
    QCOMPARE(patch->masterVolume()->parentWidget(), spec->form()->masterVolumeBase);
    QCOMPARE(patch->masterPan()->parentWidget(), spec->form()->masterPanBase);
    QCOMPARE(patch->masterVolume()->minimumSize(), QSize(35, 35));
    QCOMPARE(patch->masterPan()->maximumSize(), QSize(35, 35));

    settle();
    // Needs a volume above its minimum, since a step below it would change nothing and send
    // nothing.
    patch->masterVolume()->setValue(patch->masterVolume()->value() - 1);
    const auto sent = nuv::test::sentParameters(*m_keyboard, PS::PATCH);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().id, 3u);
    QCOMPARE(patchContainer->getDataAsPsValue("|PATCH_MASTER_VOLUME|0"), sent.first().value);
    // Sitting on the spec page must not turn the knob's change into a spec write.
    QVERIFY(nuv::test::sentParameters(*m_keyboard, PS::SPEC).isEmpty());
}

BRIMLET_TEST_MAIN(TstSpecPages)
#include "tst_specpages.moc"
