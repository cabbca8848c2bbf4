#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

class EditorPartsMixin;
class EditorWidgetBase;

// What the units of one part share, on the stage-setting page's zones and on the mixer's
// strips alike: how a unit follows a change made elsewhere in its part.
namespace partlink {

// The unit's own answers to a linked change.
struct Follower
{
    int part = 0;
    // Stage-setting ids copied as they come, besides the mixer-linked ones.
    QList<unsigned int> copiedIds;
    // The part's tone number changed to this value.
    std::function<void(unsigned int)> toneNumberChanged;
    // The part's tone set was renamed.
    std::function<void(const QString &)> toneRenamed;
};

// Follows a change of `key` in `source`. A stage-setting value of the part's block is
// copied into the unit's own set and shown (a tone number goes to `toneNumberChanged`);
// in the part's tone set, a send is copied into the part's send and a name goes to
// `toneRenamed`. Anything else is not the unit's.
void follow(EditorWidgetBase &unit, const Follower &follower, data::PsDataContainer *source,
            const QString &key);

// A tone change brings the part's sends and return level along in the same undo step.
QList<EditorPartsMixin *> withToneFollowers(QList<EditorPartsMixin *> linked,
                                            const EditorPartsMixin *changed,
                                            const EditorPartsMixin *tone,
                                            const QList<EditorPartsMixin *> &followers);

// Whether the part's tone has string or damper resonance on in the keyboard's work memory.
// A failed read asks for the communication error box and counts as off; a read not
// executed (the keyboard busy with other work) gives `unknown`, with no box.
bool resonanceOn(int part, bool unknown);

} // namespace partlink
} // namespace nuv::velk::gui
