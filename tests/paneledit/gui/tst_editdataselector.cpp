/*
 * Drives the data selection dialog and its static button-text functions against a simulated
 * keyboard. The usual path is that a test stores named areas in the simulator, opens the dialog on
 * a record, lets the event loop carry the name requests and replies, and then compares the list's
 * columns with what was stored. The message log gives the other half of the proof: selectedNumbers
 * turns it into the order in which areas were asked for. Simulator, areas and current keyboard
 * model are shared by the whole class, so init clears faults and waits for old requests before it
 * empties the log.
 */
#include "DataCategory.h"
#include "EditDataSelector.h"
#include "IndividualParameterMessage.h"
#include "SysExMessage.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorSystem.h"
#include "PsUtility.h"
#include "VelkSession.h"
#include "ui_EditDataSelector.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include "TestMain.h"

using namespace nuv;
using nuv::lodge::data::KeyboardInfo;
using nuv::lodge::sysex::PS::Category;
using nuv::rula::gui::EditDataSelector;
using nuv::test::KeyboardSimulator;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// Parameter ids within PS::SYSTEM. Category, memory and number together name the area a name
// request is about; userButtonName reads all three back from the simulator after a request.
enum : unsigned { SystemPsCategory = 167, SystemPsMemory = 168, SystemPsNumber = 169,
                  SystemExistence = 175, SystemName = 177, SystemUserAreaSize = 207 };
// The keyboard keeps both kinds under TONE: user drum area 0 is number 420 and user hex-layer area
// 0 is 450, so the 30 drum areas end at 449, directly before the layers.
constexpr int DrumToneOffset = 420;
constexpr int LayerToneOffset = 450;

// Texts of one column from the top row down. Top-level items alone are visited, and a list without
// rows gives an empty result, which the preset drum test relies on.
QStringList column(const QTreeWidget *list, int c)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(c));
    return texts;
}

// A write hook without any effect, for init to set on the area number's parameter.
void noHook(const KeyboardSimulator::Address &, const QVector<unsigned int> &) { }

// Takes the parameter id straight out of a raw message: 14 bits, stored seven to a byte, from
// offset 18. The message has to reach that far; selectedNumbers calls this after the decoder has
// accepted the message.
unsigned idOf(const QByteArray &msg)
{
    return lodge::sysex::decodeFrom7bit(msg.constData() + 18, 14);
}

// Spells a name as one value per character, with the length fixed at 16: shorter names are filled
// up with zeros and longer ones cut. "Rock & Roll Kit" has 15 characters, so a single zero follows
// it.
QVector<unsigned int> nameValues(const QString &name)
{
    QVector<unsigned int> values(16, 0);
    for (int i = 0; i < name.size() && i < 16; ++i)
        values[i] = name.at(i).unicode();
    return values;
}

// Turns the keyboard's replies for chosen drum areas into failures before the dialog
// takes them.
class FailingSelector : public EditDataSelector
{
    Q_OBJECT

public:
    // Areas counted as the dialog's rows are, from 0, not by their TONE numbers. A test may change
    // the set between two calls of setState.
    QSet<int> failing;
    // Replies that arrived for each area, repeated requests included. An area that was never
    // answered has no entry, so value() gives 0 for it.
    QMap<int, int> asked;

protected:
    // Counts the reply, spoils it if its area is listed, and passes it on. The base class still
    // does all the handling, so its own rules decide whether the area is asked again.
    void onPsDataGot(QVariant result) override
    {
        auto data = result.value<lodge::comm::AreaData>();
        // The reply carries the keyboard's number, so the offset comes off first: 422 is drum area
        // 2.
        const int area = int(data.number) - DrumToneOffset;
        ++asked[area];
        if (failing.contains(area))
            data.errorCode = lodge::comm::CommandErrorCode::CommunicationError;
        EditDataSelector::onPsDataGot(QVariant::fromValue(data));
    }
};

} // namespace

class TestEditDataSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the simulated keyboard is plugged in, named and given its areas
        // before the communicator is first asked for, because the connection is checked below
        // without any waiting.
        test::virtualMidiService();
        m_keyboard.plug();
        m_keyboard.setModelName(QStringLiteral("HVK-7000"));
        m_areas.install(m_keyboard);
        QVERIFY(lodge::comm::KeyboardCommunicator::instance());
        QVERIFY(lodge::comm::KeyboardCommunicator::instance()->isConnected());
        // Area labels, preset lists and area conversions in the expected values all come from this
        // model, so it must be set before any test or data function uses it.
        KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517Info();
    }
    void init()
    {
        // Takes away the delay that leavingStopsTheReading sets and does not clear itself;
        // otherwise each later reply would be slow too.
        m_keyboard.setPersistentFault({});
        m_keyboard.setWriteHook(PS::SYSTEM, SystemPsNumber, noHook);
        // Requests of an earlier dialog are done before the log starts.
        test::settleVelk();
        m_keyboard.clearLog();
    }

    // The dialog
    void drumUserNamesReplaceLoading();
    void toneMemoryCounts_data();
    void toneMemoryCounts();
    void specialAndPresetLists();
    void presetStopsTheReading();
    void leavingStopsTheReading_data();
    void leavingStopsTheReading();
    void errorBudget();
    void staleReplyOfAnotherCategory();
    void okAndCancel();
    void restrictions_data();
    void restrictions();
    void titles_data();
    void titles();
    void header();

    // The button texts
    void specialButtonSendsNothing();
    void presetButtonName();
    void userButtonName_data();
    void userButtonName();
    void userButtonNameUnanswered();
    void buttonTextFromWork_data();
    void buttonTextFromWork();

private:
    // Makes the 30 user drum areas hold exactly these names. All are removed first, so an area
    // with an empty string, or beyond the end of the list, has no data and is shown as <Empty>:
    // two names leave 28 such rows.
    void setDrumNames(const QStringList &names)
    {
        for (int i = 0; i < 30; ++i)
            m_areas.removeArea(PS::TONE, PS::User, unsigned(DrumToneOffset + i));
        for (int i = 0; i < names.size(); ++i) {
            if (!names.at(i).isEmpty())
                m_areas.setArea(PS::TONE, PS::User, unsigned(DrumToneOffset + i),
                                {names.at(i), 100, {}});
        }
    }
    // Area numbers selected (SYSTEM_PS_NUMBER) in order since the log was cleared.
    QList<unsigned> selectedNumbers() const
    {
        QList<unsigned> numbers;
        for (const QByteArray &msg : m_keyboard.receivedMessages()) {
            // A new decoder for each message, so that nothing of an earlier message can be taken
            // for data of this one.
            lodge::sysex::IPSDecoder decoder;
            // The log holds whatever the keyboard received. Messages this decoder does not accept
            // make it throw and are passed over, since they cannot be writes of the area number.
            try {
                decoder.decode(msg);
            } catch (...) {
                continue;
            }
            // The id alone is not enough: without the check for data, first() would be called on
            // an empty list.
            if (idOf(msg) == SystemPsNumber && !decoder.getData().isEmpty())
                numbers.append(decoder.getData().first());
        }
        return numbers;
    }

    // Declared before m_areas, which is installed on it, so that it is also destroyed after it.
    KeyboardSimulator m_keyboard;
    test::SimulatedAreas m_areas;
};

// Reads a complete list that has gaps. Areas 1, 4, 7 and so on up to 28 hold nothing, ten of the
// 30, and must turn into <Empty> without holding up the rows after them.
void TestEditDataSelector::drumUserNamesReplaceLoading()
{
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names.append(i % 3 == 1 ? QString() : QStringLiteral("Kit %1").arg(i));
    setDrumNames(names);

    EditDataSelector dialog;
    // The fields are memory type, category, area and area text; memory type 1 is the user memory,
    // so the dialog opens on user drum area 3.
    EditDataSelector::Data data {1, PS::DRUM, 3, QString()};
    // Edited areas are handed over by their label, not their number. Area 4 is chosen apart from
    // the selected area 3, so that the mark and the selection cannot be mistaken for each other.
    dialog.assignEditedInfo({KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::DRUM,
                                                                                 PS::User, 4)});
    dialog.setState(&data);
    QTreeWidget *list = dialog.ui->dataList;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tone Data Selector"));
    QVERIFY(dialog.ui->user->isChecked());
    QVERIFY(dialog.ui->pcmDrum->isChecked());
    QVERIFY(!dialog.ui->timbreGroupBox->isHidden());
    QCOMPARE(list->topLevelItemCount(), 30);
    QCOMPARE(list->currentIndex().row(), 3);
    // Checked straight after setState, before the test goes back to the event loop, so every row
    // must still show the placeholder.
    QCOMPARE(column(list, 2), QStringList(QVector<QString>(30, "<Loading>").toList()));
    QCOMPARE(list->topLevelItem(4)->text(0), QStringLiteral("!"));
    QCOMPARE(column(list, 0).count(QStringLiteral("!")), 1);
    QCOMPARE(list->topLevelItem(3)->text(1),
             KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::DRUM, PS::User, 3));

    // Rows fill from the top: a later row never has its name before an earlier one.
    QStringList expected;
    for (const QString &name : names)
        expected.append(name.isEmpty() ? QStringLiteral("<Empty>") : name);
    bool ordered = true;
    // Each poll looks for the first row still loading and requires all rows below it to be loading
    // too: with the first at row 12, the remaining 18 rows must hold 18 placeholders. A breach is
    // remembered in ordered, because polling goes on until no placeholder is left.
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList shown = column(list, 2);
                const int loading = shown.indexOf(QStringLiteral("<Loading>"));
                if (loading >= 0
                    && shown.mid(loading).count(QStringLiteral("<Loading>"))
                            != shown.size() - loading)
                    ordered = false;
                return loading < 0;
            }(),
            10000);
    QVERIFY(ordered);
    QCOMPARE(column(list, 2), expected);
    // The tone family is addressed through TONE and the base area numbers.
    QList<unsigned> areas;
    // The comparison is exact, so it also shows that each area was asked for once: a repeated or
    // skipped number would make the lists differ.
    for (int i = 0; i < 30; ++i)
        areas.append(unsigned(DrumToneOffset + i));
    QCOMPARE(selectedNumbers(), areas);
}

