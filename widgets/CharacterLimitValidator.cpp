/*
 * Trims text to the limit instead of rejecting it: validate edits the text and the cursor in place
 * and answers Acceptable in either case. Steps and cuts fall between whole surrogate pairs, so no
 * pair is split.
 */
#include "CharacterLimitValidator.h"

namespace {

bool pairAt(const QString &text, int i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

} // namespace

CharacterLimitValidator::CharacterLimitValidator(int limit, QObject *parent)
    : QValidator(parent)
    , m_limit(limit)
{ }

int CharacterLimitValidator::characterCount(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); i += pairAt(text, i) ? 2 : 1)
        ++count;
    return count;
}

QValidator::State CharacterLimitValidator::validate(QString &text, int &cursor) const
{
    int excess = characterCount(text) - m_limit;
    if (excess <= 0)
        return Acceptable;
    // Backwards from the cursor, a character at a time; what is left over comes off the end.
    int start = qBound(0, cursor, text.size());
    // With limit 3, "abXYc" and the cursor at 4, the excess is 2 and start goes from 4 to 2,
    // leaving "abc".
    while (excess > 0 && start > 0) {
        start -= start >= 2 && pairAt(text, start - 2) ? 2 : 1;
        --excess;
    }
    text.remove(start, qBound(0, cursor, text.size()) - start);
    cursor = start;
    // Needed when too few characters stood before the cursor to absorb the excess.
    fixup(text);
    cursor = qMin(cursor, text.size());
    return Acceptable;
}

void CharacterLimitValidator::fixup(QString &text) const
{
    int end = 0;
    for (int count = 0; end < text.size() && count < m_limit; ++count)
        end += pairAt(text, end) ? 2 : 1;
    text.truncate(end);
}
