#pragma once

#include "DspAlgorithm.h"
#include "EditorWidgetBase.h"
#include "PsTypes.h"

#include <QList>

class Ui_DspEditorWidget;

namespace nuv::velk::gui {

class DspParameter7UnitWidget;
class DspParameter16UnitWidget;
class DspParameterDelegate;

// The DSP effect of one parameter set: the algorithm, its user parameters on a grid of
// 7-bit units and its hidden coefficients on a grid of 16-bit units. Serves the DSP
// category; ToneDspEditorWidget serves the DSP block of a tone.
class DspEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit DspEditorWidget(QWidget *parent = nullptr);
    ~DspEditorWidget() override;

    void initialize() override;
    void reload() override;
    void reloadListItems_Substance() override;
    QList<EditorPartsMixin *> getLinkagePartsListForUndo(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    // The caller takes the new delegate over.
    virtual DspParameterDelegate *createDelegate() const;
    virtual unsigned int nameId() const;
    virtual unsigned int algorithmId() const;
    virtual unsigned int parameter7Id() const;
    virtual unsigned int parameter7Elems() const;
    virtual unsigned int parameter16Id() const;
    virtual unsigned int parameter16Elems() const;

    void assignDspParameterInfo(bool applyDefault);
    // The algorithm named by the container's algorithm value, or null.
    const nuv::velk::data::DspAlgorithm *currentAlgorithm() const;
    void setupParameter7UnitsLayout(int);
    void setupParameter16UnitsLayout(int);
    void setDynamicPan();

    Ui_DspEditorWidget *form() const { return ui; }
    QList<DspParameter7UnitWidget *> parameter7UnitList() const { return parameter7Units; }
    QList<DspParameter16UnitWidget *> parameter16UnitList() const { return parameter16Units; }

public Q_SLOTS:
    void reloadAlgorithmList();
    void reloadAlgorithmList(uint timbre);
    void onPsDataChanged(nuv::lodge::sysex::PS::Category category, uint id,
                         nuv::lodge::sysex::BlockNumber block, uint index);
    void algorithmChanged();
    void on_enableButton_clicked();

private:
    // Keys of the DSP block: the algorithm parameter's name without "ALGORITHM".
    QString dspKeyPattern() const;

    Ui_DspEditorWidget *ui;
    nuv::velk::data::DspAlgorithmList algorithmList;
    QList<DspParameter7UnitWidget *> parameter7Units;
    QList<DspParameter16UnitWidget *> parameter16Units;
};

class ToneDspEditorWidget : public DspEditorWidget
{
public:
    explicit ToneDspEditorWidget(QWidget *parent = nullptr);

    nuv::lodge::sysex::PS::Category category() const override;
    DspParameterDelegate *createDelegate() const override;
    unsigned int nameId() const override;
    unsigned int algorithmId() const override;
    unsigned int parameter7Id() const override;
    unsigned int parameter7Elems() const override;
    unsigned int parameter16Id() const override;
    unsigned int parameter16Elems() const override;
};

} // namespace nuv::velk::gui
