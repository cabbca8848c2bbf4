#pragma once

#include "PsTypes.h"

#include <QByteArray>
#include <QStringList>

class QIODevice;

namespace nuv::velk::data {

class PsDataContainer;
class PsDataList;

// C source initialising an array of a category's parameter-set structs from PS files,
// and the group-index header of a PS name list. The device is opened and closed here;
// when it cannot be opened for writing its error text is thrown as a QString.
class CSourceGenerator
{
public:
    // The bytes of ":/tmpl/ps_<category>.c.tmpl"; empty when there is none.
    static QByteArray getTemplateData(nuv::lodge::sysex::PS::Category category);

    // declarationMode: 0 a plain array, 1 const with the section attribute outside WIN32,
    // anything else const with the section attribute.
    static void generate(nuv::lodge::sysex::PS::Category category,
                         nuv::lodge::sysex::PS::MemType memType, const QStringList &files,
                         QIODevice *device, unsigned int declarationMode, bool withFrame = true);
    static void generateOne(nuv::lodge::sysex::PS::Category category,
                            nuv::lodge::sysex::PS::MemType memType, const QString &file,
                            QIODevice *device, unsigned int declarationMode);
    static void generateGroupHeader(nuv::lodge::sysex::PS::Category category,
                                    nuv::lodge::sysex::PS::MemType memType, const PsDataList &list,
                                    QIODevice *device);
};

// A CSV table of PS files, one row block per file, from ":/tmpl/ParameterList_<category>
// .csv.tmpl". Fails like CSourceGenerator.
class ParameterListGenerator
{
public:
    static QByteArray getTemplateData(nuv::lodge::sysex::PS::Category category);
    static void generate(nuv::lodge::sysex::PS::Category category,
                         nuv::lodge::sysex::PS::MemType memType, const QStringList &files,
                         QIODevice *device);
    // The field as RFC 4180 writes it: quoted, with doubled quotes, when it holds a
    // comma, a quote or a line break.
    static QString csvField(const QString &text);
    // The cell of a "...|TEXT" key: the name parameter's elements as character codes.
    // Elements that are no number, and NULs, are left out: they have no place in a cell.
    static QString nameText(const PsDataContainer &container, const QString &key);
};

} // namespace nuv::velk::data
