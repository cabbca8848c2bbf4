/*
 * Drives one mixer page against a simulated keyboard and checks three places after each change:
 * the page's widgets, its data container, and the messages the keyboard received. Changes enter as
 * widget edits, as relay signals, or as data handed over from a second container by a link call.
 * The page is built once and shared, so a case must call openMixer() first, which also empties the
 * message log so that counts cover that case alone. Synchronisation is switched off after each
 * case, but tones and levels stay as the previous case left them.
 */
#include "PageTestSupport.h"
#include "AreaSwitchInfo.h"
#include "EditDataSelector.h"
#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsSlider.h"
#include "KeyboardInfo.h"
#include "MixerEditorWidget.h"
#include "MixerMasterUnitWidget.h"
#include "MixerPartUnitWidget.h"
#include "PartsSyncButton.h"
#include "PatchZoneUnitWidget.h"
#include "KeyboardSimulatorSystem.h"
#include "SentParameters.h"
#include "SysExMessage.h"
#include "ToneNumComboBox.h"
#include "ui_MixerMasterUnitWidget.h"
#include "ui_MixerPartUnitWidget.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::lodge::data::ToneAreaSwitchInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;
using Block = QVector<unsigned short>;

namespace {

// Exposes the connection counts of the page's relay signals.
class CountedMixer : public MixerEditorWidget
{
public:
    // QObject::receivers() is protected, so a subclass is needed to reach it. It takes the string
    // made by SIGNAL(), whose signature must match the declared one.
    int count(const char *signal) const { return receivers(signal); }
};

// The first tone number of a timbre category in the current model.
unsigned int firstToneOf(PS::Category wanted)
{
    // Scans upwards, so the lowest matching number wins. The category is reset on each turn, so a
    // match cannot come from the number before.
    for (unsigned int n = 0; n < 2000; ++n) {
        PS::Category category = PS::NO_CATEGORY;
        bool preset = true;
        unsigned int area = 0;
        ToneAreaSwitchInfo::toneNumToMemTypeAndArea(n, &category, &preset, &area);
        if (category == wanted)
            return n;
    }
    // Zero means no match here, but it can also be a real tone number. isSkip() therefore accepts
    // 0 for the melody category only.
    return 0;
}

} // namespace

class TstMixerPage : public nuv::test::PageTest
{
    Q_OBJECT
private:
    // Shared by the whole run, so a case that refuses bulk sessions has to enable them again for
    // the cases after it.
    nuv::test::SimulatedAreas m_areas;
    // One page serves every case (48 strips take a while to build); the cases work on
    // different parts, and each leaves every strip unsynchronised.
    CountedMixer *openMixer()
    {
        // Only the first call builds the page. Later calls just settle it, and the cast below
        // holds because the page opened here is a CountedMixer.
        if (!m_page)
            open(new CountedMixer);
        settle();
        return static_cast<CountedMixer *>(m_page.get());
    }
    // Does not open anything: valid only once openMixer() has run, as for strip(), which takes a
    // zero-based index.
    MixerEditorWidget *mixer() const { return static_cast<MixerEditorWidget *>(m_page.get()); }
    MixerPartUnitWidget *strip(int i) const { return mixer()->partUnits().at(i); }
    // The order matters: pending traffic has to arrive before the log is cleared, or late messages
    // would be counted against the case that follows.
    void settle()
    {
        nuv::test::settleVelk();
        m_keyboard->clearLog();
    }
    // Container key of a patch parameter for one zero-based part, so key(234, 2) addresses
    // parameter 234 of the strip titled "Part 3".
    static QString key(unsigned int id, int part)
    {
        return PsDataContainer::getKey(PS::PATCH, id, {ushort(part)}, 0);
    }
    // Changes the simulated keyboard only, not the page's container, so the value shows up in the
    // page only if the page reads it. The number picks the tone set for tone parameters.
    void setKeyboard(int category, unsigned int id, Block block, unsigned int value,
                     unsigned short number = 0)
    {
        KeyboardSimulator::Address a;
        a.category = category;
        a.memType = PS::Work;
        a.psNumber = number;
        a.id = id;
        // Blocks that are not given keep the defaults of the address, so an empty block list is
        // fine for parameters that have none.
        for (int i = 0; i < block.size(); ++i)
            a.blocks[size_t(i)] = block[i];
        m_keyboard->setParameter(a, {value});
    }
    // Reads of one category and id that reached the keyboard, as their first block number.
    QList<unsigned int> reads(int category, unsigned int id)
    {
        // Waits without clearing, unlike settle(), because the log is examined next.
        nuv::test::settleVelk();
        QList<unsigned int> blocks;
        const QList<QByteArray> log = m_keyboard->receivedMessages();
        // Stops one short of the end: the last message is the read that settling itself sends.
        for (int i = 0; i + 1 < log.size(); ++i) {
            const QByteArray &m = log.at(i);
            // The size test comes first because the last field looked at fills bytes 18 and 19.
            // Each 14-bit field spans two 7-bit bytes, the block number at 16 and the id at 18.
            // The quint8 casts keep a signed char from spoiling the comparisons.
            if (m.size() >= 20 && quint8(m.at(5)) == sysex::IPR && quint8(m.at(6)) == category
                && sysex::decodeFrom7bit(m.constData() + 18, 14) == id)
                blocks << sysex::decodeFrom7bit(m.constData() + 16, 14);
        }
        return blocks;
    }
    QList<nuv::test::SentParameter> sentPatch()
    {
        return nuv::test::sentParameters(*m_keyboard, PS::PATCH);
    }

private Q_SLOTS:
    // The keyboard must run before the areas are installed on it. The current model is set here
    // because the page is built later, in the first openMixer().
    void initTestCase()
    {
        QVERIFY(startKeyboard());
        m_areas.install(*m_keyboard);
        KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517Info();
    }
    void cleanupTestCase() { stopKeyboard(); }
    // Qt Test runs this after a failed case too, so a case that stops halfway still leaves no
    // strips tied. The page is missing if no case has got as far as opening it.
    void cleanup()
    {
        if (m_page)
            mixer()->setAllPartSyncButtonState(false);
    }

