/*
 * Builds small MIDI files in memory, converts each to a phrase file through the Phraseconv C
 * interface and checks the result code and the bytes written. Most cases go through run(), which
 * writes the input into a temporary folder, resets and fills the global Phraseconv_settings,
 * executes and reads the output back. convert() then compares the decoded header and records with
 * a table row. The tests expect 0 for success, 1 and 5 for an input or output that cannot be
 * opened, 2 for unusable tracks or selections, 3 for too much data and 4 for a bad file header. A
 * last test feeds in cut and mutated files and asks only for a known result and a readable body.
 */
#include "PhraseFixtures.h"
#include "Phraseconv.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>
#include "TestMain.h"

using nuv::test::PhraseBody;
using nuv::test::readPhraseBody;
using nuv::test::SmfTrack;
using nuv::test::smfFile;

namespace {

// Filled by every conversion this program runs, so a test that reads it must clear it just before
// its own run().
std::vector<int> g_progress;

// The notifier is a plain function pointer without a context argument, so the values land in a
// global.
void recordProgress(int done, int total)
{
    // Reports on any other scale are left out, so the list holds values out of 100 only and can be
    // compared as one sequence.
    if (total == 100)
        g_progress.push_back(done);
}

// What one conversion selects. convert() fills it by position, and the first five fields are all
// ints, so a changed order would still compile and silently swap settings.
struct Setup
{
    // Counts from 0, as the track builder does: 1 picks the note built with channel 1.
    int channel = 0;
    // 0 song start, 1 first note, 2 first event, 3 the measure in `from`. Another value is
    // expected to act as 0.
    int start = 0;
    // Measures count from 1, and 0 is expected to give the same phrase as 1.
    int from = 1;
    // 0 song end, 1 last event, 2 after the measure in `to`. Another value is expected to act as
    // 0.
    int end = 0;
    int to = 1;
    // "N" notes, "P" pitch bend, "88" control change 88 blocked.
    QString blocked;
};

// The song used by the start and end rows: CC7 at 96, notes at bar 2 and bar 3 of
// 4/4, the second lasting to the second half of its bar, the end at bar 5.
QByteArray song()
{
    // The builder takes deltas: 96 + 288 puts the first note at 384, the second starts at 768 and
    // ends at 1056, and 480 more reaches 1536, the start of bar 5 with 384 ticks to a bar.
    SmfTrack t;
    t.cc(96, 7, 100).on(288, 60).off(96, 60).on(288, 62).off(288, 62).end(480);
    return smfFile(0, 96, {t});
}

// The note lasts exactly one quarter whatever the division, so its expected gate is 96 units for a
// division of 96 and of 480 alike.
QByteArray oneNote(int division = 96)
{
    SmfTrack t;
    t.on(0, 60).off(quint64(division), 60).end();
    return smfFile(0, division, {t});
}

// `dd` is the power of two of the lower number, as MIDI files store it: (3, 3) is 3/8 and (5, 2)
// is 5/4.
QByteArray withSignature(int nn, int dd)
{
    SmfTrack t;
    t.signature(0, nn, dd).on(0, 60).off(96, 60).end();
    return smfFile(0, 96, {t});
}

// A null name writes no name event at all, which is not the same as an empty name. The default
// argument is null, so a single argument names the first track only.
QByteArray named(const QByteArray &firstTrackName, const QByteArray &secondTrackName = {})
{
    SmfTrack first;
    if (!firstTrackName.isNull())
        first.name(firstTrackName);
    first.end();
    SmfTrack second;
    if (!secondTrackName.isNull())
        second.name(secondTrackName);
    second.on(0, 60).off(96, 60).end();
    return smfFile(1, 96, {first, second});
}

// `count` control changes at time 0, the end with them.
QByteArray controlChanges(int count)
{
    // Only the first event carries a status byte. The others are two data bytes under running
    // status, which keeps the file of 82,000 events small.
    SmfTrack t;
    t.cc(0, 7, 1);
    for (int i = 1; i < count; ++i)
        t.event(0, {7, 1});
    t.end();
    return smfFile(0, 96, {t});
}

QByteArray signatures(int count)
{
    // The note comes first, so the song still has something to convert when the signatures are
    // accepted.
    SmfTrack t;
    t.on(0, 60).off(96, 60);
    for (int i = 0; i < count; ++i)
        t.signature(0, 4, 2);
    t.end();
    return smfFile(0, 96, {t});
}

} // namespace

