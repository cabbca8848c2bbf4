#pragma once

#include "EditorWidgetBase.h"
#include "PsTypes.h"

#include <QPair>
#include <QSet>
#include <QString>

class QComboBox;
class QToolButton;
class Ui_PatchZoneUnitWidget;

namespace nuv::velk::gui {

class PartsSyncButton;
class PatchZoneWidget;

// One zone of a stage setting: tone, mixer, controller enables, arpeggio or phrase and
// MIDI out. Every parameter it binds has the block {part}.
class PatchZoneUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    PatchZoneUnitWidget(int part, PatchZoneWidget *owner);
    ~PatchZoneUnitWidget() override;

    void initialize() override;
    void reload() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    QList<EditorPartsMixin *> getLinkagePartsListForUndo(EditorPartsMixin *parts) override;
    void setPsDataByLink(nuv::velk::data::PsDataContainer *source, const QString &key) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    QSet<QWidget *> setupControlEnableParts(QList<QWidget *> parts);

    // For the zone page, its keyboard and its synchroniser.
    bool getZoneEnable();
    void getZoneKeyRange(int *low, int *high);
    void setZoneKeyRange(int low, int high);
    bool isResonanceReturnVisible();

    bool isResonanceReturnEditable();
    // Area text and name of the part's work tone, for a tone button.
    static QPair<QString, QString> toneNumToAreaAndNameText(unsigned int toneNumber,
                                                            unsigned int part);
    void replaceToneSelectorToneName(QString name);
    void execDataSelect(nuv::lodge::sysex::PS::Category category, QComboBox *list);
    void setDataSelectButtonText(int index, nuv::lodge::sysex::PS::Category category,
                                 QToolButton *button);
    void indexToAreaAndMemType(nuv::lodge::sysex::PS::Category category, int index, int &area,
                               nuv::lodge::sysex::PS::MemType &memType);

    int part() const { return m_part; }
    PatchZoneWidget *zonePage() const { return m_owner; }
    PartsSyncButton *syncButton() const { return m_syncButton; }
    QSet<QWidget *> knobEnableSet() const { return m_knobEnables; }
    QSet<QWidget *> sliderEnableSet() const { return m_sliderEnables; }
    QSet<QWidget *> pedalEnableSet() const { return m_pedalEnables; }
    Ui_PatchZoneUnitWidget *form() const { return ui; }

Q_SIGNALS:
    void allSyncStateChangeRequired(bool);
    void part1234Changed(uint part, uint psId, QString value);

public Q_SLOTS:
    void setSyncButtonState(bool b);
    void on_mixerKeyRangeLow_currentIndexChanged(int index);
    void on_mixerKeyRangeHi_currentIndexChanged(int index);
    void on_zoneEnable_clicked();
    void on_arpNumButton_clicked();
    void on_phraseNumButton_clicked();
    void on_arpNumCombo_currentIndexChanged(int index);
    void on_phraseNumCombo_currentIndexChanged(int index);
    void on_mixerVeloRangeHi_valueChanged(int value);
    void on_mixerVeloRangeLow_valueChanged(int value);
    void arpggioTargetSelect(QString text);
    void onToneSelectClick();
    void onSelectTone(bool isPreset, nuv::lodge::sysex::PS::Category category, int area,
                      QString text);
    void onToneComboBoxIndexChanged(QString text);
    void copyCurrentPart();
    void pasteCurrentPart();
    void onChangedPsData(nuv::lodge::sysex::PS::Category category, uint id,
                         nuv::lodge::sysex::BlockNumber block, uint index);

private:
    Block block() const { return {static_cast<unsigned short>(m_part)}; }
    // Preset areas of a category in the model's preset list.
    static int presetCount(nuv::lodge::sysex::PS::Category category);
    void resetControllers(QWidget *parts);
    void setResonanceReturnEnabled();
    // The tone number came from another set of the part: the return level is read back as
    // the keyboard set it.
    void followToneNumber(unsigned int value);

    Ui_PatchZoneUnitWidget *ui;
    PatchZoneWidget *m_owner;
    int m_part;
    PartsSyncButton *m_syncButton = nullptr;
    QSet<QWidget *> m_knobEnables;
    QSet<QWidget *> m_sliderEnables;
    QSet<QWidget *> m_pedalEnables;
    QString m_title = QStringLiteral("Zone");
};

} // namespace nuv::velk::gui
