#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Melody category.
class MelodyEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit MelodyEditor(QWidget *parent = nullptr);
    ~MelodyEditor() override;
};

} // namespace nuv::velk::gui
