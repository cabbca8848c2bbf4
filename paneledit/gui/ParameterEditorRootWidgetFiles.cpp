/*
 * Passes the page's three static data-file calls on to ParameterEditorData unchanged, so callers
 * can reach them through the page class without a page object. The pointer from
 * getLoadedZarnfFile() can be null and has to be tested before the file is used.
 */
#include "ParameterEditorRootWidget.h"

#include "ParameterEditorData.h"

namespace nuv::rula::gui {

QSharedPointer<nuv::lodge::file::ZarnFile>
ParameterEditorRootWidget::getLoadedZarnfFile(nuv::lodge::sysex::PS::Category category,
                                              const QByteArray &bytes)
{
    return ParameterEditorData::loadedZarnFile(category, bytes);
}

void ParameterEditorRootWidget::assignZarnFileToPsData(nuv::velk::data::PsDataContainer *container,
                                                       nuv::lodge::file::ZarnFile *file)
{
    ParameterEditorData::assignZarnFileToPsData(container, file);
}

void ParameterEditorRootWidget::initializeByZarnFile(nuv::velk::gui::EditorWidgetBase *widget,
                                                     nuv::lodge::file::ZarnFile *file)
{
    ParameterEditorData::initializeByZarnFile(widget, file);
}

} // namespace nuv::rula::gui
