/*
 * Drives the general controller panel as a user would and compares the MIDI messages that reach a
 * simulated keyboard, byte for byte and in order. The simulator is connected once and shared by
 * all tests, while most tests build their own panel so that they start from its default settings.
 * sent() waits for the queue to empty, returns the log and clears it, so each call covers just
 * what happened since the one before. The remaining tests check the panel's initial contents, the
 * geometry of its on-screen keys and the box for hand-typed messages.
 */
#include "GeneralController.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "SyntheticInput.h"
#include "VelkSession.h"
#include "ui_GeneralController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include "TestMain.h"

using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::gui::GeneralController;

namespace {

using Action = std::function<void(Ui_GeneralController *)>;

// "B0 78 00" becomes the three bytes B0, 78 and 00.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Each string is one complete message. An empty list states that nothing may be sent.
QList<QByteArray> hexList(std::initializer_list<const char *> texts)
{
    QList<QByteArray> list;
    for (const char *t : texts)
        list << hex(t);
    return list;
}

// A choice made as a user makes it: a key press on the box, which reports `activated`.
void choose(QComboBox *box, int row)
{
    // The box is first put on a neighbouring row, since a key press that does not change the row
    // would report nothing. Row 16 is reached from 15 with Down, row 0 from 1 with Up, so the box
    // needs at least two rows. The setCurrentIndex() call does not emit `activated` and so adds no
    // message.
    if (row > 0) {
        box->setCurrentIndex(row - 1);
        QTest::keyClick(box, Qt::Key_Down);
    } else {
        box->setCurrentIndex(1);
        QTest::keyClick(box, Qt::Key_Up);
    }
    // On failure this returns from the helper only. The test is marked as failed, but the calling
    // action goes on.
    QCOMPARE(box->currentIndex(), row);
}

// Gives null if the panel has no key for the note.
QPushButton *key(GeneralController &panel, int note)
{
    return panel.findChild<QPushButton *>(QStringLiteral("key%1").arg(note));
}

} // namespace

// Needed to store an Action in a test data column. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TestGeneralController : public QObject
{
    Q_OBJECT

    KeyboardSimulator m_keyboard;

    // Every message the keyboard received since the last call, once the queue is empty.
    QList<QByteArray> sent()
    {
        // Settling must come before the log is read, or messages still queued would turn up in the
        // next call. It ends with a read of its own, so the log is never empty when removeLast()
        // runs.
        nuv::test::settleVelk();
        QList<QByteArray> messages = m_keyboard.receivedMessages();
        messages.removeLast(); // the settling read
        m_keyboard.clearLog();
        return messages;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        // Discards what connecting left in the log, so that the first test starts with an empty
        // one.
        sent();
    }
    void cleanupTestCase() { delete KeyboardCommunicatorVelk::instance(); }

    void messages_data();
    void messages();
    void pairedValues();
    void construction();
    void onScreenKeyboard();
    void manualSender_data();
    void manualSender();
    void manualSenderRandomInput();
};

