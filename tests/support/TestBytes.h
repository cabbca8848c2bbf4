#pragma once

#include <QByteArray>

#include <initializer_list>

namespace nuv::test {

// A byte array written as a list of byte values, for MIDI data in tests.
inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

} // namespace nuv::test
