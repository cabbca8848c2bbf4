/*
 * Checks two gates that a bulk send passes: whether a file image may be sent to a given keyboard
 * model, and whether the user agrees to replace an occupied area. The first is driven by a data
 * table and run on both the bytes in memory and the same bytes on disk. The second runs the
 * checker on a worker thread while the main thread handles events, with a ModalAnswerer standing
 * in for the user. The keyboard information and message dialogs set up at the start serve the
 * whole run.
 */
#include "CommandResults.h"
#include "DataCategory.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "ModalAnswerer.h"
#include "SendDataChecker.h"
#include "UserDataFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include "TestMain.h"

using namespace nuv::lodge;
using file::AbstractFile;
using gui::DataReplaceUserConfirmChecker;
using gui::SendDataChecker;
namespace PS = sysex::PS;

class TestSendCheckers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        data::KeyboardInfo::keyboardInfoList();
        data::KeyboardInfo::sm_nowKeyboard = data::qorv517Info();
        gui::MessageDialog::initialize();
        gui::MessageDialog::setEnabled(true);
    }

    void preSendCheck_data();
    void preSendCheck();
    void unreadableFileGivesTheLoadersError();
    void rememberedAnswers_data();
    void rememberedAnswers();
    void plainAnswersAskAgain();
    void emptyVariantAsksNothing();

private:
    // Runs the question on a worker, as the bulk send does.
    bool ask(DataReplaceUserConfirmChecker &checker, unsigned area);
};

void TestSendCheckers::preSendCheck_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("error");
    // The size limit is pinned from both sides: the argument 8226 is accepted, and 8227 gives
    // error 5.
    const QByteArray limit = fixtures::phraseImage(8226);
    QByteArray oldVersion = limit;
    // Writing to the copy detaches it, so limit stays valid for the rows below. One changed byte
    // is enough for error 3.
    oldVersion[16] = char(oldVersion[16] + 1);
    QTest::newRow("at the limit") << limit << "QJ-7T" << 0;
    QTest::newRow("one byte more") << fixtures::phraseImage(8227) << "QJ-7T" << 5;
    QTest::newRow("padded model name") << limit << "  QJ-7T  " << 0;
    QTest::newRow("failed own check") << oldVersion << "QJ-7T" << 3;
    QTest::newRow("cut short") << limit.left(100) << "QJ-7T" << 3;
    QTest::newRow("song file") << fixtures::zarnImage<file::ZarnSongDataFile>(10) << "QJ-7T" << 3;
    // The image is the one accepted above, so error 4 can come only from the model name.
    QTest::newRow("unknown model") << limit << "NOPE" << 4;
}

void TestSendCheckers::preSendCheck()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, model);
    QFETCH(int, error);
    // Starting from NoError would let the rows expecting 0 pass even if execute never wrote its
    // result.
    AbstractFile::Error::E got = AbstractFile::Error::MarkerMismatch;
    const file::AbstractFilePtr parsed
            = SendDataChecker::execute(data::phraseDataCategory(), model, image, &got);
    QCOMPARE(int(got), error);
    QCOMPARE(parsed.isNull(), error != 0);
    // The path form agrees.
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ZPH");
    QVERIFY(fixtures::writeFile(path, image));
    got = AbstractFile::Error::MarkerMismatch;
    // The argument's type picks the overload: a QString is a path to load, a QByteArray is the
    // image itself.
    QCOMPARE(SendDataChecker::execute(data::phraseDataCategory(), model, path, &got).isNull(),
             error != 0);
    QCOMPARE(int(got), error);
}

void TestSendCheckers::unreadableFileGivesTheLoadersError()
{
    AbstractFile::Error::E got = AbstractFile::Error::NoError;
    QVERIFY(SendDataChecker::execute(data::phraseDataCategory(), "QJ-7T",
                                     QStringLiteral("/nonexistent/x.ZPH"), &got)
                    .isNull());
    QCOMPARE(got, AbstractFile::Error::ReadError);
}

bool TestSendCheckers::ask(DataReplaceUserConfirmChecker &checker, unsigned area)
{
    comm::BulkSendCommandResult info;
    info.category = PS::PHRASEDIR;
    info.memType = PS::User;
    info.number = area;
    // The checker is captured by reference, which holds because this function does not return
    // before the worker has finished.
    std::future<bool> answer = std::async(std::launch::async, [&checker, info] {
        return checker.execute(QVariant::fromValue(info));
    });
    // The question is shown on the main thread while the worker waits for its answer, so calling
    // get() straight away would block both for good.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer.get();
}

void TestSendCheckers::rememberedAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("result");
    QTest::newRow("yes to all") << int(QMessageBox::YesToAll) << true;
    QTest::newRow("no to all") << int(QMessageBox::NoToAll) << false;
}

void TestSendCheckers::rememberedAnswers()
{
    QFETCH(int, button);
    QFETCH(bool, result);
    DataReplaceUserConfirmChecker checker(nullptr);
    QSignalSpy waits(&checker, SIGNAL(waitRequired()));
    {
        ModalAnswerer answerer {QMessageBox::StandardButton(button)};
        // Keeps the question open for a while, giving waitRequired time to be emitted for the
        // check further down.
        answerer.holdPolls = 3;
        QCOMPARE(ask(checker, 4), result);
        QCOMPARE(answerer.texts, QStringList {"Replace Phrase Area 004,\nSure?"});
        QVERIFY(answerer.threads.first() == qApp->thread());
        // Remembered: the next occupied area is answered without a question.
        QCOMPARE(ask(checker, 9), result);
        QCOMPARE(answerer.texts.size(), 1);
    }
    // The question keeps the keyboard's session alive while it is open.
    QVERIFY(waits.size() > 0);
    // Area 9 was just answered from memory; now it asks again, and Yes wins even in the row that
    // remembered a no.
    checker.clearLastSelected();
    ModalAnswerer again(QMessageBox::Yes);
    QCOMPARE(ask(checker, 9), true);
    QCOMPARE(again.texts.size(), 1);
}

void TestSendCheckers::plainAnswersAskAgain()
{
    DataReplaceUserConfirmChecker checker(nullptr);
    ModalAnswerer answerer(QMessageBox::No);
    QCOMPARE(ask(checker, 1), false);
    QCOMPARE(ask(checker, 1), false);
    // Two questions for the same area show that a plain No is not remembered.
    QCOMPARE(answerer.texts.size(), 2);
    // Closing the box without a choice counts as its default, No.
    ModalAnswerer closer(QMessageBox::Cancel);
    QCOMPARE(ask(checker, 2), false);
}

void TestSendCheckers::emptyVariantAsksNothing()
{
    DataReplaceUserConfirmChecker checker(nullptr);
    ModalAnswerer answerer(QMessageBox::Yes);
    // No events are handled while get() blocks here, so this ends only because execute returns
    // without needing the main thread.
    std::future<bool> answer
            = std::async(std::launch::async, [&checker] { return checker.execute(QVariant()); });
    QCOMPARE(answer.get(), false);
    // Lets a question queued for the main thread appear before the count is taken.
    QTest::qWait(60);
    QCOMPARE(answerer.texts.size(), 0);
}

BRIMLET_TEST_MAIN(TestSendCheckers)
#include "tst_sendcheckers.moc"
