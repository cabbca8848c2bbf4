#pragma once

#include "PsTypes.h"
#include "ZarnFile.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

class Ui_ParameterEditorRootWidget;

namespace nuv::velk::data {
class PsDataContainer;
}
namespace nuv::velk::gui {
class EditorWidgetBase;
}

namespace nuv::rula::gui {

class ParameterEditorWidget;

// The parameter-edit page of the main window: one tone tab hosting the tone builder.
// It builds the tab once (initialize()), relays the main window's start-up and
// connection events, and hands every container change to every tab.
class ParameterEditorRootWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ParameterEditorRootWidget(QWidget *parent = nullptr);
    ~ParameterEditorRootWidget() override;

    // Once, after signalInitializeProgress() is connected; returns with the tone builder
    // built.
    void initialize();
    void initializeTabToneBase(ParameterEditorWidget *tab, uint area);
    // Reserved for patch, spec and mixer tabs, which this page does not have.
    void initializeTabPatch() { }
    void initializeTabSpec() { }
    void initializeTabMixer() { }

    QList<ParameterEditorWidget *> getAllToneTabs() const { return m_toneTabs; }
    bool isInitialized() const { return m_initialized; }
    Ui_ParameterEditorRootWidget *form() const { return ui; }

    // Data files; none of them uses the page's state.
    static QSharedPointer<nuv::lodge::file::ZarnFile>
    getLoadedZarnfFile(nuv::lodge::sysex::PS::Category category, const QByteArray &bytes);
    static void assignZarnFileToPsData(nuv::velk::data::PsDataContainer *container,
                                       nuv::lodge::file::ZarnFile *file);
    static void initializeByZarnFile(nuv::velk::gui::EditorWidgetBase *widget,
                                     nuv::lodge::file::ZarnFile *file);

Q_SIGNALS:
    // Declared for the tabs of a fuller editor; nothing emits them here.
    void part1ToneAreaChanged(int area);
    void lineSelectStateChanged_PatchToTone(bool);
    void dspAreaChanged(int area);
    void dspPsDataChanged(nuv::velk::data::PsDataContainer *, QString);
    void tonePsDataChanged(nuv::velk::data::PsDataContainer *, QString);
    void toneDspLineSelectChanged(bool b);
    void mixerPart1234Changed(uint part, uint psId, QString value);
    void zonePart1234Changed(uint part, uint psId, QString value);
    void pcCurrentAreaChanged(nuv::lodge::sysex::PS::Category, nuv::lodge::sysex::PS::MemType,
                              int area);

    void appInitializeFinished();
    void midiDeviceConnectionSucceeded();
    void midiDeviceConnectionFailed();
    void signalInitializeProgress(double);

public Q_SLOTS:
    void propagateKeyboardCurrentAreaChanging(nuv::lodge::sysex::PS::Category category,
                                              nuv::lodge::sysex::PS::MemType memType, int area);
    void setDetachedWindowVisibles(bool b);
    void broadcastPsDataChanged(nuv::velk::data::PsDataContainer *container, QString key);
    void onAppInitializeFinished();
    void onSuccessMidiDeviceConnection();
    void onFailMidiDeviceConnection();

private:
    Ui_ParameterEditorRootWidget *ui;
    QList<ParameterEditorWidget *> m_allTabs;
    QList<ParameterEditorWidget *> m_toneTabs;
    bool m_initialized = false;
};

} // namespace nuv::rula::gui
