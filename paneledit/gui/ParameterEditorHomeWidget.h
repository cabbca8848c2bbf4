#pragma once

#include <QWidget>

class Ui_ParameterEditorHomeWidget;

namespace nuv::rula::gui {

// The stage-setting overview of a fuller panel editor: four zone rows and buttons that
// ask for the editor tab of a kind of data.
class ParameterEditorHomeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ParameterEditorHomeWidget(QWidget *parent = nullptr);
    ~ParameterEditorHomeWidget() override;

    virtual void initialize();

    Ui_ParameterEditorHomeWidget *ui;

Q_SIGNALS:
    void emitEditorTab(uint num);

private Q_SLOTS:
    void on_mixerButton_clicked();
    void on_settingButton_clicked();
    void on_zoneEditButton_clicked();
    void on_systemEffectButton_clicked();
    void on_masterEffectButton_clicked();
};

} // namespace nuv::rula::gui
