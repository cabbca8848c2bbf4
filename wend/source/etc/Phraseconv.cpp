/*
 * Turns a Standard MIDI File into a phrase file: a fixed header followed by five-byte records
 * timed at 96 ticks per quarter note. Control runs from Phraseconv_execute through readFile and
 * readTrack, which fill the static event and time-signature tables, then through the sort to
 * WritingPass, which picks the start, writes the records and closes the phrase on a bar line. The
 * header goes out first as a template, and its size, length, beat and name fields are patched once
 * the body is known. Stages hand data on through the file's static variables, so their order
 * matters. A host calls Phraseconv_initialize, fills in the settings, then calls
 * Phraseconv_execute.
 */
#include "Phraseconv.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

// Read directly while a conversion runs, by the track reader and the writing pass alike, so it
// must not change until Phraseconv_execute returns.
Phraseconv_Settings Phraseconv_settings;

namespace {

using std::int64_t;
using std::uint64_t;

// Clocks stay below 2^31 so that they fit the 32-bit fields of Event and Beat.
constexpr int64_t ClockLimit = int64_t(1) << 31;
// The largest value that four bytes can carry, both in a long-delta record and in the header's
// length field.
constexpr int64_t Uint32Max = 0xFFFFFFFFLL;
// Far beyond any clock a file can reach, far below overflow of the products.
constexpr int64_t CutLimit = int64_t(1) << 62;

// Phraseconv_execute returns these values unchanged, so they must stay in step with the list in
// the header file.
enum Result { Success = 0, InputError = 1, ContentError = 2, TooLarge = 3, NotSmf = 4,
              OutputError = 5 };

// A stored message of the selected channel. The status is kept without its channel bits, as 0x80,
// 0x90, 0xB0 or 0xE0; 0xFC marks the end entry.
struct Event
{
    std::int32_t time;
    std::int32_t status;
    std::int32_t data1;
    std::int32_t data2;
};

// A time signature and the clock at which it takes effect.
struct Beat
{
    std::int32_t clock;
    // Length of one bar in the file's own ticks, at least 1 because readTrack rejects anything
    // shorter; the writing pass divides by it.
    std::int32_t measureTick;
    // Numerator in the upper bits, denominator 2^dd in the low 8 bits.
    std::int32_t numDen;
};

// The end marker sits after the last event.
Event s_events[Phraseconv_TableSize + 1];
// Second buffer for the merge sort, which swaps source and destination after each pass.
Event s_eventScratch[Phraseconv_TableSize + 1];
Beat s_beats[Phraseconv_TableSize];
Beat s_beatScratch[Phraseconv_TableSize];
int s_eventCount = 0;
int s_beatCount = 0;
// Exactly 12 bytes padded with spaces and no terminating NUL, so it must be handled with an
// explicit length.
char s_name[12];
// Bit set of the release velocities seen in real note-off messages: 1 for velocity 0, 2 for 64, 4
// for anything else. It decides whether release velocities are worth writing.
int s_velocityFlags = 0;
// Latest End of Track clock among the tracks read; it becomes the time of the end marker.
int64_t s_songEnd = 0;
int s_division = 96;
// Stream buffers of our own: the C library would allocate one per stream, sized by
// the file system.
char s_inputBuffer[1 << 16];
char s_outputBuffer[1 << 16];

Phraseconv_NameReplacer s_nameReplacer = nullptr;
Phraseconv_ProgressNotifier s_progress = nullptr;
// Copied to s_trace when a conversion starts, so a stream set during a run takes effect with the
// next one.
std::atomic<std::FILE *> s_traceStream {stdout};
// The stream of the running conversion, read once at its start.
std::FILE *s_trace = nullptr;

// The arguments are not evaluated when there is no stream, so they must have no side effects that
// the conversion depends on.
#define TRACE(...)                                 \
    do {                                           \
        if (s_trace)                               \
            std::fprintf(s_trace, __VA_ARGS__);    \
    } while (false)

// The stages share one scale: up to 2 for the header, up to 40 for the tracks, up to 60 for
// sorting, up to 98 for writing, and 100 once the output is closed.
void report(int done)
{
    if (s_progress)
        s_progress(done, 100);
}

// Byte reader. Past the end it yields zeros and raises the flag, so every loop over
// input ends at the end of the file; callers test the flag once per event.
struct Input
{
    std::FILE *file = nullptr;
    // Never cleared, and also raised by a read error, since fgetc returns EOF for both.
    bool eof = false;

