#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Piano category.
class PianoEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit PianoEditor(QWidget *parent = nullptr);
    ~PianoEditor() override;
};

} // namespace nuv::velk::gui
