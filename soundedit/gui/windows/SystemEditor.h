#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the System category.
class SystemEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit SystemEditor(QWidget *parent = nullptr);
    ~SystemEditor() override;
};

} // namespace nuv::velk::gui
