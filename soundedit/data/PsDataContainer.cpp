/*
 * Keeps the values of one parameter set as texts in a sorted map, each under a key
 * "block|NAME|index", and converts them to numbers for the keyboard and back. Values normally
 * enter through store, which passes them to linked containers, respects the lock, writes the map,
 * then sends and signals as the counters allow; the assign, clear and load functions write the map
 * directly and bypass this. A value that is not stored reads as its default. Item names come from
 * the shared PsItemStringTable, whose delegate mode is set for the container, block and index
 * before a lookup.
 */
#include "PsDataContainer.h"

#include "FileReplacement.h"
#include "KeyboardCommunicatorVelk.h"
#include "PsAllParameterHandler.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegExp>
#include <QTextStream>

namespace nuv::velk::data {

using nuv::lodge::sysex::PS::CategoryInfo;
using nuv::lodge::sysex::PS::ParameterAttrib;
using nuv::lodge::sysex::PS::PsUtility;

// Keyed by the key text alone and shared by all containers; in defaultPsValue an entry takes
// precedence over the other sources of a default.
QHash<QString, ParameterAttrib> PsDataContainer::s_specialAttribute;

namespace {

void registerSignalTypes()
{
    // The function-local static runs this once, however many containers are made. Qt copies the
    // arguments of queued signals by registered type name, so these names have to be known to it.
    static const bool done = [] {
        qRegisterMetaType<int>("nuv::lodge::sysex::PS::Category");
        qRegisterMetaType<QVector<unsigned short>>("nuv::lodge::sysex::BlockNumber");
        qRegisterMetaType<PsDataContainer *>("nuv::velk::data::PsDataContainer*");
        return true;
    }();
    Q_UNUSED(done)
}

PsItemStringTable::Key itemKey(PsDataContainer::Category category, unsigned int id)
{
    return qMakePair(category, id);
}

// A value of a list parameter that has no item name is written "#n" when the plain decimal
// would read back as an item, so that no value is lost on its way through a text.
const QChar RawValueMark = QLatin1Char('#');

// Most stored values are small numbers: their texts are made once and shared by every store.
QString decimalText(unsigned int value)
{
    static const QVector<QString> small = [] {
        QVector<QString> texts;
        texts.reserve(256);
        for (unsigned int n = 0; n < 256; ++n)
            texts.append(QString::number(n));
        return texts;
    }();
    return value < unsigned(small.size()) ? small.at(int(value)) : QString::number(value);
}

} // namespace

PsDataContainer::PsDataContainer(Category category, QObject *parent)
    : QObject(parent)
    , m_category(category)
{
    registerSignalTypes();
}

// ---- keys ------------------------------------------------------------------

namespace {

// Decimal digits of n onto the end of text, without a temporary string.
void appendNumber(QString &text, unsigned int n)
{
    char digits[10];
    int count = 0;
    // Runs at least once, so 0 becomes "0". 120 is collected as 0, 2, 1 and written out backwards;
    // ten places hold the largest 32-bit number, 4294967295.
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0)
        text.append(QLatin1Char(digits[--count]));
}

void appendBlock(QString &text, const PsDataContainer::Block &block)
{
    for (int i = 0; i < block.size(); ++i) {
        if (i > 0)
            text.append(QLatin1Char(':'));
        appendNumber(text, block.at(i));
    }
}

} // namespace

QString PsDataContainer::blockToString(const Block &block)
{
    QString text;
    text.reserve(block.size() * 4);
    appendBlock(text, block);
    return text;
}

QString PsDataContainer::getKey(Category category, unsigned int id, const Block &block,
                                unsigned int index)
{
    // Built in one buffer: keys are made for every store and read of a value.
    const QString name = PsUtility::idToString(category, id);
    // For block 1:2 and index 3 the result is "1:2|NAME|3". Stored values are found by this exact
    // text, so writers and readers have to produce the same form.
    QString key;
    key.reserve(block.size() * 4 + name.size() + 12);
    appendBlock(key, block);
    key.append(QLatin1Char('|'));
    key.append(name);
    key.append(QLatin1Char('|'));
    appendNumber(key, index);
    return key;
}

QString PsDataContainer::getKey(unsigned int id, const Block &block, unsigned int index) const
{
    return getKey(m_category, id, block, index);
}

