/*
 * Builds small WAV and AIFF files in memory, stores them in a temporary directory and checks what
 * WaveFileInfo reports about them, which samples raw() extracts and which digest getHash() gives.
 * The header is inspected first, and raw() goes back to the file later, so a file that changes in
 * between affects the samples but not the announced length. raw() also replaces the digest the
 * object holds, which makes the order of raw() and getHash() matter. Sample bytes are expected
 * lowest byte first, whatever the file format.
 */
#include "PsDataContainer.h"
#include "WaveFileInfo.h"

#include "WaveFixtures.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::data;
using nuv::test::aiffFile;
using nuv::test::channelOf;
using nuv::test::noise16;
using nuv::test::pcm16;
using nuv::test::wavFile;
using nuv::test::writeFile;

namespace {

QByteArray md5(const QByteArray &b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Md5);
}

} // namespace

class TestWaveFileInfo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Gives the path of the stored file. A name used twice refers to the new bytes, also for an
    // older WaveFileInfo that has yet to read its samples. qFatal() stands in for QVERIFY, which
    // returns without a value and so cannot be used in a function that returns a path.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!writeFile(path, bytes))
            qFatal("cannot write fixture");
        return path;
    }

private slots:
    void inspection_data();
    void inspection();
    void missingFile();
    void threeChannelsExtractNothing();
    void mix_data();
    void mix();
    void monoChannelsAreTheSame();
    void stereoChannels();
    void aiffEqualsWav();
    void digests();
    void digestWithParameters();
    void shortDataIsPaddedWithSilence();
    void framesPastTheSoundChunkAreSilence_data();
    void framesPastTheSoundChunkAreSilence();
    void forgedLengthIsNotAllocated();
};

