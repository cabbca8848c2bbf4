#pragma once

#include <QThread>

#include <memory>

namespace nuv::platform {

// What the toolkit loads on the GUI thread while the first window is built, loaded
// beforehand on a thread of its own: the font system's configuration and caches (some
// of them in the home), and the image and icon plugins the window's icons need. The
// toolkit's own first use then finds them loaded. Call before the application object is
// made, once the environment is set: the font system reads it. The caller hands the
// thread to those awaited at quit.
std::unique_ptr<QThread> startWarmUp();

} // namespace nuv::platform