    int byte()
    {
        const int c = std::fgetc(file);
        if (c == EOF) {
            eof = true;
            return 0;
        }
        return c;
    }
    // The most significant byte comes first; the result has room for eight bytes.
    uint64_t bigEndian(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | uint64_t(byte());
        return v;
    }
    // Any number of bytes; a value past 2^40 saturates, which no clock or length of a
    // real file reaches.
    uint64_t quantity()
    {
        // Each byte gives seven bits, high bits first, and a set top bit means another byte
        // follows. The bytes 0x81 0x48 give (1 << 7) | 0x48 = 200.
        uint64_t v = 0;
        int c;
        do {
            c = byte();
            v = v < (uint64_t(1) << 40) ? (v << 7) | uint64_t(c & 0x7F) : v;
        } while ((c & 0x80) && !eof);
        return v;
    }
    void skip(uint64_t count)
    {
        // The end-of-file test keeps a huge length in a damaged file from spinning long after the
        // data has run out.
        while (count-- && !eof)
            byte();
    }
};

// Stable natural merge sort by key: equal keys keep their order. Runs already in
// order cost one comparison per element, so a sorted or few-track table is cheap.
template<typename T, typename Key, typename Step>
void stableSort(T *a, T *scratch, int n, Key key, Step &&step)
{
    // A new run starts wherever a key is smaller than the one before it.
    int runs = 1;
    for (int i = 1; i < n; ++i)
        runs += key(a[i - 1]) > key(a[i]);
    // Returns without calling step, so a caller that shows progress has to complete it itself.
    if (runs <= 1)
        return;
    // Merging pairs at least halves the number of runs, rounded up, so this is the upper bound on
    // passes. Five runs shrink to 3, 2 and 1: three passes, as 4 >> 1 reaches zero in three steps.
    // Neighbouring runs may happen to join, and then fewer passes are needed.
    int passes = 0;
    for (int r = runs - 1; r > 0; r >>= 1)
        ++passes;
    const int64_t total = int64_t(passes) * n;
    T *src = a;
    T *dst = scratch;
    int64_t work = 0;
    for (;;) {
        int merged = 0;
        int i = 0;
        while (i < n) {
            int mid = i + 1;
            while (mid < n && key(src[mid - 1]) <= key(src[mid]))
                ++mid;
            int end = mid;
            if (mid < n) {
                ++end;
                while (end < n && key(src[end - 1]) <= key(src[end]))
                    ++end;
            }
            int l = i, r = mid, o = i;
            // The right run wins only when its key is strictly smaller. That keeps equal keys in
            // file order, which matters for events sharing a clock.
            while (l < mid && r < end)
                dst[o++] = key(src[r]) < key(src[l]) ? src[r++] : src[l++];
            while (l < mid)
                dst[o++] = src[l++];
            // A last run without a partner has r equal to end, so it is just copied across.
            while (r < end)
                dst[o++] = src[r++];
            ++merged;
            work += end - i;
            step(std::min(work, total), total);
            i = end;
        }
        std::swap(src, dst);
        if (merged <= 1)
            break;
    }
    // After an odd number of passes the sorted data lies in the scratch buffer and must be copied
    // back, since callers read the original table.
    if (src != a)
        std::memcpy(a, src, sizeof(T) * size_t(n));
}

// Reports the progress the sorting steps j = 1 .. count - 1 stand for, each value
// once, in step with the work done.
struct SortProgress
{
    int count;
    int lastStep = 0;
    // readFile has already reported 40, so the first value sent from here is 41 or more.
    int lastValue = 40;

