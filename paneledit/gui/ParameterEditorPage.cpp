#include "ParameterEditorPage.h"

#include "AreaSwitchInfo.h"
#include "DataCategory.h"
#include "KeyboardInfo.h"

namespace nuv::rula::gui {

using nuv::lodge::data::DataCategory;
using nuv::lodge::data::KeyboardInfo;

ParameterEditorPage::ParameterEditorPage(QWidget *parent)
    : QWidget(parent)
{ }

void ParameterEditorPage::setPsIndividualInfo(nuv::lodge::sysex::PS::Category category,
                                              nuv::lodge::data::AreaSwitchInfo *info)
{
    const DataCategory *dataCategory = DataCategory::fromPsId(category, 0);
    m_presetDataList = KeyboardInfo::sm_nowKeyboard && dataCategory
            ? KeyboardInfo::sm_nowKeyboard->getPresetDataList(dataCategory)
            : QStringList();
    m_category = category;
    m_areaSwitchInfo = info;
}

} // namespace nuv::rula::gui
