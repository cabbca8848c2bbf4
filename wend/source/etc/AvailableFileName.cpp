#include "AvailableFileName.h"

namespace nuv::lodge::etc {

const QSet<QChar> &AvailableFileName::unavailableFileNameCharSet()
{
    static const QSet<QChar> set {QChar(0x3C), QChar(0x3E), QChar(0x3A), QChar(0x22), QChar(0x2F),
                                  QChar(0x5C), QChar(0x7C), QChar(0x3F), QChar(0x2A)};
    return set;
}

namespace {

// Controls (C0, DEL, C1) and the bidirectional marks, embeddings, overrides and isolates:
// a name from the keyboard must not break a line or turn its text around on screen.
bool isControl(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F
        || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

const QSet<QString> &AvailableFileName::unavailableFileNameSet()
{
    static const QSet<QString> set {QStringLiteral("."), QStringLiteral("..")};
    return set;
}

const QSet<QString> &AvailableFileName::unavailableFileBaseNameSet()
{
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
    if (unavailableFileBaseNameSet().contains(name.toLower()))
        return name + QLatin1Char('_');
    if (unavailableFileNameSet().contains(name))
        return QStringLiteral("_");

    QString result = name;
    if (result.startsWith(QLatin1Char('.')))
        result[0] = QLatin1Char('_');
    const QSet<QChar> &unavailable = unavailableFileNameCharSet();
    for (QChar &c : result) {
        if (unavailable.contains(c) || isControl(c))
            c = QLatin1Char('_');
    }
    return result;
}

QString AvailableFileName::toAvailableDataName(const QString &name)
{
    const QString &available = availableDataNameCharSet();
    QString result = name;
    for (QChar &c : result) {
        if (available.contains(c))
            continue;
        c = c.unicode() == 0 ? QLatin1Char(' ') : QLatin1Char('_');
    }
    return result;
}

} // namespace nuv::lodge::etc
