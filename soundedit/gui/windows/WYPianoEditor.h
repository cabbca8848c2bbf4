#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the WYPiano category.
class WYPianoEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit WYPianoEditor(QWidget *parent = nullptr);
    ~WYPianoEditor() override;
};

} // namespace nuv::velk::gui