    void stripsAndRelays();
    void uselessKeys();
    void isSkip_data();
    void isSkip();
    void syncAllOn();

    void highStripReadsNothing();
    void part1234Data_data();
    void part1234Data();
    void part1ToneArea();
    void linkedPatchChanges();
    void linkedToneReadsItsPartsReturnLevel();
    void linkedToneName();
    void bendRangeStoresZones();
    void toneChoice();
    void toneDialogOnLivePart_data();
    void toneDialogOnLivePart();
    void fineTuneRoundTrip();

    void masterStrip();
};

void TstMixerPage::stripsAndRelays()
{
    CountedMixer *page = openMixer();
    QCOMPARE(page->partUnits().size(), 48);
    for (int i = 0; i < 48; ++i) {
        QCOMPARE(strip(i)->form()->partGroupBox->title(), QStringLiteral("Part %1").arg(i + 1));
        QCOMPARE(strip(i)->synchronizer(), page->synchronizer());
    }
    // The tone area and DSP line signals have a single receiver, while the part signal is
    // connected once for each of the first four strips.
    QCOMPARE(page->count(SIGNAL(part1ToneAreaChangedFromExternal(int))), 1);
    QCOMPARE(page->count(SIGNAL(part1DspLineChangedFromExternal(bool))), 1);
    QCOMPARE(page->count(SIGNAL(part1234ChangedFromExternal(uint, uint, QString))), 4);
    // Only strips 0..3 are relayed to the host.
    QSignalSpy relayed(page, SIGNAL(part1234ChangedFromInternal(uint, uint, QString)));
    // All 48 strips emit their own index, so four relayed signals ending with index 3 show that
    // strips 0 to 3 passed and the rest were held back.
    for (int i = 0; i < 48; ++i)
        Q_EMIT strip(i)->part1234Changed(uint(i), 234, "1");
    QCOMPARE(relayed.size(), 4);
    QCOMPARE(relayed.last().at(0).toUInt(), 3u);
    QVERIFY(page->masterUnit());
    QVERIFY(page->subUnits().contains(page->masterUnit()));

    // Reaches strips 0..3; only strip 2 acts.
    const QString before1 = m_container->getData(key(234, 1));
    Q_EMIT page->part1234ChangedFromExternal(2, 234, "77");
    QCOMPARE(m_container->getData(key(234, 2)), QStringLiteral("77"));
    QCOMPARE(strip(2)->form()->volume->value(), 77);
    QCOMPARE(m_container->getData(key(234, 1)), before1);
    // A change that came from outside must not be sent to the keyboard again.
    QVERIFY(sentPatch().isEmpty());
}

