/*
 * Checks the message service from both sides: how error codes become a type and a text, and how
 * boxes and questions behave when asked from the GUI thread or from a worker. Two table-driven
 * tests call the static conversions directly. The rest create a ModalAnswerer first, then make a
 * request and let the event loop run until its recorded texts or the answer can be compared. The
 * service is static state shared by all the tests, so initTestCase() enables it first and the test
 * that disables it turns it on again.
 */
#include "MessageDialog.h"
#include "ModalAnswerer.h"

#include <QtTest>

#include <optional>
#include "TestMain.h"

using namespace nuv::lodge::gui;
using nuv::lodge::comm::CommandErrorCode;
using nuv::lodge::file::AbstractFile;

// Counts the service's waitRequired() while a worker waits for an answer.
class WaitCounter : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public Q_SLOTS:
    void waited() { ++count; }
};

// Runs the call on a worker thread and keeps its answer.
class Worker
{
public:
    // The call must return something that converts to int. It runs once, on the new thread, so
    // whatever it captures by reference has to outlive this object.
    template<typename F>
    explicit Worker(F call)
        : m_thread(QThread::create([this, call] { m_answer = call(); }))
    {
        // Started here and not in the initializer list: m_answer is declared after m_thread, so
        // its -1 would otherwise be stored while the thread may already have written the answer.
        m_thread->start();
    }
    ~Worker()
    {
        // Blocks without running an event loop. A call that needs the GUI thread to answer must
        // therefore have finished before the worker goes out of scope.
        m_thread->wait();
        delete m_thread;
    }
    bool finished() const { return m_thread->isFinished(); }
    int answer() const { return m_answer; }

private:
    QThread *m_thread;
    // Written on the worker and read by the test, hence atomic. It stays -1 until the call has
    // returned, a value none of the expected answers has.
    QAtomicInt m_answer = -1;
};

class TestMessageDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MessageDialog::initialize();
        MessageDialog::setEnabled(true);
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("detail");
        // Type 0 goes with an empty text in texts_data(). Codes 5, 11 and 13 map to it as well,
        // and so does 99, which stands for a code the mapping does not list.
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("communication") << 1 << 1 << false;
        QTest::newRow("memory full") << 2 << 6 << false;
        QTest::newRow("format") << 3 << 4 << true;
        QTest::newRow("retries") << 4 << 1 << false;
        QTest::newRow("canceled") << 5 << 0 << false;
        QTest::newRow("read") << 6 << 2 << true;
        QTest::newRow("write") << 7 << 3 << true;
        QTest::newRow("piano") << 8 << 9 << false;
        QTest::newRow("phrase") << 9 << 10 << true;
        QTest::newRow("too large") << 10 << 8 << true;
        QTest::newRow("other file") << 11 << 0 << false;
        QTest::newRow("bulk disabled") << 12 << 11 << false;
        QTest::newRow("not executed") << 13 << 0 << false;
        QTest::newRow("unlisted") << 99 << 0 << false;
    }

    void outcomes()
    {
        QFETCH(int, code);
        // Starts as true so that the rows expecting false pass only if typeOf() really writes the
        // flag.
        bool detail = true;
        QTEST(int(MessageDialog::typeOf(CommandErrorCode::T(code), &detail)), "type");
        QTEST(detail, "detail");
    }

    void texts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        // A type that takes a detail puts it on a second line: 2 with "a.ZTN" gives "File Read
        // Error", a line break, then the name. With an empty detail the line break goes too, as
        // the next row checks. Types such as 6 or 11 drop the detail they are given.
        QTest::newRow("read with name") << 2 << "a.ZTN"
                                        << "File Read Error\na.ZTN";
        QTest::newRow("read, empty detail") << 2 << ""
                                            << "File Read Error";
        QTest::newRow("memory full ignores detail") << 6 << "x"
                                                    << "Memory Full";
        QTest::newRow("model name") << 7 << "b"
                                    << "Model Name Mismatch\nb";
        QTest::newRow("too large") << 8 << "c"
                                   << "File Too Large\nc";
        QTest::newRow("already running") << 5 << "d"
                                         << "Already Running";
        QTest::newRow("piano") << 9 << ""
                               << "Piano Data is Different";
        QTest::newRow("phrase") << 10 << "e"
                                << "Phrase Convert Error\ne";
        QTest::newRow("bulk") << 11 << "f"
                              << "Bulk Dump is Disabled";
        QTest::newRow("communication") << 1 << "g"
                                       << "Communication Error";
        QTest::newRow("none") << 0 << "h"
                              << "";
    }

    void texts()
    {
        QFETCH(int, type);
        QFETCH(QString, detail);
        QTEST(MessageDialog::errorText(MessageDialog::Type::E(type), detail), "text");
    }

    void requestFromWorkerThreadShownOnGuiThread()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        {
            // The inner scope joins the worker while this thread runs no events, so the test gets
            // past it only if request() returns without waiting for the box.
            Worker worker([] {
                MessageDialog::request(CommandErrorCode::FileReadError, QVariant("song.ZSQ"));
                return 0;
            });
        }
        // The event loop runs inside this check, which is what lets the box open and be answered
        // after the worker has ended.
        QTRY_COMPARE(answerer.texts.size(), 1);
        QCOMPARE(answerer.texts.at(0), QString("File Read Error\nsong.ZSQ"));
        QCOMPARE(answerer.titles.at(0), QString("Error"));
        QCOMPARE(answerer.threads.at(0), QThread::currentThread());
    }

    void fileErrorsShowTheirTexts()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        MessageDialog::request(AbstractFile::Error::ModelNameMismatch, QVariant("x.ZPF"));
        QTRY_COMPARE(answerer.texts.size(), 1);
        // Expected to show nothing: the final list holds the texts of the requests before and
        // after this one, and none for it.
        MessageDialog::request(AbstractFile::Error::MarkerMismatch, QVariant("y"));
        MessageDialog::request(AbstractFile::Error::FileTooLarge, QVariant("z"));
        QTRY_COMPARE(answerer.texts.size(), 2);
        QCOMPARE(answerer.texts, (QStringList {"Model Name Mismatch\nx.ZPF", "File Too Large\nz"}));
    }

    void oneCommunicationErrorBox()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        answerer.holdPolls = 3;
        MessageDialog::request(CommandErrorCode::CommunicationError, QVariant("ignored"));
        // Made before the event loop has run again, so both requests are pending together and must
        // end in a single box.
        MessageDialog::request(CommandErrorCode::RetryExhausted);
        QTRY_COMPARE(answerer.texts.size(), 1);
        // The size is already 1 when the first box appears. This wait gives a second one time to
        // show up before the list is compared.
        QTest::qWait(200);
        QCOMPARE(answerer.texts, QStringList {"Communication Error"});
    }

    // Asked, not waited in: the answer reaches its continuation from the main loop.
    void questions()
    {
        QObject context;
        {
            ModalAnswerer yes(QMessageBox::Yes);
            // Empty means not answered yet, which a plain bool could not tell from No.
            std::optional<bool> sent;
            MessageDialog::confirmPackageSend(&context, "P", [&](bool answer) { sent = answer; });
            // The call has returned and the continuation has not run: nothing is answered inside
            // the call itself.
            QVERIFY(!sent);
            QVERIFY(yes.answerShown());
            QCOMPARE(sent, std::optional<bool>(true));
            QCOMPARE(yes.texts.at(0), QString("Send Package \"P\",\nSure?"));
            QCOMPARE(yes.titles.at(0), QString("Confirmation"));
        }
        {
            // A close without a button is Cancel.
            ModalAnswerer closed(QMessageBox::Abort);
            std::optional<QMessageBox::StandardButton> save;
            MessageDialog::confirmModifiedPackageSave(
                    &context, [&](QMessageBox::StandardButton answer) { save = answer; });
            QVERIFY(closed.answerShown());
            QCOMPARE(save, std::optional<QMessageBox::StandardButton>(QMessageBox::Cancel));
            QCOMPARE(closed.texts.at(0), QString("Package Data has Changed.\nSave Changes?"));
        }
        // A question whose asker is gone answers nobody.
        {
            ModalAnswerer yes(QMessageBox::Yes);
            // Captured by reference and declared outside the asker's life, so a late answer would
            // be seen here.
            bool answered = false;
            auto *asker = new QObject;
            MessageDialog::confirmMidiOutCalibrate(asker, [&](bool) { answered = true; });
            delete asker;
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QVERIFY(!answered);
        }
    }

    void confirmCancelClosesOnSignal()
    {
        QTimer closer;
        closer.setSingleShot(true);
        std::optional<bool> cancel;
        // The signal is handed over before the timer starts, so it cannot fire unheard. Its firing
        // counts as an answer of false, not as silence.
        MessageDialog::confirmCancel(&closer, SIGNAL(timeout()), [&](bool yes) { cancel = yes; });
        closer.start(50);
        // Nobody answers: the question goes away when the signal fires.
        QTRY_VERIFY(cancel);
        QCOMPARE(*cancel, false);
    }

    // The GUI thread cannot wait for the answer without a loop of its own: it is asked
    // nothing and gets No.
    void replaceFromGuiThreadAsksNothing()
    {
        // Set to an answer other than the expected No, so that a box shown and answered would
        // change the result.
        ModalAnswerer answerer(QMessageBox::YesToAll);
        QCOMPARE(MessageDialog::confirmReplace("MELODY 3"), QMessageBox::No);
        QTest::qWait(100);
        QCOMPARE(answerer.texts, QStringList());
    }

    void replaceFromWorkerThreadWaits()
    {
        // NoToAll differs from the plain No given when nothing is asked, so getting it back proves
        // that the answer came through the box.
        ModalAnswerer answerer(QMessageBox::NoToAll);
        answerer.holdPolls = 2;
        WaitCounter counter;
        MessageDialog::setConnection(true, SIGNAL(waitRequired()), &counter, SLOT(waited()));
        Worker worker([] { return int(MessageDialog::confirmReplace("DRUM 1")); });
        // Polled with the event loop running, because the box opens on this thread while the
        // worker is blocked waiting for its answer.
        QTRY_VERIFY(worker.finished());
        QCOMPARE(worker.answer(), int(QMessageBox::NoToAll));
        QCOMPARE(answerer.texts.at(0), QString("Replace DRUM 1,\nSure?"));
        QCOMPARE(answerer.threads.at(0), QThread::currentThread());
        // Polled too, so that a signal still queued for this thread is counted.
        QTRY_VERIFY(counter.count > 0);
        MessageDialog::setConnection(false, SIGNAL(waitRequired()), &counter, SLOT(waited()));
    }

    void disabledService()
    {
        MessageDialog::setEnabled(false);
        ModalAnswerer answerer(QMessageBox::Yes);
        std::optional<QMessageBox::StandardButton> save;
        QObject context;
        MessageDialog::confirmModifiedPackageSave(
                &context, [&](QMessageBox::StandardButton answer) { save = answer; });
        // Compared with no event loop in between: a disabled service calls the continuation with
        // Cancel before the call returns, unlike the enabled one in questions().
        QCOMPARE(save, std::optional<QMessageBox::StandardButton>(QMessageBox::Cancel));
        MessageDialog::request(2, QVariant("dropped"));
        // A worker asking now is not left waiting for a box that never opens.
        Worker worker([] { return int(MessageDialog::confirmReplace("SONG 2")); });
        QTRY_VERIFY(worker.finished());
        QCOMPARE(worker.answer(), int(QMessageBox::No));
        // Time for a box to open after all. The answerer would have recorded its text, including
        // that of the dropped request.
        QTest::qWait(100);
        QVERIFY(answerer.texts.isEmpty());
        MessageDialog::setEnabled(true);
    }
};

// The classes with Q_OBJECT are defined in this source file, so their generated moc code is
// included at its end, after the definitions it needs.
BRIMLET_TEST_MAIN(TestMessageDialog)
#include "tst_messagedialog.moc"