// The smaller memory takes the same 200 areas off both counts: 420 becomes 220 for user melodies
// and 904 becomes 704 for presets.
void TestEditDataSelector::toneMemoryCounts_data()
{
    QTest::addColumn<unsigned>("userAreaSize");
    QTest::addColumn<int>("melodyUsers");
    QTest::addColumn<int>("melodyPresets");
    QTest::newRow("full") << unsigned(PS::PsUtility::StandardUserDataAreaSize) << 420 << 904;
    QTest::newRow("small") << 0x8000000u << 220 << 704;
}

void TestEditDataSelector::toneMemoryCounts()
{
    QFETCH(unsigned, userAreaSize);
    QFETCH(int, melodyUsers);
    QFETCH(int, melodyPresets);
    // The size is changed on the keyboard first and then taken up by updateCategoryInfo; the
    // counts compared below are expected to follow from that call.
    m_keyboard.setParameter(KeyboardSimulator::systemAddress(SystemUserAreaSize), {userAreaSize});
    PS::PsUtility::updateCategoryInfo(PS::TONE);
    // The size and the counts derived from it outlive this test, so a guard puts both back even
    // when a failed comparison returns early.
    auto restore = qScopeGuard([this] {
        m_keyboard.setParameter(KeyboardSimulator::systemAddress(SystemUserAreaSize),
                                {PS::PsUtility::StandardUserDataAreaSize});
        PS::PsUtility::updateCategoryInfo(PS::TONE);
    });
    QCOMPARE(EditDataSelector::getToneActualUserNumber(), melodyUsers);
    QCOMPARE(EditDataSelector::getToneActualPresetNumber(), melodyPresets);
    // Drum and hex-layer counts are the same in both rows of the table: the size of the user
    // memory must not touch them.
    QCOMPARE(EditDataSelector::getPsNumber(PS::DRUM, PS::User), 30);
    QCOMPARE(EditDataSelector::getPsNumber(PS::LAYERTONE, PS::Preset), 226);

    EditDataSelector dialog;
    EditDataSelector::Data data {1, PS::MELODY, 0, QString()};
    dialog.setState(&data);
    QCOMPARE(dialog.ui->dataList->topLevelItemCount(), melodyUsers);
    QVERIFY(dialog.ui->pcm->isChecked());
    dialog.close();
}

void TestEditDataSelector::specialAndPresetLists()
{
    EditDataSelector dialog;
    QVERIFY(dialog.ui->special->isHidden());
    dialog.setupForDsp();
    QVERIFY(!dialog.ui->special->isHidden());
    QCOMPARE(dialog.ui->special->text(), QStringLiteral("Tone"));

    // Memory type -1 asks for the special list. It has one row for DSP and, as checked further
    // down, none for PATCH.
    EditDataSelector::Data dsp {-1, PS::DSP, 0, QString()};
    dialog.setState(&dsp);
    QCOMPARE(column(dialog.ui->dataList, 2), QStringList {"Tone-DSP"});
    QVERIFY(dialog.ui->timbreGroupBox->isHidden());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Setting Data Selector"));

    EditDataSelector::Data patch {-1, PS::PATCH, 0, QString()};
    dialog.setState(&patch);
    QCOMPARE(dialog.ui->dataList->topLevelItemCount(), 0);

    // Preset names come from the model's list; rows beyond it leave nothing selected.
    const QStringList presets = KeyboardInfo::sm_nowKeyboard->getPresetDataList(
            lodge::data::layerToneDataCategory());
    QVERIFY(presets.size() > 5);
    EditDataSelector::Data preset {0, PS::LAYERTONE, 5, QString()};
    dialog.setState(&preset);
    QCOMPARE(column(dialog.ui->dataList, 2), presets);
    QCOMPARE(dialog.ui->dataList->currentIndex().row(), 5);
    QCOMPARE(dialog.ui->dataList->topLevelItem(5)->text(1),
             KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::LAYERTONE, PS::Preset, 5));
    // The first area past the end: with n presets the rows run from 0 to n - 1, so n is the
    // smallest value that fits no row.
    preset.area = presets.size();
    dialog.setState(&preset);
    QVERIFY(!dialog.ui->dataList->currentIndex().isValid());
    QVERIFY(dialog.ui->dataList->selectedItems().isEmpty());
    // Special and preset lists need no names from the keyboard, so not one IPR message may have
    // been sent during the whole test.
    QCOMPARE(m_keyboard.receivedCount(lodge::sysex::IPR), 0);
}