bool PsDataContainer::extractPsInfoFromKey(const QString &key, unsigned int &id, Block &block,
                                           unsigned int &index) const
{
    PsDataSpecifier specifier;
    const bool known = extractPsInfoFromKey(m_category, key, specifier);
    id = specifier.id;
    block = std::move(specifier.block);
    index = specifier.index;
    return known;
}

bool PsDataContainer::extractPsInfoFromKey(Category category, const QString &key,
                                           PsDataSpecifier &specifier)
{
    unsigned int &id = specifier.id;
    Block &block = specifier.block;
    unsigned int &index = specifier.index;
    id = 0;
    index = 0;
    block.clear();
    // Fields "block|NAME|index[|...]", read in place: keys are parsed on every store and
    // read by key.
    const QChar bar = QLatin1Char('|');
    // In "1:2|NAME|3" the first bar is at 3, so nameAt is 4; the second is at 8, so indexAt is 9
    // and the name has 9 - 1 - 4 = 4 characters. A missing bar gives -1 + 1 = 0, which marks the
    // key as malformed.
    const int nameAt = key.indexOf(bar) + 1;
    const int indexAt = nameAt > 0 ? key.indexOf(bar, nameAt) + 1 : 0;
    if (indexAt <= 0)
        return false;
    const int indexEnd = key.indexOf(bar, indexAt);
    const QString name = key.mid(nameAt, indexAt - 1 - nameAt);
    id = PsUtility::stringToId(category, name);
    bool ok = false;
    index = key.midRef(indexAt, indexEnd < 0 ? -1 : indexEnd - indexAt).toUInt(&ok);
    // A bad index counts as 0 and does not make the key unknown; from here on only the name
    // decides the answer.
    if (!ok)
        index = 0;
    const QStringRef blocks = key.leftRef(nameAt - 1);
    // Stops at the first part that is no number: an empty field gives an empty block, and "1:x:2"
    // gives just 1.
    for (int at = 0;;) {
        const int end = blocks.indexOf(QLatin1Char(':'), at);
        const unsigned int number = blocks.mid(at, end < 0 ? -1 : end - at).toUInt(&ok);
        if (!ok)
            break;
        // Block numbers are 16 bits wide; 65537 is cut to 1.
        block.append(static_cast<unsigned short>(number & 0xFFFF));
        if (end < 0)
            break;
        at = end + 1;
    }
    // stringToId answers 0 for an unknown name as well; only a name that maps back is one.
    return !name.isEmpty() && PsUtility::idToString(category, id) == name;
}

bool PsDataContainer::extractPsInfoFromKey(const QString &key, PsDataSpecifier &specifier) const
{
    return extractPsInfoFromKey(m_category, key, specifier);
}

unsigned int PsDataContainer::extractPsIdFromKey(const QString &key) const
{
    // Looks at the second field alone. An unknown name answers 0 without notice.
    return PsUtility::stringToId(m_category, key.section(QLatin1Char('|'), 1, 1));
}

bool PsDataContainer::parseForUse(const QString &key, unsigned int &id, Block &block,
                                  unsigned int &index) const
{
    // Guards the stores and sends that go by key: id is 0 for an unknown name, and going on would
    // touch parameter 0.
    if (extractPsInfoFromKey(key, id, block, index))
        return true;
    qDebug() << "PS key names no parameter of" << PsUtility::categoryInfo(m_category).name << ":"
             << key;
    return false;
}

// ---- conversions -----------------------------------------------------------

QString PsDataContainer::psValueToString(Category category, unsigned int id, unsigned int value,
                                         const Block &block, unsigned int index) const
{
    PsItemStringTable &table = PsItemStringTable::s_instance;
    const auto key = itemKey(category, id);
    // Most parameters have no item names: their text is the number.
    if (!table.existDelegate(key))
        return decimalText(value);
    // The mode belongs to the shared table, not to this call, so it is set right before the
    // lookups that depend on it, and the Hold lives until they are done.
    const PsItemStringTable::Hold hold;
    table.setDelegateMode(key, this, block, int(index));
    bool ok = false;
    const QString text = table.psValueToString(key, value, &ok);
    if (ok)
        return text;
    const QString decimal = decimalText(value);
    // With no item name for 7, the text is "7", or "#7" if the list has an item called "7" that
    // would be read back instead.
    if (table.isValid(key) && table.getList(key).contains(decimal))
        return RawValueMark + decimal;
    return decimal;
}

