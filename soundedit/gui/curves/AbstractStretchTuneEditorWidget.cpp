/*
 * Provides the common part of the stretch-tune pages: it builds the key strip, fills the key and
 * range lists, and keeps the selected key and the graph's scale. A derived page selects a key
 * through takeKey, which keeps the key list and m_keyNum in step. initialize() must run before the
 * strip can be painted; until then repaint requests are ignored.
 */
#include "AbstractStretchTuneEditorWidget.h"

#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "StretchTuneKeyUnitWidget.h"
#include "ui_AbstractStretchTuneEditorWidget.h"

#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr unsigned short StretchTuningMode = 76;

} // namespace

AbstractStretchTuneEditorWidget::AbstractStretchTuneEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_AbstractStretchTuneEditorWidget)
    , m_parent(parent)
{
    ui->setupUi(this);
}

AbstractStretchTuneEditorWidget::~AbstractStretchTuneEditorWidget()
{
    // The form object is no QObject, so Qt's parent ownership does not free it.
    delete ui;
}

PS::Category AbstractStretchTuneEditorWidget::category() const
{
    return PS::STRETCHTUNE;
}

void AbstractStretchTuneEditorWidget::initialize()
{
    // Built before the lists are filled, because filling them changes their current index and the
    // resulting slots may repaint the strip.
    m_keyUnit = new StretchTuneKeyUnitWidget(this);
    initializeSubUnit(m_keyUnit);
    auto *layout = new QVBoxLayout(ui->keyUnitWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_keyUnit);

    // The first name becomes current and selects key 0.
    ui->keyNumber->addItems(data::MidiNoteName88::get());
    ui->rangeMode->addItems({QStringLiteral("full mode"), QStringLiteral("50% mode"),
                             QStringLiteral("25% mode")});
    m_rateSize = 1024;
}

void AbstractStretchTuneEditorWidget::reload()
{
    EditorWidgetBase::reload();
    repaintStrip();
}

void AbstractStretchTuneEditorWidget::repaintStrip()
{
    if (m_keyUnit)
        m_keyUnit->repaintStrip();
}

bool AbstractStretchTuneEditorWidget::takeKey(int key)
{
    if (key < 0 || key >= ui->keyNumber->count())
        return false;
    // Set before the list moves. With the list at 0, takeKey(5) moves it to 5; the selection made
    // by the list's signal then finds index 5 and gets true, while this outer call returns false,
    // so the work is done once.
    m_keyNum = key;
    if (ui->keyNumber->currentIndex() != key) {
        ui->keyNumber->setCurrentIndex(key);
        return false;
    }
    return true;
}

void AbstractStretchTuneEditorWidget::on_enableEditMode_toggled(bool checked)
{
    // Without a keyboard communicator the toggle sends nothing.
    if (comm::KeyboardCommunicatorVelk *comm = data::PsDataContainer::keyComm())
        comm->sendParameter(PS::SYSTEM, StretchTuningMode, checked ? 1 : 0, 0, 0, {}, PS::Work);
}

void AbstractStretchTuneEditorWidget::on_rangeMode_currentIndexChanged(int index)
{
    // An index of -1, meaning no selection, also falls back to the full 1024.
    m_rateSize = index == 1 ? 512 : index == 2 ? 256 : 1024;
    repaintStrip();
}

} // namespace nuv::velk::gui