// The flags add up: 1 for a file that cannot be used as it is, 2 for too much data, 4 for a rate
// other than 44100. Format is 0 for WAV, 1 for AIFF and 2 for neither; in that last case the other
// columns hold the defaults of one channel, no data and 44100.
void TestWaveFileInfo::inspection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<quint64>("bytesPerChannel");
    QTest::addColumn<int>("rate");

    // The limit counts bytes per channel, so stereo data may be twice as large. 0xC0000 is 786432
    // bytes, or 393216 samples of 16 bits, and is itself still allowed.
    const int limit = 0xC0000;
    const QByteArray mono(limit, '\x01');
    const QByteArray stereo(2 * limit, '\x01');
    QTest::newRow("mono at limit") << wavFile(mono) << 0u << 0 << 1 << quint64(limit) << 44100;
    QTest::newRow("mono past limit")
            << wavFile(mono + QByteArray(2, 0)) << 2u << 0 << 1 << quint64(limit + 2) << 44100;
    QTest::newRow("stereo at limit")
            << wavFile(stereo, 2) << 0u << 0 << 2 << quint64(limit) << 44100;
    // One more stereo frame is 4 bytes, which adds 2 to each channel.
    QTest::newRow("stereo past limit")
            << wavFile(stereo + QByteArray(4, 0), 2) << 2u << 0 << 2 << quint64(limit + 2) << 44100;
    QTest::newRow("8 bits") << wavFile(QByteArray(100, 0), 1, 44100, 8) << 1u << 0 << 1
                            << quint64(100) << 44100;
    QTest::newRow("24 bits") << wavFile(QByteArray(99, 0), 1, 44100, 24) << 1u << 0 << 1
                             << quint64(99) << 44100;
    QTest::newRow("48 kHz") << wavFile(QByteArray(100, 0), 1, 48000) << 4u << 0 << 1 << quint64(100)
                            << 48000;
    // All three flags at once, 1 + 2 + 4 = 7. The 3 extra bytes are one whole 24-bit sample.
    QTest::newRow("48 kHz 24 bits too long") << wavFile(QByteArray(limit + 3, 0), 1, 48000, 24)
                                             << 7u << 0 << 1 << quint64(limit + 3) << 48000;
    // Plain PCM stored as WAVE_FORMAT_EXTENSIBLE, as many recorders write it.
    QByteArray extensible = wavFile(QByteArray(200, '\x01'), 2);
    // Sets the length of the format chunk to 40 and its tag to 0xFFFE. The 24 bytes inserted next,
    // right after the 16 already there, make that length true.
    extensible.replace(16, 6, QByteArray::fromHex("28000000feff"));
    extensible.insert(36,
                      QByteArray::fromHex("160010000300000001000000000010008000"
                                          "00aa00389b71"));
    QByteArray riffSize;
    // Has to come after the insertion, since the RIFF size covers everything but the first 8 bytes
    // of the file.
    nuv::test::putLe(riffSize, quint64(extensible.size() - 8), 4);
    extensible.replace(4, 4, riffSize);
    QTest::newRow("extensible 16 bits") << extensible << 0u << 0 << 2 << quint64(100) << 44100;
    QTest::newRow("WAVX") << wavFile(QByteArray(100, 0), 1, 44100, 16, "WAVX") << 1u << 2 << 1
                          << quint64(0) << 44100;
    QTest::newRow("garbage") << QByteArray("not a wave file at all") << 1u << 2 << 1 << quint64(0)
                             << 44100;
    QTest::newRow("aiff mono at limit")
            << aiffFile(mono) << 0u << 1 << 1 << quint64(limit) << 44100;
    QTest::newRow("aiff stereo past limit") << aiffFile(stereo + QByteArray(4, 0), 2) << 2u << 1
                                            << 2 << quint64(limit + 2) << 44100;
    QTest::newRow("aiff 22050 Hz")
            << aiffFile(QByteArray(64, 0), 1, 22050) << 4u << 1 << 1 << quint64(64) << 22050;
    // Without a whole sample frame there is no wave.
    QTest::newRow("no frames") << wavFile(QByteArray()) << 1u << 0 << 1 << quint64(0) << 44100;
    QTest::newRow("mono, one byte")
            << wavFile(QByteArray(1, 1)) << 1u << 0 << 1 << quint64(1) << 44100;
    // Two bytes are half of a 4-byte frame. The size per channel is still reported as 1, but the
    // file is refused.
    QTest::newRow("stereo, half a frame")
            << wavFile(QByteArray(2, 1), 2) << 1u << 0 << 2 << quint64(1) << 44100;
    QTest::newRow("stereo, one frame")
            << wavFile(QByteArray(4, 1), 2) << 0u << 0 << 2 << quint64(2) << 44100;
    QTest::newRow("aiff no frames") << aiffFile(QByteArray()) << 1u << 1 << 1 << quint64(0) << 44100;
    QTest::newRow("aiff stereo no frames")
            << aiffFile(QByteArray(), 2) << 1u << 1 << 2 << quint64(0) << 44100;
    // A data chunk that holds fewer whole frames than it announces is a copy broken off,
    // whatever the RIFF size says; a missing pad byte or half a sample is not.
    QTest::newRow("data cut short")
            << nuv::test::cutShort(wavFile(QByteArray(400, 1)), 300) << 1u << 0 << 1
            << quint64(400) << 44100;
    QTest::newRow("stereo data cut short")
            << nuv::test::cutShort(wavFile(QByteArray(400, 1), 2), 300) << 1u << 0 << 2
            << quint64(200) << 44100;
    // Of 100 announced frames 99 are there, and one missing frame is enough for the flag. The size
    // reported stays the announced 400 / 2 = 200.
    QTest::newRow("stereo data a frame short")
            << nuv::test::cutShort(wavFile(QByteArray(400, 1), 2), 4) << 1u << 0 << 2
            << quint64(200) << 44100;
    // 401 bytes announce 200 whole samples. Taking away the pad byte and the odd last byte leaves
    // 400, which still holds all 200.
    QTest::newRow("odd data without its pad byte and half sample")
            << nuv::test::cutShort(wavFile(QByteArray(401, 1)), 2) << 0u << 0 << 1
            << quint64(401) << 44100;
    // The LIST chunk announces 100 bytes and keeps 10. All 400 bytes of samples are present, yet
    // the broken chunk behind them is enough to refuse the file.
    QByteArray list = wavFile(QByteArray(400, 1)) + "LIST";
    nuv::test::putLe(list, 100, 4);
    QTest::newRow("chunk after the data cut short")
            << nuv::test::cutShort(list + QByteArray(100, 'x'), 90) << 1u << 0 << 1
            << quint64(400) << 44100;
    QTest::newRow("AIFC") << aiffFile(QByteArray(64, 0), 1, 44100, 16, "AIFC") << 1u << 2 << 1
                          << quint64(0) << 44100;
}

