#pragma once

#include "EditorWidgetBase.h"
#include "PsTypes.h"

#include <QPair>

class Ui_MixerPartUnitWidget;

namespace nuv::velk::gui {

class MixerEditorWidget;
class PartsSyncButton;

// One strip of the mixer: the part's enable, tone, tuning, sends, pan and volume. It follows
// the patch and, for parts 0 to 3, the part's own tone set in the keyboard.
class MixerPartUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    MixerPartUnitWidget(int part, MixerEditorWidget *page);
    ~MixerPartUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    QList<EditorPartsMixin *> getLinkagePartsListForUndo(EditorPartsMixin *parts) override;
    void setPsDataByLink(nuv::velk::data::PsDataContainer *source, const QString &key) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    static QString getSyncId(int part) { return QString::number(part); }
    int part() const { return m_part; }
    bool isResonanceReturnVisible() const;
    // Asks the keyboard whether the part's tone has a string or damper resonance.
    bool isResonanceReturnEditable();
    void selectTone(nuv::lodge::sysex::PS::MemType memType,
                    nuv::lodge::sysex::PS::Category category, int area);
    void replaceToneSelectorToneName(QString name);

    Ui_MixerPartUnitWidget *form() const { return ui; }
    PartsSyncButton *syncButton() const { return m_syncButton; }

Q_SIGNALS:
    void part1234Changed(uint part, uint psId, QString value);

public Q_SLOTS:
    void setSyncButtonState(bool b);
    void setPart1ToneAreaWithoutSend(int toneNumber);
    void setPart1DspLineWithoutSend(bool);
    void setPart1234DataWithoutSend(uint part, uint psId, QString value);

private Q_SLOTS:
    void onToneSelectClicked();
    void setToneNameTextFromToneComboBoxText(QString text);
    void onChangedPsData(nuv::lodge::sysex::PS::Category category, uint id,
                         nuv::lodge::sysex::BlockNumber block, uint index);

private:
    Block block() const { return {static_cast<unsigned short>(m_part)}; }
    bool reachesLivePart() const;
    // The tone number came from another set of the part: the return level (and, beyond
    // the live parts, the sends) are read back as the keyboard set them.
    void followToneNumber(unsigned int value);

    Ui_MixerPartUnitWidget *ui;
    int m_part;
    MixerEditorWidget *m_page;
    PartsSyncButton *m_syncButton = nullptr;
};

} // namespace nuv::velk::gui
