#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

class QPainter;

namespace nuv::velk::gui {

// The keys 0..127 as one keyboard of 75 white keys, with consecutive key ranges tinted in
// up to sixteen colours. The owner writes the ranges' upper keys and repaints.
class KeySplitView : public QWidget
{
    Q_OBJECT
public:
    explicit KeySplitView(QWidget *parent = nullptr);

    static QList<QColor> splitColors();

    void drawKeyboard(QPainter *painter);

    static int whiteKeyNumberInOctave(int key);
    static int blackKeyNumberInOctave(int key);
    static bool isWhiteKey(int key);
    static bool isBlackKey(int key);
    static int whiteKeyNumber(int key);
    static int blackKeyNumber(int key);
    double whiteKeyWidth() const;
    double blackKeyWidth() const;
    QRect getKeyRectangle(int key);

    // Upper key of each split in split order; split i starts one above split i - 1's end.
    // The position selects the colour, so entries from 16 on are not drawn.
    QList<int> splitHighKeys;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace nuv::velk::gui
