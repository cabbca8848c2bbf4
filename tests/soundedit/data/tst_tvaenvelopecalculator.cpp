/*
 * Pins the results of TvaEnvelopeCalculator's static conversions: level expansion, rate codes and
 * the time taken between two levels. QtTest calls a _data() slot first, then runs the test of the
 * same name once per row; rateCodes() has no table and compares directly.
 */
#include "TvaEnvelopeCalculator.h"

#include <QTest>
#include "TestMain.h"

using nuv::velk::data::TvaEnvelopeCalculator;

class TstTvaEnvelopeCalculator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void levels_data();
    void levels();
    void rateCodes();
    void times_data();
    void times();
};

void TstTvaEnvelopeCalculator::levels_data()
{
    QTest::addColumn<unsigned int>("level");
    QTest::addColumn<unsigned int>("expanded");
    QTest::newRow("0") << 0u << 0u;
    QTest::newRow("512") << 512u << 256u;
    QTest::newRow("1024") << 1024u << 528u;
    QTest::newRow("2048") << 2048u << 1072u;
    QTest::newRow("12287") << 12287u << 32752u;
    // The result does not rise all the way: 12287 gives 32752, the larger 16383 only 496.
    QTest::newRow("16383") << 16383u << 496u;
    // The exponent test reads bits 11..13 only.
    QTest::newRow("16384") << 16384u << 0u;
}

void TstTvaEnvelopeCalculator::levels()
{
    QFETCH(unsigned int, level);
    QTEST(TvaEnvelopeCalculator::getLevel(level), "expanded");
}

void TstTvaEnvelopeCalculator::rateCodes()
{
    // The three linear results fit (16 + low hex digit) << (high hex digit - 1) with the vacated
    // bits set: 0x25 gives 21 << 1, plus 1, so 43.
    QCOMPARE(TvaEnvelopeCalculator::getLinearRateFloatValue(0x25), 43.0);
    QCOMPARE(TvaEnvelopeCalculator::getLinearRateFloatValue(0xFF), 524287.0);
    QCOMPARE(TvaEnvelopeCalculator::getLinearRateFloatValue(0x17), 23.0);
    QCOMPARE(TvaEnvelopeCalculator::getExponentialRateFloatValue(0xFF), 0.96875);
    QCOMPARE(TvaEnvelopeCalculator::getExponentialRateFloatValue(0x03), 12.0 / (1 << 21));
    QCOMPARE(TvaEnvelopeCalculator::unifyLevel(32767), 1.0);
}

void TstTvaEnvelopeCalculator::times_data()
{
    QTest::addColumn<unsigned int>("from");
    QTest::addColumn<unsigned int>("to");
    QTest::addColumn<unsigned int>("rate");
    QTest::addColumn<double>("seconds");
    QTest::newRow("slowest rise") << 0u << 32767u << 0u << 195.9026;
    QTest::newRow("fastest fall to silence") << 32767u << 0u << 1023u << 0.0031102;
    QTest::newRow("level") << 100u << 100u << 300u << 0.0;
}

void TstTvaEnvelopeCalculator::times()
{
    QFETCH(unsigned int, from);
    QFETCH(unsigned int, to);
    QFETCH(unsigned int, rate);
    QFETCH(double, seconds);
    const double got = TvaEnvelopeCalculator::getTime(from, to, rate);
    // The tolerance is relative with a floor: 195.9026 allows about 0.002, while 0.0031102 and 0.0
    // fall back to 0.0001.
    QVERIFY2(qAbs(got - seconds) <= qMax(1e-4, seconds * 1e-5), qPrintable(QString::number(got)));
}

BRIMLET_TEST_APPLESS_MAIN(TstTvaEnvelopeCalculator)
#include "tst_tvaenvelopecalculator.moc"
