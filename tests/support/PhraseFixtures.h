/*
 * Builds MIDI file bytes by chaining calls, and decodes phrase bodies into text a test can
 * compare. Each SmfTrack call appends a delta time and an event to one growing buffer, and smfFile
 * wraps the finished buffers in header and track chunks. Nothing is validated or completed on the
 * way, so a test can also make malformed files. In the other direction readPhraseBody checks the
 * header first, then walks the records in file order, carrying state from one record to the next,
 * and puts the first structural fault it meets into the error text.
 */
#pragma once

// Standard MIDI Files made to order, and a reader of phrase data bodies that checks
// their structure and lists their records as short tokens.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace nuv::test {

class SmfTrack
{
public:
    // Writes a variable-length quantity, seven bits a byte, built from the low end by prepending;
    // every byte but the last has its top bit set. For example 200 becomes 0x81 0x48, and 0 still
    // gives one byte.
    SmfTrack &delta(quint64 value)
    {
        QByteArray bytes;
        bytes.prepend(char(value & 0x7F));
        for (value >>= 7; value; value >>= 7)
            bytes.prepend(char(0x80 | (value & 0x7F)));
        data += bytes;
        return *this;
    }
    SmfTrack &event(quint64 d, std::initializer_list<int> bytes)
    {
        delta(d);
        for (int b : bytes)
            data.append(char(b));
        return *this;
    }
    SmfTrack &on(quint64 d, int key, int velocity = 100, int channel = 0)
    {
        return event(d, {0x90 | channel, key, velocity});
    }
    SmfTrack &off(quint64 d, int key, int velocity = 64, int channel = 0)
    {
        return event(d, {0x80 | channel, key, velocity});
    }
    SmfTrack &cc(quint64 d, int controller, int value, int channel = 0)
    {
        return event(d, {0xB0 | channel, controller, value});
    }
    SmfTrack &bend(quint64 d, int lsb, int msb, int channel = 0)
    {
        return event(d, {0xE0 | channel, lsb, msb});
    }
    // The payload length uses the same variable-length coding as a delta, so delta() writes it
    // too.
    SmfTrack &meta(quint64 d, int type, const QByteArray &bytes)
    {
        event(d, {0xFF, type});
        delta(quint64(bytes.size()));
        data += bytes;
        return *this;
    }
    // The denominator is given as a power of two: 6 and 3 mean 6/8.
    SmfTrack &signature(quint64 d, int numerator, int denominatorPower)
    {
        const char bytes[4] = {char(numerator), char(denominatorPower), 24, 8};
        return meta(d, 0x58, QByteArray(bytes, 4));
    }
    SmfTrack &name(const QByteArray &text) { return meta(0, 0x03, text); }
    // Call this last on each track: smfFile adds no end-of-track event of its own.
    SmfTrack &end(quint64 d = 0) { return meta(d, 0x2F, QByteArray()); }

    QByteArray data;
};

// Takes the lowest `bytes` bytes of the value, at most 4; higher ones are dropped silently.
inline void appendBigEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

inline QByteArray smfFile(int format, int division, const QList<SmfTrack> &tracks)
{
    QByteArray out("MThd");
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, quint32(format), 2);
    appendBigEndian(out, quint32(tracks.size()), 2);
    appendBigEndian(out, quint32(division), 2);
    for (const SmfTrack &t : tracks) {
        out += "MTrk";
        appendBigEndian(out, quint32(t.data.size()), 4);
        out += t.data;
    }
    return out;
}

// Check `error` before trusting the rest: after a fault the records hold only what was read up to
// it.
struct PhraseBody
{
    QString error; // empty when well formed
    quint32 size = 0;
    quint32 length = 0;
    int ticksPerBeat = 0;
    int beats = 0;
    QByteArray name;
    // "<delta>:N<key>,<velocity>,<gate>", "X<cc88>,<off velocity>,<cc88>", "C<c>=<v>",
    // "P<lsb>,<msb>", "E"; a long delta is folded into the record after it.
    QStringList records;

    QString header() const
    {
        return QStringLiteral("%1/%2 %3 %4")
                .arg(ticksPerBeat)
                .arg(beats)
                .arg(length)
                .arg(QString::fromLatin1(name));
    }
};

