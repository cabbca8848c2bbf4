/*
 * Draws the tuning of 88 keys as a curve above a matching keyboard. The unit widget owns no tuning
 * data: it builds the two parts and forwards their questions about values, rate and selected key
 * to the editor. A click on the keyboard travels through the unit to the editor, and repaintStrip
 * brings the result back to the screen. The graph takes its dimensions from the keyboard's key
 * sizes, so both share the same horizontal scale.
 */
#include "StretchTuneKeyUnitWidget.h"

#include "AbstractStretchTuneEditorWidget.h"
#include "ui_StretchTuneGraphWidget.h"
#include "ui_StretchTuneKeyUnitWidget.h"
#include "ui_StretchTuneKeyWidget.h"

#include <QPainter>
#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Makes the widget fill the host. Qt reparents it to the host when the layout takes it, so
// parent() no longer leads to the unit; the graph and the keyboard therefore keep their own m_unit
// pointer. The host must not have a layout yet.
void placeInside(QWidget *host, QWidget *widget)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
}

} // namespace

// Keyboard.

StretchTuneKeyWidget::StretchTuneKeyWidget(StretchTuneKeyUnitWidget *unit, int whiteKeyWidth,
                                           int whiteKeyHeight, int blackKeyWidth,
                                           int blackKeyHeight, KeyboadWidget::KeyType keyType)
    : KeyboadWidget(unit, 16, 60, 10, 40, KeyboadWidget::KeyType(0))
    , m_unit(unit)
    , ui(new Ui_StretchTuneKeyWidget)
{
    ui->setupUi(this);
    // The base class was built with fixed sizes and key type; the arguments replace them from here
    // on.
    m_whiteKeyWidth = whiteKeyWidth;
    m_whiteKeyHeight = whiteKeyHeight;
    m_blackKeyWidth = blackKeyWidth;
    m_blackKeyHeight = blackKeyHeight;
    m_keyType = keyType;
}

StretchTuneKeyWidget::~StretchTuneKeyWidget()
{
    delete ui;
}

PS::Category StretchTuneKeyWidget::category() const
{
    return PS::STRETCHTUNE;
}

// Writes through all four pointers without a check, so none of them may be null.
void StretchTuneKeyWidget::getSize(int *whiteKeyWidth, int *whiteKeyHeight, int *blackKeyWidth,
                                   int *blackKeyHeight) const
{
    *whiteKeyWidth = m_whiteKeyWidth;
    *whiteKeyHeight = m_whiteKeyHeight;
    *blackKeyWidth = m_blackKeyWidth;
    *blackKeyHeight = m_blackKeyHeight;
}

void StretchTuneKeyWidget::clickKey(int key)
{
    // The editor learns of the key before the keyboard marks it.
    if (m_unit)
        m_unit->setStretchTuneKeyNum(key);
    setSelectedKeyNum(key);
}

// Graph.

StretchTuneGraphWidget::StretchTuneGraphWidget(StretchTuneKeyUnitWidget *unit,
                                               StretchTuneKeyWidget *keyboard)
    : EditorWidgetBase(unit)
    , m_unit(unit)
    , m_keyboard(keyboard)
    , ui(new Ui_StretchTuneGraphWidget)
{
    ui->setupUi(this);
}

StretchTuneGraphWidget::~StretchTuneGraphWidget()
{
    delete ui;
}

PS::Category StretchTuneGraphWidget::category() const
{
    return PS::STRETCHTUNE;
}

void StretchTuneGraphWidget::initialize()
{
    if (m_keyboard)
        m_keyboard->getSize(&m_whiteKeyWidth, &m_whiteKeyHeight, &m_blackKeyWidth,
                            &m_blackKeyHeight);
    // Key sizes of 16 by 60 give a graph 52 * 16 = 832 wide, one step for each white key, and 120
    // high. Without a keyboard all sizes stay 0.
    m_graphHeight = 2 * m_whiteKeyHeight;
    m_graphWidth = 52 * m_whiteKeyWidth;
}

int StretchTuneGraphWidget::valueToY(int value, int rateSize) const
{
    // Keeps a rate of 0 from reaching the division below.
    if (rateSize <= 0)
        return 0;
    // With a height of 120 and a rate of 1024, value 512 gives 512 * 120 / 1024 = 60, value 1024
    // gives row 0 and value 0 gives row 120. A smaller rate magnifies: at 256, value 640 already
    // reaches row 0. Values beyond the range fall outside the graph, as nothing is clamped.
    return (rateSize / 2 + 512 - value) * m_graphHeight / rateSize;
}

int StretchTuneGraphWidget::keyCentreX(int key) const
{
    const int e = KeyboadWidget::whiteOrdinal(KeyboadWidget::Piano88, key);
    // A black key is centred on the right edge of white key e, a white key on its own middle. With
    // a width of 16 and e = 3 that is 64 for black and 48 + 8 = 56 for white.
    return KeyboadWidget::isBlackKey(KeyboadWidget::Piano88, key)
            ? m_whiteKeyWidth * (e + 1)
            : m_whiteKeyWidth * e + m_whiteKeyWidth / 2;
}

void StretchTuneGraphWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, m_graphWidth, m_graphHeight), Qt::white);

    const int w = m_whiteKeyWidth;
    painter.setPen(QPen(Qt::gray, 2, Qt::DotLine));
    // One dotted line through the middle of each of the 52 white keys.
    for (int j = 0; j <= 51; ++j)
        painter.drawLine(w / 2 + j * w, 0, w / 2 + j * w, m_graphHeight);
    // These lines mark the black keys, which sit on the boundaries between white ones. The strip
    // starts at A, so boundaries 2 and 5 of each seven are B-C and E-F, which have none. That
    // leaves 36 lines, and 52 + 36 = 88.
    for (int j = 1; j <= 51; ++j)
        if (j % 7 != 2 && j % 7 != 5)
            painter.drawLine(j * w, 0, j * w, m_graphHeight);

    if (!m_unit)
        return;
    const int rate = m_unit->getRateSize();
    const int selected = m_unit->getStretchTuneKeyNum();
    const QPen edited(Qt::green, 2);
    const QPen other(Qt::gray, 2);
    const QPen marker(Qt::red, 8);
    QPoint editedPrevious;
    QPoint otherPrevious;
    int editedY = 0;
    int otherY = 0;
    for (int i = 0; i < 88; ++i) {
        // Preset to the middle because the unit leaves the array untouched when it has no editor;
        // the result is then a flat line at mid-height.
        int values[2] = {512, 512};
        const int which = m_unit->getStretchTunefromKey(i, values);
        bool hasOther = false;
        // 0 or 1 names the edited layer, and the other one becomes the gray curve. A result of -1
        // means a single curve in values[0]. With any other result the curve keeps the previous
        // key's row.
        if (which == 0 || which == 1) {
            editedY = valueToY(values[which], rate);
            otherY = valueToY(values[1 - which], rate);
            hasOther = true;
        } else if (which == -1) {
            editedY = valueToY(values[0], rate);
        }
        const QPoint editedPoint(keyCentreX(i), editedY);
        const QPoint otherPoint(keyCentreX(i), otherY);
        // The first key has no point before it to draw from. Gray goes first so that green stays
        // visible where both curves coincide.
        if (i > 0) {
            if (hasOther) {
                painter.setPen(other);
                painter.drawLine(otherPrevious, otherPoint);
            }
            painter.setPen(edited);
            painter.drawLine(editedPrevious, editedPoint);
        }
        editedPrevious = editedPoint;
        otherPrevious = otherPoint;
        if (i == selected) {
            painter.setPen(marker);
            painter.drawPoint(editedPoint);
        }
    }
}

// Unit.

StretchTuneKeyUnitWidget::StretchTuneKeyUnitWidget(AbstractStretchTuneEditorWidget *editor)
    : EditorWidgetBase(editor)
    , m_editor(editor)
    , ui(new Ui_StretchTuneKeyUnitWidget)
{
    ui->setupUi(this);
}

StretchTuneKeyUnitWidget::~StretchTuneKeyUnitWidget()
{
    delete ui;
}

PS::Category StretchTuneKeyUnitWidget::category() const
{
    return PS::STRETCHTUNE;
}

void StretchTuneKeyUnitWidget::initialize()
{
    // The graph reads the keyboard's sizes: the keyboard comes first.
    m_keyboard = new StretchTuneKeyWidget(this, 16, 60, 10, 40, KeyboadWidget::Piano88);
    initializeSubUnit(m_keyboard);
    placeInside(ui->keyWidget, m_keyboard);
    m_graph = new StretchTuneGraphWidget(this, m_keyboard);
    initializeSubUnit(m_graph);
    placeInside(ui->graphWidget, m_graph);
}

void StretchTuneKeyUnitWidget::setStretchTuneKeyNum(int key)
{
    if (m_editor)
        m_editor->setStretchTuneKeyNum(key);
}

int StretchTuneKeyUnitWidget::getStretchTunefromKey(int key, int *values)
{
    // -1 tells the graph that there is one curve only, and values stays as the caller preset it.
    return m_editor ? m_editor->getStretchTuningfromKey(key, values) : -1;
}

int StretchTuneKeyUnitWidget::getStretchTuneKeyNum() const
{
    return m_editor ? m_editor->stretchTuneKeyNum() : 0;
}

int StretchTuneKeyUnitWidget::getRateSize() const
{
    return m_editor ? m_editor->rateSize() : 1024;
}

void StretchTuneKeyUnitWidget::repaintStrip()
{
    update();
    // Both parts are null until initialize has run, and the editor may ask for a repaint before
    // that.
    if (m_graph)
        m_graph->update();
    if (m_keyboard)
        m_keyboard->update();
}

} // namespace nuv::velk::gui