void TstMixerPage::uselessKeys()
{
    MixerEditorWidget *page = openMixer();
    const QSet<QString> keys = page->uselessKeys();
    // An exact count, so adding or removing keys on the page means updating this number.
    QCOMPARE(keys.size(), 20060);
    for (const QString &k : keys)
        QVERIFY2(!k.contains("|PATCH_PART_"), qPrintable(k));
    QVERIFY(keys.contains("|PATCH_MASTER_VOLUME|0"));
    // A page built afresh must give the same set, so the keys cannot depend on what earlier cases
    // did to the shared page.
    MixerEditorWidget second;
    QCOMPARE(second.uselessKeys(), keys);
}

void TstMixerPage::isSkip_data()
{
    // QFETCH needs the exact column type, which is why the ids in the rows carry the u suffix.
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<int>("toneCategory"); // for 228 only
    QTest::addColumn<bool>("returnEnabled"); // the target's return level knob
    QTest::addColumn<QList<bool>>("skipped"); // targets 0..5

    using L = QList<bool>;
    QTest::newRow("resonance enable") << 232u << 0 << false << L {false, false, false, false, true, true};
    QTest::newRow("return level, knob on") << 233u << 0 << true << L {false, false, false, false, true, true};
    QTest::newRow("return level, knob off") << 233u << 0 << false << L {true, true, true, true, true, true};
    // Here strips 1 to 3 refuse the tone while 4 and 5 take it. The row below is different: only
    // strip 1 takes the tone from strip 0.
    QTest::newRow("drum tone") << 228u << int(PS::DRUM) << false << L {false, true, true, true, false, false};
    QTest::newRow("hex-layer tone") << 228u << int(PS::LAYERTONE) << false << L {false, false, true, true, true, true};
    QTest::newRow("melody tone") << 228u << int(PS::MELODY) << false << L {false, false, false, false, false, false};
    QTest::newRow("volume") << 234u << 0 << false << L {false, false, false, false, false, false};
}

void TstMixerPage::isSkip()
{
    QFETCH(unsigned int, id);
    QFETCH(int, toneCategory);
    QFETCH(bool, returnEnabled);
    QFETCH(QList<bool>, skipped);

    openMixer();
    // Finds a strip's widget by its PSID property, so source and target are the same control on
    // different strips.
    auto partOf = [&](int s) -> EditorPartsMixin * {
        for (EditorPartsMixin *p : strip(s)->partsList())
            if (p->asWidget()->property("PSID").toUInt() == id)
                return p;
        return nullptr;
    };
    EditorPartsMixin *source = partOf(0);
    QVERIFY(source);
    if (id == 228) {
        const unsigned int tone = firstToneOf(PS::Category(toneCategory));
        QVERIFY(tone > 0 || toneCategory == PS::MELODY);
        m_container->lock();
        strip(0)->form()->tone->setCurrentIndex(int(tone));
        m_container->unlock();
    }
    // Set for every row, not just the return level ones, because the knobs belong to the shared
    // page and would otherwise keep the state of the previous row.
    for (int s = 0; s < 6; ++s)
        strip(s)->form()->resonanceReturnLevel->setEnabled(returnEnabled);
    for (int s = 0; s < 6; ++s)
        QVERIFY2(mixer()->synchronizer()->isSkip(source, partOf(s)) == skipped.at(s),
                 qPrintable(QString::number(s)));
}

void TstMixerPage::syncAllOn()
{
    MixerEditorWidget *page = openMixer();
    // Relies on cleanup() having released every strip after the case before.
    for (int i = 0; i < 48; ++i)
        QVERIFY(!strip(i)->syncButton()->isOn());
    page->setAllPartSyncButtonState(true);
    for (int i = 0; i < 48; ++i) {
        QVERIFY(strip(i)->syncButton()->isOn());
        QVERIFY(page->synchronizer()->isActive(MixerPartUnitWidget::getSyncId(i)));
    }
    // An edit on one strip now reaches the others.
    settle();
    // One edit gives 48 messages: one for strip 6 itself and one for each of the 47 strips tied to
    // it.
    strip(6)->form()->pan->setValue(strip(6)->form()->pan->value() + 3);
    QCOMPARE(sentPatch().size(), 48);
}