class TestPhraseconv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These hooks are set once for the whole program. They outlast the Phraseconv_initialize() in
    // run(), and the progress test depends on that.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Phraseconv_settracestream(nullptr);
        Phraseconv_setprogressnotifier(&recordProgress);
        // With no replacer, the name rows can expect the name just as the track gives it, cut or
        // padded to twelve.
        Phraseconv_setphrasenamereplacer(nullptr);
    }

    void convert_data();
    void convert();
    void longDeltaAndGateBytes();
    void openFailures();
    void progressRunsInOrder();
    void traceKeepsTheNameToTwelve();
    void initializeRestoresSettings();
    void mutationsNeverBreakTheBody_data();
    void mutationsNeverBreakTheBody();

private:
    // Converts `smf` with the selection in `s` and returns the converter's result, or -1 when the
    // input could not be written, a value no test accepts. `out` gets the bytes written, or an
    // empty array if there is no output file.
    int run(const QByteArray &smf, const Setup &s, QByteArray *out = nullptr)
    {
        const QString in = m_dir.filePath("in.mid");
        const QString outPath = m_dir.filePath("out.dat");
        // Rewriting in place would make the file system flush at every close.
        QFile::remove(in);
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(smf) != smf.size())
            return -1;
        f.close();
        // Both names are reused by each run. Without this removal, a conversion that fails before
        // writing would hand back the output of the one before it.
        QFile::remove(outPath);
        // constData() points into these arrays, so they are named locals that last until
        // Phraseconv_execute() has returned, not temporaries.
        const QByteArray inName = QFile::encodeName(in);
        const QByteArray outName = QFile::encodeName(outPath);
        // Must come before the assignments below, as it puts every setting back to its default and
        // would undo them.
        Phraseconv_initialize();
        Phraseconv_settings.channel = s.channel;
        Phraseconv_settings.startKind = s.start;
        Phraseconv_settings.fromMeasure = s.from;
        Phraseconv_settings.endKind = s.end;
        Phraseconv_settings.toMeasure = s.to;
        // The pass flags are the reverse of `blocked`: an empty string lets everything through,
        // and "NP" stops notes and pitch bend.
        Phraseconv_settings.notePass = !s.blocked.contains('N');
        Phraseconv_settings.pitchBendPass = !s.blocked.contains('P');
        Phraseconv_settings.controllerPass[88] = !s.blocked.contains("88");
        Phraseconv_settings.inputPath = inName.constData();
        Phraseconv_settings.outputPath = outName.constData();
        const int result = Phraseconv_execute();
        if (out) {
            QFile o(outPath);
            *out = o.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? o.readAll() : QByteArray();
        }
        return result;
    }

    QTemporaryDir m_dir;
};