inline PhraseBody readPhraseBody(const QByteArray &body)
{
    PhraseBody p;
    const auto u8 = [&body](int at) { return int(static_cast<unsigned char>(body.at(at))); };
    const auto le32 = [&u8](int at) {
        return quint32(u8(at)) | quint32(u8(at + 1)) << 8 | quint32(u8(at + 2)) << 16
                | quint32(u8(at + 3)) << 24;
    };
    // 39 is the 34-byte header plus one 5-byte record, the least a body can hold, so the fixed
    // offsets read below are in range.
    if (body.size() < 39 || !body.startsWith("PKAV")) {
        p.error = QStringLiteral("no header");
        return p;
    }
    p.size = le32(4);
    p.length = le32(12);
    p.ticksPerBeat = u8(17);
    p.beats = u8(18);
    p.name = body.mid(22, 12);
    if (p.size != quint32(body.size()))
        p.error = QStringLiteral("size field %1, file %2").arg(p.size).arg(body.size());
    else if ((body.size() - 34) % 5 != 0)
        p.error = QStringLiteral("records not of 5 bytes");
    else if (le32(8) != 1 || u8(16) != 0 || u8(19) || u8(20) || u8(21))
        p.error = QStringLiteral("fixed fields");
    if (!p.error.isEmpty())
        return p;
    // Time from a long delta record, waiting for the record that follows.
    quint64 pending = 0;
    bool mustBeZeroNote = false;
    bool afterLong = false;
    for (int at = 34; at < body.size(); at += 5) {
        const int kind = u8(at + 1);
        const quint64 d = pending + quint64(u8(at));
        const bool last = at + 5 == body.size();
        if (afterLong && u8(at) != 0) {
            p.error = QStringLiteral("record after a long delta has a delta");
            return p;
        }
        // A 0xAA record must be followed at once by its note, at delta 0.
        if (mustBeZeroNote && (kind >= 0x80 || u8(at) != 0)) {
            p.error = QStringLiteral("extended note without its note");
            return p;
        }
        if (kind == 0xFC && !last) {
            p.error = QStringLiteral("end record before the last");
            return p;
        }
        if (last && kind != 0xFC) {
            p.error = QStringLiteral("last record is not the end");
            return p;
        }
        afterLong = false;
        // The delta's low byte sits in the usual delta place and the other three follow the kind,
        // low first: 2C FF 01 00 00 is 300 ticks, added to the next record's token.
        if (kind == 0xFF) {
            pending = quint64(u8(at)) | quint64(u8(at + 2)) << 8 | quint64(u8(at + 3)) << 16
                    | quint64(u8(at + 4)) << 24;
            afterLong = true;
            continue;
        }
        pending = 0;
        QString token = QString::number(d) + QLatin1Char(':');
        if (kind < 0x80) {
            // The gate is stored high byte first, unlike the header fields and long deltas: 01 E0
            // is 480.
            token += QStringLiteral("N%1,%2,%3")
                             .arg(kind)
                             .arg(u8(at + 2))
                             .arg((u8(at + 3) << 8) | u8(at + 4));
            mustBeZeroNote = false;
        } else if (kind == 0xAA) {
            token += QStringLiteral("X%1,%2,%3").arg(u8(at + 2)).arg(u8(at + 3)).arg(u8(at + 4));
            mustBeZeroNote = true;
        } else if (kind == 0x80 && u8(at + 2) == 0xB0 && u8(at + 3) <= 101
                   && u8(at + 3) != 88) {
            token += QStringLiteral("C%1=%2").arg(u8(at + 3)).arg(u8(at + 4));
        } else if (kind == 0x80 && u8(at + 2) == 0xE0) {
            token += QStringLiteral("P%1,%2").arg(u8(at + 3)).arg(u8(at + 4));
        } else if (kind == 0xFC) {
            token += QLatin1Char('E');
        } else {
            p.error = QStringLiteral("unknown record kind %1").arg(kind);
            return p;
        }
        p.records << token;
    }
    if (mustBeZeroNote || afterLong)
        p.error = QStringLiteral("unfinished record pair");
    // The limit leaves out the 34 header bytes: 1638 records (8190 bytes) pass, 1639 do not. The
    // records stay filled in.
    if (body.size() - 34 > 8191)
        p.error = QStringLiteral("body past 8191 bytes");
    return p;
}

} // namespace nuv::test
