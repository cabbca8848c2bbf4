/*
 * Declares a switch whose single state picks the pixmap shown; a press or a setState that changes
 * it emits the pushed signal of the new side, then stateChanged.
 */
#pragma once

#include <QPixmap>
#include <QWidget>

namespace nuv {

// A two-sided self-painted switch: the half of the widget that is pressed picks the side.
class SwitchButton : public QWidget
{
    Q_OBJECT
public:
    enum State { Side1 = 0, Side2 = 1 };

    explicit SwitchButton(QWidget *parent = nullptr);

    State state() const { return m_state; }
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation) { m_orientation = orientation; }
    void setPixmaps(const QPixmap &side1, const QPixmap &side2);

public Q_SLOTS:
    // The type is written with its full scope because string-based connections match slot
    // signatures as text.
    void setState(nuv::SwitchButton::State state);

Q_SIGNALS:
    void side1Pushed();
    void side2Pushed();
    void stateChanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
    QPixmap m_side1Pixmap;
    QPixmap m_side2Pixmap;
    State m_state = Side1;
};

} // namespace nuv
