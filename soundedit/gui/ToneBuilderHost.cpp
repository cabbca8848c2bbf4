/*
 * Builds a tone builder page, gives it a container made for its own category, and places it in the
 * hosting page. The container is attached and related to the tone area before the lists are loaded
 * and the controls are set up. Both the main window and the hosting page may be null; without a
 * hosting page nothing here gives the page a parent, and the caller has to take care of it.
 */
#include "ToneBuilderHost.h"

#include "EditorPartsLineEdit.h"
#include "PsDataContainer.h"
#include "ToneEditorWidgetForPublish.h"

#include <QLayout>
#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

ToneEditorWidgetForPublish *hostToneBuilder(QWidget *parameterEditPage, QObject *mainWindow,
                                            int toneArea)
{
    auto *page = new ToneEditorWidgetForPublish(nullptr);
    auto *container = new nuv::velk::data::PsDataContainer(page->category(), page);
    page->setPsData(container);
    container->setPsRelationship(PS::User, toneArea);
    page->reloadListItems();
    page->initialize();
    page->setWindowFlags(Qt::WindowFlags());
    container->unlock();
    page->setupForPublish();
    if (page->nameLineEdit())
        page->nameLineEdit()->hide();
    if (mainWindow) {
        // Signals are matched by name at run time, so a plain QObject is enough for the main
        // window.
        QObject::connect(mainWindow, SIGNAL(appInitializeFinished()), page,
                         SLOT(onAppInitializeFinished()));
        QObject::connect(mainWindow, SIGNAL(midiDeviceConnectionSucceeded()), page,
                         SLOT(onSuccessMidiDeviceConnection()));
        QObject::connect(mainWindow, SIGNAL(midiDeviceConnectionFailed()), page,
                         SLOT(onFailMidiDeviceConnection()));
    }
    if (parameterEditPage) {
        QLayout *layout = parameterEditPage->layout();
        if (!layout) {
            layout = new QVBoxLayout(parameterEditPage);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(page);
    }
    return page;
}

} // namespace nuv::velk::gui