QString PsDataContainer::psValueToString(Category category, const QString &key,
                                         unsigned int value) const
{
    unsigned int id;
    Block block;
    unsigned int index;
    extractPsInfoFromKey(key, id, block, index);
    return psValueToString(category, id, value, block, index);
}

unsigned int PsDataContainer::stringToPsValue(const QString &text, int id, const Block &block,
                                              unsigned int index) const
{
    PsItemStringTable &table = PsItemStringTable::s_instance;
    const auto itemKeyOfId = itemKey(m_category, unsigned(id));
    bool ok = false;
    if (table.isValid(itemKeyOfId) || table.existDelegate(itemKeyOfId)) {
        const PsItemStringTable::Hold hold;
        table.setDelegateMode(itemKeyOfId, this, block, int(index));
        // Item names win over digits: a text "7" that is an item gives that item's value, while
        // "#7", if no item has that name, gives the number 7.
        const unsigned int value = table.psValue(itemKeyOfId, text, &ok);
        if (ok)
            return value;
        // A value without an item name travels as its number.
        const QString digits = text.startsWith(RawValueMark) ? text.mid(1) : text;
        const unsigned int raw = digits.toUInt(&ok);
        // toUInt would accept a leading plus sign or space; such a text gives the default instead
        // of a number.
        if (ok && !digits.startsWith(QLatin1Char('+')) && !digits.startsWith(QLatin1Char(' ')))
            return raw;
        return defaultPsValue(getKey(unsigned(id), block, index));
    }
    const unsigned int value = text.toUInt(&ok);
    // Text that is no unsigned number, such as an empty one or "-1", gives the default as well.
    return ok ? value : defaultPsValue(getKey(unsigned(id), block, index));
}

unsigned int PsDataContainer::stringToPsValue(const QString &text, const QString &key) const
{
    unsigned int id;
    Block block;
    unsigned int index;
    extractPsInfoFromKey(key, id, block, index);
    return stringToPsValue(text, int(id), block, index);
}

unsigned int PsDataContainer::defaultPsValue(const QString &key) const
{
    unsigned int id;
    Block block;
    unsigned int index;
    extractPsInfoFromKey(key, id, block, index);
    return defaultPsValue(key, id, block, index);
}

// Three sources in falling precedence: the attribute set for this exact key, the delegate's
// special default and the parameter's general attribute. The key has to name the same value as the
// other arguments, since the first source goes by the key and the others by the id.
unsigned int PsDataContainer::defaultPsValue(const QString &key, unsigned int id,
                                             const Block &block, unsigned int index) const
{
    const auto special = s_specialAttribute.constFind(key);
    if (special != s_specialAttribute.constEnd())
        return special->defaultValue;
    PsItemStringTable &table = PsItemStringTable::s_instance;
    const auto itemKeyOfId = itemKey(m_category, id);
    if (table.hasDelegateSpecialDefaultValue(itemKeyOfId)) {
        const PsItemStringTable::Hold hold;
        table.setDelegateMode(itemKeyOfId, this, block, int(index));
        return table.delegateSpecialDefaultValue(itemKeyOfId);
    }
    return PsGetParameterAttrib(m_category, id).defaultValue;
}

QString PsDataContainer::defaultPsString(const QString &key) const
{
    unsigned int id;
    Block block;
    unsigned int index;
    extractPsInfoFromKey(key, id, block, index);
    return psValueToString(m_category, id, defaultPsValue(key, id, block, index), block, index);
}

// ---- storing ---------------------------------------------------------------

void PsDataContainer::setData(const QString &value, unsigned int id, const Block &block,
                              unsigned int index, bool send)
{
    store(nullptr, value, id, block, index, send);
}

