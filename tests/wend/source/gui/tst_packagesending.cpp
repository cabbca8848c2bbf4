/*
 * Runs package sending against a simulated keyboard, first through the sender alone and then
 * through the button with its dialogs. The tests write packages into a temporary folder, hand them
 * over, let a modal answerer click the question, and then compare signals, recorded messages and
 * what the simulated keyboard received. Keyboard, areas, communicator and message recorder are
 * shared by all tests, so each test starts from the state init() restores and ends with cleanup()
 * emptying the command queue. Much of the outcome arrives through the event loop, which is why
 * many checks wait instead of comparing at once.
 */
#include "DataCategory.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "ManualReplyClock.h"
#include "ModalAnswerer.h"
#include "PackageDataSendButton.h"
#include "PackageFile.h"
#include "FileCalls.h"
#include "PackageSender.h"
#include "SignalWait.h"
#include "SysExMessage.h"
#include "UserDataFixtures.h"
#include "WaitingNotifierWindow.h"
#include "Watchdog.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include "TestMain.h"

using namespace nuv;
using namespace nuv::lodge;
using comm::PackageSender;
using data::KeyboardInfo;
using gui::MessageDialog;
using gui::PackageDataSendButton;
namespace PS = lodge::sysex::PS;

class TestPackageSending : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // Deleted here and not with the members, so the communicator goes while the simulated keyboard
    // and its areas still exist.
    void cleanupTestCase() { delete m_communicator; }

    void senderResults();
    void phraseMemoryCheck_data();
    void phraseMemoryCheck();
    void buttonFollowsSelection();
    void sendsInOrderAndEndsTheBatchOnce();
    void firstFailureIsTheOnlyOneShown();
    void refusalsAskNothing();
    void refusedPackageSendsNothing_data();
    void refusedPackageSendsNothing();
    void packageLookedAtAndReadOffTheGuiThread();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Gives back the full path, so a call can stand directly inside a package's entry list.
    QString file(const QString &name, const QByteArray &image);
    // A package of the connected model with the given (category key, slot, file) entries.
    QString package(const QString &name, const QList<std::tuple<QString, int, QString>> &entries,
                    const QString &model = QStringLiteral("QJ-7T"));
    int count(sysex::Action action) const { return m_keyboard.receivedCount(action); }

    QTemporaryDir m_dir;
    test::KeyboardSimulator m_keyboard;
    test::SimulatedAreas m_areas;
    // Built from the keyboard and the areas, so it has to be declared after both.
    test::SimulatedBulkKeyboard m_bulk {m_keyboard, m_areas};
    comm::KeyboardCommunicator *m_communicator = nullptr;
    fixtures::MessageRecorder m_messages;
};

void TestPackageSending::initTestCase()
{
    m_communicator = fixtures::plugSimulatedKeyboard(m_keyboard, m_areas);
    QVERIFY(m_communicator);
    m_messages.install();
}

// Undoes what single tests change: the bulk switch, the small phrase memory of the failure test
// and the phrase that phraseMemoryCheck() puts in area 0. Qt runs this before each data row too,
// so no row sees the area of the row before it.
void TestPackageSending::init()
{
    m_areas.setBulkEnabled(true);
    m_areas.setAvailableSize(PS::PHRASEDIR, 100000);
    m_areas.removeArea(PS::PHRASEDIR, PS::User, 0);
    m_bulk.reset();
    m_keyboard.clearLog();
    m_messages.clear();
}

// Dialogs go off first, then waiting commands are dropped, and one more parameter request goes to
// the keyboard before the next test begins.
void TestPackageSending::cleanup()
{
    MessageDialog::setEnabled(false);
    m_communicator->commandQueue().clear();
    bool ok = false;
    m_communicator->receiveParameter(&ok, PS::SYSTEM, 0);
}

QString TestPackageSending::file(const QString &name, const QByteArray &image)
{
    const QString p = path(name);
    fixtures::writeFile(p, image);
    return p;
}

