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
    // Before a keyboard model is current there are no preset names, and a tone's data
    // category, which the model decides, is not known either.
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    const DataCategory *dataCategory = model ? DataCategory::fromPsId(category, 0) : nullptr;
    m_presetDataList = dataCategory ? model->getPresetDataList(dataCategory) : QStringList();
    m_category = category;
    m_areaSwitchInfo = info;
}

} // namespace nuv::rula::gui
