/*
 * Runs phrase conversions through one KeyboardCommunicator with no keyboard connected, then checks
 * what the caller is told and which files are left. A test writes small MIDI files into the "midi"
 * folder of a fresh temporary directory, queues them with drop() and lets the event loop run until
 * ConvertReceiver holds the expected number of results. Listing the "phrase" folder then shows
 * whether a failure left anything behind. The communicator is shared by the tests, so each waits
 * for its own results before it ends.
 */
#include "DataCategory.h"
#include "FileSizeLimit.h"
#include "KeyboardCommunicator.h"
#include "KeyboardSimulator.h"
#include "PhraseConvertCommand.h"
#include "PhraseConverterParameter.h"
#include "PhraseFixtures.h"
#include "Phraseconv.h"
#include "ZarnFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <utility>

#include "TestMain.h"
#include "TransferAskers.h"

using namespace nuv;
using namespace nuv::lodge::comm;
using nuv::lodge::etc::PhraseConverterParameter;
using nuv::test::readPhraseBody;
using nuv::test::SmfTrack;
using nuv::test::smfFile;

namespace nuv::lodge::comm {
// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the result type. The test library frees the returned array.
char *toString(const PhraseConvertCommandResult &r)
{
    return QTest::toString(QStringLiteral("{%1, %2}").arg(int(r.errorCode)).arg(r.fileName));
}
} // namespace nuv::lodge::comm

namespace {

class ConvertReceiver : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void startedSlot(QVariant v) { started.append(v.toString()); }
    void finishedSlot(QVariant v) { finished.append(v.value<PhraseConvertCommandResult>()); }
    void progressSlot(int done, int total)
    {
        // Steps on another scale are dropped, so the list can be read as percentages from 0 to
        // 100.
        if (total == 100)
            progress.append(done);
    }

public:
    TransferAsker asker(bool all = true) { return test::askerOf(*this, owner, all); }
    lodge::etc::Owner owner;
    QStringList started;
    QList<PhraseConvertCommandResult> finished;
    QList<int> progress;
};

QByteArray oneNote(int format = 0)
{
    SmfTrack t;
    t.on(0, 60).off(96, 60).end();
    return smfFile(format, 96, {t});
}

