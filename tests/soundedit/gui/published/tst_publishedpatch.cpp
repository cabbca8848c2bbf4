/*
 * Covers the published patch page and the units for its four parts: tone list and tone button, the
 * selection dialog, the change signals and what is sent to the simulated keyboard. PartUnits
 * builds a page with its container and units, and all of them work on that one container. A tone
 * picked in the list is stored under the part's block, relabels the button and is sent, unless it
 * is set through the call that holds sending back. Tests that read the keyboard's log clear it
 * after the page is built, since building may send as well.
 */
#include "AreaSwitchInfo.h"
#include "EditDataSelector.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "PageTestSupport.h"
#include "ModalAnswerer.h"
#include "PatchEditorWidgetForPublish.h"
#include "PatchUnitWidgetsForPublish.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "SentParameters.h"
#include "VelkSession.h"
#include "ui_EditDataSelector.h"
#include "ui_PatchPartUnitWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
using nuv::lodge::data::ToneAreaSwitchInfo;
using nuv::rula::gui::EditDataSelector;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;

namespace {

// Both ids are stored once per part, with the part, 0 to 3, as the block: {2} is the third part.
constexpr unsigned int PartToneNumber = 228;
constexpr unsigned int PartVolume = 234;

// Four published part units on a page of the given kind, adopted as a host does: with the
// container locked, opened once afterwards.
template<typename Page>
struct PartUnits
{
    // Units join after the page is initialized and before the container is unlocked, so the
    // closing reload() fills page and units in one pass.
    PartUnits()
    {
        container = new PsDataContainer(PS::PATCH, &page);
        page.setPsData(container);
        page.reloadListItems();
        page.initialize();
        for (int part = 0; part < 4; ++part) {
            units[part] = new PatchPartUnitWidgetForPublish(part, &page);
            page.initializeSubUnit(units[part]);
        }
        container->unlock();
        page.reload();
    }
    Ui_PatchPartUnitWidget *ui(int part) const { return units[part]->getUi(); }

    // The page is held by value and the container is its child, so the struct deletes nothing
    // itself. The page type is a parameter because the same published units behave differently
    // under the plain page.
    Page page;
    PsDataContainer *container = nullptr;
    PatchPartUnitWidgetForPublish *units[4] = {};
};

} // namespace

class TstPublishedPatch : public nuv::test::PageTest
{
    Q_OBJECT
public:
    TstPublishedPatch() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void uselessKeys();
    void toneNumbersAndChangedMark();

    void partUnitsUnderAnotherPage();
    void toneButtonShowsAreaAndName();
    void selectedArea_data();
    void selectedArea();
    void part1ToneSent();
    void partChangesReportOwnPart();
    void part1ToneWithoutSend();
    void toneDialog_data();
    void toneDialog();
};

void TstPublishedPatch::initTestCase()
{
    QVERIFY(startKeyboard());
    startSession(QStringLiteral("tst_publishedpatch"));
    useOwnModel();
}

void TstPublishedPatch::cleanupTestCase()
{
    stopKeyboard();
}

void TstPublishedPatch::uselessKeys()
{
    PatchEditorWidgetForPublish page;
    const QSet<QString> useless = page.uselessKeys();
    int embedded = 0;
    for (const QString &key : PsAllParameterHandler::makeAllKeyList(PS::PATCH)) {
        // A key reads block|name|index, so the name is field 1. Where there is no block the key
        // starts with the bar and field 0 is empty, which leaves the name in the same place.
        const QString name = key.section(QLatin1Char('|'), 1, 1);
        const bool isEmbedded = name.startsWith(QLatin1String("PATCH_TONE_"))
                || name.startsWith(QLatin1String("PATCH_DRUM_"))
                || name.startsWith(QLatin1String("PATCH_LAYERTONE_"));
        // The bool adds 0 or 1. The total must equal the size of the set, so the page may not
        // report any key beyond those with the three prefixes.
        embedded += isEmbedded;
        QCOMPARE(useless.contains(key), isEmbedded);
    }
    QVERIFY(embedded > 0);
    QCOMPARE(useless.size(), embedded);
    QCOMPARE(page.uselessKeys(), useless);
}

