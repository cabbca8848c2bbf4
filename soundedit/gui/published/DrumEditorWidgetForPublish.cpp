/*
 * Shows the drum keys through twelve units that are re-aimed at another octave instead of being
 * rebuilt. An octave button leads to changeInstNumber(), which stores the octave, restyles the
 * buttons, lets setDrumUnitWidget() move the units and records the step for undo. The units exist
 * only after initialize(), which also numbers the buttons so that a button's id is its octave.
 * Folding an envelope section is applied to each unit before the height of the scrolled content is
 * set anew.
 */
#include "DrumEditorWidgetForPublish.h"

#include "DrumEditorUnitWidgetForPublish.h"
#include "PsDataContainer.h"
#include "ToneEditorWidgetForPublish.h"
#include "UndoBuffer.h"
#include "ui_DrumEditorWidgetForPublish.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr unsigned int PitchKeyCent = 5;
constexpr int UnitCount = 12;
constexpr int KeyCount = 128;

} // namespace

// True only when one part is marked coarse and the other fine, and the first carries parameter 5.
// Coarse against coarse gives false, as does a part with neither mark, so like dials are not
// skipped. A part that is not a widget has no properties to test and gives false too.
bool DrumPartsSynchronizer::isSkip(EditorPartsMixin *a, EditorPartsMixin *b)
{
    auto *wa = dynamic_cast<QWidget *>(a);
    auto *wb = dynamic_cast<QWidget *>(b);
    if (!wa || !wb)
        return false;
    const QVariant id = wa->property("PSID");
    if (!id.isValid() || id.toUInt() != PitchKeyCent)
        return false;
    const bool aCoarse = wa->property("COARSE_TUNE").toBool();
    const bool aFine = wa->property("FINE_TUNE").toBool();
    const bool bCoarse = wb->property("COARSE_TUNE").toBool();
    const bool bFine = wb->property("FINE_TUNE").toBool();
    if (!(aCoarse || aFine) || !(bCoarse || bFine))
        return false;
    return (aCoarse && bFine) || (aFine && bCoarse);
}

const QString DrumEditorWidgetForPublish::s_selectedStyle = QStringLiteral(
        "QPushButton {     border: 1px solid gray;     border-radius: 1px;     background-color: "
        "#C8D5FF;     color: black;     font: bold;}QPushButton::hover {     border: 1px solid "
        "gray;     border-radius: 1px;     background-color: #D8E5FF;     color: black;     font: "
        "bold;}");
const QString DrumEditorWidgetForPublish::s_normalStyle = QStringLiteral(
        "QPushButton {     border: 1px solid gray;     border-radius: 1px;     background-color: "
        "#A9A9A9;     color: black;}QPushButton::hover {     border: 1px solid gray;     "
        "border-radius: 1px;     background-color: #B9B9B9;     color: black;     font: bold;}");

DrumEditorWidgetForPublish::DrumEditorWidgetForPublish(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_DrumEditorWidgetForPublish)
{
    ui->setupUi(this);
    connect(ui->buttonGroup, SIGNAL(buttonClicked(int)), this, SLOT(changeInstNumber(int)));
}

DrumEditorWidgetForPublish::~DrumEditorWidgetForPublish() { delete ui; }

PS::Category DrumEditorWidgetForPublish::category() const { return PS::DRUM; }

QList<EditorWidgetBase *> DrumEditorWidgetForPublish::editorUnitList()
{
    QList<EditorWidgetBase *> list;
    for (DrumEditorUnitWidgetForPublish *u : m_units)
        list << u;
    return list;
}