void TestWaveFileInfo::inspection()
{
    QFETCH(QByteArray, file);
    const QString path = put(QStringLiteral("inspect.bin"), file);
    const WaveFileInfo info(path);
    QTEST(info.checkLoadable(), "flags");
    QTEST(info.getFormat(), "format");
    QTEST(info.getChannel(), "channels");
    QTEST(info.getDataSize(), "bytesPerChannel");
    QTEST(info.getSamplingRate(), "rate");
    QCOMPARE(info.getFileSize(), qint64(file.size()));
}

// A file that cannot be opened gives the same defaults as one of unknown format. Its digest is
// that of no bytes, not an empty result.
void TestWaveFileInfo::missingFile()
{
    const WaveFileInfo info(m_dir.filePath(QStringLiteral("nothing-here.wav")));
    QCOMPARE(info.checkLoadable(), 1u);
    QCOMPARE(info.getFormat(), 2);
    QCOMPARE(info.getFileSize(), qint64(0));
    QCOMPARE(info.getChannel(), 1);
    QCOMPARE(info.getSamplingRate(), 44100);
    QVERIFY(info.raw(ConvertMix).isEmpty());
    QCOMPARE(info.getHash(), md5(QByteArray()));
}

// 30 samples make 10 frames of three channels. The channel count is reported as found, but no
// selection, not even the left channel, gives samples.
void TestWaveFileInfo::threeChannelsExtractNothing()
{
    const WaveFileInfo info(put(QStringLiteral("three.wav"), wavFile(noise16(30, 1), 3)));
    QCOMPARE(info.checkLoadable(), 1u);
    QCOMPARE(info.getChannel(), 3);
    for (ConvertChannel c : {ConvertLeft, ConvertRight, ConvertMix})
        QVERIFY(info.raw(c).isEmpty());
}

// The mix is half the sum, rounded down and not towards zero: -3 gives -2 where plain integer
// division would give -1, and 3 gives 1. The sum needs more than 16 bits, as 32767 + 32767 is
// 65534.
void TestWaveFileInfo::mix_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("mixed");
    QTest::newRow("-1 0") << -1 << 0 << -1;
    QTest::newRow("-3 0") << -3 << 0 << -2;
    QTest::newRow("3 0") << 3 << 0 << 1;
    QTest::newRow("max max") << 32767 << 32767 << 32767;
    QTest::newRow("min min") << -32768 << -32768 << -32768;
    QTest::newRow("max min") << 32767 << -32768 << -1;
}

void TestWaveFileInfo::mix()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, mixed);
    const QByteArray frame = pcm16({qint16(left), qint16(right)});
    // The same frame goes through both formats, and the extracted bytes must not show which one it
    // came from.
    for (bool aiff : {false, true}) {
        const QString path
                = put(QStringLiteral("mix.bin"), aiff ? aiffFile(frame, 2) : wavFile(frame, 2));
        const WaveFileInfo info(path);
        QCOMPARE(info.checkLoadable(), 0u);
        QCOMPARE(info.raw(ConvertMix), pcm16({qint16(mixed)}));
        QCOMPARE(info.raw(ConvertLeft), pcm16({qint16(left)}));
        QCOMPARE(info.raw(ConvertRight), pcm16({qint16(right)}));
    }
}

// With a single channel each selection returns the samples untouched; the mix must not halve them.
void TestWaveFileInfo::monoChannelsAreTheSame()
{
    const QByteArray samples = noise16(500, 7);
    for (bool aiff : {false, true}) {
        const WaveFileInfo info(
                put(QStringLiteral("mono.bin"), aiff ? aiffFile(samples) : wavFile(samples)));
        QCOMPARE(info.raw(ConvertLeft), samples);
        QCOMPARE(info.raw(ConvertRight), samples);
        QCOMPARE(info.raw(ConvertMix), samples);
    }
}

