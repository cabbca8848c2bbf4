#pragma once

#include <QtGlobal>

namespace nuv::velk::data {

// RC4 stream cipher: the key schedule and the output stream, exclusive-ored in place.
// Successive generate() calls continue one keystream.
class RC4
{
public:
    virtual ~RC4() = default;
    void setKey(const unsigned char *key, int length);
    void generate(unsigned char *buffer, unsigned long length);
    static void swapb(unsigned char *a, unsigned char *b);

private:
    unsigned char S[256] = {};
    quint8 i = 0;
    quint8 j = 0;
};

// SHA-1 (FIPS 180-4).
class SHA1
{
public:
    SHA1();
    virtual ~SHA1() = default;
    void init();
    void update(const unsigned char *data, unsigned int length);
    // The 20-byte digest, held inside the object.
    const unsigned char * final();
    void transform();
    static void byteSwap(unsigned int *words, const unsigned char *bytes, unsigned int count);

private:
    quint32 block[16] = {};
    quint32 state[5] = {};
    quint32 count[2] = {}; // bytes fed: high word, low word
};

// The scrambler of wave samples in user tone files: RC4 keyed with the SHA-1 of the
// key value (little-endian) and one key table entry. Scrambling and unscrambling are
// the same operation; every wave takes a fresh object.
class Encrypter
{
public:
    Encrypter(unsigned long index, unsigned int value);
    virtual ~Encrypter();
    Encrypter(const Encrypter &) = delete;
    Encrypter &operator=(const Encrypter &) = delete;

    void generate(unsigned char *buffer, unsigned long length);

private:
    RC4 *m_rc4;
};

} // namespace nuv::velk::data
