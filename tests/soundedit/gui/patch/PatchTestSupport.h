#pragma once

// Shared by the tests of the stage-setting pages: parameter ids and keys by name, and the
// items a list shows.

#include "PsDataContainer.h"
#include "PsUtility.h"

#include <QComboBox>
#include <QStringList>

namespace nuv::test {

inline unsigned int patchId(const QString &name)
{
    return lodge::sysex::PS::PsUtility::stringToId(lodge::sysex::PS::PATCH, name);
}

inline QString patchKey(const QString &name, QVector<unsigned short> block = {})
{
    return velk::data::PsDataContainer::getKey(lodge::sysex::PS::PATCH, patchId(name), block, 0);
}

inline QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace nuv::test
