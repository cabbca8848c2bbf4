/*
 * Edits whichever drum key the page currently aims it at. The page builds twelve of these units,
 * passing each its position and the page itself, and calls changeInstBlock() again whenever
 * another octave is chosen, so a unit is reused for many keys. Folding of the envelope sections
 * also runs through the page, which calls the matching exec method on each unit in turn.
 */
#pragma once

#include "EditorWidgetBase.h"

#include <QStringList>

class Ui_DrumEditorUnitWidgetForPublish;

namespace nuv::velk::gui {

class DrumEditorWidgetForPublish;
class EditorPartsDial2;
class PartsSyncButton;

// One drum key of the published drum page; every control's first block element is the key.
class DrumEditorUnitWidgetForPublish : public EditorWidgetBase
{
    Q_OBJECT
public:
    DrumEditorUnitWidgetForPublish(int index, DrumEditorWidgetForPublish *page);
    ~DrumEditorUnitWidgetForPublish() override;

    int getEnvelopeData(int step, unsigned int envelope, bool level) override;
    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    virtual void reloadListItems_Inst();

    // The page passes the unit's position plus 12 times the octave, and only when the result is
    // below 128; it keeps the unit hidden during the call.
    void changeInstBlock(int key);
    void execPitchEnvelopeWidgetSizeChange();
    void execFilterEnvelopeWidgetSizeChange();
    void execAmpEnvelopeWidgetSizeChange();

    // Pitch attack dial (-64..63) to stored rate (0..1023) and back.
    static int pitchAttackToPs(int dial);
    static int pitchAttackFromPs(int ps);
    // Instrument names of a DrumInsts.txt file: the third tab-separated field of each line.
    static QStringList parseInstrumentNames(QIODevice *device);

    int currentKey() const { return m_key; }
    PartsSyncButton *syncButton() const { return m_syncButton; }
    Ui_DrumEditorUnitWidgetForPublish *form() const { return ui; }

public Q_SLOTS:
    void on_pitchEnvelopeButton_clicked();
    void on_filterEnvelopeButton_clicked();
    void on_ampEnvelopeButton_clicked();

private:
    void setupPartsDoubleRange(EditorPartsDial2 *dial, unsigned int id,
                               QVector<unsigned short> block);
    void foldSection(QWidget *section, int height, QWidget *button, QWidget *group, QWidget *box);
    void chooseInstrument(QWidget *parts, const QString &value);
    int storedHalf(EditorPartsMixin *parts);

    DrumEditorWidgetForPublish *m_page;
    Ui_DrumEditorUnitWidgetForPublish *ui;
    // Position in the page's row, 0 to 11 as the page creates the units; the page adds 12 per
    // octave to it to get the key.
    int m_index;
    int m_key;
    QStringList m_noteNames;
    QList<EditorPartsDial2 *> m_doubleRange;
    PartsSyncButton *m_syncButton = nullptr;
};

} // namespace nuv::velk::gui