void PsDataContainer::store(const QString *madeKey, const QString &value, unsigned int id,
                            const Block &block, unsigned int index, bool send)
{
    // Runs before the lock test, so a locked container still passes values on. Linked containers
    // store, send and forward by their own state, so the links must not lead back here in a ring;
    // only a direct link to itself is skipped. A deleted container leaves a null QPointer.
    for (const QPointer<PsDataContainer> &linked : qAsConst(m_linked))
        if (linked && linked != this)
            linked->setData(value, id, block, index, send);
    if (isLocked())
        return;
    // A key handed in has to equal getKey(id, block, index), because the send and the signals go
    // by those three values.
    const QString key = madeKey ? *madeKey : getKey(id, block, index);
    // One walk of the map finds the old value and the place of a new one.
    QString previous;
    // lowerBound gives the first entry not below the key, which is the key's own entry if the key
    // is not below it either. Otherwise it is the entry just after the new one's place, and insert
    // takes it as a hint.
    auto at = m_values.lowerBound(key);
    if (at != m_values.end() && !(key < at.key())) {
        previous = *at;
        *at = value;
    } else {
        m_values.insert(at, key, value);
    }
    if (m_loading)
        return;
    // Sending does not ask whether the value changed, so storing the same text again sends it
    // again. A counter below 0 turns sending off.
    if (send && m_sendCounter >= 0) {
        sendData(value, id, block, index);
        Q_EMIT sent(m_category, id, block, index);
    }
    // A new entry is compared with an empty previous text, so storing an empty text for the first
    // time signals nothing.
    if (value != previous)
        emitChangedSignals(id, block, index, key);
}

void PsDataContainer::setData(const QString &key, const QString &value)
{
    unsigned int id;
    Block block;
    unsigned int index;
    if (parseForUse(key, id, block, index))
        setData(value, id, block, index, true);
}

void PsDataContainer::setData(unsigned int psValue, const QString &key)
{
    setData(key, psValueToString(m_category, key, psValue));
}

void PsDataContainer::setData(unsigned int psValue, unsigned int id, const Block &block,
                              unsigned int index, bool send)
{
    setData(psValueToString(m_category, id, psValue, block, index), id, block, index, send);
}

void PsDataContainer::emitChangedSignals(unsigned int id, const Block &block, unsigned int index)
{
    if (m_signalCounter > 0)
        return;
    emitChangedSignals(id, block, index, getKey(id, block, index));
}

void PsDataContainer::emitChangedSignals(unsigned int id, const Block &block, unsigned int index,
                                         const QString &key)
{
    if (m_signalCounter > 0)
        return;
    Q_EMIT changed();
    Q_EMIT changed(m_psName);
    Q_EMIT changed(m_category, id, block, index);
    Q_EMIT changed(this, key);
}

void PsDataContainer::assign(const QList<QPair<QString, QString>> &pairs)
{
    // Straight into the map: no lock, links, sending or key check, and one general changed() for
    // the whole list instead of signals per value.
    for (const auto &pair : pairs)
        m_values.insert(pair.first, pair.second);
    if (m_signalCounter <= 0)
        Q_EMIT changed();
}

void PsDataContainer::assign(const PsDataContainer *other)
{
    // Takes over the values alone, not the name, number, memory type or links, and emits nothing.
    m_values = other->m_values;
}

void PsDataContainer::appendLinkedContainer(PsDataContainer *container)
{
    if (container && container != this)
        m_linked.append(container);
}

void PsDataContainer::clearLinkedContainers()
{
    m_linked.clear();
}

QList<PsDataContainer *> PsDataContainer::linkedContainers() const
{
    QList<PsDataContainer *> result;
    for (const QPointer<PsDataContainer> &linked : m_linked)
        if (linked)
            result.append(linked);
    return result;
}

void PsDataContainer::clear(bool emitChanged)
{
    // Back to the values that setInitialData read; without them the map becomes empty and reads
    // give defaults. The lock is not consulted.
    m_values = m_initialValues;
    if (emitChanged && m_signalCounter <= 0)
        Q_EMIT changed();
}

void PsDataContainer::clearCompetely(bool emitChanged)
{
    m_values.clear();
    if (emitChanged && m_signalCounter <= 0)
        Q_EMIT changed();
}

void PsDataContainer::setDumpedDataWithChangedSignal(const QMap<QString, QString> &values)
{
    m_values = values;
    // Signals the template's parameter keys whether or not their values differ from before, so
    // listeners can refresh everything.
    for (const QString &key : PsAllParameterHandler::makeAllKeyList(m_category)) {
        unsigned int id;
        Block block;
        unsigned int index;
        if (extractPsInfoFromKey(key, id, block, index))
            emitChangedSignals(id, block, index);
    }
}

