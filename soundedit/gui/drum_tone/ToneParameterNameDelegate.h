#pragma once

#include "PsItemStringTable.h"
#include "PsTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace nuv::velk::gui {

// One timbre type of a tone's key-on or key-off timbre.
struct TimbreTypeInfo
{
    nuv::lodge::sysex::PS::Category category;
    QString name;
    unsigned int value;
};

// The six timbre types in item order; the first is the fallback of every search.
extern const QList<TimbreTypeInfo> timbreTypeList;

// Item list of a tone's timbre number: the parameter-set names of the category that the
// tone's timbre type names.
class ToneParameterNameDelegate : public nuv::velk::data::PsItemStringTable::Delegate
{
public:
    ToneParameterNameDelegate() = default;

    QStringList getStringList() const override;
    QList<unsigned int> getPsValueList() const override;

    // Builds the lists of every timbre type's category; run before registering.
    void initialize();
    // Selects a category by its display name in lower case; anything else selects the first.
    void setTimbreNumList(QString name);
    nuv::lodge::sysex::PS::Category currentCategory() const { return m_category; }

private:
    nuv::lodge::sysex::PS::Category m_category = nuv::lodge::sysex::PS::Category(0);
    QHash<int, QStringList> m_names;
    QHash<int, QList<unsigned int>> m_values;
};

class KeyOnToneParameterNameDelegate : public ToneParameterNameDelegate
{
public:
    void setMode(const nuv::velk::data::PsDataContainer *container,
                 QVector<unsigned short> block, int index) override;
};

class KeyOffToneParameterNameDelegate : public ToneParameterNameDelegate
{
public:
    void setMode(const nuv::velk::data::PsDataContainer *container,
                 QVector<unsigned short> block, int index) override;
};

} // namespace nuv::velk::gui
