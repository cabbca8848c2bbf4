#pragma once

#include "EditorWidgetBase.h"

#include <QPair>

class Ui_PitchEnvelopeEditorWidget;
class Ui_PitchEnvelopeStepUnitWidget;

namespace nuv::velk::gui {

class PitchEnvelopeEditorWidget;
class PitchEnvelopeStepUnitWidget;

// Pitch envelope drawn from (level, rate) pairs; the page writes the points directly.
class PitchEnvelopeGraph : public QWidget
{
    Q_OBJECT
public:
    explicit PitchEnvelopeGraph(QWidget *parent = nullptr);
    // Where the points lie on a width x height area for the given maxima.
    static QVector<QPointF> plotPoints(const QList<QPair<double, double>> &points,
                                       double levelMaximum, double rateMaximum, int width,
                                       int height);

    QList<QPair<double, double>> points;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PitchEnvelopeEditorWidget *editor;
};

// Page of a three-step pitch envelope whose levels show as coarse and fine faders.
class PitchEnvelopeEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PitchEnvelopeEditorWidget(QWidget *parent = nullptr);
    ~PitchEnvelopeEditorWidget() override;

    void initialize() override;
    void setPsDataWithoutReload(nuv::velk::data::PsDataContainer *container) override;

    virtual QString envelopeTitle() const = 0;
    virtual unsigned int levelPsId() const = 0;
    virtual unsigned int ratePsId() const = 0;
    // 2 or 3.
    virtual unsigned int stepCount() const = 0;

    QList<PitchEnvelopeStepUnitWidget *> stepRows() const { return m_rows; }
    Ui_PitchEnvelopeEditorWidget *form() const { return ui; }

public Q_SLOTS:
    void reload() override;
    void reloadGraph();
    void reloadGraph(nuv::lodge::sysex::PS::Category category, uint id);

private:
    Ui_PitchEnvelopeEditorWidget *ui;
    QList<PitchEnvelopeStepUnitWidget *> m_rows;
    bool initialized = false;
};

class PitchEnvelopeStepUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    PitchEnvelopeStepUnitWidget(unsigned int step, PitchEnvelopeEditorWidget *page);
    ~PitchEnvelopeStepUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;
    void reloadWidget(EditorPartsMixin *parts) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    // (level, rate) as stored.
    QPair<double, double> getStep();
    Ui_PitchEnvelopeStepUnitWidget *form() const { return ui; }

private:
    Ui_PitchEnvelopeStepUnitWidget *ui;
    PitchEnvelopeEditorWidget *m_page;
    unsigned int m_step;
};

} // namespace nuv::velk::gui