// ---- reading ---------------------------------------------------------------

QString PsDataContainer::getData(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.constEnd() ? *it : defaultPsString(key);
}

QString PsDataContainer::getData(unsigned int id, const Block &block, unsigned int index) const
{
    return getData(getKey(id, block, index));
}

unsigned int PsDataContainer::getDataAsPsValue(const QString &key) const
{
    return stringToPsValue(getData(key), key);
}

unsigned int PsDataContainer::getDataAsPsValue(unsigned int id, const Block &block,
                                               unsigned int index) const
{
    return stringToPsValue(getData(id, block, index), int(id), block, index);
}

unsigned int PsDataContainer::getDataAsUInt(unsigned int id, const Block &block,
                                            unsigned int index) const
{
    bool ok = false;
    // Reads the text as a plain number: an item name or a raw "#7" gives 0 here, whereas
    // getDataAsPsValue converts both.
    const unsigned int value = getData(id, block, index).toUInt(&ok);
    return ok ? value : 0;
}

bool PsDataContainer::existData(const QString &key) const
{
    return m_values.contains(key);
}

bool PsDataContainer::existData(unsigned int id, const Block &block, unsigned int index) const
{
    return existData(getKey(id, block, index));
}

QList<QPair<QString, QString>> PsDataContainer::searchLine(const QString &pattern) const
{
    QList<QPair<QString, QString>> found;
    const QRegExp expression(pattern, Qt::CaseSensitive);
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        // A match anywhere in the key is enough; a pattern for the whole key needs its own ^ and
        // $, and the bars of a key have to be escaped, since a plain bar separates alternatives.
        // Results come in key order.
        if (expression.indexIn(it.key()) >= 0)
            found.append(qMakePair(it.key(), it.value()));
    }
    return found;
}

QString PsDataContainer::about() const
{
    return PsUtility::categoryInfo(m_category).name + QLatin1Char('<')
            + PsUtility::memTypeToString(m_memType) + QLatin1Char('>')
            + QStringLiteral("(%1: %2)").arg(QString::number(m_psNumber), m_psName);
}

// ---- keyboard --------------------------------------------------------------

void PsDataContainer::sendData(const QString &value, unsigned int id, const Block &block,
                               unsigned int index)
{
    // Goes out under this container's number and memory type, so setPsRelationship has to come
    // first. Neither the lock nor the send counter is asked here; store checks them for its own
    // sends.
    const unsigned int psValue = stringToPsValue(value, int(id), block, index);
    keyComm()->sendParameter(m_category, quint16(id), psValue, quint16(index), quint16(m_psNumber),
                             block, m_memType);
}

void PsDataContainer::sendData(const QString &key, const QString &value)
{
    unsigned int id;
    Block block;
    unsigned int index;
    if (parseForUse(key, id, block, index))
        sendData(value, id, block, index);
}

void PsDataContainer::sendCurrentData(const QString &key)
{
    sendData(key, getData(key));
}

void PsDataContainer::sendCurrentData(unsigned int id, const Block &block, unsigned int index)
{
    sendData(getData(id, block, index), id, block, index);
}

bool PsDataContainer::setDataFromKeyboard(unsigned int id, MemType memType, unsigned int psNumber,
                                          const Block &block, unsigned int index)
{
    bool ok = false;
    const unsigned int psValue = keyComm()->receiveParameter(
            m_category, quint16(id), quint16(index), quint16(psNumber), block, memType, &ok);
    if (!ok)
        return false;
    PsItemStringTable::s_instance.setDelegateMode(itemKey(m_category, id), this, block, int(index));
    // Not sent back, since the keyboard has just supplied it; linked containers get it with the
    // same flag. True only means that the keyboard answered, as a locked container still refuses
    // the value.
    setData(psValue, id, block, index, false);
    return true;
}

bool PsDataContainer::setDataFromKeyboard(const QString &key, MemType memType,
                                          unsigned int psNumber)
{
    unsigned int id;
    Block block;
    unsigned int index;
    if (!parseForUse(key, id, block, index))
        return false;
    return setDataFromKeyboard(id, memType, psNumber, block, index);
}