// Turns to the presets while user names are still being read. The old rows must go, and the chain
// in which one reply leads to the next request must end.
void TestEditDataSelector::presetStopsTheReading()
{
    setDrumNames({"Kit 0", "Kit 1"});
    EditDataSelector dialog;
    EditDataSelector::Data data {1, PS::DRUM, 0, QString()};
    dialog.setState(&data);
    QTRY_COMPARE(dialog.ui->dataList->topLevelItem(0)->text(2), QStringLiteral("Kit 0"));
    dialog.ui->preset->click();
    const QStringList presets = KeyboardInfo::sm_nowKeyboard->getPresetDataList(
            lodge::data::drumDataCategory());
    // The model in use has no drum presets, so the list is empty here. A late reply that still
    // wrote a row would show up in the second comparison below.
    QCOMPARE(column(dialog.ui->dataList, 2), presets);
    QCOMPARE(dialog.ui->dataList->topLevelItemCount(), 0);
    // At most the request under way is answered, and its reply is ignored.
    QTest::qWait(300);
    // The first wait lets the request under way finish; the count is taken after it, and the
    // second wait then has to pass without a single new message.
    const int sent = m_keyboard.receivedMessages().size();
    QTest::qWait(300);
    QCOMPARE(m_keyboard.receivedMessages().size(), sent);
    QCOMPARE(column(dialog.ui->dataList, 2), presets);
    QVERIFY(selectedNumbers().size() < 30);
}

void TestEditDataSelector::leavingStopsTheReading_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close button") << "close";
}

// The dialog gone, however it went, the read under way is the last one asked.
void TestEditDataSelector::leavingStopsTheReading()
{
    // Each row leaves the dialog in a different way, but all of them are held to the same checks
    // afterwards.
    QFETCH(QString, how);
    setDrumNames({"Kit 0", "Kit 1"});
    // Slow enough that the list is far from read when the dialog goes.
    m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 50});
    EditDataSelector dialog;
    EditDataSelector::Data data {1, PS::DRUM, 0, QString()};
    dialog.setState(&data);
    // Shown on purpose: a dialog that was never shown counts as hidden already, and the check
    // after leaving would prove nothing.
    dialog.show();
    // The first name has to be there before the dialog is left. Then the chain of requests is
    // known to be running and there is something to stop.
    QTRY_COMPARE(dialog.ui->dataList->topLevelItem(0)->text(2), QStringLiteral("Kit 0"));
    if (how == QLatin1String("OK"))
        dialog.ui->ok->click();
    else if (how == QLatin1String("Cancel"))
        dialog.ui->cancel->click();
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(dialog.isHidden());
    // The read under way has answered, and what it would ask next has run.
    QVERIFY(test::keyboardQueueDrained());
    QVERIFY(test::keyboardQueueDrained());
    const int asked = selectedNumbers().size();
    // One more round through the queue: if the chain were still alive, another area number would
    // have been sent by the end of it.
    QVERIFY(test::keyboardQueueDrained());
    QCOMPARE(selectedNumbers().size(), asked);
    // Rules out that the reading stopped because the list was complete, which would take 30
    // numbers.
    QVERIFY(asked < 30);
}

