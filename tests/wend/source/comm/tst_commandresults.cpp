/*
 * Checks the records that commands hand over inside a QVariant: the fixed numbers of the outcome
 * codes, the values a fresh record starts with, the names under which the types are registered,
 * and whether a filled record arrives equal after a trip between threads. For that trip an emitter
 * living on a worker thread sends the record to a receiver on the test's own thread. The types
 * must be known to Qt's meta-type system for this to work, so the name checks and the trips belong
 * together.
 */
#include "CommandResults.h"
#include "IprExecuteCommandResult.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::comm;
using namespace nuv::lodge::sysex;

namespace {

// Emits a record from a worker thread, as a command's finished(QVariant) does.
class Emitter : public QObject
{
    Q_OBJECT
public:
    QVariant payload;
public Q_SLOTS:
    void fire() { Q_EMIT finished(payload); }
Q_SIGNALS:
    void finished(QVariant result);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    QVariant got;
    QThread *thread = nullptr;
public Q_SLOTS:
    void take(QVariant v)
    {
        got = v;
        thread = QThread::currentThread();
    }
};

} // namespace

class TestCommandResults : public QObject
{
    Q_OBJECT

private:
    // The receiver stays on the calling thread while the emitter is moved to the worker, so the
    // automatic connection queues the call at the moment of emission. T has to be a registered
    // meta-type and, for the callers' comparison, needs an equality operator.
    template<typename T>
    T roundTripThroughQueuedSignal(const T &record)
    {
        QThread worker;
        Emitter emitter;
        emitter.payload = QVariant::fromValue(record);
        emitter.moveToThread(&worker);
        Receiver receiver;
        connect(&emitter, SIGNAL(finished(QVariant)), &receiver, SLOT(take(QVariant)));
        worker.start();
        // A direct call would run fire() on the test thread and prove nothing about queuing. The
        // posted call waits for the worker's event loop, even if that loop has not begun yet.
        QMetaObject::invokeMethod(&emitter, "fire", Qt::QueuedConnection);
        // On failure these macros execute a bare return, which a function returning T cannot
        // contain, hence the lambda. A timeout leaves just the lambda, so the worker below is
        // still stopped.
        [&] { QTRY_VERIFY(receiver.got.isValid()); }();
        worker.quit();
        // The thread must have ended before the locals go: destroying a running QThread aborts the
        // program, and the emitter belongs to that thread.
        worker.wait();
        [&] { QCOMPARE(receiver.thread, QThread::currentThread()); }();
        return qvariant_cast<T>(receiver.got);
    }

private Q_SLOTS:
    void outcomeValuesAreFixed()
    {
        QCOMPARE(int(CommandErrorCode::NoError), 0);
        QCOMPARE(int(CommandErrorCode::RetryExhausted), 4);
        QCOMPARE(int(CommandErrorCode::PianoDataDifferent), 8);
        QCOMPARE(int(CommandErrorCode::BulkDumpDisabled), 12);
        QCOMPARE(int(CommandErrorCode::NotExecuted), 13);
        QCOMPARE(sizeof(CommandErrorCode::T), sizeof(qint32));
    }

    // NotExecuted is 13 while success is 0, so a record nobody filled in cannot pass for a
    // successful one.
    void defaultsTellUnfilledRecordsApart()
    {
        QCOMPARE(BulkSendCommandResult().errorCode, CommandErrorCode::NotExecuted);
        QCOMPARE(BulkSendCommandResult().category, PS::NO_CATEGORY);
        QCOMPARE(BulkSendCommandResult().memType, PS::NoMemType);
        QCOMPARE(CategoryMemoryCommandResult().errorCode, CommandErrorCode::NotExecuted);
        QCOMPARE(CategoryMemoryCommandResult().category, PS::NO_CATEGORY);
        QCOMPARE(FileCopyCommandResult().errorCode, CommandErrorCode::NotExecuted);
        QCOMPARE(BulkSendCommandInfo().category, PS::NO_CATEGORY);

        const BulkReceiveCommandResult failed;
        QVERIFY(!failed.succeeded);
        QCOMPARE(failed.category, PS::NO_CATEGORY);
        QCOMPARE(failed.memType, PS::NoMemType);
        QCOMPARE(failed.number, 0u);
        QVERIFY(failed.data.isEmpty() && failed.name.isEmpty() && failed.appendixList.isEmpty());
    }

