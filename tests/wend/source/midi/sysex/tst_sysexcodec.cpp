/*
 * Checks the SysEx encoders and decoders byte by byte against frames written out in hex. Small
 * helpers build requests, replies and bulk messages through the real encoders; the tests compare
 * the bytes or hand them, whole or damaged, to a decoder. A thrown msg_error is turned into a
 * number, so acceptance and refusal are compared like any other value. Checksums are held against
 * a separate bitwise routine. Decoders are created inside the tests, and the one piece of state
 * that matters between calls is the request bound for the echo check, which stays until it is
 * cleared.
 */
#include "BulkDumpMessage.h"
#include "IndividualParameterMessage.h"

#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::sysex;

namespace {

// QByteArray::fromHex() skips characters that are not hex digits, so the blanks in the frame
// strings merely group the bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Bytes 0 to 4 of a frame. Tests append from byte 5, where the action code sits, followed in most
// messages by category and memory type.
const QByteArray header = hex("F044 1702 7F");

// Bit by bit, independent of the table-driven routine under test.
quint32 referenceCrc(const QByteArray &data)
{
    // Reflected CRC-32: the register starts with all bits set, the low bit is shifted out first,
    // and the result is inverted. Empty data therefore gives ~0xFFFFFFFF = 0, as the crc32 test
    // expects.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        // The cast matters where char is signed: a byte such as 0xFF would otherwise be widened to
        // 0xFFFFFFFF and disturb the upper 24 bits of the register.
        crc ^= static_cast<unsigned char>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

// Builds a request for Work memory. The length argument goes into the frame unchanged, and 0 there
// stands for one value, so a plain request asks for a single element.
QByteArray ipr(PS::Category cat, unsigned short id, unsigned short index = 0,
               unsigned short length = 0, unsigned short ps = 0)
{
    IPREncoder e(cat, PS::Work);
    e.setParameterSetNumber(ps);
    e.setParameterID(id);
    e.setDataIndexNumber(index);
    e.setDataLength(length);
    QByteArray msg;
    e.encode(msg);
    return msg;
}

// Builds a parameter reply for Work memory. The frame's length field comes from the values and is
// their count less one: eight characters are sent as 0700.
QByteArray ips(PS::Category cat, unsigned short id, const QVector<unsigned int> &values,
               unsigned short index = 0, const BlockNumber &blocks = {})
{
    IPSEncoder e(cat, PS::Work);
    e.setParameterID(id);
    e.setDataIndex(index);
    e.setBlockNumber(blocks);
    e.setData(values);
    QByteArray msg;
    e.encode(msg);
    return msg;
}

// The forwarding reference takes both a temporary, as in encoded(EXIEncoder()), and a named
// encoder that was filled through its setters first.
template<typename E>
QByteArray encoded(E &&encoder)
{
    QByteArray msg;
    encoder.encode(msg);
    return msg;
}

// Returns -1 when decoding succeeds, a value outside the error codes, which start at 0 with
// NoReply. Other exception types are not caught and fail the test.
int decodeError(Decoder &decoder, const QByteArray &msg)
{
    try {
        decoder.decode(msg);
    } catch (const msg_error &e) {
        return e.getErrorCode();
    }
    return -1;
}

} // namespace

class TestSysExCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byteLengths()
    {
        // Seven bits fit in a byte, so the length is bits / 7 rounded up: 7 bits take one byte, 8
        // take two and 32 take five.
        const int expected[] = {0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3,
                                3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5};
        for (int bits = 0; bits <= 32; ++bits)
            QCOMPARE(int(bit2byteLength(static_cast<unsigned char>(bits))), expected[bits]);
    }

