#pragma once

#include "PartsSynchronizer.h"

namespace nuv::velk::gui {

class EditorPartsMixin;

// The synchroniser of the four zones of a stage setting: a drum tone stays out of zones
// 2 to 4 and a hex-layer tone out of zones 3 and 4, as those zones cannot hold them. On a
// zone page it also leaves the return level of a zone alone while that zone's tone has no
// resonance.
class PatchZoneSynchronizer : public PartsSynchronizer
{
    Q_OBJECT
public:
    PatchZoneSynchronizer(nuv::velk::data::PsDataContainer *container, QObject *owner);

    bool isSkip(EditorPartsMixin *source, EditorPartsMixin *target) override;
    // The tone rule alone, for any synchroniser of stage-setting zones.
    static bool isSkip(nuv::velk::data::PsDataContainer *container, EditorPartsMixin *source,
                       EditorPartsMixin *target);

    QObject *owner() const { return m_owner; }

private:
    nuv::velk::data::PsDataContainer *m_container;
    QObject *m_owner;
};

} // namespace nuv::velk::gui
