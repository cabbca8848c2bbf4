#pragma once

namespace nuv {
namespace lodge {
namespace etc {

// Drives the keyboard's own panel back to its base screen through System parameters.
class UimAccessor
{
public:
    // True once the panel reports its base screen, after at most four attempts.
    static bool goToBase();
    // Diagnostic: logs the panel mode and sends one panel event.
    static void test();
};

} // namespace etc
} // namespace lodge
} // namespace nuv
