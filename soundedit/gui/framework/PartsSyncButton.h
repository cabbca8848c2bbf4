#pragma once

#include "IlluminatedSwitchButton.h"
#include "PartsSynchronizer.h"

#include <QColor>

namespace nuv::velk::gui {

// The small lit "S" button that switches one synchronisation group; green shades in
// absolute mode, red shades in relative mode.
class PartsSyncButton : public nuv::IlluminatedSwitchButton, public PartsSyncController
{
    Q_OBJECT
public:
    PartsSyncButton(PartsSynchronizer *synchronizer, const QString &group,
                    QWidget *parent = nullptr);

    void updateUiState(bool on) override;
    void updateUiColor() override;

    static const QColor s_absOnColor;
    static const QColor s_absOffColor;
    static const QColor s_absOnTextColor;
    static const QColor s_absOffTextColor;
    static const QColor s_relOnColor;
    static const QColor s_relOffColor;
    static const QColor s_relOnTextColor;
    static const QColor s_relOffTextColor;

public Q_SLOTS:
    void setSyncState(bool on);
    void showContextMenu(QPoint pos);
    void syncAllOn();
    void syncAllOff();
    void setAbsoluteMode();
    void setRelativeMode();

protected:
    bool event(QEvent *event) override;

private:
    bool m_updatingPalette = false;
};

} // namespace nuv::velk::gui