void TstPublishedPatch::toneNumbersAndChangedMark()
{
    auto *page = new PatchEditorWidgetForPublish;
    auto *c = new PsDataContainer(PS::PATCH, page);
    page->setPsData(c);
    page->reloadListItems();
    page->initialize();
    c->unlock();

    // The tone list runs through the four areas without a gap, so its names go from 0 to the sum
    // of the area counts minus one.
    const PS::CategoryInfo &tone = PS::PsUtility::categoryInfo(PS::TONE, false);
    const int n = tone.areaCount[PS::Preset] + tone.areaCount[PS::User]
            + tone.areaCount[PS::Preset2] + tone.areaCount[PS::Work];
    const QStringList names = PsItemStringTable::s_instance.getList({PS::PATCH, 228});
    QCOMPARE(names.size(), n);
    QCOMPARE(names.first(), QStringLiteral("0"));
    QCOMPARE(names.last(), QString::number(n - 1));

    nuv::test::settleVelk();
    m_keyboard->clearLog();
    // The log is cleared before this reload so that it covers just what reload() sends. Parameter
    // 254 becomes 1 in the container but must not appear among the sent parameters.
    page->reload();
    QCOMPARE(c->getData(254, {}, 0), QStringLiteral("1"));
    for (const auto &p : nuv::test::sentParameters(*m_keyboard, PS::PATCH))
        QVERIFY(p.id != 254);
    delete page;
}

void TstPublishedPatch::partUnitsUnderAnotherPage()
{
    // Under the plain page a published unit keeps the list, hides the button and emits neither
    // signal, yet an edit is still stored: index 40 becomes tone 40.
    PartUnits<PatchEditorWidget> plain;
    PatchPartUnitWidgetForPublish *unit = plain.units[0];
    QSignalSpy sent(unit, SIGNAL(part1ToneSent()));
    QSignalSpy changed(unit, SIGNAL(part1234Changed(uint, uint, QString)));
    QVERIFY(!plain.ui(0)->tone->isHidden());
    QVERIFY(plain.ui(0)->toneSelect->isHidden());

    plain.ui(0)->tone->setCurrentIndex(40);
    QCOMPARE(plain.container->getDataAsPsValue(PartToneNumber, {0}, 0), 40u);
    plain.container->setData(QStringLiteral("90"), PartVolume, {0}, 0, true);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(plain.ui(0)->toneSelect->text().isEmpty());

    PartUnits<PatchEditorWidgetForPublish> published;
    QVERIFY(published.ui(0)->tone->isHidden());
    QVERIFY(!published.ui(0)->toneSelect->isHidden());
    // The width is worked out from the button's own font, so the check holds for whatever font the
    // platform gives: with an M of 9 pixels it would be 12 * 9 + 10 = 118.
    const QFontMetrics metrics(published.ui(0)->toneSelect->font());
    QCOMPARE(published.ui(0)->toneSelect->width(), 12 * metrics.horizontalAdvance('M') + 10);
}

void TstPublishedPatch::toneButtonShowsAreaAndName()
{
    PartUnits<PatchEditorWidgetForPublish> units;
    // Builds the label from the tone number alone: the number is split into category, preset flag
    // and area, and the two texts for these are joined by a line break.
    const auto expected = [](unsigned int tone) {
        PS::Category category = PS::MELODY;
        bool preset = true;
        unsigned int area = 0;
        ToneAreaSwitchInfo::toneNumToMemTypeAndArea(tone, &category, &preset, &area);
        const EditDataSelector::ButtonText text = EditDataSelector::getDataSelectorButtonText(
                category, preset ? PS::Preset : PS::User, int(area));
        return text.first + QLatin1Char('\n') + text.second;
    };
    // The stored tone 0 is the list's first item: the button is labelled all the same.
    QCOMPARE(units.container->getDataAsPsValue(PartToneNumber, {0}, 0), 0u);
    QCOMPARE(units.ui(0)->toneSelect->text(), expected(0));
    QCOMPARE(units.ui(0)->toneSelect->text().split('\n').size(), 2);

    for (unsigned int tone : {305u, 1200u}) {
        units.ui(1)->tone->setCurrentIndex(int(tone));
        const QStringList lines = units.ui(1)->toneSelect->text().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(!lines.first().isEmpty());
        QCOMPARE(units.ui(1)->toneSelect->text(), expected(tone));
    }
    // The button now shows tone 1200. This guards against a label that stays the same, which the
    // comparisons in the loop would miss if both tones had equal texts.
    QVERIFY(units.ui(1)->toneSelect->text() != expected(305));
}

