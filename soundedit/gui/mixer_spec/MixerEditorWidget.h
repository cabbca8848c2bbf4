#pragma once

#include "EditorWidgetBase.h"
#include "PartsSynchronizer.h"

class Ui_MixerEditorWidget;

namespace nuv::velk::gui {

class MixerEditorWidget;
class MixerMasterUnitWidget;
class MixerPartUnitWidget;

// Keeps a synchronised change away from strips whose part cannot take it.
class MixerPartsSynchronizer : public PartsSynchronizer
{
    Q_OBJECT
public:
    MixerPartsSynchronizer(nuv::velk::data::PsDataContainer *container, QObject *owner);

    bool isSkip(EditorPartsMixin *source, EditorPartsMixin *target) override;

    MixerEditorWidget *m_mixer = nullptr;

private:
    nuv::velk::data::PsDataContainer *m_container;
};

// The mixer of a patch: 48 part strips in a drag-scrolled row and the master strip beside.
class MixerEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    static constexpr int PartCount = 48;

    explicit MixerEditorWidget(QWidget *parent = nullptr);
    ~MixerEditorWidget() override;

    void initialize() override;
    // Every patch key that is no per-part key; one set for all instances.
    QSet<QString> uselessKeys() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    bool getPartResoReturnEnable(unsigned int part) const;
    QList<MixerPartUnitWidget *> partUnits() const { return m_parts; }
    MixerMasterUnitWidget *masterUnit() const { return m_master; }
    Ui_MixerEditorWidget *form() const { return ui; }

Q_SIGNALS:
    void part1ToneAreaChangedFromExternal(int toneNumber);
    void part1DspLineChangedFromExternal(bool on);
    void part1234ChangedFromInternal(uint part, uint psId, QString value);
    void part1234ChangedFromExternal(uint part, uint psId, QString value);

public Q_SLOTS:
    void setAllPartSyncButtonState(bool on);

private:
    Ui_MixerEditorWidget *ui;
    QList<MixerPartUnitWidget *> m_parts;
    MixerMasterUnitWidget *m_master = nullptr;
};

} // namespace nuv::velk::gui