    void sevenBitCoding_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<uint>("value");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<uint>("decoded");
        // The low seven bits go first: 300 = 2 * 128 + 44 is sent as 2C 02. Bits above the given
        // width are dropped, so 16384, which is bit 14, becomes 0 in a 14-bit field.
        QTest::newRow("14-bit 300") << 14 << 300u << hex("2C02") << 300u;
        QTest::newRow("14-bit keeps low bits") << 14 << 16384u << hex("0000") << 0u;
        QTest::newRow("8-bit 0x41") << 8 << 0x41u << hex("4100") << 0x41u;
        QTest::newRow("7-bit masked") << 7 << 0x80u << hex("00") << 0u;
        // Four bytes carry 28 bits and the fifth has the remaining four, hence 0F at the end and
        // not 7F.
        QTest::newRow("32-bit all ones") << 32 << 0xFFFFFFFFu << hex("7F7F7F7F0F") << 0xFFFFFFFFu;
        QTest::newRow("no bits") << 0 << 5u << QByteArray() << 0u;
    }

    void sevenBitCoding()
    {
        QFETCH(int, bits);
        QFETCH(uint, value);
        QFETCH(QByteArray, wire);
        QFETCH(uint, decoded);
        QByteArray msg;
        encodeTo7bit(msg, static_cast<unsigned char>(bits), value);
        QCOMPARE(msg.toHex(), wire.toHex());
        QCOMPARE(decodeFrom7bit(msg.constData(), static_cast<unsigned char>(bits)), decoded);
    }

    void decodingIgnoresBitSevenAndBitsPast32()
    {
        // The fifth byte offers bits 28 to 34, and the three above bit 31 must be dropped. In the
        // next check both bytes have bit 7 set, and AC 82 still reads as 2C 02, that is 300.
        QCOMPARE(decodeFrom7bit(hex("7F7F7F7F7F").constData(), 32), 0xFFFFFFFFu);
        QCOMPARE(decodeFrom7bit(hex("AC82").constData(), 14), 300u);
    }

    void iprFrames()
    {
        // After the header come action 00, category and memory type, then eight 14-bit fields:
        // parameter set, four block numbers, parameter id, index and length. With the closing F7
        // the frame has 5 + 3 + 16 + 1 = 25 bytes.
        QCOMPARE(ipr(PS::SYSTEM, 0).toHex(),
                 (header + hex("0000 03") + QByteArray(16, '\0') + hex("F7")).toHex());

        IPREncoder e(PS::TONE, PS::User);
        e.setParameterSetNumber(300);
        // Block numbers are sent in reverse: 2, 5, 0, 0 appears in the frame as 0000 0000 0500
        // 0200.
        e.setBlockNumbers(2, 5, 0, 0);
        // The id field has 14 bits, so 16384 + 3 loses its bit 14 and is sent as 0300.
        e.setParameterID(16384 + 3);
        e.setDataIndexNumber(1);
        e.setDataLength(7);
        QCOMPARE(encoded(e).toHex(),
                 (header + hex("00 0301 2C02 0000 0000 0500 0200 0300 0100 0700 F7")).toHex());
    }

    void ipsFrames_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray sys = header + hex("01 0003 0000");
        // The table entry of a parameter sets the width of its values. Parameter 49 has 8 bits, so
        // 0x41 takes two bytes, 41 00, while the 32-bit parameter 48 in the next row takes five.
        QTest::newRow("one 8-bit value") << ips(PS::SYSTEM, 49, {0x41})
                                         << sys + hex("0000 0000 0000 0000 3100 0000 0000 4100 F7");
        QTest::newRow("one 32-bit value in five bytes")
                << ips(PS::SYSTEM, 48, {0xFFFFFFFF})
                << sys + hex("0000 0000 0000 0000 3000 0000 0000 7F7F7F7F0F F7");
        QTest::newRow("eight 7-bit characters at an index")
                << ips(PS::SYSTEM, 0, {'H', 'V', '-', 'K', '1', ' ', ' ', ' '}, 2)
                << sys + hex("0000 0000 0000 0000 0000 0200 0700") + QByteArray("HV-K1   ")
                        + hex("F7");
        QTest::newRow("one block level") << ips(PS::SYSTEM, 49, {1}, 0, {7})
                                         << sys + hex("0000 0000 0000 0700 3100 0000 0000 0100 F7");
        // The first four levels are kept and reversed, giving 4, 3, 2, 1, and levels 5 and 6 are
        // dropped. A single level, as in the row above, ends up in the last of the four fields.
        QTest::newRow("six levels keep four")
                << ips(PS::SYSTEM, 49, {1}, 0, {1, 2, 3, 4, 5, 6})
                << sys + hex("0400 0300 0200 0100 3100 0000 0000 0100 F7");
    }

    void ipsFrames()
    {
        QFETCH(QByteArray, msg);
        QFETCH(QByteArray, expected);
        QCOMPARE(msg.toHex(), expected.toHex());
        QVERIFY(msg.size() <= Encoder::IP_MESSAGE_MAX_LENGTH);
    }

    void ipsRoundTrip()
    {
        IPSDecoder decoder;
        // Two values make a length field of 1, and the decoder has to turn it back into two
        // elements while keeping the start index 3.
        decoder.decode(ips(PS::SYSTEM, 50, {0xBEEF, 0x1234}, 3));
        QCOMPARE(decoder.getCategory(), int(PS::SYSTEM));
        QCOMPARE(decoder.getParameterID(), 50u);
        QCOMPARE(decoder.getDataIndex(), 3u);
        QCOMPARE(decoder.getData(), (QVector<unsigned int> {0xBEEF, 0x1234}));
        // The previous values are discarded.
        decoder.decode(ips(PS::SYSTEM, 49, {7}));
        QCOMPARE(decoder.getData(), QVector<unsigned int> {7});
    }

    void echoCheck_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = ips(PS::SYSTEM, 49, {0x41}, 1);
        // Byte 4 is not part of the plain header check, so this reply is refused only while a
        // request is bound; otherwise it decodes normally.
        QByteArray otherByte4 = good;
        otherByte4[4] = 0x10;
        QTest::newRow("echo") << good << true << true;
        QTest::newRow("byte 4 differs, bound") << otherByte4 << true << false;
        QTest::newRow("byte 4 differs, unbound") << otherByte4 << false << true;
        QTest::newRow("other data length") << ips(PS::SYSTEM, 49, {0x41, 0x42}, 1) << true << false;
        QTest::newRow("other parameter") << ips(PS::SYSTEM, 53, {0x41}, 1) << true << false;
        QTest::newRow("other index") << ips(PS::SYSTEM, 49, {0x41}, 2) << true << false;
        QTest::newRow("other parameter, unbound")
                << ips(PS::SYSTEM, 53, {0x41}, 1) << false << true;
    }

    void echoCheck()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, bound);
        QFETCH(bool, accepted);
        IPSDecoder decoder;
        // Asks for one element of parameter 49 at index 1. A bound decoder accepts a reply only if
        // it repeats this address, so a second value, another parameter or another index is
        // refused.
        QByteArray request = ipr(PS::SYSTEM, 49, 1);
        if (bound)
            decoder.setIPRInfo(request);
        QCOMPARE(decodeError(decoder, reply), accepted ? -1 : int(BadMessage));
        // Once the request is cleared, the same decoder must accept every reply in the table,
        // including those it has just refused.
        decoder.clearIPRInfo();
        QCOMPARE(decodeError(decoder, reply), -1);
    }

    void ipsDecoderRejects_data()
    {
        QTest::addColumn<QByteArray>("msg");
        const QByteArray good = ips(PS::SYSTEM, 49, {0x41});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("four bytes") << good.left(4);
        QTest::newRow("five bytes") << good.left(5);
        // Ends right after the parameter-set number, so the block numbers, parameter id, index and
        // length are absent. The decoder must check the size before reading these fields.
        QTest::newRow("frame too short to hold the address") << header + hex("01 00 03 0000 F7");
        QByteArray badHeader = good;
        badHeader[1] = 0x43;
        QTest::newRow("manufacturer") << badHeader;
        QByteArray badFooter = good;
        badFooter[badFooter.size() - 1] = char(0xF6);
        QTest::newRow("last byte") << badFooter;
        QByteArray request = ipr(PS::SYSTEM, 49);
        QTest::newRow("IPR is no IPS") << request;
        QTest::newRow("ACK is no IPS") << encoded(ACKEncoder(PS::SYSTEM, PS::Work, 0));
        // The exact size follows from the element count and the value width, so one spare byte
        // before the F7 is refused just like a missing one.
        QTest::newRow("one byte longer") << good.left(good.size() - 1) + hex("00F7");
        QTest::newRow("one byte shorter") << good.left(good.size() - 2) + hex("F7");
        // SYSTEM has 208 parameters; a reply naming 208 must not be read by any table.
        QByteArray pastTable = header + hex("01 0003 0000 0000 0000 0000 0000 5001 0000 0000 F7");
        QTest::newRow("parameter past the table") << pastTable;
    }

    void ipsDecoderRejects()
    {
        QFETCH(QByteArray, msg);
        IPSDecoder decoder;
        QCOMPARE(decodeError(decoder, msg), int(BadMessage));
    }

    // Category byte 0x17 is 23, which has no parameter table, so its value width is 0. The length
    // field 02 still announces three elements, and they decode as zeros without using any bytes;
    // one extra byte makes the size wrong.
    void categoryWithoutTableCarriesNoValueBytes()
    {
        IPSDecoder decoder;
        const QByteArray msg = header + hex("01 1703 0000 0000 0000 0000 0000 0500 0000 0200 F7");
        QCOMPARE(msg.size(), 25);
        QCOMPARE(decodeError(decoder, msg), -1);
        QCOMPARE(decoder.getData(), QVector<unsigned int>(3, 0));
        QCOMPARE(decodeError(decoder, msg.left(24) + hex("00F7")), int(BadMessage));
    }

    void headerCheckAndAction()
    {
        const QByteArray five = hex("F044170200");
        Decoder::checkMsgHeader(five); // byte 4 is not examined
        try {
            // The action is byte 5, so it needs at least six bytes. A header check that passes
            // does not yet allow the action to be read.
            Decoder::getAction(five);
            QFAIL("a 5-byte message has no action");
        } catch (const msg_error &e) {
            QCOMPARE(e.getErrorCode(), BadMessage);
        }
        QCOMPARE(Decoder::getAction(encoded(EXIEncoder())), unsigned(EXI));
    }

    void shortBulkMessages_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<QByteArray>("expected");
        // The parameter-set number 130 = 1 * 128 + 2 is sent low part first as 02 01. The EBS row
        // uses 16383, the largest number that fits in 14 bits, which gives 7F 7F.
        QTest::newRow("ACK") << encoded(ACKEncoder(PS::TONE, PS::User, 130))
                             << header + hex("0A 0301 0201 F7");
        QTest::newRow("RJC") << encoded(RJCEncoder(PS::DRUM, PS::User, 3))
                             << header + hex("0B 0601 0300 F7");
        QTest::newRow("ESS") << encoded(ESSEncoder(PS::SYSTEM, PS::Work, 0))
                             << header + hex("0D 0003 0000 F7");
        QTest::newRow("EBS") << encoded(EBSEncoder(PS::PATCH, PS::Preset, 16383))
                             << header + hex("0E 0200 7F7F F7");
        QTest::newRow("HBR") << encoded(HBREncoder(PS::SPEC, PS::Dwl, 1))
                             << header + hex("04 2A04 0100 F7");
        // This message carries one direction byte instead of an address: 03 towards the keyboard,
        // 02 from it. ERR likewise has just its error code, and EXI nothing after the action.
        QTest::newRow("SBS to keyboard")
                << encoded(SBSEncoder(ToKeyboard)) << header + hex("0803F7");
        QTest::newRow("SBS from keyboard")
                << encoded(SBSEncoder(FromKeyboard)) << header + hex("0802F7");
        QTest::newRow("ERR no reply") << encoded(ERREncoder(NoReply)) << header + hex("0F00F7");
        QTest::newRow("ERR bad message")
                << encoded(ERREncoder(BadMessage)) << header + hex("0F01F7");
        QTest::newRow("ERR checksum")
                << encoded(ERREncoder(ChecksumMismatch)) << header + hex("0F02F7");
        QTest::newRow("EXI") << encoded(EXIEncoder()) << header + hex("09F7");
    }

    void shortBulkMessages()
    {
        QFETCH(QByteArray, msg);
        QFETCH(QByteArray, expected);
        QCOMPARE(msg.toHex(), expected.toHex());
    }

    void crc32()
    {
        QCOMPARE(CRC32::crc32(QByteArray()), 0u);
        // 0xCBF43926 is the standard check value of CRC-32 for these nine digits, so it fixes the
        // variant independently of referenceCrc().
        QCOMPARE(CRC32::crc32("123456789"), 0xCBF43926u);
        QByteArray all;
        // Multiplying by 7, an odd number, modulo 256 reaches every byte value; 512 steps go
        // through them twice, in two different register states.
        for (int i = 0; i < 512; ++i)
            all.append(char(i * 7));
        QCOMPARE(CRC32::crc32(all), referenceCrc(all));
    }

    void packing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("packed");
        QTest::newRow("seven 0xFF") << QByteArray(7, char(0xFF)) << QByteArray(8, 0x7F);
        // The bytes form one bit stream, lowest bit first, cut into groups of seven. 0x81 gives 01
        // from its low seven bits, and its top bit becomes the second byte, again 01.
        QTest::newRow("0x81") << hex("81") << hex("0101");
        QTest::newRow("nothing") << QByteArray() << QByteArray();
        // Bit 7 of 01 leads the second group and the low six bits of 02 follow one place higher,
        // giving 04; the two bits left over give 00.
        QTest::newRow("bit order") << hex("0102") << hex("010400");
    }

    void packing()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, packed);
        QCOMPARE(packTo7bit(data).toHex(), packed.toHex());
        QCOMPARE(unpackFrom7bit(packed.constData(), packed.size(), data.size()).toHex(),
                 data.toHex());
    }

    void packingRoundTripsEveryPacketLength()
    {
        // 152 is the largest packet used in hbsFrames. The fill pattern depends on n as well as i,
        // so the contents change with the length.
        for (int n = 0; n <= 152; ++n) {
            QByteArray data;
            for (int i = 0; i < n; ++i)
                data.append(char((i * 37 + n) & 0xFF));
            const QByteArray packed = packTo7bit(data);
            // This is 8 * n / 7 rounded up: one byte needs two and 152 need 174. The spare bits at
            // the end are padding, so the unpacker is told n to know where to stop.
            QCOMPARE(packed.size(), (8 * n + 6) / 7);
            for (char c : packed)
                QVERIFY(!(c & 0x80));
            QCOMPARE(unpackFrom7bit(packed.constData(), packed.size(), n), data);
        }
    }

    void hbsFrames_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("size");
        // 18 bytes are the fixed part: twelve up to the size field, five of checksum and the F7.
        // Packing adds 10 for 8 bytes and 174 for 152, hence 28 and 192.
        QTest::newRow("empty") << 0 << 18;
        QTest::newRow("8 bytes") << 8 << 28;
        QTest::newRow("152 bytes") << 152 << 192;
    }

    void hbsFrames()
    {
        QFETCH(int, n);
        QFETCH(int, size);
        QByteArray data;
        for (int i = 0; i < n; ++i)
            data.append(char(0xA5 ^ i));
        HBSEncoder e(PS::TONE, PS::User, 130);
        e.setData(data);
        const QByteArray msg = encoded(e);
        QCOMPARE(msg.size(), size);
        QByteArray size14;
        // The size field holds the length before packing, so a 152-byte packet sends 152 and not
        // 174.
        encodeTo7bit(size14, 14, unsigned(n));
        QCOMPARE(msg.left(12).toHex(), (header + hex("05 0301 0201") + size14).toHex());
        QCOMPARE(msg.mid(12, msg.size() - 18), packTo7bit(data));
        QByteArray crc;
        // The checksum covers the packed bytes as sent, from byte 1 on. It leaves out the F0, its
        // own five bytes and the closing F7, seven bytes in all.
        encodeTo7bit(crc, 32, referenceCrc(msg.mid(1, msg.size() - 7)));
        QCOMPARE(msg.mid(msg.size() - 6, 5).toHex(), crc.toHex());
        QCOMPARE(msg.at(msg.size() - 1), char(0xF7));

        HBSDecoder decoder;
        decoder.decode(msg);
        QCOMPARE(decoder.getData(), data);
    }

    // Flips single bits and expects the checksum to catch them, then damages the parts outside its
    // cover. Those must fail by the frame check instead, so the error code shows which of the two
    // refused the message.
    void hbsChecks()
    {
        HBSEncoder e(PS::DRUM, PS::User, 1);
        e.setData(QByteArray("user drum kit data"));
        const QByteArray msg = encoded(e);
        HBSDecoder decoder;
        // Every bit between 0xF0 and the end of the packed data is covered.
        for (int at = 1; at < msg.size() - 6; ++at)
            for (int bit = 0; bit < 7; ++bit) {
                QByteArray bad = msg;
                bad[at] = char(bad.at(at) ^ (1 << bit));
                try {
                    // Calls the checksum step directly, since decode() would refuse a change in
                    // bytes 1 to 3 with another code before reaching it.
                    decoder.checkMsgBody(bad);
                    QFAIL(qPrintable(QString("bit %1 of byte %2 went unnoticed").arg(bit).arg(at)));
                } catch (const msg_error &e) {
                    QCOMPARE(e.getErrorCode(), ChecksumMismatch);
                }
                if (at >= 4) // bytes 1 to 3 fail the frame check first
                    QCOMPARE(decodeError(decoder, bad), int(ChecksumMismatch));
            }
        QByteArray badStart = msg;
        badStart[0] = 0x00;
        QCOMPARE(decodeError(decoder, badStart), int(BadMessage));
        QByteArray badEnd = msg;
        badEnd[badEnd.size() - 1] = 0x00;
        QCOMPARE(decodeError(decoder, badEnd), int(BadMessage));
        // The fifth checksum byte carries only bits 28 to 31.
        QByteArray highBits = msg;
        // 0x70 sets bits 4 to 6 of the fifth checksum byte, which would be bits 32 to 34 of the
        // value. Decoding 32 bits drops them, so the message is still accepted.
        highBits[highBits.size() - 2] = char(highBits.at(highBits.size() - 2) | 0x70);
        QCOMPARE(decodeError(decoder, highBits), -1);
        // 17 bytes is one less than a message with no data, so the checksum cannot be located.
        QCOMPARE(decodeError(decoder, msg.left(17)), int(BadMessage));
        QCOMPARE(decodeError(decoder, QByteArray()), int(BadMessage));
    }

    void hbsSizeFieldLargerThanPacket()
    {
        // The data ends where the checksum starts, whatever the size field says.
        HBSEncoder e(PS::DRUM, PS::User, 1);
        e.setData(hex("0102"));
        QByteArray msg = encoded(e);
        // Byte 10 is the low half of the size field, which now claims 127 bytes where two were
        // packed.
        msg[10] = 0x7F;
        // Drops the old checksum and F7. The checksum is then recomputed over the changed bytes;
        // otherwise the decoder would stop at a mismatch before the size mattered. The three
        // packed bytes hold 21 bits, enough for two whole bytes.
        msg.chop(6);
        QByteArray crc;
        encodeTo7bit(crc, 32, CRC32::crc32(msg.mid(1)));
        msg += crc + hex("F7");
        HBSDecoder decoder;
        decoder.decode(msg);
        QCOMPARE(decoder.getData(), hex("0102"));
    }
};

BRIMLET_TEST_MAIN(TestSysExCodec)
#include "tst_sysexcodec.moc"
