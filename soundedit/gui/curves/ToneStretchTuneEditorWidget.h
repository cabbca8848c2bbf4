#pragma once

#include "AbstractStretchTuneEditorWidget.h"

namespace nuv::velk::gui {

// The stretch tuning of one tone: 88 values, no layers or splits.
class ToneStretchTuneEditorWidget : public AbstractStretchTuneEditorWidget
{
    Q_OBJECT
public:
    explicit ToneStretchTuneEditorWidget(QWidget *parent = nullptr);

    void initialize() override;
    void changeStretchTuneBlock() override;
    int getStretchTuningfromKey(int key, int *values) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;

public Q_SLOTS:
    void setStretchTuneKeyNum(int key) override;
};

} // namespace nuv::velk::gui