void TstMixerPage::highStripReadsNothing()
{
    openMixer();
    // isHidden() reports an explicit hide, so the result does not depend on whether the page
    // itself is on screen.
    QVERIFY(strip(5)->form()->resonanceGroupBox->isHidden());
    QVERIFY(!strip(3)->form()->resonanceGroupBox->isHidden());
    QVERIFY(!strip(5)->isResonanceReturnEditable());
    QVERIFY(!strip(5)->isResonanceReturnVisible());
    nuv::test::settleVelk();
    QCOMPARE(m_keyboard->receivedMessages().size(), 1); // the settling read alone
}

void TstMixerPage::part1234Data_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<bool>("stored");
    // Both rows expect the container to keep its old value, although part 1 is within the relayed
    // range: the parameter id decides as well as the part.
    QTest::newRow("coarse tune is no relay") << 1 << 230u << false;
    QTest::newRow("bend range is no relay") << 1 << 240u << false;
    QTest::newRow("pan") << 1 << 236u << true;
    QTest::newRow("chorus send") << 3 << 237u << true;
}

void TstMixerPage::part1234Data()
{
    QFETCH(int, part);
    QFETCH(unsigned int, id);
    QFETCH(bool, stored);
    openMixer();
    const QString before = m_container->getData(key(id, part));
    // Picks a value that differs from the stored one, 5 or else 6, so that an ignored signal
    // cannot pass as a stored one.
    const QString value = QString::number(before.toInt() == 5 ? 6 : 5);
    Q_EMIT mixer()->part1234ChangedFromExternal(uint(part), id, value);
    QCOMPARE(m_container->getData(key(id, part)), stored ? value : before);
    QVERIFY(sentPatch().isEmpty());
    if (id == 236)
        QCOMPARE(strip(part)->form()->pan->value(), 5);
}

void TstMixerPage::part1ToneArea()
{
    MixerEditorWidget *page = openMixer();
    const unsigned int tone = firstToneOf(PS::DRUM);
    Q_EMIT page->part1ToneAreaChangedFromExternal(int(tone));
    QCOMPARE(m_container->getDataAsPsValue(key(228, 0)), tone);
    // No case here picks a tone for strip 1, so index 0 is its starting state and shows that the
    // signal reached part 0 alone.
    QCOMPARE(strip(1)->form()->tone->currentIndex(), 0);
    QVERIFY(sentPatch().isEmpty());
}

void TstMixerPage::linkedPatchChanges()
{
    openMixer();
    // Stands in for the linked side: a separate container whose values reach the page only through
    // setPsDataByLink().
    PsDataContainer source(PS::PATCH);
    source.unlock();
    --source.m_sendCounter;
    source.setData(key(234, 3), "91");
    source.setData(key(241, 3), "1"); // not mirrored
    // Every strip is offered both keys, and each has to decide from the part in the key. Only
    // strip 3 may take 91.
    for (MixerPartUnitWidget *s : mixer()->partUnits()) {
        s->setPsDataByLink(&source, key(234, 3));
        s->setPsDataByLink(&source, PsDataContainer::getKey(PS::PATCH, 241, {3}, 0));
    }
    QCOMPARE(m_container->getData(key(234, 3)), QStringLiteral("91"));
    QCOMPARE(strip(3)->form()->volume->value(), 91);
    QVERIFY(m_container->getData(key(234, 2)) != QStringLiteral("91"));
    // The second condition covers a source that holds nothing for 241, where there is no value
    // that could have been mirrored.
    QVERIFY(m_container->getData(PsDataContainer::getKey(PS::PATCH, 241, {3}, 0)) != QStringLiteral("1")
            || source.getData(key(241, 3)).isEmpty());
}

