/*
 * Draws keys 0 to 127 across the widget's width and tints consecutive ranges of them. The static
 * helpers turn a key into its white or black ordinal, getKeyRectangle() turns that into pixels,
 * and drawKeyboard() joins those rectangles into one clip region per split. Sizes are computed
 * from the current width on each call, so nothing has to be updated on a resize.
 */
#include "KeySplitView.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRegion>

#include <atomic>
#include <cmath>

namespace nuv::velk::gui {

namespace {

constexpr int WhiteKeyCount = 75;
constexpr int ColorCount = 16;

int nearest(double x)
{
    return int(std::floor(x + 0.5));
}

} // namespace

KeySplitView::KeySplitView(QWidget *parent)
    : QWidget(parent)
{ }

QList<QColor> KeySplitView::splitColors()
{
    static QList<QColor> colors;
    static std::atomic<bool> built {false};
    static QMutex mutex;
    if (!built.load()) {
        QMutexLocker lock(&mutex);
        if (!built.load()) {
            for (int i = 0; i < ColorCount; ++i) {
                // Steps by a third of the colour circle and shifts by 22.5 degrees after every
                // three colours: 0, 120, 240, then 22, 142, 262. Neighbouring splits thus get
                // clearly different hues.
                const int hue = int(120.0 * i + 22.5 * (i / 3)) % 360;
                colors.append(QColor::fromHsv(hue, 255, 255, 255));
            }
            built.store(true);
        }
    }
    return colors;
}

int KeySplitView::whiteKeyNumberInOctave(int key)
{
    static const int numbers[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    return key < 0 ? -1 : numbers[key % 12];
}

int KeySplitView::blackKeyNumberInOctave(int key)
{
    static const int numbers[12] = {-1, 0, -1, 1, -1, -1, 2, -1, 3, -1, 4, -1};
    return key < 0 ? -1 : numbers[key % 12];
}

bool KeySplitView::isWhiteKey(int key)
{
    return whiteKeyNumberInOctave(key) >= 0;
}

bool KeySplitView::isBlackKey(int key)
{
    return !isWhiteKey(key);
}

// Seven white keys per octave: key 60 gives 7 * 5 + 0 = 35 and key 127 gives 70 + 4 = 74, the last
// of the 75. A black key gives -1.
int KeySplitView::whiteKeyNumber(int key)
{
    return isWhiteKey(key) ? 7 * (key / 12) + whiteKeyNumberInOctave(key) : -1;
}

int KeySplitView::blackKeyNumber(int key)
{
    const int n = blackKeyNumberInOctave(key);
    return n < 0 ? -1 : 5 * (key / 12) + n;
}

double KeySplitView::whiteKeyWidth() const
{
    return double(width()) / WhiteKeyCount;
}

double KeySplitView::blackKeyWidth() const
{
    return 0.7 * whiteKeyWidth();
}

// Expects a key of 0 or above. A black key is centred on the right edge of the white key below it:
// at width 750 a white key is 10 wide, key 60 spans 350 to 360, and key 61 starts at 360 - 4 = 356
// with width 7.
QRect KeySplitView::getKeyRectangle(int key)
{
    const double kw = whiteKeyWidth();
    if (isWhiteKey(key))
        return QRect(nearest(whiteKeyNumber(key) * kw), 0, nearest(kw), height());
    // The key below a black key is always white.
    const QRect below = getKeyRectangle(key - 1);
    const int right = below.x() + below.width();
    const double bw = blackKeyWidth();
    return QRect(right - nearest(0.5 * bw), 0, nearest(bw), nearest(0.6 * height()));
}

void KeySplitView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    drawKeyboard(&painter);
}

void KeySplitView::drawKeyboard(QPainter *painter)
{
    const int w = width();
    const int h = height();
    const double kw = whiteKeyWidth();
    const double bw = blackKeyWidth();
    painter->setPen(QPen(Qt::black, 0, Qt::SolidLine));
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter->fillRect(QRect(0, 0, w, h), Qt::white);
    painter->drawRect(QRect(0, 0, w - 1, h - 1));

    for (int i = 1; i < WhiteKeyCount; ++i) {
        const int x = int(i * kw);
        painter->drawLine(x, 0, x, h);
        // i counts the white keys to the left of the line. After the third and the seventh of an
        // octave two white keys adjoin with no black key between them.
        if (i % 7 != 0 && i % 7 != 3)
            painter->drawRect(QRect(int(x - 0.5 * bw), 0, int(bw), int(0.6 * h) + 1));
    }

    const QList<QColor> colors = splitColors();
    for (int u = 0; u < splitHighKeys.size() && u < colors.size(); ++u) {
        const int low = u == 0 ? 0 : splitHighKeys.at(u - 1) + 1;
        const int high = splitHighKeys.at(u);
        // An empty range still uses up its colour: with upper keys 59, 59, 127 the third split
        // covers 60 to 127 in the third colour.
        if (high < low)
            continue;
        QRegion region;
        for (int k = low; k <= high; ++k)
            region += getKeyRectangle(k);
        // A white key's rectangle includes the parts covered by black keys. Neighbouring black
        // keys outside the range are cut out, so for 62 to 64 the overlap of key 61 stays
        // untinted. The test for low > 0 also keeps -1 away from getKeyRectangle().
        if (low > 0 && isWhiteKey(low))
            region -= getKeyRectangle(low - 1);
        if (isWhiteKey(high) && high != 127)
            region -= getKeyRectangle(high + 1);
        painter->setClipRegion(region);
        QColor tint = colors.at(u);
        // Half transparent, so that the keys drawn before show through.
        tint.setAlpha(128);
        painter->setBrush(tint);
        painter->drawRect(QRect(0, 0, w, h));
        if (high >= 127)
            break;
    }
}

} // namespace nuv::velk::gui
