/*
 * Translates between MIDI event kinds and their texts. A controller's kind is its controller
 * number plus CC000, and its texts are computed from that offset instead of being stored one by
 * one. The way back from a setting text uses a table filled through toSettingText() itself, so the
 * two directions cannot drift apart.
 */
#include "PhraseConvertEvents.h"

#include "OnceTable.h"

#include <QHash>

namespace nuv {
namespace lodge {
namespace etc {

namespace {

// An empty name marks a controller without a label here; its display text then ends at the colon,
// as in "CC003:".
const char *controllerName(int cc)
{
    switch (cc) {
    case 0:
        return "Bank MSB";
    case 1:
        return "Modulat";
    case 5:
        return "PortaTime";
    case 6:
        return "Data MSB";
    case 7:
        return "Volume";
    case 10:
        return "Pan";
    case 11:
        return "Express";
    case 32:
        return "Bank LSB";
    case 38:
        return "Data LSB";
    case 64:
        return "Hold 1";
    case 65:
        return "PortaOn/Off";
    case 66:
        return "Sostenuto";
    case 67:
        return "Soft";
    case 71:
        return "Resonance";
    case 72:
        return "Release";
    case 73:
        return "Attack";
    case 74:
        return "Cutoff";
    case 76:
        return "Vib Rate";
    case 77:
        return "Vib Depth";
    case 78:
        return "Vib Delay";
    case 91:
        return "Reverb";
    case 93:
        return "Chorus";
    case 94:
        return "Delay";
    case 98:
        return "NRPN LSB";
    case 99:
        return "NRPN MSB";
    case 100:
        return "RPN LSB";
    case 101:
        return "RPN MSB";
    default:
        return "";
    }
}

// Pads the controller number to three digits: event 9 less CC000, which is 2, gives 7 and so
// "CC007".
QString ccText(int event)
{
    return QStringLiteral("CC%1").arg(event - PhraseConvertEvents::CC000, 3, 10, QLatin1Char('0'));
}

} // namespace

QString PhraseConvertEvents::toSettingText(E event)
{
    switch (event) {
    case Note:
        return QStringLiteral("Note");
    case PitchBend:
        return QStringLiteral("PitchBend");
    default:
        if (event >= CC000 && event <= CC101)
            return ccText(event);
        return QString();
    }
}

QString PhraseConvertEvents::toDisplayText(E event)
{
    switch (event) {
    case Note:
        return QStringLiteral("Note On/Off");
    case PitchBend:
        return QStringLiteral("Pitch Bend");
    default:
        if (event >= CC000 && event <= CC101)
            return ccText(event) + QLatin1Char(':') + QLatin1String(controllerName(event - CC000));
        return QString();
    }
}

PhraseConvertEvents::E PhraseConvertEvents::settingTextToEnum(const QString &text)
{
    // The match is exact, so "CC007" gives event 9 while "CC7" or "cc007" gives Unknown.
    static sysex::OnceTable<QHash<QString, E>> table;
    const QHash<QString, E> &byText = table.get([](QHash<QString, E> &t) {
        for (int e = Note; e <= CC101; ++e)
            t.insert(toSettingText(E(e)), E(e));
    });
    return byText.value(text, Unknown);
}

QSet<PhraseConvertEvents::E> PhraseConvertEvents::allEvents()
{
    static sysex::OnceTable<QSet<E>> all;
    return all.get([](QSet<E> &s) {
        // Runs from 0 to 103, so the set holds 104 kinds and leaves Unknown out.
        for (int e = Note; e <= CC101; ++e)
            s.insert(E(e));
    });
}

} // namespace etc
} // namespace lodge
} // namespace nuv
