#pragma once

#include "EditorWidgetBase.h"

#include <QList>
#include <QPoint>

class Ui_TableEditorWidget;

namespace nuv::velk::gui {

// The damper/velocity tables (128 values) shaped like the extended table. Sets 2 and 3
// are the MIDI velocity/volume tables: for them the page also drives the keyboard's MIDI
// test switch and volume offset and writes the table as a small script file.
class TableEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit TableEditorWidget(QWidget *parent = nullptr);
    ~TableEditorWidget() override;

    void initialize() override;
    void setPsData(nuv::velk::data::PsDataContainer *container) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;
    virtual unsigned int tablePsId() const { return 0; }
    virtual int tableElementCount() const { return 128; }

    void changeNodeEditNum();
    void setPsDataValueFromGraph(QList<QPoint> curve, QList<QPoint> nodes);
    // Graph rows of the typed first and last values.
    static int getTableFirstValue() { return sm_firstRow; }
    static int getTableLastValue() { return sm_lastRow; }
    static QString getOutputCSourceNum() { return sm_outputCSourceNum; }
    // Where "Out MIDI Arrange Data" writes for the current set; empty for a set that is
    // no MIDI table.
    QString midiArrangeFilePath() const;

    static constexpr unsigned int VolumeIndex = 6;

    Ui_TableEditorWidget *form() const { return ui; }

public Q_SLOTS:
    void reload() override;

private Q_SLOTS:
    void changeBlock(QString block);
    void changeNodeCount(QString count);
    void reloadGraph();
    void reloadGraph(nuv::lodge::sysex::PS::Category category, uint id);
    void on_clearButton_clicked();
    void on_straightButton_clicked();
    void on_executeButton_clicked();
    void on_setnodeButton_clicked();
    void on_outarrangeButton_clicked();
    void on_miditestenableCheckBox_toggled();
    void setTableFirstValue(QString text);
    void setTableLastValue(QString text);
    void settableValuetoGraph(int x, int y, int num);
    void changeNodeEditNum(QString number);
    void setOutputCSourceNum(QString code);
    void setMidiArrangeVol(QString value);

private:
    bool isMidiTable() const;

    Ui_TableEditorWidget *ui;
    static int sm_firstRow;
    static int sm_lastRow;
    static QString sm_outputCSourceNum;
};

} // namespace nuv::velk::gui
