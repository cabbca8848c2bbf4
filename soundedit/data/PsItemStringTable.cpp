/*
 * Keeps the texts that stand for a parameter's values and turns values into texts and back. One
 * shared table maps a category and parameter id to a delegate, which supplies the items and, where
 * needed, the value behind each. initialize() enters the fixed lists; the assign functions add
 * lists read from files, whose paths come from the current settings. Lookups fetch the delegate
 * under one recursive lock. A caller that sets a delegate's mode and then reads from it needs a
 * Hold across both calls, because the delegate is shared.
 */
#include "PsItemStringTable.h"

#include "PsUtility.h"
#include "Settings.h"

#include <QFile>
#include <QTextStream>

namespace nuv::velk::data {

using nuv::lodge::sysex::PS::Category;
using nuv::lodge::sysex::PS::MemType;
using nuv::lodge::sysex::PS::PsUtility;
namespace PS = nuv::lodge::sysex::PS;

PsItemStringTable PsItemStringTable::s_instance;

namespace {
// Recursive because locked methods call one another: initialize() holds it while assignDelegate()
// takes it again. Made at the first call, it is ready however early another static uses the table.
std::recursive_mutex &tableMutex()
{
    // Never destroyed: the table may be used as other statics go.
    static auto *const mutex = new std::recursive_mutex;
    return *mutex;
}
} // namespace

PsItemStringTable::Hold::Hold()
    : m_lock(tableMutex())
{ }

namespace {

// One list of texts for all the parameters named in it; empty values mean that an item's position
// is its value.
struct FixedList
{
    Category category;
    QStringList parameters;
    QStringList items;
    QList<unsigned int> values;
};

QList<FixedList> fixedLists()
{
    const QStringList zeroToThree = {"0", "1", "2", "3"};
    // Only WAVEPARAM_WAVE_FORMAT has values of its own, so "PCM" is 3 and not its position 2.
    // Elsewhere the order decides: DCO number "1" stands for 0 and "2" for 1, and an item inserted
    // before others shifts their values.
    return {
            {PS::WAVEPARAM,
             {"WAVEPARAM_WAVE_FORMAT"},
             {"EDPCM", "Lossless", "PCM", "Store"},
             {1, 2, 3, 4}},
            {PS::SPLIT,
             {"SPLIT_KFF_FILTER_TYPE"},
             {"KFF 05 Type", "KFF 10 Type", "KFF Peak1 (4Q)", "KFF Peak2 (4Q)"},
             {}},
            {PS::INST,
             {"INST_KFF_FILTER_TYPE"},
             {"KFF 05 Type", "KFF 10 Type", "KFF Peak1 (4Q)", "KFF Peak2 (4Q)"},
             {}},
            {PS::SPLIT,
             {"SPLIT_TVF_FILTER_TYPE"},
             {"LPF(with-2ndQ)", "HPF(with-2ndQ)", "BPF(with-2ndQ)", "LPF(non-1stQ)",
              "LPF(non-2ndQ)"},
             {}},
            {PS::INST,
             {"INST_TVF_FILTER_TYPE"},
             {"LPF(with-2ndQ)", "HPF(with-2ndQ)", "BPF(with-2ndQ)", "LPF(non-1stQ)",
              "LPF(non-2ndQ)"},
             {}},
            {PS::LAYERTONE,
             {"LAYERTONE_LAYERTONE_OSC_FILTER_TYPE"},
             {"LPF(with-2ndQ)", "HPF(with-2ndQ)", "BPF(with-2ndQ)", "LPF(non-1stQ)",
              "LPF(non-2ndQ)"},
             {}},
            {PS::DRUM, {"DRUM_DRUM_INSTRUMENTS_LINE_SELECT"}, {"Thru", "DSP", "Common"}, {}},
            {PS::SPLIT, {"SPLIT_WAVE_SPLITS_WAVE_START_TYPE"}, zeroToThree, {}},
            {PS::INST, {"INST_WAVE_START_TYPE"}, zeroToThree, {}},
            {PS::SPLIT, {"SPLIT_WAVE_SPLITS_WAVE_LOOP_TYPE"}, {"0", "1"}, {}},
            {PS::INST, {"INST_WAVE_LOOP_TYPE"}, {"0", "1"}, {}},
            {PS::SPLIT,
             {"SPLIT_WAVE_SPLITS_TVA_ENV_NUMBER", "SPLIT_WAVE_SPLITS_TVF_ENV_NUMBER",
              "SPLIT_WAVE_SPLITS_KFF_ENV_NUMBER"},
             zeroToThree,
             {}},
            {PS::MELODY, {"MELODY_DCO_NUMBER"}, {"1", "2"}, {}},
            {PS::WYMELODY, {"WYMELODY_DCO_NUMBER"}, {"1", "2"}, {}},
            {PS::VERSATILE, {"VERSATILE_DCO_NUMBER"}, {"1", "2"}, {}},
            {PS::TONE, {"TONE_TONE_ACOUSTIC_SIM_HAMMER_TOUCH_TABLE"}, {"Normal", "Bright"}, {}},
            {PS::TONE, {"TONE_TONE_DSPPAN"}, {"pre DSP", "post DSP"}, {}},
            {PS::TONE,
             {"TONE_TONE_STRETCH_TUNING"},
             {"OFF", "Piano1", "Piano2", "Piano3", "Piano4", "Piano5", "E.Piano1", "E.Piano2"},
             {}},
            {PS::TONE, {"TONE_TONE_LINE_SELECT"}, {"Direct", "DSP"}, {}},
    };
}

// Empty without current settings, which makes assignListFile() use its built-in list.
QString settingText(const char *key)
{
    if (!Settings::s_current)
        return QString();
    return Settings::s_current->m_values[QString::fromLatin1(key)].toString();
}

} // namespace

void PsItemStringTable::initialize()
{
    // Held over the whole loop so that no other thread sees the table half filled.
    const Hold hold;
    for (const FixedList &list : fixedLists()) {
        for (const QString &parameter : list.parameters)
            assign(qMakePair(list.category, PsUtility::stringToId(list.category, parameter)),
                   list.items, list.values);
    }
}

void PsItemStringTable::assign(const Key &key, const QStringList &names,
                               const QList<unsigned int> &values)
{
    assignDelegate(key, new NormalDelegate(names, values));
}

void PsItemStringTable::assign(const Key &key, const QStringList &names)
{
    assign(key, names, {});
}

// Takes ownership of the delegate, so it must come from new and be passed once only. An earlier
// delegate under the key is replaced, and deleted when the last shared pointer to it goes.
void PsItemStringTable::assignDelegate(const Key &key, Delegate *delegate)
{
    const Hold hold;
    m_delegates.insert(key, QSharedPointer<Delegate>(delegate));
}

void PsItemStringTable::assignPsList(const Key &key, Category category)
{
    assign(key, getPresetPsList(category).names);
}

// Each category counts from 0 again: lists of three and two names give the values 0, 1, 2, 0, 1.
// The suffix keeps equal names of two categories apart, but a value alone does not tell the
// category.
void PsItemStringTable::assignMultiPsList(const Key &key, const QList<Category> &categories)
{
    QStringList names;
    QList<unsigned int> values;
    for (Category category : categories) {
        const QString suffix = QLatin1Char('.') + PsUtility::categoryInfo(category).name.toLower();
        const QStringList list = getPresetPsList(category).names;
        for (int i = 0; i < list.size(); ++i) {
            names << list.at(i) + suffix;
            values << unsigned(i);
        }
    }
    assign(key, names, values);
}

// Values are offset by the first serial of their memory: if that is 100, its names get 100, 101
// and so on. Names get no suffix here.
void PsItemStringTable::assignMultiPsList(const Key &key, Category category,
                                          const QList<MemType> &memTypes)
{
    QStringList names;
    QList<unsigned int> values;
    for (MemType memType : memTypes) {
        const QStringList list = getPsList(category, memType).names;
        const unsigned int top = getMemTop(category, memType);
        for (int i = 0; i < list.size(); ++i) {
            names << list.at(i);
            values << top + unsigned(i);
        }
    }
    assign(key, names, values);
}

// The built-in list stands in only for an empty path; a path that cannot be opened yields the
// single item "/ERROR". Explicit values equal the positions, but send lookups through the value
// list.
void PsItemStringTable::assignListFile(const Key &key, const char *settingsKey,
                                       const QString &builtIn, bool explicitValues)
{
    QString path = settingText(settingsKey);
    if (path.isEmpty())
        path = builtIn;
    const QStringList names = loadStringListFromFile(path);
    QList<unsigned int> values;
    if (explicitValues) {
        for (int i = 0; i < names.size(); ++i)
            values << unsigned(i);
    }
    assign(key, names, values);
}

void PsItemStringTable::assignTableList(const Key &key)
{
    assignListFile(key, "TableListPath", QStringLiteral(":/list/table.lst"), false);
}

void PsItemStringTable::assignFilterTableList(const Key &key)
{
    assignListFile(key, "FilterTableListPath", QStringLiteral(":/list/filter_table.lst"), false);
}

void PsItemStringTable::assignLfoWaveList(const Key &key)
{
    assignListFile(key, "LfoWaveListPath", QStringLiteral(":/list/lfowave.lst"), true);
}

void PsItemStringTable::assignStretchTuneList(const Key &key)
{
    assignListFile(key, "StretchTuneListPath", QStringLiteral(":/list/StretchTune.lst"), false);
}

// Blank and "#" lines become items too, unlike in PsDataList::load, so an item's position is its
// line number counted from 0.
QStringList PsItemStringTable::loadStringListFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("/ERROR")};
    QStringList items;
    QTextStream in(&file);
    while (!in.atEnd())
        items << in.readLine();
    return items;
}