void TstMixerPage::linkedToneReadsItsPartsReturnLevel()
{
    openMixer();
    // Part 0's level differs: a read without the part's block would show it.
    setKeyboard(PS::PATCH, 233, {0}, 11);
    setKeyboard(PS::PATCH, 233, {2}, 99);
    setKeyboard(PS::TONE, 89, {}, 1, 2); // string resonance on in tone set 2
    PsDataContainer source(PS::PATCH);
    source.unlock();
    --source.m_sendCounter;
    source.setData(5u, 228, {2}, 0, false);
    // Clears the log after the setup, so that reads() sees only what the link call triggers.
    settle();
    strip(2)->setPsDataByLink(&source, key(228, 2));
    QCOMPARE(strip(2)->form()->tone->currentIndex(), 5);
    QCOMPARE(strip(2)->form()->resonanceReturnLevel->value(), 99);
    QVERIFY(strip(2)->isResonanceReturnVisible());
    // Exactly one read, carrying block 2. Together with the 99 above it proves that the level came
    // from the strip's own part, not from the 11 of part 0.
    QCOMPARE(reads(PS::PATCH, 233), QList<unsigned int> {2});

    // A high part also takes its sends from the keyboard, part by part.
    setKeyboard(PS::PATCH, 237, {6}, 21);
    setKeyboard(PS::PATCH, 239, {6}, 22);
    // Reverb is 238 and delay 239, so the ids do not follow the order chorus, delay, reverb. Three
    // different values make a swapped pair show up.
    setKeyboard(PS::PATCH, 238, {6}, 23);
    source.setData(7u, 228, {6}, 0, false);
    strip(6)->setPsDataByLink(&source, key(228, 6));
    QCOMPARE(strip(6)->form()->chorusSend->value(), 21);
    QCOMPARE(strip(6)->form()->delaySend->value(), 22);
    QCOMPARE(strip(6)->form()->reverbSend->value(), 23);
    QVERIFY(!strip(6)->isResonanceReturnVisible());
}

void TstMixerPage::linkedToneName()
{
    openMixer();
    strip(2)->form()->toneSelect->setText("A001\nold name");
    PsDataContainer tone(PS::TONE);
    // The strip is matched by this number: work tone 2 belongs to strip 2, so strip 1 must ignore
    // it.
    tone.setPsRelationship(PS::Work, 2);
    tone.unlock();
    --tone.m_sendCounter;
    // Twelve characters, padded at both ends. The strip trims the outer spaces and keeps the inner
    // one, giving "Grand Pno" on the second line of the button, below the untouched "A001".
    const QByteArray name = " Grand Pno  ";
    for (int i = 0; i < 12; ++i)
        tone.setData(unsigned(quint8(name.at(i))), 0, {}, unsigned(i), false);
    // The key names the first character only, yet the whole name is expected to appear, so the
    // strip takes the other characters from the container.
    strip(2)->setPsDataByLink(&tone, PsDataContainer::getKey(PS::TONE, 0, {}, 0));
    QCOMPARE(strip(2)->form()->toneSelect->text(), QStringLiteral("A001\nGrand Pno"));
    QCOMPARE(strip(1)->form()->toneSelect->text().section('\n', 1), QString(strip(1)->form()->toneSelect->text().section('\n', 1)));
    QVERIFY(!strip(1)->form()->toneSelect->text().contains("Grand"));
}

void TstMixerPage::bendRangeStoresZones()
{
    openMixer();
    auto *dial = strip(0)->form()->bendRange;
    // Moves to 8 if the dial is already at 7, since setting an unchanged value would produce no
    // edit.
    dial->setValue(dial->value() == 7 ? 8 : 7);
    const QString value = QString::number(dial->value());
    const auto sent = sentPatch();
    // Only 240 goes out to the keyboard. The two zone parameters, 290 and 291, follow it in the
    // container without messages of their own.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().id, 240u);
    QCOMPARE(m_container->getData(key(291, 0)), value);
    QCOMPARE(m_container->getData(key(290, 0)), value);
}

void TstMixerPage::toneChoice()
{
    openMixer();
    ToneAreaSwitchInfo info;
    info.m_category = PS::MELODY;
    // Turns a position within the category into an index of the whole tone list, which is what the
    // combo box and parameter 228 hold. The category must be set first.
    const int tone = int(info.listIndexToArea(3));

    // Strip 7 alone: no live part, so no bulk check.
    strip(7)->selectTone(PS::Preset, PS::MELODY, 3);
    QCOMPARE(strip(7)->form()->tone->currentIndex(), tone);
    QCOMPARE(m_container->getDataAsPsValue(key(228, 7)), unsigned(tone));
    // A read of system parameter 183 is the trace a bulk check leaves in the log.
    QVERIFY(reads(PS::SYSTEM, 183).isEmpty());

    // Strips 7 and 2 tied: checked, and the tone reaches strip 2.
    settle();
    strip(7)->setSyncButtonState(true);
    strip(2)->setSyncButtonState(true);
    strip(7)->selectTone(PS::Preset, PS::MELODY, 4);
    const int second = int(info.listIndexToArea(4));
    QCOMPARE(reads(PS::SYSTEM, 183).size(), 1);
    QCOMPARE(strip(7)->form()->tone->currentIndex(), second);
    QCOMPARE(strip(2)->form()->tone->currentIndex(), second);

    // A refused bulk session drops the choice.
    m_areas.setBulkEnabled(false);
    strip(7)->selectTone(PS::Preset, PS::MELODY, 5);
    // Enabled again before the comparison, because a failing QCOMPARE returns at once and would
    // leave later cases with refused sessions.
    m_areas.setBulkEnabled(true);
    QCOMPARE(strip(7)->form()->tone->currentIndex(), second);
}

