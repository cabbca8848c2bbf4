#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Table category.
class TableEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit TableEditor(QWidget *parent = nullptr);
    ~TableEditor() override;
};

} // namespace nuv::velk::gui
