#pragma once

#include "EditorWidgetBase.h"

#include <QList>
#include <QPoint>

class Ui_ExtTblEditorWidget;

namespace nuv::velk::gui {

// The extended table (256 values of 0..65535) shaped by a Bezier curve through a few
// nodes. The node layout is kept in the same set, under element indexes the keyboard's
// table lacks, so a reopened set shows its nodes again.
class ExtTblEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit ExtTblEditorWidget(QWidget *parent = nullptr);
    ~ExtTblEditorWidget() override;

    void initialize() override;
    void setPsData(nuv::velk::data::PsDataContainer *container) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;
    virtual unsigned int tablePsId() const { return 0; }
    virtual int tableElementCount() const { return 256; }

    void changeNodeEditNum();
    void setPsDataValueFromGraph(QList<QPoint> curve, QList<QPoint> nodes);
    static int getExtTblFirstValue() { return sm_firstValue; }
    static int getExtTblLastValue() { return sm_lastValue; }
    // The keyboard-model code the C-source output is named with; "---" for none.
    static QString getOutputCSourceNum() { return sm_outputCSourceNum; }

    Ui_ExtTblEditorWidget *form() const { return ui; }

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
    void setExtTblFirstValue(QString text);
    void setExtTblLastValue(QString text);
    void setExtTblValuetoGraph(int x, int y, int num);
    void changeNodeEditNum(QString number);
    void setOutputCSourceNum(QString code);

private:
    Ui_ExtTblEditorWidget *ui;
    static int sm_firstValue;
    static int sm_lastValue;
    static QString sm_outputCSourceNum;
};

} // namespace nuv::velk::gui
