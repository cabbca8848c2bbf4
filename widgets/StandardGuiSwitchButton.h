#pragma once

#include "SwitchButton.h"

#include <QWidget>

namespace Ui {
class StandardGuiSwitchButton;
}

namespace nuv {

// A switch built from tool buttons: "upper" is side 1, "under" (vertical) or "right"
// (horizontal) is side 2; only the side-2 button of the orientation is shown.
class StandardGuiSwitchButton : public QWidget
{
    Q_OBJECT
public:
    explicit StandardGuiSwitchButton(QWidget *parent = nullptr);
    ~StandardGuiSwitchButton() override;

    SwitchButton::State state() const { return m_state; }
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    void setReverse(bool reverse);
    void setState(SwitchButton::State state);
    void setDisplayText(const QString &side1, const QString &side2);

public Q_SLOTS:
    void setStateByButton();

Q_SIGNALS:
    void side1Pushed();
    void side2Pushed();
    void stateChanged(int state);

private:
    Ui::StandardGuiSwitchButton *m_ui;
    void placeButtons(bool reverse);

    Qt::Orientation m_orientation = Qt::Vertical;
    SwitchButton::State m_state = SwitchButton::Side1;
};

} // namespace nuv
