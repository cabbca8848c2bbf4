#pragma once

// Standard MIDI File to phrase data body. A plain C-style unit: the settings, tables
// and callbacks are process-wide, so only one conversion may run at a time; the
// PhraseConverter service serialises them. It allocates nothing.

#include <cstdio>

enum {
    Phraseconv_ControllerCount = 102,
    // Room of the event table and of the time-signature table.
    Phraseconv_TableSize = 82000,
    Phraseconv_HeaderSize = 34,
    Phraseconv_MaxBodySize = 8191
};

// Filled by the host between Phraseconv_initialize and Phraseconv_execute.
struct Phraseconv_Settings
{
    int channel;     // 0..15
    int startKind;   // 0 song start, 1 first note, 2 first event, 3 fromMeasure
    int endKind;     // 0 song end, 1 last event, 2 after toMeasure
    int fromMeasure; // counted from 1
    int toMeasure;   // counted from 1
    int notePass;
    int pitchBendPass;
    int controllerPass[Phraseconv_ControllerCount];
    const char *inputPath;
    const char *outputPath;
};

extern Phraseconv_Settings Phraseconv_settings;

// May rewrite the name bytes in place; called once with the 12-byte name (no NUL).
typedef void (*Phraseconv_NameReplacer)(char *name, int length);
// Progress out of total (always 100).
typedef void (*Phraseconv_ProgressNotifier)(int done, int total);

void Phraseconv_setphrasenamereplacer(Phraseconv_NameReplacer replacer);
void Phraseconv_setprogressnotifier(Phraseconv_ProgressNotifier notifier);
// Where the trace of every conversion goes: standard output until a host sets
// another stream; null prints nothing.
void Phraseconv_settracestream(std::FILE *stream);
// Settings back to their defaults; the callbacks and the trace stream stay.
void Phraseconv_initialize();
// One whole conversion: 0 success, 1 input cannot be opened, 2 track or content
// error, 3 too many events or body too large, 4 not a format 0/1 file, 5 output
// cannot be written.
int Phraseconv_execute();