void TestGeneralController::messages_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QList<QByteArray>>("expected");
    // Each row pairs an action on a fresh form with the messages it must cause, in order.
    auto row = [](const char *name, Action action, std::initializer_list<const char *> bytes) {
        QTest::newRow(name) << action << hexList(bytes);
    };
    using U = Ui_GeneralController *;

    row("all sound off", [](U u) { u->pushButton_AllSoundOff->click(); }, {"B0 78 00"});
    // The channel box counts from 0 and its index goes into the low four bits of the status byte:
    // index 15 turns B0 into BF. Changing the channel sends nothing by itself.
    row("all sound off, channel 16", [](U u) {
        u->comboBox_MIDICh->setCurrentIndex(15);
        u->pushButton_AllSoundOff->click();
    }, {"BF 78 00"});
    row("mod on channel 16", [](U u) {
        u->comboBox_MIDICh->setCurrentIndex(15);
        u->Slider_Mod->setValue(5);
    }, {"BF 01 05"});
    row("reset all controllers", [](U u) { u->pushButton_ResetAllCtrl->click(); }, {"B0 79 00"});
    row("all notes off", [](U u) { u->pushButton_AllNoteOff->click(); }, {"B0 7B 00"});
    row("omni off and on", [](U u) {
        u->pushButton_OmniOff->click();
        u->pushButton_OmniOn->click();
    }, {"B0 7C 00", "B0 7D 00"});
    row("poly mode", [](U u) { u->pushButton_PolyMode->click(); }, {"B0 7F 00"});
    // The row number is the data byte: row 0, shown as "Off", sends 00 and row 16 sends 10 hex.
    row("mono mode off and 16", [](U u) {
        choose(u->comboBox_MonoMode, 0);
        choose(u->comboBox_MonoMode, 16);
    }, {"B0 7E 00", "B0 7E 10"});
    // The button starts checked, so the first click switches local control off (00) and the second
    // on again (7F).
    row("local control twice", [](U u) {
        u->pushButton_LocalCtrl->click();
        u->pushButton_LocalCtrl->click();
    }, {"B0 7A 00", "B0 7A 7F"});
    // These buttons start unchecked, so one click sends 7F. The second click on Legato shows the
    // way back to 00.
    row("switches", [](U u) {
        u->pushButton_Portament->click();
        u->pushButton_Sostenuto->click();
        u->pushButton_Soft->click();
        u->pushButton_Legato->click();
        u->pushButton_Legato->click();
    }, {"B0 41 7F", "B0 42 7F", "B0 43 7F", "B0 44 7F", "B0 44 00"});
    // Controller 10 hex comes from the default choice in comboBox_Ass5. The text field shows the
    // value just sent, with off as a single "0".
    row("assignable switch", [](U u) {
        u->pushButton_Assinable->click();
        QCOMPARE(u->textEdit_ASS5->toPlainText(), QStringLiteral("7F"));
        u->pushButton_Assinable->click();
        QCOMPARE(u->textEdit_ASS5->toPlainText(), QStringLiteral("0"));
    }, {"B0 10 7F", "B0 10 00"});
    // Either half of the bank number is sent as soon as it changes, without waiting for the other.
    row("bank select", [](U u) {
        u->spinBox_BankMSB->setValue(3);
        u->spinBox_BankLSB->setValue(4);
    }, {"B0 00 03", "B0 20 04"});
    row("program change", [](U u) { choose(u->comboBox_ProChange, 127); }, {"C0 7F"});
    // The box already shows row 0, so no key press could report it. The signal is emitted directly
    // to check that picking the same program sends it again.
    row("choosing the shown program again", [](U u) {
        Q_EMIT u->comboBox_ProChange->activated(0);
    }, {"C0 00"});
    // The slider value plus 8192 is sent as two 7-bit halves, low half first. -8192 becomes 0 (00
    // 00), 0 becomes 8192 (00 40) and 8191 becomes 16383 (7F 7F).
    row("bend extremes", [](U u) {
        u->Slider_Bend->setValue(-8192);
        u->Slider_Bend->setValue(0);
        u->Slider_Bend->setValue(8191);
    }, {"E0 00 00", "E0 00 40", "E0 7F 7F"});
    row("after touch", [](U u) { u->Slider_After->setValue(9); }, {"D0 09"});
    row("damper", [](U u) { u->Slider_Damp->setValue(127); }, {"B0 40 7F"});
    // The slider is already at 0 and reports no change, so this message comes from the button
    // itself.
    row("bend reset at 0", [](U u) { u->pushButton_BendReset->click(); }, {"E0 00 40"});
    // 100 + 8192 = 8292, which is 64 * 128 + 100, hence 64 40 in hex. The reset then gives two
    // centre messages, one from the slider moving back to 0 and one from the button.
    row("bend reset at 100", [](U u) {
        u->Slider_Bend->setValue(100);
        u->pushButton_BendReset->click();
        QCOMPARE(u->Slider_Bend->value(), 0);
        QCOMPARE(u->spinBox_Bend->value(), 0);
    }, {"E0 64 40", "E0 00 40", "E0 00 40"});
    // As with the bend, the reset sends once through the slider and once by itself.
    row("after reset at 5", [](U u) {
        u->Slider_After->setValue(5);
        u->pushButton_AfterReset->click();
    }, {"D0 05", "D0 00", "D0 00"});
    // The note comes from the box, where row 60 is 3C hex, and the pressure from the slider.
    // Picking the note alone sends nothing.
    row("poly after on note 60", [](U u) {
        u->comboBox_PolyAfter->setCurrentIndex(60);
        u->Slider_PolyAfter->setValue(7);
    }, {"A0 3C 07"});
    // The controller numbers are the defaults of the matching boxes, 07 for the first and 49 for
    // the third.
    row("assignable sliders", [](U u) {
        u->Slider_ASS1->setValue(1);
        u->Slider_ASS3->setValue(2);
    }, {"B0 07 01", "B0 49 02"});
    // A choice sends the high half of the parameter number, then the low half. The last row sends
    // 7F for both, the MIDI null parameter, which deselects the current one.
    row("RPN selections", [](U u) {
        choose(u->comboBox_RPN, 2);
        choose(u->comboBox_RPN, 5);
    }, {"B0 65 00", "B0 64 02", "B0 65 7F", "B0 64 7F"});
    row("NRPN selections", [](U u) {
        choose(u->comboBox_NRPN, 1);
        choose(u->comboBox_NRPN, 4);
        choose(u->comboBox_NRPN, 15);
    }, {"B0 63 01", "B0 62 21", "B0 63 02", "B0 62 40", "B0 63 7F", "B0 62 7F"});
    // Numbers go out on controllers 65 and 64, values on data entry 06 and 26. The value 50 is 32
    // hex.
    row("RPN numbers and values; LSB as data entry LSB", [](U u) {
        u->spinBox_R_Num_MSB->setValue(1);
        u->spinBox_R_Num_LSB->setValue(2);
        u->spinBox_R_Val_MSB->setValue(3);
        u->spinBox_R_Val_LSB->setValue(50);
    }, {"B0 65 01", "B0 64 02", "B0 06 03", "B0 26 32"});
    // The number uses its own controllers, 63 and 62, but the values share data entry 06 and 26
    // with the RPN side. In MIDI, data entry applies to whichever parameter number was selected
    // last.
    row("NRPN numbers and values", [](U u) {
        u->spinBox_NR_Num_MSB->setValue(5);
        u->spinBox_NR_Num_LSB->setValue(6);
        u->spinBox_NR_Val_MSB->setValue(7);
        u->spinBox_NR_Val_LSB->setValue(8);
    }, {"B0 63 05", "B0 62 06", "B0 06 07", "B0 26 08"});
    row("GM system", [](U u) {
        u->radioButton_GML1->click();
        QVERIFY(!u->radioButton_GMOFF->isChecked());
        u->radioButton_GML2->click();
        // Clicking the button that is already checked must send again, so the message has to
        // follow the click and not a change of state.
        u->radioButton_GML2->click();
        u->radioButton_GMOFF->click();
    }, {"F0 7E 7F 09 01 F7", "F0 7E 7F 09 03 F7", "F0 7E 7F 09 03 F7", "F0 7E 7F 09 02 F7"});
    // The third byte is the device. The default entry "17" sends 10 hex and row 0 sends 00, but
    // the last row, 31, is the broadcast entry and sends 7F instead of 1F. The checksum covers the
    // address and data only, so it is the same for each device: 40 + 00 + 7F + 00 = BF hex, or
    // 191; 191 mod 128 = 63, and 128 - 63 = 65, which is 41 hex.
    row("GS reset devices", [](U u) {
        u->pushButton_GSReset->click();
        u->comboBox_GSReset->setCurrentIndex(0);
        u->pushButton_GSReset->click();
        u->comboBox_GSReset->setCurrentIndex(31);
        u->pushButton_GSReset->click();
    }, {"F0 41 10 42 12 40 00 7F 00 41 F7", "F0 41 00 42 12 40 00 7F 00 41 F7",
        "F0 41 7F 42 12 40 00 7F 00 41 F7"});
    // The spin box moves the slider, yet just one message goes out. 90 is 5A hex and fills the
    // high half, after a low half of 00.
    row("master volume through its spin box", [](U u) {
        u->spinBox_MasterVol->setValue(90);
        QCOMPARE(u->Slider_MasterVol->value(), 90);
    }, {"F0 7F 7F 04 01 00 5A F7"});
    row("master pan", [](U u) { u->Slider_MasterPan->setValue(0); }, {"F0 7F 7F 04 02 00 00 F7"});
    // The expected bytes follow 8192 + value * 81.92, rounded and sent low half first. -99 gives
    // 81.92, so 82 (52 00); 99 gives 16302.08, so 16302 (2E 7F); 1 gives 8273.92, so 8274 (52 40).
    // Cutting off the fraction instead of rounding would break the first and last of these.
    row("fine tuning", [](U u) {
        u->spinBox_MasterFTune->setValue(-99);
        u->spinBox_MasterFTune->setValue(0);
        u->spinBox_MasterFTune->setValue(99);
        u->spinBox_MasterFTune->setValue(1);
    }, {"F0 7F 7F 04 03 52 00 F7", "F0 7F 7F 04 03 00 40 F7", "F0 7F 7F 04 03 2E 7F F7",
        "F0 7F 7F 04 03 52 40 F7"});
    // Semitones are centred on 64 in the high half: 64 - 24 = 40 (28 hex) and 64 + 24 = 88 (58
    // hex).
    row("coarse tuning", [](U u) {
        u->spinBox_MasterCTune->setValue(-24);
        u->spinBox_MasterCTune->setValue(24);
    }, {"F0 7F 7F 04 04 00 28 F7", "F0 7F 7F 04 04 00 58 F7"});
    // Single changes send one pair of parameter and value, 00 for the type and 01 for the time.
    // The button puts both pairs into one message.
    row("reverb", [](U u) {
        choose(u->comboBox_RevType, 3);
        u->Slider_RevTime->setValue(9);
        u->pushButton_ReverbSendAll->click();
    }, {"F0 7F 7F 04 05 01 01 01 01 01 00 03 F7", "F0 7F 7F 04 05 01 01 01 01 01 01 09 F7",
        "F0 7F 7F 04 05 01 01 01 01 01 00 03 01 09 F7"});
    row("chorus send all", [](U u) {
        // Set from code, so `activated` is not emitted and no message goes out. The new type first
        // appears in the send-all message, as the pair 00 02.
        u->comboBox_ChoType->setCurrentIndex(2);
        u->spinBox_ModRate->setValue(3);
        u->spinBox_ModDepth->setValue(4);
        u->spinBox_FeedBack->setValue(5);
        u->spinBox_SendToRev->setValue(6);
        u->pushButton_ChorusSendAll->click();
    }, {"F0 7F 7F 04 05 01 01 01 01 02 01 03 F7", "F0 7F 7F 04 05 01 01 01 01 02 02 04 F7",
        "F0 7F 7F 04 05 01 01 01 01 02 03 05 F7", "F0 7F 7F 04 05 01 01 01 01 02 04 06 F7",
        "F0 7F 7F 04 05 01 01 01 01 02 00 02 01 03 02 04 03 05 04 06 F7"});
    row("chorus type", [](U u) { choose(u->comboBox_ChoType, 4); },
        {"F0 7F 7F 04 05 01 01 01 01 02 00 04 F7"});
    // Velocities are panel state that later notes use. The note-off velocity can be edited only
    // while the 8x form of note-off is selected, because the 9x form always carries velocity 0.
    row("note velocities send nothing", [](U u) {
        u->Slider_NOnVel->setValue(3);
        QCOMPARE(u->spinBox_NOnVel->value(), 3);
        u->radioButton_NOT8->click();
        QVERIFY(u->spinBox_NOffVel->isEnabled());
        QVERIFY(u->Slider_NOffVel->isEnabled());
        QVERIFY(!u->radioButton_NOT9->isChecked());
        u->spinBox_NOffVel->setValue(4);
        QCOMPARE(u->Slider_NOffVel->value(), 4);
        u->radioButton_NOT9->click();
        QVERIFY(!u->spinBox_NOffVel->isEnabled());
    }, {});
}