void TestPhraseconv::convert_data()
{
    QTest::addColumn<QByteArray>("smf");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("records");

    const QString untitled = QStringLiteral("Untitled    ");
    // The header text reads units per beat / beats, phrase length, then the name padded to twelve
    // characters. One 4/4 bar is 4 * 96 = 384 units.
    const QString oneBar = QStringLiteral("96/4 384 ") + untitled;
    // Each record is its distance from the record before, a colon and its content: a note has
    // number, velocity and gate, and E is the end. The distances add up to the phrase length.
    const QString note = QStringLiteral("0:N60,100,96 384:E");
    const auto row = [](const char *name, const QByteArray &smf, const Setup &s, int result,
                        const QString &header, const QString &records) {
        // The values must follow the order of the addColumn() calls. Four neighbouring columns are
        // ints, so a swap between them would pass Qt's type check.
        QTest::newRow(name) << smf << s.channel << s.start << s.from << s.end << s.to
                            << s.blocked << result << header << records;
    };

    row("format 0, one note", oneNote(), {}, 0, oneBar, note);
    row("division 480", oneNote(480), {}, 0, oneBar, note);
    {
        SmfTrack t;
        // The two bytes {60, 0} reuse the note-on status before them, and velocity 0 ends the
        // note.
        t.on(0, 60).event(96, {60, 0}).end();
        row("running status, note-on velocity 0", smfFile(0, 96, {t}), {}, 0, oneBar, note);
    }
    {
        SmfTrack t;
        t.on(0, 60, 100, 0).on(0, 64, 90, 1).off(96, 60, 64, 0).off(0, 64, 64, 1).end();
        Setup s;
        s.channel = 1;
        row("channel filter", smfFile(0, 96, {t}), s, 0, oneBar, "0:N64,90,96 384:E");
    }
    {
        SmfTrack first;
        first.name("Demo").signature(0, 3, 2).end();
        SmfTrack second;
        second.on(0, 60).off(96, 60).end();
        row("format 1, 3/4, name", smfFile(1, 96, {first, second}), {}, 0,
            "96/3 384 Demo        ", note);
    }

    // The 3/4 row above begins at the song's start and expects 384 units. These rows begin at the
    // first note and expect bars of their own signature: 3/8 gives 3 * 48 = 144.
    Setup firstNote;
    firstNote.start = 1;
    row("3/8", withSignature(3, 3), firstNote, 0, "48/3 144 " + untitled,
        "0:N60,100,96 144:E");
    row("5/4", withSignature(5, 2), firstNote, 0, "96/5 480 " + untitled,
        "0:N60,100,96 480:E");
    row("9/8", withSignature(9, 3), firstNote, 0, "48/9 432 " + untitled,
        "0:N60,100,96 432:E");
    row("12/8", withSignature(12, 3), firstNote, 0, "48/12 576 " + untitled,
        "0:N60,100,96 576:E");
    // A bar of 9/4 is 864 units, which takes three bars of 4/4: 3 * 384 = 1152. The 4/2 bar below
    // is 768, exactly two.
    row("9/4 becomes 4/4", withSignature(9, 2), firstNote, 0, "96/4 1152 " + untitled,
        "0:N60,100,96 1152:E");
    row("4/2 becomes 4/4", withSignature(4, 1), firstNote, 0, "96/4 768 " + untitled,
        "0:N60,100,96 768:E");

    // `full` and `fromBar2` leave out the end record, because its distance is what the choice of
    // end changes.
    const QString full = QStringLiteral("96:C7=100 288:N60,100,96 384:N62,100,288");
    const QString fromBar2 = QStringLiteral("0:N60,100,96 384:N62,100,288");
    Setup s;
    row("start song, end song", song(), s, 0, "96/4 1536 " + untitled, full + " 768:E");
    s.start = 1;
    row("start first note", song(), s, 0, "96/4 1152 " + untitled, fromBar2 + " 768:E");
    // Counted from the controller at 96, the song has 1440 units left, which is 3.75 bars and is
    // rounded up to four, 1536. The end record follows the last note by 1536 - 288 - 384 = 864.
    s.start = 2;
    row("start first event", song(), s, 0, "96/4 1536 " + untitled,
        "0:C7=100 288:N60,100,96 384:N62,100,288 864:E");
    s.start = 3;
    s.from = 2;
    row("start measure 2", song(), s, 0, "96/4 1152 " + untitled, fromBar2 + " 768:E");
    s.from = 3;
    row("start measure 3", song(), s, 0, "96/4 768 " + untitled, "0:N62,100,288 768:E");
    s.from = 9;
    row("start past the song", song(), s, 2, QString(), QString());
    // The last note ends late in its bar: the phrase ends with that bar.
    s = Setup();
    // `s` carries over from row to row until it is reset with Setup(), so a row moved elsewhere
    // may run with other settings.
    s.end = 1;
    row("end last event", song(), s, 0, "96/4 1152 " + untitled, full + " 384:E");
    s.end = 2;
    s.to = 2;
    row("cut after measure 2", song(), s, 0, "96/4 768 " + untitled,
        "96:C7=100 288:N60,100,96 384:E");
    // A cut beyond the music adds no empty bars: the phrase ends with the last note's bar, as it
    // does for the last event.
    s.to = 9;
    row("cut past the song", song(), s, 0, "96/4 1152 " + untitled, full + " 384:E");
    s.start = 3;
    s.from = 2;
    s.to = 3;
    row("measures 2 to 3", song(), s, 0, "96/4 768 " + untitled, fromBar2 + " 384:E");
    s = Setup();
    s.start = 3;
    s.from = 0;
    row("measure 0 starts at measure 1", song(), s, 0, "96/4 1536 " + untitled, full + " 768:E");
    s = Setup();
    s.start = 7;
    s.end = 5;
    row("unknown kinds are song start and end", song(), s, 0, "96/4 1536 " + untitled,
        full + " 768:E");

    {
        SmfTrack t;
        // An X record precedes its note and holds the CC88 value before the note-on, the note-off
        // velocity and the CC88 value before the note-off. It is left out when these are 0, 64 and
        // 0.
        t.cc(0, 88, 5).on(0, 60).off(96, 60).end();
        row("CC88 before the note", smfFile(0, 96, {t}), {}, 0, oneBar,
            "0:X5,64,0 0:N60,100,96 384:E");
        Setup blocked;
        blocked.blocked = "88";
        row("CC88 blocked", smfFile(0, 96, {t}), blocked, 0, oneBar, note);
    }
    {
        SmfTrack t;
        t.on(0, 60).cc(48, 88, 9).off(48, 60).end();
        row("CC88 before the note-off", smfFile(0, 96, {t}), {}, 0, oneBar,
            "0:X0,64,9 0:N60,100,96 384:E");
    }
    {
        SmfTrack t;
        t.on(0, 60).off(96, 60, 30).end();
        row("note-off velocity 30", smfFile(0, 96, {t}), {}, 0, oneBar,
            "0:X0,30,0 0:N60,100,96 384:E");
    }
    {
        SmfTrack t;
        // In the running status row, where velocity 0 is the only kind of note end, no X record is
        // expected. Here a real note-off of 64 stands in the same file, so the note ended by
        // velocity 0 gets X0,0,0.
        t.on(0, 60).event(96, {0x90, 60, 0}).on(0, 62).off(96, 62).end();
        row("velocity 0 beside a note-off of 64", smfFile(0, 96, {t}), {}, 0, oneBar,
            "0:X0,0,0 0:N60,100,96 96:N62,100,96 288:E");
    }
    {
        SmfTrack t;
        // The note is held until the track ends, so its gate is 192.
        t.on(0, 60).end(192);
        row("note without note-off", smfFile(0, 96, {t}), {}, 0, oneBar,
            "0:N60,100,192 384:E");
    }
    {
        SmfTrack t;
        // The gate stops at 32767, but the length still follows the real end: 40000 needs 105 bars
        // of 384, which is 40320.
        t.on(0, 60).off(40000, 60).end();
        row("gate held at 15 bits", smfFile(0, 96, {t}), {}, 0, "96/4 40320 " + untitled,
            "0:N60,100,32767 40320:E");
    }
    {
        SmfTrack t;
        t.on(0, 60).off(96, 60).on(904, 62).off(96, 62).end();
        row("long delta", smfFile(0, 96, {t}), {}, 0, "96/4 1152 " + untitled,
            "0:N60,100,96 1000:N62,100,96 152:E");
    }
    {
        SmfTrack t;
        t.bend(0, 0x10, 0x40).on(0, 60).off(96, 60).end();
        const QByteArray smf = smfFile(0, 96, {t});
        row("pitch bend", smf, {}, 0, oneBar, "0:P16,64 " + note);
        Setup b;
        b.blocked = "P";
        row("pitch bend blocked", smf, b, 0, oneBar, note);
        b.blocked = "N";
        row("notes blocked", smf, b, 0, oneBar, "0:P16,64 384:E");
        b.blocked = "NP";
        row("nothing passes", smf, b, 2, QString(), QString());
    }
    {
        SmfTrack t;
        t.cc(0, 102, 5).cc(0, 127, 5).on(0, 60).off(96, 60).end();
        row("controllers above 101 never pass", smfFile(0, 96, {t}), {}, 0, oneBar, note);
    }

    row("name of five", named("Short"), {}, 0, "96/4 384 Short       ", note);
    row("name of twenty", named("ABCDEFGHIJKLMNOPQRST"), {}, 0, "96/4 384 ABCDEFGHIJKL", note);
    row("name in the second track", named(QByteArray(), "Second"), {}, 0, oneBar, note);

    // The end record counts: 1,637 records and the end fill the body to 8,190 bytes.
    row("1,637 records", controlChanges(1637), {}, 0, "96/4 0 " + untitled, QString());
    row("1,638 records", controlChanges(1638), {}, 3, QString(), QString());
    row("82,000 events", controlChanges(82000), {}, 3, QString(), QString());
    // Time signatures put no records into the phrase, as the row after this shows, so the pair
    // tests a limit on what is read and not the size of the body.
    row("82,000 time signatures", signatures(82000), {}, 3, QString(), QString());
    row("81,999 time signatures", signatures(81999), {}, 0, oneBar, note);

    QByteArray smf = oneNote();
    // Byte 3 is the last letter of MThd, byte 9 the low byte of the format, and byte 17 the last
    // letter of MTrk after the 14-byte header.
    smf[3] = 'X';
    row("not MThd", smf, {}, 4, QString(), QString());
    row("header cut", oneNote().left(13), {}, 4, QString(), QString());
    smf = oneNote();
    smf[9] = 2;
    row("format 2", smf, {}, 4, QString(), QString());
    row("division 0", oneNote(0), {}, 4, QString(), QString());
    // A division with its top bit set counts time-code frames and not ticks per quarter.
    row("time-code division", oneNote(0xE728), {}, 4, QString(), QString());
    smf = oneNote();
    smf[17] = 'X';
    row("not MTrk", smf, {}, 2, QString(), QString());
    row("track cut", oneNote().chopped(1), {}, 2, QString(), QString());
    Setup other;
    other.channel = 5;
    row("empty channel", oneNote(), other, 2, QString(), QString());
    row("0/4", withSignature(0, 2), {}, 2, QString(), QString());
    // The lower number's power is taken as signed: 100 makes the measure a tiny fraction of a
    // tick, -100 makes it far too long.
    row("measure below one tick", withSignature(1, 100), {}, 2, QString(), QString());
    row("measure past 2^31 ticks", withSignature(127, -100), {}, 2, QString(), QString());
    {
        SmfTrack t;
        // Each distance fits on its own. Only their sum reaches 2^31.
        t.on(quint64(1) << 30, 60).off(quint64(1) << 30, 60).end();
        row("clock reaching 2^31", smfFile(0, 96, {t}), {}, 2, QString(), QString());
    }
    {
        // At one tick per quarter the phrase would outgrow its 32-bit length.
        SmfTrack t;
        // 2,000,000,000 ticks stay below 2^31, so the clock alone would not refuse this file.
        // Scaled to 96 units per quarter they become 192,000,000,000.
        t.on(0, 60).off(2000000000, 60).end();
        row("phrase length past 32 bits", smfFile(0, 1, {t}), {}, 2, QString(), QString());
    }
    {
        SmfTrack t;
        t.on(0, 60, 0xC0).off(96, 60).end();
        row("data byte with bit 7", smfFile(0, 96, {t}), {}, 2, QString(), QString());
    }
}

