#pragma once

#include <functional>

#include "Owner.h"
#include "PsTypes.h"

#include <QDialog>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

class QRadioButton;
class Ui_EditDataSelector;

namespace nuv::lodge::data {
class DataCategory;
}

namespace nuv::rula::gui {

namespace PS = nuv::lodge::sysex::PS;

// The modal picker of one keyboard data item: memory, tone kind and area, with the
// user areas' names read from the keyboard while the dialog is open. Its static
// helpers label the editors' pick buttons without a dialog.
class EditDataSelector : public QDialog
{
    Q_OBJECT

public:
    struct Data
    {
        int memType = 0; // -1 Special, 0 Preset, 1 User
        PS::Category category = PS::MELODY;
        int area = 0;
        QString areaText;
    };

    // Area text and data name of a pick button.
    using ButtonText = QPair<QString, QString>;

    explicit EditDataSelector(QWidget *parent = nullptr);
    ~EditDataSelector() override;

    // Shown, not waited in, and deleted once closed: `chosen` gets the choice at OK, while
    // `context` lives; Cancel or a close gives nothing.
    void openFor(QObject *context, std::function<void(const Data &)> chosen);

    void setState(const Data *data);
    void setStateForLooper(const Data *data);

    // Restrictions; call them before setState.
    void setupForToneAreaSelection(unsigned int part);
    void setupForEtcPartToneSelection();
    void setupFor2PartToneSelection();
    void setupForZoneEtcPartToneSelection();
    void setupForUserAreaSelection();
    void setupForDsp();
    void setupForUserAreaSelector(PS::Category category, int area);

    void assignEditedInfo(QSet<QString> texts);
    int selectedMemType() const;
    QRadioButton *memTypeToRadioButton(PS::MemType memType) const;

    void switchDataList(const lodge::data::DataCategory *category, int area);
    QStringList presetDataList(const lodge::data::DataCategory *category) const;
    QStringList specialDataList(const lodge::data::DataCategory *category) const;
    void goToNextPsDataGetting(PS::Category category, int area);

    static ButtonText getDataSelectorButtonText(PS::Category category, PS::MemType memType,
                                                int area);
    static ButtonText getDataSelectorButtonText(PS::Category category, PS::MemType memType,
                                                int area, QStringList list);
    static ButtonText getDataSelectorButtonTextFromWork(PS::Category category, int number,
                                                        PS::MemType memType, int area);
    static QString areaNumberToUiString(PS::Category category, PS::MemType memType, int area,
                                        QStringList list);
    static int getPsNumber(PS::Category category, PS::MemType memType);
    static int getToneActualUserNumber();
    static int getToneActualPresetNumber();

    Ui_EditDataSelector *ui;
    // The record the dialog was opened on; holds the choice after OK.
    Data m_data;

public Q_SLOTS:
    void onSelectMemory();
    void onSelectTimbre();

private Q_SLOTS:
    void on_ok_clicked();
    void on_cancel_clicked();

public Q_SLOTS:
    void done(int result) override;

protected:
    // An area's name read for the list shown.
    virtual void onPsDataGot(QVariant result);
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The user area count the list shows for a category; melody areas are the tone
    // areas that are neither drum nor hex layer.
    static int userAreaCount(PS::Category category);
    // The tone kind a reply of TONE with this base area number belongs to.
    static const lodge::data::DataCategory *toneKindOfBaseArea(int area);
    void setTimbreEnabled(PS::Category category, bool enabled);
    void setAreaName(int area, const QString &name);

    PS::Category m_currentCategory = PS::MELODY;
    std::map<PS::Category, QRadioButton *> m_timbreRadios;
    // Of the name reads of the list shown: a new list or the dialog's close ends them.
    lodge::etc::Owner m_nameReads;
    QSet<QString> m_editedAreaTexts;
    QSet<int> m_requestedAreas;
    int m_retryCount = 0;
};

} // namespace nuv::rula::gui