void TestGeneralController::messages()
{
    QFETCH(Action, action);
    QFETCH(QList<QByteArray>, expected);
    // A new panel for each row keeps one row's settings out of the next. Building it must send
    // nothing, or the comparison below would see extra messages.
    GeneralController panel;
    // A QCOMPARE that fails inside the action leaves only the lambda, so the message comparison
    // still runs.
    action(panel.form());
    QCOMPARE(sent(), expected);
}

void TestGeneralController::pairedValues()
{
    GeneralController panel;
    Ui_GeneralController *u = panel.form();
    // Each pair sends one message, from either side.
    const QList<QPair<QSpinBox *, QSlider *>> pairs = {
            {u->spinBox_ASS1, u->Slider_ASS1},       {u->spinBox_ASS2, u->Slider_ASS2},
            {u->spinBox_ASS3, u->Slider_ASS3},       {u->spinBox_ASS4, u->Slider_ASS4},
            {u->spinBox_Bend, u->Slider_Bend},       {u->spinBox_Mod, u->Slider_Mod},
            {u->spinBox_After, u->Slider_After},     {u->spinBox_Damp, u->Slider_Damp},
            {u->spinBox_PolyAfter, u->Slider_PolyAfter},
            {u->spinBox_MasterVol, u->Slider_MasterVol},
            {u->spinBox_MasterPan, u->Slider_MasterPan},
            {u->spinBox_RevTime, u->Slider_RevTime}, {u->spinBox_ModRate, u->Slider_ModRate},
            {u->spinBox_ModDepth, u->Slider_ModDepth},
            {u->spinBox_FeedBack, u->Slider_FeedBack},
            {u->spinBox_SendToRev, u->Slider_SendToRev}};
    for (const auto &pair : pairs) {
        // The values 11 and 12 differ so that both steps are real changes. If the partner control
        // also sent when it was moved along, the count would be 4 instead of 2.
        pair.first->setValue(11);
        QCOMPARE(pair.second->value(), 11);
        pair.second->setValue(12);
        QCOMPARE(pair.first->value(), 12);
        QCOMPARE(sent().size(), 2);
    }
}

