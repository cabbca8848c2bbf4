/*
 * Ties two dials to the master volume and pan parameters of the PATCH category and reports the
 * remaining keys of that category as unused by this page. The PatchId numbers link the two halves:
 * initialize() binds a dial by number, and uselessKeys() takes the key with the same number off
 * the full list.
 */
#include "SpecPatchEditorWidget.h"

#include "EditorPartsDial.h"
#include "KeySetOnce.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"

namespace nuv::velk::gui {

namespace {

enum PatchId : unsigned int {
    MasterVolume = 3,
    MasterPan = 4,
};

} // namespace

SpecPatchEditorWidget::SpecPatchEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_masterVolume(new EditorPartsDial2(this))
    , m_masterPan(new EditorPartsDial2(this))
{
    m_masterVolume->setObjectName(QStringLiteral("masterVolume"));
    m_masterPan->setObjectName(QStringLiteral("masterPan"));
}

SpecPatchEditorWidget::~SpecPatchEditorWidget() = default;

void SpecPatchEditorWidget::initialize()
{
    setupParts(m_masterVolume, MasterVolume, {}, 0);
    setupParts(m_masterPan, MasterPan, {}, 0);
}

QSet<QString> SpecPatchEditorWidget::uselessKeys()
{
    static KeySetOnce keys;
    return keys.get([this] {
        // Each parameter bound in initialize() needs its own removal here, or its key is still
        // reported as useless.
        QStringList all = data::PsAllParameterHandler::makeAllKeyList(category());
        all.removeAll(data::PsDataContainer::getKey(category(), MasterVolume, {}, 0));
        all.removeAll(data::PsDataContainer::getKey(category(), MasterPan, {}, 0));
        return QSet<QString>(all.begin(), all.end());
    });
}

} // namespace nuv::velk::gui