void TestWaveFileInfo::stereoChannels()
{
    const QByteArray frames = noise16(2 * 300, 3);
    const WaveFileInfo info(put(QStringLiteral("stereo.wav"), wavFile(frames, 2)));
    QCOMPARE(info.raw(ConvertLeft), channelOf(frames, 0));
    // raw() leaves the digest of what it returned, not of the mix.
    QCOMPARE(info.raw(ConvertRight), channelOf(frames, 1));
    QCOMPARE(info.getHash(), md5(channelOf(frames, 1)));
    // A fresh object digests the mix.
    const WaveFileInfo fresh(put(QStringLiteral("stereo.wav"), wavFile(frames, 2)));
    const QByteArray mixed = fresh.raw(ConvertMix);
    // Mixing turns two 16-bit samples into one, so 1200 bytes become 600.
    QCOMPARE(mixed.size(), frames.size() / 2);
    // raw() is not called on this object, so the digest has to come from getHash() doing the mix
    // itself.
    QCOMPARE(WaveFileInfo(put(QStringLiteral("stereo.wav"), wavFile(frames, 2))).getHash(),
             md5(mixed));
}

void TestWaveFileInfo::aiffEqualsWav()
{
    for (quint16 channels : {1, 2}) {
        const QByteArray samples = noise16(channels * 400, channels);
        // The two files need different names because both are read again in the loop below, after
        // both have been written.
        const WaveFileInfo wav(put(QStringLiteral("same.wav"), wavFile(samples, channels)));
        const WaveFileInfo aif(put(QStringLiteral("same.aif"), aiffFile(samples, channels)));
        for (ConvertChannel c : {ConvertLeft, ConvertRight, ConvertMix})
            QCOMPARE(aif.raw(c), wav.raw(c));
    }
}

void TestWaveFileInfo::digests()
{
    const QByteArray samples = noise16(256, 11);
    const QString a = put(QStringLiteral("a.wav"), wavFile(samples));
    const QString b = put(QStringLiteral("b.aif"), aiffFile(samples, 1, 22050));
    const QString c = put(QStringLiteral("c.wav"), wavFile(noise16(256, 12)));
    QVERIFY(WaveFileInfo(a) == WaveFileInfo(a));
    QVERIFY(WaveFileInfo(a) == WaveFileInfo(b)); // same samples, other header
    QVERIFY(WaveFileInfo(a) != WaveFileInfo(c));
    QCOMPARE(WaveFileInfo(a).getHash(), md5(samples));
}

// The digest with parameters covers the chosen channel's samples, then 4 bytes of the related
// number, 1 byte of item 6 and 2 bytes of item 1, numbers lowest byte first. The order and the
// widths are part of the result, so changing either changes each digest.
void TestWaveFileInfo::digestWithParameters()
{
    using nuv::lodge::sysex::PS::Category;
    using nuv::lodge::sysex::PS::MemType;
    const QByteArray frames = noise16(2 * 64, 5);
    const WaveFileInfo info(put(QStringLiteral("p.wav"), wavFile(frames, 2)));
    auto params = QSharedPointer<PsDataContainer>::create(Category::WAVEPARAM);
    params->unlock();
    params->setPsRelationship(MemType::User, 0x1234567);
    params->setData(67u, 6, {}, 0, false);
    params->setData(0xFEDCu, 1, {}, 0, false);
    QCOMPARE(params->getDataAsPsValue(6, {}, 0), 67u);
    // Read back from the container, so the expected bytes follow the value it hands out rather
    // than the one put in.
    const quint32 pitch = params->getDataAsPsValue(1, {}, 0);

    // Leaves the left channel's digest in the object. The call with parameters asks for the right
    // channel, so the later check can tell whether it disturbed what was held.
    const QByteArray cached = info.raw(ConvertLeft);
    QByteArray expected = channelOf(frames, 1);
    // Appends 67 45 23 01.
    nuv::test::putLe(expected, 0x1234567, 4);
    expected.append(char(67));
    nuv::test::putLe(expected, pitch & 0xFFFF, 2);
    QCOMPARE(info.getHash(params, ConvertRight), md5(expected));
    QCOMPARE(info.getHash(), md5(cached)); // left alone

    const QByteArray before = info.getHash(params, ConvertRight);
    params->setData(68u, 6, {}, 0, false);
    QVERIFY(info.getHash(params, ConvertRight) != before);
    // Back to the first value, so that the changed relation alone must account for the different
    // digest.
    params->setData(67u, 6, {}, 0, false);
    params->setPsRelationship(MemType::User, 0x1234568);
    QVERIFY(info.getHash(params, ConvertRight) != before);
}

