#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the ToneStretchTune category.
class ToneStretchTuneEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit ToneStretchTuneEditor(QWidget *parent = nullptr);
    ~ToneStretchTuneEditor() override;
};

} // namespace nuv::velk::gui
