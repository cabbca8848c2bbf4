#pragma once

#include "EditorWidgetBase.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace nuv::velk::gui {

class EditorPartsCheckBox;
class SimpleFader;

// A layer of a piano-style set: its enable, a current key chosen by list or fader, and the
// velocity splits of that key, which can be copied onto another key or a range of keys.
// The layer's own form supplies the widgets; the subclass places its split units and
// points them at the current key.
class KeySplitLayerWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    void setKeyNum(unsigned int key);
    // Pastes every split copied from the current key onto the key {layer, key}.
    void execPasteKey(Block block);
    void displayCpKeyErrMsg();
    unsigned int currentKey() const { return m_currentKey; }

public Q_SLOTS:
    void syncGroupBoxEnabled(int checkBoxState);
    void on_copyButton_clicked();
    void on_pasteButton_clicked();
    void on_pasteRegionButton_clicked();
    void setCurrentKeySelectFader(QString keynum);
    void setCurrentKeySelectComboBox(int index);
    void setCopyRegionHighKey(int keyNum);
    void setCopyRegionLowKey(int keyNum);

protected:
    struct Panel
    {
        EditorPartsCheckBox *layerEnable;
        QGroupBox *layerGroupBox;
        QComboBox *keySelectComboBox;
        SimpleFader *keySelectFader;
        QComboBox *regionLowKeySelectComboBox;
        QComboBox *regionHighKeySelectComboBox;
        QLabel *cpPreResourceLabel;
        QLabel *cpResourceLabel;
        QLabel *cpPreDestLabel;
        QLabel *cpDestLabel;
        QLabel *errMsgLabel;
    };

    // Copies go under "Split<n>" with the split parameters' key prefix.
    KeySplitLayerWidget(int layer, int splitCount, const char *splitPrefix, QWidget *parent);

    // Once the form is set up: wires the key choice and fills the key lists.
    void setupPanel(const Panel &panel);
    // The copy and paste notes stay hidden until the first copy.
    void hideCopyNotes();
    // The split units now edit this key.
    virtual void showKey(unsigned int key) = 0;

    int m_layer;
    unsigned int m_currentKey = 0;

private:
    // The label's own flag, not its on-screen visibility: a page that is not shown has
    // still copied.
    bool hasCopied() const;

    Panel m_panel {};
    int m_splitCount;
    const char *m_splitPrefix;
};

} // namespace nuv::velk::gui
