/*
 * Converts between a timbre category with its area and the single tone numbering, and sorts melody
 * user areas into instrument types. The tone mapping is read from a resource once per model code
 * and kept in static tables for both directions. Lookups take the mutex, load the table if needed
 * and read it under the same lock, so no separate setup call is required first.
 */
#include "ToneAreaConverter.h"

#include "PsUtility.h"

#include <QFile>

namespace nuv::lodge::data {

using sysex::PS::PsUtility;

QSet<QString> ToneAreaConverter::s_init;
QHash<QString, QHash<PS::Category, QList<int>>> ToneAreaConverter::s_timbre2tone;
QHash<QString, QHash<int, QPair<PS::Category, int>>> ToneAreaConverter::s_tone2timbre;
QMutex ToneAreaConverter::s_mutex;

void ToneAreaConverter::setup(const QString &code)
{
    QMutexLocker lock(&s_mutex);
    setupLocked(code);
}

// The caller must hold s_mutex. Methods that already hold it call this and not setup(), which
// would lock the mutex a second time and hang.
void ToneAreaConverter::setupLocked(const QString &code)
{
    if (s_init.contains(code))
        return;

    QHash<PS::Category, QList<int>> timbre2tone;
    QHash<int, QPair<PS::Category, int>> tone2timbre;
    QFile file(QStringLiteral(":/%1/ToneArea.txt").arg(code));
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            QByteArray line = file.readLine().trimmed();
            const int zero = line.indexOf('\0');
            if (zero >= 0)
                line.truncate(zero);
            // The first field is the category and the third a comma-separated list of tone areas;
            // the second is not used.
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (fields.size() < 3)
                continue;
            const PS::Category category = PsUtility::stringToCategory(fields[0]);
            const QStringList pieces = fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts);
            QList<int> toneAreas;
            toneAreas.reserve(pieces.size());
            for (int j = 0; j < pieces.size(); ++j) {
                const int toneArea = pieces[j].toInt(nullptr, 10);
                toneAreas.append(toneArea);
                // The place in the list is the timbre area: a list "40,41" links tone area 40 to
                // timbre area 0 and 41 to 1. A tone area listed twice keeps the later entry.
                tone2timbre.insert(toneArea, {category, j});
            }
            timbre2tone.insert(category, toneAreas);
        }
        file.close();
    }
    s_timbre2tone.insert(code, timbre2tone);
    s_tone2timbre.insert(code, tone2timbre);
    // Set even when the file could not be opened, so the empty tables stay and the file is not
    // tried again.
    s_init.insert(code);
}

int ToneAreaConverter::timbreAreaToToneArea(const QString &code, PS::Category category,
                                            int timbreArea)
{
    QMutexLocker lock(&s_mutex);
    setupLocked(code);
    const QList<int> toneAreas = s_timbre2tone.value(code).value(category);
    // An unknown code or category gives an empty list, so it ends in -1 just like an area out of
    // range.
    return timbreArea >= 0 && timbreArea < toneAreas.size() ? toneAreas[timbreArea] : -1;
}

QPair<PS::Category, int> ToneAreaConverter::timbreOf(const QString &code, int toneArea)
{
    QMutexLocker lock(&s_mutex);
    setupLocked(code);
    // PS::SYSTEM marks a tone area without a mapping.
    return s_tone2timbre.value(code).value(toneArea, {PS::SYSTEM, 0});
}

PS::Category ToneAreaConverter::toneAreaToTimbreCategory(const QString &code, int toneArea)
{
    return timbreOf(code, toneArea).first;
}

int ToneAreaConverter::toneAreaToTimbreArea(const QString &code, int toneArea)
{
    return timbreOf(code, toneArea).second;
}

// The ranges are inclusive and adjoin from 0 to 129; negative areas and those from 130 up have no
// type.
MelodyUserAreaConverter::MelodyType MelodyUserAreaConverter::melodyType(int area)
{
    if (area >= 0 && area <= 9)
        return Piano;
    if (area >= 10 && area <= 29)
        return EPiano;
    if (area >= 30 && area <= 39)
        return Organ;
    if (area >= 40 && area <= 49)
        return Strings;
    if (area >= 50 && area <= 99)
        return Guitar;
    if (area >= 100 && area <= 129)
        return Various;
    return NoMelodyType;
}

QString MelodyUserAreaConverter::melodyTypeToString(MelodyType type)
{
    switch (type) {
    case Piano:
        return QStringLiteral("Piano");
    case EPiano:
        return QStringLiteral("EPiano");
    case Organ:
        return QStringLiteral("Organ");
    case Strings:
        return QStringLiteral("Strings");
    case Guitar:
        return QStringLiteral("Guitar");
    case Various:
        return QStringLiteral("Various");
    case NoMelodyType:
        return QStringLiteral("Unknown");
    }
    return QString();
}

} // namespace nuv::lodge::data
