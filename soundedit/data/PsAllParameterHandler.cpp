/*
 * Moves whole parameter sets between a container, a packed image and the keyboard. Two key lists
 * drive it: the template's keys, for sending, receiving and checking value by value, and the
 * placement table's lines, which fix the order of the values in an image. imageKeys joins the two
 * once per category, and packing and parsing both rely on value i belonging to line i. If
 * preferential parameters are registered in the shared set s_preferentialParams, assignParsed and
 * sendAll make two passes, those parameters first.
 */
#include "PsAllParameterHandler.h"

#include "BitPlaceCsvHandler.h"
#include "CSourceGenerator.h"
#include "KeyboardCommunicatorVelk.h"
#include "OnceTable.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "WaitingNotifierWindow.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

#include <vector>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;

QSet<PsAllParameterHandler::Parameter> PsAllParameterHandler::s_preferentialParams;

namespace {

// Every $$KEY$$ of the template up to its first NUL, KEY of capitals, digits and "|:_".
// A plain scan: a regular expression held a drum's first tone for tens of milliseconds.
QStringList parseKeyList(PS::Category category)
{
    const QByteArray bytes = CSourceGenerator::getTemplateData(category);
    const int nul = bytes.indexOf('\0');
    const int end = nul < 0 ? bytes.size() : nul;
    const char *text = bytes.constData();
    const auto keyChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '|' || c == ':'
                || c == '_';
    };
    QStringList keys;
    // Searching on from open + 1 rather than open + 2 retries overlapping dollars: in "$$$A$$" the
    // try at 0 finds no key character, and the one at 1 yields A.
    for (int open = bytes.indexOf("$$"); open >= 0 && open < end;
         open = bytes.indexOf("$$", open + 1)) {
        int close = open + 2;
        while (close < end && keyChar(text[close]))
            ++close;
        // At least one key character and both closing dollars have to lie before the end, so
        // "$$$$" gives no key.
        if (close > open + 2 && close + 1 < end && text[close] == '$' && text[close + 1] == '$')
            keys << QString::fromLatin1(text + open + 2, close - open - 2);
    }
    return keys;
}

} // namespace

QStringList PsAllParameterHandler::makeAllKeyList(PS::Category category)
{
    // The templates are built in, so one parse per category serves the whole run.
    static QMutex mutex;
    static QHash<int, QStringList> lists;
    // Held through the parse as well, so two threads asking for the same category cannot both fill
    // the entry.
    QMutexLocker locker(&mutex);
    auto it = lists.constFind(int(category));
    if (it == lists.constEnd())
        it = lists.insert(int(category), parseKeyList(category));
    return *it;
}

void PsAllParameterHandler::registerPreferentialParam(const Parameter &parameter)
{
    s_preferentialParams.insert(parameter);
}

bool PsAllParameterHandler::isPreferential(const PsDataContainer *container, const QString &key)
{
    // Only the name field of the key counts, so a registered parameter is preferential in every
    // block and at every index.
    return s_preferentialParams.contains(
            qMakePair(container->category(), container->extractPsIdFromKey(key)));
}

// One image as numbers: values[i] belongs to (*keys)[i]. It points to the category's key table
// instead of copying it, and refers to no container.
struct PsAllParameterHandler::ParsedImage
{
    // A line of the category's placement table, in its order.
    struct Key
    {
        QString key; // as the table writes it
        QString storeKey; // as a container stores it
        PsDataSpecifier specifier;
        // Lines of values that are no parameter of the category carry nothing a container
        // can hold.
        bool parameter = false;
        // Only the template's keys are written into an image; other lines stay 0.
        bool written = false;
    };
    using Keys = std::vector<Key>;

    PS::Category category = PS::NO_CATEGORY;
    // The category's, which live as long as the process.
    const Keys *keys = nullptr;
    std::vector<unsigned int> values; // one per key
};

namespace {

// The keys are the same for every image of a category: taken apart once per run, so that
// building many sets of a category costs only their values.
const PsAllParameterHandler::ParsedImage::Keys &imageKeys(PS::Category category)
{
    using Keys = PsAllParameterHandler::ParsedImage::Keys;
    // A table a category, so that one category's first build never holds another's.
    static nuv::lodge::sysex::OnceTable<Keys> tables[PS::NO_CATEGORY + 1];
    // The array has a slot for NO_CATEGORY itself, and a number outside the range is folded onto
    // that last slot instead of indexing past the array.
    const int slot = category >= 0 && category <= PS::NO_CATEGORY ? int(category)
                                                                  : int(PS::NO_CATEGORY);
    return tables[slot].get([category](Keys &keys) {
        const QStringList lines = BitPlaceCsvHandler::placementKeys(category);
        const QStringList written = PsAllParameterHandler::makeAllKeyList(category);
        // The result keeps the order of the placement lines; the template only marks which of them
        // psDataToBinary fills.
        const QSet<QString> templated(written.begin(), written.end());
        keys.reserve(std::size_t(lines.size()));
        for (const QString &line : lines) {
            PsAllParameterHandler::ParsedImage::Key key;
            key.key = line;
            key.parameter = PsDataContainer::extractPsInfoFromKey(category, line, key.specifier);
            key.written = templated.contains(line);
            const PsDataSpecifier &s = key.specifier;
            // Builds the key anew from its parsed fields, which drops differences of spelling:
            // "01|NAME|02" is stored as "1|NAME|2", the form that getKey makes for later reads.
            key.storeKey = PsDataContainer::getKey(category, s.id, s.block, s.index);
            if (key.storeKey == key.key)
                key.storeKey = key.key;
            keys.push_back(std::move(key));
        }
    });
}

} // namespace

