/*
 * Checks the SHA-1, the RC4 cipher and the Encrypter that scrambles sample data in place. SHA1 and
 * RC4 are held against known vectors and Qt's own hash, then Encrypter against a fixed keystream.
 * Scrambling is symmetric and depends on the position in the stream: a new Encrypter starts at the
 * beginning, and further generate calls on the same one carry on where the last stopped.
 */
#include "Encrypter.h"
#include "ScramblerKey.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::data;

namespace {

// Hashes data in up to the given number of update calls, to show that the split does not affect
// the digest.
QByteArray sha1Of(const QByteArray &data, int pieces = 1)
{
    SHA1 sha;
    // Rounds up so that the pieces cover everything: 3 bytes in 7 pieces give a step of 1 and
    // three updates. Empty data skips the loop, so final runs without any update.
    const int step = pieces > 0 ? (data.size() + pieces - 1) / qMax(1, pieces) : 0;
    int at = 0;
    while (at < data.size()) {
        const int n = qMin(qMax(step, 1), data.size() - at);
        sha.update(reinterpret_cast<const unsigned char *>(data.constData() + at), uint(n));
        at += n;
    }
    return QByteArray(reinterpret_cast<const char *>(sha.final()), 20);
}

// Takes its argument by value and data() detaches it, so the caller's bytes stay as they were.
// Each call builds a new Encrypter and therefore starts at stream position 0.
QByteArray scrambled(QByteArray data)
{
    Encrypter e(scrambler::KeyIndex, scrambler::KeyValue);
    e.generate(reinterpret_cast<unsigned char *>(data.data()), ulong(data.size()));
    return data;
}

} // namespace

class TestScrambler : public QObject
{
    Q_OBJECT

private slots:
    void sha1Vectors_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
        // 56 bytes plus the 9 bytes of minimum padding exceed one 64-byte block, so the padding
        // spills into a second one.
        QTest::newRow("448 bits") << QByteArray(
                "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                  << QByteArray("84983e441c3bd26ebaae4aa1f95129e5e54670f1");
        QTest::newRow("896 bits") << QByteArray(
                "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqkl"
                "mnopqrlmnopqrsmnopqrstnopqrstu")
                                  << QByteArray("a49b2446a02c645bf419f995b67091253a04a259");
        QTest::newRow("million a") << QByteArray(1000000, 'a')
                                   << QByteArray("34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    }
    void sha1Vectors()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, digest);
        QCOMPARE(sha1Of(message).toHex(), digest);
        // Seven pieces of the million-byte message are 142858 bytes each, except the last. That is
        // no multiple of 64, so partly filled blocks must carry over between updates.
        QCOMPARE(sha1Of(message, 7).toHex(), digest);
    }

    void sha1MatchesQtOnRandomLengths()
    {
        // The fixed seed gives the same data on every run, so a failure can be repeated. Lengths
        // run from 0 to 299.
        QRandomGenerator rng(1234);
        for (int round = 0; round < 200; ++round) {
            QByteArray data(int(rng.bounded(300)), '\0');
            for (char &c : data)
                c = char(rng.bounded(256));
            const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
            QCOMPARE(sha1Of(data), expected);
            QCOMPARE(sha1Of(data, 1 + int(rng.bounded(5))), expected);
        }
    }

    void rc4Vectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext")
                             << QByteArray("bbf316e8d940af0ad3");
        QTest::newRow("Wiki") << QByteArray("Wiki") << QByteArray("pedia")
                              << QByteArray("1021bf0420");
        QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                                << QByteArray("45a01f645fc35b383552544b9bf5");
        // 40-bit key 0102030405: keystream bytes 0..15.
        QTest::newRow("40-bit key") << QByteArray::fromHex("0102030405") << QByteArray(16, '\0')
                                    << QByteArray("b2396305f03dc027ccc3524a0a1118a8");
    }
    void rc4Vectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        RC4 rc4;
        rc4.setKey(reinterpret_cast<const unsigned char *>(key.constData()), key.size());
        QByteArray data = plain;
        rc4.generate(reinterpret_cast<unsigned char *>(data.data()), ulong(data.size()));
        // QTEST fetches the cipher column of the current row itself, which is why there is no
        // QFETCH for it.
        QTEST(data.toHex(), "cipher");
    }

    void pinnedKeystream()
    {
        // Computed with an independent SHA-1 and RC4 from the committed key material.
        const QByteArray expected = QByteArray::fromHex(
                "380048d2e28f4225fb6f188c1bcd1793183a34101f1f09b08974e84102a6fcb5");
        // Scrambling zero bytes yields the bare keystream, so a change in the key material, its
        // derivation or the cipher shows up here.
        QCOMPARE(scrambled(QByteArray(32, '\0')), expected);
    }

    void scramblingTwiceRestores()
    {
        const QByteArray data = QByteArray("some sample bytes").repeated(50);
        QVERIFY(scrambled(data) != data);
        QCOMPARE(scrambled(scrambled(data)), data);
        // Each wave starts a fresh keystream: equal samples scramble equally.
        QCOMPARE(scrambled(data), scrambled(data));
    }

    void keystreamContinuesAcrossCalls()
    {
        QByteArray data(1000, 'x');
        const QByteArray whole = scrambled(data);
        Encrypter e(scrambler::KeyIndex, scrambler::KeyValue);
        // p stays valid because data is neither resized nor shared from here on.
        auto *p = reinterpret_cast<unsigned char *>(data.data());
        e.generate(p, 0); // nothing changes, the position stays
        QCOMPARE(data, QByteArray(1000, 'x'));
        e.generate(p, 333);
        // 333 + 667 covers the 1000 bytes; the result equals the single call only if the second
        // part continues at stream position 333.
        e.generate(p + 333, 667);
        QCOMPARE(data, whole);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
