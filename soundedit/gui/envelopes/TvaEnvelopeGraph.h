#pragma once

#include <QList>
#include <QPointF>
#include <QVector>
#include <QWidget>

class QPainter;
class Ui_TvaEnvelopeGraph;

namespace nuv::velk::gui {

// One drawn envelope step: the level it reaches and its speed (0..1023, 1023 fastest).
struct TvaEnvelopeStep
{
    unsigned int level = 0;
    unsigned int rate = 0;
};

// What an envelope graph offers its owner. The owner sets the release index, the maximum
// and the steps in that order, then asks for a repaint.
class TvaEnvelopeGraphBase : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setSteps(QList<TvaEnvelopeStep> steps) = 0;
    virtual void setHorizontalScale(int scale) = 0;
    virtual void setHorizontalOffset(int offset) = 0;
    virtual void setMaxLevel(int level) = 0;
    // 255: no held segment.
    virtual void setReleaseStepIndex(int index) = 0;

    bool centerLineVisible = false;
};

class TvaEnvelopeGraph : public TvaEnvelopeGraphBase
{
    Q_OBJECT
public:
    explicit TvaEnvelopeGraph(QWidget *parent = nullptr);
    ~TvaEnvelopeGraph() override;

    void setSteps(QList<TvaEnvelopeStep> steps) override { this->steps = steps; }
    void setHorizontalScale(int scale) override { horizontalScale = scale; }
    void setHorizontalOffset(int offset) override { horizontalOffset = offset; }
    void setMaxLevel(int level) override { maxLevel = level; }
    void setReleaseStepIndex(int index) override { releaseStepIndex = index; }

    // The plot's points for a plot area of width x height, held point included; the held
    // point's index is returned through heldIndex (-1 without one).
    static QVector<QPointF> plotPoints(const QList<TvaEnvelopeStep> &steps, unsigned int maxLevel,
                                       int releaseStepIndex, int width, int height,
                                       int *heldIndex = nullptr);

    QList<TvaEnvelopeStep> steps;
    int horizontalScale = 10000;
    int horizontalOffset = 0;
    int maxLevel = 0;
    int releaseStepIndex = 255;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui_TvaEnvelopeGraph *ui;
};

class TvaEnvelopeGraphMain : public QWidget
{
    Q_OBJECT
public:
    explicit TvaEnvelopeGraphMain(QWidget *parent = nullptr);
    void drawNodePoint(QPainter *painter, QPointF point);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TvaEnvelopeGraph *graph;
};

class TvaEnvelopeGraphHRuler : public QWidget
{
    Q_OBJECT
public:
    explicit TvaEnvelopeGraphHRuler(QWidget *parent = nullptr);
    // Tick positions t (0, 50, ...) drawn on a ruler of this width.
    static QList<int> ticks(int offset, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TvaEnvelopeGraph *graph;
};

class TvaEnvelopeGraphVRuler : public QWidget
{
    Q_OBJECT
public:
    explicit TvaEnvelopeGraphVRuler(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TvaEnvelopeGraph *graph;
};

// Five steps on the fixed level range 0..12287 with the held segment after step 2.
class TvaEnvelopeSimpleGraph : public TvaEnvelopeGraphBase
{
    Q_OBJECT
public:
    explicit TvaEnvelopeSimpleGraph(QWidget *parent = nullptr);
    void setSteps(QList<TvaEnvelopeStep> steps) override;
    void setHorizontalScale(int) override { }
    void setHorizontalOffset(int) override { }
    void setMaxLevel(int) override { }
    void drawNodePoint(QPainter *painter, QPointF point);

    QList<TvaEnvelopeStep> steps;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace nuv::velk::gui
