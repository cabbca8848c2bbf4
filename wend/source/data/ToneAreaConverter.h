#pragma once

#include "PsTypes.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>

namespace nuv::lodge::data {

namespace PS = nuv::lodge::sysex::PS;

// Between the keyboard's single TONE numbering and the per-kind (timbre) numberings
// of melody, drum and hex layer tones, per model code, from the model's table resource.
class ToneAreaConverter
{
public:
    ToneAreaConverter() = delete;

    static void setup(const QString &code);
    // Only for a category and area of the table; anything else gives -1.
    static int timbreAreaToToneArea(const QString &code, PS::Category category, int timbreArea);
    // A tone area without a pair gives SYSTEM and 0.
    static PS::Category toneAreaToTimbreCategory(const QString &code, int toneArea);
    static int toneAreaToTimbreArea(const QString &code, int toneArea);

private:
    static void setupLocked(const QString &code);
    static QPair<PS::Category, int> timbreOf(const QString &code, int toneArea);

    static QSet<QString> s_init;
    static QHash<QString, QHash<PS::Category, QList<int>>> s_timbre2tone;
    static QHash<QString, QHash<int, QPair<PS::Category, int>>> s_tone2timbre;
    static QMutex s_mutex;
};

// Melody user areas fall into instrument groups whose empty templates differ.
class MelodyUserAreaConverter
{
public:
    enum MelodyType {
        NoMelodyType = -1,
        Piano = 0,
        EPiano = 1,
        Organ = 2,
        Strings = 3,
        Guitar = 4,
        Various = 5
    };

    static int melodyAreaToToneArea(int area) { return area; }
    static int toneAreaToMelodyArea(int area) { return area; }
    static MelodyType melodyType(int area);
    static QString melodyTypeToString(MelodyType type);
};

} // namespace nuv::lodge::data
