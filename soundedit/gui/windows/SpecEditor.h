#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Spec category.
class SpecEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit SpecEditor(QWidget *parent = nullptr);
    ~SpecEditor() override;
};

} // namespace nuv::velk::gui
