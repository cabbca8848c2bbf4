#pragma once

#include <QSet>
#include <QString>

namespace nuv {
namespace lodge {
namespace etc {

// The MIDI event kinds that the phrase converter lets through or blocks, with their
// setting texts (stored in the settings) and display texts.
class PhraseConvertEvents
{
public:
    enum E {
        Note = 0,
        PitchBend = 1,
        CC000 = 2,
        CC101 = 103,
        // What a setting text naming no event gives.
        Unknown = 104
    };

    static QString toSettingText(E event);
    static QString toDisplayText(E event);
    static E settingTextToEnum(const QString &text);
    static QSet<E> allEvents();
};

} // namespace etc
} // namespace lodge
} // namespace nuv