    void advanceTo(int step)
    {
        // Walks through the steps one at a time so that a large jump in work still reports each
        // value in between. With 100 events, step 5 gives 5 * 20 / 100 + 40 = 41; the last step
        // stays below 60.
        for (; lastStep < step; ++lastStep) {
            const int j = lastStep + 1;
            const int value = int(int64_t(j) * 20 / count) + 40;
            if (value != lastValue) {
                lastValue = value;
                report(value);
            }
        }
    }
    void operator()(int64_t work, int64_t total)
    {
        advanceTo(int(work * (count - 1) / total));
    }
};

void sortTables()
{
    SortProgress progress {s_eventCount};
    stableSort(s_events, s_eventScratch, s_eventCount, [](const Event &e) { return e.time; },
               progress);
    // The sort makes no step calls for a table already in order, and may finish in fewer passes
    // than estimated. This sends the values still outstanding.
    if (s_eventCount > 1)
        progress.advanceTo(s_eventCount - 1);
    stableSort(s_beats, s_beatScratch, s_beatCount, [](const Beat &b) { return b.clock; },
               [](int64_t, int64_t) {});
}

void traceTables()
{
    if (!s_trace)
        return;
    TRACE("Array Data:\n");
    TRACE("Count / Time   /Command/Data1 /Data2 \n");
    // Runs one entry past the count to show the end marker, so the marker must be in place before
    // this is called.
    for (int i = 0; i <= s_eventCount; ++i) {
        const Event &e = s_events[i];
        TRACE("%5d : %6d / 0x%2x  / %3d / %3d \n", i, e.time, e.status, e.data1, e.data2);
    }
    TRACE("Beat Array Data\n");
    TRACE("Time   /MeasureTick\n");
    for (int i = 0; i < s_beatCount; ++i)
        TRACE("%6d / %5d\n", s_beats[i].clock, s_beats[i].measureTick);
}

bool matchTag(Input &in, const char *tag)
{
    bool same = true;
    // All four bytes are read even after a mismatch, so the trace shows the complete tag.
    for (int i = 0; i < 4; ++i) {
        const int c = in.byte();
        TRACE("%x ", c);
        same = same && c == static_cast<unsigned char>(tag[i]);
    }
    return same && !in.eof;
}

// Does no bounds check of its own; readTrack tests the room after each event it reads.
void storeEvent(int64_t clock, int status, int data1, int data2)
{
    s_events[s_eventCount++] = {std::int32_t(clock), status, data1, data2};
}

// Reads one track up to its End of Track event.
int readTrack(Input &in, int index, int trackCount)
{
    const Phraseconv_Settings &s = Phraseconv_settings;
    int64_t clock = 0;
    TRACE("Track%02d Identifier=", index);
    if (!matchTag(in, "MTrk")) {
        TRACE("-> error!(wrong track identifier)\n");
        return ContentError;
    }
    TRACE("-> OK!\n");
    // The length is only traced. The track ends at its End of Track event.
    const uint64_t length = in.bigEndian(4);
    TRACE("Track Length = %d\n", int(length));
    int runningStatus = 0xFF;
    for (bool ended = false; !ended;) {
        const uint64_t delta = in.quantity();
        if (in.eof)
            return ContentError;
        TRACE("DeltaTime = %d\n", int(std::min<uint64_t>(delta, INT32_MAX)));
        // The first comparison keeps the cast and the sum in the second within range, as a
        // quantity can be far larger than 2^31.
        if (delta >= uint64_t(ClockLimit) || clock + int64_t(delta) >= ClockLimit)
            return ContentError;
        clock += int64_t(delta);
        TRACE("CountedClock = %d TotalClock = %ld ", int(delta), long(clock));

        int status = in.byte();
        // Holds a first byte that turned out to be data, sent under running status. After a
        // note-on status 0x90, the bytes 0x3C 0x40 give pending = 0x3C; data() hands that out
        // first and then reads 0x40 from the file.
        int pending = -1;
        if (status < 0x80) {
            pending = status;
            status = runningStatus;
        }
        const auto data = [&in, &pending]() {
            if (pending < 0)
                return in.byte();
            const int d = pending;
            pending = -1;
            return d;
        };
        const bool selected = (status & 0x0F) == s.channel;
        if (status < 0xF0) {
            // Channel messages alone set the running status; system and meta events in between
            // leave it in force.
            runningStatus = status;
            const int kind = status & 0xF0;
            // Program change and channel pressure carry one data byte; the other channel messages
            // carry two. Unwanted messages must still be read in full to keep the stream aligned.
            const bool twoBytes = kind != 0xC0 && kind != 0xD0;
            const int d1 = data();
            const int d2 = twoBytes ? data() : 0;
            if (in.eof)
                return ContentError;
            // A data byte with bit 7 set would be written where the phrase keeps its
            // record kind.
            if ((d1 | d2) & 0x80)
                return ContentError;
            switch (kind) {
            case 0x80:
                if (!s.notePass) {
                    TRACE("Convert Disabled (NoteOff)\n");
                } else if (!selected) {
                    TRACE("Different Channnel (NoteOff)\n");
                } else {
                    storeEvent(clock, 0x80, d1, d2);
                    s_velocityFlags |= d2 == 64 ? 2 : d2 == 0 ? 1 : 4;
                    TRACE("NoteOff Key = %d\n", d1);
                }
                break;
            case 0x90:
                if (!s.notePass) {
                    TRACE("Convert Disabled (NoteOn)\n");
                } else if (!selected) {
                    TRACE("Different Channnel (NoteOn)\n");
                } else if (d2 == 0) {
                    // A note-on with velocity 0 is a release. It leaves s_velocityFlags alone
                    // because the file gave no release velocity here.
                    storeEvent(clock, 0x80, d1, 0);
                    TRACE("NoteOff Key = %d\n", d1);
                } else {
                    storeEvent(clock, 0x90, d1, d2);
                    TRACE("NoteOn Key = %d Velocity = %d\n", d1, d2);
                }
                break;
            case 0xA0:
                TRACE("After Touch (Don't Care)\n");
                break;
            case 0xB0:
                if (!selected) {
                    TRACE("Different Channnel (ControlChange)\n");
                } else if (d1 < Phraseconv_ControllerCount && s.controllerPass[d1]) {
                    // Reached only for controllers below 102, the size of controllerPass; higher
                    // numbers are dropped.
                    storeEvent(clock, 0xB0, d1, d2);
                    TRACE("Control Change %2d Value = %d\n", d1, d2);
                } else {
                    TRACE("Control Change (Don't Care)\n");
                }
                break;
            case 0xC0:
                TRACE("Program Change (Don't Care)\n");
                break;
            case 0xD0:
                TRACE("Channel Pressure (Don't Care)\n");
                break;
            default: // 0xE0
                if (!s.pitchBendPass) {
                    TRACE("Convert Disabled (PitchBend)\n");
                } else if (!selected) {
                    TRACE("Different Channnel (PitchBend)\n");
                } else {
                    storeEvent(clock, 0xE0, d1, d2);
                    TRACE("PitchBend LSB = %x MSB = %x\n", d1, d2);
                }
                break;
            }
        } else if (status == 0xF0) {
            // Drops everything up to and including 0xF7, the length bytes with it. The end-of-file
            // test stops the loop when no 0xF7 follows.
            while (!in.eof && in.byte() != 0xF7) { }
        } else if (status == 0xF1 || status == 0xF3) {
            data();
        } else if (status == 0xF2) {
            data();
            data();
        } else if (status == 0xFF) {
            const int type = data();
            const uint64_t length = in.quantity();
            switch (type) {
            case 0x03:
                if (index == 0) {
                    // Takes at most 12 characters and pads with spaces: a 5-byte name gets 7
                    // spaces, while a 20-byte name loses its last 8, which are skipped to stay
                    // aligned.
                    const int taken = int(std::min<uint64_t>(length, 12));
                    for (int i = 0; i < 12; ++i)
                        s_name[i] = i < taken ? char(in.byte()) : ' ';
                    in.skip(length - uint64_t(taken));
                    TRACE("SongName = %.12s\n", s_name);
                } else {
                    in.skip(length);
                    TRACE("TrackName (Don't Care)\n");
                }
                break;
            case 0x2F:
                // The song lasts as long as its longest track, whatever order the tracks come in.
                s_songEnd = std::max(s_songEnd, clock);
                TRACE("End Of Track %02d\n", index);
                ended = true;
                break;
            case 0x54:
                in.skip(5);
                TRACE("SMPTE Offset (Don't Care)\n");
                break;
            case 0x58: {
                const int nn = static_cast<signed char>(in.byte());
                const int dd = static_cast<signed char>(in.byte());
                const int cc = in.byte();
                const int bb = in.byte();
                TRACE(" %x  %x  %x  %x ", nn & 0xFF, dd & 0xFF, cc, bb);
                if (in.eof)
                    return ContentError;
                // Bar length is numerator * division * 4 / 2^dd. For 6/8 at 96 ticks per quarter
                // that is 6 * 96 * 4 / 8 = 288. The range test below also rejects a zero or
                // negative numerator, which would otherwise become a divisor in applyHeaderBeat.
                const double tick = std::ldexp(double(nn) * s_division * 4.0, -dd);
                if (!(tick >= 1.0 && tick < double(ClockLimit)))
                    return ContentError;
                const int measureTick = int(tick);
                TRACE("BeatData -> MeasureTick = %d\n", measureTick);
                const int denominator = dd >= 0 && dd < 8 ? 1 << dd : 0;
                s_beats[s_beatCount++] = {std::int32_t(clock), measureTick,
                                          (nn << 8) | denominator};
                break;
            }
            default:
                in.skip(length);
                TRACE("Ohter Meta Command (Don't Care)\n");
                break;
            }
        }
        if (in.eof)
            return ContentError;
        // One event adds at most one entry to either table, so testing here keeps the next write
        // in range. It also leaves a free slot for the end marker: at most 81999 events get
        // through.
        if (s_eventCount >= Phraseconv_TableSize || s_beatCount >= Phraseconv_TableSize) {
            TRACE("error!\n");
            return TooLarge;
        }
    }
    // The division comes first, so three tracks report 14, 26 and 38. With more than 38 tracks the
    // share is 0 and the value stays at 2 until readFile reports 40.
    if (trackCount > 1)
        report(38 / trackCount * (index + 1) + 2);
    return Success;
}

int readFile()
{
    const Phraseconv_Settings &s = Phraseconv_settings;
    Input in;
    in.file = std::fopen(s.inputPath, "rb");
    if (!in.file) {
        TRACE("error!\n");
        return InputError;
    }
    // setvbuf has to come before the first read from the stream.
    std::setvbuf(in.file, s_inputBuffer, _IOFBF, sizeof s_inputBuffer);
    TRACE("SMF Header Check -> ");
    if (!matchTag(in, "MThd")) {
        TRACE("-> error(not smf file)\n");
        std::fclose(in.file);
        return NotSmf;
    }
    TRACE("-> OK!\n");
    in.bigEndian(4);
    const int format = int(in.bigEndian(2));
    const int tracks = int(in.bigEndian(2));
    const int division = int(in.bigEndian(2));
    TRACE("SMF Format = %d\n", format);
    TRACE("Number of Track = %2d\n", tracks);
    // Only ticks per quarter note can be converted; every time is divided by it.
    if (in.eof || format >= 2 || division == 0 || (division & 0x8000)) {
        std::fclose(in.file);
        return NotSmf;
    }
    s_division = division;
    // Stays in place when the first track has no name event.
    std::memcpy(s_name, "Untitled    ", 12);
    report(2);
    for (int i = 0; i < tracks; ++i) {
        const int result = readTrack(in, i, tracks);
        if (result != Success) {
            std::fclose(in.file);
            return result;
        }
    }
    std::fclose(in.file);
    report(40);
    TRACE("DataArrayCount = %d\n", s_eventCount);
    TRACE("BeatArrayCount = %d\n", s_beatCount);
    return Success;
}

// The phrase body on its way out. Any failed byte marks the output failed.
struct Output
{
    std::FILE *file = nullptr;
    bool failed = false;
    // Counts record bytes only; the header and later patches go through put() and are not
    // included.
    int64_t bodySize = 0;