void TestGeneralController::construction()
{
    // Works on the shared instance, not on a panel of its own: showing the form twice must reuse
    // the same object.
    GeneralController *panel = GeneralController::instance();
    GeneralController::showForm();
    GeneralController::showForm();
    QCOMPARE(GeneralController::instance(), panel);
    QVERIFY(panel->isWindow());
    QCOMPARE(panel->windowTitle(), QStringLiteral("GeneralController"));
    QCOMPARE(panel->size(), QSize(1016, 473));
    QCOMPARE(panel->minimumWidth(), 1016);
    // Neither building nor showing the panel may change anything on the keyboard.
    QCOMPARE(sent(), QList<QByteArray>());

    Ui_GeneralController *u = panel->form();
    // For each box, the number of rows and the text shown at the start.
    const QList<QPair<QComboBox *, QPair<int, QString>>> boxes = {
            {u->comboBox_MIDICh, {16, "1"}},           {u->comboBox_MonoMode, {17, "Off"}},
            {u->comboBox_GSReset, {32, "17"}},         {u->comboBox_ProChange, {128, "001"}},
            {u->comboBox_PolyAfter, {128, "00 C -1"}}, {u->comboBox_RevType, {128, "00 Room 1"}},
            {u->comboBox_ChoType, {128, "00 Chorus 1"}}, {u->comboBox_Ass1, {120, "07 Volume"}},
            {u->comboBox_Ass2, {120, "0A Pan"}},       {u->comboBox_Ass3, {120, "49 Attack"}},
            {u->comboBox_Ass4, {120, "4A Brightness"}}, {u->comboBox_Ass5, {120, "10 GenCtrl1"}},
            {u->comboBox_RPN, {6, "00-00 Bend"}},      {u->comboBox_NRPN, {16, "01-20 Filter Cutoff"}}};
    for (const auto &box : boxes) {
        QCOMPARE(box.first->count(), box.second.first);
        QCOMPARE(box.first->currentText(), box.second.second);
    }
    // Entries hold the note in hex, the name padded to two characters, and the octave, which is
    // note / 12 - 1. Note 60 gives 4, note 1 gives -1, and note 127 is the G of octave 9.
    QCOMPARE(u->comboBox_PolyAfter->itemText(60), QStringLiteral("3C C  4"));
    QCOMPARE(u->comboBox_PolyAfter->itemText(1), QStringLiteral("01 C#-1"));
    QCOMPARE(u->comboBox_PolyAfter->itemText(127), QStringLiteral("7F G  9"));
    // The row equals the controller number, so the list ends at 119, just below the channel mode
    // messages that start at 120.
    QCOMPARE(u->comboBox_Ass1->itemText(119), QStringLiteral("77 reserved"));
    QCOMPARE(u->comboBox_Ass1->itemText(0x62), QStringLiteral("62 NRPN LSB"));
    // Programs are shown in decimal counting from 1, so row 127 reads "128" although the byte sent
    // is 7F. The effect types below are shown in hex counting from 0.
    QCOMPARE(u->comboBox_ProChange->itemText(127), QStringLiteral("128"));
    QCOMPARE(u->comboBox_RevType->itemText(16), QStringLiteral("10"));
    QCOMPARE(u->comboBox_ChoType->itemText(127), QStringLiteral("7F"));
    QCOMPARE(u->comboBox_GSReset->itemText(31), QStringLiteral("7F BroadCast"));
    QCOMPARE(u->textEdit_ASS5->toPlainText(), QStringLiteral("0"));

    // The form's named widgets, by class.
    QMap<QString, int> classes;
    const QStringList counted = {"QComboBox", "QSpinBox", "QSlider", "QPushButton", "QRadioButton",
                                 "QTextEdit", "QLineEdit", "QLabel", "QGroupBox"};
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        // Skips helpers that Qt names itself, such as the line edit inside a spin box, and the 128
        // piano keys, which onScreenKeyboard() checks.
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))
            || name.startsWith(QLatin1String("key")))
            continue;
        // This is the exact class name, so a subclass is not counted under its base.
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (counted.contains(cls))
            ++classes[cls];
    }
    QCOMPARE(classes.value("QComboBox"), 14);
    QCOMPARE(classes.value("QSpinBox"), 30);
    QCOMPARE(classes.value("QSlider"), 18);
    QCOMPARE(classes.value("QPushButton"), 20);
    QCOMPARE(classes.value("QRadioButton"), 5);
    QCOMPARE(classes.value("QLabel"), 42);
    QCOMPARE(classes.value("QGroupBox"), 9);
    QVERIFY(u->pushButton_LocalCtrl->isChecked());
    QVERIFY(u->radioButton_GMOFF->isChecked() && u->radioButton_NOT9->isChecked());
    QVERIFY(!u->spinBox_NOffVel->isEnabled() && !u->Slider_NOffVel->isEnabled());
    QCOMPARE(u->spinBox_NR_Num_LSB->value(), 32);
    QCOMPARE(u->Slider_Bend->minimum(), -8192);
    QCOMPARE(u->spinBox_MasterFTune->maximum(), 99);
    QCOMPARE(u->spinBox_MasterCTune->minimum(), -24);
    panel->hide();
}

