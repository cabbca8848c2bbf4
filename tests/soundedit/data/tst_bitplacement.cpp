/*
 * Checks the path between parameter containers and the packed binary images of parameter sets. The
 * lowest layer writes and reads a value at a range of bits in a byte array; above it a placement
 * table says which bits each key owns, and the top layer turns a whole container into an image and
 * back. The tests climb in that order, ending with a round trip per category and the rule that a
 * locked container ignores an image.
 */
#include "BitPlaceCsvHandler.h"
#include "BitStreamHandler.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

// Lets Qt Test carry a category through a data column; addColumn and QFETCH in the round trip need
// the type registered.
Q_DECLARE_METATYPE(PS::Category)

class TstBitPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PsItemStringTable::s_instance.initialize(); }

    void writes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<uint>("value");
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("last");
        QTest::addColumn<QByteArray>("after");
        // Bits count from the lowest bit of byte 0, and both ends belong to the range. Nine ones
        // at bits 3 to 11 fill the upper five bits of byte 0, 0xF8, and the lower four of byte 1,
        // 0x0F; the empty array grows to the two bytes needed.
        QTest::newRow("across a byte")
                << QByteArray() << 0x1FFu << 3u << 11u << QByteArray("\xF8\x0F", 2);
        QTest::newRow("cut to width") << QByteArray() << 0xFFu << 0u << 3u << QByteArray("\x0F", 1);
        // Thirty-two bits that start at bit 4 touch five bytes, so the outer two keep a half each:
        // 0x0F and 0xF0.
        QTest::newRow("five bytes") << QByteArray(5, '\xFF') << 0u << 4u << 35u
                                    << QByteArray("\x0F\x00\x00\x00\xF0", 5);
        QTest::newRow("keeps neighbours")
                << QByteArray("\xAA\xAA", 2) << 0u << 4u << 7u << QByteArray("\x0A\xAA", 2);
    }
    void writes()
    {
        QFETCH(QByteArray, before);
        QFETCH(uint, value);
        QFETCH(uint, first);
        QFETCH(uint, last);
        QFETCH(QByteArray, after);
        QByteArray data = before;
        QVERIFY(nuv::BitStreamHandler::write(data, value, first, last));
        QCOMPARE(data, after);
        // The value comes back cut to the width of the range: 0xFF in bits 0 to 3 reads as 0x0F. A
        // full 32-bit range is handled apart because shifting a 32-bit 1 by 32 is undefined.
        QCOMPARE(nuv::BitStreamHandler::read(data, first, last),
                 last - first >= 31 ? value : value & ((1u << (last - first + 1)) - 1));
    }

    void reads()
    {
        const QByteArray data("\x12\x34", 2);
        QCOMPARE(nuv::BitStreamHandler::read(data, 8, 15), 0x34u);
        // The upper half of 0x12 becomes the low digit and the lower half of 0x34 the high one,
        // which gives 0x41.
        QCOMPARE(nuv::BitStreamHandler::read(data, 4, 11), 0x41u);
        QCOMPARE(nuv::BitStreamHandler::read(data, 8, 23), 0x34u); // beyond the end reads 0
        // A range whose last bit lies before its first reads as all ones, and a write to it
        // returns false and leaves the bytes alone.
        QCOMPARE(nuv::BitStreamHandler::read(data, 6, 5), 0xFFFFFFFFu);
        QByteArray unchanged = data;
        QVERIFY(!nuv::BitStreamHandler::write(unchanged, 1, 6, 5));
        QCOMPARE(unchanged, data);
        QByteArray wide;
        nuv::BitStreamHandler::write(wide, 0xDEADBEEF, 4, 35);
        QCOMPARE(nuv::BitStreamHandler::read(wide, 4, 35), 0xDEADBEEFu);
    }

    void structSizes()
    {
        QCOMPARE(PsStructSizeHandler::get(PS::TONE), 416u);
        QCOMPARE(PsStructSizeHandler::get(PS::PATCH), 26988u);
        QCOMPARE(PsStructSizeHandler::get(PS::SPEC), 80u);
        QCOMPARE(PsStructSizeHandler::get(PS::DEVELOPMENT), 44u);
        // A category without a struct size gives 0 instead of failing.
        QCOMPARE(PsStructSizeHandler::get(PS::Category(23)), 0u);
        QCOMPARE(PsStructSizeHandler::get(PS::NO_CATEGORY), 0u);
    }

    void emptyImages()
    {
        QCOMPARE(BitPlaceCsvHandler::psTableToBinary(PS::TONE, QHash<QString, unsigned int>()),
                 QByteArray(416, '\0'));
        // No table: zero bytes of the struct size, and no pairs.
        QCOMPARE(BitPlaceCsvHandler::psTableToBinary(PS::PIANO, QHash<QString, unsigned int>()),
                 QByteArray(6182, '\0'));
        QVERIFY(BitPlaceCsvHandler::binaryToPsTable(PS::PIANO, QByteArray(10, 'x')).isEmpty());
        PsDataContainer tone(PS::TONE);
        QCOMPARE(PsAllParameterHandler::psDataToBinary(&tone).size(), 416);
    }

    void keyListFromTemplate()
    {
        const QStringList keys = PsAllParameterHandler::makeAllKeyList(PS::TONE);
        QCOMPARE(keys.size(), 263);
        QCOMPARE(keys.first(),
                 QStringLiteral("0|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0"));
        QCOMPARE(PsAllParameterHandler::makeAllKeyList(PS::PATCH).size(), 21068);
    }

    void placementTableOnDisk()
    {
        // A line is key, first bit, last bit; fields past them are no part of it, a missing
        // one reads as 0, and the table ends at its first empty line.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("table.csv"));
        QFile table(path);
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("A|X|0,0,7\n"
                    "B|X|0,8\r\n"
                    "C|X|0,16,23,31\n"
                    "  D|X|0,24,31  \n"
                    "E|X|0\n"
                    "\n"
                    "F|X|0,0,7\n");
        table.close();
        const QByteArray image = QByteArray::fromHex("11223344");
        const auto bits = [&image](unsigned int first, unsigned int last) {
            return nuv::BitStreamHandler::read(image, first, last);
        };
        // B has no last bit, so it is read as bits 8 to 0, a reversed range that yields 0xFFFFFFFF
        // by the rule in reads(). E is bit 0 alone, which is 1 in 0x11. F stands after the empty
        // line and is absent.
        const QList<QPair<QString, unsigned int>> expected {
                {QStringLiteral("A|X|0"), bits(0, 7)},
                {QStringLiteral("B|X|0"), bits(8, 0)},
                {QStringLiteral("C|X|0"), bits(16, 23)},
                {QStringLiteral("D|X|0"), bits(24, 31)},
                {QStringLiteral("E|X|0"), bits(0, 0)}};
        QCOMPARE(BitPlaceCsvHandler::binaryToPsTable(path, image), expected);
    }

    void roundTrip_data()
    {
        QTest::addColumn<PS::Category>("category");
        for (PS::Category c :
             {PS::PATCH, PS::TONE, PS::MELODY, PS::DRUM, PS::LAYERTONE, PS::DRAWBAR, PS::SPLIT,
              PS::INST, PS::WAVEPARAM, PS::WAVEDATA, PS::DSP, PS::SPEC})
            QTest::newRow(qPrintable(PS::PsUtility::categoryInfo(c).name)) << c;
    }
    // Every placed key survives container -> image -> container, whatever its value.
    void roundTrip()
    {
        QFETCH(PS::Category, category);
        const QByteArray zero(int(PsStructSizeHandler::get(category)), '\0');
        // Only the keys of this hash matter: a zero image is decoded to learn which keys the table
        // places, and each is stored with the value 0.
        QHash<QString, unsigned int> width;
        for (const auto &pair : BitPlaceCsvHandler::binaryToPsTable(category, zero))
            width.insert(pair.first, 0);
        PsDataContainer source(category);
        source.unlock();
        source.m_sendCounter = -1;
        QStringList keys;
        for (const QString &key : PsAllParameterHandler::makeAllKeyList(category)) {
            // A key the table does not place has no bits in the image, so it could not survive the
            // trip.
            if (!width.contains(key))
                continue;
            PsDataSpecifier s;
            QVERIFY(source.extractPsInfoFromKey(key, s));
            const unsigned int bits = PsGetParameterAttrib(category, s.id).bitWidth;
            // The mask keeps the value within the parameter's own width, 0x7F for 7 bits. The
            // 32-bit case is separate because that shift would be undefined.
            const unsigned int mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
            const unsigned int value = (qHash(key) * 2654435761u) & mask;
            source.setData(value, s.id, s.block, s.index, false);
            keys << key;
        }
        QVERIFY(!keys.isEmpty());
        const QByteArray image = PsAllParameterHandler::psDataToBinary(&source);
        QCOMPARE(image.size(), zero.size());

        PsDataContainer target(category);
        target.unlock();
        PsAllParameterHandler::assignBinaryToPsData(&target, image);
        for (const QString &key : keys)
            QCOMPARE(target.getDataAsPsValue(key), source.getDataAsPsValue(key));
        QCOMPARE(PsAllParameterHandler::psDataToBinary(&target), image);
        QVERIFY(target == source);
    }

    void lockedContainerKeepsItsValues()
    {
        PsDataContainer c(PS::TONE);
        // The override lets one value into a locked container; once it is off again, assigning the
        // image must leave that single value as it is.
        c.m_lockOverride = true;
        c.setData(QStringLiteral("|TONE_TONE_LEVEL|0"), QStringLiteral("3"));
        c.m_lockOverride = false;
        QVERIFY(c.isLocked());
        PsAllParameterHandler::assignBinaryToPsData(&c, QByteArray(416, '\x01'));
        QCOMPARE(c.values().size(), 1);
        QCOMPARE(c.getData(QStringLiteral("|TONE_TONE_LEVEL|0")), QStringLiteral("3"));
        QCOMPARE(c.m_sendCounter, 0);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TstBitPlacement)
#include "tst_bitplacement.moc"