PsDataList PsItemStringTable::getPsList(Category category, MemType memType)
{
    Settings::PsDataType::E kind = Settings::PsDataType::PresetList;
    switch (memType) {
    case PS::User:
        kind = Settings::PsDataType::UserList;
        break;
    case PS::Preset2:
        kind = Settings::PsDataType::Preset2List;
        break;
    case PS::Work:
        kind = Settings::PsDataType::WorkList;
        break;
    case PS::Dwl:
        kind = Settings::PsDataType::DwlList;
        break;
    // Preset and any other type without a case keep PresetList.
    default:
        break;
    }
    QString path;
    if (Settings::s_current)
        path = Settings::s_current->m_values[Settings::generatePsDataKey(category, kind)]
                       .toString();
    PsDataList list;
    try {
        // An empty path, as left when there are no settings, throws like a missing file. That
        // happens before any name is read, so "/ERROR" is then the only name.
        list.load(path);
    } catch (...) {
        list.names << QStringLiteral("/ERROR");
    }
    return list;
}

PsDataList PsItemStringTable::getPresetPsList(Category category)
{
    return getPsList(category, PS::Preset);
}

PsDataList PsItemStringTable::getUserPsList(Category category)
{
    return getPsList(category, PS::User);
}

PsDataList PsItemStringTable::getPreset2PsList(Category category)
{
    return getPsList(category, PS::Preset2);
}

