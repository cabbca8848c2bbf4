/*
 * Binds one switch to spec parameter 58 and leaves the other spec parameters out of the page. The
 * switch is created in the constructor, so another page can take it before initialize() ties it to
 * its parameter. Values also arrive through setPsDataByLink(), which puts them straight on the
 * switch.
 */
#include "LayerToneSpecEditorWidget.h"

#include "EditorPartsIlluminatedSwitchButton.h"
#include "KeySetOnce.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using data::PsDataContainer;

namespace {
constexpr unsigned int InitByWave = 58;
} // namespace

LayerToneSpecEditorWidget::LayerToneSpecEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_switch(new EditorPartsIlluminatedSwitchButton(this))
{
    m_switch->setFixedSize(40, 15);
}

LayerToneSpecEditorWidget::~LayerToneSpecEditorWidget() = default;

PS::Category LayerToneSpecEditorWidget::category() const { return PS::SPEC; }

void LayerToneSpecEditorWidget::initialize() { setupParts(m_switch, InitByWave, {}, 0); }

QSet<QString> LayerToneSpecEditorWidget::uselessKeys()
{
    // The key is formed without a container, so the set can be asked for before binding.
    static KeySetOnce keys;
    return keys.get([this] {
        QStringList all = data::PsAllParameterHandler::makeAllKeyList(category());
        // Starts from the full key list and takes out the one key this page edits, so what remains
        // is what it can do without.
        all.removeAll(PsDataContainer::getKey(category(), InitByWave, {}, 0));
        return QSet<QString>(all.begin(), all.end());
    });
}

void LayerToneSpecEditorWidget::setPsDataByLink(PsDataContainer *source, const QString &key)
{
    // A linked change is ignored unless it comes from a spec container and concerns parameter 58;
    // a null source is ignored as well.
    if (!source || source->category() != PS::SPEC || source->extractPsIdFromKey(key) != InitByWave)
        return;
    m_switch->setValueFromString(source->getData(key));
}

} // namespace nuv::velk::gui
