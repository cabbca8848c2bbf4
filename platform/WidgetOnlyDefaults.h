#pragma once

namespace nuv::platform {

// The application draws plain widgets and plays sound, never video or OpenGL. Unless the
// user's environment says otherwise, the toolkit is told so before it starts: the window
// system's GL integration is not loaded for the first window, and the media player does
// not probe the display's video outputs (several seconds where none answers) for a
// picture it never shows. Call before the application object is made.
void applyWidgetOnlyDefaults();

} // namespace nuv::platform
