#pragma once

namespace nuv::lodge::gui {
class MainWindow;
}
namespace nuv::test {
class KeyboardSimulator;
}

// Hosts the tone builder page in the main window's parameter-edit page, with the
// simulated keyboard answering the editor's size questions; F5 has the keyboard load
// the tone file written last. With --walkthrough DIR on the command line, also drives
// the user's road once and saves a screenshot per step.
void hostToneBuilderForLooking(nuv::lodge::gui::MainWindow &window,
                               nuv::test::KeyboardSimulator &keyboard);
