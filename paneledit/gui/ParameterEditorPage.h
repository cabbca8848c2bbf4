#pragma once

#include "PsTypes.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLineEdit;

namespace nuv::lodge::data {
class AreaSwitchInfo;
}

namespace nuv::velk::gui {
class EditorWidgetBase;
}

namespace nuv::rula::gui {

// One category's page of an editor tab. The tab reads and fills the members directly.
class ParameterEditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit ParameterEditorPage(QWidget *parent = nullptr);

    // Takes the current model's preset names of the category, then the category and
    // the info (which should be a Qt child of this page).
    void setPsIndividualInfo(nuv::lodge::sysex::PS::Category category,
                             nuv::lodge::data::AreaSwitchInfo *info);

    QList<nuv::velk::gui::EditorWidgetBase *> m_editorWidgets; // not owned, page order
    QStringList m_presetDataList;
    nuv::lodge::sysex::PS::Category m_category = nuv::lodge::sysex::PS::NO_CATEGORY;
    nuv::lodge::data::AreaSwitchInfo *m_areaSwitchInfo = nullptr;
    QLineEdit *m_nameLineEdit = nullptr; // not owned
};

} // namespace nuv::rula::gui
