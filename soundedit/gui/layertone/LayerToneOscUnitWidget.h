#pragma once

#include "EditorWidgetBase.h"

#include <QVariant>

class Ui_LayerToneOscUnitWidget;

namespace nuv {

class VariantConverter
{
public:
    virtual QVariant convert(const QVariant &value) = 0;
};

} // namespace nuv

namespace nuv::velk::gui {

class EditorPartsComboBox;
class LayerToneEditorWidget;
class PartsSyncButton;

// One oscillator of the layer-tone page; its block is the oscillator index.
class LayerToneOscUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    LayerToneOscUnitWidget(int oscillator, LayerToneEditorWidget *owner);
    ~LayerToneOscUnitWidget() override;

    int getEnvelopeData(int step, unsigned int envelope, bool level) override;
    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    QList<EditorPartsMixin *> getLinkagePartsListForUndo(EditorPartsMixin *parts) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    virtual unsigned int splitNumberPsId() const;

    QWidget *contentsWidget() const;
    void backUpAndDisableTempInitByWave();
    void recoverTempInitByWave();
    void execPitchEnvelopeWidgetSizeChange();
    void execFilterEnvelopeWidgetSizeChange();
    void execAmpEnvelopeWidgetSizeChange();
    void assignSplitEnvelope(int splitNumber);
    void assignSplitEnvelope(nuv::velk::data::PsDataContainer *split);
    void reloadWithoutSplitNumber();

    // Split rate (0..1023, faster when higher) to layer-tone time (0..127, slower when higher).
    static int rateToTime(int rate);

    int oscillator() const { return m_oscillator; }
    LayerToneEditorWidget *page() const { return m_page; }
    PartsSyncButton *syncButton() const { return m_syncButton; }
    Ui_LayerToneOscUnitWidget *form() const { return ui; }

public Q_SLOTS:
    void setSyncButtonState(bool b);
    void copyOscBlock();
    void pasteOscBlock();
    int TransLayerTonePitchPsLevel(int level);
    void onChangedPsData(nuv::lodge::sysex::PS::Category category, uint id,
                         nuv::lodge::sysex::BlockNumber block, uint index);
    void renewChangedPsData();
    void on_pitchEnvelopeButton_clicked();
    void on_filterEnvelopeButton_clicked();
    void on_ampEnvelopeButton_clicked();

protected:
    Ui_LayerToneOscUnitWidget *ui;

private:
    EditorPartsMixin *envelopeControl(int step, unsigned int envelope, bool level) const;
    void foldSection(QWidget *section, int height, QWidget *button, QWidget *group,
                     QWidget *box);
    void storeRangePair(QWidget *parts, QString value, int low, int high, bool editedLow,
                        const std::function<void(int)> &setEdited);

    int m_oscillator;
    LayerToneEditorWidget *m_page;
    PartsSyncButton *m_syncButton = nullptr;
    bool m_savedInitByWave = true;
};

// The values of one split that the keyboard's init-by-wave mode starts an oscillator from.
struct InitByWave
{
    int cutoff = 0;
    int resonance = 0;
    int filterType = 0;
    int pitchKey = 0;
    int pitchCent = 0;
    QList<int> pitchEnvelopeRates;
    QList<int> pitchEnvelopeLevels;
    QList<int> filterEnvelopeRates;
    QList<int> filterEnvelopeLevels;
    QList<int> ampEnvelopeRates;
    QList<int> ampEnvelopeLevels;

    // Empty (no fields) when the table has no full row for the split.
    static InitByWave loadFromResource(int splitNumber);
    static QList<InitByWave> parse(QIODevice *device);
    bool isValid() const { return pitchEnvelopeLevels.size() == 3; }
};

// The oscillator unit of the layer-tone page as end users see it: a split is chosen by its
// UI number and the keyboard's actual number is read back.
class LayerToneOscUnitWidgetForPublish : public LayerToneOscUnitWidget
{
public:
    using LayerToneOscUnitWidget::LayerToneOscUnitWidget;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    unsigned int splitNumberPsId() const override;

    // False when a keyboard read failed.
    bool initByWave();

    static void reloadSplitNumberWidget(QString text, nuv::velk::data::PsDataContainer *c,
                                        EditorPartsComboBox *combo, int block,
                                        uint splitNumberId, uint uiNumberId,
                                        VariantConverter *conv);
    // The smallest UI number that maps to an actual split number, -1 when none does.
    static int splitUiNumberOf(unsigned int actualNumber);
};

} // namespace nuv::velk::gui