    // Keeps the low byte, so callers can pass shifted values without masking them.
    void put(int64_t b)
    {
        if (std::fputc(int(b & 0xFF), file) == EOF)
            failed = true;
    }
    // The second byte tells records apart: below 0x80 it is a note's key, otherwise a kind, namely
    // 0x80 for controllers and pitch bend, 0xAA for note extras, 0xFC for the end and 0xFF for a
    // long delta.
    void raw(int64_t b0, int64_t b1, int64_t b2, int64_t b3, int64_t b4)
    {
        put(b0);
        put(b1);
        put(b2);
        put(b3);
        put(b4);
        bodySize += 5;
    }
    // A record behind its delta: deltas past one byte travel in a long-delta record
    // before it. Success, or the result that ends the conversion.
    int record(int64_t delta, int64_t b1, int64_t b2, int64_t b3, int64_t b4)
    {
        if (delta < 0 || delta > Uint32Max)
            return ContentError;
        // A delta of 1000 (0x3E8) goes out as E8 FF 03 00 00, and the record itself then follows
        // with delta 0.
        if (delta > 255) {
            raw(delta, 0xFF, delta >> 8, delta >> 16, delta >> 24);
            delta = 0;
        }
        raw(delta, b1, b2, b3, b4);
        return check();
    }
    int check() const
    {
        if (failed)
            return OutputError;
        // With five-byte records, 1638 of them (8190 bytes) fit, long-delta and end records
        // included.
        return bodySize > Phraseconv_MaxBodySize ? TooLarge : Success;
    }
    bool seekPut(long offset, const unsigned char *bytes, int count)
    {
        if (std::fseek(file, offset, SEEK_SET) != 0)
            return false;
        for (int i = 0; i < count; ++i)
            put(bytes[i]);
        return !failed;
    }
};

int64_t floorMul96(int64_t ticks, int64_t division)
{
    return ticks * 96 / division;
}

// The clock after measure `to`, when `count` measures were complete at `clock`;
// kept within a range that later sums cannot overflow.
int64_t cutClockAt(int64_t to, int64_t count, int64_t measureTick, int64_t clock)
{
    // With 4 bars complete at clock 1536 and 288-tick bars, the clock after bar 8 is (8 - 4) * 288
    // + 1536 = 2688.
    const __int128 value = __int128(to - count) * measureTick + clock;
    return int64_t(std::clamp<__int128>(value, -CutLimit, CutLimit));
}

// Walks the sorted tables once and writes the phrase body. complete() relies on the length and
// beat that run() leaves behind, so it may follow only a successful run().
class WritingPass
{
public:
    explicit WritingPass(Output &out)
        : m_out(out)
    { }
    int run();
    // Size, length, time signature and name into the header.
    int complete();

private:
    int close(int64_t delta);
    void applyHeaderBeat(const Beat &b)
    {
        m_beats = b.numDen >> 8;
        // Length of one beat in phrase ticks. For 6/8 at 480 ticks per quarter the bar is 1440, so
        // 1440 / 6 * 96 / 480 = 48.
        m_ticksPerBeat = (int64_t(b.measureTick) / m_beats) * 96 / m_d;
    }

