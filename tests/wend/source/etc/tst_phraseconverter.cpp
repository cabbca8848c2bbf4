/*
 * Drives the phrase converter from MIDI images built in memory: a parameter record is copied into
 * the engine's global Phraseconv_settings, execute() turns an input file into an output file, and
 * readPhraseBody() parses that output for comparison. Some tests look at or spoil the global
 * settings directly, which works because they run one after the other. The last test runs two
 * conversions in two threads and uses Recorder to show that they take turns on that shared state.
 */
#include "PhraseConverter.h"
#include "PhraseFixtures.h"
#include "Phraseconv.h"

#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include "TestMain.h"

using nuv::lodge::etc::PhraseConverter;
using nuv::lodge::etc::PhraseConverterParameter;
using nuv::lodge::etc::PhraseConvertEvents;
using nuv::test::readPhraseBody;
using nuv::test::SmfTrack;
using nuv::test::smfFile;

namespace {

// Hands back its argument whether or not the file could be opened, so a failure here shows only in
// the caller's later checks on the conversion.
QByteArray write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return bytes;
}

// A file that cannot be opened reads the same as an empty one. Two missing files would therefore
// compare equal, so the thread test checks both execute() results before it compares the outputs.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records which thread's conversion reported what, in the order of the reports.
class Recorder : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void progress(int done, int)
    {
        // The slot is connected directly and so runs inside the converting thread. Two threads may
        // append, and the lock keeps the list intact.
        QMutexLocker lock(&mutex);
        reports.append({QThread::currentThread(), done});
    }

public:
    // Guards reports while the worker threads run. The test reads the list without it, but only
    // after waiting for both threads.
    QMutex mutex;
    QList<QPair<QThread *, int>> reports;
};

} // namespace

class TestPhraseConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Phraseconv_settracestream(nullptr);
    }

    // A blocked event shows up in the engine as a pass flag of 0, every other flag being 1. Event
    // number 2 + n stands for controller n, so 2 + 7 blocks controller 7 and 103 blocks controller
    // 101.
    void recordReachesTheEngine()
    {
        PhraseConverterParameter p;
        p.channel = 3;
        // Start(7) and End(5) are numbers cast to the enums; the converter turns both into kind 0,
        // as the checks below show.
        p.start = PhraseConverterParameter::Start(7);
        p.fromMeasure = 4;
        p.end = PhraseConverterParameter::End(5);
        p.toMeasure = 6;
        p.blockingEvents = {PhraseConvertEvents::Note, PhraseConvertEvents::E(2 + 7),
                            PhraseConvertEvents::E(103)};
        Phraseconv_initialize();
        PhraseConverter::assignPhraseConveterParameter(&p);
        const Phraseconv_Settings &s = Phraseconv_settings;
        QCOMPARE(s.channel, 3);
        QCOMPARE(s.startKind, 0);
        QCOMPARE(s.endKind, 0);
        QCOMPARE(s.fromMeasure, 4);
        QCOMPARE(s.toMeasure, 6);
        QCOMPARE(s.notePass, 0);
        QCOMPARE(s.pitchBendPass, 1);
        for (int c = 0; c < Phraseconv_ControllerCount; ++c)
            QCOMPARE(s.controllerPass[c], c == 7 || c == 101 ? 0 : 1);

        // Assigned on top of the first set, with no Phraseconv_initialize() in between: notePass
        // must return from 0 to 1, so flags left by the earlier set have to be overwritten and not
        // merely added to.
        p.start = PhraseConverterParameter::SelectedMeasureStart;
        p.end = PhraseConverterParameter::SelectedMeasureEnd;
        p.blockingEvents = {PhraseConvertEvents::PitchBend};
        PhraseConverter::assignPhraseConveterParameter(&p);
        QCOMPARE(s.startKind, 3);
        QCOMPARE(s.endKind, 2);
        QCOMPARE(s.notePass, 1);
        QCOMPARE(s.pitchBendPass, 0);
        p.end = PhraseConverterParameter::LastEvent;
        PhraseConverter::assignPhraseConveterParameter(&p);
        QCOMPARE(s.endKind, 1);
    }

    void executeConvertsAndReports()
    {
        SmfTrack first;
        // The explicit length of 10 covers the two unprintable bytes. Each becomes one "_", and
        // two blanks then fill the name up to twelve.
        first.name(QByteArray("Caf\xe9\x01 tune", 10)).end();
        SmfTrack second;
        second.cc(0, 7, 90).on(0, 60).off(96, 60).end();
        // The file name holds a character outside ASCII, so the path must survive its conversion
        // on the way to the engine.
        const QString in = m_dir.filePath("caf\xc3\xa9.mid");
        write(in, smfFile(1, 96, {first, second}));
        const QString out = m_dir.filePath("out.dat");

        PhraseConverter converter(nullptr);
        QSignalSpy progress(&converter, &PhraseConverter::progress);
        // Settings of an earlier conversion do not leak in.
        Phraseconv_settings.channel = 9;
        PhraseConverterParameter p;
        QCOMPARE(converter.execute(&p, in, out), 0);
        QVERIFY(progress.size() > 5);
        QCOMPARE(progress.first(), (QVariantList {0, 100}));
        QCOMPARE(progress.last(), (QVariantList {100, 100}));
        // Characters the keyboard cannot show become "_"; the name stays twelve long.
        QCOMPARE(readPhraseBody(readAll(out)).name, QByteArray("Caf__ tune  "));

        // Notes blocked: only the control change is left.
        p.blockingEvents = {PhraseConvertEvents::Note};
        QCOMPARE(converter.execute(&p, in, out), 0);
        // The end record sits at 384 = 4 x 96, four times the 96 given to smfFile(), although the
        // last event of the track comes earlier.
        QCOMPARE(readPhraseBody(readAll(out)).records, (QStringList {"0:C7=90", "384:E"}));
        // With controller 7 blocked as well, nothing of the track is left to write and the result
        // is 2. A missing input file gives 1.
        p.blockingEvents << PhraseConvertEvents::E(2 + 7);
        QCOMPARE(converter.execute(&p, in, out), 2);
        QCOMPARE(converter.execute(&p, m_dir.filePath("missing.mid"), out), 1);
    }

    // length is the number of bytes to treat, zeros included; -1 means up to the terminating NUL.
    void nameFunction_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("printable") << QByteArray("Hello World!") << 12
                                   << QByteArray("Hello World!");
        // The literal is split after \xff because a hex escape takes in every hex digit that
        // follows, and "bcdef" would be read as part of it.
        QTest::newRow("unprintable") << QByteArray("A\x01\x7f\xff" "bcdefghi") << 12
                                     << QByteArray("A___bcdefghi");
        // The size of 5 is needed to keep the bytes after the embedded NUL, which the plain
        // constructor would drop.
        QTest::newRow("NUL becomes blank") << QByteArray("ab\0cd", 5) << 5 << QByteArray("ab cd");
        QTest::newRow("up to NUL") << QByteArray("tab\tx") << -1 << QByteArray("tab_x");
    }

    void nameFunction()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, length);
        QFETCH(QByteArray, expected);
        QByteArray buffer = name;
        // A guard byte right behind the name: if it changes, the function wrote past length. With
        // -1 the guard itself lies before the NUL, but being printable it stays as it is.
        buffer.append('#');
        PhraseConverter::nameFunction(buffer.data(), length);
        QCOMPARE(buffer.left(expected.size()), expected);
        QCOMPARE(buffer.at(expected.size()), '#');
    }

    void conversionsFromTwoThreadsRunInTurn()
    {
        SmfTrack t;
        for (int i = 0; i < 400; ++i)
            t.on(i ? 10 : 0, 60).off(10, 60);
        t.end();
        const QString in = m_dir.filePath("many.mid");
        write(in, smfFile(0, 96, {t}));
        Recorder recorder;
        const auto convert = [&recorder, &in](const QString &out) {
            PhraseConverter converter(nullptr);
            // The recorder lives in the main thread, which is blocked in wait(). A queued
            // connection would deliver the reports late and all with the main thread as their
            // source; a direct one records the thread that converts.
            connect(&converter, &PhraseConverter::progress, &recorder, &Recorder::progress,
                    Qt::DirectConnection);
            PhraseConverterParameter p;
            return converter.execute(&p, in, out);
        };
        int results[2] = {-1, -1};
        QThread *a = QThread::create([&] { results[0] = convert(m_dir.filePath("a.dat")); });
        QThread *b = QThread::create([&] { results[1] = convert(m_dir.filePath("b.dat")); });
        a->start();
        b->start();
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));
        delete a;
        delete b;
        QCOMPARE(results[0], 0);
        QCOMPARE(results[1], 0);
        QCOMPARE(readAll(m_dir.filePath("a.dat")), readAll(m_dir.filePath("b.dat")));
        // All reports of one conversion, then all of the other.
        QVERIFY(recorder.reports.size() > 4);
        int switches = 0;
        // Counts the places where neighbouring reports come from different threads. A A B B gives
        // 1, while A B A would give 3 - 1 = 2 and prove that the conversions overlapped.
        for (int i = 1; i < recorder.reports.size(); ++i)
            switches += recorder.reports.at(i).first != recorder.reports.at(i - 1).first;
        QCOMPARE(switches, 1);
        QCOMPARE(recorder.reports.first().second, 0);
        QCOMPARE(recorder.reports.last().second, 100);
    }

private:
    QTemporaryDir m_dir;
};

BRIMLET_TEST_GUILESS_MAIN(TestPhraseConverter)
#include "tst_phraseconverter.moc"
