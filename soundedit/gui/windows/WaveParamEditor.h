#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the WaveParam category.
class WaveParamEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit WaveParamEditor(QWidget *parent = nullptr);
    ~WaveParamEditor() override;
};

} // namespace nuv::velk::gui
