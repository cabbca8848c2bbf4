#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Patch category.
class PatchEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit PatchEditor(QWidget *parent = nullptr);
    ~PatchEditor() override;
};

} // namespace nuv::velk::gui
