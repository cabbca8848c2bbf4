/*
 * Edits the stretch tuning of a tone, which has one value per key. Choosing a key points the
 * Tuning control at that key's value and then repaints the strip, and an edit is written to the
 * container before the strip is drawn again.
 */
#include "ToneStretchTuneEditorWidget.h"

#include "PsDataContainer.h"
#include "SimpleFader.h"
#include "ui_AbstractStretchTuneEditorWidget.h"

namespace nuv::velk::gui {

ToneStretchTuneEditorWidget::ToneStretchTuneEditorWidget(QWidget *parent)
    : AbstractStretchTuneEditorWidget(parent)
{
    connect(ui->keyNumber, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setStretchTuneKeyNum(int)));
}

void ToneStretchTuneEditorWidget::initialize()
{
    setupParts(ui->Tuning, 0, {}, 0);
    AbstractStretchTuneEditorWidget::initialize();
}

void ToneStretchTuneEditorWidget::setStretchTuneKeyNum(int key)
{
    if (!takeKey(key))
        return;
    changeStretchTuneBlock();
    reloadWidget(ui->Tuning);
    repaintStrip();
}

void ToneStretchTuneEditorWidget::changeStretchTuneBlock()
{
    // PSINDEX has to change before reloadWidget() runs, or Tuning would go on showing and editing
    // the former key's value.
    ui->Tuning->setProperty("PSINDEX", m_keyNum);
}

int ToneStretchTuneEditorWidget::getStretchTuningfromKey(int key, int *values)
{
    values[0] = psData() ? psData()->getData(0, {}, unsigned(key)).toInt() : 512;
    return -1;
}

void ToneStretchTuneEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    if (psData())
        psData()->setData(getPsKeyFromParts(parts), value);
    repaintStrip();
}

} // namespace nuv::velk::gui
