/*
 * Builds small WAV and AIFF files as byte arrays and checks how WavFileHeader and AifFileHeader
 * read or refuse them, and which header bytes come back out. The helpers nest: a body goes into a
 * chunk, and chunks go into a riff() or form() container that adds the outer size field. Qt Test
 * calls a slot ending in _data first, then the slot of the same name once for each row. Several
 * slots parse the same bytes from a file made by write() and again from memory, so both paths must
 * agree. Slots share only the temporary directory and its file counter, so none depends on another
 * having run.
 */
#include "AifFileHeader.h"
#include "WavFileHeader.h"

#include <QBuffer>
#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::file;

namespace {

// Little- or big-endian byte builder for the fixtures.
class Bytes
{
public:
    explicit Bytes(QDataStream::ByteOrder order)
        : m_out(&m_data, QIODevice::WriteOnly)
    {
        m_out.setByteOrder(order);
    }
    // Copies exactly four bytes, so t needs at least four characters. Raw writing matters:
    // streaming a C string with << would put a length in front and a terminator behind it.
    Bytes &tag(const char *t)
    {
        m_out.writeRawData(t, 4);
        return *this;
    }
    Bytes &u32(quint32 v)
    {
        m_out << v;
        return *this;
    }
    Bytes &u16(quint16 v)
    {
        m_out << v;
        return *this;
    }
    Bytes &u8(quint8 v)
    {
        m_out << v;
        return *this;
    }
    // Writes the bytes alone; << on a QByteArray would add a length prefix and shift everything
    // after it.
    Bytes &raw(const QByteArray &b)
    {
        m_out.writeRawData(b.constData(), b.size());
        return *this;
    }
    // The size field counts the body without its pad byte. A body of 3 bytes gives 4 + 4 + 3 + 1 =
    // 12 bytes with a size of 3. Passing false for pad builds an odd chunk that ends right after
    // its body.
    Bytes &chunk(const char *id, const QByteArray &body, bool pad = true)
    {
        tag(id).u32(quint32(body.size())).raw(body);
        if (pad && (body.size() & 1))
            u8(0);
        return *this;
    }
    QByteArray data() const { return m_data; }

private:
    // Has to stay declared before m_out: members are constructed in this order, and m_out opens on
    // the address of this array.
    QByteArray m_data;
    QDataStream m_out;
};

// Gives 16 bytes, or 18 when extra is 0 or more, since the extension size is then appended. Only
// that size is written; the caller adds the extension bytes themselves.
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits, int extra = -1)
{
    // Bits are rounded up to whole bytes for each channel: 2 channels of 24 bits give 2 * 3 = 6.
    // The byte rate follows from it, so 44100 Hz in 16-bit stereo gives 44100 * 4 = 176400.
    const quint16 align = quint16(channels * ((bits + 7) / 8));
    Bytes b(QDataStream::LittleEndian);
    b.u16(tag).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
    if (extra >= 0)
        b.u16(quint16(extra));
    return b.data();
}

// A WAVE_FORMAT_EXTENSIBLE fmt body: container width, valid bits and sub-format GUID.
QByteArray extensibleFmt(quint16 channels, quint32 rate, quint16 bits, quint16 validBits,
                         const QByteArray &subFormat)
{
    // The extension size of 22 covers what follows the first 18 bytes: 2 for the valid bits, 4 for
    // the mask and 16 for the GUID. The body is therefore 40 bytes, which puts the samples at 12 +
    // 8 + 40 + 8 = 68.
    return Bytes(QDataStream::LittleEndian)
            .raw(fmtBody(0xFFFE, channels, rate, bits, 22))
            .u16(validBits)
            .u32(channels == 1 ? 4 : 3)
            .raw(subFormat)
            .data();
}

// Both GUIDs are in the byte order of the file and differ only in the first byte. The extensible
// rows expect this one to be accepted and the float one to be refused.
const QByteArray pcmGuid = QByteArray::fromHex("0100000000001000800000aa00389b71");
const QByteArray floatGuid = QByteArray::fromHex("0300000000001000800000aa00389b71");

// The size field covers "WAVE" and the chunks but not the first 8 bytes of the file. A sizeDelta
// other than 0 makes it disagree with the real length while the chunks stay intact.
QByteArray riff(const QByteArray &chunks, int sizeDelta = 0)
{
    return Bytes(QDataStream::LittleEndian)
            .tag("RIFF")
            .u32(quint32(chunks.size() + 4 + sizeDelta))
            .tag("WAVE")
            .raw(chunks)
            .data();
}

QByteArray chunks(std::initializer_list<QByteArray> parts)
{
    QByteArray all;
    for (const QByteArray &p : parts)
        all += p;
    return all;
}

QByteArray wavChunk(const char *id, const QByteArray &body, bool pad = true)
{
    return Bytes(QDataStream::LittleEndian).chunk(id, body, pad).data();
}

