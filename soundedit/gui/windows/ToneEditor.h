#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the Tone category.
class ToneEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit ToneEditor(QWidget *parent = nullptr);
    ~ToneEditor() override;
};

} // namespace nuv::velk::gui
