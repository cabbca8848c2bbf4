/*
 * Supplies fixed lists for choosing controllers and mixer parameters. The label lists are put
 * together from one table of names on first request, separately for the two-digit and the
 * three-digit form, and later requests return the finished list. Numbers without a name still get
 * a label, so a label's position in the list equals its controller number.
 */
#include "ControlChangeNumberName.h"

#include <QMap>
#include <QMutex>

#include <atomic>

namespace nuv::velk::data {

namespace {

// The four entries from 98 to 101 are added only for the three-digit list; the two-digit list
// stops at 97.
QMap<int, QString> controllerNames(bool withParameterNumbers)
{
    QMap<int, QString> names {
            {0, QStringLiteral("Bank MSB")},     {1, QStringLiteral("Modulat")},
            {5, QStringLiteral("PortaTime")},    {6, QStringLiteral("Data MSB")},
            {7, QStringLiteral("Volume")},       {10, QStringLiteral("Pan")},
            {11, QStringLiteral("Express")},     {32, QStringLiteral("Bank LSB")},
            {38, QStringLiteral("Data LSB")},    {64, QStringLiteral("Hold 1")},
            {65, QStringLiteral("PortaOn/Off")}, {66, QStringLiteral("Sostenuto")},
            {67, QStringLiteral("Soft")},        {71, QStringLiteral("Resonance")},
            {72, QStringLiteral("Release")},     {73, QStringLiteral("Attack")},
            {74, QStringLiteral("Cutoff")},      {76, QStringLiteral("Vib Rate")},
            {77, QStringLiteral("Vib Depth")},   {78, QStringLiteral("Vib Delay")},
            {91, QStringLiteral("Reverb")},      {93, QStringLiteral("Chorus")},
            {94, QStringLiteral("Delay")},
    };
    if (withParameterNumbers) {
        names.insert(98, QStringLiteral("NRPN LSB"));
        names.insert(99, QStringLiteral("NRPN MSB"));
        names.insert(100, QStringLiteral("RPN LSB"));
        names.insert(101, QStringLiteral("RPN MSB"));
    }
    return names;
}

// The unnamed runs are padded with blanks rather than zeros in the three-digit labels.
bool inBlankPaddedRun(int number)
{
    return (number >= 12 && number <= 31) || (number >= 33 && number <= 37)
            || (number >= 39 && number <= 63) || (number >= 79 && number <= 90);
}

// A number missing from the table ends after its colon. With three digits, 3 gives "CC003:" and 12
// gives "CC 12:", while the two-digit form of 12 is "CC12:".
QStringList buildLabels(int digits)
{
    const bool three = digits == 3;
    const QMap<int, QString> names = controllerNames(three);
    const int count = three ? 102 : 98;
    QStringList labels;
    for (int number = 0; number < count; ++number) {
        const QChar fill = three && inBlankPaddedRun(number) ? QLatin1Char(' ') : QLatin1Char('0');
        labels << QStringLiteral("CC%1:%2").arg(number, digits, 10, fill).arg(names.value(number));
    }
    return labels;
}

// Each digit width is its own instantiation with its own flag, mutex and list. The release store
// pairs with the acquire load, so a thread that sees the flag set also sees the complete list and
// can read it without the lock. This holds only as long as the list is not changed after the flag
// is set.
template<int Digits>
QStringList labelsOnce()
{
    static std::atomic<bool> built {false};
    static QMutex mutex;
    static QStringList labels;
    if (!built.load(std::memory_order_acquire)) {
        QMutexLocker locker(&mutex);
        // Asked again under the lock, because another thread may have built the list while this
        // one waited.
        if (!built.load(std::memory_order_relaxed)) {
            labels = buildLabels(Digits);
            built.store(true, std::memory_order_release);
        }
    }
    return labels;
}

} // namespace

QStringList ControlChangeNumberName::get(NumberNameType type)
{
    switch (type) {
    case TwoDigits:
        return labelsOnce<2>();
    case ThreeDigits:
        return labelsOnce<3>();
    }
    return QStringList();
}

QList<unsigned int> PatchMixerLinedList::get()
{
    // PATCH_PART_VOLUME, _PAN, _FINE_TUNE, _COARSE_TUNE, _RESONANCE_ENABLE,
    // _RESONANCE_RETURN_LEVEL.
    static const QList<unsigned int> ids {234, 236, 229, 230, 232, 233};
    return ids;
}

} // namespace nuv::velk::data