// A failed area is asked again, but the number of repeats is limited. The first half mixes
// failures with good replies, the second lets every reply fail.
void TestEditDataSelector::errorBudget()
{
    setDrumNames({"Kit 0", "Kit 1", "Kit 2", "Kit 3"});
    // Areas 0 and 2 never answer; the others do.
    FailingSelector dialog;
    dialog.failing = {0, 2};
    EditDataSelector::Data data {1, PS::DRUM, 0, QString()};
    dialog.setState(&data);
    QTreeWidget *list = dialog.ui->dataList;
    QTRY_VERIFY_WITH_TIMEOUT(!column(list, 2).contains(QStringLiteral("<Loading>")), 30000);
    QCOMPARE(column(list, 2).mid(0, 5),
             (QStringList {"<Error>", "Kit 1", "<Error>", "Kit 3", "<Empty>"}));
    // A good reply is final: area 1 is not asked again although its neighbours fail.
    QCOMPARE(dialog.asked.value(1), 1);
    // Without the successes in between, ten retries in all would have been the end.
    QVERIFY(dialog.asked.value(0) + dialog.asked.value(2) > 12);

    // With every reply failing the budget is spent once: ten areas asked again, then
    // every failure is final.
    for (int i = 0; i < 30; ++i)
        dialog.failing.insert(i);
    // The same dialog is used again, so the counts of the first half must go before setState
    // starts the second reading.
    dialog.asked.clear();
    dialog.setState(&data);
    QTRY_COMPARE_WITH_TIMEOUT(column(list, 2).count(QStringLiteral("<Error>")), 30, 30000);
    // Time for a surplus repeat to arrive; it would push the sum below over 40.
    QTest::qWait(100);
    int asked = 0;
    for (int count : qAsConst(dialog.asked))
        asked += count;
    QCOMPARE(asked, 30 + 10);
}

// Switches from hex layers to drums while a hex-layer request is still open. Both lists have 30
// rows, so the late reply for area 0 would fit a drum row and must be told apart by its category.
void TestEditDataSelector::staleReplyOfAnotherCategory()
{
    // Every hex-layer area gets a name of its own, so a reply put into the wrong list would be
    // visible as "Hex 0" and the like.
    for (int i = 0; i < 30; ++i)
        m_areas.setArea(PS::TONE, PS::User, unsigned(LayerToneOffset + i),
                        {QStringLiteral("Hex %1").arg(i), 100, {}});
    setDrumNames({"Kit 0", "Kit 1"});
    EditDataSelector dialog;
    EditDataSelector::Data data {1, PS::LAYERTONE, 0, QString()};
    dialog.setState(&data);
    // The hex-layer request is under way when the list turns to drums; its reply finds
    // drum area 0 asked already and starts nothing.
    dialog.ui->pcmDrum->click();
    QCOMPARE(dialog.ui->dataList->topLevelItemCount(), 30);
    // Rows fill from the top, so once the last one has its text the whole reading is over.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ui->dataList->topLevelItem(29)->text(2),
                              QStringLiteral("<Empty>"), 30000);
    QCOMPARE(column(dialog.ui->dataList, 2).mid(0, 3),
             (QStringList {"Kit 0", "Kit 1", "<Empty>"}));
    // The first number is 450, from the request under way at the switch. After it must come 420 to
    // 449, once each; a late reply that started a second chain would repeat drum numbers.
    QList<unsigned> numbers = selectedNumbers();
    QCOMPARE(numbers.value(0), unsigned(LayerToneOffset));
    numbers.removeFirst();
    QList<unsigned> drums;
    for (int i = 0; i < 30; ++i)
        drums.append(unsigned(DrumToneOffset + i));
    QCOMPARE(numbers, drums);
    // setDrumNames clears the drum areas alone, so the hex-layer areas have to be removed here.
    for (int i = 0; i < 30; ++i)
        m_areas.removeArea(PS::TONE, PS::User, unsigned(LayerToneOffset + i));
}

void TestEditDataSelector::okAndCancel()
{
    EditDataSelector dialog;
    const EditDataSelector::Data before = dialog.m_data;
    // Area 1000 lies far beyond the 226 hex-layer presets, so no row can be current.
    EditDataSelector::Data patch {0, PS::LAYERTONE, 1000, QString()};
    dialog.setState(&patch);
    QVERIFY(!dialog.ui->dataList->currentIndex().isValid());
    dialog.show();
    // OK without a current row neither closes the dialog nor changes its record.
    dialog.ui->ok->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.m_data.category, before.category);
    QCOMPARE(dialog.m_data.areaText, before.areaText);
    dialog.hide();

    patch.area = 12;
    dialog.setState(&patch);
    // exec() does not return until the dialog closes, so the click is queued beforehand and runs
    // once the dialog's own event loop has started.
    QTimer::singleShot(0, dialog.ui->ok, &QPushButton::click);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_data.memType, 0);
    QCOMPARE(dialog.m_data.category, PS::LAYERTONE);
    QCOMPARE(dialog.m_data.area, 12);
    QCOMPARE(dialog.m_data.areaText,
             KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::LAYERTONE, PS::Preset, 12));

    // Without an argument the dialog opens on its own record.
    dialog.setState(nullptr);
    // Row 12 comes from the record that OK stored above, so this also shows that the accepted
    // choice is kept.
    QCOMPARE(dialog.ui->dataList->currentIndex().row(), 12);
    QTimer::singleShot(0, dialog.ui->cancel, &QPushButton::click);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