void TstPublishedPatch::selectedArea_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("isPreset");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("listIndex");
    // The model lists 680 preset melodies and 46 preset hex-layer tones.
    QTest::newRow("melody user 0") << int(PS::MELODY) << false << 0 << 680;
    QTest::newRow("melody preset 5") << int(PS::MELODY) << true << 5 << 5;
    QTest::newRow("layer tone user 0") << int(PS::LAYERTONE) << false << 0 << 46;
    // 46 presets plus area 3 give 49, while the preset row below keeps 3 as it is.
    QTest::newRow("layer tone user 3") << int(PS::LAYERTONE) << false << 3 << 49;
    QTest::newRow("layer tone preset 3") << int(PS::LAYERTONE) << true << 3 << 3;
}

// A user area counts after the category's preset names; the model turns that list index
// into the tone number, which is stored and sent.
void TstPublishedPatch::selectedArea()
{
    QFETCH(int, category);
    QFETCH(bool, isPreset);
    QFETCH(int, area);
    QFETCH(int, listIndex);
    PartUnits<PatchEditorWidgetForPublish> units;
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    // The slot is called directly, as if the dialog had returned this pick.
    units.units[0]->onSelectTone(isPreset, PS::Category(category), area, QString());
    ToneAreaSwitchInfo info;
    info.m_category = PS::Category(category);
    // The expected tone comes from the model for the row's category, because a list index is
    // relative to that category and is not itself a tone number.
    const unsigned int tone = info.listIndexToArea(unsigned(listIndex));
    QCOMPARE(units.container->getDataAsPsValue(PartToneNumber, {0}, 0), tone);
    // A pick may send other parameters too, so the log is searched for one entry that matches id,
    // part and value together.
    bool toneSent = false;
    for (const auto &p : nuv::test::sentParameters(*m_keyboard, PS::PATCH))
        toneSent |= p.id == PartToneNumber && p.block0 == 0 && p.value == tone;
    QVERIFY(toneSent);

    // An area of -1 means nothing was picked, and the stored tone must stay.
    units.units[0]->onSelectTone(isPreset, PS::Category(category), -1, QString());
    QCOMPARE(units.container->getDataAsPsValue(PartToneNumber, {0}, 0), tone);
}

void TstPublishedPatch::part1ToneSent()
{
    PartUnits<PatchEditorWidgetForPublish> units;
    QSignalSpy first(units.units[0], SIGNAL(part1ToneSent()));
    QSignalSpy second(units.units[1], SIGNAL(part1ToneSent()));
    // The last argument of setData() asks for sending. Of the four writes here this one alone
    // counts: the others concern another part, another parameter, or a tone that is stored without
    // being sent.
    units.container->setData(QStringLiteral("7"), PartToneNumber, {0}, 0, true);
    QCOMPARE(first.count(), 1);
    units.container->setData(QStringLiteral("8"), PartToneNumber, {1}, 0, true);
    units.container->setData(QStringLiteral("80"), PartVolume, {0}, 0, true);
    units.container->setData(QStringLiteral("9"), PartToneNumber, {0}, 0, false);
    QCOMPARE(first.count(), 1);
    // The second unit stays silent even for its own tone, which was sent above: the signal is for
    // the first part.
    QCOMPARE(second.count(), 0);
}

void TstPublishedPatch::partChangesReportOwnPart()
{
    PartUnits<PatchEditorWidgetForPublish> units;
    QList<QSignalSpy *> spies;
    for (PatchPartUnitWidgetForPublish *unit : units.units)
        spies << new QSignalSpy(unit, SIGNAL(part1234Changed(uint, uint, QString)));
    // Written without sending, yet the change is reported; the signal follows the container and
    // not the keyboard. It carries part, id and the stored text.
    units.container->setData(QStringLiteral("77"), PartVolume, {2}, 0, false);
    for (int part = 0; part < 4; ++part)
        QCOMPARE(spies[part]->count(), part == 2 ? 1 : 0);
    // takeFirst() also empties this spy, so all four stand at zero for the check after the next
    // write.
    const QList<QVariant> args = spies[2]->takeFirst();
    QCOMPARE(args.at(0).toUInt(), 2u);
    QCOMPARE(args.at(1).toUInt(), PartVolume);
    QCOMPARE(args.at(2).toString(), units.container->getData(PartVolume, {2}, 0));
    // A value without a part block belongs to no unit.
    units.container->setData(QStringLiteral("1"), 254, {}, 0, false);
    for (QSignalSpy *spy : spies)
        QCOMPARE(spy->count(), 0);
    qDeleteAll(spies);
}

