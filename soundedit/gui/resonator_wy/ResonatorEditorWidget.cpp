/*
 * Gives each fader of a resonator set an id and a block, and decides for each edit how many blocks
 * it is written to. The DN_ faders keep a fixed block, while the ten DR_ faders share a changing
 * one: picking a key runs changeResonatorBlock(), which readdresses and reloads them. Edits arrive
 * in setPsDataValueFromParts(), which spreads them or not according to the two sync flags, and
 * m_keyChangeRunning keeps a change of key from counting as a user's edit.
 */
#include "ResonatorEditorWidget.h"

#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "SimpleFader.h"
#include "ui_ResonatorEditorWidget.h"

namespace nuv::velk::gui {

namespace {

// Only the first id of each damper group is named, as initialize() counts on from it: 7 to 10 are
// the four noise kinds and 11 to 20 the ten resonator values.
enum ResonatorId : unsigned int {
    Enable = 0,
    TotalVolume = 1,
    DamperAtkRate = 2,
    ResoAtkRate = 3,
    ResoToneNumber = 4,
    NoiseTouchTable = 5,
    NoiseKeyScalingTable = 6,
    NoiseHpfCutoff = 7,
    ResoHpfCutoff = 11,
};

constexpr int NoiseBlockCount = 4;
constexpr int KeyCount = 88;

// Tri-state boxes report 1 when partly ticked; that leaves the flag alone.
void followCheckState(bool &flag, int state)
{
    if (state == Qt::Unchecked)
        flag = false;
    else if (state == Qt::Checked)
        flag = true;
}

} // namespace

ResonatorEditorWidget::ResonatorEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_ResonatorEditorWidget)
{
    ui->setupUi(this);
    connect(ui->DR_AssignKeySelect, SIGNAL(currentIndexChanged(int)), this,
            SLOT(changeResonatorBlock(int)));
    connect(ui->DamperNoiseSync, SIGNAL(stateChanged(int)), this, SLOT(ChangeSyncNoise(int)));
    // setupUi() ran before the connection was made, so a tick set by the form has not reached the
    // slot and is read here once. The same holds for the other box.
    m_noiseSync = ui->DamperNoiseSync->isChecked();
    connect(ui->DamperResoSync, SIGNAL(stateChanged(int)), this, SLOT(ChangeSyncReso(int)));
    m_resonatorSync = ui->DamperResoSync->isChecked();
}

ResonatorEditorWidget::~ResonatorEditorWidget()
{
    delete ui;
}

// In the order a key change applies them.
QList<SimpleFader *> ResonatorEditorWidget::resonatorFaders() const
{
    return {ui->DR_HPFCutoff,      ui->DR_CF_Feedback,    ui->DR_CF_Read,
            ui->DR_CF_Write,       ui->DR_DE_LevelOffset, ui->DR_DE_DecayRate,
            ui->DR_DE_ReleaseRate, ui->DR_RE_LevelOffset, ui->DR_RE_DecayRate,
            ui->DR_RE_ReleaseRate};
}

// The four faders (blocks 0 to 3) of the damper-noise kind `parts` belongs to, or none.
QList<SimpleFader *> ResonatorEditorWidget::noiseKindOf(QWidget *parts) const
{
    const QList<QList<SimpleFader *>> kinds {
            {ui->DN_HPFCutoff0, ui->DN_HPFCutoff1, ui->DN_HPFCutoff2, ui->DN_HPFCutoff3},
            {ui->DN_DE_LevelOffset0, ui->DN_DE_LevelOffset1, ui->DN_DE_LevelOffset2,
             ui->DN_DE_LevelOffset3},
            {ui->DN_DE_DecayRate0, ui->DN_DE_DecayRate1, ui->DN_DE_DecayRate2,
             ui->DN_DE_DecayRate3},
            {ui->DN_DE_ReleaseRate0, ui->DN_DE_ReleaseRate1, ui->DN_DE_ReleaseRate2,
             ui->DN_DE_ReleaseRate3}};
    for (const auto &kind : kinds)
        for (SimpleFader *fader : kind)
            if (fader == parts)
                return kind;
    return {};
}