void TestEditDataSelector::restrictions_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<unsigned>("part");
    QTest::addColumn<QList<bool>>("enabled"); // Melody, HexLayer, Drum
    // The order must match the case numbers 0 to 3 in restrictions(), which receives these values
    // as plain integers.
    enum { Tone, Etc, TwoPart, ZoneEtc };
    QTest::newRow("tone part 0") << int(Tone) << 0u << QList<bool> {true, true, true};
    QTest::newRow("tone part 1") << int(Tone) << 1u << QList<bool> {true, true, false};
    QTest::newRow("tone part 2") << int(Tone) << 2u << QList<bool> {true, false, false};
    QTest::newRow("tone part 3") << int(Tone) << 3u << QList<bool> {true, false, false};
    QTest::newRow("tone part 4") << int(Tone) << 4u << QList<bool> {true, false, true};
    QTest::newRow("tone part 7") << int(Tone) << 7u << QList<bool> {true, false, true};
    QTest::newRow("etc part") << int(Etc) << 0u << QList<bool> {true, false, true};
    QTest::newRow("2 part") << int(TwoPart) << 0u << QList<bool> {true, true, false};
    QTest::newRow("zone etc part") << int(ZoneEtc) << 0u << QList<bool> {true, false, false};
}

void TestEditDataSelector::restrictions()
{
    QFETCH(int, setup);
    QFETCH(unsigned, part);
    QFETCH(QList<bool>, enabled);
    EditDataSelector dialog;
    switch (setup) {
    case 0: dialog.setupForToneAreaSelection(part); break;
    case 1: dialog.setupForEtcPartToneSelection(); break;
    case 2: dialog.setupFor2PartToneSelection(); break;
    default: dialog.setupForZoneEtcPartToneSelection(); break;
    }
    EditDataSelector::Data data {0, PS::MELODY, 0, QString()};
    dialog.setState(&data);
    QCOMPARE((QList<bool> {dialog.ui->pcm->isEnabled(), dialog.ui->hexLayer->isEnabled(),
                           dialog.ui->pcmDrum->isEnabled()}),
             enabled);
    // A timbre that a part cannot use is disabled but stays in view; hiding it would pass the
    // comparison above and fail here.
    QVERIFY(!dialog.ui->hexLayer->isHidden());
    QVERIFY(!dialog.ui->pcmDrum->isHidden());
    // Each button carries its category as a dynamic property, so the three must stay matched to
    // their own category whatever the setup did.
    QCOMPARE(dialog.ui->pcm->property("category").toInt(), int(PS::MELODY));
    QCOMPARE(dialog.ui->hexLayer->property("category").toInt(), int(PS::LAYERTONE));
    QCOMPARE(dialog.ui->pcmDrum->property("category").toInt(), int(PS::DRUM));
}

// The column "how" picks the way in: "state" calls setState, "looper" calls setStateForLooper, and
// "user area" calls setupForUserAreaSelector with category and area directly.
void TestEditDataSelector::titles_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("groupsShown");
    QTest::addColumn<int>("rows");
    QTest::newRow("tone") << "state" << int(PS::TONE) << 2 << "Tone Data Selector" << true
                          << 904;
    QTest::newRow("stage setting") << "state" << int(PS::PATCH) << 2
                                   << "Stage Setting Data Selector" << true << 0;
    QTest::newRow("looper") << "looper" << int(PS::DRUM) << 2 << "Looper Data Selector" << false
                            << 0;
    QTest::newRow("user tone area") << "user area" << int(PS::DRUM) << 2
                                    << "Select User Tone Area" << false << 30;
    QTest::newRow("user stage setting area") << "user area" << int(PS::PATCH) << 0
                                             << "Select User Stage Setting Area" << false
                                             << EditDataSelector::getPsNumber(PS::PATCH, PS::User);
}

