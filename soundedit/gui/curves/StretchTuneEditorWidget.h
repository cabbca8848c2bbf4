#pragma once

#include "AbstractStretchTuneEditorWidget.h"

class Ui_StretchTuneLayerSplitWidget;

namespace nuv::velk::gui {

class StretchTuneLayerSplitWidget;

// The stretch tuning of two layers by four velocity splits.
class StretchTuneEditorWidget : public AbstractStretchTuneEditorWidget
{
    Q_OBJECT
public:
    explicit StretchTuneEditorWidget(QWidget *parent = nullptr);

    void initialize() override;
    void changeStretchTuneBlock() override;
    int getStretchTuningfromKey(int key, int *values) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    // Reloads the tuning control from the container (its store-back writes it again).
    void reloadWidgetStretchTune();

    int layer() const { return m_layer; }
    int split() const { return m_split; }
    void setLayer(int layer) { m_layer = layer; }
    void setSplit(int split) { m_split = split; }
    bool layer1and2() const { return m_layer1and2; }
    void setLayer1and2(bool on) { m_layer1and2 = on; }
    StretchTuneLayerSplitWidget *layerSplit() const { return m_layerSplit; }

public Q_SLOTS:
    void setStretchTuneKeyNum(int key) override;

private:
    int m_layer = 0;
    int m_split = 0;
    bool m_layer1and2 = false;
    // Clear only while a change of block reloads the tuning control.
    bool m_settled = true;
    StretchTuneLayerSplitWidget *m_layerSplit = nullptr;
};

// The layer and velocity split being edited, and the copies between them.
class StretchTuneLayerSplitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit StretchTuneLayerSplitWidget(StretchTuneEditorWidget *page);
    ~StretchTuneLayerSplitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;
    Ui_StretchTuneLayerSplitWidget *form() const { return ui; }

public Q_SLOTS:
    void setStretchTuneLayerNum(int layer);
    void setStretchTuneSplitNum(int split);
    void setStretchTuneLayer1and2(int state);
    void copyStretchTunetoAll();
    void copyStretchTunetoLayerSplit();

private:
    void copyBlock(int fromLayer, int fromSplit, int toLayer, int toSplit);

    Ui_StretchTuneLayerSplitWidget *ui;
    StretchTuneEditorWidget *m_page;
};

} // namespace nuv::velk::gui
