/*
 * Builds the mixer page: a row of part strips inside a scroll area, with a master strip standing
 * beside it. The page also relays part changes between the strips and the outside through signals.
 * Its synchronizer decides, for an edited control and a candidate target, whether the target is
 * left out, and asks the page for the state of the target's strip. The tone number list is
 * registered before the strips are created.
 */
#include "MixerEditorWidget.h"

#include "AreaSwitchInfo.h"
#include "GrabbableScrollArea.h"
#include "KeyboardInfo.h"
#include "KeySetOnce.h"
#include "PsDataContainer.h"
#include "MixerMasterUnitWidget.h"
#include "MixerPartUnitWidget.h"
#include "PatchZoneSynchronizer.h"
#include "PsAllParameterHandler.h"
#include "PsItemStringTable.h"
#include "ui_MixerEditorWidget.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using lodge::data::KeyboardInfo;

namespace {

enum PatchId : unsigned int {
    ToneNum = 228,
    ResonanceEnable = 232,
    ResonanceReturnLevel = 233,
};

constexpr int LivePartCount = 4;
constexpr int ToneNumberCount = 2000;

// The tone numbers "0".."1999" in index order, unless a patch page registered its list.
void ensureToneNumberList()
{
    // An already valid list is kept, so repeated calls cost one lookup and never overwrite names
    // registered elsewhere.
    auto &table = data::PsItemStringTable::s_instance;
    const data::PsItemStringTable::Key key(PS::PATCH, ToneNum);
    if (table.isValid(key))
        return;
    QStringList numbers;
    numbers.reserve(ToneNumberCount);
    for (int n = 0; n < ToneNumberCount; ++n)
        numbers << QString::number(n);
    table.assign(key, numbers);
}

// The layout is installed before the callers fill it, so widgets added later are reparented to the
// holder, which also owns the layout.
QWidget *fixedHolder(QWidget *parent, QLayout *layout)
{
    auto *holder = new QWidget(parent);
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    holder->setLayout(layout);
    return holder;
}

} // namespace

MixerPartsSynchronizer::MixerPartsSynchronizer(data::PsDataContainer *container, QObject *owner)
    : PartsSynchronizer(container, owner)
    , m_mixer(qobject_cast<MixerEditorWidget *>(owner))
    , m_container(container)
{ }

// True means the target is left out. The two resonance ids are settled first and never reach the
// zone rule. For the return level, a missing page counts as skip, as does a part whose return
// control is not visible.
bool MixerPartsSynchronizer::isSkip(EditorPartsMixin *source, EditorPartsMixin *target)
{
    const unsigned int id = source->asWidget()->property("PSID").toUInt();
    const EditorPartsMixin::Block block = target->getPsBlock();
    // A target without a block is treated as part 0.
    const int part = block.isEmpty() ? 0 : block.first();
    if (id == ResonanceEnable)
        return part >= LivePartCount;
    if (id == ResonanceReturnLevel)
        return part >= LivePartCount || !m_mixer || !m_mixer->getPartResoReturnEnable(unsigned(part));
    if (PatchZoneSynchronizer::isSkip(m_container, source, target))
        return true;
    // The zones' rule looks at zones 0 to 3 only; a hex-layer tone stays out of every part
    // above 1.
    if (id != ToneNum || part < LivePartCount || !m_container || !KeyboardInfo::sm_nowKeyboard)
        return false;
    // The control holds text, so it is turned back into the tone number before its category can be
    // looked up. Only the category matters below; preset and area are just required outputs.
    const unsigned int tone = m_container->stringToPsValue(
            source->getWidgetValueAsString(), EditorPartsMixin::psKeyOf(source->asWidget(), m_container));
    PS::Category timbre = PS::MELODY;
    bool preset = true;
    unsigned int area = 0;
    lodge::data::ToneAreaSwitchInfo::toneNumToMemTypeAndArea(tone, &timbre, &preset, &area);
    return timbre == PS::LAYERTONE;
}