void write(const QString &path, const QByteArray &bytes)
{
    // The file is closed when f goes out of scope, so the bytes are written out before a
    // conversion is queued.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList filesIn(const QString &folder)
{
    // Sorting by name fixes the order the comparisons rely on: "song(2).ZPH" comes before
    // "song.ZPH" because "(" sorts before ".".
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestPhraseConvertCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::virtualMidiService();
        // The categories are made on the GUI thread, as the main window does.
        lodge::data::phraseDataCategory();
        Phraseconv_settracestream(nullptr);
        m_communicator = KeyboardCommunicator::instance();
        QVERIFY(m_communicator);
        QVERIFY(!m_communicator->isConnected());
    }
    void init()
    {
        // Replacing the pointer deletes the former QTemporaryDir with its files, so names taken in
        // one test are free again in the next.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir("midi"));
        QVERIFY(QDir(m_dir->path()).mkdir("phrase"));
    }
    void cleanupTestCase() { delete m_communicator; }

    void savesPhraseFileWithoutKeyboard();
    void takesTheFirstFreeName();
    void conversionErrors_data();
    void conversionErrors();
    void failedSaveLeavesNoFile();
    void failureCancelsTheRestOfTheDrop();

private:
    QString midi(const QString &name) const { return m_dir->filePath("midi/" + name); }
    QString phrase(const QString &name) const { return m_dir->filePath("phrase/" + name); }
    // Queues one conversion per MIDI file, as the phrase list does for a drop.
    void drop(ConvertReceiver &receiver, const QStringList &midiNames,
              const PhraseConverterParameter &parameter = PhraseConverterParameter())
    {
        // Each target is a wished name, "song.mid" giving "song.ZPH"; the saved file gets a number
        // when that name is taken.
        QList<std::pair<QString, QString>> files;
        for (const QString &name : midiNames)
            files.append({midi(name), phrase(QFileInfo(name).completeBaseName() + ".ZPH")});
        // The whole list goes in one call, which makes the files members of one drop: a failed
        // member cancels those after it.
        m_communicator->registerPhraseConvertCommands(files, parameter, receiver.asker());
    }

    KeyboardCommunicator *m_communicator = nullptr;
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestPhraseConvertCommand::savesPhraseFileWithoutKeyboard()
{
    write(midi("song.mid"), oneNote());
    ConvertReceiver receiver;
    QSignalSpy heavy(m_communicator, SIGNAL(newHeavyCommandRegistered()));
    drop(receiver, {"song.mid"});
    // Read straight after drop(), before the event loop runs, so the signal has to be emitted
    // within the call.
    QCOMPARE(heavy.size(), 1);
    QTRY_COMPARE(receiver.finished.size(), 1);
    // A success carries an empty file name; a failure names the file concerned.
    QCOMPARE(receiver.finished.first(), (PhraseConvertCommandResult {CommandErrorCode::NoError, {}}));
    QCOMPARE(receiver.started, QStringList {midi("song.mid")});
    QCOMPARE(receiver.progress.first(), 0);
    QCOMPARE(receiver.progress.last(), 100);
    // Equal neighbours pass: progress may stand still but not go back.
    QVERIFY(std::is_sorted(receiver.progress.begin(), receiver.progress.end()));

    QCOMPARE(filesIn(m_dir->filePath("phrase")), QStringList {"song.ZPH"});
    lodge::file::ZarnPhraseDataFile file;
    QCOMPARE(file.loadFromFile(phrase("song.ZPH")), lodge::file::AbstractFile::Error::NoError);
    QCOMPARE(QFileInfo(phrase("song.ZPH")).size(), file.headerSize() + file.body().size());
    const nuv::test::PhraseBody body = readPhraseBody(file.body());
    QCOMPARE(body.error, QString());
    // The note starts at 0 and lasts 96 ticks. The end record stands at 384, four times that
    // length, not where the note stops.
    QCOMPARE(body.records, (QStringList {"0:N60,100,96", "384:E"}));
    // The temporary output is gone.
    QCOMPARE(filesIn(m_dir->filePath("midi")), QStringList {"song.mid"});
}

void TestPhraseConvertCommand::takesTheFirstFreeName()
{
    write(midi("song.mid"), oneNote());
    // With the plain name and "(2)" both taken, the search must go on to "(3)"; there is no "(1)".
    write(phrase("song.ZPH"), "taken");
    write(phrase("song(2).ZPH"), "taken");
    ConvertReceiver receiver;
    drop(receiver, {"song.mid"});
    QTRY_COMPARE(receiver.finished.size(), 1);
    QCOMPARE(receiver.finished.first().errorCode, CommandErrorCode::NoError);
    QCOMPARE(filesIn(m_dir->filePath("phrase")),
             (QStringList {"song(2).ZPH", "song(3).ZPH", "song.ZPH"}));
    QFile kept(phrase("song.ZPH"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("taken"));
}

void TestPhraseConvertCommand::conversionErrors_data()
{
    QTest::addColumn<QByteArray>("smf");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("code");
    QTest::newRow("format 2") << oneNote(2) << 0 << int(CommandErrorCode::FileFormatError);
    QTest::newRow("empty channel") << oneNote() << 4 << int(CommandErrorCode::PhraseConvertError);
    // The null array tells the test to write no file at all, so the conversion meets a path that
    // does not exist.
    QTest::newRow("missing file") << QByteArray() << 0 << int(CommandErrorCode::FileReadError);
    SmfTrack many;
    // The events in the loop hold two data bytes and no status byte. They rely on the running
    // status of this first controller message, so it has to come before them.
    many.cc(0, 7, 1);
    for (int i = 0; i < 2000; ++i)
        many.event(0, {7, 1});
    many.end();
    QTest::newRow("too large") << smfFile(0, 96, {many}) << 0
                               << int(CommandErrorCode::FileTooLarge);
}

void TestPhraseConvertCommand::conversionErrors()
{
    QFETCH(QByteArray, smf);
    QFETCH(int, channel);
    QFETCH(int, code);
    if (!smf.isNull())
        write(midi("in.mid"), smf);
    PhraseConverterParameter parameter;
    parameter.channel = channel;
    ConvertReceiver receiver;
    drop(receiver, {"in.mid"}, parameter);
    QTRY_COMPARE(receiver.finished.size(), 1);
    // A conversion error names the MIDI file, without its folder; a failed save names the phrase
    // file instead.
    QCOMPARE(receiver.finished.first(),
             (PhraseConvertCommandResult {CommandErrorCode::T(code), "in.mid"}));
    QCOMPARE(filesIn(m_dir->filePath("phrase")), QStringList());
}

void TestPhraseConvertCommand::failedSaveLeavesNoFile()
{
    write(midi("song.mid"), oneNote());
    ConvertReceiver receiver;

    // A folder that cannot take the file.
    m_communicator->registerPhraseConvertCommands(
            {{midi("song.mid"), m_dir->filePath("gone/song.ZPH")}}, {}, receiver.asker(false));
    QTRY_COMPARE(receiver.finished.size(), 1);
    QCOMPARE(receiver.finished.first(),
             (PhraseConvertCommandResult {CommandErrorCode::FileWriteError, "song.ZPH"}));

    // The name is reserved, then the file cannot be written whole, as on a full disk:
    // files may grow only to the size of the phrase body.
    {
        // The limit has to hold while the command writes, so the wait is inside this block. The
        // results are compared after it, when the limit is gone.
        const test::FileSizeLimit limit(64);
        QVERIFY(limit.isSet());
        drop(receiver, {"song.mid"});
        (void)QTest::qWaitFor([&receiver] { return receiver.finished.size() == 2; }, 5000);
    }
    // The outcome of the wait above is discarded, so a time-out shows up here.
    QCOMPARE(receiver.finished.size(), 2);
    QCOMPARE(receiver.finished.last(),
             (PhraseConvertCommandResult {CommandErrorCode::FileWriteError, "song.ZPH"}));
    // The reserved name must be given back too, or an empty "song.ZPH" would remain.
    QCOMPARE(filesIn(m_dir->filePath("phrase")), QStringList());
}

void TestPhraseConvertCommand::failureCancelsTheRestOfTheDrop()
{
    write(midi("a.mid"), oneNote(2));
    write(midi("b.mid"), oneNote());
    write(midi("c.mid"), oneNote());
    ConvertReceiver receiver;
    // A slow GUI thread: the first member has failed before the drop queues the next one.
    std::atomic_bool failed {false};
    // Without a context object the lambda runs directly in the thread that emits the signal, even
    // while the GUI thread is blocked below. That is why the flag is atomic.
    const QMetaObject::Connection failure = connect(
            m_communicator, &BaseKeyboardCommunicator::cancelRequestedFromCommand,
            [&failed] { failed = true; });
    bool failedBeforeNext = false;
    bool held = false;
    const QMetaObject::Connection hold = connect(
            m_communicator, &BaseKeyboardCommunicator::newHeavyCommandRegistered, this, [&] {
                // The first signal alone is held; later ones return at once, so the rest of the
                // drop is queued without delay.
                if (std::exchange(held, true))
                    return;
                QElapsedTimer waited;
                waited.start();
                // Plain sleeping keeps the event loop from running, as on a GUI thread that is
                // really busy. Ten seconds bound the wait if no failure comes.
                while (!failed && waited.elapsed() < 10000)
                    QThread::msleep(2);
                failedBeforeNext = failed;
            });
    drop(receiver, {"a.mid", "b.mid", "c.mid"});
    // Both lambdas refer to locals of this test, so they are disconnected before the first check
    // that could return early.
    disconnect(hold);
    disconnect(failure);
    QVERIFY(failedBeforeNext);
    QTRY_COMPARE(receiver.finished.size(), 3);
    // b.mid and c.mid are valid files, so the cancel is what stops them. Each still reports a
    // result, in the order of the drop.
    QCOMPARE(receiver.finished,
             (QList<PhraseConvertCommandResult> {{CommandErrorCode::FileFormatError, "a.mid"},
                                                 {CommandErrorCode::Canceled, "b.mid"},
                                                 {CommandErrorCode::Canceled, "c.mid"}}));
    QCOMPARE(filesIn(m_dir->filePath("phrase")), QStringList());

    // Later drops convert again.
    drop(receiver, {"b.mid"});
    // The cancel must not stick to the communicator: b.mid, cancelled a moment ago, now converts.
    QTRY_COMPARE(receiver.finished.size(), 4);
    QCOMPARE(receiver.finished.last().errorCode, CommandErrorCode::NoError);
}

BRIMLET_TEST_GUILESS_MAIN(TestPhraseConvertCommand)
#include "tst_phraseconvertcommand.moc"