void TestPhraseconv::convert()
{
    QFETCH(QByteArray, smf);
    QFETCH(int, result);
    QFETCH(QString, header);
    QFETCH(QString, records);
    Setup s;
    QFETCH(int, channel);
    QFETCH(int, start);
    QFETCH(int, from);
    QFETCH(int, end);
    QFETCH(int, to);
    QFETCH(QString, blocked);
    s = {channel, start, from, end, to, blocked};

    QByteArray out;
    QCOMPARE(run(smf, s, &out), result);
    // Rows that expect a failure have an empty header and no records to compare.
    if (result != 0)
        return;
    const PhraseBody body = readPhraseBody(out);
    QCOMPARE(body.error, QString());
    QCOMPARE(body.header(), header);
    // This row leaves its records column empty and is checked by count: 1,637 records and the end,
    // 5 bytes each after a 34-byte header.
    if (QByteArray(QTest::currentDataTag()).startsWith("1,637")) {
        QCOMPARE(body.records.size(), 1638);
        QCOMPARE(out.size(), 34 + 1638 * 5);
        return;
    }
    QCOMPARE(body.records.join(' '), records);
}

void TestPhraseconv::longDeltaAndGateBytes()
{
    SmfTrack t;
    t.on(0, 60).off(400, 60).on(600, 62).off(96, 62).end();
    QByteArray out;
    QCOMPARE(run(smfFile(0, 96, {t}), {}, &out), 0);
    // Gate 400: high byte 1, low byte 0x90.
    QCOMPARE(out.mid(34, 5).toHex(' '), QByteArray("00 3c 64 01 90"));
    // 1000 units later: the long delta, then the record with delta 0.
    QCOMPARE(out.mid(39, 10).toHex(' '), QByteArray("e8 ff 03 00 00 00 3e 64 00 60"));

    // A bar of 2/4 from the first note: one note and the end, 44 bytes.
    SmfTrack two;
    two.signature(0, 2, 2).on(0, 60).off(96, 60).end();
    Setup s;
    s.start = 1;
    QCOMPARE(run(smfFile(0, 96, {two}), s, &out), 0);
    // The end's distance is 192, which fits the single delta byte, so there is no long delta: 34 +
    // 5 + 5. A 4/4 bar of 384 would not fit.
    QCOMPARE(out.size(), 44);
    QCOMPARE(readPhraseBody(out).size, 44u);
}

