#pragma once

#include <QGraphicsItem>

// The key axis above the wave plane: 128 key columns, the centre-key mark, two dotted
// guide lines down through the plane, and the name of the key under the pointer.
class WaveLayoutKeyboard : public QGraphicsItem
{
public:
    explicit WaveLayoutKeyboard(QGraphicsItem *parent = nullptr);
    ~WaveLayoutKeyboard() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    QRectF keyboardRect;
};
