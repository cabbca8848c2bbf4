/*
 * Paints four range bars over the keyboard and lets the mouse move their ends. Painting fetches
 * the enable states from the page each time but the ranges only while m_rangeReloadPending is set,
 * so m_low and m_high can hold a drag in progress. A press notes the grabbed ends, moves change
 * the local copies, and the release hands the range to the page through setZoneKeyRangeWithNum.
 * The value -1 in the drag members means that nothing is held.
 */
#include "PatchZoneUnitKeyWidget.h"

#include "PatchZoneWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {
// Half the side of the square around a bar end that grabs it.
constexpr int GrabReach = 6;
} // namespace

PatchZoneUnitKeyWidget::PatchZoneUnitKeyWidget(PatchZoneWidget *owner, int whiteKeyWidth,
                                               int whiteKeyHeight, int blackKeyWidth,
                                               int blackKeyHeight, KeyType keyType)
    : KeyboadWidget(owner, whiteKeyWidth, whiteKeyHeight, blackKeyWidth, blackKeyHeight, keyType)
    , m_owner(owner)
{
    // Qt reports moves without a pressed button only while tracking is on, and the open-hand
    // cursor over a bar end depends on them. A drag needs no tracking, so it is off from press to
    // release.
    setMouseTracking(true);
}

void PatchZoneUnitKeyWidget::initialize()
{
    KeyboadWidget::initialize();
    for (int i = 0; i < 4; ++i) {
        m_low[i] = 0;
        m_high[i] = 127;
    }
}

PS::Category PatchZoneUnitKeyWidget::category() const
{
    return PS::PATCH;
}

void PatchZoneUnitKeyWidget::getZoneEnable()
{
    if (m_owner)
        m_owner->getZoneEnable(m_enable);
}

void PatchZoneUnitKeyWidget::getZoneKeyRange()
{
    if (m_owner)
        m_owner->getZoneKeyRange(m_low, m_high);
}

void PatchZoneUnitKeyWidget::setZoneKeyRangeAll()
{
    if (m_owner)
        m_owner->setZoneKeyRange(m_low, m_high);
}

void PatchZoneUnitKeyWidget::setZoneKeyRangeWithNum(int zone)
{
    // The slot accepts any number, so the zone is checked before it indexes the arrays.
    if (m_owner && zone >= 0 && zone < 4)
        m_owner->setZoneKeyRangeWithNum(m_low[zone], m_high[zone], zone);
}

void PatchZoneUnitKeyWidget::clickKey(int key)
{
    setSelectedKeyNum(key);
    update();
}

// Divides the white key height into fifths so that the four bars keep clear of both edges: a
// height of 100 gives 20, 40, 60 and 80.
int PatchZoneUnitKeyWidget::barY(int zone) const
{
    return m_whiteKeyHeight * (zone + 1) / 5;
}

int PatchZoneUnitKeyWidget::keyCentre(int key) const
{
    // getXfromKeyNumber also reports whether the key is black, which decides whose half width is
    // added to reach the middle.
    bool black = false;
    const int x = getXfromKeyNumber(key, &black);
    return x + (black ? m_blackKeyWidth : m_whiteKeyWidth) / 2;
}

bool PatchZoneUnitKeyWidget::hits(int zone, int c, int x, int y) const
{
    // The lower bounds are exclusive and the upper ones inclusive: a bar at 20 is hit from y 15 to
    // 26, twelve pixels in all.
    const int bar = barY(zone);
    return bar - GrabReach < y && y <= bar + GrabReach && c - GrabReach < x && x <= c + GrabReach;
}