// Starts from the category list of the current keyboard, whatever the model name says, so a
// foreign name alone is enough to make a mismatch. A failed save returns a null string.
QString TestPackageSending::package(const QString &name,
                                    const QList<std::tuple<QString, int, QString>> &entries,
                                    const QString &model)
{
    file::PackageFile p = file::PackageFile::createInitialData(
            KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(), model);
    for (const auto &[key, slot, local] : entries)
        p.setLocalFileData(key, slot, local);
    const QString target = path(name);
    if (!p.save(target))
        return QString();
    return target;
}

void TestPackageSending::senderResults()
{
    PackageSender sender(m_communicator, nullptr);
    QCOMPARE(sender.send(path("missing.ZPK")), int(PackageSender::ReadError));
    QCOMPARE(sender.send(file("text.ZPK", "just text")), int(PackageSender::NotAPackage));
    const QString other = package("other.ZPK", {}, QStringLiteral("XX-1"));
    QCOMPARE(sender.checkPackageFile(other), int(PackageSender::ModelMismatch));
    // The package itself is readable here; only the null communicator stands in the way of the
    // send.
    PackageSender orphan(nullptr, nullptr);
    QCOMPARE(orphan.send(package("empty.ZPK", {})), int(PackageSender::NoCommunicator));
    // Only empty entries: nothing queued, nothing announced.
    QSignalSpy registered(&sender, SIGNAL(newCommandRegistered()));
    sender.skipCheck = true;
    QCOMPARE(sender.send(package("empty.ZPK", {})), int(PackageSender::Done));
    QCOMPARE(registered.size(), 0);
    QVERIFY(m_communicator->commandQueue().isEmpty(comm::CommandQueue::Heavy));
}

void TestPackageSending::phraseMemoryCheck_data()
{
    QTest::addColumn<int>("onKeyboard");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("result");
    // With 100 bytes to add, limit - 100 comes to exactly the limit and is refused, while limit -
    // 101 ends one byte below it and passes. In the last row slot 0 replaces the big phrase, so
    // 100 bytes remain; counting both would give limit + 100.
    const int limit = 1044572;
    // The package's phrase of 100 bytes goes to `slot`; area 0 holds `onKeyboard` bytes.
    QTest::newRow("reaches the limit") << limit - 100 << 1 << 2;
    QTest::newRow("one byte below") << limit - 101 << 1 << 0;
    QTest::newRow("replaced phrase not counted") << limit << 0 << 0;
}

void TestPackageSending::phraseMemoryCheck()
{
    QFETCH(int, onKeyboard);
    QFETCH(int, slot);
    QFETCH(int, result);
    // Put on the keyboard before the check, because the result depends on what the user areas
    // already hold.
    m_areas.setArea(PS::PHRASEDIR, PS::User, 0, {QStringLiteral("Big"), unsigned(onKeyboard), {}});
    const QString phrase = file("p.ZPH", fixtures::phraseImage(100));
    PackageSender sender(m_communicator, nullptr);
    QCOMPARE(sender.checkPackageFile(package("p.ZPK", {{"PHRASE", slot, phrase}})), result);
}

void TestPackageSending::buttonFollowsSelection()
{
    PackageDataSendButton button;
    button.fileSelected({path("a.ZPK")});
    QVERIFY(button.isEnabled());
    // A package is sent one at a time: a second file in the selection disables the button and also
    // clears the path kept from the single choice.
    button.fileSelected({path("a.ZPK"), path("b.ZPK")});
    QVERIFY(!button.isEnabled());
    QVERIFY(button.packageFilePath().isEmpty());
    // The chosen file deleted before the click: a read error without a name.
    button.fileSelected({path("gone.ZPK")});
    button.click();
    // Waited for, since the read error may arrive after click() has returned.
    QTRY_COMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileReadError});
    QVERIFY(m_messages.details.first().isNull());
}

