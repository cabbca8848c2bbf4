#pragma once

#include <QByteArray>

namespace nuv {

// Bit fields of a packed image: bit n is bit (n mod 8) of byte (n div 8), values stored
// least significant bit first. A field lies within four consecutive bytes.
class BitStreamHandler
{
public:
    static quint32 read(const QByteArray &data, unsigned int firstBit, unsigned int lastBit);
    // Grows data as needed; false (data unchanged) when lastBit < firstBit.
    static bool write(QByteArray &data, unsigned int value, unsigned int firstBit,
                      unsigned int lastBit);
};

} // namespace nuv
