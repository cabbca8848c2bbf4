/*
 * Draws a keyboard with fixed key sizes in pixels, in an 88-key or a 128-note layout, and
 * highlights the selected key. The two place tables are the base for both directions:
 * getXfromKeyNumber() goes from key to position, getKeyNumberfromX() and mousePressEvent() go from
 * position to key. initialize() sets the white key count that drawing and hit tests depend on, and
 * until then no key is highlighted. A press leads through clickKey() to the selected key, which
 * the next paint shows.
 */
#include "KeyboadWidget.h"

#include "ui_KeyboadWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace nuv::velk::gui {

namespace {

// By position in the octave: white ordinal, black.
struct KeyPlace
{
    // For a black key, this is the ordinal of the white key directly to its left.
    int ordinal;
    bool black;
};

// The 88-key layout starts its octave on A, the MIDI layout on C, which is why the black keys sit
// at different positions.
const KeyPlace piano88Places[12] = {{0, false}, {0, true}, {1, false}, {2, false},
                                    {2, true},  {3, false}, {3, true}, {4, false},
                                    {5, false}, {5, true},  {6, false}, {6, true}};
const KeyPlace midiNotePlaces[12] = {{0, false}, {0, true}, {1, false}, {1, true},
                                     {2, false}, {3, false}, {3, true}, {4, false},
                                     {4, true},  {5, false}, {5, true}, {6, false}};

const KeyPlace *places(KeyboadWidget::KeyType type)
{
    switch (type) {
    case KeyboadWidget::Piano88:
        return piano88Places;
    case KeyboadWidget::MidiNote128:
        return midiNotePlaces;
    }
    return nullptr;
}

int lastKey(KeyboadWidget::KeyType type)
{
    return type == KeyboadWidget::Piano88 ? 87 : type == KeyboadWidget::MidiNote128 ? 127 : -1;
}

} // namespace

KeyboadWidget::KeyboadWidget(QWidget *parent, int whiteKeyWidth, int whiteKeyHeight,
                             int blackKeyWidth, int blackKeyHeight, KeyType keyType)
    : EditorWidgetBase(parent)
    , m_parent(parent)
    , m_whiteKeyWidth(whiteKeyWidth)
    , m_whiteKeyHeight(whiteKeyHeight)
    , m_blackKeyWidth(blackKeyWidth)
    , m_blackKeyHeight(blackKeyHeight)
    , m_keyType(keyType)
    , ui(new Ui_KeyboadWidget)
{
    ui->setupUi(this);
}

KeyboadWidget::~KeyboadWidget()
{
    delete ui;
}

void KeyboadWidget::initialize()
{
    m_initialized = true;
    // These counts must agree with the tables: key 87 has white ordinal 7 * 7 + 2 = 51, the last
    // of 52, and note 127 has 70 + 4 = 74, the last of 75.
    m_whiteKeyCount = m_keyType == Piano88 ? 52 : m_keyType == MidiNote128 ? 75 : 0;
}

bool KeyboadWidget::isBlackKey(KeyType type, int key)
{
    const KeyPlace *p = places(type);
    return p && key >= 0 && p[key % 12].black;
}

int KeyboadWidget::whiteOrdinal(KeyType type, int key)
{
    const KeyPlace *p = places(type);
    if (!p || key < 0)
        return 0;
    return 7 * (key / 12) + p[key % 12].ordinal;
}

int KeyboadWidget::getXfromKeyNumber(int key, bool *black) const
{
    const bool isBlack = isBlackKey(m_keyType, key);
    if (black)
        *black = isBlack;
    const int e = whiteOrdinal(m_keyType, key);
    // A black key is centred on the right edge of the white key to its left. With white keys 20
    // wide and black keys 12 wide, key 4 of the 88-key layout has ordinal 2 and starts at 3 * 20 -
    // 6 = 54.
    return isBlack ? (e + 1) * m_whiteKeyWidth - m_blackKeyWidth / 2 : e * m_whiteKeyWidth;
}

QRect KeyboadWidget::keyRect(int key) const
{
    bool black = false;
    const int x = getXfromKeyNumber(key, &black);
    return black ? QRect(x, 0, m_blackKeyWidth, m_blackKeyHeight)
                 : QRect(x, 0, m_whiteKeyWidth, m_whiteKeyHeight);
}

