/*
 * Supplies the names and values offered for a tone's timbre number, which depend on the tone's
 * timbre type. initialize() builds one list pair per category, setMode() reads the type from the
 * container and selects a category, and the two getters return that category's lists. The key-on
 * and key-off classes differ only in the parameter they read.
 */
#include "ToneParameterNameDelegate.h"

#include "PsDataContainer.h"
#include "PsDataList.h"
#include "PsUtility.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::sysex::PS::PsUtility;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;

// The last column is not the row position: row 1 is Drum with value 2 and row 2 is Piano with
// value 1.
const QList<TimbreTypeInfo> timbreTypeList {
        {PS::MELODY, QStringLiteral("Melody"), 0},     {PS::DRUM, QStringLiteral("Drum"), 2},
        {PS::PIANO, QStringLiteral("Piano"), 1},       {PS::WYMELODY, QStringLiteral("WYMelody"), 3},
        {PS::WYPIANO, QStringLiteral("WYPiano"), 4},   {PS::LAYERTONE, QStringLiteral("LayerTone"), 5},
};

QStringList ToneParameterNameDelegate::getStringList() const { return m_names.value(m_category); }

QList<unsigned int> ToneParameterNameDelegate::getPsValueList() const
{
    return m_values.value(m_category);
}

void ToneParameterNameDelegate::initialize()
{
    m_category = timbreTypeList.first().category;
    for (const TimbreTypeInfo &type : timbreTypeList) {
        const PS::Category c = type.category;
        const auto &info = PsUtility::categoryInfo(c);
        // Values are plain positions in the joined list, so the order of the three parts fixes the
        // numbers. With 3 preset names and 2 preset areas, PresetData0 gets 3, PresetData1 gets 4
        // and the first Preset2 name gets 5.
        QStringList names = PsItemStringTable::getPresetPsList(c).names;
        for (int i = 0; i < info.areaCount[PS::Preset]; ++i)
            names << QStringLiteral("%1PresetData%2").arg(info.name).arg(i);
        names << PsItemStringTable::getPreset2PsList(c).names;
        QList<unsigned int> values;
        values.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            values << unsigned(i);
        m_names.insert(c, names);
        m_values.insert(c, values);
    }
}

void ToneParameterNameDelegate::setTimbreNumList(QString name)
{
    for (const TimbreTypeInfo &type : timbreTypeList) {
        if (PsUtility::categoryInfo(type.category).name.toLower() == name) {
            m_category = type.category;
            return;
        }
    }
    m_category = timbreTypeList.first().category;
}

void KeyOnToneParameterNameDelegate::setMode(const PsDataContainer *container,
                                             QVector<unsigned short>, int)
{
    // Without a container the category selected before stays in force.
    if (container)
        setTimbreNumList(container->getData(1, {}, 0).toLower());
}

void KeyOffToneParameterNameDelegate::setMode(const PsDataContainer *container,
                                              QVector<unsigned short>, int)
{
    // Parameter 19 is the key-off type, 18 above the key-on type.
    if (container)
        setTimbreNumList(container->getData(19, {}, 0).toLower());
}

} // namespace nuv::velk::gui