    void registeredUnderQualifiedNames_data()
    {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("name");
        QTest::newRow("AreaData") << qMetaTypeId<AreaData>() << "nuv::lodge::comm::AreaData";
        QTest::newRow("CategoryMemoryCommandInfo") << qMetaTypeId<CategoryMemoryCommandInfo>()
                                                   << "nuv::lodge::comm::CategoryMemoryCommandInfo";
        QTest::newRow("CategoryMemoryCommandResult")
                << qMetaTypeId<CategoryMemoryCommandResult>()
                << "nuv::lodge::comm::CategoryMemoryCommandResult";
        QTest::newRow("BulkSendCommandInfo")
                << qMetaTypeId<BulkSendCommandInfo>() << "nuv::lodge::comm::BulkSendCommandInfo";
        QTest::newRow("BulkSendCommandResult") << qMetaTypeId<BulkSendCommandResult>()
                                               << "nuv::lodge::comm::BulkSendCommandResult";
        QTest::newRow("BulkReceiveCommandResult") << qMetaTypeId<BulkReceiveCommandResult>()
                                                  << "nuv::lodge::comm::BulkReceiveCommandResult";
        QTest::newRow("FileCopyCommandResult") << qMetaTypeId<FileCopyCommandResult>()
                                               << "nuv::lodge::comm::FileCopyCommandResult";
        QTest::newRow("PhraseConvertCommandResult")
                << qMetaTypeId<PhraseConvertCommandResult>()
                << "nuv::lodge::comm::PhraseConvertCommandResult";
        // This type is an alias of QVector<uint>, so its id leads back to the vector's name
        // instead of a qualified one. The alias still has to be found by its own name, which the
        // next test checks.
        QTest::newRow("IprExecuteCommandResult")
                << nuv::velk::comm::registerIprExecuteCommandResult() << "QVector<uint>";
    }

    void registeredUnderQualifiedNames()
    {
        QFETCH(int, typeId);
        QFETCH(QString, name);
        QCOMPARE(QString(QMetaType::typeName(typeId)), name);
        QCOMPARE(QMetaType::type(name.toLatin1()), typeId);
    }

    void iprResultAliasIsKnownByItsName()
    {
        const int id = nuv::velk::comm::registerIprExecuteCommandResult();
        QCOMPARE(QMetaType::type("nuv::velk::comm::IprExecuteCommandResult"), id);
    }

    void receiveResultSurvivesQueuedSignal()
    {
        BulkReceiveCommandResult r;
        r.succeeded = true;
        r.category = PS::TONE;
        r.memType = PS::User;
        r.number = 130;
        // The length is given because the third byte is zero: without it the array would end after
        // two bytes and the 0x7f would be lost.
        r.data = QByteArray("\x01\x02\x00\x7f", 4);
        r.name = QStringLiteral("Bright Pad");
        r.errorCode = CommandErrorCode::NoError;
        r.appendixList << BulkDumpData {PS::DRUM, PS::User, 3, QByteArray(200, '\x55')};
        QCOMPARE(roundTripThroughQueuedSignal(r), r);
    }

    void areaDataSurvivesQueuedSignal()
    {
        AreaData a;
        a.errorCode = CommandErrorCode::NoError;
        a.category = PS::PATCH;
        a.number = 7;
        a.exists = true;
        a.name = QStringLiteral("Stage 7");
        a.size = 4096;
        QCOMPARE(roundTripThroughQueuedSignal(a), a);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestCommandResults)
#include "tst_commandresults.moc"