void TestEditDataSelector::titles()
{
    QFETCH(QString, how);
    QFETCH(int, category);
    QFETCH(int, area);
    QFETCH(QString, title);
    QFETCH(bool, groupsShown);
    QFETCH(int, rows);
    EditDataSelector dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Performance Data Selector"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    EditDataSelector::Data data {0, Category(category), area, QString()};
    if (how == QLatin1String("state")) {
        dialog.setState(&data);
        // The tone family has a timbre button; other data hide the group.
        QCOMPARE(!dialog.ui->timbreGroupBox->isHidden(), category == PS::TONE);
        QVERIFY(!dialog.ui->memTypeGroupBox->isHidden());
    } else if (how == QLatin1String("looper")) {
        dialog.setStateForLooper(&data);
        QCOMPARE(dialog.ui->memTypeGroupBox->isHidden(), !groupsShown);
        QCOMPARE(dialog.ui->timbreGroupBox->isHidden(), !groupsShown);
    } else {
        // This call fills the list and selects the row by itself, so no setState follows it.
        dialog.setupForUserAreaSelector(Category(category), area);
        QCOMPARE(dialog.ui->memTypeGroupBox->isHidden(), !groupsShown);
        QCOMPARE(dialog.ui->timbreGroupBox->isHidden(), !groupsShown);
        QVERIFY(dialog.ui->user->isChecked());
        // Column 0 holds the "!" of edited areas, which has no place when an area to write to is
        // being chosen.
        QVERIFY(dialog.ui->dataList->isColumnHidden(0));
        QCOMPARE(dialog.ui->dataList->topLevelItemCount(), rows);
        QCOMPARE(dialog.ui->dataList->currentIndex().row(), area);
        dialog.close();
    }
    QCOMPARE(dialog.windowTitle(), title);
}

void TestEditDataSelector::header()
{
    EditDataSelector dialog;
    QHeaderView *header = dialog.ui->dataList->header();
    QCOMPARE(dialog.ui->dataList->headerItem()->text(0), QStringLiteral("!"));
    QCOMPARE(dialog.ui->dataList->headerItem()->text(1), QStringLiteral("Area"));
    QCOMPARE(dialog.ui->dataList->headerItem()->text(2), QStringLiteral("Data Name"));
    QCOMPARE(header->sectionSize(0), 20);
    // Room for nine wide letters plus 10 pixels, worked out from the header's own font so that the
    // check holds with whichever font the machine provides.
    QCOMPARE(header->sectionSize(1),
             QFontMetrics(header->font()).horizontalAdvance(QLatin1Char('M')) * 9 + 10);
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Fixed);
    QVERIFY(header->stretchLastSection());
    QVERIFY(dialog.ui->preset->isChecked());
}

// Button texts

void TestEditDataSelector::specialButtonSendsNothing()
{
    QCOMPARE(EditDataSelector::getDataSelectorButtonText(PS::DRUM, PS::Special, 3),
             EditDataSelector::ButtonText());
    test::settleVelk();
    // No IPS message may be sent for a special area. One IPR is expected after settling;
    // presetButtonName, which does not settle, expects an empty log.
    QCOMPARE(m_keyboard.receivedCount(lodge::sysex::IPS), 0);
    QCOMPARE(m_keyboard.receivedCount(lodge::sysex::IPR), 1);
}

void TestEditDataSelector::presetButtonName()
{
    const QStringList presets = KeyboardInfo::sm_nowKeyboard->getPresetDataList(
            lodge::data::melodyDataCategory());
    QVERIFY(presets.size() > 2);
    QCOMPARE(EditDataSelector::getDataSelectorButtonText(PS::MELODY, PS::Preset, 2),
             EditDataSelector::ButtonText(
                     KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::MELODY, PS::Preset, 2),
                     presets.value(2)));
    // An area beyond the preset list gives an empty name instead of failing.
    QCOMPARE(EditDataSelector::getDataSelectorButtonText(PS::MELODY, PS::Preset, 10000).second,
             QString());
    // Label and name both come from the keyboard model, so the keyboard itself hears nothing at
    // all.
    QCOMPARE(m_keyboard.receivedMessages().size(), 0);
}

// Pairs the area the user sees with the one the keyboard is asked for: drum 2 is TONE 422 and hex
// layer 1 is TONE 451, while stage setting 4 keeps its category and number.
void TestEditDataSelector::userButtonName_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("keyboardCategory");
    QTest::addColumn<int>("keyboardArea");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The name is cut to 12 characters, giving "Piano & Stri", and then each & is doubled, because
    // Qt takes a single & in a button text as the mark of a shortcut key.
    QTest::newRow("drum") << int(PS::DRUM) << 2 << int(PS::TONE) << DrumToneOffset + 2
                          << "Piano & Strings " << "Piano && Stri";
    QTest::newRow("hex layer") << int(PS::LAYERTONE) << 1 << int(PS::TONE)
                               << LayerToneOffset + 1 << "  Layers  " << "Layers";
    QTest::newRow("melody") << int(PS::MELODY) << 0 << int(PS::TONE)
                            << KeyboardInfo::sm_nowKeyboard->melodyUserAreaToToneUserArea(0)
                            << "A&B&C" << "A&&B&&C";
    QTest::newRow("stage setting") << int(PS::PATCH) << 4 << int(PS::PATCH) << 4
                                   << "Stage Four" << "Stage Four";
}