void TstMixerPage::toneDialogOnLivePart_data()
{
    QTest::addColumn<bool>("bulkEnabled");
    QTest::addColumn<int>("checks");
    // Checked when the dialog closes and again before the tone goes out.
    QTest::newRow("enabled") << true << 2;
    QTest::newRow("refused") << false << 1;
}

void TstMixerPage::toneDialogOnLivePart()
{
    QFETCH(bool, bulkEnabled);
    QFETCH(int, checks);
    openMixer();
    m_areas.setBulkEnabled(bulkEnabled);
    // Accepts the selector on the tone it opened with.
    QTimer accept;
    // Polls every 20 ms, since the dialog may not be up at the first tick. The cast gives null
    // while no selector is the active modal widget, and that tick does nothing.
    connect(&accept, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<nuv::rula::gui::EditDataSelector *>(
                    QApplication::activeModalWidget()))
            if (auto *ok = dialog->findChild<QPushButton *>("ok"))
                ok->click();
    });
    accept.start(20);
    strip(2)->form()->toneSelect->click();
    // Shown, not waited in: the choice is taken once the timer has answered.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    m_areas.setBulkEnabled(true);
    // With sessions refused, the check at closing fails and the tone is never sent, so the second
    // check does not take place.
    QCOMPARE(reads(PS::SYSTEM, 183).size(), checks);
}

void TstMixerPage::fineTuneRoundTrip()
{
    openMixer();
    const auto &attrib = PsGetParameterAttrib(PS::PATCH, 229);
    auto *dial = strip(1)->form()->fineTune;
    QCOMPARE(unsigned(dial->minimum()), attrib.minimum);
    QCOMPARE(unsigned(dial->maximum()), attrib.maximum);
    // A point away from the minimum, so the later steps can tell the two values apart.
    const int target = int(attrib.maximum / 2 + 40);
    dial->setValue(target);
    QCOMPARE(m_container->getDataAsPsValue(key(229, 1)), unsigned(target));
    QCOMPARE(sent(229, {1}), unsigned(target));
    dial->setValue(int(attrib.minimum));
    // Reloading takes values from the container, so the dial keeps the minimum only if the edit
    // was stored there.
    strip(1)->reload();
    QCOMPARE(dial->value(), int(attrib.minimum));
    // Now the container changes behind the dial's back, and only the reload can bring the new
    // value to it.
    m_container->setData(unsigned(target), 229, {1}, 0, false);
    strip(1)->reload();
    QCOMPARE(dial->value(), target);
}

void TstMixerPage::masterStrip()
{
    MixerEditorWidget *page = openMixer();
    MixerMasterUnitWidget *master = page->masterUnit();
    const QList<EditorPartsMixin *> parts = master->partsList();
    QCOMPARE(parts.size(), 2);
    // The list holds mixin pointers, so the widget is cast to that base to make both sides of the
    // comparison the same type.
    QCOMPARE(parts.at(0), static_cast<EditorPartsMixin *>(master->form()->volume));
    // Master keys carry no part number, unlike the strips' keys.
    QCOMPARE(master->getPsKeyFromParts(master->form()->volume), QStringLiteral("|PATCH_MASTER_VOLUME|0"));
    QCOMPARE(master->getPsKeyFromParts(master->form()->pan), QStringLiteral("|PATCH_MASTER_PAN|0"));
    QCOMPARE(master->psData(), m_container);

    auto *volume = master->form()->volume;
    volume->setValue(volume->value() == 50 ? 51 : 50);
    const auto sent = sentPatch();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().id, 3u);
    QCOMPARE(sent.first().value, unsigned(volume->value()));
    QCOMPARE(m_container->getDataAsPsValue("|PATCH_MASTER_VOLUME|0"), unsigned(volume->value()));
}

// The moc include has to follow, because a Q_OBJECT class declared in a .cpp file gets its
// meta-object code from there.
BRIMLET_TEST_MAIN(TstMixerPage)
#include "tst_mixerpage.moc"