void TestGeneralController::onScreenKeyboard()
{
    GeneralController panel;
    panel.show();
    // The window must be on screen before mouse events are sent to its keys.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QList<QPushButton *> keys = panel.form()->widget_key->findChildren<QPushButton *>();
    QCOMPARE(keys.size(), 128);
    int white = 0;
    for (int note = 0; note < 128; ++note) {
        QPushButton *k = key(panel, note);
        QVERIFY2(k, qPrintable(QString::number(note)));
        // Width tells the two kinds of key apart: white keys are 12 pixels wide, black ones 11.
        if (k->width() == 12)
            ++white;
    }
    // Ten full octaves hold 70 white keys, and notes 120 to 127 add C, D, E, F and G.
    QCOMPARE(white, 75);
    QCOMPARE(key(panel, 0)->geometry(), QRect(45, 5, 12, 70));
    // The last of 75 white keys stands 74 widths after the first: 45 + 888 = 933. QRect::right()
    // is the last pixel inside, so 933 + 12 - 1 gives the 944 checked below.
    QCOMPARE(key(panel, 127)->geometry(), QRect(45 + 12 * 74, 5, 12, 70));
    // A black key starts 7 pixels after the left edge of the white key before it. Note 1 follows
    // the key at 45, giving 52; note 6 follows F, the fourth white key, at 45 + 36 = 81, giving
    // 88.
    QCOMPARE(key(panel, 1)->geometry(), QRect(52, 5, 11, 42));
    QCOMPARE(key(panel, 3)->geometry(), QRect(64, 5, 11, 42));
    QCOMPARE(key(panel, 6)->geometry(), QRect(88, 5, 11, 42));
    QCOMPARE(key(panel, 13)->geometry(), QRect(136, 5, 11, 42));
    QCOMPARE(key(panel, 126)->width(), 11);
    QCOMPARE(key(panel, 127)->geometry().right(), 944);

    QPushButton *c4 = key(panel, 60);
    // The point lies within the 12 by 70 key and below the 42 pixels that the black keys reach
    // down.
    QTest::mouseClick(c4, Qt::LeftButton, {}, QPoint(6, 60));
    // 64 hex is the default velocity of 100. By default a release is sent as a note-on with
    // velocity 0.
    QCOMPARE(sent(), hexList({"90 3C 64", "90 3C 00"}));
    QVERIFY(!c4->isChecked());

    panel.form()->radioButton_NOT8->click();
    panel.form()->spinBox_NOffVel->setValue(64);
    QTest::mouseClick(c4, Qt::LeftButton, {}, QPoint(6, 60));
    // With the 8x form selected, the release has its own status byte and the chosen velocity, 64
    // or 40 hex.
    QCOMPARE(sent(), hexList({"90 3C 64", "80 3C 40"}));

    // Leaving the key with the button held: the note keeps sounding.
    SyntheticInput::press(c4, QPointF(6, 60));
    // Y 200 is far below the key's height of 70, so the release that follows happens outside it.
    // That release sends no note-off, and the key stays checked.
    SyntheticInput::move(c4, QPointF(6, 200));
    SyntheticInput::release(c4, QPointF(6, 200));
    QCOMPARE(sent(), hexList({"90 3C 64"}));
    QVERIFY(c4->isChecked());
}