void TestEditDataSelector::userButtonName()
{
    QFETCH(int, category);
    QFETCH(int, area);
    QFETCH(int, keyboardCategory);
    QFETCH(int, keyboardArea);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    m_areas.setArea(keyboardCategory, PS::User, unsigned(keyboardArea), {stored, 10, {}});
    const auto text = EditDataSelector::getDataSelectorButtonText(Category(category), PS::User,
                                                                  area, {});
    // Removed before the first comparison, so a failure does not leave the area behind for the
    // next row.
    m_areas.removeArea(keyboardCategory, PS::User, unsigned(keyboardArea));
    QCOMPARE(text.first, KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(Category(category),
                                                                           PS::User, area));
    QCOMPARE(text.second, shown);
    auto system = [this](unsigned id) {
        return m_keyboard.parameter(KeyboardSimulator::systemAddress(id)).value(0);
    };
    // The simulator still holds the last area asked for, so these three values show that the
    // request went to the keyboard's category and number rather than the ones shown.
    QCOMPARE(system(SystemPsCategory), unsigned(keyboardCategory));
    QCOMPARE(system(SystemPsMemory), 1u);
    QCOMPARE(system(SystemPsNumber), unsigned(keyboardArea));
}

// One failed reply costs the name but not the label, and the name is not asked for a second time.
void TestEditDataSelector::userButtonNameUnanswered()
{
    m_areas.setArea(PS::PATCH, PS::User, 4, {QStringLiteral("Stage Four"), 10, {}});
    m_keyboard.injectFault({KeyboardSimulator::Fault::Error});
    const auto text = EditDataSelector::getDataSelectorButtonText(PS::PATCH, PS::User, 4);
    m_areas.removeArea(PS::PATCH, PS::User, 4);
    QCOMPARE(text.first, QStringLiteral("0-4"));
    QCOMPARE(text.second, QString());
    int nameReads = 0;
    for (const QByteArray &msg : m_keyboard.receivedMessages())
        nameReads += idOf(msg) == SystemName ? 1 : 0;
    QCOMPARE(nameReads, 1);
}

// The name sits at a different id in each category: 0 for TONE and 245 for PATCH.
void TestEditDataSelector::buttonTextFromWork_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("nameCategory");
    QTest::addColumn<unsigned>("nameId");
    QTest::addColumn<QString>("shown");
    QTest::newRow("drum") << int(PS::DRUM) << int(PS::TONE) << 0u << "Rock && Roll";
    QTest::newRow("stage setting") << int(PS::PATCH) << int(PS::PATCH) << 245u << "Rock && Roll";
    // A name is stored under PATCH here as well, but an arpeggio must neither show it nor ask for
    // it.
    QTest::newRow("arpeggio") << int(PS::ARPEGGIODIR) << int(PS::PATCH) << 245u << "";
}

// Takes the name from Work but the label from the memory type and area passed in, so the two parts
// of the text have different sources.
void TestEditDataSelector::buttonTextFromWork()
{
    QFETCH(int, category);
    QFETCH(int, nameCategory);
    QFETCH(unsigned, nameId);
    QFETCH(QString, shown);
    KeyboardSimulator::Address address;
    address.category = nameCategory;
    address.memType = PS::Work;
    // Must equal the second argument of the call below, or the name would be stored where it is
    // not looked for.
    address.psNumber = 2;
    address.id = nameId;
    m_keyboard.setParameter(address, nameValues(QStringLiteral("Rock & Roll Kit")));
    const auto text = EditDataSelector::getDataSelectorButtonTextFromWork(Category(category), 2,
                                                                          PS::User, 5);
    QCOMPARE(text.first, KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(Category(category),
                                                                           PS::User, 5));
    QCOMPARE(text.second, shown);
    // A name that is read takes two IPR messages; a category without one takes none.
    QCOMPARE(m_keyboard.receivedCount(lodge::sysex::IPR), shown.isEmpty() ? 0 : 2);
}

BRIMLET_TEST_MAIN(TestEditDataSelector)
#include "tst_editdataselector.moc"
