#pragma once

#include "EditorWidgetBase.h"
#include "PartsSynchronizer.h"

#include <QHash>
#include <QStringList>

class QIODevice;
class QLayout;
class Ui_LayerToneEditorWidget;

namespace nuv::velk::gui {

class LayerToneOscUnitWidget;

// One line of the oscillator split list: UI number, shown name, actual split number.
struct LayerToneSplitEntry
{
    unsigned int uiNumber = 0;
    QString name;
    unsigned int actualNumber = 0;
};

// Tab-separated lines; lines with fewer than three fields are skipped.
QList<LayerToneSplitEntry> parseLayerToneSplitList(QIODevice *device);

// Pairs the same control of different oscillators; an envelope point pairs only with the
// same step of another oscillator.
class LayerTonePartsSynchronizer : public PartsSynchronizer
{
    Q_OBJECT
public:
    using PartsSynchronizer::PartsSynchronizer;
    bool isSkip(EditorPartsMixin *, EditorPartsMixin *) override { return false; }
    QString removeBlockSpecifierFromPsKey(QString key) override;
};

// Developer page of a hex layer tone: the tone-wide values, six oscillator units, LFOs.
class LayerToneEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit LayerToneEditorWidget(QWidget *parent = nullptr);
    ~LayerToneEditorWidget() override;

    void convOutPsData() override {}
    void initialize() override;
    QList<EditorWidgetBase *> editorUnitList() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override;

    virtual bool isCheckOverride();
    virtual void setCheckOverride(bool on);
    virtual void reloadListItems_OscSplit();
    virtual LayerToneOscUnitWidget *createOscUnitWidget(int index);
    virtual QLayout *createOscWidgetLayout(QWidget *parent);
    virtual void addOscWidgetToLayout(QLayout *layout, QWidget *unit, int index);

    void sendInitByWave(bool on);
    void changeAllPitchEnvelopeWidgetSize();
    void changeAllFilterEnvelopeWidgetSize();
    void changeAllAmpEnvelopeWidgetSize();
    void createScrollAreaLayout();

    Ui_LayerToneEditorWidget *form() const { return ui; }

    static QHash<unsigned int, unsigned int> s_layerSplitActualNumbers;
    // How many times the split resource has been read in this process.
    static int splitResourceReads();

public Q_SLOTS:
    void on_overrideFromSplit_clicked();
    void resetWidgetTabPosition() override;

private:
    template<typename Fn>
    void forEachUnit(Fn &&fn);

    Ui_LayerToneEditorWidget *ui;
    QList<EditorWidgetBase *> m_units;
};

} // namespace nuv::velk::gui
