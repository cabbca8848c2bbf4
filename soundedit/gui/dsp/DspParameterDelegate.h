#pragma once

#include "PsItemStringTable.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace nuv::velk::data {
class DspAlgorithmList;
}

namespace nuv::velk::gui {

// What an element of a DSP set's 7-bit parameter array means at the moment: the value names
// and default of the current algorithm's user parameter at that element. Registered by the
// DSP page for its 7-bit parameter; every container of the category consults it.
class DspParameterDelegate : public nuv::velk::data::PsItemStringTable::Delegate
{
public:
    // (algorithm display name, element index)
    using Key = QPair<QString, unsigned int>;

    ~DspParameterDelegate() override;

    QStringList getStringList() const override;
    QList<unsigned int> getPsValueList() const override;
    QList<QPair<unsigned int, unsigned int>> getRangedPsValueList() const override;
    void setMode(const nuv::velk::data::PsDataContainer *container, QVector<unsigned short> block,
                 int index) override;
    bool hasSpecialDefaultValue() const override;
    unsigned int specialDefaultValue() const override;
    // The algorithm parameter of the delegate's category.
    virtual unsigned int algorithmId() const;

    // Computes every list and default of the catalogue once.
    void initialize(const nuv::velk::data::DspAlgorithmList *list);

    unsigned int mode = 0;
    Key currentKey {QString(), 0};

private:
    QHash<Key, QStringList> stringLists;
    QHash<Key, QList<unsigned int>> psValueLists;
    QHash<Key, QList<QPair<unsigned int, unsigned int>>> rangedPsValueLists;
    QHash<Key, unsigned int> specialDefaultValues;
};

class ToneDspParameterDelegate : public DspParameterDelegate
{
public:
    unsigned int algorithmId() const override;
};

} // namespace nuv::velk::gui