void TestPhraseconv::openFailures()
{
    // Calls the converter directly, because run() always creates its input and names an output
    // folder that exists.
    Phraseconv_initialize();
    const QByteArray missing = QFile::encodeName(m_dir.filePath("missing.mid"));
    Phraseconv_settings.inputPath = missing.constData();
    QCOMPARE(Phraseconv_execute(), 1);

    const QString in = m_dir.filePath("good.mid");
    QFile f(in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(oneNote());
    // Closed before the conversion so that the buffered bytes are in the file when the converter
    // opens it.
    f.close();
    const QByteArray inName = QFile::encodeName(in);
    const QByteArray outName = QFile::encodeName(m_dir.filePath("no/such/folder/out.dat"));
    Phraseconv_initialize();
    Phraseconv_settings.inputPath = inName.constData();
    Phraseconv_settings.outputPath = outName.constData();
    QCOMPARE(Phraseconv_execute(), 5);
}

void TestPhraseconv::progressRunsInOrder()
{
    // Two tracks whose events interleave: the sort has work to do.
    SmfTrack a;
    SmfTrack b;
    for (int i = 0; i < 200; ++i) {
        // Track a has events at 0, 10, 20 and so on, track b at 5, 15, 25, so the merged order
        // switches tracks at every event.
        a.cc(i ? 10 : 0, 7, i % 100);
        b.cc(i ? 10 : 5, 10, i % 100);
    }
    a.on(0, 60).off(96, 60).end();
    b.end();
    g_progress.clear();
    QCOMPARE(run(smfFile(1, 96, {a, b}), {}), 0);
    // Every value of the sort's share once, in order.
    std::vector<int> sortPart;
    for (int v : g_progress)
        if (v > 40 && v < 60)
            sortPart.push_back(v);
    std::vector<int> expected;
    for (int v = 41; v < 60; ++v)
        expected.push_back(v);
    QCOMPARE(QList<int>(sortPart.begin(), sortPart.end()), QList<int>(expected.begin(), expected.end()));

    SmfTrack small;
    small.cc(5, 7, 1).on(0, 60).off(96, 60).end();
    g_progress.clear();
    QCOMPARE(run(smfFile(1, 96, {small, SmfTrack().end()}), {}), 0);
    QCOMPARE(g_progress.front(), 0);
    QCOMPARE(g_progress.back(), 100);
    // Repeated values are allowed here, falling ones are not.
    QVERIFY(std::is_sorted(g_progress.begin(), g_progress.end()));
    for (int v : {2, 21, 40, 60, 98})
        QVERIFY2(std::find(g_progress.begin(), g_progress.end(), v) != g_progress.end(),
                 qPrintable(QString::number(v)));
}

void TestPhraseconv::traceKeepsTheNameToTwelve()
{
    std::FILE *trace = std::tmpfile();
    QVERIFY(trace);
    Phraseconv_settracestream(trace);
    const int result = run(named("ABCDEFGHIJKLMNOPQRST"), {});
    // Detached before the first check: a failing QCOMPARE leaves the function at once, and later
    // conversions would go on writing to this stream.
    Phraseconv_settracestream(nullptr);
    QCOMPARE(result, 0);
    std::rewind(trace);
    QByteArray text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, trace))
        text.append(buffer, int(n));
    std::fclose(trace);
    QVERIFY(text.contains("SongName = ABCDEFGHIJKL\n"));
    QVERIFY(text.contains("SMF Format = 1\n"));
    QVERIFY(text.contains("-> OK!"));
}