void TestGeneralController::manualSender_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed"); // characters, then "\r" for Return, "\b" for Backspace
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QByteArray>>("expected");
    auto row = [](const char *name, const char *start, const char *typed, const char *text,
                  std::initializer_list<const char *> bytes) {
        QTest::newRow(name) << QString::fromLatin1(start) << QString::fromLatin1(typed)
                            << QString::fromLatin1(text) << hexList(bytes);
    };
    row("lower case completes a pair", "", "ab", "AB ", {});
    row("not a digit adds nothing", "", "g ", "", {});
    // Return rewrites the text before sending: the lone C becomes 0C, both in the box and in the
    // message.
    row("lone digit padded on return", "AB C", "\r", "AB 0C ", {"AB 0C"});
    row("six bytes unchanged", "F0 7E 7F 09 01 F7 ", "\r", "F0 7E 7F 09 01 F7 ",
        {"F0 7E 7F 09 01 F7"});
    row("return twice sends twice", "90 3C 64 ", "\r\r", "90 3C 64 ", {"90 3C 64", "90 3C 64"});
    // One Backspace at the end takes away the whole last byte with its space, not a single
    // character.
    row("backspace removes a group", "AB CD ", "\b", "AB ", {});
    row("backspace removes a lone digit", "AB C", "\b", "AB ", {});
    row("empty return sends nothing", "", "\r", "", {});
    // Such text cannot be typed, but setText() bypasses the cleanup, so the parser has to reject
    // it by itself.
    row("a group that is not hexadecimal sends nothing", "ZA ", "\r", "ZA ", {});
    // Digits without a separating space stay as they are. Only the first two form a byte here, and
    // the B is not sent.
    row("typed at the front, as the user left it", "1AB", "\r", "1AB", {"1A"});
}

