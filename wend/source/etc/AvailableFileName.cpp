/*
 * Replaces what a name cannot hold with "_", using lookup sets that are built on first use and
 * then only read. get() settles the cases that concern a name as a whole (empty, reserved, dots)
 * and leaves single characters to mapCharacters(); getFileName() splits at the first dot and sends
 * each part through one of the two. toAvailableDataName() works the other way, from an allowed set
 * instead of a forbidden one. fitToNameLimit() replaces nothing and only shortens.
 */
#include "AvailableFileName.h"

#include <QFile>

namespace nuv::lodge::etc {

const QSet<QChar> &AvailableFileName::unavailableFileNameCharSet()
{
    static const QSet<QChar> set {QChar(0x3C), QChar(0x3E), QChar(0x3A), QChar(0x22), QChar(0x2F),
                                  QChar(0x5C), QChar(0x7C), QChar(0x3F), QChar(0x2A)};
    return set;
}

namespace {

// Controls (C0, DEL, C1), line and paragraph separators and the invisible format
// characters (bidirectional marks, embeddings, overrides and isolates, zero-width
// characters, the byte-order mark, ...): a name from the keyboard or a package must not
// break a line, hide a character or turn its text around on screen.
bool isControl(uint u)
{
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
        return true;
    switch (QChar::category(u)) {
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

} // namespace

const QSet<QString> &AvailableFileName::unavailableFileNameSet()
{
    static const QSet<QString> set {QStringLiteral("."), QStringLiteral("..")};
    return set;
}

const QSet<QString> &AvailableFileName::unavailableFileBaseNameSet()
{
    // Lower case throughout, because get() lowers a name before it looks here. The loop adds com1
    // to com9 and lpt1 to lpt9, 22 names in all.
    static const QSet<QString> set = [] {
        QSet<QString> names {QStringLiteral("aux"), QStringLiteral("con"), QStringLiteral("nul"),
                             QStringLiteral("prn")};
        for (int i = 1; i <= 9; ++i) {
            names.insert(QStringLiteral("com%1").arg(i));
            names.insert(QStringLiteral("lpt%1").arg(i));
        }
        return names;
    }();
    return set;
}

const QString &AvailableFileName::availableDataNameCharSet()
{
    // The 94 visible ASCII characters and the space, 95 in all.
    static const QString set = [] {
        QString chars;
        for (ushort c = 0x21; c <= 0x7E; ++c)
            chars.append(QChar(c));
        chars.append(QChar(0x20));
        return chars;
    }();
    return set;
}

QString AvailableFileName::get(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("_");
    // The whole text is compared, so "CON" becomes "CON_" but "con.txt" passes; getFileName()
    // hands over "con" alone and gets "con_.txt".
    if (unavailableFileBaseNameSet().contains(name.toLower()))
        return name + QLatin1Char('_');
    // Has to come before the leading dot is replaced, or ".." would end up as "_.".
    if (unavailableFileNameSet().contains(name))
        return QStringLiteral("_");

    QString result = name;
    if (result.startsWith(QLatin1Char('.')))
        result[0] = QLatin1Char('_');
    return mapCharacters(result);
}

QString AvailableFileName::mapCharacters(const QString &text)
{
    const QSet<QChar> &unavailable = unavailableFileNameCharSet();
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A format character beyond the first plane (a tag, say) is one "_", not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (isControl(code)) {
                result += QLatin1Char('_');
            } else {
                result += c;
                result += text.at(i + 1);
            }
            ++i;
            continue;
        }
        // Half a surrogate pair standing alone is neither in the set nor a control, so it is kept.
        result += unavailable.contains(c) || isControl(c.unicode()) ? QChar(QLatin1Char('_')) : c;
    }
    return result;
}

QString AvailableFileName::fitToNameLimit(const QString &baseName, const QString &tail)
{
    // What the tail leaves for the base: "(2).ZTN" takes 7 bytes and leaves 248, enough for 124
    // letters of two bytes each in UTF-8.
    int room = nameByteLimit - int(QFile::encodeName(tail).size());
    if (QFile::encodeName(baseName).size() <= room)
        return baseName + tail;
    int end = 0;
    while (end < baseName.size()) {
        // A pair is measured and taken as one step, since neither half can be encoded by itself.
        const bool pair = baseName.at(end).isHighSurrogate() && end + 1 < baseName.size()
                && baseName.at(end + 1).isLowSurrogate();
        const int step = pair ? 2 : 1;
        const int bytes = int(QFile::encodeName(baseName.mid(end, step)).size());
        if (bytes > room)
            break;
        room -= bytes;
        end += step;
    }
    return baseName.left(end) + tail;
}

QString AvailableFileName::getFileName(const QString &fileName)
{
    // A leading dot leaves an empty base, which get() turns into "_": ".abc" becomes "_.abc".
    const int dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return get(fileName);
    return get(fileName.left(dot)) + QLatin1Char('.') + mapCharacters(fileName.mid(dot + 1));
}

QString AvailableFileName::toAvailableDataName(const QString &name)
{
    const QString &available = availableDataNameCharSet();
    QString result;
    result.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (available.contains(c)) {
            result += c;
            continue;
        }
        // A character beyond the first plane (an emoji) takes one place on the keyboard's
        // display, as it takes one in the name field.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        // For a pair, c is still its first half here, so one "_" stands for both; a null character
        // becomes a space instead.
        result += c.unicode() == 0 ? QLatin1Char(' ') : QLatin1Char('_');
    }
    return result;
}

} // namespace nuv::lodge::etc
