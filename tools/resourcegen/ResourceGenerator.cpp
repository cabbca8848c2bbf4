/*
 * Builds a set of resource files in memory, as a map from relative path to bytes, without writing
 * to disk. Blank data files are made by handing fixed-size bodies to the matching file class and
 * saving it into a byte array; name lists, screens and a small PNG are assembled byte by byte.
 * generatedResources() gathers them and finally adds a resource list made from the map's keys, so
 * new entries have to be inserted before that step.
 */
#include "ResourceGenerator.h"

#include "ZarnFile.h"

#include <zlib.h>

namespace nuv::tools {

namespace {

namespace PS = nuv::lodge::sysex::PS;
using namespace nuv::lodge::file;

constexpr int LcdImageSize = 385;

// A body of the given size whose data name is "Untitled"; the rest is zero.
QByteArray namedBody(int size)
{
    // The name fills 12 bytes, 8 letters and 4 spaces. resize() leaves added bytes uninitialised,
    // so the loop clears them; without it the output could differ between runs. The size must be
    // at least 12.
    QByteArray body("Untitled    ");
    body.resize(size);
    for (int i = 12; i < size; ++i)
        body[i] = '\0';
    return body;
}

QByteArray zeroBody(int size)
{
    return QByteArray(size, '\0');
}

// The concrete class behind the reference determines how the bodies are saved. Version and bodies
// have to be set before save().
QByteArray image(ZarnFile &file, uint version, const QList<ZarnFileBody> &bodies)
{
    file.setFileVersion(version);
    file.setDataList(bodies);
    QByteArray bytes;
    file.save(bytes);
    return bytes;
}

void addTemplates(QMap<QString, QByteArray> &out, const QString &directory, uint version)
{
    const QString prefix = QStringLiteral("empty/%1/").arg(directory);
    // Shared by the layer, drum and melody files, where it is the first or the only body.
    const ZarnFileBody tone {PS::TONE, namedBody(412)};

    ZarnLayerToneDataFile layer;
    out.insert(prefix + QStringLiteral("Untitled.ZLT"),
               image(layer, version, {tone, {PS::LAYERTONE, zeroBody(536)}}));
    ZarnDrumDataFile drum;
    out.insert(prefix + QStringLiteral("Untitled.ZDR"),
               image(drum, version, {tone, {PS::DRUM, zeroBody(6936)}}));
    ZarnPerformanceDataFile patch;
    out.insert(prefix + QStringLiteral("Untitled.ZPF"),
               image(patch, version, {{PS::PATCH, namedBody(26988)}}));
    ZarnPhraseDataFile phrase;
    out.insert(prefix + QStringLiteral("Untitled.ZPH"),
               image(phrase, version, {{PS::PHRASEDIR, namedBody(24)}}));
    ZarnSongDataFile song;
    out.insert(prefix + QStringLiteral("Untitled.ZSQ"),
               image(song, version, {{PS::SONGDIR, namedBody(24)}}));
    ZarnArpeggioDataFile arpeggio;
    out.insert(prefix + QStringLiteral("Untitled.ZAR"),
               image(arpeggio, version, {{PS::ARPEGGIODIR, namedBody(24)}}));

    const char *const melodyTypes[] = {"Piano", "EPiano", "Organ", "Guitar", "Strings", "Various"};
    // The six files are built from the same version and body and differ only in their names.
    for (const char *type : melodyTypes) {
        ZarnMelodyDataFile melody;
        out.insert(prefix + QStringLiteral("Untitled_%1.ZTN").arg(QLatin1String(type)),
                   image(melody, version, {tone}));
    }
}

QByteArray presetNames(int count)
{
    QByteArray text;
    // Numbers start at 1 and are padded to three digits, as in "Preset 001". A count of 0 gives an
    // empty text.
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("Preset %1\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    return text;
}

// A blank screen with a bar over the first share of its bytes.
QByteArray progressImage(int progress)
{
    QByteArray lcd(LcdImageSize, '\0');
    // Byte 0 is left out, so 384 bytes stand for 70 steps. Multiplying first keeps the integer
    // division useful: step 1 fills 5 bytes, step 35 fills 192 and step 70 reaches the last index,
    // 384.
    const int filled = (LcdImageSize - 1) * progress / 70;
    for (int i = 0; i < filled; ++i)
        lcd[1 + i] = char(0xFF);
    return lcd;
}

// A blank screen that carries its caption as text.
QByteArray captionImage(const char *caption)
{
    QByteArray lcd(LcdImageSize, '\0');
    const QByteArray text(caption);
    // Replaces as many bytes as it inserts, so the size stays 385 for captions of up to 384
    // characters.
    lcd.replace(1, text.size(), text);
    return lcd;
}

void appendBigEndian(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    // Type and data are joined because the checksum covers both, whereas the length written before
    // them counts the data alone.
    QByteArray chunk(type);
    chunk += data;
    appendBigEndian(png, quint32(data.size()));
    png += chunk;
    appendBigEndian(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()),
                                       uInt(chunk.size()))));
}

