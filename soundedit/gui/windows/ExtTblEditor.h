#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the ExtTbl category.
class ExtTblEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit ExtTblEditor(QWidget *parent = nullptr);
    ~ExtTblEditor() override;
};

} // namespace nuv::velk::gui
