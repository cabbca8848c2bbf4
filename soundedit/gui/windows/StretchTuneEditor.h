#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the StretchTune category.
class StretchTuneEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit StretchTuneEditor(QWidget *parent = nullptr);
    ~StretchTuneEditor() override;
};

} // namespace nuv::velk::gui