// An 8-bit RGBA PNG from rows of pixels, written with one uncompressed deflate block so
// that the bytes depend on nothing but the pixels.
QByteArray rgbaPng(int width, const QList<QList<quint32>> &rows)
{
    QByteArray raw;
    for (const QList<quint32> &row : rows) {
        raw += char(0); // no filter
        for (quint32 pixel : row)
            appendBigEndian(raw, pixel);
    }
    QByteArray zlibStream("\x78\x01", 2);
    zlibStream += char(1); // final stored block
    // A stored block has a 16-bit length, so the rows may take at most 65535 bytes. The length
    // goes low byte first and is followed by its complement: the 12 rows of the key mark take 12 *
    // (1 + 3 * 4) = 156 bytes, giving 9C 00 63 FF.
    const quint16 length = quint16(raw.size());
    zlibStream += char(length & 0xFF);
    zlibStream += char(length >> 8);
    zlibStream += char(~length & 0xFF);
    zlibStream += char((~length >> 8) & 0xFF);
    zlibStream += raw;
    // The closing checksum is taken over the raw rows, not the block header, and unlike the length
    // it goes high byte first.
    appendBigEndian(zlibStream, quint32(adler32(1, reinterpret_cast<const Bytef *>(raw.constData()),
                                                uInt(raw.size()))));

    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(rows.size()));
    header += char(8); // bit depth
    header += char(6); // RGBA
    // Compression, filter and interlace method, each 0.
    header += QByteArray(3, '\0');

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlibStream);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

// The small letter C that marks the centre key above the wave layout.
QByteArray centerKeyMark()
{
    // Colours are written as red, green, blue, alpha from the high byte down, the order in which
    // appendBigEndian() emits them.
    const quint32 n = 0x00000000;         // transparent
    const quint32 l = 0xCFCFCFFF;         // 207
    const quint32 m = 0x424242FF;         // 66
    const quint32 h = 0x6B6B6BFF;         // 107
    const quint32 k = 0x000000FF;         // black
    return rgbaPng(3, {{n, n, n}, {l, m, l}, {m, h, m}, {k, n, k}, {k, n, k}, {k, n, n},
                       {k, n, n}, {k, n, k}, {k, n, k}, {m, h, m}, {l, m, l}, {n, n, n}});
}

QByteArray resourceList(const QMap<QString, QByteArray> &files)
{
    QByteArray qrc("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    // The map iterates in key order, so the list does not depend on the order of insertion.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        qrc += "    <file>" + it.key().toUtf8() + "</file>\n";
    qrc += "</qresource>\n</RCC>\n";
    return qrc;
}

} // namespace

QMap<QString, QByteArray> generatedResources()
{
    QMap<QString, QByteArray> out;
    addTemplates(out, QStringLiteral("517"), 3);
    addTemplates(out, QStringLiteral("517v0110"), 4);

    out.insert(QStringLiteral("517/PresetMelodyNameList.txt"), presetNames(680));
    out.insert(QStringLiteral("517/PresetLayerNameList.txt"), presetNames(46));
    out.insert(QStringLiteral("517/PresetArpeggioNameList.txt"), presetNames(100));
    out.insert(QStringLiteral("517/PresetDrumNameList.txt"), QByteArray());

    // Both ends count, which makes 71 steps, and loading and saving get the same picture for each.
    for (int progress = 0; progress <= 70; ++progress) {
        out.insert(QStringLiteral("lcd/all_load_%1.lcd").arg(progress), progressImage(progress));
        out.insert(QStringLiteral("lcd/all_save_%1.lcd").arg(progress), progressImage(progress));
    }
    out.insert(QStringLiteral("lcd/loading.lcd"), captionImage("LOADING"));
    out.insert(QStringLiteral("lcd/saving.lcd"), captionImage("SAVING"));
    out.insert(QStringLiteral("lcd/deleting.lcd"), captionImage("DELETING"));

    out.insert(QStringLiteral("images/center_key_mark.png"), centerKeyMark());

    // The list is made before its own entry is inserted, so it does not name itself.
    out.insert(QStringLiteral("generated.qrc"), resourceList(out));
    return out;
}

} // namespace nuv::tools