nuv::velk::comm::KeyboardCommunicatorVelk *PsDataContainer::keyComm()
{
    return nuv::velk::comm::KeyboardCommunicatorVelk::instance();
}

// ---- state -----------------------------------------------------------------

void PsDataContainer::lock()
{
    // Locks are counted: two calls need two unlocks, and surplus unlocks do not take the count
    // below 0. A negative count starts over at 1.
    m_lockCount = m_lockCount < 0 ? 1 : m_lockCount + 1;
}

void PsDataContainer::unlock()
{
    if (m_lockCount > 0)
        --m_lockCount;
}

bool PsDataContainer::isLocked() const
{
    // m_lockOverride opens the container without touching the count, so the lock holds again once
    // the flag is false.
    return !m_lockOverride && m_lockCount > 0;
}

void PsDataContainer::setPsRelationship(MemType memType, int psNumber)
{
    m_memType = memType;
    m_psNumber = psNumber;
}

void PsDataContainer::changeLoadingState(bool loading)
{
    m_loading = loading;
}

// ---- files -----------------------------------------------------------------

void PsDataContainer::load(const QString &filePath, const QString &name, MemType memType,
                           int psNumber)
{
    changeLoadingState(true);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The flag is cleared by hand before the throw, as nothing else would do it. What is
        // thrown is the enum value QFileDevice::ReadError, not a std::exception. The old values
        // and number are still untouched here.
        changeLoadingState(false);
        throw QFileDevice::ReadError;
    }
    setPsRelationship(memType, psNumber);
    m_values.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Empty parts are kept so that a line with an empty value still has two fields; a line
        // with a further tab is skipped.
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        if (fields.size() != 2)
            continue;
        unsigned int id;
        Block block;
        unsigned int index;
        // A key that names no parameter would otherwise reach the keyboard as parameter 0.
        if (!parseForUse(fields.at(0), id, block, index))
            continue;
        m_values.insert(fields.at(0), fields.at(1));
    }
    m_psName = name;
    // Emitted with the loading flag still set, so a directly connected slot that stores values
    // here causes neither sending nor change signals.
    Q_EMIT loaded();
    changeLoadingState(false);
}

void PsDataContainer::save(const QString &filePath) const
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    // Writes a key, a tab and a text per line, the form that load splits again. Only stored values
    // are written; defaults that were never stored stay out of the file.
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        out << it.key() << '\t' << it.value() << '\n';
    out.flush();
    // Replaced whole: a failed save leaves the old file, a link at the name is replaced.
    if (!nuv::lodge::etc::FileReplacement::save(filePath, bytes))
        throw QFileDevice::WriteError;
}

void PsDataContainer::setInitialData(const QString &filePath)
{
    QObject parent;
    // Loading into a temporary container leaves the current values and listeners alone; the new
    // initial values show at the next clear.
    auto *temporary = new PsDataContainer(m_category, &parent);
    try {
        temporary->load(filePath, QString(), nuv::lodge::sysex::PS::Work, 0);
    } catch (...) {
        qDebug().noquote() << "file load error : " + filePath;
    }
    // After a failed open the temporary is still empty, so the initial values become empty too.
    m_initialValues = temporary->m_values;
}

QString PsDataContainer::baseNameToFileName(Category category, const QString &baseName)
{
    return baseName + QLatin1Char('.') + PsUtility::categoryInfo(category).name.toLower();
}

// ---- special attributes ----------------------------------------------------

void PsDataContainer::setSpecialAttribute(const QString &key, const ParameterAttrib &attribute)
{
    s_specialAttribute.insert(key, attribute);
}

const ParameterAttrib *PsDataContainer::specialAttribute(const QString &key)
{
    const auto it = s_specialAttribute.constFind(key);
    // Points into the shared hash, so it must not be kept across a later setSpecialAttribute.
    return it != s_specialAttribute.constEnd() ? &*it : nullptr;
}

bool operator==(const PsDataContainer &a, const PsDataContainer &b)
{
    // Equal means equal images: a stored value matches the same value left at its default, and the
    // name, number and memory type do not count.
    return PsAllParameterHandler::psDataToBinary(&a) == PsAllParameterHandler::psDataToBinary(&b);
}

bool operator!=(const PsDataContainer &a, const PsDataContainer &b)
{
    return !(a == b);
}

} // namespace nuv::velk::data
