#pragma once

#include "MainWindow.h"

#include <QTest>

#include <memory>

namespace nuv::test {

// The window's construction does not wait for the first connection's result: the pages
// are made for it when it comes. True once that start is over; the bound is generous, as
// a start under sanitizers on busy cores takes many times its usual seconds.
inline bool waitStarted(const lodge::gui::MainWindow &window)
{
    return QTest::qWaitFor([&window] { return window.isStarted(); }, 120000);
}

// A window whose start is over; null if it never ended.
inline std::unique_ptr<lodge::gui::MainWindow> startedWindow()
{
    auto window = std::make_unique<lodge::gui::MainWindow>();
    if (!waitStarted(*window))
        return nullptr;
    return window;
}

} // namespace nuv::test
