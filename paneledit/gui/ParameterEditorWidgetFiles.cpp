#include "ParameterEditorWidget.h"

#include "EditorWidgetBase.h"
#include "ParameterEditorPage.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"

namespace nuv::rula::gui {

QList<nuv::lodge::file::ZarnFileBody>
ParameterEditorWidget::getZarnfFileBodies(ParameterEditorPage *page)
{
    QList<ZarnFileBody> bodies;
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
        ZarnFileBody body;
        body.category = w->category();
        body.data = velk::data::PsAllParameterHandler::psDataToBinary(w->psData());
        bodies << body;
    }
    return bodies;
}

void ParameterEditorWidget::convertByDataVersion(ParameterEditorPage *)
{ }

} // namespace nuv::rula::gui
