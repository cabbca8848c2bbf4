#pragma once

#include "KeyboadWidget.h"

namespace nuv::velk::gui {

class PatchZoneWidget;

// The zone keyboard: each zone's key range as a bar over the keys, whose two ends the
// user drags. It keeps a copy of the ranges and hands a dropped range to the zone unit.
class PatchZoneUnitKeyWidget : public KeyboadWidget
{
    Q_OBJECT
public:
    PatchZoneUnitKeyWidget(PatchZoneWidget *owner, int whiteKeyWidth, int whiteKeyHeight,
                           int blackKeyWidth, int blackKeyHeight, KeyType keyType);

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    int zoneLow(int zone) const { return m_low[zone]; }
    int zoneHigh(int zone) const { return m_high[zone]; }
    bool zoneEnabled(int zone) const { return m_enable[zone]; }
    int draggedLow() const { return m_draggedLow; }
    int draggedHigh() const { return m_draggedHigh; }
    // Bar height of a zone and centre of a key, as painted.
    int barY(int zone) const;
    int keyCentre(int key) const;

public Q_SLOTS:
    void clickKey(int key) override;
    virtual void getZoneEnable();
    virtual void getZoneKeyRange();
    virtual void setZoneKeyRangeAll();
    virtual void setZoneKeyRangeWithNum(int zone);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    friend class PatchZoneWidget;
    // Whether (x, y) lies on the end of a zone centred at c.
    bool hits(int zone, int c, int x, int y) const;

    PatchZoneWidget *m_owner;
    bool m_enable[4] = {true, true, true, true};
    int m_low[4] = {0, 0, 0, 0};
    int m_high[4] = {127, 127, 127, 127};
    int m_draggedLow = -1;
    int m_draggedHigh = -1;
    int m_pressX = -1;
    bool m_rangeReloadPending = true;
};

} // namespace nuv::velk::gui
