#pragma once

#include "Owner.h"
#include "WaveFileInfo.h"

#include <QBrush>
#include <QGraphicsItem>
#include <QPen>
#include <QStringList>
#include <QUrl>

class WaveLayout;

// One wave file on the key-by-velocity plane: a translucent rectangle of keys by
// velocities on a 4-pixel grid, kept inside the plane and clear of every other item.
// Not a QObject: it talks back only to the view that shows its scene.
class WaveArea : public QGraphicsItem
{
public:
    // A wave whose file is gone or fails its reads keeps its place, its file and its
    // values until the user deletes it or the file is back.
    enum FileState { Present, Gone, Unreadable };

    struct KeyVelocityRange
    {
        int keyLow;
        int keyHigh;
        int velocityLow;
        int velocityHigh;
    };

    static const double KEY_WIDTH;
    static const double VELOCITY_WIDTH;
    static const double FRAME_WIDTH;
    // Top of the plane: the keyboard strip lies above it.
    static const double PLANE_TOP;

    explicit WaveArea(QGraphicsItem *parent = nullptr);
    ~WaveArea() override;

    static const QBrush &selectedBrush();
    static const QBrush &notSelectedBrush();
    static const QPen &selectedPen();
    static const QPen &notSelectedPen();
    static const QStringList &keyName();
    static const QStringList &octaveName();
    // "C-1" for key 0, "C4" for key 60, "G9" for key 127.
    static QString noteName(int key);

    void setFixed(bool fixed);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

    void moveArea(double x, double y);
    void expandLeft(double dx, bool saveBase);
    void expandTop(double dy, bool saveBase);
    void expandRight(double dx, bool saveBase);
    void expandBottom(double dy, bool saveBase);
    void resolveLayoutAreaBoundCollision();
    void putWithInLayoutAreaBound();
    void showRangeInfo(const QPointF &globalPos);
    void resolveItemCollision();
    bool colliding();
    void cancelChange();
    void updateOnFrame(const QPointF &itemPos);
    void updateMouseCursor();
    bool itemColliding();
    bool layoutAreaBoundColliding();
    int collidingPosition(QGraphicsItem *other);
    void expandHeight();
    void expandWidth();
    void expand();
    void setAreaPos(double x, double y);
    void setAreaRect(QRectF rect);
    void setArea(WaveArea::KeyVelocityRange &range);
    void selectArea();
    void setDataPath(QUrl path) { dataPath = path; }
    QUrl DataPath() const { return dataPath; }
    // A wave converted at its drop: the file dropped, and what it held ("24-bit, 48000 Hz").
    void setConvertedFrom(const QUrl &source, const QString &format)
    {
        sourcePath = source;
        sourceFormat = format;
    }
    QUrl convertedFrom() const { return sourcePath; }
    // Its copy being made: the data path is still the file dropped, which neither a
    // listen nor a tone may use.
    void setConverting(bool on);
    bool isConverting() const { return converting; }
    void setFileState(FileState state);
    FileState fileState() const { return state; }
    bool isMissing() const { return state != Present; }
    // What its file holds, once read off the GUI thread; never read again for the area.
    void setSampleFacts(const nuv::velk::data::SampleFacts &facts) { sampleFacts = facts; }
    const nuv::velk::data::SampleFacts &waveFacts() const { return sampleFacts; }
    // The layout's conversion the area waits for; 0 for none.
    void setConversion(quint64 id) { conversionId = id; }
    quint64 conversion() const { return conversionId; }
    // Whom the area's own requests (its file's presence check) are asked for: its
    // deletion ends them, and what still comes for them is dropped.
    nuv::lodge::etc::Owner &requests() { return owner; }
    QString convertedFormat() const { return sourceFormat; }
    // The wave's file name as the page shows it, with what a converted one was made from.
    QString shownFileName() const;
    WaveArea::KeyVelocityRange keyVelocityRange() const;
    void updateBaseInfo();

    bool isOnLeftFrame() const { return onLeftFrame; }
    bool isOnTopFrame() const { return onTopFrame; }
    bool isOnRightFrame() const { return onRightFrame; }
    bool isOnBottomFrame() const { return onBottomFrame; }

    // The view of the scene, if the scene has one.
    WaveLayout *layoutView() const;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    int timbreType() const;
    QRectF sceneRect() const;
    void setSize(double width, double height);
    void growUntilBlocked(bool vertical);
    // A view that keeps a pointer to this area must drop it before the area leaves.
    void tellLeaving(QGraphicsScene *from);

    bool onLeftFrame = false;
    bool onTopFrame = false;
    bool onRightFrame = false;
    bool onBottomFrame = false;
    QRectF areaRect;
    QRectF baseRect;
    QPointF basePos;
    QUrl dataPath;
    QUrl sourcePath;
    QString sourceFormat;
    bool converting = false;
    FileState state = Present;
    nuv::velk::data::SampleFacts sampleFacts;
    quint64 conversionId = 0;
    nuv::lodge::etc::Owner owner;
};