MixerEditorWidget::MixerEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_MixerEditorWidget)
{
    ui->setupUi(this);
}

MixerEditorWidget::~MixerEditorWidget()
{
    // Frees only the form object; the widgets it set up are children of the page and go with it.
    delete ui;
}

void MixerEditorWidget::reloadListItems_Substance()
{
    ensureToneNumberList();
}

void MixerEditorWidget::initialize()
{
    ensureToneNumberList();
    auto *sync = new MixerPartsSynchronizer(psData(), this);
    sync->m_mixer = this;
    setSynchronizer(sync);

    auto *row = new QHBoxLayout;
    QWidget *strips = fixedHolder(ui->partWidget, row);
    for (int i = 0; i < PartCount; ++i) {
        auto *unit = new MixerPartUnitWidget(i, this);
        initializeSubUnit(unit);
        row->addWidget(unit);
        m_parts.append(unit);
        if (i == 0) {
            connect(this, SIGNAL(part1ToneAreaChangedFromExternal(int)), unit,
                    SLOT(setPart1ToneAreaWithoutSend(int)));
            connect(this, SIGNAL(part1DspLineChangedFromExternal(bool)), unit,
                    SLOT(setPart1DspLineWithoutSend(bool)));
        }
        // Indexes 0 to 3 are linked both ways. These string-based connections are checked at run
        // time, so a changed signature still compiles but no longer connects.
        if (i < LivePartCount) {
            connect(unit, SIGNAL(part1234Changed(uint, uint, QString)), this,
                    SIGNAL(part1234ChangedFromInternal(uint, uint, QString)));
            connect(this, SIGNAL(part1234ChangedFromExternal(uint, uint, QString)), unit,
                    SLOT(setPart1234DataWithoutSend(uint, uint, QString)));
        }
    }
    // Sized only after the last strip is added, because the fixed size policy will not let the
    // layout grow the holder later.
    strips->resize(strips->minimumSizeHint());
    strips->setMinimumSize(strips->minimumSizeHint());
    auto *content = new QVBoxLayout(ui->partWidget);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(strips);
    content->addStretch();

    // The master strip stands beside the scrolled strips, at the top.
    m_master = new MixerMasterUnitWidget(this);
    initializeSubUnit(m_master);
    auto *masterLayout = new QVBoxLayout;
    QWidget *masterHolder = fixedHolder(this, masterLayout);
    masterLayout->addWidget(m_master);
    auto *side = new QVBoxLayout;
    side->addWidget(masterHolder);
    side->addStretch();
    // The cast is unchecked: the form's top-level layout must remain a box layout.
    static_cast<QBoxLayout *>(layout())->addLayout(side);

    ui->scrollArea->updateEventFilters();
}

QSet<QString> MixerEditorWidget::uselessKeys()
{
    static KeySetOnce keys;
    return keys.get([this] {
        // Keys of this shape are removed from the result, for example "0:1|PATCH_PART_X|12". There
        // is no end anchor, so text after the last digits still matches.
        const QRegularExpression partKey(
                QStringLiteral("^[\\d\\:]*\\|PATCH_PART_[A-Z0-9_]+\\|\\d+"));
        QStringList all = data::PsAllParameterHandler::makeAllKeyList(category());
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [&](const QString &k) { return partKey.match(k).hasMatch(); }),
                  all.end());
        return QSet<QString>(all.begin(), all.end());
    });
}

bool MixerEditorWidget::getPartResoReturnEnable(unsigned int part) const
{
    // Before initialize() the list is empty, so every part yields false.
    return part < unsigned(m_parts.size()) && m_parts.at(int(part))->isResonanceReturnVisible();
}

void MixerEditorWidget::setAllPartSyncButtonState(bool on)
{
    for (MixerPartUnitWidget *unit : m_parts)
        unit->setSyncButtonState(on);
}

} // namespace nuv::velk::gui
