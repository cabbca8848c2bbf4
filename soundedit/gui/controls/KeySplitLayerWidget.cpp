/*
 * Runs the key choice and the copy and paste of splits for a layer whose widgets come from a
 * subclass's form. setupPanel() has to run before the slots are used, since they all work on the
 * stored panel. A key chosen by list or fader goes through setKeyNum() to the subclass's
 * showKey(). Copy stores the key's splits under per-split names, and paste reads the same names
 * and writes them to one key or a range.
 */
#include "KeySplitLayerWidget.h"

#include "EditorPartsCheckBox.h"
#include "PsDataConverter.h"
#include "SimpleFader.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace nuv::velk::gui {

namespace {

QString copyKey(int split)
{
    return QString("Split%1").arg(split);
}

} // namespace

// Keeps the prefix as a bare pointer, so the string must outlive the widget; a literal does.
KeySplitLayerWidget::KeySplitLayerWidget(int layer, int splitCount, const char *splitPrefix,
                                         QWidget *parent)
    : EditorWidgetBase(parent)
    , m_layer(layer)
    , m_splitCount(splitCount)
    , m_splitPrefix(splitPrefix)
{
}

void KeySplitLayerWidget::setupPanel(const Panel &panel)
{
    // Stored first, because the calls below already reach slots that read m_panel.
    m_panel = panel;
    connect(panel.layerEnable, SIGNAL(stateChanged(int)), this, SLOT(syncGroupBoxEnabled(int)));
    connect(panel.keySelectComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setCurrentKeySelectComboBox(int)));
    connect(panel.keySelectFader, SIGNAL(valueChanged(QString)), this,
            SLOT(setCurrentKeySelectFader(QString)));
    connect(panel.regionHighKeySelectComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setCopyRegionHighKey(int)));
    connect(panel.regionLowKeySelectComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setCopyRegionLowKey(int)));
    syncGroupBoxEnabled(panel.layerEnable->checkState());

    const QStringList names = data::MidiNoteName::get();
    panel.keySelectFader->setMinMax(0, unsigned(names.size() - 1));
    // Filling an empty list makes index 0 current, which runs through
    // setCurrentKeySelectComboBox() to showKey(0). The subclass must therefore cope with showKey()
    // before its split units exist, and the fader needs its range by now.
    panel.keySelectComboBox->addItems(names);
    panel.regionHighKeySelectComboBox->addItems(names);
    panel.regionLowKeySelectComboBox->addItems(names);
}

// Needed before the first paste: hasCopied() reads the resource label's hidden flag, and a label
// left unhidden would count as a finished copy.
void KeySplitLayerWidget::hideCopyNotes()
{
    m_panel.cpPreDestLabel->hide();
    m_panel.cpDestLabel->hide();
    m_panel.cpPreResourceLabel->hide();
    m_panel.cpResourceLabel->hide();
    m_panel.errMsgLabel->hide();
}

void KeySplitLayerWidget::syncGroupBoxEnabled(int checkBoxState)
{
    if (checkBoxState == Qt::Unchecked)
        m_panel.layerGroupBox->setEnabled(false);
    else if (checkBoxState == Qt::Checked)
        m_panel.layerGroupBox->setEnabled(true);
}

void KeySplitLayerWidget::setCurrentKeySelectFader(QString keynum)
{
    const int key = keynum.toInt();
    // Setting the index that is already current sends no signal, which ends the mutual updates
    // between list and fader.
    m_panel.keySelectComboBox->setCurrentIndex(key);
    setKeyNum(unsigned(key));
}

void KeySplitLayerWidget::setCurrentKeySelectComboBox(int index)
{
    if (index < 0)
        return;
    m_panel.keySelectFader->setValue(unsigned(index));
    setKeyNum(unsigned(index));
}

void KeySplitLayerWidget::setKeyNum(unsigned int key)
{
    m_currentKey = key;
    showKey(key);
}

// The end being changed gives way: with low at 50, choosing 45 as high sets high back to 50.
// Choosing equal ends is allowed and gives a range of one key.
void KeySplitLayerWidget::setCopyRegionHighKey(int keyNum)
{
    if (m_panel.regionLowKeySelectComboBox->currentIndex() > keyNum)
        m_panel.regionHighKeySelectComboBox->setCurrentIndex(
                m_panel.regionLowKeySelectComboBox->currentIndex());
}

void KeySplitLayerWidget::setCopyRegionLowKey(int keyNum)
{
    if (m_panel.regionHighKeySelectComboBox->currentIndex() < keyNum)
        m_panel.regionLowKeySelectComboBox->setCurrentIndex(
                m_panel.regionHighKeySelectComboBox->currentIndex());
}

bool KeySplitLayerWidget::hasCopied() const
{
    return !m_panel.cpResourceLabel->isHidden();
}

void KeySplitLayerWidget::on_copyButton_clicked()
{
    m_panel.cpPreResourceLabel->show();
    m_panel.cpResourceLabel->show();
    m_panel.errMsgLabel->hide();
    m_panel.cpResourceLabel->setText(m_panel.keySelectComboBox->currentText());
    const auto key = static_cast<unsigned short>(m_panel.keySelectComboBox->currentIndex());
    // Reads the blocks {layer, key, 0} up to {layer, key, m_splitCount - 1}, each under its own
    // name.
    for (int split = 0; split < m_splitCount; ++split)
        copyFromSelectedBlock({static_cast<unsigned short>(m_layer), key,
                               static_cast<unsigned short>(split)},
                              m_splitPrefix, copyKey(split));
}

void KeySplitLayerWidget::on_pasteButton_clicked()
{
    if (!hasCopied()) {
        displayCpKeyErrMsg();
        return;
    }
    m_panel.cpDestLabel->setText(m_panel.keySelectComboBox->currentText());
    execPasteKey({static_cast<unsigned short>(m_layer),
                  static_cast<unsigned short>(m_panel.keySelectComboBox->currentIndex())});
    reload();
}

void KeySplitLayerWidget::on_pasteRegionButton_clicked()
{
    if (!hasCopied()) {
        displayCpKeyErrMsg();
        return;
    }
    const int low = m_panel.regionLowKeySelectComboBox->currentIndex();
    const int high = m_panel.regionHighKeySelectComboBox->currentIndex();
    m_panel.cpDestLabel->setText(m_panel.regionLowKeySelectComboBox->currentText() + " - "
                                 + m_panel.regionHighKeySelectComboBox->currentText());
    // The range includes both ends, and the controls are reloaded once after the last key rather
    // than per key.
    for (int key = low; key <= high; ++key)
        execPasteKey({static_cast<unsigned short>(m_layer), static_cast<unsigned short>(key)});
    reload();
}

void KeySplitLayerWidget::execPasteKey(Block block)
{
    m_panel.cpPreDestLabel->show();
    m_panel.cpDestLabel->show();
    for (int split = 0; split < m_splitCount; ++split) {
        // Starts again from {layer, key} each time, so that the target has exactly one split
        // index.
        Block target = block;
        target.append(static_cast<unsigned short>(split));
        pasteToSelectedBlock(target, copyKey(split));
    }
}

void KeySplitLayerWidget::displayCpKeyErrMsg()
{
    m_panel.errMsgLabel->show();
}

} // namespace nuv::velk::gui
