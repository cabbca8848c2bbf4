#pragma once

#include "EditorWidgetBase.h"
#include "KeyboadWidget.h"

class Ui_StretchTuneGraphWidget;
class Ui_StretchTuneKeyUnitWidget;
class Ui_StretchTuneKeyWidget;

namespace nuv::velk::gui {

class AbstractStretchTuneEditorWidget;
class StretchTuneKeyUnitWidget;

// The 88-key keyboard under the tuning curve; a click selects the editor's key.
class StretchTuneKeyWidget : public KeyboadWidget
{
    Q_OBJECT
public:
    StretchTuneKeyWidget(StretchTuneKeyUnitWidget *unit, int whiteKeyWidth, int whiteKeyHeight,
                         int blackKeyWidth, int blackKeyHeight, KeyboadWidget::KeyType keyType);
    ~StretchTuneKeyWidget() override;

    nuv::lodge::sysex::PS::Category category() const override;
    void getSize(int *whiteKeyWidth, int *whiteKeyHeight, int *blackKeyWidth,
                 int *blackKeyHeight) const;

public Q_SLOTS:
    void clickKey(int key) override;

private:
    StretchTuneKeyUnitWidget *m_unit;
    Ui_StretchTuneKeyWidget *ui;
};

// The tuning of the 88 keys as a curve (the layer being edited green, the other gray)
// with the selected key marked in red, each key over its key on the keyboard below.
class StretchTuneGraphWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    StretchTuneGraphWidget(StretchTuneKeyUnitWidget *unit, StretchTuneKeyWidget *keyboard);
    ~StretchTuneGraphWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    // Row of a tuning value for the rate size: 512 at mid-height, 512 +- rate / 2 at
    // the edges.
    int valueToY(int value, int rateSize) const;
    // Centre of the key on the keyboard below.
    int keyCentreX(int key) const;
    int graphWidth() const { return m_graphWidth; }
    int graphHeight() const { return m_graphHeight; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StretchTuneKeyUnitWidget *m_unit;
    StretchTuneKeyWidget *m_keyboard;
    int m_whiteKeyWidth = 0;
    int m_whiteKeyHeight = 0;
    int m_blackKeyWidth = 0;
    int m_blackKeyHeight = 0;
    int m_graphHeight = 0;
    int m_graphWidth = 0;
    Ui_StretchTuneGraphWidget *ui;
};

// Holds the graph above the keyboard and passes their questions to the editor.
class StretchTuneKeyUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit StretchTuneKeyUnitWidget(AbstractStretchTuneEditorWidget *editor);
    ~StretchTuneKeyUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    void setStretchTuneKeyNum(int key);
    int getStretchTunefromKey(int key, int *values);
    int getStretchTuneKeyNum() const;
    int getRateSize() const;
    // Repaints the curve and the keyboard.
    void repaintStrip();

    StretchTuneKeyWidget *keyboard() const { return m_keyboard; }
    StretchTuneGraphWidget *graph() const { return m_graph; }

private:
    AbstractStretchTuneEditorWidget *m_editor;
    StretchTuneKeyWidget *m_keyboard = nullptr;
    StretchTuneGraphWidget *m_graph = nullptr;
    Ui_StretchTuneKeyUnitWidget *ui;
};

} // namespace nuv::velk::gui