void TestGeneralController::manualSender()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QList<QByteArray>, expected);
    GeneralController panel;
    QLineEdit *edit = panel.form()->lineEdit_MMSender;
    // setText() does not emit textEdited, so the start text enters unchanged, with the cursor at
    // its end.
    edit->setText(start);
    for (QChar c : typed) {
        if (c == QLatin1Char('\r'))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClick(edit, c.toLatin1());
    }
    QCOMPARE(edit->text(), text);
    QCOMPARE(sent(), expected);
}

void TestGeneralController::manualSenderRandomInput()
{
    GeneralController panel;
    QLineEdit *edit = panel.form()->lineEdit_MMSender;
    // The fixed seed repeats the same keystrokes on each run, so a failure can be reproduced.
    QRandomGenerator random(7);
    const QByteArray alphabet = "0123456789abcdefABCDEFgxz \t";
    for (int round = 0; round < 300; ++round) {
        const int choice = random.bounded(10);
        if (choice < 6) {
            QTest::keyClick(edit, alphabet.at(random.bounded(alphabet.size())));
        } else if (choice == 6) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else if (choice == 7) {
            // The upper bound is exclusive, so adding 1 lets the cursor also land after the last
            // character, and keeps the bound above zero when the box is empty.
            edit->setCursorPosition(random.bounded(edit->text().size() + 1));
            QTest::keyClick(edit, alphabet.at(random.bounded(alphabet.size())));
        } else if (choice == 8) {
            // A paste: the line edit takes the whole text, the cleanup sees its end.
            edit->insert(QString::fromLatin1(alphabet.mid(random.bounded(alphabet.size()), 3)));
            // insert() does not emit textEdited, so the signal is raised by hand to start the
            // cleanup a real paste would trigger.
            Q_EMIT edit->textEdited(edit->text());
        } else {
            QTest::keyClick(edit, Qt::Key_Return);
            bool ok = false;
            // The text is parsed after Return has had its chance to pad it. This checks that the
            // panel sends what its parser reads, while the fixed rows of manualSender_data() check
            // the parser's results.
            const QByteArray parsed = GeneralController::parseManualMessage(edit->text(), &ok);
            // Also covers the edits since the last Return: typing, deleting and pasting must not
            // have sent anything, or the list would hold more than the one message.
            const QList<QByteArray> messages = sent();
            if (ok && !parsed.isEmpty())
                QCOMPARE(messages, QList<QByteArray>() << parsed);
            else
                QCOMPARE(messages, QList<QByteArray>());
        }
    }
}

BRIMLET_TEST_MAIN(TestGeneralController)
#include "tst_generalcontroller.moc"
