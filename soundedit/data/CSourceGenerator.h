#pragma once

#include "PsTypes.h"

#include <QByteArray>

namespace nuv::velk::data {

class CSourceGenerator
{
public:
    // The bytes of ":/tmpl/ps_<category>.c.tmpl"; empty when there is none.
    static QByteArray getTemplateData(nuv::lodge::sysex::PS::Category category);
};

} // namespace nuv::velk::data