    Output &m_out;
    int64_t m_d = 96;
    int m_endKind = 0;
    // Position reached, in file ticks.
    int64_t m_clock = 0;
    // Clock from which the next advance is measured: that of the last record written or of the
    // last time signature passed.
    int64_t m_ref = 0;
    // Clock where the phrase begins; its length is measured from here.
    int64_t m_origin = 0;
    // Bar length in force at the start of the phrase, which close() uses to round the phrase
    // length.
    int64_t m_startMeasureTick = 0;
    int64_t m_beats = 4;
    int64_t m_ticksPerBeat = 96;
    int64_t m_phraseLength = 0;
};

int WritingPass::run()
{
    const Phraseconv_Settings &s = Phraseconv_settings;
    m_d = s_division;
    // A kind outside the known range falls back to the song's start, and likewise the end kind to
    // the song's end.
    const int startKind = s.startKind >= 0 && s.startKind <= 3 ? s.startKind : 0;
    m_endKind = s.endKind >= 0 && s.endKind <= 2 ? s.endKind : 0;
    // Measures before the first would put the start before the song.
    const int64_t from = std::max(1, s.fromMeasure);
    const int64_t to = s.toMeasure;
    const int n = s_eventCount;

    int64_t measureTick = 4 * m_d;
    int64_t count = 0;
    int64_t position = 0;
    m_startMeasureTick = 4 * m_d;
    int64_t cut = m_endKind == 2 ? to * 4 * m_d : 0;

    int startIndex = 0;
    if (startKind == 1) {
        while (startIndex < n && s_events[startIndex].status != 0x90)
            ++startIndex;
        if (startIndex == n)
            startIndex = 0;
        // Steps back to the first event sharing the note's clock, so controllers and bends sent
        // along with it are included.
        while (startIndex > 0 && s_events[startIndex - 1].time == s_events[startIndex].time)
            --startIndex;
    } else if (startKind == 3 && from != 1) {
        // Begins at the end marker so that the loop below can scan the signatures up to the song's
        // end; the index is walked back once the start clock is known.
        startIndex = n;
    }

    int beat = 0;
    if (startKind != 0) {
        m_clock = s_events[startIndex].time;
        int64_t lastApplied = 0;
        bool found = false;
        for (; beat < s_beatCount && s_beats[beat].clock <= m_clock; ++beat) {
            const Beat &b = s_beats[beat];
            // The start bar begins before this signature, so the bar length so far still applies.
            // With 384-tick bars, a signature at 3072 and fromMeasure 5, the test is 4 < 8 and the
            // start is 4 * 384 = 1536. A signature exactly on the start bar fails the test and is
            // applied first.
            if (startKind == 3 && from - 1 < count + (b.clock - m_ref) / measureTick) {
                m_clock = m_ref = m_ref + (from - 1 - count) * measureTick;
                found = true;
                break;
            }
            count += (b.clock - m_ref) / measureTick;
            m_ref = b.clock;
            measureTick = b.measureTick;
            if (m_endKind == 2)
                cut = cutClockAt(to, count, measureTick, b.clock);
            applyHeaderBeat(b);
            lastApplied = b.clock;
        }
        if (startKind == 3 && !found)
            m_clock = m_ref = lastApplied + (from - 1 - count) * measureTick;
        m_startMeasureTick = measureTick;
        const int64_t rest = m_clock - lastApplied;
        count += rest / measureTick;
        if (startKind == 3) {
            position = 0;
            count = from - 1;
            // Settles on the first event at or after the start clock.
            while (startIndex > 0 && s_events[startIndex - 1].time >= m_clock)
                --startIndex;
        } else {
            m_ref = m_clock;
            // The phrase may begin inside a bar: a first note at tick 400 with 384-tick bars
            // starts at position 16.
            position = rest % measureTick;
        }
        m_origin = m_clock;
    }
    // Nothing but the end record could follow: the start lies past every event.
    if (startIndex == n)
        return ContentError;
    if (m_endKind == 2)
        cut += cut % m_startMeasureTick;
    report(int(int64_t(startIndex) * 38 / (n + 1)) + 60);

    // Controller 88 gets no record of its own. Its latest value is held here for the next note,
    // while the one below takes values found between a note and its release.
    int64_t cc88BeforeNote = 0;
    int64_t cc88BeforeOff = 0;
    int64_t lastGate = 0;
    bool lastWasNote = false;
    bool written = false;
    for (int index = startIndex; index <= n; ++index) {
        const Event &e = s_events[index];
        // Releases are already covered by the gate of their note. Since m_ref does not move, the
        // next record's delta still includes the time they took.
        if (e.status == 0x80)
            continue;
        if (e.status == 0xB0 && e.data1 == 88) {
            cc88BeforeNote = e.data2;
            continue;
        }
        const bool marker = index == n;
        int64_t delta;
        int64_t advance;
        int64_t eventTime = e.time;
        if (marker && m_endKind != 0) {
            // The phrase ends with its last event (and that note's gate); the closing
            // step rounds it up to the end of that bar.
            const int64_t x = m_clock + (lastWasNote ? lastGate : 0);
            advance = x - m_clock;
            delta = advance * 96 / m_d;
            m_clock = x;
            eventTime = x;
        } else {
            // Converts absolute clocks and then subtracts, so rounding errors do not add up. At
            // 480 ticks per quarter, events at 0, 3 and 6 land on 0, 0 and 1, whereas converting
            // each gap of 3 would give 0 for ever.
            delta = floorMul96(e.time, m_d) - floorMul96(m_ref, m_d);
            advance = e.time - m_ref;
            m_clock += advance;
        }

        for (; beat < s_beatCount && s_beats[beat].clock <= m_clock; ++beat) {
            const Beat &b = s_beats[beat];
            count += (b.clock != m_ref ? 1 : 0) + (b.clock - m_ref) / measureTick;
            m_ref = b.clock;
            measureTick = b.measureTick;
            if (m_endKind == 2) {
                cut = cutClockAt(to, count, measureTick, b.clock);
                cut += cut % m_startMeasureTick;
            }
            if ((count == 0 && startKind == 0) || (startKind == 3 && from == 1))
                applyHeaderBeat(b);
            // A time signature starts a new bar, so only the ticks after it still count towards
            // the position.
            position = 0;
            advance = eventTime - b.clock;
        }

        // From position 300, an advance of 500 with 384-tick bars leaves 116, and 416 carries into
        // the next bar: two more bars counted, position 32.
        int64_t p = position + advance % measureTick;
        count += advance / measureTick;
        if (p >= measureTick) {
            ++count;
            p -= measureTick;
        }
        position = p;

        // An event at or past the cut is not written; the phrase is closed there instead.
        if (m_endKind == 2 && cut <= m_clock) {
            // Never before the last record written.
            const int64_t at = std::max(cut, m_ref);
            delta = floorMul96(at, m_d) - floorMul96(m_ref, m_d);
            m_clock = at;
            if (const int r = close(delta))
                return r;
            if (!written)
                return ContentError;
            return Success;
        }

        int result = Success;
        switch (e.status) {
        case 0x90: {
            int off = index + 1;
            for (; off < n; ++off) {
                const Event &o = s_events[off];
                if (o.status == 0x80 && o.data1 == e.data1)
                    break;
                if (o.status == 0xB0 && o.data1 == 88)
                    cc88BeforeOff = o.data2;
            }
            // A note without note-off lasts to the end marker.
            const int64_t offVelocity = s_events[off].data2;
            const int64_t gate = int64_t(s_events[off].time) - e.time;
            // The gate has 15 bits, split into a high byte below 0x80 and a low byte, hence the
            // cap. At 480 ticks per quarter a gate of 1440 becomes 288 = 0x120, written as 01 20.
            const int64_t gate96 = std::min<int64_t>(gate * 96 / m_d, 0x7FFF);
            // Extras are written for a nonzero controller 88 value, or for a release velocity
            // other than 64 if some real note-off had a nonzero one. A file whose releases all
            // have velocity 0 therefore keeps the short form.
            const bool extended = cc88BeforeNote != 0 || cc88BeforeOff != 0
                    || (offVelocity != 64 && (s_velocityFlags & 6) != 0);
            if (extended) {
                // The extras record comes first and takes the delta; the note follows at delta 0.
                result = m_out.record(delta, 0xAA, cc88BeforeNote, offVelocity, cc88BeforeOff);
                if (result == Success)
                    result = m_out.record(0, e.data1, e.data2, (gate96 >> 8) & 0x7F, gate96);
                cc88BeforeNote = 0;
                cc88BeforeOff = 0;
            } else {
                result = m_out.record(delta, e.data1, e.data2, (gate96 >> 8) & 0x7F, gate96);
            }
            lastGate = gate;
            lastWasNote = true;
            written = true;
            break;
        }
        case 0xB0:
        case 0xE0:
            result = m_out.record(delta, 0x80, e.status, e.data1, e.data2);
            lastWasNote = false;
            written = true;
            break;
        default: // the end marker
            if (m_endKind == 0 && position != 0) {
                const int64_t rest = measureTick - position;
                // Fills the last bar, rounding up so that the end never falls short of it. With 12
                // ticks left at 480 per quarter, 2.4 phrase ticks become 3.
                delta += (rest * 96 + m_d - 1) / m_d;
                m_clock += rest;
            }
            if (const int r = close(delta))
                return r;
            return written ? Success : ContentError;
        }
        if (result != Success)
            return result;
        // Moves on only after a record has been written, so skipped events leave their time to the
        // next delta.
        m_ref = e.time;
        report(int(int64_t(index) * 38 / (n + 1)) + 60);
    }
    return ContentError;
}

// Ends the phrase on a whole number of its starting bars. In 3/4 a bar is 288 phrase ticks, so a
// span of 700 leaves 124 over and gains 164, making 864. The end record's delta grows by the same
// amount.
int WritingPass::close(int64_t delta)
{
    const int64_t span = floorMul96(m_clock - m_origin, m_d);
    // The header keeps 2 to 8 quarter-note beats or 2 to 16 eighth-note beats. Any other
    // signature, such as 2/2 with its 192-tick beat, is replaced by 4/4 with a 384-tick bar.
    const bool keep = (m_ticksPerBeat == 96 && m_beats >= 2 && m_beats <= 8)
            || (m_ticksPerBeat == 48 && m_beats >= 2 && m_beats <= 16);
    int64_t m = floorMul96(m_startMeasureTick, m_d);
    // A bar of less than one phrase tick cannot round the length.
    if (!keep || m == 0) {
        m_startMeasureTick = 4 * m_d;
        m_beats = 4;
        m_ticksPerBeat = 96;
        m = 384;
    }
    const int64_t r = span % m;
    m_phraseLength = span;
    if (r != 0) {
        m_phraseLength += m - r;
        delta += m - r;
    }
    if (m_phraseLength > Uint32Max)
        return ContentError;
    return m_out.record(delta, 0xFC, 0, 0, 0);
}

int WritingPass::complete()
{
    report(98);
    const auto le = [](int64_t v, unsigned char *b) {
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<unsigned char>(v >> (8 * i));
    };
    unsigned char size[4];
    unsigned char length[4];
    // The stored size is that of the whole file, header included, low byte first.
    le(m_out.bodySize + Phraseconv_HeaderSize, size);
    le(m_phraseLength, length);
    const unsigned char beat[2] = {static_cast<unsigned char>(m_ticksPerBeat),
                                   static_cast<unsigned char>(m_beats)};
    // Has to run before the name is written below; failed conversions do not get this far.
    if (s_nameReplacer)
        s_nameReplacer(s_name, 12);
    const bool ok = m_out.seekPut(4, size, 4) && m_out.seekPut(12, length, 4)
            && m_out.seekPut(17, beat, 2)
            && m_out.seekPut(22, reinterpret_cast<const unsigned char *>(s_name), 12);
    return ok ? Success : OutputError;
}

} // namespace

