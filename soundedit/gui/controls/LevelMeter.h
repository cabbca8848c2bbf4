/*
 * Declares the level meter widget, whose columns lie side by side at a fixed width from the left
 * edge and take the full height of the widget.
 */
#pragma once

#include <QList>
#include <QWidget>

class QTimer;

namespace nuv::velk::gui {

// A row of vertical level bars set by pressing or dragging; each column reports its level
// at most once per send interval, and only when it moved.
class LevelMeter : public QWidget
{
    Q_OBJECT
public:
    explicit LevelMeter(QWidget *parent = nullptr);
    ~LevelMeter() override;

    // Milliseconds between two ticks of a column's timer.
    static constexpr int SendInterval = 50;

    void setColumnCount(int count);
    int columnCount() const { return m_columns.count(); }
    // The column must be in the range 0 to columnCount() - 1; the index is not checked here.
    int value(int column) const { return m_columns.at(column)->level; }
    int maximum() const { return m_maximum; }
    int hoverColumn() const { return m_hoverColumn; }
    void setValue(int column, int value);
    void setValueWithTimer(int column, int value);
    void startSendTimer(int column);
    void clear();

    int columnFromPos(const QPoint &pos) const;
    void setValueFromPos(const QPoint &pos);

    static int itemWidth() { return 24; }
    static int itemLeft(int column) { return itemWidth() * column; }
    static int itemTop() { return 0; }
    int itemHeight() const { return height(); }

public Q_SLOTS:
    void sendTimerSlot();

Q_SIGNALS:
    void valueChanged(int column, int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Held by pointer and freed in setColumnCount together with its timer, which has no parent to
    // delete it.
    struct Column
    {
        int level = 0;
        QTimer *sendTimer = nullptr;
    };

    QList<Column *> m_columns;
    int m_maximum = 127;
    // -1 while the mouse is over no column; paintEvent then draws no highlight.
    int m_hoverColumn = -1;
};

} // namespace nuv::velk::gui