void ResonatorEditorWidget::initialize()
{
    const struct {
        SimpleFader *fader;
        unsigned int id;
    } common[] = {{ui->Enable, Enable},
                  {ui->DamperAtkRate, DamperAtkRate},
                  {ui->Volume, TotalVolume},
                  {ui->ResoAtkRate, ResoAtkRate},
                  {ui->ResoToneNum, ResoToneNumber},
                  {ui->TouchTbl, NoiseTouchTable},
                  {ui->KeyscalingTbl, NoiseKeyScalingTable}};
    for (const auto &c : common)
        setupParts(c.fader, c.id, {}, 0);

    // The position in this list decides the id: DR_HPFCutoff gets 11, DR_CF_Read 12 and
    // DR_RE_ReleaseRate 20. resonatorFaders() holds the same ten in a different order, so it
    // cannot stand in for this list.
    const QList<SimpleFader *> resonator {ui->DR_HPFCutoff,      ui->DR_CF_Read,
                                          ui->DR_CF_Write,       ui->DR_CF_Feedback,
                                          ui->DR_DE_LevelOffset, ui->DR_DE_DecayRate,
                                          ui->DR_DE_ReleaseRate, ui->DR_RE_LevelOffset,
                                          ui->DR_RE_DecayRate,   ui->DR_RE_ReleaseRate};
    for (int i = 0; i < resonator.size(); ++i)
        setupParts(resonator[i], ResoHpfCutoff + unsigned(i), {0}, 0);

    for (int n = 0; n < NoiseBlockCount; ++n) {
        const QString suffix = QString::number(n);
        const QStringList names {"DN_HPFCutoff", "DN_DE_LevelOffset", "DN_DE_DecayRate",
                                 "DN_DE_ReleaseRate"};
        // The object name is put together from kind and block: k = 2 and n = 3 give
        // DN_DE_DecayRate3 with id 9 and block 3. findChild() returns null for a name the form
        // lacks, so faders renamed in the form must be renamed here too.
        for (int k = 0; k < names.size(); ++k)
            setupParts(findChild<SimpleFader *>(names[k] + suffix), NoiseHpfCutoff + unsigned(k),
                       {static_cast<unsigned short>(n)}, 0);
    }

    // Filling the empty selector makes key 0 current, which applies it.
    ui->DR_AssignKeySelect->addItems(data::MidiNoteName88::get());
}

void ResonatorEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

void ResonatorEditorWidget::changeResonatorBlock(int bn)
{
    // Stays set during the whole loop, so that the edits sent back by the reloads go to the new
    // key alone. Without it, an active resonator sync would copy that key's values over all 88
    // keys.
    m_keyChangeRunning = true;
    // Each reload reports the shown value back as an edit, which stores it under the new
    // key: the key's values are written back one fader at a time.
    for (SimpleFader *fader : resonatorFaders()) {
        // The block travels as a dynamic property of the fader. Only its first entry, the key, is
        // replaced, and an empty list first gets an entry so that index 0 exists.
        QVariantList block = fader->property("PSBLOCK").toList();
        if (block.isEmpty())
            block.append(0);
        block[0] = static_cast<unsigned int>(bn);
        fader->setProperty("PSBLOCK", block);
        reloadWidget(fader);
    }
    m_keyChangeRunning = false;
}

void ResonatorEditorWidget::ChangeSyncNoise(int checkBoxState)
{
    followCheckState(m_noiseSync, checkBoxState);
}

void ResonatorEditorWidget::ChangeSyncReso(int checkBoxState)
{
    followCheckState(m_resonatorSync, checkBoxState);
}

void ResonatorEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    data::PsDataContainer *container = psData();
    if (!container)
        return;
    // noiseKindOf() returns an empty list for a fader outside the noise groups, which then falls
    // through to the code below. The key-change flag is not needed here, because a change of key
    // reloads DR_ faders only.
    if (m_noiseSync) {
        const QList<SimpleFader *> kind = noiseKindOf(parts);
        if (!kind.isEmpty()) {
            for (SimpleFader *fader : kind) {
                container->setData(getPsKeyFromParts(fader), value);
                reload();
            }
            return;
        }
    }
    // The three DR_CF_ faders are not in this list, so their edits go to the selected key alone,
    // even while the sync box is ticked.
    const QList<QWidget *> spreading {ui->DR_HPFCutoff,      ui->DR_DE_LevelOffset,
                                      ui->DR_DE_DecayRate,   ui->DR_DE_ReleaseRate,
                                      ui->DR_RE_LevelOffset, ui->DR_RE_DecayRate,
                                      ui->DR_RE_ReleaseRate};
    if (m_resonatorSync && !m_keyChangeRunning && spreading.contains(parts)) {
        // Id and index are the fader's own; its block is ignored and replaced by each key from 0
        // to 87.
        const unsigned int id = getPsIdFromParts(parts);
        const unsigned int index = getPsIndexFromParts(parts);
        for (int k = 0; k < KeyCount; ++k)
            container->setData(value, id, {static_cast<unsigned short>(k)}, index, true);
        return;
    }
    container->setData(getPsKeyFromParts(parts), value);
}

} // namespace nuv::velk::gui
