/*
 * Keeps a unit in step with changes made to its part in other containers. follow() decodes the
 * changed key, checks that it belongs to the unit's part, then either writes the value into the
 * unit's own container and reloads that widget, or hands it to a callback of the Follower. The
 * other two functions stand alone: one extends a list of linked parts, the other asks the keyboard
 * directly.
 */
#include "PartUnitLink.h"

#include "ControlChangeNumberName.h"
#include "EditorWidgetBase.h"
#include "KeyboardCommunicatorVelk.h"
#include "MessageDialog.h"
#include "PsDataContainer.h"

namespace nuv::velk::gui::partlink {

namespace PS = nuv::lodge::sysex::PS;
using data::PsDataContainer;
using Block = QVector<unsigned short>;

namespace {

enum PatchId : unsigned int {
    ToneNum = 228,
    ChoSend = 237,
    RevSend = 238,
    DelSend = 239,
};

// Parameter ids within a tone set; follow() translates the three sends to their PatchId
// counterparts, for example 50 to 238.
enum ToneId : unsigned int {
    ToneName = 0,
    ToneChoSend = 49,
    ToneRevSend = 50,
    ToneDelSend = 51,
    DamperResoEnable = 88,
    StringResoEnable = 89,
};

constexpr unsigned int ToneNameLength = 12;

} // namespace

void follow(EditorWidgetBase &unit, const Follower &follower, PsDataContainer *source,
            const QString &key)
{
    PsDataContainer *c = unit.psData();
    if (!source || !c)
        return;
    // Keys written to the unit's container use the part number as their block.
    const Block own {static_cast<unsigned short>(follower.part)};
    unsigned int id = 0, index = 0;
    Block sourceBlock;
    if (source->category() == PS::PATCH) {
        // The first block element names the part, so with part 2 a key of block {3} is dropped
        // here.
        if (!source->extractPsInfoFromKey(key, id, sourceBlock, index) || sourceBlock.isEmpty()
            || sourceBlock.first() != follower.part)
            return;
        const unsigned int value = source->getDataAsPsValue(key);
        // The copy test comes first: a tone number listed among the copied ids is stored and does
        // not reach toneNumberChanged.
        if (data::PatchMixerLinedList::get().contains(id) || follower.copiedIds.contains(id)) {
            const QString ownKey = PsDataContainer::getKey(PS::PATCH, id, own, 0);
            c->setData(value, ownKey);
            unit.reloadSpecificWidget(ownKey);
        } else if (id == ToneNum && follower.toneNumberChanged) {
            // A tone container is matched by its set number, not by the block in the key.
            follower.toneNumberChanged(value);
        }
    } else if (source->category() == PS::TONE && int(source->psNumber()) == follower.part) {
        if (!source->extractPsInfoFromKey(key, id, sourceBlock, index))
            return;
        unsigned int send = 0;
        switch (id) {
        case ToneChoSend:
            send = ChoSend;
            break;
        case ToneRevSend:
            send = RevSend;
            break;
        case ToneDelSend:
            send = DelSend;
            break;
        case ToneName: {
            QString name;
            // One character is one value, so the whole name is read again whichever of the 12
            // changed. The low byte is taken as Latin-1, and trimming removes the padding: "Piano"
            // and seven spaces give "Piano".
            for (unsigned int i = 0; i < ToneNameLength; ++i)
                name += QChar::fromLatin1(
                        char(source->getDataAsPsValue(ToneName, sourceBlock, i) & 0xff));
            if (follower.toneRenamed)
                follower.toneRenamed(name.trimmed());
            return;
        }
        default:
            return;
        }
        const QString ownKey = PsDataContainer::getKey(PS::PATCH, send, own, 0);
        c->setData(source->getDataAsPsValue(key), ownKey);
        unit.reloadSpecificWidget(ownKey);
    }
}

QList<EditorPartsMixin *> withToneFollowers(QList<EditorPartsMixin *> linked,
                                            const EditorPartsMixin *changed,
                                            const EditorPartsMixin *tone,
                                            const QList<EditorPartsMixin *> &followers)
{
    // The list was passed by value, so the caller's own list stays as it was.
    if (changed == tone)
        linked << followers;
    return linked;
}

bool resonanceOn(int part, bool unknown)
{
    comm::KeyboardCommunicatorVelk *comm = PsDataContainer::keyComm();
    bool stringOk = false, damperOk = false;
    unsigned int string = 0, damper = 0;
    if (comm) {
        const auto set = static_cast<unsigned short>(part);
        string = comm->receiveParameter(PS::TONE, StringResoEnable, 0, set, {}, PS::Work,
                                        &stringOk);
        // Without the first answer the second cannot change the outcome.
        if (stringOk)
            damper = comm->receiveParameter(PS::TONE, DamperResoEnable, 0, set, {}, PS::Work,
                                            &damperOk);
    }
    // The failed read is the last one issued, because the damper is not asked after a string
    // failure; lastReadNotExecuted() therefore speaks of that read. With no communicator at all,
    // the box is requested.
    if (!stringOk || !damperOk) {
        if (comm && comm->lastReadNotExecuted())
            return unknown;
        lodge::gui::MessageDialog::request(lodge::gui::MessageDialog::Type::CommunicationError);
        return false;
    }
    return string != 0 || damper != 0;
}

} // namespace nuv::velk::gui::partlink
