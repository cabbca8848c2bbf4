#pragma once

namespace nuv::lodge::gui {
class MainWindow;
}
namespace nuv::test {
class KeyboardSimulator;
}

// Has the simulated keyboard answer the tone builder's size questions; before the main
// window, whose parameter-edit page builds the tone builder.
void prepareKeyboardForToneBuilder(nuv::test::KeyboardSimulator &keyboard);

// Shows the parameter-edit page's tone builder in a large window; F5 has the keyboard
// load the tone file written last. With --walkthrough DIR (a melody tone),
// --walkthrough-drum DIR or --walkthrough-hex DIR on the command line, also drives the user's road once, up to
// opening the written file again, and saves a screenshot per step.
void hostToneBuilderForLooking(nuv::lodge::gui::MainWindow &window,
                               nuv::test::KeyboardSimulator &keyboard);