// getData answers the default text for a value that was never stored, so even an empty container
// gives a full list of values. Each text then goes back to its number through stringToPsValue.
QByteArray PsAllParameterHandler::psDataToBinary(const PsDataContainer *container)
{
    const ParsedImage::Keys &keys = imageKeys(container->category());
    std::vector<unsigned int> values(keys.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const ParsedImage::Key &key = keys[i];
        const PsDataSpecifier &s = key.specifier;
        if (key.written)
            values[i] = container->stringToPsValue(container->getData(key.key), int(s.id), s.block,
                                                   s.index);
    }
    return BitPlaceCsvHandler::valuesToBinary(container->category(), values);
}

std::shared_ptr<const PsAllParameterHandler::ParsedImage>
PsAllParameterHandler::parseImage(PS::Category category, const QByteArray &image)
{
    auto parsed = std::make_shared<ParsedImage>();
    parsed->category = category;
    parsed->keys = &imageKeys(category);
    parsed->values = BitPlaceCsvHandler::binaryToValues(category, image);
    return parsed;
}

void PsAllParameterHandler::assignParsed(PsDataContainer *container, const ParsedImage &parsed)
{
    Q_ASSERT(parsed.category == container->category());
    if (container->isLocked())
        return;
    // store sends only while the counter is at least 0, so lowering it from 0 to -1 keeps the
    // values from the keyboard although send is passed as true. Linked containers go by their own
    // counter.
    --container->m_sendCounter;
    // No signal is given for the emptied state. Afterwards a key that the loop skips reads as its
    // default, and a non-empty text counts as a change when first stored.
    container->clearCompetely(false);
    const PS::Category category = container->category();
    const ParsedImage::Keys &keys = *parsed.keys;
    // Preferential values are stored first; without any, one pass stores them all.
    std::vector<bool> preferential;
    if (!s_preferentialParams.isEmpty()) {
        preferential.reserve(keys.size());
        for (const ParsedImage::Key &key : keys)
            preferential.push_back(
                    s_preferentialParams.contains(qMakePair(category, key.specifier.id)));
    }
    for (const bool first : {true, false}) {
        if (first && preferential.empty())
            continue;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const ParsedImage::Key &key = keys[i];
            if (!key.parameter || (!preferential.empty() && preferential[i] != first)
                || container->m_uselessKeys.contains(key.key))
                continue;
            const PsDataSpecifier &s = key.specifier;
            // The text is made with the container as context, which by then holds the values
            // stored before this one; here the order of the passes can matter.
            container->store(
                    &key.storeKey,
                    container->psValueToString(category, s.id, parsed.values[i], s.block, s.index),
                    s.id, s.block, s.index, true);
        }
    }
    ++container->m_sendCounter;
}

void PsAllParameterHandler::assignBinaryToPsData(PsDataContainer *container,
                                                 const QByteArray &image)
{
    if (container->isLocked())
        return;
    assignParsed(container, *parseImage(container->category(), image));
}

// Stores just one of the two groups, so covering a whole list takes a call with true and one with
// false. Nothing is cleared first, and the stores may reach the keyboard, because the key form of
// setData asks for sending.
void PsAllParameterHandler::setData(PsDataContainer *container,
                                    const QList<QPair<QString, unsigned int>> &values,
                                    bool preferential)
{
    for (const auto &pair : values) {
        if (container->m_uselessKeys.contains(pair.first))
            continue;
        if (isPreferential(container, pair.first) != preferential)
            continue;
        // Placement lines of values that are no parameter of the category carry nothing
        // a container can hold.
        PsDataSpecifier specifier;
        if (!container->extractPsInfoFromKey(pair.first, specifier))
            continue;
        container->setData(
                pair.first,
                container->psValueToString(container->category(), pair.first, pair.second));
    }
}

void PsAllParameterHandler::sendAll(PsDataContainer *container)
{
    const QStringList keys = makeAllKeyList(container->category());
    sendAll(container, keys, true);
    sendAll(container, keys, false);
}

void PsAllParameterHandler::sendAll(PsDataContainer *container, const QStringList &keys,
                                    bool preferential)
{
    for (const QString &key : keys) {
        // A key without a stored value is sent with its default.
        if (isPreferential(container, key) == preferential)
            container->sendData(key, container->getData(key));
    }
}