PsDataList PsItemStringTable::getWorkPsList(Category category)
{
    return getPsList(category, PS::Work);
}

PsDataList PsItemStringTable::getDwlPsList(Category category)
{
    return getPsList(category, PS::Dwl);
}

unsigned int PsItemStringTable::getMemTop(Category category, MemType memType)
{
    // Guards the index into firstSerial.
    if (memType < PS::Preset || memType >= PS::MemTypeCount)
        return 0;
    return unsigned(PsUtility::categoryInfo(category).firstSerial[memType]);
}

bool PsItemStringTable::isValid(const Key &key) const
{
    const Hold hold;
    return m_delegates.contains(key);
}

bool PsItemStringTable::existDelegate(const Key &key) const
{
    const Hold hold;
    return m_delegates.contains(key);
}

// Empty both for an unknown key and for a delegate without items; existDelegate() tells the two
// apart.
QStringList PsItemStringTable::getList(const Key &key) const
{
    const Hold hold;
    const auto delegate = m_delegates.value(key);
    return delegate ? delegate->getStringList() : QStringList();
}

QStringList PsItemStringTable::getList(const Key &key, const PsDataContainer *container,
                                       const QVector<unsigned short> &block, int index)
{
    // One lock over both steps keeps another thread from changing the shared delegate's mode
    // before the items are read.
    const Hold hold;
    setDelegateMode(key, container, block, index);
    return getList(key);
}

