/*
 * Shows two dials, master volume and master pan, and reports the category's remaining keys as
 * useless. Both parameters are addressed with an empty block, in initialize() as in uselessKeys(),
 * so a control added to one belongs in the other too.
 */
#include "SpecPatchEditorWidget.h"

#include "EditorPartsDial.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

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
    static std::atomic<bool> built {false};
    static QSet<QString> keys;
    // Pairs with the release store below: a thread that sees true also sees the finished set,
    // which is not written again, and can copy it without the lock.
    if (built.load(std::memory_order_acquire))
        return keys;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // Another thread may have built the set while this one waited for the mutex.
    if (built.load(std::memory_order_relaxed))
        return keys;
    QStringList all = data::PsAllParameterHandler::makeAllKeyList(category());
    all.removeAll(data::PsDataContainer::getKey(category(), MasterVolume, {}, 0));
    all.removeAll(data::PsDataContainer::getKey(category(), MasterPan, {}, 0));
    keys = QSet<QString>(all.begin(), all.end());
    built.store(true, std::memory_order_release);
    return keys;
}

} // namespace nuv::velk::gui