// Looks at x alone, so a black key wins over its whole width, whatever the height. Positions
// beyond either end give the first or last key, and an unknown layout gives -1. With widths 20 and
// 12 in the 88-key layout, 14 is still key 0, 15 to 26 are key 1, and 27 is key 2.
int KeyboadWidget::getKeyNumberfromX(int x) const
{
    const int last = lastKey(m_keyType);
    if (last < 0)
        return -1;
    const int w = m_whiteKeyWidth;
    if (x <= w / 2)
        return 0;
    if (x >= m_whiteKeyCount * w - w / 2)
        return last;
    // A black key owns its whole width, open on the left.
    for (int key = 0; key <= last; ++key) {
        if (!isBlackKey(m_keyType, key))
            continue;
        const int c = (whiteOrdinal(m_keyType, key) + 1) * w;
        if (c - m_blackKeyWidth / 2 < x && x <= c + m_blackKeyWidth / 2)
            return key;
    }
    for (int key = 0; key <= last; ++key) {
        if (isBlackKey(m_keyType, key))
            continue;
        const int e = whiteOrdinal(m_keyType, key);
        if (e * w < x && x <= (e + 1) * w)
            return key;
    }
    return last;
}

void KeyboadWidget::clickKey(int key)
{
    setSelectedKeyNum(key);
}

// Only stores the number; the highlight moves with the next paint.
void KeyboadWidget::setSelectedKeyNum(int key)
{
    m_selectedKeyNum = key;
}

void KeyboadWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    const int w = m_whiteKeyWidth;
    const bool selectedBlack = isBlackKey(m_keyType, m_selectedKeyNum);

    painter.setBrush(Qt::white);
    for (int x = 0; x < m_whiteKeyCount * w; x += w)
        painter.drawRect(x, 0, w, m_whiteKeyHeight);
    // A selected white key is painted before the black keys, so that they still cover its corners;
    // a selected black key comes last, on top of everything.
    if (m_initialized && !selectedBlack) {
        painter.setBrush(Qt::yellow);
        painter.drawRect(keyRect(m_selectedKeyNum));
    }
    painter.setBrush(Qt::black);
    for (int j = 1; j * w - m_blackKeyWidth / 2 < (m_whiteKeyCount - 1) * w; ++j) {
        const int inOctave = j % 7;
        // j is the number of white keys to the left of the edge. The skipped edges are those where
        // the place tables have two white keys in a row, so they must change together with the
        // tables.
        if (m_keyType == Piano88 ? (inOctave == 2 || inOctave == 5)
                                 : (inOctave == 3 || inOctave == 0))
            continue;
        painter.drawRect(j * w - m_blackKeyWidth / 2, 0, m_blackKeyWidth, m_blackKeyHeight);
    }
    if (m_initialized && selectedBlack) {
        painter.setBrush(Qt::yellow);
        painter.drawRect(keyRect(m_selectedKeyNum));
    }
}

void KeyboadWidget::mousePressEvent(QMouseEvent *event)
{
    // Tested against the 88-key layout whatever the widget's own; the MIDI-note keyboard
    // brings its own press handling.
    const QPoint p = event->localPos().toPoint();
    const int w = m_whiteKeyWidth;
    // Black keys are tested first because they lie on top of the white ones. A press below their
    // height falls through to the white key underneath.
    for (int key = 0; key <= 87; ++key) {
        if (!isBlackKey(Piano88, key))
            continue;
        const int c = (whiteOrdinal(Piano88, key) + 1) * w;
        // Closed on the left and open on the right: with widths 20 and 12, key 1 takes x from 14
        // to 25.
        if (c - m_blackKeyWidth / 2 <= p.x() && p.x() < c + m_blackKeyWidth / 2 && p.y() >= 0
            && p.y() < m_blackKeyHeight) {
            clickKey(key);
            return;
        }
    }
    if (p.y() < 0 || p.y() >= m_whiteKeyHeight)
        return;
    for (int key = 0; key <= 87; ++key) {
        if (isBlackKey(Piano88, key))
            continue;
        const int e = whiteOrdinal(Piano88, key);
        // The count limits hits to white keys that are drawn; a press to the right of them selects
        // nothing.
        if (e < m_whiteKeyCount && e * w <= p.x() && p.x() < (e + 1) * w) {
            clickKey(key);
            return;
        }
    }
}

} // namespace nuv::velk::gui