QList<unsigned int> PsItemStringTable::getPsValueList(const Key &key) const
{
    const Hold hold;
    const auto delegate = m_delegates.value(key);
    return delegate ? delegate->getPsValueList() : QList<unsigned int>();
}

// Pairs are (lowest, highest), both included; psValueToString() takes a pair's position as that of
// its item.
QList<QPair<unsigned int, unsigned int>>
PsItemStringTable::getRangedPsValueList(const Key &key) const
{
    const Hold hold;
    const auto delegate = m_delegates.value(key);
    return delegate ? delegate->getRangedPsValueList() : QList<QPair<unsigned int, unsigned int>>();
}

bool PsItemStringTable::existPsValueList(const Key &key) const
{
    return !getPsValueList(key).isEmpty();
}

bool PsItemStringTable::hasDelegateSpecialDefaultValue(const Key &key) const
{
    const Hold hold;
    const auto delegate = m_delegates.value(key);
    return delegate && delegate->hasSpecialDefaultValue();
}

// Gives 0 also when the key has no delegate, so ask hasDelegateSpecialDefaultValue() first.
unsigned int PsItemStringTable::delegateSpecialDefaultValue(const Key &key) const
{
    const Hold hold;
    const auto delegate = m_delegates.value(key);
    return delegate ? delegate->specialDefaultValue() : 0;
}

void PsItemStringTable::setDelegateMode(const Key &key, const PsDataContainer *container,
                                        const QVector<unsigned short> &block, int index)
{
    const Hold hold;
    const auto delegate = m_delegates.value(key);
    if (delegate)
        delegate->setMode(container, block, index);
}

// Finds the text among the items and takes the value at the same position, or the position itself
// if there are no values: with the wave format list "Lossless" at position 1 gives 2. Duplicate
// texts resolve to the first. As 0 can be a real value, only `ok`, which may be null, tells a
// failure.
unsigned int PsItemStringTable::psValue(const Key &key, const QString &text, bool *ok) const
{
    const Hold hold;
    if (ok)
        *ok = true;
    const auto delegate = m_delegates.value(key);
    if (!delegate) {
        if (ok)
            *ok = false;
        return 0;
    }
    const QStringList items = delegate->getStringList();
    // Without items the parameter is a plain number; a text that is none gives 0 with `ok` still
    // true.
    if (items.isEmpty()) {
        bool number = false;
        const unsigned int value = text.toUInt(&number);
        return number ? value : 0;
    }
    const int position = items.indexOf(text);
    if (position < 0) {
        if (ok)
            *ok = false;
        return 0;
    }
    const QList<unsigned int> values = delegate->getPsValueList();
    if (values.isEmpty())
        return unsigned(position);
    if (position >= values.size()) {
        if (ok)
            *ok = false;
        return 0;
    }
    return values.at(position);
}

// Works out a position first, from the ranges, the value list or, with no values, the value
// itself, then takes the item there: wave format 3 is at position 2 and gives "PCM".
QString PsItemStringTable::psValueToString(const Key &key, unsigned int value, bool *ok) const
{
    const Hold hold;
    if (ok)
        *ok = true;
    auto fail = [ok] {
        if (ok)
            *ok = false;
        return QString();
    };
    const auto delegate = m_delegates.value(key);
    if (!delegate)
        return fail();
    const QStringList items = delegate->getStringList();
    const QList<unsigned int> values = delegate->getPsValueList();
    qint64 position = -1;
    if (!values.isEmpty()) {
        // Ranges are asked for only when a value list exists, and then replace the exact search.
        // If ranges overlap, the first one holding the value wins.
        const auto ranges = delegate->getRangedPsValueList();
        if (!ranges.isEmpty()) {
            for (int i = 0; i < ranges.size(); ++i) {
                if (ranges.at(i).first <= value && value <= ranges.at(i).second) {
                    position = i;
                    break;
                }
            }
        } else {
            position = values.indexOf(value);
        }
        if (position < 0)
            return fail();
    } else {
        position = value;
    }
    // The position has 64 bits so that a value such as 4294967295 stays positive and fails here
    // instead of becoming a negative index. A delegate without items fails too, although psValue()
    // reads plain numbers for it.
    if (position >= (qint64(1) << 31) || position >= items.size())
        return fail();
    return items.at(int(position));
}

} // namespace nuv::velk::data
