#pragma once

#include <QValidator>

// Holds a line edit's text to a number of characters, one beyond the first plane (an
// emoji) counting once: a line edit's maximum length counts UTF-16 units and keeps half
// of such a character. Text over the limit loses the characters just before the cursor,
// the end of what was typed or pasted, as the maximum length drops the end of an insertion;
// text set whole keeps its first characters.
class CharacterLimitValidator : public QValidator
{
    Q_OBJECT

public:
    CharacterLimitValidator(int limit, QObject *parent = nullptr);

    State validate(QString &text, int &cursor) const override;
    void fixup(QString &text) const override;

    // The number of characters of text; a lone surrogate counts as one.
    static int characterCount(const QString &text);

private:
    int m_limit;
};
