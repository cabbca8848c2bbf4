#pragma once

#include "GraphicalEnvelopeCorner.h"
#include "GraphicalEnvelopeFill.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>

// An envelope shown as draggable corners over a filled outline; a corner moved by the
// user or by setTime is reported through cornerPosChanged.
class GraphicalEnvelopeAdjuster : public QGraphicsView
{
    Q_OBJECT
public:
    explicit GraphicalEnvelopeAdjuster(QWidget *parent = nullptr);

    void addCorner(GraphicalEnvelopeCorner::EnvelopeCorner &corner);
    void setTime(int index, int time);
    void setLevel(int index, int level);
    double necessaryWidth() const;
    double necessaryHeight() const;
    QPointF basePos() const;
    void updateEnvelopeFill();

    // For inspection: the corner items in the order added.
    const QList<GraphicalEnvelopeCorner *> &cornerItems() const { return corners; }
    const GraphicalEnvelopeFill &envelopeFill() const { return fill; }

public Q_SLOTS:
    void itemPosUpdated(GraphicalEnvelopeCorner *graphical_envelope_corner);

Q_SIGNALS:
    void cornerPosChanged(int index, int time, int level);

private:
    // The scene is declared first so that the fill leaves it before it is destroyed.
    QGraphicsScene scene;
    QList<GraphicalEnvelopeCorner *> corners;
    GraphicalEnvelopeFill fill;
};
