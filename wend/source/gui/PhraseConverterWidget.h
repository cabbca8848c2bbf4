#pragma once

#include "CommandResults.h"
#include "LocalTreeView.h"

#include <QVariant>
#include <QWidget>

namespace Ui {
class PhraseConverterWidget;
}

namespace nuv::lodge::etc {
struct PhraseConverterParameter;
}

namespace nuv::lodge::gui {

// The MIDI files of the main data folder.
class MidiFileTreeView : public PcTreeView
{
    Q_OBJECT

public:
    explicit MidiFileTreeView(QWidget *parent = nullptr);
    using PcTreeView::reload;

    QPixmap getDragPixmap(QList<QModelIndex> indexes) override;

Q_SIGNALS:
    void reloaded();

public Q_SLOTS:
    // Tells reloaded() once the list shows the folder's answer.
    void reload() override;
    void reloadAlone();

private:
    void list(std::function<void()> filled);
};

// The phrase files of the main data folder; every MIDI file dropped on it becomes one
// queued conversion with the settings of the moment of the drop.
class PhraseFileTreeView : public PcTreeView
{
    Q_OBJECT

public:
    explicit PhraseFileTreeView(QWidget *parent = nullptr);
    using PcTreeView::reload;

    void dropEventProc(QModelIndex index, const QMimeData *mimeData) override;
    static void loadPhraseConverterParameterFromSetting(etc::PhraseConverterParameter *parameter);

Q_SIGNALS:
    void notifyError(nuv::lodge::comm::CommandErrorCode::T code, QString fileName);
    void reloaded();

public Q_SLOTS:
    // Tells reloaded() once the list shows the folder's answer.
    void reload() override;
    void reloadAlone();

private Q_SLOTS:
    void onStartPhraseConvert(QVariant v);
    void onFinishPhraseConvert(QVariant v);

private:
    void list(std::function<void()> filled);
};

// The main window's phrase converter page.
class PhraseConverterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PhraseConverterWidget(QWidget *parent = nullptr);
    ~PhraseConverterWidget() override;

    PhraseFileTreeView *phraseTreeView() const;
    Ui::PhraseConverterWidget *form() const { return ui; }

public Q_SLOTS:
    void reload();
    void enableSettingPanel();
    void disableSettingPanel();

Q_SIGNALS:
    void reloaded();
    void commandStarted(QVariant);
    void commandProgress(int, int);
    void commandFinished(QVariant);
    void newCommandRegistered();
    void notifyError(nuv::lodge::comm::CommandErrorCode::T code, QString fileName);

private Q_SLOTS:
    void enableMidiTreeView();
    void disableMidiTreeView();

private:
    Ui::PhraseConverterWidget *ui;
};

} // namespace nuv::lodge::gui
