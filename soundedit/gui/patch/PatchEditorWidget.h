/*
 * Declares the page that holds the form, the four tab units and the synchroniser shared by part
 * units. Construction only sets up the form; the units, the name field and the synchroniser are
 * created in initialize, and until then their getters return null.
 */
#pragma once

#include "EditorWidgetBase.h"

// A forward declaration is enough for a pointer, but deleting the form needs the full type, so the
// destructor has to stay in the .cpp file, which includes the generated header.
class Ui_PatchEditorWidget;

namespace nuv::velk::gui {

class DataNameLineEdit;
class PatchCommonUnitWidget;
class PatchMasterEffectWidget;
class PatchSystemEffectWidget;
class PatchZoneWidget;

// The editor page of one stage setting, in four detachable tabs: zones, common,
// system effects and master effects.
class PatchEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchEditorWidget(QWidget *parent = nullptr);
    ~PatchEditorWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override;

    void initializeTabSystem();
    void initializeTabMaster();
    void initializeTabZone();
    void initializeTabCommon();

    DataNameLineEdit *nameLineEdit() const { return m_nameLineEdit; }
    PatchZoneWidget *zoneUnit() const { return m_zone; }
    PatchCommonUnitWidget *commonUnit() const { return m_common; }
    PatchSystemEffectWidget *systemUnit() const { return m_system; }
    PatchMasterEffectWidget *masterUnit() const { return m_master; }
    // The synchroniser that part units built on this page join; it exists from
    // initialize on and belongs to the page.
    PartsSynchronizer *partUnitSynchronizer() const { return m_partUnitSynchronizer; }
    Ui_PatchEditorWidget *form() const { return ui; }

Q_SIGNALS:
    void dspSelectRequired();
    void dspNumberChangedFromExternal(int);
    void part1ToneAreaChangedFromExternal(int);
    void masterDspLineChangedFromExternal(bool);
    void part1DspLineChangedFromExternal(bool);
    // The arguments line up with PatchPartUnitWidget::setPart1234DataWithoutSend, where part
    // counts from 0 and psId is the parameter number.
    void part1234ChangedFromInternal(uint part, uint psId, QString value);
    void part1234ChangedFromExternal(uint part, uint psId, QString value);

public Q_SLOTS:
    void setDetachedWindowVisibles(bool visible) override;
    void resetWidgetTabPosition() override;

private:
    void placeUnit(EditorWidgetBase *unit, QWidget *container);

    // Has no default here, so the constructor must set it; it is deleted by hand because a
    // generated form object has no QObject parent.
    Ui_PatchEditorWidget *ui;
    PatchZoneWidget *m_zone = nullptr;
    PatchCommonUnitWidget *m_common = nullptr;
    PatchSystemEffectWidget *m_system = nullptr;
    PatchMasterEffectWidget *m_master = nullptr;
    DataNameLineEdit *m_nameLineEdit = nullptr;
    PartsSynchronizer *m_partUnitSynchronizer = nullptr;
};

} // namespace nuv::velk::gui
