/*
 * Checks the structure size reported for a choice of PS categories, and for numbers that have no
 * structure.
 */
#include "PsStructSizeHandler.h"

#include <QtTest>
#include "TestMain.h"

using nuv::velk::data::PsStructSizeHandler;
namespace PS = nuv::lodge::sysex::PS;

class TestPsStructSize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<uint>("size");
        QTest::newRow("SYSTEM") << int(PS::SYSTEM) << 564u;
        QTest::newRow("PATCH") << int(PS::PATCH) << 26988u;
        QTest::newRow("TONE") << int(PS::TONE) << 416u;
        QTest::newRow("TONESTRETCHTUNE") << int(PS::TONESTRETCHTUNE) << 176u;
        // A gap inside the numbering gives 0, just like numbers past either end, so callers can
        // take 0 to mean that no size is known.
        QTest::newRow("23 unnamed") << 23 << 0u;
        QTest::newRow("SMF") << int(PS::SMF) << 20u;
        QTest::newRow("LCDCONTROLLER") << int(PS::LCDCONTROLLER) << 385u;
        QTest::newRow("SPEC") << int(PS::SPEC) << 80u;
        QTest::newRow("TONESETTING") << int(PS::TONESETTING) << 28u;
        QTest::newRow("DEVELOPMENT") << int(PS::DEVELOPMENT) << 44u;
        QTest::newRow("65 beyond the table") << 65 << 0u;
        QTest::newRow("negative") << -1 << 0u;
    }

    void sizes()
    {
        QFETCH(int, category);
        QFETCH(uint, size);
        // The cast lets a row pass numbers that match no enumerator, such as -1, so get has to
        // cope with them itself.
        QCOMPARE(PsStructSizeHandler::get(PS::Category(category)), size);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestPsStructSize)
#include "tst_psstructsize.moc"
