/*
 * Declares the editing page for a level-and-time envelope and the column widget it uses for one
 * step. Subclasses of the page supply the title, parameter ids, step count and step names, so one
 * page class serves envelopes of different lengths. A column keeps a pointer to its page along
 * with its own block and step numbers, while the page keeps the list of columns and the graph.
 */
#pragma once

#include "EditorWidgetBase.h"

#include <QStringList>

// Only declared here, so a file that reaches into form() must include the generated ui header
// itself.
class Ui_LevelTimeEnvelopeEditorWidget;
class Ui_LevelTimeEnvelopeStepUnitWidget;

namespace nuv::velk::gui {

class LevelTimeEnvelopeStepUnitWidget;
class TvaEnvelopeGraph;

// Page of an envelope whose steps have a level and a time, keyed by the envelope's block
// path followed by the step.
class LevelTimeEnvelopeEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    // A negative block number counts as 0.
    LevelTimeEnvelopeEditorWidget(int block, QWidget *parent = nullptr);
    ~LevelTimeEnvelopeEditorWidget() override;

    QList<EditorPartsMixin *> partsList() const override;
    void initialize() override;
    void setupForPublish() override;
    void setPsDataWithoutReload(nuv::velk::data::PsDataContainer *container) override;

    // These are pure virtual, so the base constructor cannot call them; anything that depends on
    // them has to wait until the subclass is constructed.
    virtual QString envelopeTitle() const = 0;
    virtual unsigned int levelPsId() const = 0;
    virtual unsigned int timePsId() const = 0;
    virtual unsigned int stepCount() const = 0;
    virtual bool centerLineVisible() const { return false; }
    virtual QStringList stepNames() const = 0;
    // TvaEnvelopeGraph puts its held segment just ahead of the step with this index; with 5, steps
    // 0 to 4 come before the hold.
    virtual unsigned int releaseStepIndex() const { return 5; }

    unsigned int timeToRate(unsigned int time) const;
    unsigned int fixLevel(unsigned int level) const;
    Block envelopeBlock() const { return m_block; }
    QList<LevelTimeEnvelopeStepUnitWidget *> stepColumns() const { return m_columns; }
    TvaEnvelopeGraph *graph() const { return m_graph; }
    Ui_LevelTimeEnvelopeEditorWidget *form() const { return ui; }

public Q_SLOTS:
    void reload() override;
    void updateGraph(nuv::lodge::sysex::PS::Category category, uint id);
    void updateGraph();

private:
    Ui_LevelTimeEnvelopeEditorWidget *ui;
    TvaEnvelopeGraph *m_graph;
    Block m_block;
    QList<LevelTimeEnvelopeStepUnitWidget *> m_columns;
    QList<EditorPartsMixin *> m_parts;
    bool m_initialized = false;
};

class LevelTimeEnvelopeStepUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    LevelTimeEnvelopeStepUnitWidget(unsigned int block, unsigned int step,
                                    LevelTimeEnvelopeEditorWidget *page);
    ~LevelTimeEnvelopeStepUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;
    Ui_LevelTimeEnvelopeStepUnitWidget *form() const { return ui; }

public Q_SLOTS:
    void switchEnvelopeNumber();
    void increaseLevel();
    void decreaseLevel();

private:
    Ui_LevelTimeEnvelopeStepUnitWidget *ui;
    // Plain pointer: the column must not outlive its page.
    LevelTimeEnvelopeEditorWidget *m_page;
    unsigned int m_block;
    unsigned int m_step;
};

} // namespace nuv::velk::gui