void TestPackageSending::sendsInOrderAndEndsTheBatchOnce()
{
    // Each file has its own fill byte, so data landing in the wrong area would show in the
    // comparison at the end.
    const QString phrase = file("ph.ZPH", fixtures::phraseImage(3000, 'h'));
    const QString song = file("so.ZSQ", fixtures::zarnImage<file::ZarnSongDataFile>(3000, 's'));
    const QString arpeggio
            = file("ar.ZAR", fixtures::zarnImage<file::ZarnArpeggioDataFile>(3000, 'a'));
    // The first 40 bytes of a 60 byte phrase image: a file that exists and can be packed but has a
    // broken format.
    const QString cut = file("cut.ZPH", fixtures::phraseImage(60).left(40));
    // Listed with the song first, while the checks below expect arpeggio, phrase, song. The order
    // of sending therefore does not follow the order in which entries were added.
    const QString zpk = package("order.ZPK", {{"SONG", 1, song},
                                              {"PHRASE", 2, phrase},
                                              {"PHRASE", 3, cut},
                                              {"ARPEGGIO", 0, arpeggio}});
    PackageDataSendButton button;
    button.communicator = m_communicator;
    // The spies are attached before beginSend(), or early signals would be missed.
    QSignalSpy started(&button, SIGNAL(commandStarted(QVariant)));
    QSignalSpy finished(&button, SIGNAL(commandFinished(QVariant)));
    QSignalSpy registered(&button, SIGNAL(newCommandRegistered()));
    MessageDialog::setEnabled(true);
    ModalAnswerer answerer(QMessageBox::Yes);
    button.beginSend(zpk);
    // Asked, not waited in: answered as the user's click would.
    QVERIFY(answerer.answerShown());
    QCOMPARE(answerer.texts.filter(QStringLiteral("\"order.ZPK\"")).size(), 1);
    // Four entries give three commands: the cut phrase is left out and the rest of the batch still
    // goes.
    QTRY_COMPARE(registered.size(), 3);
    // The refused slot is reported by its file name.
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileFormatError});
    QCOMPARE(m_messages.details.first().toString(), QStringLiteral("cut.ZPH"));
    QVERIFY(test::waitForSignal(finished, 15000, 3));
    // The text carries the file name without its folder, and the keyboard's own numbering: slot 0
    // reads as 100.
    QCOMPARE(started.at(0).first().toString(), QStringLiteral("Sending \"ar.ZAR\" to Arpeggio 100"));
    QVERIFY(started.at(1).first().toString().startsWith(QStringLiteral("Sending \"ph.ZPH\" to Phrase")));
    QVERIFY(started.at(2).first().toString().startsWith(QStringLiteral("Sending \"so.ZSQ\" to Song")));
    bool ok = false;
    m_communicator->receiveParameter(&ok, PS::SYSTEM, 0);
    // One EBS for the three files together, not one for each, and no RJC because nothing failed.
    QCOMPARE(count(sysex::EBS), 1);
    QCOMPARE(count(sysex::RJC), 0);
    // The area holds just the 3000 data bytes.
    QCOMPARE(m_areas.area(PS::PHRASEDIR, PS::User, 2).data, QByteArray(3000, 'h'));
}

void TestPackageSending::firstFailureIsTheOnlyOneShown()
{
    QList<std::tuple<QString, int, QString>> entries;
    // Sizes are 60, 5000 and 60 bytes. With 1000 bytes available only the middle one is too large,
    // so the failure comes in the middle of a running batch.
    for (int i = 0; i < 3; ++i)
        entries.append({"PHRASE", i, file(QStringLiteral("f%1.ZPH").arg(i),
                                        fixtures::phraseImage(i == 1 ? 5000 : 60))});
    const QString zpk = package("fail.ZPK", entries);
    m_areas.setAvailableSize(PS::PHRASEDIR, 1000);
    PackageDataSendButton button;
    button.communicator = m_communicator;
    QSignalSpy finished(&button, SIGNAL(commandFinished(QVariant)));
    QSignalSpy cancels(&button, SIGNAL(cancelRequested()));
    MessageDialog::setEnabled(true);
    ModalAnswerer answerer(QMessageBox::Yes);
    button.beginSend(zpk);
    QVERIFY(answerer.answerShown());
    // All three commands report an end, even after the failure, so waiting for three does not run
    // into the time limit.
    QVERIFY(test::waitForSignal(finished, 15000, 3));
    bool ok = false;
    m_communicator->receiveParameter(&ok, PS::SYSTEM, 0);
    // However many commands end after the failure, there is one cancel request, one message and
    // one RJC.
    QCOMPARE(cancels.size(), 1);
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::MemoryFull});
    QCOMPARE(count(sysex::RJC), 1);
}

