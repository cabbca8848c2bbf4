#pragma once

class QObject;
class QWidget;

namespace nuv::velk::gui {

class ToneEditorWidgetForPublish;

// Builds the tone builder page into `parameterEditPage` the way its hosting
// parameter-edit page does: bound to a TONE container of `toneArea`, and relayed the
// main window's start-up and connection signals (appInitializeFinished(),
// midiDeviceConnectionSucceeded(), midiDeviceConnectionFailed()) of `mainWindow`.
ToneEditorWidgetForPublish *hostToneBuilder(QWidget *parameterEditPage, QObject *mainWindow,
                                            int toneArea = 0);

} // namespace nuv::velk::gui
