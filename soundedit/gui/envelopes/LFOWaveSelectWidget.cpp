/*
 * Shows an LFO wave parameter as a combo box with pictures. For categories other than TONE the
 * base class does the loading. A tone may instead hold a value meaning that it follows its timbre;
 * reloadWidget() then has getVisibleLFOWave() ask the keyboard for the tone's timbre type and for
 * the wave of that timbre. The result is only displayed, so the tone keeps its own setting.
 */
#include "LFOWaveSelectWidget.h"

#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "ui_LFOWaveSelectWidget.h"

namespace nuv::velk::gui {

using nuv::lodge::sysex::PS::Category;
namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr unsigned short ToneTimbreType = 1;
constexpr int ToneVibratoWave = 52;
constexpr int ToneLfoWave = 59;
// Not a list position: there are seven pictures, so this value has to be replaced by a real wave
// before an item is selected.
constexpr unsigned int FollowsTimbre = 15;

// The timbre type read from the keyboard is the row index, so the order of the rows matters. Type
// 2 is DRUM, with parameter 36 for vibrato and 43 for the LFO.
struct TimbreWaves
{
    Category category;
    unsigned short vibrato;
    unsigned short lfo;
};

// By timbre type.
const TimbreWaves timbreWaves[] = {
        {Category::MELODY, 9, 16},   {Category::PIANO, 11, 18},    {Category::DRUM, 36, 43},
        {Category::WYMELODY, 14, 21}, {Category::WYPIANO, 15, 22}, {Category::LAYERTONE, 49, 56},
};

} // namespace

LFOWaveSelectWidget::LFOWaveSelectWidget(Category category, int psId, QWidget *parent)
    : EditorWidgetBase(parent)
    , m_category(category)
    , m_psId(psId)
    , ui(new Ui_LFOWaveSelectWidget)
{
    ui->setupUi(this);
}

LFOWaveSelectWidget::~LFOWaveSelectWidget()
{
    delete ui;
}

const QStringList &LFOWaveSelectWidget::waveImages()
{
    static const QStringList images {":/sin_4030.png",     ":/tri_4030.png",
                                     ":/sawup_4030.png",   ":/sawdown_4030.png",
                                     ":/puls13_4030.png",  ":/puls22_4030.png",
                                     ":/puls31_4030.png"};
    return images;
}

void LFOWaveSelectWidget::initialize()
{
    setupParts(ui->lfoWaveList, unsigned(m_psId), {}, 0);
    // Stops at the shorter of the two lists, so items beyond the pictures stay without an icon.
    // Items must be present by now to get one.
    for (int i = 0; i < waveImages().size() && i < ui->lfoWaveList->count(); ++i)
        ui->lfoWaveList->setItemIcon(i, QIcon(waveImages().at(i)));
    ui->lfoWaveList->setIconSize(QSize(27, 27));
    ui->lfoWaveList->setMinimumHeight(35);
}

void LFOWaveSelectWidget::reloadListItems_Substance()
{
    data::PsItemStringTable::s_instance.assignLfoWaveList({m_category, unsigned(m_psId)});
}

void LFOWaveSelectWidget::reloadWidget(EditorPartsMixin *parts)
{
    if (m_category != Category::TONE || !psData()) {
        EditorWidgetBase::reloadWidget(parts);
        return;
    }
    unsigned int value = psData()->stringToPsValue(getPsData(parts), m_psId, {}, 0);
    if (value == FollowsTimbre) {
        // Parameter 52 asks for the timbre's vibrato wave, any other id for its LFO wave.
        const int wave = getVisibleLFOWave(m_psId == ToneVibratoWave);
        // Not asked, the keyboard busy: the list keeps what it shows.
        if (wave < 0)
            return;
        value = unsigned(wave);
    }
    // Only shown: the change notification meets a locked container during a reload.
    ui->lfoWaveList->setCurrentIndex(int(value));
}

int LFOWaveSelectWidget::getVisibleLFOWave(bool vibrato)
{
    comm::KeyboardCommunicatorVelk *comm = data::PsDataContainer::keyComm();
    if (!comm || !psData())
        return 0;
    const auto number = static_cast<unsigned short>(psData()->psNumber());
    // Looks at the state of the latest read, so it has to be called straight after the read that
    // failed, before another one replaces that state.
    const auto failed = [comm] { return comm->lastReadNotExecuted() ? -1 : 0; };
    bool ok = false;
    comm->receiveParameter(Category::TONE, ToneTimbreType, 0, number, {}, PS::Work, &ok);
    if (!ok)
        return failed();
    const unsigned int timbre =
            comm->receiveParameter(Category::TONE, ToneTimbreType, 0, number, {}, PS::Work, &ok);
    if (!ok && comm->lastReadNotExecuted())
        return -1;
    // A type beyond the table, 6 or more, shows wave 0 rather than reading past its end.
    if (timbre >= sizeof timbreWaves / sizeof timbreWaves[0])
        return 0;
    const TimbreWaves &waves = timbreWaves[timbre];
    // The timbre type picks both the category and the parameter id: type 0 with vibrato false
    // reads MELODY parameter 16.
    const unsigned int wave = comm->receiveParameter(waves.category,
                                                     vibrato ? waves.vibrato : waves.lfo, 0, 0,
                                                     {}, PS::Preset, &ok);
    return ok ? int(wave) : failed();
}

} // namespace nuv::velk::gui