void TestPackageSending::refusalsAskNothing()
{
    const QString zpk = package("r.ZPK", {{"PHRASE", 0, file("r.ZPH", fixtures::phraseImage(60))}});
    PackageDataSendButton button;
    button.communicator = m_communicator;
    // Lives through all the blocks below, so the zero at the end covers every refusal. Each block
    // has its own answerer, whose texts belong to that block only.
    QSignalSpy registered(&button, SIGNAL(newCommandRegistered()));
    MessageDialog::setEnabled(true);
    {
        m_areas.setBulkEnabled(false);
        ModalAnswerer answerer(QMessageBox::Yes);
        button.beginSend(zpk);
        // That no question comes cannot be waited for as a condition, so a fixed time is given for
        // one to appear.
        QTest::qWait(100);
        QVERIFY(!answerer.texts.join(' ').contains(QStringLiteral("Sure?")));
        QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::BulkDumpDisabled});
        // Set back here, as the later blocks have to get past this refusal to reach their own.
        m_areas.setBulkEnabled(true);
    }
    {
        ModalAnswerer answerer(QMessageBox::No);
        button.beginSend(zpk);
        QVERIFY(answerer.answerShown());
        QCOMPARE(answerer.texts.size(), 1);
    }
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        button.beginSend(package("o.ZPK", {}, QStringLiteral("XX-1")));
        QVERIFY(answerer.answerShown());
        // Only the last type is compared because the list still holds BulkDumpDisabled from the
        // first block. That entry also gives last() something to read while waiting.
        QTRY_COMPARE(m_messages.types.last(), int(MessageDialog::Type::ModelNameMismatch));
    }
    {
        // Behind a long command the session check is not executed: the button gives up
        // and says the keyboard is busy, not that it is lost. The command's time stands
        // still until the send has returned, or the watchdog moves it on.
        test::ManualReplyClock commandTime;
        m_communicator->registerWaitCommand(2500, comm::CommandQueue::Normal);
        // Started, it has read its start on that time. The event loop is left alone: the
        // box of the refusal before waits for the answerer of the send.
        for (QDeadlineTimer hang(30000); commandTime.reads() == 0 && !hang.hasExpired();)
            QThread::msleep(1);
        // Tells a command that has started from a loop that ended on its 30 second limit.
        QVERIFY(commandTime.reads() > 0);
        // If beginSend() waits for the command, this moves the time on so that the test fails
        // instead of hanging.
        test::Watchdog held([&commandTime] { commandTime.advance(2500); });
        ModalAnswerer answerer(QMessageBox::Yes);
        m_messages.clear();
        button.beginSend(zpk);
        QVERIFY2(!held.fired(), "the send waited for the command before it");
        held.stop();
        // Compared without waiting: by the time beginSend() returns the refusal is recorded and no
        // question has been asked.
        QCOMPARE(answerer.texts, QStringList());
        QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::KeyboardBusy});
        // Lets the wait command end, so the next block starts with an idle keyboard.
        commandTime.advance(2500);
        QTRY_VERIFY_WITH_TIMEOUT(!m_communicator->isBusy(), 30000);
    }
    {
        // Work queued while the question is up keeps the size reads after Yes from
        // running: the send is refused in words too, and nothing is sent.
        ModalAnswerer answerer(QMessageBox::Yes);
        // Holds the answer back, so the timer below gets to queue its command while the question
        // is still open.
        answerer.holdPolls = 2;
        QTimer::singleShot(0, m_communicator, [this] {
            m_communicator->registerWaitCommand(1200, comm::CommandQueue::Normal);
        });
        m_messages.clear();
        // Cleared so that the SBS and HBS counts below cover this send alone.
        m_keyboard.clearLog();
        button.beginSend(zpk);
        QTRY_VERIFY(answerer.texts.join(' ').contains(QStringLiteral("Sure?")));
        QTRY_COMPARE(m_messages.types, QList<int> {MessageDialog::Type::KeyboardBusy});
        QTRY_VERIFY_WITH_TIMEOUT(!m_communicator->isBusy(), 30000);
        QCOMPARE(count(sysex::SBS) + count(sysex::HBS), 0);
    }
    QCOMPARE(registered.size(), 0);
}

