#pragma once

namespace nuv::velk::gui {

// The "Please Wait ..." window while a slow undo applies itself. Stands in for the shared
// wait window (WaitingNotifierWindow), which is not in this build yet: it shows nothing.
class WaitNotice
{
public:
    void display() { m_displayed = true; }
    bool displayed() const { return m_displayed; }

private:
    bool m_displayed = false;
};

} // namespace nuv::velk::gui
