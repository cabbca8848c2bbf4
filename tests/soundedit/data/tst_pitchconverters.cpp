/*
 * Pins how 16-bit pitch parameters convert to fader positions in PsDataConverter, and how the note
 * name lists are laid out. Data-driven rows give a parameter and the expected fader form; the
 * key-cent and envelope tests also convert back. Negative pitches are written as the unsigned
 * number with the same 16 bits, such as 65280 for -256. The tests share no state.
 */
#include "PsDataConverter.h"

#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::data;

class TstPitchConverters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyCent_data()
    {
        QTest::addColumn<uint>("ps");
        QTest::addColumn<qulonglong>("coarse");
        QTest::addColumn<qulonglong>("fine");
        QTest::newRow("0") << 0u << 64ull << 512ull;
        // One coarse step is 512 units and fine is centred on 512. A remainder of exactly half
        // stays with the lower step: 256 gives 64 and 512 + 256 = 768, while 257 gives 65 and 512
        // + 257 - 512 = 257.
        QTest::newRow("half up stays") << 256u << 64ull << 768ull;
        QTest::newRow("past half") << 257u << 65ull << 257ull;
        // Coarse stays within 1 to 127, so fine takes up the rest at the ends: 32767 - 63 * 512 =
        // 511 gives 1023, and -32768 + 63 * 512 = -512 gives 0.
        QTest::newRow("top") << 32767u << 127ull << 1023ull;
        QTest::newRow("bottom") << 32768u << 1ull << 0ull;
        QTest::newRow("-0.5") << 65280u << 63ull << 768ull;
        QTest::newRow("-1/512") << 65535u << 64ull << 511ull;
    }
    void keyCent()
    {
        QFETCH(uint, ps);
        QFETCH(qulonglong, coarse);
        QFETCH(qulonglong, fine);
        const PsDataConverter::PitchKeyCent c;
        unsigned long long gotCoarse = 0, gotFine = 0;
        c.psToSimpleFader(ps, &gotCoarse, &gotFine);
        QCOMPARE(gotCoarse, coarse);
        QCOMPARE(gotFine, fine);
        QCOMPARE(c.simpleFaderToPs(coarse, fine), ps);
    }
    void keyCentIsInverseEverywhere()
    {
        const PsDataConverter::PitchKeyCent c;
        // Covers all 65536 values, so the ends and both sides of every half step must lead back
        // too.
        for (unsigned int ps = 0; ps < 0x10000; ++ps) {
            unsigned long long coarse, fine;
            c.psToSimpleFader(ps, &coarse, &fine);
            QCOMPARE(c.simpleFaderToPs(coarse, fine), ps);
        }
    }

    void cent()
    {
        const PsDataConverter::PitchCent c;
        // The fader is the signed parameter plus 256: 0xFF00 is -256 and gives 0, 10 gives 266.
        QCOMPARE(c.psToSimpleFader(0xFF00), 0);
        QCOMPARE(c.simpleFaderToPs(0), 0xFF00u);
        QCOMPARE(c.psToSimpleFader(10), 266);
        QCOMPARE(PsDataConverter::LayerToneOscPitch::fromPs(0xFF00), 0ull);
        QCOMPARE(PsDataConverter::LayerToneOscPitch::toPs(266), 10ull);
    }

    void env_data()
    {
        QTest::addColumn<uint>("ps");
        QTest::addColumn<qulonglong>("coarse");
        QTest::addColumn<qulonglong>("fine");
        QTest::newRow("centre") << 8192u << 64ull << 128ull;
        QTest::newRow("+64 stays") << 8256u << 64ull << 192ull;
        QTest::newRow("+65 rounds") << 8257u << 65ull << 65ull;
        // A coarse step is 128 units here, and a half stays with the centre on both sides, unlike
        // the key-cent rule. 8127 is 65 below the centre, so it moves to 63 * 128 = 8064 and
        // leaves 63, hence fine 191.
        QTest::newRow("-64 stays") << 8128u << 64ull << 64ull;
        QTest::newRow("-65 rounds") << 8127u << 63ull << 191ull;
        QTest::newRow("0") << 0u << 0ull << 128ull;
    }
    void env()
    {
        QFETCH(uint, ps);
        QFETCH(qulonglong, coarse);
        QFETCH(qulonglong, fine);
        const PsDataConverter::PitchEnv c;
        unsigned long long gotCoarse = 0, gotFine = 0;
        c.psToSimpleFader(ps, &gotCoarse, &gotFine);
        QCOMPARE(gotCoarse, coarse);
        QCOMPARE(gotFine, fine);
        QCOMPARE(c.simpleFaderToPs(coarse, fine), int(ps));
    }

    void synthOsc_data()
    {
        QTest::addColumn<uint>("ps");
        QTest::addColumn<uint>("fader");
        QTest::newRow("0") << 0u << 256u;
        QTest::newRow("47") << 47u << 256u;
        QTest::newRow("48") << 48u << 257u;
        QTest::newRow("12191") << 12191u << 509u;
        // A fader step is 48 units, cut towards zero, except at the top: 12287 / 48 is 255, yet it
        // gives 510, and 511 starts at 12288.
        QTest::newRow("12287") << 12287u << 510u;
        QTest::newRow("12288") << 12288u << 511u;
        QTest::newRow("20000") << 20000u << 511u;
        QTest::newRow("-1") << 0xFFFFu << 256u;
        QTest::newRow("-12288") << 0xD000u << 0u;
    }
    void synthOsc()
    {
        QFETCH(uint, ps);
        QFETCH(uint, fader);
        QCOMPARE(PsDataConverter::SynthOscPitch().fromPs(ps), fader);
    }
    void synthOscToPs()
    {
        const PsDataConverter::SynthOscPitch c;
        QCOMPARE(c.toPs(256), 0u);
        QCOMPARE(c.toPs(257), 48u);
        QCOMPARE(c.toPs(510), 12192u);
        QCOMPARE(c.toPs(511), 12288u);
        QCOMPARE(c.toPs(600), 12288u);
        QCOMPARE(c.toPs(0), 0xD000u);
    }

    void noteNames()
    {
        const QStringList names = MidiNoteName::get();
        QCOMPARE(names.size(), 128);
        for (const QString &n : names)
            QCOMPARE(n.size(), 4);
        QCOMPARE(names.at(0), QStringLiteral("C -1"));
        QCOMPARE(names.at(1), QStringLiteral("C#-1"));
        QCOMPARE(names.at(3), QStringLiteral("Eb-1"));
        QCOMPARE(names.at(10), QStringLiteral("Bb-1"));
        // The octave is number / 12 - 1. Note and octave are padded to two characters each, which
        // keeps every name at four.
        QCOMPARE(names.at(12), QStringLiteral("C  0"));
        QCOMPARE(names.at(61), QStringLiteral("C# 4"));
        QCOMPARE(names.at(69), QStringLiteral("A  4"));
        QCOMPARE(names.at(127), QStringLiteral("G  9"));
    }

    void pianoKeyNames()
    {
        const QStringList names = MidiNoteName88::get();
        QCOMPARE(names.size(), 88);
        for (const QString &n : names)
            QCOMPARE(n.size(), 4);
        QCOMPARE(names.mid(0, 4), (QStringList {"A  0", "Bb 0", "B  0", "C  1"}));
        QCOMPARE(names.at(4), QStringLiteral("C# 1"));
        QCOMPARE(names.at(9), QStringLiteral("F# 1"));
        QCOMPARE(names.at(11), QStringLiteral("Ab 1"));
        // The first piano key is MIDI note 21, so entry 39 is note 60.
        QCOMPARE(names.at(39), QStringLiteral("C  4"));
        QCOMPARE(names.at(48), QStringLiteral("A  4"));
        QCOMPARE(names.mid(85), (QStringList {"Bb 7", "B  7", "C  8"}));
        // The same list each time: the key list of a page and of another agree.
        QCOMPARE(MidiNoteName88::get(), names);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TstPitchConverters)
#include "tst_pitchconverters.moc"
