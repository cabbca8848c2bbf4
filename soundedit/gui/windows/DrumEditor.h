#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Drum category.
class DrumEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit DrumEditor(QWidget *parent = nullptr);
    ~DrumEditor() override;
};

} // namespace nuv::velk::gui