void Phraseconv_setphrasenamereplacer(Phraseconv_NameReplacer replacer)
{
    // Null turns the callback off, and the template's or track's name is then written as read.
    s_nameReplacer = replacer;
}

void Phraseconv_setprogressnotifier(Phraseconv_ProgressNotifier notifier)
{
    s_progress = notifier;
}

void Phraseconv_settracestream(std::FILE *stream)
{
    s_traceStream.store(stream);
}

void Phraseconv_initialize()
{
    Phraseconv_Settings &s = Phraseconv_settings;
    s.channel = 0;
    s.startKind = 0;
    s.endKind = 0;
    s.fromMeasure = 0;
    s.toMeasure = 0;
    s.notePass = 1;
    s.pitchBendPass = 1;
    for (int &pass : s.controllerPass)
        pass = 1;
    // Just the pointers are kept, so strings a host puts here must stay alive until
    // Phraseconv_execute returns.
    s.inputPath = "test.mid";
    s.outputPath = "output.dat";
}

namespace {

// complete() overwrites the fields at offsets 4, 12, 17 and 22; the remaining bytes reach the file
// as they stand here.
const unsigned char HeaderTemplate[Phraseconv_HeaderSize] = {
        'P', 'K', 'A', 'V', 44, 0, 0, 0, 1,   0,   0,   0,   0x80, 1,   0,   0,   0,
        24,  4,   0,   0,   0,  'U', 'n', 't', 'i', 't', 'l', 'e',  'd', ' ', ' ', ' ', ' '};

// The header must be written first so that the records land behind it; its final values are known
// only after run().
int writeFile(Output &out)
{
    for (unsigned char b : HeaderTemplate)
        out.put(b);
    if (out.failed)
        return OutputError;
    WritingPass pass(out);
    const int result = pass.run();
    return result == Success ? pass.complete() : result;
}

} // namespace

