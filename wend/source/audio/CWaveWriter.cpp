/*
 * Streams a WAV file front to back: OpenFile, SetFormat once, WriteData as often as needed, then
 * CloseFile. The header's sizes come from the frame count given up front and are not patched
 * later, so the data written must add up to that count.
 */
#include "CWaveWriter.h"

namespace {

void put32(FILE *file, unsigned int value)
{
    // Shifting out the bytes gives little-endian order on any host.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

void put16(FILE *file, unsigned int value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}

} // namespace

bool CWaveWriter::OpenFile(const char *path)
{
    file = std::fopen(path, "wb");
    return file != nullptr;
}

void CWaveWriter::SetFormat(int sampleRate, int channels, int bits, int frames)
{
    if (!file)
        return;
    const unsigned int dataSize = unsigned(frames) * unsigned(channels) * unsigned(bits / 8);
    std::fwrite("RIFF", 1, 4, file);
    // RIFF counts what follows this field: 36 more header bytes plus the data. 100 stereo 16-bit
    // frames give 400 and 436.
    put32(file, dataSize + 36);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(file, 16);
    put16(file, 1);
    put16(file, unsigned(channels));
    put32(file, unsigned(sampleRate));
    put32(file, unsigned(sampleRate) * unsigned(channels) * unsigned(bits) / 8);
    put16(file, unsigned(channels) * unsigned(bits) / 8);
    put16(file, unsigned(bits));
    std::fwrite("data", 1, 4, file);
    put32(file, dataSize);
}

size_t CWaveWriter::WriteData(char *data, int length)
{
    if (!file || length <= 0)
        return 0;
    return std::fwrite(data, 1, size_t(length), file);
}

void CWaveWriter::CloseFile()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}
