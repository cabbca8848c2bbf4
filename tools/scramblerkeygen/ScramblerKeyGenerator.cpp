#include "ScramblerKeyGenerator.h"

#include <QCryptographicHash>

namespace nuv::tools {

namespace {

constexpr int Entries = 64;
const char SeedText[] = "Brimlet wave-sample scrambler key table, first edition";

} // namespace

// Entry n is the first 16 bytes of SHA-256 over the seed text, a colon and n in decimal.
QByteArray scramblerKeyTableSource()
{
    QByteArray out;
    out += "// Made by tools/scramblerkeygen; do not edit.\n"
           "#include \"ScramblerKey.h\"\n\n"
           "namespace nuv::velk::data::scrambler {\n\n"
           "const unsigned char KeyTable[KeyTableSize][16] = {\n";
    for (int n = 0; n < Entries; ++n) {
        const QByteArray entry
                = QCryptographicHash::hash(QByteArray(SeedText) + ':' + QByteArray::number(n),
                                           QCryptographicHash::Sha256)
                          .left(16);
        out += "    {";
        for (int b = 0; b < 16; ++b) {
            out += QByteArray("0x")
                    + QByteArray::number(uchar(entry[b]), 16).rightJustified(2, '0');
            if (b != 15)
                out += ", ";
        }
        out += "},\n";
    }
    out += "};\n\n} // namespace nuv::velk::data::scrambler\n";
    return out;
}

} // namespace nuv::tools
