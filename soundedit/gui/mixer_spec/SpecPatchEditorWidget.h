#pragma once

#include "EditorWidgetBase.h"

namespace nuv::velk::gui {

class EditorPartsDial2;

// The patch's master volume and pan, lent to the spec page. The page itself stays hidden:
// its two knobs are shown in the spec page's form but remain bound here.
class SpecPatchEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit SpecPatchEditorWidget(QWidget *parent = nullptr);
    ~SpecPatchEditorWidget() override;

    void initialize() override;
    // Every patch key but the master volume and pan; one set for all instances.
    QSet<QString> uselessKeys() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    EditorPartsDial2 *masterVolume() const { return m_masterVolume; }
    EditorPartsDial2 *masterPan() const { return m_masterPan; }

private:
    EditorPartsDial2 *m_masterVolume;
    EditorPartsDial2 *m_masterPan;
};

} // namespace nuv::velk::gui
