#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the LayerTone category.
class LayerToneEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit LayerToneEditor(QWidget *parent = nullptr);
    ~LayerToneEditor() override;
};

} // namespace nuv::velk::gui
