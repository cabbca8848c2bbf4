#pragma once

#include "EditorWidgetBase.h"

#include <QStringList>

class Ui_EnvelopeEditorWidget;
class Ui_EnvelopeStepUnitWidget;

namespace nuv::velk::gui {

class EnvelopeStepUnitWidget;

// Page of an envelope made of level/rate steps: a control row, the graph and one row of
// faders per step. A concrete envelope answers the accessors with constants.
class EnvelopeEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit EnvelopeEditorWidget(QWidget *parent = nullptr);
    ~EnvelopeEditorWidget() override;

    void initialize() override;
    void setPsDataWithoutReload(nuv::velk::data::PsDataContainer *container) override;

    virtual QString envelopeTitle() const = 0;
    virtual unsigned int levelPsId() const = 0;
    virtual unsigned int levelShift() const { return 0; }
    virtual unsigned int ratePsId() const = 0;
    virtual unsigned int rateShift() const { return 0; }
    // 0: derived from the rate's attribute maximum and rateShift().
    virtual unsigned int rateMaximum() const { return 0; }
    // 255: the page has no loop-envelope control.
    virtual unsigned int loopEnvelopeControlPsId() const = 0;
    virtual unsigned int envelopeCount() const { return 1; }
    virtual unsigned int stepCount() const = 0;
    virtual bool centerLineVisible() const { return false; }
    virtual QStringList stepNames() const;
    virtual unsigned int releaseStepIndex() const { return 5; }

    // Block path of one step for an envelope number (instBlock on DRUM pages).
    Block stepBlock(unsigned int envelope, unsigned int step) const;
    unsigned int currentEnvelope() const;
    QList<EnvelopeStepUnitWidget *> stepRows() const { return m_rows; }
    Ui_EnvelopeEditorWidget *form() const { return ui; }

    // First block of the step keys on DRUM pages; the drum page writes it, then reloads.
    int instBlock = 0;

public Q_SLOTS:
    void reload() override;
    void reloadGraph();
    void reloadGraph(nuv::lodge::sysex::PS::Category category, uint id);
    void on_allLevelUp_clicked();
    void on_allLevelDown_clicked();
    virtual void switchEnvelopeNumber(int number);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    Ui_EnvelopeEditorWidget *ui;
    QList<EnvelopeStepUnitWidget *> m_rows;
    bool m_initialized = false;
};

class EnvelopeStepUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    EnvelopeStepUnitWidget(unsigned int step, EnvelopeEditorWidget *editor);
    ~EnvelopeStepUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;
    void reloadWidget(EditorPartsMixin *parts) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    Ui_EnvelopeStepUnitWidget *form() const { return ui; }

public Q_SLOTS:
    void switchEnvelopeNumber(uint number);
    void increaseLevel();
    void decreaseLevel();

private:
    Ui_EnvelopeStepUnitWidget *ui;
    EnvelopeEditorWidget *m_editor;
    unsigned int m_step;
};

} // namespace nuv::velk::gui
