#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Resonator category.
class ResonatorEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit ResonatorEditor(QWidget *parent = nullptr);
    ~ResonatorEditor() override;
};

} // namespace nuv::velk::gui
