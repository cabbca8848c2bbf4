/*
 * Narrows the general patch page for publishing. The tone list becomes plain numbers, a reload is
 * followed by writing "1" to parameter 254, and keys of embedded tone, drum and layer-tone data
 * are reported as useless. That key set is built once, on first request, and shared by all
 * instances.
 */
#include "PatchEditorWidgetForPublish.h"

#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"

#include <QMutex>
#include <QRegularExpression>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsItemStringTable;

namespace {

constexpr unsigned int PartToneNumber = 228;
constexpr unsigned int EtcChanged = 254;

} // namespace

PatchEditorWidgetForPublish::PatchEditorWidgetForPublish(QWidget *parent)
    : PatchEditorWidget(parent)
{ }

void PatchEditorWidgetForPublish::reloadListItems_Substance()
{
    PatchEditorWidget::reloadListItems_Substance();
    const PS::CategoryInfo &tone = PS::PsUtility::categoryInfo(PS::TONE, false);
    // The four area sizes are added up, so sizes of 100, 50, 20 and 1 would give the entries 0 to
    // 170.
    const int count = tone.areaCount[PS::Preset] + tone.areaCount[PS::User]
            + tone.areaCount[PS::Preset2] + tone.areaCount[PS::Work];
    QStringList names;
    QList<unsigned int> values;
    for (int i = 0; i < count; ++i) {
        names << QString::number(i);
        values << static_cast<unsigned int>(i);
    }
    PsItemStringTable::s_instance.assign({PS::PATCH, PartToneNumber}, names, values);
}

void PatchEditorWidgetForPublish::reload()
{
    EditorWidgetBase::reload();
    // The mark is written after the base reload, so that the reload cannot overwrite it; without a
    // container there is nothing to mark.
    if (auto *c = psData())
        c->setData(QStringLiteral("1"), EtcChanged, {}, 0, false);
}

QSet<QString> PatchEditorWidgetForPublish::uselessKeys()
{
    static QSet<QString> keys;
    static bool built = false;
    static QMutex mutex;
    // The lock covers both the building and the copy made for the caller, so no thread can see a
    // half-filled set.
    QMutexLocker lock(&mutex);
    if (!built) {
        // A key matches when digits and colons, possibly none, are followed by a bar, one of the
        // three name prefixes, another bar and a digit. "0:1|PATCH_DRUM_X|0" matches, while
        // "0:1|PATCH_X|0" does not.
        const QRegularExpression patterns[] = {
                QRegularExpression(QStringLiteral("^[\\d\\:]*\\|PATCH_TONE_[A-Z0-9_]+\\|\\d+")),
                QRegularExpression(QStringLiteral("^[\\d\\:]*\\|PATCH_DRUM_[A-Z0-9_]+\\|\\d+")),
                QRegularExpression(
                        QStringLiteral("^[\\d\\:]*\\|PATCH_LAYERTONE_[A-Z0-9_]+\\|\\d+"))};
        for (const QString &key : PsAllParameterHandler::makeAllKeyList(category()))
            for (const QRegularExpression &p : patterns)
                if (p.match(key).hasMatch()) {
                    keys.insert(key);
                    break;
                }
        built = true;
    }
    return keys;
}

} // namespace nuv::velk::gui
