#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Split category.
class SplitEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit SplitEditor(QWidget *parent = nullptr);
    ~SplitEditor() override;
};

} // namespace nuv::velk::gui