void DrumEditorWidgetForPublish::initialize()
{
    setSynchronizer(new DrumPartsSynchronizer(psData(), this));
    auto *layout = new QHBoxLayout;
    for (int i = 0; i < UnitCount; ++i) {
        auto *unit = new DrumEditorUnitWidgetForPublish(i, this);
        initializeSubUnit(unit);
        layout->addWidget(unit);
        m_units << unit;
    }
    ui->mainWidget->setLayout(layout);
    ui->mainWidget->setContentsMargins(0, 0, 0, 0);
    // QButtonGroup hands out negative ids by itself. Setting each id to the button's list position
    // makes buttonClicked(int) deliver the octave directly and agrees with the index comparison in
    // changeInstNumber().
    const QList<QAbstractButton *> buttons = ui->buttonGroup->buttons();
    for (int i = 0; i < buttons.size(); ++i)
        ui->buttonGroup->setId(buttons.at(i), i);
    changeInstNumber(0);
    ui->scrollArea->updateEventFilters();
    // Titles count from 1, so psNumber() 0 gives "Drum Z1 Tab" for the first tab; later tabs put
    // their own text where the blank stands.
    const int number = psData() ? psData()->psNumber() + 1 : 1;
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        ui->tabWidget->setDetachedWindowTitle(
                ui->tabWidget->widget(i),
                QStringLiteral("Drum Z%1%2Tab")
                        .arg(number)
                        .arg(i == 0 ? QStringLiteral(" ") : ui->tabWidget->tabText(i)));
}

void DrumEditorWidgetForPublish::changeInstNumber(int octave)
{
    // The old octave has to be read before it is overwritten, since the undo item needs both. The
    // new one must be stored before setDrumUnitWidget() runs, because that method works from
    // m_octave.
    const int previous = m_octave;
    m_octave = octave;
    const QList<QAbstractButton *> buttons = ui->buttonGroup->buttons();
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setStyleSheet(i == octave ? s_selectedStyle : s_normalStyle);
    setDrumUnitWidget();
    const DrumAssignKeyUndoBufferItem item(ui->buttonGroup, previous, octave);
    appendToUndoBuffer(&item);
}

void DrumEditorWidgetForPublish::setDrumUnitWidget()
{
    // Unit 4 in octave 3 gets key 40. Octave 10 would cover 120 to 131, so units 0 to 7 show keys
    // 120 to 127 and the last four stay hidden.
    for (int i = 0; i < m_units.size(); ++i) {
        DrumEditorUnitWidgetForPublish *unit = m_units.at(i);
        unit->hide();
        const int key = i + UnitCount * m_octave;
        if (key < KeyCount) {
            unit->changeInstBlock(key);
            unit->show();
        }
    }
}

void DrumEditorWidgetForPublish::assignToneEditorWidget(ToneEditorWidgetForPublish *tone)
{
    if (!tone)
        return;
    // The tone page's common base goes into this page's own host widget, while the DSP host is
    // given no widget and is resized to its minimum hint.
    replaceHostLayout(ui->toneBase, tone->commonBase());
    replaceHostLayout(ui->dspEditorWidgetForPublish, nullptr);
    ui->dspEditorWidgetForPublish->resize(ui->dspEditorWidgetForPublish->minimumSizeHint());
    tone->setDummyTabWidgetId();
}

void DrumEditorWidgetForPublish::setupForPublish() { EditorWidgetBase::setupForPublish(); }

void DrumEditorWidgetForPublish::createScrollAreaLayout()
{
    setWidgetSizeMinimumHeight(ui->mainWidget);
}

void DrumEditorWidgetForPublish::changeAllPitchEnvelopeWidgetSize()
{
    // The height is set once, after the loop, so that it follows the change of the last unit as
    // well.
    for (DrumEditorUnitWidgetForPublish *u : m_units)
        u->execPitchEnvelopeWidgetSizeChange();
    createScrollAreaLayout();
}

void DrumEditorWidgetForPublish::changeAllFilterEnvelopeWidgetSize()
{
    for (DrumEditorUnitWidgetForPublish *u : m_units)
        u->execFilterEnvelopeWidgetSizeChange();
    createScrollAreaLayout();
}

void DrumEditorWidgetForPublish::changeAllAmpEnvelopeWidgetSize()
{
    for (DrumEditorUnitWidgetForPublish *u : m_units)
        u->execAmpEnvelopeWidgetSizeChange();
    createScrollAreaLayout();
}

void DrumEditorWidgetForPublish::setDetachedWindowVisibles(bool visible)
{
    ui->tabWidget->setDetachedWindowVisibles(visible);
    EditorWidgetBase::setDetachedWindowVisibles(visible);
}

void DrumEditorWidgetForPublish::resetWidgetTabPosition() { ui->tabWidget->setCurrentIndex(0); }

} // namespace nuv::velk::gui
