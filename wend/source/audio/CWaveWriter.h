#pragma once

#include <cstdio>

// Writes a plain PCM WAV file: the 44-byte header for a known amount of data, then
// the data as given.
class CWaveWriter
{
public:
    CWaveWriter() = default;
    // Does not close the file.
    virtual ~CWaveWriter() = default;

    bool OpenFile(const char *path);
    void SetFormat(int sampleRate, int channels, int bits, int frames);
    size_t WriteData(char *data, int length);
    void CloseFile();

    FILE *file = nullptr;
};
