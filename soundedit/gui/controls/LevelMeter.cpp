/*
 * Keeps one level and one repeating timer per column and turns mouse positions into levels. A
 * press or drag only stores the level and starts the column's timer; a later tick reports it
 * through valueChanged, so quick movement does not flood the receivers, while setValue and clear
 * report at once. A timer finds its column by an index kept in a property, so columns come and go
 * only at the end of the list.
 */
#include "LevelMeter.h"

#include "DeveloperLog.h"

#include <QDebug>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace nuv::velk::gui {

namespace {
const char ColumnProperty[] = "column";
const char PreviousProperty[] = "prev";
} // namespace

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(50);
    setMouseTracking(true);
    setColumnCount(16);
}

LevelMeter::~LevelMeter()
{
    setColumnCount(0);
}

// Works at the end of the list, so the index stored in each remaining timer stays right. A
// negative count is treated as 0.
void LevelMeter::setColumnCount(int count)
{
    while (m_columns.count() < count) {
        auto *column = new Column;
        column->sendTimer = new QTimer;
        column->sendTimer->setInterval(SendInterval);
        column->sendTimer->setProperty(ColumnProperty, m_columns.count());
        connect(column->sendTimer, SIGNAL(timeout()), this, SLOT(sendTimerSlot()));
        m_columns.append(column);
    }
    while (m_columns.count() > qMax(count, 0)) {
        Column *column = m_columns.takeLast();
        delete column->sendTimer;
        delete column;
    }
}

void LevelMeter::setValue(int column, int value)
{
    m_columns.at(column)->level = value;
    Q_EMIT valueChanged(column, value);
}

// Several calls between two ticks end in one report of the last level. The column must exist.
void LevelMeter::setValueWithTimer(int column, int value)
{
    m_columns.at(column)->level = value;
    startSendTimer(column);
}

void LevelMeter::startSendTimer(int column)
{
    QTimer *timer = m_columns.at(column)->sendTimer;
    // Starting an active timer again would restart its interval, and a drag with moves less than
    // 50 ms apart would never get a tick.
    if (!timer->isActive())
        timer->start();
}

void LevelMeter::clear()
{
    for (int i = 0; i < m_columns.count(); ++i) {
        m_columns.at(i)->sendTimer->stop();
        m_columns.at(i)->level = 0;
        Q_EMIT valueChanged(i, 0);
    }
    update();
}

// With columns 24 pixels wide, x = 50 gives column 2 and x = -23 gives 0, while x = -24 or a
// position right of the last column gives -1.
int LevelMeter::columnFromPos(const QPoint &pos) const
{
    // Division cuts towards zero, so a little left of the widget still is column 0.
    if (pos.x() < -(itemWidth() - 1))
        return -1;
    const int column = pos.x() / itemWidth();
    return column < m_columns.count() ? column : -1;
}

void LevelMeter::setValueFromPos(const QPoint &pos)
{
    // A drag beyond the top or bottom edge is held at the maximum or at 0. In a widget 100 pixels
    // high, y = 25 gives 0.75 and so level 95.
    const double ratio = qBound(0.0, 1.0 - double(pos.y()) / height(), 1.0);
    const int column = columnFromPos(pos);
    if (column < 0)
        return;
    m_columns.at(column)->level = static_cast<int>(m_maximum * ratio);
    startSendTimer(column);
}

void LevelMeter::sendTimerSlot()
{
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer)
        return;
    const int column = timer->property(ColumnProperty).toInt();
    if (column < 0 || column >= m_columns.count())
        return;
    const int level = m_columns.at(column)->level;
    // The property is unset before the first tick, so that tick reports even a level of 0. The
    // timer runs on afterwards, silent while the level stands still.
    const QVariant previous = timer->property(PreviousProperty);
    if (!previous.isValid() || previous.toInt() != level)
        Q_EMIT valueChanged(column, level);
    timer->setProperty(PreviousProperty, level);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_columns.count(); ++i) {
        const int left = itemLeft(i);
        QLinearGradient background(left, 0, left + itemWidth(), 0);
        background.setColorAt(0, Qt::black);
        background.setColorAt(1, Qt::darkGray);
        painter.setBrush(background);
        painter.drawRect(left, itemTop(), itemWidth(), itemHeight());

        // Level 0 puts the top at the widget's bottom edge, so no bar shows. The bar is drawn at
        // full height from here and the widget clips the rest.
        const int top
                = static_cast<int>(height() * (1.0 - double(m_columns.at(i)->level) / m_maximum));
        QLinearGradient bar(left, 0, left + itemWidth(), 0);
        bar.setColorAt(0, QColor(0, 255, 0));
        bar.setColorAt(1, QColor(0, 160, 0));
        painter.setBrush(bar);
        painter.drawRect(left, top, itemWidth(), height());
    }
    if (m_hoverColumn >= 0) {
        painter.setBrush(QColor(255, 255, 255, 48));
        painter.drawRect(itemLeft(m_hoverColumn), itemTop(), itemWidth(), itemHeight());
    }
}

void LevelMeter::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    setValueFromPos(event->localPos().toPoint());
    update();
}

void LevelMeter::mouseMoveEvent(QMouseEvent *event)
{
    const bool dragging = event->buttons() & Qt::LeftButton;
    if (dragging)
        setValueFromPos(event->pos());
    const int hover = columnFromPos(event->pos());
    const bool hoverMoved = hover != m_hoverColumn;
    m_hoverColumn = hover;
    // Mouse tracking delivers moves without a button too, so plain moves within one column are not
    // repainted.
    if (dragging || hoverMoved) {
        qCDebug(nuv::platform::developerLog) << "LevelMeter mouse" << event->pos();
        update();
    }
}

void LevelMeter::leaveEvent(QEvent *)
{
    m_hoverColumn = -1;
    update();
}

} // namespace nuv::velk::gui