void TestWaveFileInfo::shortDataIsPaddedWithSilence()
{
    // The file shrinks after inspection: extraction still gives the announced length.
    const QByteArray mono = noise16(100, 9);
    // 200 samples are 100 stereo frames in 400 bytes. Cutting 200 bytes leaves 50 frames, so the
    // left channel has 100 bytes of sound followed by 100 of silence.
    const QByteArray stereo = noise16(200, 10);
    // One file, the number of bytes taken off its end, and the left channel expected afterwards.
    struct Case
    {
        QByteArray file;
        int cut;
        QByteArray expected;
    };
    const Case cases[] = {
            {wavFile(mono), 100, mono.left(100) + QByteArray(100, 0)},
            {aiffFile(mono), 100, mono.left(100) + QByteArray(100, 0)},
            {wavFile(stereo, 2), 200, channelOf(stereo.left(200), 0) + QByteArray(100, 0)},
    };
    for (const Case &c : cases) {
        const QString path = put(QStringLiteral("short.bin"), c.file);
        const WaveFileInfo info(path);
        QCOMPARE(info.checkLoadable(), 0u);
        QFile f(path);
        // The cut must follow the inspection: a WAV file already short when inspected would be
        // flagged, as the rows of inspection_data() show.
        QVERIFY(f.resize(c.file.size() - c.cut));
        QCOMPARE(info.raw(ConvertLeft), c.expected);
    }
}

// The bytes placed after the samples are all non-zero, so any of them read as sound would differ
// from silence. The last column tells whether the form's size is to include them.
void TestWaveFileInfo::framesPastTheSoundChunkAreSilence_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("inTheForm");
    QByteArray appl("APPL");
    nuv::test::putBe(appl, 40, 4);
    appl.append(QByteArray(40, '\x5A'));
    const QByteArray tag = QByteArray("TAG") + QByteArray("Title").leftJustified(125, '\x7F');
    QTest::newRow("mono, a tag after the form") << 1 << tag << false;
    QTest::newRow("stereo, a tag after the form") << 2 << tag << false;
    QTest::newRow("mono, a chunk after the sound chunk") << 1 << appl << true;
}

void TestWaveFileInfo::framesPastTheSoundChunkAreSilence()
{
    // COMM announces four times the frames SSND holds: as in a file cut short, the
    // missing frames are silence, never the bytes that follow the chunk.
    QFETCH(int, channels);
    QFETCH(QByteArray, after);
    QFETCH(bool, inTheForm);
    const int frames = 100;
    const QByteArray samples = noise16(frames * channels, 11);
    QByteArray file = aiffFile(samples, quint16(channels), 44100, 16, "AIFF", 4 * frames) + after;
    if (inTheForm) {
        QByteArray formSize;
        // The form's size leaves out its first 8 bytes and is stored highest byte first. Without
        // this step the added chunk would lie outside the form, like the tag.
        nuv::test::putBe(formSize, quint64(file.size() - 8), 4);
        file.replace(4, 4, formSize);
    }
    const WaveFileInfo info(put(QStringLiteral("frames.aif"), file));
    QCOMPARE(info.checkLoadable(), 0u);
    // The size follows the announced 400 frames at 2 bytes per channel, 800 for mono and stereo
    // alike, although 100 frames are present.
    QCOMPARE(info.getDataSize(), quint64(4 * frames * 2));
    const QByteArray left = channels == 1 ? samples : channelOf(samples, 0);
    // 200 bytes of sound and 600 of silence.
    QCOMPARE(info.raw(ConvertLeft), left + QByteArray(3 * frames * 2, 0));
}

// The announced length decides the flag but must not decide how much memory raw() takes. The
// result may be at most 64 bytes, twice what the file holds, and has to begin with the real
// samples.
void TestWaveFileInfo::forgedLengthIsNotAllocated()
{
    // COMM announces two billion frames; the file holds 32 bytes of samples.
    const QByteArray samples = noise16(16, 4);
    const WaveFileInfo info(
            put(QStringLiteral("forged.aif"), aiffFile(samples, 1, 44100, 16, "AIFF", 0x7FFFFFF0)));
    QVERIFY(info.checkLoadable() & WaveFileInfo::TooLong);
    const QByteArray got = info.raw(ConvertLeft);
    QVERIFY(got.size() <= 64);
    QCOMPARE(got.left(samples.size()), samples);
}

BRIMLET_TEST_GUILESS_MAIN(TestWaveFileInfo)
#include "tst_wavefileinfo.moc"
