/*
 * Runs PreferenceDialog against virtual MIDI endpoints and an ini file in a temporary folder, so
 * no real device or user setting takes part. A test stores values in the user ini, builds the
 * dialog, waits until its OK button is enabled, changes or keeps the choices and presses a button.
 * The outcome is then read from three sides: the ini file, the device handler's state and the
 * bytes that reached each virtual destination. The handler and the current settings object are
 * shared by the whole run, so the set-up and clean-up steps put them back to a known state around
 * each test.
 */
#include "../../../../wend/source/etc/Settings.h"
#include "FileCalls.h"
#include "KeyboardSimulator.h"

#include "DeviceHandler.h"
#include "KeyboardCommunicatorVelk.h"
#include "PreferenceDialog.h"
#include "PsDataContainer.h"
#include "Settings.h"
#include "VirtualMidiService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <mutex>
#include "TestMain.h"

using nuv::lodge::midi::DeviceHandler;
using nuv::platform::MidiEndpointRef;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::Settings;
using nuv::velk::gui::PreferenceDialog;

namespace {

QStringList g_log;
// The handler that was installed before recordLog; it still gets each message and is put back at
// the end of the run.
QtMessageHandler g_previous = nullptr;

void recordLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log << message;
    if (g_previous)
        g_previous(type, context, message);
}

// What each destination has been sent, by destination name.
struct Received
{
    // Held wherever messages is touched: the destinations' callbacks fill it while a test may be
    // reading or clearing it.
    std::mutex mutex;
    QMap<QString, QList<QByteArray>> messages;
    // Returns a copy made under the lock, and an empty list for a name that has received nothing.
    QList<QByteArray> of(const QString &name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.value(name);
    }
};

} // namespace

class TestPreferenceDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The settings object that was current before the run. It has to be current again before
    // m_settings, which owns the test's own, is destroyed.
    Settings *m_before = nullptr;
    std::unique_ptr<Settings> m_settings;
    // The endpoints that cleanup has to remove. A test that removes them itself must also empty
    // this list, or they would be removed twice.
    QList<MidiEndpointRef> m_endpoints;
    Received m_received;

    nuv::platform::VirtualMidiService *service() { return nuv::test::virtualMidiService(); }
    DeviceHandler *handler() { return PsDataContainer::keyComm()->deviceHandler(); }
    // User values go to this file, beside the dev.ini that the Settings object is given.
    QString userIni() const { return m_dir.filePath("dev.user.ini"); }

    // What the dialog has saved is written on the settings' writer.
    static void finishWrites() { nuv::lodge::etc::Settings::get()->finishWrites(); }
    // Replaces the whole user file: clear drops the keys that are not in values, so an empty map
    // leaves an empty file. Pending saves are finished first, or one could land on top of the new
    // content.
    void storeUser(const QMap<QString, QString> &values)
    {
        finishWrites();
        QSettings user(userIni(), QSettings::IniFormat);
        user.clear();
        for (auto it = values.begin(); it != values.end(); ++it)
            user.setValue(it.key(), it.value());
        user.sync();
    }
    // Waits for pending saves, then reads the file itself and not the settings in memory. A
    // missing key gives an empty string.
    QString storedUser(const QString &key)
    {
        finishWrites();
        return QSettings(userIni(), QSettings::IniFormat).value(key).toString();
    }
    void addDestination(const QString &name)
    {
        // The name is captured by value because the callback runs long after this function has
        // returned.
        m_endpoints << service()->createDestination(name, [this, name](const QByteArray &message) {
            std::lock_guard<std::mutex> lock(m_received.mutex);
            m_received.messages[name] << message;
        });
    }
    static QPushButton *button(PreferenceDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog.findChild<QDialogButtonBox *>("buttonBox")->button(which);
    }
    static void press(PreferenceDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        button(dialog, which)->click();
    }
    // The settings read and shown, OK there to be pressed.
    static bool shown(PreferenceDialog &dialog)
    {
        // Keeps the event loop running while it waits, as the dialog needs it to take in what was
        // read. After 30 seconds it gives up and returns false.
        return QTest::qWaitFor([&] { return button(dialog, QDialogButtonBox::Ok)->isEnabled(); },
                               30000);
    }
    // A message sent through the handler reaches this destination.
    void verifyOutput(const QString &name)
    {
        const QByteArray probe = QByteArray::fromHex("f04110f7");
        handler()->send(probe);
        service()->flush();
        // Compares the full list, so it also fails if opening the devices sent this destination
        // anything of its own. A failure here returns from this helper only; the calling test goes
        // on.
        QCOMPARE(m_received.of(name), QList<QByteArray> { probe });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        g_previous = qInstallMessageHandler(recordLog);
        service();
        // The communicator's own search at creation finds nothing to open.
        PsDataContainer::keyComm();
        // An empty main ini, so that the values under test come from the user file alone.
        QFile ini(m_dir.filePath("dev.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        m_before = Settings::s_current;
        m_settings = std::make_unique<Settings>(m_dir.filePath("dev.ini"), true);
        Settings::s_current = m_settings.get();
    }
    void cleanupTestCase()
    {
        // Saves still under way belong to the temporary folder and must end before it is deleted
        // with the test object.
        finishWrites();
        Settings::s_current = m_before;
        qInstallMessageHandler(g_previous);
    }
    void init()
    {
        // The creation order gives the rows the tests expect: inputs 0 "Port A", 1 "port a", 2 and
        // 3 "Twin"; outputs 0 "Out A", 1 "out a". The names that differ only in case, and the
        // equal pair, are there to test the matching.
        m_endpoints << service()->createSource("Port A") << service()->createSource("port a")
                    << service()->createSource("Twin") << service()->createSource("Twin");
        addDestination("Out A");
        addDestination("out a");
        handler()->close();
        g_log.clear();
        std::lock_guard<std::mutex> lock(m_received.mutex);
        m_received.messages.clear();
    }
    void cleanup()
    {
        handler()->close();
        // The handler outlives the test, so thru left on by one data row would echo in the next.
        handler()->setMidiThru(false);
        for (MidiEndpointRef ref : m_endpoints)
            service()->removeEndpoint(ref);
        m_endpoints.clear();
    }

    void storedNamesSelect_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("inRow");
        QTest::addColumn<int>("outRow");
        QTest::newRow("exact") << "Port A" << "Out A" << 0 << 0;
        QTest::newRow("case tells apart") << "port a" << "out a" << 1 << 1;
        QTest::newRow("first of a twin") << "Twin" << "out a" << 2 << 1;
        // "Port" is only the start of a name and "OUT A" differs in case: neither is an exact
        // match, so both boxes fall back to row 0.
        QTest::newRow("unknown is entry 0") << "Port" << "OUT A" << 0 << 0;
        QTest::newRow("none stored") << "" << "" << 0 << 0;
    }
    void storedNamesSelect()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(int, inRow);
        QFETCH(int, outRow);
        storeUser({ { "MidiInDevice", in }, { "MidiOutDevice", out } });
        PreferenceDialog dialog(nullptr);
        QVERIFY(shown(dialog));
        auto *inBox = dialog.findChild<QComboBox *>("midiInDevice");
        auto *outBox = dialog.findChild<QComboBox *>("midiOutDevice");
        // Both twins have an entry of their own, and there is no extra entry for "no device".
        QCOMPARE(inBox->count(), 4);
        QCOMPARE(inBox->itemText(1), QString("port a"));
        QCOMPARE(outBox->count(), 2);
        QCOMPARE(inBox->currentIndex(), inRow);
        QCOMPARE(outBox->currentIndex(), outRow);
        QCOMPARE(dialog.windowTitle(), QString("Preference"));
    }

    void okSavesAndOpens_data()
    {
        QTest::addColumn<QString>("thru");
        QTest::addColumn<QString>("logSent");
        QTest::addColumn<bool>("thruShown");
        QTest::addColumn<bool>("logShown");
        // Only "1" switches a choice on. The text "true" shows an unticked box, and OK then writes
        // it back as "0".
        QTest::newRow("true is not on") << "true" << "1" << false << true;
        QTest::newRow("on") << "1" << "0" << true << false;
        QTest::newRow("none") << "" << "" << false << false;
    }
    void okSavesAndOpens()
    {
        QFETCH(QString, thru);
        QFETCH(QString, logSent);
        QFETCH(bool, thruShown);
        QFETCH(bool, logShown);
        storeUser({ { "MidiInDevice", "port a" }, { "MidiOutDevice", "out a" },
                    { "MidiThru", thru }, { "LogSentMidiMessages", logSent } });
        PreferenceDialog dialog(nullptr);
        QVERIFY(shown(dialog));
        QCOMPARE(dialog.findChild<QCheckBox *>("midiThru")->isChecked(), thruShown);
        QCOMPARE(dialog.findChild<QCheckBox *>("logSentMidiMessage")->isChecked(), logShown);
        dialog.show();
        // Unchanged choices are written again, all four.
        storeUser({});
        press(dialog, QDialogButtonBox::Ok);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedUser("MidiInDevice"), QString("port a"));
        QCOMPARE(storedUser("MidiOutDevice"), QString("out a"));
        QCOMPARE(storedUser("MidiThru"), QString(thruShown ? "1" : "0"));
        QCOMPARE(storedUser("LogSentMidiMessages"), QString(logShown ? "1" : "0"));

        QVERIFY(handler()->isOpen());
        // Index 1 is "port a". Index 0 would mean that the name was matched without regard to
        // case.
        QCOMPARE(handler()->inDevice()->info().index(), 1u);
        verifyOutput("out a");
        // Thru echoes what the input hands on, only when switched on.
        const QByteArray note = QByteArray::fromHex("903c40");
        // Emits the input's signal by hand in place of a played note. Events are processed and the
        // service flushed before the check, so that an echo has had its chance to arrive.
        Q_EMIT handler()->inDevice()->midiThru(note);
        QCoreApplication::processEvents();
        service()->flush();
        // Looks for the note among the messages, since the probe from verifyOutput is already in
        // the list.
        QCOMPARE(m_received.of("out a").contains(note), thruShown);
    }

    void cancelKeepsEverything()
    {
        storeUser({ { "MidiInDevice", "Twin" }, { "MidiThru", "1" } });
        PreferenceDialog dialog(nullptr);
        QVERIFY(shown(dialog));
        dialog.show();
        // Both choices now differ from the stored ones (row 2 to row 0, on to off), so a Cancel
        // that saved anything would show in the file.
        dialog.findChild<QComboBox *>("midiInDevice")->setCurrentIndex(0);
        dialog.findChild<QCheckBox *>("midiThru")->setChecked(false);
        press(dialog, QDialogButtonBox::Cancel);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(storedUser("MidiInDevice"), QString("Twin"));
        QCOMPARE(storedUser("MidiThru"), QString("1"));
        QVERIFY(!handler()->isOpen());
        // What construction reloaded stays loaded.
        QCOMPARE(Settings::s_current->m_values.value("MidiThru").toString(), QString("1"));
    }

    // Opened again while its last choices are still on their way to a slow disk, the
    // dialog shows those choices, not the file's older ones.
    void reopenedShowsChoicesStillBeingWritten()
    {
        storeUser({ { "MidiInDevice", "Port A" }, { "MidiThru", "0" } });
        nuv::lodge::etc::Settings::setSyncHook([] { QThread::msleep(300); });
        // Takes the delay away even when a failed check leaves the test early; otherwise later
        // tests would run with the slow disk.
        const auto quickDisk = qScopeGuard([] { nuv::lodge::etc::Settings::setSyncHook({}); });
        {
            PreferenceDialog dialog(nullptr);
            QVERIFY(shown(dialog));
            dialog.show();
            dialog.findChild<QComboBox *>("midiInDevice")->setCurrentIndex(2);
            dialog.findChild<QCheckBox *>("midiThru")->setChecked(true);
            press(dialog, QDialogButtonBox::Ok);
        }
        PreferenceDialog again(nullptr);
        QVERIFY(shown(again));
        // Row 2 is the "Twin" just chosen. The older file content, "Port A", would give row 0.
        QCOMPARE(again.findChild<QComboBox *>("midiInDevice")->currentIndex(), 2);
        QVERIFY(again.findChild<QCheckBox *>("midiThru")->isChecked());
        QCOMPARE(storedUser("MidiThru"), QString("1"));
    }

    // The settings' files are read off the GUI thread: on a disk gone silent the dialog
    // waits, its choices and OK disabled under the wait cursor, and shows them once the
    // disk answers. A save asked meanwhile is what it shows: the files are read again
    // after its writes.
    void readsOffTheGuiThread_data()
    {
        QTest::addColumn<bool>("savedMeanwhile");
        QTest::newRow("as stored") << false;
        QTest::newRow("saved meanwhile") << true;
    }
    void readsOffTheGuiThread()
    {
        QFETCH(bool, savedMeanwhile);
        storeUser({ { "MidiInDevice", "port a" }, { "MidiThru", "1" } });
        // Watching starts after storeUser, whose own file access on the GUI thread would otherwise
        // be counted, or held once the disk is silent.
        nuv::test::fileCalls::Watched disk(m_dir.path());
        disk.silence();
        PreferenceDialog dialog(nullptr);
        dialog.show();
        QVERIFY2(disk.guiThreadCalls() == 0, qPrintable(disk.guiThreadLog()));
        // Goes on only when a file call is being held, so the waiting state below is checked
        // during a read that has really begun.
        QTRY_VERIFY_WITH_TIMEOUT(disk.held() > 0, 30000);
        auto *inBox = dialog.findChild<QComboBox *>("midiInDevice");
        QVERIFY(dialog.isWaiting());
        QVERIFY(!button(dialog, QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!inBox->isEnabled());
        QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
        // The save comes after the first read has started. With "port a" and "1" in the file
        // before and "Twin" and "0" after, the row shown (1 or 2) and the tick tell which content
        // the dialog took.
        if (savedMeanwhile) {
            Settings::s_current->m_values.insert("MidiInDevice", "Twin");
            Settings::s_current->m_values.insert("MidiThru", "0");
            Settings::s_current->save();
        }
        disk.answer();
        QVERIFY(shown(dialog));
        QVERIFY(inBox->isEnabled());
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(inBox->currentIndex(), savedMeanwhile ? 2 : 1);
        QCOMPARE(dialog.findChild<QCheckBox *>("midiThru")->isChecked(), !savedMeanwhile);
        QVERIFY2(disk.guiThreadCalls() == 0, qPrintable(disk.guiThreadLog()));
        press(dialog, QDialogButtonBox::Cancel);
    }

    void vanishedEndpointOpensNothing()
    {
        storeUser({ { "MidiInDevice", "Twin" }, { "MidiThru", "1" } });
        PreferenceDialog dialog(nullptr);
        QVERIFY(shown(dialog));
        dialog.show();
        // The endpoints go away while the dialog still lists them, so OK asks for an input that no
        // longer exists.
        for (MidiEndpointRef ref : m_endpoints)
            service()->removeEndpoint(ref);
        m_endpoints.clear();
        handler()->reloadDeviceInfoList();
        press(dialog, QDialogButtonBox::Ok);
        QVERIFY(!handler()->isOpen());
        // The failed open is reported exactly once; init emptied the log before this test began.
        QCOMPARE(g_log.filter("MIDI Device Open Error").size(), 1);
        QCOMPARE(storedUser("MidiInDevice"), QString("Twin"));
        // Thru was still switched on: a later open carries it.
        init();
        // The init call has brought the endpoints back and emptied the received messages, but
        // leaves thru as OK set it. The note can therefore be compared as the only message.
        QVERIFY(handler()->open("Port A", "Out A"));
        const QByteArray note = QByteArray::fromHex("903c40");
        Q_EMIT handler()->inDevice()->midiThru(note);
        QCoreApplication::processEvents();
        service()->flush();
        QCOMPARE(m_received.of("Out A"), QList<QByteArray> { note });
    }
};

BRIMLET_TEST_MAIN(TestPreferenceDialog)
#include "tst_preferencedialog.moc"