void TestPackageSending::refusedPackageSendsNothing_data()
{
    QTest::addColumn<bool>("sharedData");
    QTest::newRow("entries sharing their data") << true;
    QTest::newRow("members past the bound in all") << false;
}

// The send button's format error names the package, and none of its phrases goes out.
void TestPackageSending::refusedPackageSendsNothing()
{
    QFETCH(bool, sharedData);
    const QString zpk = path("refused.ZPK");
    // Checked first, because a package that was not written would be refused for another reason.
    QVERIFY(fixtures::writeRefusedPackage(zpk, sharedData));
    PackageDataSendButton button;
    button.communicator = m_communicator;
    QSignalSpy registered(&button, SIGNAL(newCommandRegistered()));
    MessageDialog::setEnabled(true);
    ModalAnswerer answerer(QMessageBox::Yes);
    button.beginSend(zpk);
    QVERIFY(answerer.answerShown());
    QTRY_COMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileFormatError});
    // Here the detail is the package's name; when a single entry is refused, as in
    // sendsInOrderAndEndsTheBatchOnce(), it is the entry's name.
    QCOMPARE(m_messages.details.first().toString(), QStringLiteral("refused.ZPK"));
    QCOMPARE(registered.size(), 0);
    QVERIFY(m_communicator->commandQueue().isEmpty(comm::CommandQueue::Heavy));
    // The same file given to the sender directly: its NotAPackage is what the button shows as a
    // format error.
    PackageSender sender(m_communicator, nullptr);
    QCOMPARE(sender.checkPackageFile(zpk), int(PackageSender::NotAPackage));
}

// The package's folder on a share gone silent: the look at the chosen file and the read
// after Yes make no call there from the GUI thread; a look that answers after another file
// was chosen is dropped, neither asked about nor refused.
void TestPackageSending::packageLookedAtAndReadOffTheGuiThread()
{
    using namespace nuv::test::fileCalls;
    QVERIFY(QDir().mkpath(path("share")));
    // Both files are written before the share is watched and silenced, since the fixtures write
    // from the GUI thread themselves.
    const QString phrase = file("share/s.ZPH", fixtures::phraseImage(60));
    const QString zpk = package("share/s.ZPK", {{"PHRASE", 0, phrase}});
    QVERIFY(!zpk.isEmpty());
    PackageDataSendButton button;
    button.communicator = m_communicator;
    QSignalSpy registered(&button, SIGNAL(newCommandRegistered()));
    MessageDialog::setEnabled(true);
    ModalAnswerer answerer(QMessageBox::Yes);
    Watched share(path("share"));
    share.silence();

    button.fileSelected({zpk});
    button.click();
    QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
    QVERIFY(button.isReading());
    // Another choice meanwhile: what the look brings stands for nothing.
    button.fileSelected({path("other.ZPK")});
    // Reading ends with the new choice, although the old look is still held on the share.
    QVERIFY(!button.isReading());
    share.answer();
    // The old look has to be gone before the share falls silent again, or held() below could count
    // it instead of the new read.
    QTRY_COMPARE_WITH_TIMEOUT(share.held(), 0, 30000);

    // Only opening and reading are held now. The look can answer and bring up the question, while
    // the read after Yes gets stuck.
    share.silence(Open | Read);
    button.fileSelected({zpk});
    button.click();
    // Asked once the look has answered; Yes. (A box an earlier test left may be answered too.)
    const auto asked = [&answerer] {
        return answerer.texts.filter(QStringLiteral("\"s.ZPK\"")).size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(asked(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
    QVERIFY(button.isReading());
    // Nothing may be registered while the package is still unread; the one command follows when
    // the share answers.
    QCOMPARE(registered.size(), 0);
    share.answer();
    QTRY_COMPARE_WITH_TIMEOUT(registered.size(), 1, 30000);
    // One question: the dropped look asked none.
    QCOMPARE(asked(), 1);
    QCOMPARE(m_messages.types, QList<int>());
    // Covers both rounds, the dropped look and the full send; on failure the log shows which calls
    // were made.
    QVERIFY2(share.guiThreadCalls() == 0, qPrintable(share.guiThreadLog()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_communicator->isBusy(), 30000);
}

BRIMLET_TEST_MAIN(TestPackageSending)
#include "tst_packagesending.moc"
