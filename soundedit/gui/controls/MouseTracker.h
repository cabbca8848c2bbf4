#pragma once

#include <QFrame>

namespace nuv::velk::gui {

// The fader's drag strip: reports the horizontal movement of a held mouse in pixels.
class MouseTracker : public QFrame
{
    Q_OBJECT
public:
    explicit MouseTracker(QWidget *parent = nullptr);

    bool isPressing() const { return m_pressing; }

Q_SIGNALS:
    void tracking(int dx);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_lastX = 0;
    bool m_pressing = false;
};

} // namespace nuv::velk::gui
