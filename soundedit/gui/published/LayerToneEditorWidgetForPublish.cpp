/*
 * Adapts the general layer-tone page for publishing, mostly by running the base behaviour and then
 * replacing parts of it. Pieces of two other pages are shown inside this one: the tone page lends
 * its common base and portamento widgets, and the spec page lends its switch. Once the spec page
 * is assigned, the override state is read from and written to that switch instead of the page's
 * own. Oscillator units are created here in their publish form and laid out side by side.
 */
#include "LayerToneEditorWidgetForPublish.h"

#include "DetachableTabWidget.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "LayerToneOscUnitWidget.h"
#include "LayerToneSpecEditorWidget.h"
#include "PartsSyncButton.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_LayerToneEditorWidget.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using data::PsItemStringTable;

namespace {
constexpr unsigned int OscSplitNumber = 1;
constexpr int SplitNumberCount = 5260;
} // namespace

LayerToneEditorWidgetForPublish::LayerToneEditorWidgetForPublish(QWidget *parent)
    : LayerToneEditorWidget(parent)
{ }

LayerToneEditorWidgetForPublish::~LayerToneEditorWidgetForPublish() = default;

void LayerToneEditorWidgetForPublish::initialize()
{
    Ui_LayerToneEditorWidget *ui = form();
    ui->lfoVibAfterDepthWidget->hide();
    ui->lfoFilterAfterDepthWidget->hide();
    ui->lfoAmpAfterDepthWidget->hide();

    LayerToneEditorWidget::initialize();

    // The ID property uses the number counted from 0 and the window titles count from 1: container
    // 0 gives "LayerToneEdit0" but "LayerTone Z1 Tab" for its first tab.
    const int number = psData() ? psData()->psNumber() : 0;
    ui->tabWidget->setProperty("ID", QStringLiteral("LayerToneEdit%1").arg(number));
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        ui->tabWidget->setDetachedWindowTitle(
                ui->tabWidget->getWidget(i),
                QStringLiteral("LayerTone Z%1%2Tab")
                        .arg(number + 1)
                        .arg(i == 0 ? QStringLiteral(" ") : ui->tabWidget->tabText(i)));
}

void LayerToneEditorWidgetForPublish::reloadListItems_Substance()
{
    LayerToneEditorWidget::reloadListItems_Substance();
    QStringList names;
    QList<unsigned int> values;
    names.reserve(SplitNumberCount);
    values.reserve(SplitNumberCount);
    // Name and value are the same number, from 0 to 5259, and both lists must stay equally long
    // and in the same order. Assigning them after the base call lets these plain numbers stand in
    // the shared table.
    for (int i = 0; i < SplitNumberCount; ++i) {
        names << QString::number(i);
        values << unsigned(i);
    }
    PsItemStringTable::s_instance.assign({PS::LAYERTONE, OscSplitNumber}, names, values);
}

bool LayerToneEditorWidgetForPublish::isCheckOverride()
{
    // Reader and setter must choose by the same test on m_spec; otherwise a value set through one
    // switch would be read back from the other.
    return m_spec ? m_spec->initByWaveSwitch()->isOn() : LayerToneEditorWidget::isCheckOverride();
}

void LayerToneEditorWidgetForPublish::setCheckOverride(bool on)
{
    if (m_spec)
        m_spec->initByWaveSwitch()->setOnOff(on);
    else
        LayerToneEditorWidget::setCheckOverride(on);
}

LayerToneOscUnitWidget *LayerToneEditorWidgetForPublish::createOscUnitWidget(int index)
{
    return new LayerToneOscUnitWidgetForPublish(index, this);
}

QLayout *LayerToneEditorWidgetForPublish::createOscWidgetLayout(QWidget *parent)
{
    // Passing the parent to the constructor installs the layout on it, so no setLayout() call is
    // needed.
    return new QHBoxLayout(parent);
}

// The index is ignored, so units stand from left to right in the order of the calls. Without a
// layout the unit is left unplaced.
void LayerToneEditorWidgetForPublish::addOscWidgetToLayout(QLayout *layout, QWidget *unit, int)
{
    if (layout)
        layout->addWidget(unit);
}

void LayerToneEditorWidgetForPublish::assignLayerToneSpecEditorWidget(LayerToneSpecEditorWidget *spec)
{
    if (!spec)
        return;
    Ui_LayerToneEditorWidget *ui = form();
    if (QLayout *layout = ui->initByWaveBase->layout())
        layout->addWidget(spec->initByWaveSwitch());
    // The page's own override control is hidden because, from the next line on, isCheckOverride()
    // and setCheckOverride() no longer consult it.
    ui->overrideFromSplit->hide();
    m_spec = spec;
}

void LayerToneEditorWidgetForPublish::assignToneEditorWidget(ToneEditorWidgetForPublish *tone)
{
    if (!tone)
        return;
    Ui_LayerToneEditorWidget *ui = form();
    replaceHostLayout(ui->toneBase, tone->commonBase());
    // The tone base is adjusted for layer tones before its host is resized, so that the minimum
    // size hint is read with that setup in place.
    tone->toneBaseSetupForLayerTone();
    ui->toneBase->resize(ui->toneBase->minimumSizeHint());
    replaceHostLayout(ui->dspEditorWidgetForPublish, nullptr);
    ui->dspEditorWidgetForPublish->resize(ui->dspEditorWidgetForPublish->minimumSizeHint());
    replaceHostLayout(ui->portamentoWidget, tone->portamentoWidget());
    ui->portamentoWidget->resize(ui->portamentoWidget->minimumSizeHint());
    tone->setDummyTabWidgetId();
}

void LayerToneEditorWidgetForPublish::setDetachedWindowVisibles(bool visible)
{
    form()->tabWidget->setDetachedWindowVisibles(visible);
    EditorWidgetBase::setDetachedWindowVisibles(visible);
}

void LayerToneEditorWidgetForPublish::setAllSyncButtonState(bool on)
{
    for (PartsSyncButton *button : qAsConst(m_syncButtons))
        button->setOnOff(on);
}

} // namespace nuv::velk::gui
