/*
 * Encrypts or decrypts buffers with an RC4 keystream whose key is a SHA-1 digest. The Encrypter
 * constructor hashes a 32-bit value together with a 16-byte table entry and keys the cipher with
 * the 20-byte result. generate() then XORs the stream into the buffer and advances it, so both
 * sides must process the same bytes in the same order.
 */
#include "Encrypter.h"

#include "ScramblerKey.h"

#include <cstring>

namespace nuv::velk::data {

void RC4::swapb(unsigned char *a, unsigned char *b)
{
    const unsigned char t = *a;
    *a = *b;
    *b = t;
}

// Restarts the stream for a key. The length must be above zero, as it is the divisor that repeats
// a short key over the 256 steps.
void RC4::setKey(const unsigned char *key, int length)
{
    for (int n = 0; n < 256; ++n)
        S[n] = static_cast<unsigned char>(n);
    quint8 k = 0;
    for (int n = 0; n < 256; ++n) {
        k = quint8(k + S[n] + key[n % length]);
        swapb(&S[n], &S[k]);
    }
    i = 0;
    j = 0;
}

// Works in place. The position is kept between calls, so 10 bytes and then 20 give the same result
// as 30 at once.
void RC4::generate(unsigned char *buffer, unsigned long length)
{
    quint8 a = i;
    quint8 b = j;
    for (unsigned long n = 0; n < length; ++n) {
        a = quint8(a + 1);
        b = quint8(b + S[a]);
        swapb(&S[a], &S[b]);
        buffer[n] ^= S[quint8(S[a] + S[b])];
    }
    i = a;
    j = b;
}

namespace {

inline quint32 rotl(quint32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

SHA1::SHA1()
{
    init();
}

void SHA1::init()
{
    state[0] = 0x67452301u;
    state[1] = 0xEFCDAB89u;
    state[2] = 0x98BADCFEu;
    state[3] = 0x10325476u;
    state[4] = 0xC3D2E1F0u;
    count[0] = 0;
    count[1] = 0;
}

void SHA1::byteSwap(unsigned int *words, const unsigned char *bytes, unsigned int count)
{
    for (unsigned int n = 0; n < count; ++n, bytes += 4)
        words[n] = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8
                | quint32(bytes[3]);
}

void SHA1::update(const unsigned char *data, unsigned int length)
{
    auto *bytes = reinterpret_cast<unsigned char *>(block);
    while (length > 0) {
        // count is the message length in bytes, high word first; its low six bits tell how full
        // the block is.
        const unsigned int used = count[1] & 63;
        const unsigned int take = qMin(64 - used, length);
        std::memcpy(bytes + used, data, take);
        data += take;
        length -= take;
        const quint32 low = count[1] + take;
        // A sum smaller than before means the low word wrapped, so one is carried into the high
        // word.
        if (low < count[1])
            ++count[0];
        count[1] = low;
        if ((count[1] & 63) == 0) {
            unsigned char copy[64];
            std::memcpy(copy, bytes, 64);
            byteSwap(block, copy, 16);
            transform();
        }
    }
}

void SHA1::transform()
{
    quint32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    quint32 *w = block;
    for (int t = 0; t < 80; ++t) {
        // Sixteen words serve as a ring for all 80 rounds: (t + 13) & 15 is the word from three
        // rounds back.
        if (t >= 16)
            w[t & 15] = rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        quint32 f;
        quint32 k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const quint32 temp = rotl(a, 5) + f + e + k + w[t & 15];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

const unsigned char *SHA1::final()
{
    // Taken before padding, because update() also counts the padding bytes.
    const quint64 bits = ((quint64(count[0]) << 32) | count[1]) << 3;
    unsigned char pad[72] = {0x80};
    const unsigned int used = count[1] & 63;
    // Fills up to 56 bytes modulo 64, leaving 8 for the length: 20 used bytes take 36, while 56
    // take 64 and spill into another block.
    const unsigned int padLength = used < 56 ? 56 - used : 120 - used;
    unsigned char length[8];
    for (int n = 0; n < 8; ++n)
        length[n] = static_cast<unsigned char>(bits >> (56 - 8 * n));
    update(pad, padLength);
    update(length, 8);
    unsigned char digest[20];
    for (int n = 0; n < 5; ++n) {
        digest[4 * n] = static_cast<unsigned char>(state[n] >> 24);
        digest[4 * n + 1] = static_cast<unsigned char>(state[n] >> 16);
        digest[4 * n + 2] = static_cast<unsigned char>(state[n] >> 8);
        digest[4 * n + 3] = static_cast<unsigned char>(state[n]);
    }
    // The digest bytes replace the state, so the pointer lives as long as the object, and init()
    // must precede another message.
    std::memcpy(state, digest, 20);
    return reinterpret_cast<const unsigned char *>(state);
}

Encrypter::Encrypter(unsigned long index, unsigned int value)
    : m_rc4(new RC4)
{
    unsigned char message[20];
    // Low byte first on any platform: 0x01020304 becomes 04 03 02 01.
    for (int n = 0; n < 4; ++n)
        message[n] = static_cast<unsigned char>(value >> (8 * n));
    // The modulo wraps a large index back into the table.
    std::memcpy(message + 4, scrambler::KeyTable[index % scrambler::KeyTableSize], 16);
    SHA1 sha;
    sha.update(message, 20);
    m_rc4->setKey(sha.final(), 20);
}

Encrypter::~Encrypter()
{
    delete m_rc4;
}

void Encrypter::generate(unsigned char *buffer, unsigned long length)
{
    m_rc4->generate(buffer, length);
}

} // namespace nuv::velk::data
