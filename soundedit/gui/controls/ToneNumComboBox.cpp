/*
 * Steps through a tone list whose kinds each occupy two separate stretches of rows. A text is
 * looked up as a row, the row is matched to its kind, and the row becomes a position on a joined
 * scale where the extra stretch follows directly after the main one. Differences and steps are
 * computed on that scale and, for steps, mapped back to a row and its text.
 */
#include "ToneNumComboBox.h"

#include <QMutex>

#include <algorithm>

namespace nuv::velk::gui {

namespace {

// A row that lies in no stretch has no kind; steps and differences from it do nothing.
bool kindOf(int row, ToneNumComboBox::ToneNumInfo *info, bool *inMain)
{
    // No enumerator has the value -1, so finding it unchanged after the call shows that
    // getCategory matched no stretch.
    constexpr int unset = -1;
    auto kind = ToneNumComboBox::TNCB_CATEGORY(unset);
    bool main = false;
    ToneNumComboBox::getCategory(row, &kind, &main);
    if (int(kind) == unset)
        return false;
    *info = ToneNumComboBox::toneNumInfos().value(kind);
    *inMain = main;
    return true;
}

int joinedPosition(int row, const ToneNumComboBox::ToneNumInfo &info, bool inMain)
{
    // For Kind0, row 1172 becomes 1172 - 1170 + 40 = 42, the third place after main rows 0 to 39.
    // The result is a position within the kind, not a row: row 42 itself belongs to Kind1.
    return inMain ? row : row - info.extraFirst + info.joinedExtraFirst;
}

} // namespace

ToneNumComboBox::ToneNumComboBox(QWidget *parent)
    : PsLookupComboBox(parent)
{ }

QHash<ToneNumComboBox::TNCB_CATEGORY, ToneNumComboBox::ToneNumInfo> ToneNumComboBox::toneNumInfos()
{
    static QMutex mutex;
    static QHash<TNCB_CATEGORY, ToneNumInfo> infos;
    // The shared table is filled again on each call, so the lock must also cover the copy made by
    // the return.
    QMutexLocker locker(&mutex);
    const auto set
            = [](TNCB_CATEGORY kind, int mainFirst, int mainLast, int extraFirst, int extraLast) {
                  // Both ends are inclusive. Kind0 gets 40 main and 10 extra rows, with the extra
                  // ones joined at 40 to 49.
                  const int mainCount = mainLast - mainFirst + 1;
                  const int extraCount = extraLast - extraFirst + 1;
                  infos.insert(kind,
                               {mainCount, mainFirst, mainLast, extraCount, extraFirst, extraLast,
                                mainLast + 1, mainLast + extraCount});
              };
    set(Kind0, 0, 39, 1170, 1179);
    set(Kind1, 40, 114, 1180, 1199);
    set(Kind2, 115, 159, 1200, 1209);
    set(Kind3, 425, 439, 1330, 1339);
    set(Kind4, 245, 373, 1270, 1319);
    set(Kind5, 972, 1110, 1760, 1789);
    set(Kind6, 1111, 1149, 1790, 1819);
    set(Kind7, 680, 779, 1460, 1559);
    return infos;
}

void ToneNumComboBox::getCategory(int row, TNCB_CATEGORY *kind, bool *inMain)
{
    const auto infos = toneNumInfos();
    for (auto it = infos.constBegin(); it != infos.constEnd(); ++it) {
        const ToneNumInfo &info = it.value();
        // The stretches do not overlap, so the unspecified order of the hash cannot change the
        // result.
        const bool main = row >= info.mainFirst && row <= info.mainLast;
        if (main || (row >= info.extraFirst && row <= info.extraLast)) {
            *kind = it.key();
            *inMain = main;
            return;
        }
    }
}

int ToneNumComboBox::rowOf(const QString &text) const
{
    return findData(text, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int ToneNumComboBox::getValueDiff(const QString &from, const QString &to)
{
    const int ra = rowOf(from);
    const int rb = rowOf(to);
    if (ra < 0 || rb < 0)
        return 0;
    ToneNumInfo a, b;
    bool aMain = false, bMain = false;
    // mainFirst differs for each kind and so serves as its identity. Within Kind0, going from row
    // 39 to row 1170 gives 40 - 39 = 1.
    if (!kindOf(ra, &a, &aMain) || !kindOf(rb, &b, &bMain) || a.mainFirst != b.mainFirst)
        return 0;
    return joinedPosition(rb, b, bMain) - joinedPosition(ra, a, aMain);
}

QString ToneNumComboBox::addDiffValue(const QString &value, int diff)
{
    if (diff == 0)
        return value;
    const int row = rowOf(value);
    ToneNumInfo info;
    bool inMain = false;
    if (row < 0 || !kindOf(row, &info, &inMain))
        return value;
    // Each kind's extra stretch lies above its main one, so this comparison is enough to tell them
    // apart. Row 38 with a diff of 3 gives 41, which maps back to row 1171.
    int p = row < info.extraFirst ? row + diff
                                  : row - info.extraFirst + info.joinedExtraFirst + diff;
    // Clamping on the joined scale stops a large step at the first main or the last extra tone of
    // the kind.
    p = std::clamp(p, info.mainFirst, info.joinedExtraLast);
    int newRow = p < info.joinedExtraFirst ? p : p - info.joinedExtraFirst + info.extraFirst;
    if (newRow >= count())
        newRow = count() - 1;
    return itemText(newRow);
}

} // namespace nuv::velk::gui