void TestPhraseconv::initializeRestoresSettings()
{
    // Values that differ from the defaults, so a reset that skipped one of these fields would
    // show.
    Phraseconv_settings.channel = 9;
    Phraseconv_settings.controllerPass[101] = 0;
    Phraseconv_settings.endKind = 2;
    Phraseconv_initialize();
    QCOMPARE(Phraseconv_settings.channel, 0);
    QCOMPARE(Phraseconv_settings.endKind, 0);
    QCOMPARE(Phraseconv_settings.controllerPass[101], 1);
    QCOMPARE(Phraseconv_settings.notePass, 1);
    QCOMPARE(QByteArray(Phraseconv_settings.inputPath), QByteArray("test.mid"));
    QCOMPARE(QByteArray(Phraseconv_settings.outputPath), QByteArray("output.dat"));
}

void TestPhraseconv::mutationsNeverBreakTheBody_data()
{
    QTest::addColumn<QByteArray>("smf");
    QTest::newRow("song") << song();
    {
        SmfTrack t;
        // Mixes running status, a CC88 before a note, a note-off velocity other than 64, a system
        // exclusive event and a meta event, so that edits strike many kinds of event.
        t.on(0, 60).event(96, {60, 0}).cc(0, 88, 3).on(10, 62).bend(20, 1, 64).off(300, 62, 20)
                .event(0, {0xF0, 1, 2, 0xF7})
                .meta(0, 0x54, QByteArray(5, 0))
                .end();
        QTest::newRow("running status and extended") << smfFile(0, 480, {t});
    }
    {
        SmfTrack first;
        // The second signature comes at tick 700, inside a bar: at 120 ticks per quarter a 6/8 bar
        // has 360, so bars begin at 360 and 720.
        first.name("Two tracks").signature(0, 6, 3).signature(700, 7, 2).end(100);
        SmfTrack second;
        second.on(0, 60).cc(5, 1, 2).off(400, 60).on(1000, 70).off(90, 70).end();
        QTest::newRow("format 1 with signatures") << smfFile(1, 120, {first, second});
    }
}