// Resets the tables and flags at the start, so a conversion can follow a failed one. The output is
// opened only after the input has been read, so an input error leaves an existing file untouched;
// a later error may leave an incomplete one.
int Phraseconv_execute()
{
    s_trace = s_traceStream.load();
    s_eventCount = 0;
    s_beatCount = 0;
    s_velocityFlags = 0;
    s_songEnd = 0;
    report(0);

    int result = readFile();
    if (result != Success)
        return result;
    sortTables();
    // Placed after the sort because it must stay last: the writing pass stops at it, and a note
    // without a release takes its end time from it.
    s_events[s_eventCount] = {std::int32_t(s_songEnd), 0xFC, 0, 0};
    traceTables();
    report(60);

    Output out;
    out.file = std::fopen(Phraseconv_settings.outputPath, "wb");
    if (!out.file) {
        TRACE("error!\n");
        return OutputError;
    }
    std::setvbuf(out.file, s_outputBuffer, _IOFBF, sizeof s_outputBuffer);
    result = writeFile(out);
    if (result != Success) {
        if (result == OutputError)
            TRACE("error!\n");
        std::fclose(out.file);
        return result;
    }
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    if (std::fclose(out.file) != 0) {
        TRACE("error!\n");
        return OutputError;
    }
    report(100);
    return Success;
}
