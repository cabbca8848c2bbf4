#pragma once

#include <QtGlobal>

namespace nuv::velk::data {

// The builder's tone types; the keyboard codes them differently in the tone's timbre type.
enum TimbreType : qint32 { TimbreMelody = 0, TimbreDrum = 1, TimbreHexLayer = 2 };

// Outcome of saving a tone file.
enum SaveResult : qint32 {
    SaveSuccess = 0,
    SaveOpenFailed = 1,
    SaveWriteFailed = 2,
    SaveNoData = 3
};

} // namespace nuv::velk::data