void TstPublishedPatch::part1ToneWithoutSend()
{
    PartUnits<PatchEditorWidgetForPublish> units;
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    // The counter is a second witness beside the keyboard's log: it must not move while the tone
    // is set silently.
    const int counter = units.container->m_sendCounter;
    // For a unit other than the first the call does nothing: part 1 stays at tone 0 in both list
    // and container.
    units.units[1]->setPart1ToneAreaWithoutSend(33);
    QCOMPARE(units.container->getDataAsPsValue(PartToneNumber, {1}, 0), 0u);
    QCOMPARE(units.ui(1)->tone->currentIndex(), 0);

    units.units[0]->setPart1ToneAreaWithoutSend(33);
    QCOMPARE(units.ui(0)->tone->currentIndex(), 33);
    QCOMPARE(units.container->getDataAsPsValue(PartToneNumber, {0}, 0), 33u);
    QCOMPARE(units.container->m_sendCounter, counter);
    QVERIFY(nuv::test::sentParameters(*m_keyboard, PS::PATCH).isEmpty());
    // Sending is back afterwards.
    units.ui(0)->tone->setCurrentIndex(34);
    QCOMPARE(nuv::test::sentParameters(*m_keyboard, PS::PATCH).size(), 1);
}

void TstPublishedPatch::toneDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<unsigned>("bulkSessions"); // the keyboard's setting
    QTest::addColumn<unsigned>("tone");
    // toneDialog() starts from tone 40, so a row that expects 40 says the pick was dropped, and 3
    // says it landed.
    QTest::newRow("preset 3 picked") << true << 1u << 3u;
    QTest::newRow("bulk sessions off") << true << 0u << 40u;
    QTest::newRow("cancelled") << false << 1u << 40u;
}

// The dialog opens on the part's tone; only an accepted pick the keyboard can take lands.
void TstPublishedPatch::toneDialog()
{
    QFETCH(bool, accept);
    QFETCH(unsigned, bulkSessions);
    QFETCH(unsigned, tone);
    PartUnits<PatchEditorWidgetForPublish> units;
    units.ui(0)->tone->setCurrentIndex(40);
    KeyboardSimulator::Address at;
    at.category = PS::SYSTEM;
    at.memType = PS::Work;
    at.id = 183;
    // The setting is put into the simulator itself, not into a container of the page.
    m_keyboard->setParameter(at, {bulkSessions});

    ModalAnswerer answerer;
    bool opened = false;
    // Returning false leaves a dialog unanswered because it is not the one expected; true means it
    // was dealt with. The callback works on locals of this test by reference, so it must not be
    // used after the test returns.
    answerer.otherDialogs = [&](QWidget *modal) {
        auto *dialog = qobject_cast<EditDataSelector *>(modal);
        if (!dialog)
            return false;
        opened = true;
        if (!accept) {
            dialog->ui->cancel->click();
            return true;
        }
        // The order matters: the preset button chooses what is listed, then item 3, counted from
        // 0, is selected and confirmed.
        dialog->ui->preset->click();
        dialog->ui->dataList->setCurrentItem(dialog->ui->dataList->topLevelItem(3));
        dialog->ui->ok->click();
        return true;
    };
    units.ui(0)->toneSelect->click();
    // Shown, not waited in: answered as the user's click would.
    QVERIFY(answerer.answerShown());
    // Without this check the rows that expect an unchanged tone would also pass if the dialog
    // never came up.
    QVERIFY(opened);
    QCOMPARE(units.container->getDataAsPsValue(PartToneNumber, {0}, 0), tone);
    // The simulator is shared by all tests of the class, so the setting goes back to 1.
    m_keyboard->setParameter(at, {1});
}

BRIMLET_TEST_MAIN(TstPublishedPatch)
#include "tst_publishedpatch.moc"
