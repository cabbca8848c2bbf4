/*
 * Moves parameter data between data files, editor pages and the tones held inside a patch. File
 * bodies are matched by category to page widgets or to a container, and convertByDataVersion
 * brings older values up to date. A tone in a patch is reached in two ways: as bytes, from a
 * position looked up in the patch's bit table, or by keys, with each tone key rewritten into its
 * patch form. The positions found are shared by all callers under one mutex.
 */
#include "ParameterEditorData.h"

#include "DataCategory.h"
#include "EditorWidgetBase.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

namespace nuv::rula::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::file::ZarnFile;
using nuv::velk::data::PsAllParameterHandler;

namespace {

enum : unsigned int {
    ToneDataVersion = 97,
    PatchNoiseVolume = 600,
    PatchDataVersion = 601,
};

// Layer-tone key-follow values (source, target) that later sets keep twice.
constexpr unsigned int LayerKeyFollowCopies[][2] = {{27, 39}, {28, 40}, {35, 41}, {36, 42}};
constexpr unsigned short LayerCount = 6;

// The one widget of a category a rule works on: the last in page order.
nuv::velk::gui::EditorWidgetBase *lastOf(const QList<nuv::velk::gui::EditorWidgetBase *> &widgets,
                                         PS::Category category)
{
    // Widgets without a container are passed over, so callers can use psData() of a non-null
    // result without testing it.
    for (int i = widgets.size() - 1; i >= 0; --i)
        if (widgets.at(i) && widgets.at(i)->category() == category && widgets.at(i)->psData())
            return widgets.at(i);
    return nullptr;
}

// Lowers the send counter for its lifetime: values stored meanwhile stay on the computer.
class SendsHeld
{
public:
    explicit SendsHeld(QList<nuv::velk::data::PsDataContainer *> containers)
        : m_containers(std::move(containers))
    {
        // A counter lets holds nest: two on one container lower it by 2, and both must end before
        // it is back. The containers have to outlive this object, as the destructor touches them
        // again.
        for (auto *c : qAsConst(m_containers))
            --c->m_sendCounter;
    }
    ~SendsHeld()
    {
        for (auto *c : qAsConst(m_containers))
            ++c->m_sendCounter;
    }
    SendsHeld(const SendsHeld &) = delete;
    SendsHeld &operator=(const SendsHeld &) = delete;

private:
    QList<nuv::velk::data::PsDataContainer *> m_containers;
};

struct PositionCache
{
    QMutex mutex;
    QHash<QPair<int, unsigned int>, int> positions;
    // Tells a search that found nothing, stored as -1, from one not made yet, so the table is not
    // read again for it.
    QSet<QPair<int, unsigned int>> computed;
    int tableReads = 0;
};

PositionCache &positionCache()
{
    static PositionCache cache;
    return cache;
}

struct KeyRewrite
{
    QString from;
    QString to;
    bool partPrefix;
};

// Tone and layer-tone keys get the part number in front, drum keys do not. On false, *rewrite is
// left as it was.
bool keyRewriteOf(PS::Category category, KeyRewrite *rewrite)
{
    switch (category) {
    case PS::TONE:
        *rewrite = {QStringLiteral("|TONE_TONE_"), QStringLiteral("|PATCH_TONE_"), true};
        return true;
    case PS::LAYERTONE:
        *rewrite = {QStringLiteral("|LAYERTONE_LAYERTONE_"), QStringLiteral("|PATCH_LAYERTONE_"),
                    true};
        return true;
    case PS::DRUM:
        *rewrite = {QStringLiteral("|DRUM_DRUM_"), QStringLiteral("|PATCH_DRUM_"), false};
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- data files --------------------------------------------------------------

QSharedPointer<ZarnFile> ParameterEditorData::loadedZarnFile(Category category,
                                                             const QByteArray &bytes)
{
    // An unknown category, a kind whose file is not a ZarnFile and bytes that fail to load all
    // give a null pointer.
    const auto *kind = nuv::lodge::data::DataCategory::fromPsId(category, 0);
    if (!kind)
        return {};
    const auto file = qSharedPointerDynamicCast<ZarnFile>(kind->createFile());
    if (!file)
        return {};
    if (file->load(bytes) != nuv::lodge::file::AbstractFile::Error::NoError)
        return {};
    return file;
}

void ParameterEditorData::assignZarnFileToPsData(Container *container, ZarnFile *file)
{
    if (!container || !file)
        return;
    // Of several bodies of one category the last one counts. If none fits the container's
    // category, the container is left unchanged.
    QMap<Category, QByteArray> images;
    for (const Body &body : file->dataList())
        images.insert(body.category, body.data);
    const auto it = images.constFind(container->category());
    if (it != images.constEnd())
        PsAllParameterHandler::assignBinaryToPsData(container, *it);
}

void ParameterEditorData::initializeByZarnFile(Widget *widget, ZarnFile *file)
{
    Container *container = widget ? widget->psData() : nullptr;
    if (!container)
        return;
    if (file)
        assignZarnFileToPsData(container, file);
    else
        container->clear(false);
    // Has to come before the clear below, while the container still holds the file's values.
    container->takeValuesAsInitialData();
    container->clear(false);
    widget->setPsData(container);
}

QList<ParameterEditorData::Body> ParameterEditorData::bodiesOf(const QList<Widget *> &widgets)
{
    QList<Body> bodies;
    for (Widget *widget : widgets) {
        Body body;
        body.category = widget->category();
        body.data = PsAllParameterHandler::psDataToBinary(widget->psData());
        bodies.append(body);
    }
    return bodies;
}

QList<QPair<ParameterEditorData::Body, ParameterEditorData::Widget *>>
ParameterEditorData::matchBodies(const QList<Body> &bodies, const QList<Widget *> &widgets)
{
    // Each body takes the first free widget of its category, which then leaves the list so that it
    // cannot serve twice. With widgets A tone, B drum, C tone and bodies tone, tone, drum, the
    // pairs use A, C, B; a third tone body would be dropped.
    QList<Widget *> free;
    for (Widget *widget : widgets)
        if (widget && widget->category() != PS::SPEC)
            free.append(widget);
    QList<QPair<Body, Widget *>> pairs;
    for (const Body &body : bodies) {
        for (int i = 0; i < free.size(); ++i) {
            if (free.at(i)->category() == body.category) {
                pairs.append({body, free.takeAt(i)});
                break;
            }
        }
    }
    return pairs;
}

// ---- data versions -------------------------------------------------------------

void ParameterEditorData::convertByDataVersion(Category pageCategory,
                                               const QList<Widget *> &widgets)
{
    if (pageCategory == PS::LAYERTONE) {
        Widget *toneWidget = lastOf(widgets, PS::TONE);
        Widget *layerWidget = lastOf(widgets, PS::LAYERTONE);
        if (!toneWidget || !layerWidget)
            return;
        Container *tone = toneWidget->psData();
        Container *layer = layerWidget->psData();
        // Version 0 marks data not yet converted. Any other value ends here, so a second call
        // cannot overwrite targets edited since the first.
        if (tone->getDataAsPsValue(ToneDataVersion, {}, 0) != 0)
            return;
        const SendsHeld held({tone, layer});
        // In each layer the four sources are copied to their targets: a 5 in parameter 27 is also
        // stored in 39. Widgets are reloaded once the layer's four values are stored, and the
        // version is raised after the last layer.
        for (unsigned short b = 0; b < LayerCount; ++b) {
            const Container::Block block{b};
            unsigned int values[4];
            for (int i = 0; i < 4; ++i)
                values[i] = layer->getDataAsPsValue(LayerKeyFollowCopies[i][0], block, 0);
            for (int i = 0; i < 4; ++i)
                layer->setData(values[i], LayerKeyFollowCopies[i][1], block, 0, true);
            for (const auto &copy : LayerKeyFollowCopies)
                layerWidget->reloadSpecificWidget(layer->getKey(copy[1], block, 0));
        }
        tone->setData(1u, ToneDataVersion, {}, 0, true);
    } else if (pageCategory == PS::PATCH) {
        Widget *patchWidget = lastOf(widgets, PS::PATCH);
        if (!patchWidget)
            return;
        Container *patch = patchWidget->psData();
        if (patch->getDataAsPsValue(PatchDataVersion, {}, 0) != 0)
            return;
        const SendsHeld held({patch});
        const QString noiseKey = patch->getKey(PatchNoiseVolume, {}, 0);
        // The noise volume of version 0 data is replaced by its default, whatever it was. With the
        // version then at 1, a volume set later survives the next call.
        patch->setData(patch->defaultPsValue(noiseKey), PatchNoiseVolume, {}, 0, true);
        patch->setData(1u, PatchDataVersion, {}, 0, true);
        patchWidget->reloadSpecificWidget(noiseKey);
    }
}

// ---- stage-setting tone data --------------------------------------------------------

int ParameterEditorData::toneTopBytePosOfPatch(Category category, unsigned int number)
{
    PositionCache &cache = positionCache();
    // Stays locked while the table is read, so a second caller waits for the answer instead of
    // reading the table too.
    const QMutexLocker locker(&cache.mutex);
    const QPair<int, unsigned int> pair(int(category), number);
    if (cache.computed.contains(pair))
        return cache.positions.value(pair, -1);

    QRegularExpression search;
    const QString part = QString::number(number);
    switch (category) {
    case PS::TONE:
        search.setPattern(QLatin1Char('^') + part + QStringLiteral("[0-9:]*\\|PATCH_TONE_"));
        break;
    case PS::LAYERTONE:
        search.setPattern(QLatin1Char('^') + part + QStringLiteral("[0-9:]*\\|PATCH_LAYERTONE_"));
        break;
    case PS::DRUM:
        search.setPattern(QStringLiteral("\\|PATCH_DRUM_"));
        break;
    default:
        cache.positions.insert(pair, -1);
        return -1;
    }

    int position = -1;
    QFile table(nuv::lodge::sysex::PS::PsUtility::bitPlaceCsvPath(PS::PATCH));
    if (table.open(QIODevice::ReadOnly)) {
        ++cache.tableReads;
        while (!table.atEnd()) {
            QByteArray raw = table.readLine().trimmed();
            // Text from a zero byte on is cut off. A line with nothing left ends the search, so
            // entries after a blank line are not seen.
            const int nul = raw.indexOf('\0');
            if (nul >= 0)
                raw.truncate(nul);
            if (raw.isEmpty())
                break;
            const QString line = QString::fromLatin1(raw);
            if (!search.match(line).hasMatch())
                continue;
            // The second column is a bit position, and the shift turns it into bytes: 1203 >> 3 is
            // 150. Only the first matching line counts, as it gives the start of the tone's data.
            position = int(line.split(QLatin1Char(',')).value(1).toUInt() >> 3);
            break;
        }
    }
    // A table that could not be opened is remembered as -1 too, and is not tried again for this
    // pair while the program runs.
    cache.positions.insert(pair, position);
    cache.computed.insert(pair);
    return position;
}

QByteArray ParameterEditorData::broachToneDataFromPatch(const QByteArray &patch,
                                                        Category category, unsigned int number)
{
    const int position = toneTopBytePosOfPatch(category, number);
    if (position < 0)
        return {};
    // A patch that ends early gives a shorter array, not a padded one.
    return patch.mid(position, int(nuv::velk::data::PsStructSizeHandler::get(category)));
}

int ParameterEditorData::placementTableReads()
{
    PositionCache &cache = positionCache();
    const QMutexLocker locker(&cache.mutex);
    return cache.tableReads;
}

QString ParameterEditorData::toneKeyToPatchKey(const QString &key, Category category,
                                               unsigned int part)
{
    KeyRewrite rewrite;
    if (!keyRewriteOf(category, &rewrite))
        return {};
    // For part 2, |TONE_TONE_NAME becomes 2|PATCH_TONE_NAME, and 3|TONE_TONE_NAME becomes
    // 2:3|PATCH_TONE_NAME, with a colon between the part and the number already there. A drum key
    // such as 5|DRUM_DRUM_X becomes 5|PATCH_DRUM_X for whatever part.
    QString result = key;
    result.replace(rewrite.from, rewrite.to);
    if (!rewrite.partPrefix)
        return result;
    const QString prefix = QString::number(part);
    return result.startsWith(QLatin1Char('|')) ? prefix + result
                                               : prefix + QLatin1Char(':') + result;
}

// Lays the tones' values over the patch's own, key by key. Of two tones for the same part the
// later one wins, and two drum containers overwrite each other even with different parts, as their
// keys carry none. Null containers and categories without a patch form are skipped.
QMap<QString, QString>
ParameterEditorData::patchValuesWithTones(QMap<QString, QString> patchValues,
                                          const QList<QPair<unsigned int, const Container *>> &tones)
{
    for (const auto &tone : tones) {
        const Container *container = tone.second;
        KeyRewrite rewrite;
        if (!container || !keyRewriteOf(container->category(), &rewrite))
            continue;
        const QMap<QString, QString> &values = container->values();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            patchValues.insert(toneKeyToPatchKey(it.key(), container->category(), tone.first),
                               QString::number(container->getDataAsPsValue(it.key())));
    }
    return patchValues;
}

// Starts from the tone's own values and puts the patch's value over each key the patch has; the
// rest keep the tone's. The work is done in a separate container, so neither argument changes.
QByteArray ParameterEditorData::toneImageFromPatch(const Container *patch, const Container *tone,
                                                   unsigned int part)
{
    if (!patch || !tone)
        return {};
    const Category category = tone->category();
    Container copy(category);
    QMap<QString, QString> values = tone->values();
    QStringList keys = PsAllParameterHandler::makeAllKeyList(category);
    // The tone's own keys are added in case the category's list lacks some; a key met twice just
    // gets the same value again. They are gathered first because the next loop inserts into
    // values.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        keys.append(it.key());
    for (const QString &key : qAsConst(keys)) {
        const QString patchKey = toneKeyToPatchKey(key, category, part);
        if (patchKey.isEmpty() || !patch->existData(patchKey))
            continue;
        values.insert(key, copy.psValueToString(category, key, patch->getDataAsPsValue(patchKey)));
    }
    copy.replaceValues(values);
    return PsAllParameterHandler::psDataToBinary(&copy);
}

} // namespace nuv::rula::gui