// For 44100 the highest set bit is bit 15, so the loop shifts 48 times and the exponent is 16383 +
// 63 - 48 = 16398. The mantissa then starts with the bytes AC 44. The rate must not be 0, because
// the loop ends only when a set bit reaches the top.
QByteArray extended(quint32 rate)
{
    // 80-bit extended of a positive integer: normalised mantissa, explicit integer bit.
    int shift = 0;
    quint64 mantissa = rate;
    while (!(mantissa & (quint64(1) << 63))) {
        mantissa <<= 1;
        ++shift;
    }
    const quint16 exponent = quint16(16383 + 63 - shift);
    Bytes b(QDataStream::BigEndian);
    b.u16(exponent).u32(quint32(mantissa >> 32)).u32(quint32(mantissa));
    return b.data();
}

// The body is 18 bytes: 2 + 4 + 2 and the 10 bytes of the rate. With its chunk header that makes
// the 26 bytes used in the offset sums below.
QByteArray commBody(quint16 channels, quint32 frames, quint16 bits, quint32 rate)
{
    return Bytes(QDataStream::BigEndian)
            .u16(channels)
            .u32(frames)
            .u16(bits)
            .raw(extended(rate))
            .data();
}

// As in riff(), the size leaves out the first 8 bytes, but it is big-endian and the type is the
// caller's choice, so that a form other than AIFF can be built.
QByteArray form(const char *type, const QByteArray &chunks)
{
    return Bytes(QDataStream::BigEndian)
            .tag("FORM")
            .u32(quint32(chunks.size() + 4))
            .tag(type)
            .raw(chunks)
            .data();
}

QByteArray aifChunk(const char *id, const QByteArray &body)
{
    return Bytes(QDataStream::BigEndian).chunk(id, body).data();
}

// Gives the availability checks any field values, without files of gigabytes.
class ProbeHeader : public WavFileHeader
{
public:
    // Sets the inherited fields directly, so nothing is parsed and the values need not fit
    // together. Channels and bits stay at 2 and 16 whatever align is, which lets a row change the
    // alignment alone.
    ProbeHeader(quint32 dataSize, qint32 rate, quint16 align)
    {
        m_dataSize = dataSize;
        m_samplingRate = rate;
        m_blockAlign = align;
        m_bitsPerSample = 16;
        m_channels = 2;
    }
};

} // namespace

