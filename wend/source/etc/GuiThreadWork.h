#pragma once

namespace nuv::lodge::etc {

// Work that must not run on the GUI thread, counted where it would: what a test or a
// benchmark finds non-zero here held the window.
class GuiThreadWork
{
public:
    enum Kind {
        // A stat, open, read, write, sync, rename or listing of a user's file or folder.
        UserFileCall,
        // A sample file converted.
        Conversion,
        // The settings file flushed.
        SettingsSync,
        // A MIDI device opened.
        DeviceOpen,
        // A wait for the keyboard's answer.
        KeyboardWait,
        Kinds
    };

    // Counts one of `kind` when called on the GUI thread; true then.
    static bool note(Kind kind);
    static int count(Kind kind);
};

} // namespace nuv::lodge::etc
