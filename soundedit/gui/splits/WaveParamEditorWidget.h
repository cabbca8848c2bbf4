#pragma once

#include "EditorWidgetBase.h"

class Ui_WaveParamEditorWidget;

namespace nuv::velk::gui {

// Developer page of one wave's parameters: the common values, one of the four start blocks
// and one of the two loop blocks, chosen by the two type selectors. Pitch shows as coarse and
// fine, each 32-bit header as a high part and a hexadecimal low byte.
class WaveParamEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit WaveParamEditorWidget(QWidget *parent = nullptr);
    ~WaveParamEditorWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::WAVEPARAM;
    }

    bool addressBitShiftRequired() const;

    Ui_WaveParamEditorWidget *form() const { return ui; }

public Q_SLOTS:
    void changeLoopBlock(int index);
    void changeStartBlock(int index);
    void copyCurrentStartBlock();
    void pasteCurrentStartBlock();
    void copyCurrentLoopBlock();
    void pasteCurrentLoopBlock();

private:
    QList<EditorPartsMixin *> startParts() const;
    QList<EditorPartsMixin *> loopParts() const;
    void changeBlock(const QList<EditorPartsMixin *> &group, int index);

    Ui_WaveParamEditorWidget *ui;
};

} // namespace nuv::velk::gui