PsAllParameterHandler::ErrorCode
PsAllParameterHandler::sendAllByBulkDump(PsDataContainer *container, PS::MemType memType,
                                         unsigned int number, const Extra &extra)
{
    const QByteArray image = psDataToBinary(container);
    // An empty image counts as failed packing and is reported as a communication error before
    // sendBulkData is called.
    if (image.isEmpty())
        return nuv::lodge::comm::CommandErrorCode::CommunicationError;
    return PsDataContainer::keyComm()->sendBulkData(container->category(), image, number, memType,
                                                    extra);
}

// All images are made before the one transfer starts, so an empty image in the last set still
// keeps the earlier sets from being sent. Each entry needs a container, as null is not tested.
PsAllParameterHandler::ErrorCode
PsAllParameterHandler::sendAllByBulkDump(const QList<BulkDumpData> &sets, const Extra &extra)
{
    QList<nuv::lodge::comm::BulkDumpData> records;
    for (const BulkDumpData &set : sets) {
        nuv::lodge::comm::BulkDumpData record;
        record.category = set.container->category();
        record.memType = set.memType;
        record.number = set.number;
        record.data = psDataToBinary(set.container);
        if (record.data.isEmpty())
            return nuv::lodge::comm::CommandErrorCode::CommunicationError;
        records.append(record);
    }
    return PsDataContainer::keyComm()->sendBulkData(records, extra);
}

QStringList PsAllParameterHandler::receiveAll(PsDataContainer *container, PS::MemType memType,
                                              unsigned int number)
{
    QStringList failed;
    for (const QString &key : makeAllKeyList(container->category())) {
        // One failure does not stop the rest. A key that names no parameter is refused without a
        // request and is listed too.
        if (!container->setDataFromKeyboard(key, memType, number))
            failed.append(key);
    }
    return failed;
}

QList<QPair<QString, QString>> PsAllParameterHandler::checkStringError(PsDataContainer *container)
{
    PsItemStringTable &table = PsItemStringTable::s_instance;
    QList<QPair<QString, QString>> errors;
    for (const QString &key : makeAllKeyList(container->category())) {
        if (!container->existData(key))
            continue;
        PsDataSpecifier specifier;
        container->extractPsInfoFromKey(key, specifier);
        const PsItemStringTable::Key itemKey = qMakePair(container->category(), specifier.id);
        const QStringList items
                = table.getList(itemKey, container, specifier.block, int(specifier.index));
        const QString text = container->getData(key);
        // An empty list means there are no names to check against. A raw text such as "#5" is
        // reported unless it is itself an item, although stringToPsValue can read it.
        if (!items.isEmpty() && !items.contains(text))
            errors.append(qMakePair(key, text));
    }
    return errors;
}

QStringList PsAllParameterHandler::getParameterPlacement(PS::Category category)
{
    nuv::velk::comm::KeyboardCommunicatorVelk *comm = PsDataContainer::keyComm();
    const auto systemId = [](const char *name) {
        return quint16(PS::PsUtility::stringToId(PS::SYSTEM, QLatin1String(name)));
    };
    const quint16 categoryId = systemId("SYSTEM_PS_CATEGORY");
    const quint16 psId = systemId("SYSTEM_PS_ID");
    const quint16 indexId = systemId("SYSTEM_PS_INDEX");
    const quint16 blockId = systemId("SYSTEM_PS_BLOCK");
    const quint16 placementId = systemId("SYSTEM_PARAMETER_BIT_PLACEMENT");
    const auto send = [comm](quint16 id, unsigned int value, quint16 index) {
        comm->sendParameter(PS::SYSTEM, id, value, index, 0, {}, PS::Work);
    };
    const auto receive = [comm, placementId](quint16 index) {
        bool ok = false;
        return comm->receiveParameter(PS::SYSTEM, placementId, index, 0, {}, PS::Work, &ok);
    };

    // The local parent deletes the container on return; it serves only for taking keys apart.
    QObject parent;
    const PsDataContainer *container = new PsDataContainer(category, &parent);
    QStringList lines;
    for (const QString &key : makeAllKeyList(category)) {
        PsDataSpecifier specifier;
        container->extractPsInfoFromKey(key, specifier);
        // SYSTEM parameters first select the category, parameter, index and block numbers, then
        // the placement parameter is read at index 0 and 1 for the two numbers of the line. The
        // selection has to be complete before the reads.
        send(categoryId, unsigned(category), 0);
        send(psId, specifier.id, 0);
        send(indexId, specifier.index, 0);
        for (int i = 0; i < specifier.block.size(); ++i)
            send(blockId, specifier.block.at(i), quint16(i));
        const unsigned int first = receive(0);
        const unsigned int second = receive(1);
        lines.append(QStringLiteral("%1,%2,%3").arg(key).arg(first).arg(second));
    }
    return lines;
}

} // namespace nuv::velk::data