void PatchZoneUnitKeyWidget::paintEvent(QPaintEvent *event)
{
    // The zone keyboard marks no key.
    m_initialized = false;
    KeyboadWidget::paintEvent(event);

    getZoneEnable();
    // Fetching the ranges on each paint would overwrite an end that is being dragged and not yet
    // handed to the page. The flag starts true, so the first paint loads them.
    if (m_rangeReloadPending) {
        getZoneKeyRange();
        m_rangeReloadPending = false;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    const QPen enabledPoint(QColor(70, 130, 180), 8);
    // The line is partly transparent, so the keys under a range stay readable; the end points are
    // opaque.
    const QPen enabledBar(QColor(70, 130, 180, 150), 8);
    const QPen disabledPoint(QColor(169, 169, 169), 8);
    const QPen disabledBar(QColor(169, 169, 169, 150), 8);
    for (int i = 0; i < 4; ++i) {
        const int y = barY(i);
        const QPoint low(keyCentre(m_low[i]), y);
        const QPoint high(keyCentre(m_high[i]), y);
        painter.setPen(m_enable[i] ? enabledPoint : disabledPoint);
        painter.drawPoint(low);
        painter.drawPoint(high);
        painter.setPen(m_enable[i] ? enabledBar : disabledBar);
        painter.drawLine(low, high);
    }
}

void PatchZoneUnitKeyWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->localPos().toPoint();
    // The loop does not stop at the first hit: when both ends of a zone lie under the pointer,
    // both are grabbed and the first move chooses between them.
    for (int i = 0; i < 4; ++i) {
        if (hits(i, keyCentre(m_low[i]), p.x(), p.y())) {
            m_draggedLow = i;
            setCursor(Qt::ClosedHandCursor);
            setMouseTracking(false);
            m_pressX = p.x();
        }
        if (hits(i, keyCentre(m_high[i]), p.x(), p.y())) {
            m_draggedHigh = i;
            setCursor(Qt::ClosedHandCursor);
            setMouseTracking(false);
            m_pressX = p.x();
        }
    }
}

void PatchZoneUnitKeyWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->localPos().toPoint();
    bool over = false;
    for (int i = 0; i < 4 && !over; ++i)
        over = hits(i, keyCentre(m_low[i]), p.x(), p.y())
                || hits(i, keyCentre(m_high[i]), p.x(), p.y());
    // Sets the hover cursor first; a drag handled below replaces it with the closed hand.
    setCursor(over ? Qt::OpenHandCursor : Qt::ArrowCursor);

    for (int j = 0; j < 4; ++j) {
        // With both ends on key 60, a move to the left releases the high end and lowers the low
        // one; a move to the right does the opposite. While x equals the pressed x, both stay
        // held.
        if (j == m_draggedLow && j == m_draggedHigh) {
            // Both ends of one point: the first move tells which end the user meant.
            if (p.x() < m_pressX) {
                m_draggedHigh = -1;
                m_low[j] = getKeyNumberfromX(p.x());
                setCursor(Qt::ClosedHandCursor);
            } else if (p.x() > m_pressX) {
                m_draggedLow = -1;
                m_high[j] = getKeyNumberfromX(p.x());
                setCursor(Qt::ClosedHandCursor);
            }
            update();
        } else if (j == m_draggedLow) {
            m_low[j] = getKeyNumberfromX(p.x());
            // An end stops at the other one instead of crossing it: with the high end at 60,
            // dragging the low end to 64 leaves it at 60.
            if (m_low[j] >= m_high[j])
                m_low[j] = m_high[j];
            setCursor(Qt::ClosedHandCursor);
            update();
        } else if (j == m_draggedHigh) {
            m_high[j] = getKeyNumberfromX(p.x());
            if (m_high[j] <= m_low[j])
                m_high[j] = m_low[j];
            setCursor(Qt::ClosedHandCursor);
            update();
        }
    }
}

void PatchZoneUnitKeyWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const int x = event->localPos().toPoint().x();
    for (int i = 0; i < 4; ++i) {
        if (i == m_draggedLow) {
            // The end is worked out again from the release position and limited as during the
            // move; only now does the page receive the range.
            m_low[i] = getKeyNumberfromX(x);
            setCursor(Qt::ArrowCursor);
            if (m_low[i] >= m_high[i])
                m_low[i] = m_high[i];
            setZoneKeyRangeWithNum(i);
        }
        if (i == m_draggedHigh) {
            m_high[i] = getKeyNumberfromX(x);
            setCursor(Qt::ArrowCursor);
            if (m_high[i] <= m_low[i])
                m_high[i] = m_low[i];
            setZoneKeyRangeWithNum(i);
        }
    }
    // Also runs when nothing was grabbed, so the next press starts from a clean state with hover
    // tracking on.
    m_pressX = -1;
    m_draggedLow = -1;
    m_draggedHigh = -1;
    setMouseTracking(true);
    update();
}

} // namespace nuv::velk::gui