class TestWaveFileHeader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_count = 0;

    // Each call makes a new file, as the counter goes into the name: f0, f1 and so on. The QFile
    // closes when the function returns, so the bytes are flushed before a parser opens the path.
    // The files go away with m_dir.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QString("f%1").arg(m_count++));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    // Result 0 stands for Ok and 1 for a refused file. Refused rows fill the other columns with
    // zeros that wavParse() does not look at. The usual offset of 44 is 12 for the RIFF header, 24
    // for the fmt chunk and 8 for the data chunk's header.
    void wavParse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("dataSize");
        QTest::addColumn<int>("dataOffset");

        const QByteArray pcm(400, '\x11');
        const QByteArray stereoFmt = wavChunk("fmt ", fmtBody(1, 2, 44100, 16));
        QTest::newRow("stereo") << riff(stereoFmt + wavChunk("data", pcm)) << 0 << 2 << 44100 << 4
                                << 400 << 44;
        QTest::newRow("mono 8 bit")
                << riff(wavChunk("fmt ", fmtBody(1, 1, 22050, 8)) + wavChunk("data", pcm)) << 0 << 1
                << 22050 << 1 << 400 << 44;
        // A three-byte chunk is followed by its pad byte; the data chunk starts after it.
        QTest::newRow("odd chunk padded")
                << riff(chunks({stereoFmt, wavChunk("LIST", "abc"), wavChunk("data", pcm)})) << 0
                << 2 << 44100 << 4 << 400 << 56;
        // The RIFF size is odd here too, 4 + 24 + 11 = 39, and matches the file, so the absent pad
        // byte must not count as a truncated chunk.
        QTest::newRow("odd data chunk last, pad missing")
                << riff(stereoFmt + wavChunk("data", pcm.left(3), false)) << 0 << 2 << 44100 << 4
                << 3 << 44;
        // The two bytes of the extension size move the samples from 44 to 46.
        QTest::newRow("fmt 18, extension 0")
                << riff(wavChunk("fmt ", fmtBody(1, 2, 44100, 16, 0)) + wavChunk("data", pcm)) << 0
                << 2 << 44100 << 4 << 400 << 46;
        // The body has 20 bytes while its extension size says 0, so the two lengths disagree and
        // the file is refused.
        QTest::newRow("fmt 20, extension 0") << riff(
                wavChunk("fmt ", fmtBody(1, 2, 44100, 16, 0) + "xx") + wavChunk("data", pcm))
                                             << 1 << 0 << 0 << 0 << 0 << 0;
        // One byte more than the plain 16, but too short to hold the two bytes of an extension
        // size.
        QTest::newRow("fmt 17") << riff(wavChunk("fmt ", fmtBody(1, 2, 44100, 16) + "x")
                                        + wavChunk("data", pcm))
                                << 1 << 0 << 0 << 0 << 0 << 0;
        // Only the last 8 bytes of the file hold the data chunk, a header without samples.
        QTest::newRow("empty data chunk last") << riff(stereoFmt + wavChunk("data", QByteArray()))
                                               << 0 << 2 << 44100 << 4 << 0 << 44;
        // Its length is right, 18 + 22 = 40 bytes, so the sub-format is what gets it refused.
        QTest::newRow("extensible, zero sub-format")
                << riff(wavChunk("fmt ", fmtBody(0xFFFE, 2, 44100, 16, 22) + QByteArray(22, 0))
                        + wavChunk("data", pcm))
                << 1 << 0 << 0 << 0 << 0 << 0;
        QByteArray badRate = fmtBody(1, 2, 44100, 16);
        // Offset 8 is the low byte of the byte rate, after 2 + 2 + 4 bytes of other fields. It
        // turns 176400 into 176384, which is no longer rate times alignment.
        badRate[8] = 0;
        QTest::newRow("byte rate mismatch")
                << riff(wavChunk("fmt ", badRate) + wavChunk("data", pcm)) << 1 << 0 << 0 << 0 << 0
                << 0;
        QTest::newRow("no channels")
                << riff(wavChunk("fmt ", fmtBody(1, 0, 44100, 16)) + wavChunk("data", pcm)) << 1
                << 0 << 0 << 0 << 0 << 0;
        // The size claims 437 bytes after the first 8, and the file has 436.
        QTest::newRow("riff size too large")
                << riff(stereoFmt + wavChunk("data", pcm), 1) << 1 << 0 << 0 << 0 << 0 << 0;
        // The size becomes 436 - 408 = 28, so the RIFF ends at byte 36, just where the data chunk
        // begins. The scan must stop there and report the file as one without data, although the
        // chunk is present.
        QTest::newRow("riff size stops the scan")
                << riff(stereoFmt + wavChunk("data", pcm), -408) << 1 << 0 << 0 << 0 << 0 << 0;
        // The file drops from 444 to 300 bytes while the RIFF and data sizes keep their full
        // values.
        QTest::newRow("truncated data")
                << riff(stereoFmt + wavChunk("data", pcm)).left(300) << 1 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("no data") << riff(stereoFmt) << 1 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("no fmt") << riff(wavChunk("data", pcm)) << 1 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("not RIFF") << QByteArray("RIFX") + riff(stereoFmt).mid(4) << 1 << 0 << 0 << 0
                                  << 0 << 0;
    }

    void wavParse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        WavFileHeader header;
        QCOMPARE(int(header.parse(write(bytes))), result);
        WavFileHeader fromMemory;
        QCOMPARE(int(fromMemory.parseData(bytes)), result);
        // A refused file has no field values to compare, so the row ends here.
        if (result != 0)
            return;
        QCOMPARE(fromMemory.toByteArray(), header.toByteArray());
        QCOMPARE(fromMemory.dataOffset(), header.dataOffset());
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, align);
        QFETCH(int, dataSize);
        QFETCH(int, dataOffset);
        QCOMPARE(int(header.channels()), channels);
        QCOMPARE(header.samplingRate(), rate);
        QCOMPARE(int(header.blockAlign()), align);
        QCOMPARE(int(header.dataSize()), dataSize);
        QCOMPARE(int(header.dataOffset()), dataOffset);
        // dataEnd() is the position of the last sample byte, not the one after it: 44 + 400 - 1 =
        // 443. For the empty data chunk it is 43, one less than the offset.
        QCOMPARE(int(header.dataEnd()), dataOffset + dataSize - 1);
    }

    // The tone builder takes a recording whose data chunk was cut short; the card audio
    // copies, which copy the data as announced, do not. Other chunks must be whole.
    void wavShortData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("strict");
        QTest::addColumn<int>("lenient");
        const QByteArray pcm(400, '\x11');
        const QByteArray stereoFmt = wavChunk("fmt ", fmtBody(1, 2, 44100, 16));
        // The cut is made before riff() adds its size, so the RIFF size fits the short file and
        // only the data chunk's own size is wrong. Of 108 bytes, 8 are the header and 100 are
        // samples, where 400 are announced.
        QTest::newRow("data cut short") << riff(stereoFmt + wavChunk("data", pcm).left(108)) << 1
                                        << 0;
        QTest::newRow("data header only") << riff(stereoFmt + wavChunk("data", pcm).left(8)) << 1
                                          << 0;
        QTest::newRow("chunk after the data cut short")
                << riff(stereoFmt + wavChunk("data", pcm) + wavChunk("LIST", pcm).left(20)) << 1
                << 1;
        QTest::newRow("chunk before the data cut short")
                << riff(stereoFmt + wavChunk("LIST", pcm).left(20)) << 1 << 1;
        // The data chunk announces 400 bytes, so the fmt chunk behind it lies within the announced
        // samples. Accepting short data must not make this file readable.
        QTest::newRow("data before fmt cut short")
                << riff(wavChunk("data", pcm).left(108) + stereoFmt) << 1 << 1;
        // Here the RIFF size passes the end of the file by one byte as well, and the lenient
        // setting does not excuse that.
        QTest::newRow("riff size too large")
                << riff(stereoFmt + wavChunk("data", pcm).left(108), 1) << 1 << 1;
    }
    void wavShortData()
    {
        QFETCH(QByteArray, bytes);
        WavFileHeader strict;
        QTEST(int(strict.parseData(bytes)), "strict");
        WavFileHeader lenient;
        lenient.setShortDataAccepted(true);
        QTEST(int(lenient.parseData(bytes)), "lenient");
        // Parses again with the object used above, then reads its fields. The size is the
        // announced 400 even when 100 sample bytes or none are there, so a caller that accepts
        // short data must not take dataSize() for the number of bytes it can read.
        if (lenient.parseData(bytes) == WaveFileHeader::Ok) {
            QCOMPARE(lenient.dataSize(), 400u);
            QCOMPARE(lenient.dataOffset(), 44u);
        }
    }

    void wavExtensible_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("dataOffset");

        // 96 divides evenly by the alignments 3, 4 and 6 of the accepted rows, so the data holds
        // whole frames in each of them.
        const QByteArray pcm(96, '\x22');
        const auto file = [&](const QByteArray &fmt) {
            return riff(wavChunk("fmt ", fmt) + wavChunk("data", pcm));
        };
        QTest::newRow("16-bit PCM")
                << file(extensibleFmt(2, 44100, 16, 16, pcmGuid)) << 0 << 2 << 16 << 4 << 68;
        QTest::newRow("24-bit PCM")
                << file(extensibleFmt(1, 48000, 24, 24, pcmGuid)) << 0 << 1 << 24 << 3 << 68;
        // The container width counts, not the valid bits: 24 bits are reported and a stereo frame
        // takes 6 bytes.
        QTest::newRow("20 valid bits in 24")
                << file(extensibleFmt(2, 44100, 24, 20, pcmGuid)) << 0 << 2 << 24 << 6 << 68;
        QTest::newRow("float") << file(extensibleFmt(2, 44100, 32, 32, floatGuid)) << 1 << 0 << 0
                               << 0 << 0;
        QTest::newRow("no extension")
                << file(fmtBody(0xFFFE, 2, 44100, 16)) << 1 << 0 << 0 << 0 << 0;
        // Keeps 26 bytes of the body and changes the extension size at offset 16 from 22 to 8, so
        // that 18 + 8 matches the chunk. The refusal then comes from the incomplete GUID and not
        // from a length mismatch. The explicit length of 2 keeps the zero byte, which would
        // otherwise end the string.
        QTest::newRow("extension cut before the GUID")
                << file(extensibleFmt(2, 44100, 16, 16, pcmGuid)
                                .left(26)
                                .replace(16, 2, QByteArray("\x08\x00", 2)))
                << 1 << 0 << 0 << 0 << 0;

        // Written by a common audio tool: 24-bit stereo with a fact chunk before the data.
        QFile sox(QFINDTESTDATA("fixtures/sox-stereo24-extensible.wav"));
        QVERIFY(sox.open(QIODevice::ReadOnly));
        // The offset is 12 + 48 for the RIFF header and the fmt chunk, 12 for the fact chunk and 8
        // for the data header, together 80.
        QTest::newRow("sox 24-bit stereo") << sox.readAll() << 0 << 2 << 24 << 6 << 80;
    }

    void wavExtensible()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        WavFileHeader header;
        QCOMPARE(int(header.parse(write(bytes))), result);
        if (result != 0)
            return;
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, align);
        QFETCH(int, dataOffset);
        QCOMPARE(int(header.channels()), channels);
        QCOMPARE(int(header.bitsPerSample()), bits);
        QCOMPARE(int(header.blockAlign()), align);
        QCOMPARE(int(header.dataOffset()), dataOffset);
        // What it writes back is plain PCM (format tag 1) of the same width.
        const QByteArray written = header.toByteArray();
        // The fmt body starts at 12 + 8 = 20 with the format tag, and the bit depth lies 14 bytes
        // further on, at 34.
        QCOMPARE(written.mid(20, 2), QByteArray("\x01\x00", 2));
        QCOMPARE(int(quint8(written.at(34))), bits);
    }

    void wavMissingFile()
    {
        WavFileHeader wav;
        QCOMPARE(wav.parse(m_dir.filePath("none.wav")), WaveFileHeader::OpenFailed);
        AifFileHeader aif;
        QCOMPARE(aif.parse(m_dir.filePath("none.aif")), WaveFileHeader::OpenFailed);
    }

    // Loops must be found when the smpl chunk comes before the samples, and extra bytes after the
    // loop entries must not disturb them. They are expected in file order, with start and end as
    // written.
    void wavSmplBeforeData()
    {
        Bytes smpl(QDataStream::LittleEndian);
        // Seven fields of 4 bytes put the loop count at offset 28. The count of 2 and the length 8
        // of the trailing bytes complete the 36 fixed bytes; each loop entry then takes 24.
        for (int i = 0; i < 7; ++i)
            smpl.u32(0);
        smpl.u32(2).u32(8);
        smpl.tag("Lp 0").u32(0).u32(100).u32(900).u32(0).u32(0);
        smpl.tag("Lp 1").u32(0).u32(10).u32(20).u32(0).u32(0);
        smpl.raw(QByteArray(8, 'x'));
        const QByteArray file = riff(
                chunks({wavChunk("fmt ", fmtBody(1, 2, 44100, 16)), wavChunk("smpl", smpl.data()),
                        wavChunk("data", QByteArray(40, 0))}));
        WavFileHeader header;
        QCOMPARE(header.parse(write(file)), WaveFileHeader::Ok);
        QCOMPARE(header.loops(), (QList<WaveFileHeader::Loop> {{100, 900}, {10, 20}}));
        QCOMPARE(int(header.dataOffset()), 12 + 24 + 8 + 36 + 48 + 8 + 8);

        // A loop count that disagrees with the chunk size is refused.
        QByteArray bad = smpl.data();
        // Three loops would need 36 + 72 + 8 = 116 bytes, but the body still has 92.
        bad[28] = 3;
        WavFileHeader refused;
        QCOMPARE(refused.parse(
                         write(riff(wavChunk("fmt ", fmtBody(1, 2, 44100, 16))
                                    + wavChunk("smpl", bad) + wavChunk("data", QByteArray(4, 0))))),
                 WaveFileHeader::FormatMismatch);
    }

    // The play time is size / align / rate, so the first row gives 17640000 / 4 / 44100 = 100 s.
    // Type 2 is expected for 44100 Hz, 1 for 42819 Hz and -1 for the other rates used here.
    void availability_data()
    {
        QTest::addColumn<quint32>("dataSize");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("playTime");
        QTest::addColumn<bool>("available");

        QTest::newRow("100 s at 44100") << 17640000u << 44100 << 4 << 2 << true << true;
        QTest::newRow("48000") << 19200000u << 48000 << 4 << -1 << true << false;
        QTest::newRow("42819") << 17127600u << 42819 << 4 << 1 << true << true;
        QTest::newRow("6000 s") << 6000u * 176400 << 44100 << 4 << 2 << false << false;
        // The limit excludes 6000 s itself. One stereo frame of 4 bytes less is enough to pass.
        QTest::newRow("one frame under 6000 s")
                << 6000u * 176400 - 4 << 44100 << 4 << 2 << true << true;
        // An alignment or rate of 0 would be a divisor in the play time, so both rows must come
        // back as not available.
        QTest::newRow("align 0") << 1000u << 44100 << 0 << 2 << false << false;
        QTest::newRow("rate 0") << 1000u << 0 << 4 << -1 << false << false;
        // Play time and rate are fine here; the alignment of 2 alone makes the header unavailable.
        QTest::newRow("mono align") << 1000u << 44100 << 2 << 2 << true << false;
    }

    void availability()
    {
        QFETCH(quint32, dataSize);
        QFETCH(int, rate);
        QFETCH(int, align);
        ProbeHeader header(dataSize, rate, quint16(align));
        QTEST(header.audioType(), "type");
        QTEST(header.availablePlayTimeInQorv652(), "playTime");
        QTEST(header.availableInQorv652(), "available");
    }

    // The RIFF size is the header plus 1000 bytes of samples less the first 8: 44 + 1000 - 8 =
    // 1036. One loop adds an smpl chunk of 8 + 36 + 24 = 68 bytes, so the header grows to 112 and
    // the RIFF size to 1104.
    void createHeader_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("riffSize");
        QTest::addColumn<quint32>("byteRate");
        QTest::addColumn<quint16>("align");

        QTest::newRow("16 bit") << 16 << 0 << 44 << 1036u << 176400u << quint16(4);
        QTest::newRow("24 bit") << 24 << 0 << 44 << 1036u << 264600u << quint16(6);
        QTest::newRow("one loop") << 16 << 1 << 112 << 1104u << 176400u << quint16(4);
    }

    void createHeader()
    {
        QFETCH(int, bits);
        QFETCH(int, loops);
        QList<WaveFileHeader::Loop> list;
        for (int i = 0; i < loops; ++i)
            list.append({quint32(i), quint32(i + 1)});
        const QByteArray h = WavFileHeader::createHeader(1000, 44100, quint16(bits), 2, list);
        QTEST(h.size(), "size");
        QDataStream in(h);
        in.setByteOrder(QDataStream::LittleEndian);
        quint32 riffSize, byteRate;
        quint16 align;
        in.skipRawData(4);
        in >> riffSize;
        // Skips from offset 8 to 28, where the byte rate is, with the alignment right after it.
        // This relies on fmt being the first chunk, also when loops are written.
        in.skipRawData(20);
        in >> byteRate >> align;
        QTEST(riffSize, "riffSize");
        QTEST(byteRate, "byteRate");
        QTEST(align, "align");
        // The data chunk's header closes the result, so samples can be appended directly.
        QCOMPARE(h.right(8).left(4), QByteArray("data"));
        if (loops == 0)
            QCOMPARE(h, WavFileHeader::createHeader(1000, 44100, quint16(bits), 2));
    }

    // Eleven loops are used because the eleventh is the first with a two-digit number, which no
    // longer fits its id field. All of them must still be read back in order, so loops cannot be
    // told apart by id.
    void writtenLoopsReadBack()
    {
        QList<WaveFileHeader::Loop> loops;
        for (quint32 i = 0; i < 11; ++i)
            loops.append({i * 10, i * 10 + 5});
        const QByteArray pcm(64, '\x22');
        const QByteArray header = WavFileHeader::createHeader(64, 44100, 16, 2, loops);
        // The first loop entry is at 36 + 8 + 36 = 80: the end of the fmt chunk, the smpl chunk's
        // header and its fixed part.
        QCOMPARE(header.mid(80, 4), QByteArray("Lp 0"));
        // Loop 10's id is cut to four characters and equals loop 1's.
        QCOMPARE(header.mid(80 + 24 * 10, 4), header.mid(80 + 24, 4));

        WavFileHeader read;
        QCOMPARE(read.parse(write(header + pcm)), WaveFileHeader::Ok);
        QCOMPARE(read.loops(), loops);
        QCOMPARE(int(read.dataOffset()), header.size());
        QCOMPARE(read.dataSize(), 64u);
        // Writing the header back leaves the loops out, although loops() still holds them.
        QCOMPARE(read.toByteArray(), WavFileHeader::createHeader(64, 44100, 16, 2));
    }

    void aifStereo()
    {
        Bytes mark(QDataStream::BigEndian);
        mark.u16(3);
        // The count of 4 takes in the zero after the name, and the name read back must not contain
        // it. The last zero pads the count byte and text to an even length.
        mark.u16(1).u32(100).u8(4).raw("beg").u8(0).u8(0); // count 4: six bytes in all
        // Count byte and text make 6 bytes, already even, so no pad byte follows. An unconditional
        // pad would misplace the third marker.
        mark.u16(2).u32(800).u8(5).raw("endzz");
        mark.u16(3).u32(5).u8(0).u8(0);
        Bytes inst(QDataStream::BigEndian);
        // The gain is a signed 16-bit value, so 0xFFFE must read as -2.
        inst.u8(60).u8(0).u8(0).u8(127).u8(1).u8(127).u16(0xFFFE);
        inst.u16(1).u16(1).u16(2); // sustain: markers 1 and 2
        inst.u16(1).u16(0).u16(3); // release: begin id 0, no loop
        // The offset of 4 says that the samples start 4 bytes after the two fields. That leaves
        // 4000 of the 4004 bytes, which is 1000 frames of 4 bytes.
        const QByteArray ssnd
                = Bytes(QDataStream::BigEndian).u32(4).u32(0).raw(QByteArray(4004, 0)).data();
        const QByteArray file
                = form("AIFF",
                       chunks({aifChunk("COMM", commBody(2, 1000, 16, 44100)),
                               aifChunk("NAME", "odd"), aifChunk("MARK", mark.data()),
                               aifChunk("INST", inst.data()), aifChunk("SSND", ssnd)}));
        AifFileHeader h;
        QCOMPARE(h.parse(write(file)), WaveFileHeader::Ok);
        QCOMPARE(int(h.channels()), 2);
        QCOMPARE(int(h.bitsPerSample()), 16);
        QCOMPARE(h.samplingRate(), 44100);
        // For AIFF the two sizes are different numbers: waveDataSize() gives the 4000 bytes of
        // samples, while dataSize() gives half of that here.
        QCOMPARE(h.dataSize(), 2000u);
        QCOMPARE(h.waveDataSize(), 4000u);
        QCOMPARE(h.markers().size(), 3);
        QCOMPARE(h.markers().at(0).name, QString("beg"));
        QCOMPARE(h.markers().at(1).name, QString("endzz"));
        QCOMPARE(h.markers().at(2).position, 5u);
        QCOMPARE(int(h.baseNote()), 60);
        QCOMPARE(int(h.gain()), -2);
        QCOMPARE(h.loops(), (QList<WaveFileHeader::Loop> {{100, 800}}));
        // COMM 26 + NAME 12 (odd, padded) + MARK 8 + 34 + INST 28, then SSND's header,
        // offset and block size, then the offset of 4.
        QCOMPARE(int(h.dataOffset()), 12 + 26 + 12 + 42 + 28 + 8 + 8 + 4);
        // Rate, width and channels are the ones a WAV file would pass with, yet an AIFF header
        // reports itself as unavailable and has no bytes to write.
        QVERIFY(!h.availableInQorv652());
        QVERIFY(!h.availablePlayTimeInQorv652());
        QVERIFY(h.toByteArray().isEmpty());
    }

    void aifParse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");

        const QByteArray comm = aifChunk("COMM", commBody(1, 10, 8, 22050));
        // A form without chunks counts as Ok, so Ok alone does not tell a caller that format
        // fields or samples were found.
        QTest::newRow("form header only") << form("AIFF", {}) << 0;
        QTest::newRow("AIFC refused") << form("AIFC", comm) << 1;
        QTest::newRow("not FORM") << QByteArray("RIFF") + form("AIFF", comm).mid(4) << 1;
        // The 24 bytes are the form header, the COMM chunk's header and 4 of its 18 body bytes.
        QTest::newRow("truncated COMM") << form("AIFF", comm).left(24) << 1;
        QTest::newRow("truncated chunk header") << form("AIFF", comm) + "SSN" << 1;
        // The chunk declares 8 bytes, too few for the 18 that the fields need, even though the
        // bytes themselves are in the file.
        QTest::newRow("COMM larger than its size") << form("AIFF",
                                                           Bytes(QDataStream::BigEndian)
                                                                   .tag("COMM")
                                                                   .u32(8)
                                                                   .raw(commBody(1, 10, 8, 22050))
                                                                   .data())
                                                   << 1;
        QTest::newRow("mono 8 bit") << form("AIFF", comm) << 0;
    }

    void aifParse()
    {
        QFETCH(QByteArray, bytes);
        AifFileHeader h;
        QTEST(int(h.parse(write(bytes))), "result");
        QVERIFY(h.loops().isEmpty());
        AifFileHeader fromMemory;
        QTEST(int(fromMemory.parseData(bytes)), "result");
        // Compared for refused files as well: after a failure both ways of parsing must leave the
        // same values behind.
        QCOMPARE(fromMemory.samplingRate(), h.samplingRate());
        QCOMPARE(fromMemory.dataSize(), h.dataSize());
    }

    // Bytes after the form's end: the file reads as it does without them, from a file and
    // from memory. A form size past the file's end leaves nothing to end the walk early.
    void aifBytesAfterTheForm_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("formSizeExcess");
        QTest::addColumn<int>("result");
        // An ID3v1 tag has a fixed layout of 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, with short
        // texts filled up with zeros.
        const QByteArray id3 = QByteArray("TAG") + QByteArray("Title").leftJustified(30, '\0')
                + QByteArray("Artist").leftJustified(30, '\0')
                + QByteArray("Album").leftJustified(30, '\0') + "2024"
                + QByteArray("Comment").leftJustified(30, '\0') + char(12);
        QCOMPARE(id3.size(), 128);
        QTest::newRow("one byte") << QByteArray("\n") << 0 << 0;
        QTest::newRow("three bytes") << QByteArray("abc") << 0 << 0;
        QTest::newRow("ID3v1 tag") << id3 << 0 << 0;
        // Read as a chunk header, then a tag without its size.
        QTest::newRow("twelve zero bytes") << QByteArray(12, '\0') << 0 << 0;
        QTest::newRow("a chunk running past the end")
                << Bytes(QDataStream::BigEndian).tag("APPL").u32(1000).raw("xy").data() << 0 << 0;
        // The size reaches 100 bytes past the real end of the form, so the three extra bytes count
        // as part of it and cannot be left aside.
        QTest::newRow("form size past the file's end") << QByteArray("abc") << 100 << 1;
    }

    void aifBytesAfterTheForm()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, formSizeExcess);
        const QByteArray ssnd
                = Bytes(QDataStream::BigEndian).u32(4).u32(0).raw(QByteArray(4004, 0)).data();
        const QByteArray plain = form("AIFF",
                                      chunks({aifChunk("COMM", commBody(2, 1000, 16, 44100)),
                                              aifChunk("NAME", "odd"), aifChunk("SSND", ssnd)}));
        AifFileHeader expected;
        QCOMPARE(expected.parseData(plain), WaveFileHeader::Ok);
        QByteArray bytes = plain + tail;
        // Rewrites the big-endian size at bytes 4 to 7, highest byte first. Without an excess this
        // puts back the value that form() wrote; with one, the form claims to end after the file
        // does.
        const quint32 formSize = quint32(plain.size() - 8 + formSizeExcess);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char(formSize >> (24 - 8 * i));
        AifFileHeader fromFile;
        AifFileHeader fromMemory;
        const int result = fromFile.parse(write(bytes));
        QTEST(result, "result");
        QTEST(int(fromMemory.parseData(bytes)), "result");
        if (result != WaveFileHeader::Ok)
            return;
        for (const AifFileHeader *h : {&fromFile, &fromMemory}) {
            QCOMPARE(h->channels(), expected.channels());
            QCOMPARE(h->bitsPerSample(), expected.bitsPerSample());
            QCOMPARE(h->samplingRate(), 44100);
            QCOMPARE(h->dataSize(), 2000u);
            QCOMPARE(h->dataOffset(), expected.dataOffset());
        }
    }

    void deviceForms()
    {
        const QByteArray bytes = form("AIFF", aifChunk("COMM", commBody(2, 10, 16, 44100)));
        QBuffer closed;
        closed.setData(bytes);
        AifFileHeader h;
        // The buffer was never opened, so parse() has to open it. A device that is open but not
        // readable, as below, gives OpenFailed instead.
        QCOMPARE(h.parse(&closed), WaveFileHeader::Ok);
        QCOMPARE(h.samplingRate(), 44100);
        QBuffer writeOnly;
        writeOnly.open(QIODevice::WriteOnly);
        QCOMPARE(h.parse(&writeOnly), WaveFileHeader::OpenFailed);
        // The cast makes the argument a null device pointer, so the overload for devices is the
        // one tested.
        QCOMPARE(WavFileHeader().parse(static_cast<QIODevice *>(nullptr)),
                 WaveFileHeader::OpenFailed);
    }

    // Rates beyond qint32 are held at its bounds, and no player takes them.
    void aifRateOutOfRange_data()
    {
        QTest::addColumn<int>("power");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<qint32>("rate");
        QTest::newRow("2^65") << 65 << false << std::numeric_limits<qint32>::max();
        QTest::newRow("2^31") << 31 << false << std::numeric_limits<qint32>::max();
        QTest::newRow("2^30 fits") << 30 << false << qint32(1 << 30);
        QTest::newRow("-2^40") << 40 << true << std::numeric_limits<qint32>::min();
        QTest::newRow("2^16000") << 16000 << false << std::numeric_limits<qint32>::max();
    }
    void aifRateOutOfRange()
    {
        QFETCH(int, power);
        QFETCH(bool, negative);
        QFETCH(qint32, rate);
        Bytes rateBytes(QDataStream::BigEndian);
        // A mantissa with only its top bit set is 1.0, so the exponent 16383 + power gives exactly
        // 2 to that power, and 0x8000 is the sign. 2^31 is one more than the largest qint32. The
        // COMM body is built by hand because extended() takes only positive 32-bit rates.
        rateBytes.u16(quint16((negative ? 0x8000 : 0) | (16383 + power))).u32(0x80000000u).u32(0);
        const QByteArray comm = Bytes(QDataStream::BigEndian)
                                        .u16(2)
                                        .u32(1000)
                                        .u16(16)
                                        .raw(rateBytes.data())
                                        .data();
        AifFileHeader h;
        // The form still parses as Ok. An unusable rate shows up only later, in audioType() and in
        // the availability check.
        QCOMPARE(h.parseData(form("AIFF", aifChunk("COMM", comm))), WaveFileHeader::Ok);
        QCOMPARE(h.samplingRate(), rate);
        QCOMPARE(h.audioType(), -1);
        QVERIFY(!h.availableInQorv652());
    }

    // There is no MARK chunk, so the ids 7 and 8 refer to nothing. The file still parses, no loop
    // is made, and looking up such a marker gives 0, which is also a possible real position.
    void aifLoopWithUnknownMarker()
    {
        Bytes inst(QDataStream::BigEndian);
        inst.u8(64).u8(0).u8(0).u8(127).u8(0).u8(127).u16(0);
        inst.u16(0).u16(7).u16(8).u16(0).u16(0).u16(0);
        AifFileHeader h;
        QCOMPARE(h.parse(write(form("AIFF", aifChunk("INST", inst.data())))), WaveFileHeader::Ok);
        QVERIFY(h.loops().isEmpty());
        QCOMPARE(h.getLoopPosition(7), 0u);
    }

    void extendedNumbers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("value");
        QTest::newRow("44100") << extended(44100) << 44100.0;
        QTest::newRow("42819") << extended(42819) << 42819.0;
        QTest::newRow("zero") << QByteArray(10, 0) << 0.0;
        QTest::newRow("negative zero") << QByteArray(1, '\x80') + QByteArray(9, 0) << 0.0;
        // The highest exponent, used for infinity, is expected to give the finite number 32767.
        QTest::newRow("infinity") << QByteArray("\x7F\xFF", 2) + QByteArray(8, 0) << 32767.0;
        QByteArray negative = extended(8000);
        // The sign is the top bit of the first byte; the magnitude stays the same.
        negative[0] = char(negative[0] | 0x80);
        QTest::newRow("negative") << negative << -8000.0;
    }

    void extendedNumbers()
    {
        QFETCH(QByteArray, bytes);
        QTEST(AifFileHeader::convertFromIeeeExtended(
                      reinterpret_cast<unsigned char *>(bytes.data())),
              "value");
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same place, where the definition is visible.
BRIMLET_TEST_GUILESS_MAIN(TestWaveFileHeader)
#include "tst_wavefileheader.moc"
