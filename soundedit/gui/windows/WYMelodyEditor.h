#pragma once

#include "EditorFormBase.h"

namespace nuv::velk::gui {

// The developer editor window of the WYMelody category.
class WYMelodyEditor : public EditorFormBase
{
    Q_OBJECT
public:
    explicit WYMelodyEditor(QWidget *parent = nullptr);
    ~WYMelodyEditor() override;
};

} // namespace nuv::velk::gui
