#pragma once

#include <QDial>

namespace nuv {

// A knob that follows the mouse's vertical movement (up raises it) instead of its angle.
class UpDownDial : public QDial
{
    Q_OBJECT
public:
    explicit UpDownDial(QWidget *parent = nullptr);

    void setMoveStep(double step) { m_moveStep = step; }
    int moveStep() const { return static_cast<int>(m_moveStep); }
    void setWheelStep(int step) { m_wheelStep = step; }
    double wheelStep() const { return m_wheelStep; }
    void updateBase(int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    int m_pressPosition = 0;
    int m_wheelStep = 1;
    double m_moveStep = 1.0;
    int m_dragBasePosition = 0;
    int m_dragBaseValue = 0;
};

} // namespace nuv
