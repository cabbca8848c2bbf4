// A FIR coefficient table file the user opens.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "FirTableFile.h"

#include <QBuffer>

BRIMLET_FUZZ_TARGET(firtablefile)(const uint8_t *data, size_t size)
{
    QByteArray bytes = nuv::lodge::fuzz::inputBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    nuv::velk::data::FirTableFile::parse(buffer);
}
