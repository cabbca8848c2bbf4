#pragma once

#include "PhraseConvertEvents.h"

#include <QSet>

namespace nuv::lodge::etc {

// The settings of one phrase conversion, copied from the application settings at the
// drop into the queued command and from there into the engine.
struct PhraseConverterParameter
{
    enum Start : int { BeginningOfSong = 0, FirstNote = 1, FirstEvent = 2, SelectedMeasureStart = 3 };
    enum End : int { EndOfSong = 0, LastEvent = 1, SelectedMeasureEnd = 2 };

    int channel = 0;
    Start start = BeginningOfSong;
    int fromMeasure = 1;
    End end = EndOfSong;
    int toMeasure = 9999;
    QSet<PhraseConvertEvents::E> blockingEvents;

    bool operator==(const PhraseConverterParameter &o) const
    {
        return channel == o.channel && start == o.start && fromMeasure == o.fromMeasure
                && end == o.end && toMeasure == o.toMeasure && blockingEvents == o.blockingEvents;
    }
    bool operator!=(const PhraseConverterParameter &o) const { return !(*this == o); }
};

} // namespace nuv::lodge::etc