void TestPhraseconv::mutationsNeverBreakTheBody()
{
    QFETCH(QByteArray, smf);
    // Returns the error as text, empty when all is well, since a QVERIFY in here would leave only
    // the lambda and not the test.
    const auto check = [this](const QByteArray &input, const Setup &s) {
        QByteArray out;
        const int result = run(input, s, &out);
        // A refusal is as good as a success here. Only an unknown result, or a body that cannot be
        // read back after a 0, counts as an error.
        if (result < 0 || result > 5)
            return QStringLiteral("result %1").arg(result);
        if (result == 0) {
            const PhraseBody body = readPhraseBody(out);
            if (!body.error.isEmpty())
                return body.error;
        }
        return QString();
    };
    // Tries every cut, from the empty file to the one that lacks just its last byte.
    for (int n = 0; n < smf.size(); ++n) {
        const QString error = check(smf.left(n), {});
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("cut at %1: ").arg(n) + error));
    }
    // The fixed seed gives the same 3000 mutations on every run, so a failure can be repeated.
    QRandomGenerator random(1234);
    for (int i = 0; i < 3000; ++i) {
        QByteArray m = smf;
        const int edits = 1 + int(random.bounded(3));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(m.size()));
            switch (random.bounded(3)) {
            case 0:
                m[at] = char(m.at(at) ^ char(1 << random.bounded(8)));
                break;
            case 1:
                m.insert(at, char(random.bounded(256)));
                break;
            default:
                // Keeps at least one byte, because the next edit draws its position from below the
                // current size.
                if (m.size() > 1)
                    m.remove(at, 1);
                break;
            }
        }
        Setup s;
        // Covers each known start and end kind. `from` and `to` are drawn apart, so a range may
        // also end before it starts.
        s.start = int(random.bounded(4));
        s.end = int(random.bounded(3));
        s.from = 1 + int(random.bounded(4));
        s.to = 1 + int(random.bounded(4));
        const QString error = check(m, s);
        // The message carries the whole mutated file in hex, enough to rebuild the failing input.
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("mutation %1 (%2): ").arg(i).arg(
                                                     QString::fromLatin1(m.toHex()))
                                             + error));
    }
}

BRIMLET_TEST_GUILESS_MAIN(TestPhraseconv)
#include "tst_phraseconv.moc"
