#pragma once

// Holds the platform's per-run pool of autoreleased objects for the life of main().
// This platform has no such pool; the holder stays so that main() reads alike.
class CocoaInitializer
{
public:
    CocoaInitializer() = default;
    ~CocoaInitializer() = default;
    CocoaInitializer(const CocoaInitializer &) = delete;
    CocoaInitializer &operator=(const CocoaInitializer &) = delete;
};
