/*
 * Hosts the tone tab and acts as the meeting point between the tabs, the main window and the
 * containers. initialize() builds each tone tab's page, widget and container, and only then sets
 * m_initialized, which lets the tabs send edit flags. A container change arrives at
 * broadcastPsDataChanged() and goes out to every tab. Start-up and connection events enter through
 * slots and leave as signals that the tone builder listens to.
 */
#include "ParameterEditorRootWidget.h"

#include "AreaSwitchInfo.h"
#include "EditorPartsLineEdit.h"
#include "ParameterEditorPage.h"
#include "ParameterEditorWidget.h"
#include "PsDataContainer.h"
#include "ToneEditorWidgetForPublish.h"
#include "UndoBuffer.h"
#include "ui_ParameterEditorRootWidget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>

namespace nuv::rula::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::gui::EditorWidgetBase;
using nuv::velk::gui::ToneEditorWidgetForPublish;
using nuv::velk::gui::UndoBuffer;

ParameterEditorRootWidget::ParameterEditorRootWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ParameterEditorRootWidget)
{
    ui->setupUi(this);
    m_allTabs << ui->tabTone1;
    m_toneTabs << ui->tabTone1;
    for (ParameterEditorWidget *tab : qAsConst(m_allTabs)) {
        connect(tab, &ParameterEditorWidget::keyboardCurrentAreaChanged, this,
                &ParameterEditorRootWidget::propagateKeyboardCurrentAreaChanging);
        // Needed before initialize(): setupEditorWidget() connects a container to the broadcast
        // only when the tab already knows its root widget.
        tab->m_rootWidget = this;
    }
}

ParameterEditorRootWidget::~ParameterEditorRootWidget()
{
    delete ui;
}

void ParameterEditorRootWidget::initialize()
{
    UndoBuffer::lockGlobal();
    Q_EMIT signalInitializeProgress(0.0);
    Q_EMIT signalInitializeProgress(0.1);
    Q_EMIT signalInitializeProgress(0.3);
    for (int i = 0; i < m_toneTabs.size(); ++i) {
        // Tab i reports 0.3 + 0.15 * i, so the first gives 0.3 and a second would give 0.45. With
        // more than five tabs the value would pass the 0.9 that follows.
        Q_EMIT signalInitializeProgress(0.3 + 0.15 * i);
        initializeTabToneBase(m_toneTabs.at(i), uint(i));
    }
    Q_EMIT signalInitializeProgress(0.9);
    Q_EMIT signalInitializeProgress(1.0);
    // Until this is set, sendEditFlagSysex() returns early, so changes made while the tabs are
    // built send no edit flag to the keyboard.
    m_initialized = true;
    UndoBuffer::unlockGlobal();
}

void ParameterEditorRootWidget::initializeTabToneBase(ParameterEditorWidget *tab, uint area)
{
    // Built in its final place, with no sheet above it: the page's rules are handed to the
    // tone builder, which sets them on its controls when they are first shown. A sheet on
    // this widget would style the whole hidden form at start-up.
    auto *page = new ParameterEditorPage(tab->pages());
    auto *toneBuilder = new ToneEditorWidgetForPublish(
            page, ParameterEditorWidget::editorStyleSheet(),
            property("pageStyleSheet").toString());
    const QList<EditorWidgetBase *> widgets{toneBuilder};
    QList<ParameterEditorPage *> pages;
    QList<PS::Category> categories;
    for (EditorWidgetBase *widget : widgets) {
        tab->setupEditorWidget(widget, area);
        widget->setupForPublish();
        auto *layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        auto *info = new nuv::lodge::data::ToneAreaSwitchInfo(page);
        info->m_category = widget->category();
        info->m_part = int(area);
        page->setPsIndividualInfo(widget->category(), info);
        page->m_editorWidgets << widget;
        PsDataContainer *container = widget->psData();
        container->setPsRelationship(container->memType(), int(area));
        // The field is hidden but still read: checkDataChangedAndShowError() compares its text
        // with the name of the data in the keyboard.
        page->m_nameLineEdit = toneBuilder->nameLineEdit();
        if (page->m_nameLineEdit)
            page->m_nameLineEdit->hide();
        pages << page;
        categories << widget->category();
    }
    tab->m_toneArea = area;
    // Comes after the widgets are set up, because this call connects the containers' change
    // signals to the edited mark; changes made during setup therefore do not count as edits.
    tab->initialize(pages, categories);
    connect(this, &ParameterEditorRootWidget::appInitializeFinished, toneBuilder,
            &ToneEditorWidgetForPublish::onAppInitializeFinished);
    connect(this, &ParameterEditorRootWidget::midiDeviceConnectionSucceeded, toneBuilder,
            &ToneEditorWidgetForPublish::onSuccessMidiDeviceConnection);
    connect(this, &ParameterEditorRootWidget::midiDeviceConnectionFailed, toneBuilder,
            &ToneEditorWidgetForPublish::onFailMidiDeviceConnection);
}

void ParameterEditorRootWidget::broadcastPsDataChanged(PsDataContainer *container, QString key)
{
    UndoBuffer::lockGlobal();
    // A delivery may change another container and broadcast again: iterate a copy.
    const QList<ParameterEditorWidget *> tabs = m_allTabs;
    for (ParameterEditorWidget *tab : tabs)
        tab->deliveryPsDataChangedToEditorWidgets(container, key);
    UndoBuffer::unlockGlobal();
}

void ParameterEditorRootWidget::propagateKeyboardCurrentAreaChanging(PS::Category category,
                                                                     PS::MemType, int)
{
    // Only a new stage setting can put other tones under the tone tabs, so a change of any other
    // category needs no re-read here.
    if (category != PS::PATCH)
        return;
    const QList<ParameterEditorWidget *> tabs = m_toneTabs;
    for (ParameterEditorWidget *tab : tabs)
        tab->reloadKeyboardToPc();
}

void ParameterEditorRootWidget::setDetachedWindowVisibles(bool b)
{
    ui->tabTone1->setDetachedWindowVisibles(b);
}

void ParameterEditorRootWidget::onAppInitializeFinished()
{
    Q_EMIT appInitializeFinished();
}

void ParameterEditorRootWidget::onSuccessMidiDeviceConnection()
{
    Q_EMIT midiDeviceConnectionSucceeded();
}

void ParameterEditorRootWidget::onFailMidiDeviceConnection()
{
    Q_EMIT midiDeviceConnectionFailed();
}

} // namespace nuv::rula::gui
