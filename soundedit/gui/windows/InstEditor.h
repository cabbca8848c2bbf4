#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Inst category.
class InstEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit InstEditor(QWidget *parent = nullptr);
    ~InstEditor() override;
};

} // namespace nuv::velk::gui
