#pragma once

// Shared by the tests of the parameter editor's data and file handling.

#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"

#include <QHash>
#include <QMap>

namespace nuv::test {

// Every value of the set at its default: an image as a fresh set would give it.
inline void fillDefaults(velk::data::PsDataContainer *container)
{
    // Made once per category: the tables are large.
    static QHash<int, QMap<QString, QString>> made;
    auto it = made.find(container->category());
    if (it == made.end()) {
        QMap<QString, QString> values;
        for (const QString &key :
             velk::data::PsAllParameterHandler::makeAllKeyList(container->category()))
            values.insert(key, container->defaultPsString(key));
        it = made.insert(container->category(), values);
    }
    container->replaceValues(*it);
}

} // namespace nuv::test
