/*
 * Moves parameter values between the editors of a page and file bodies, in both directions. Saving
 * gathers one set of bodies per editor, and a patch editor first gets the tones of the tone tabs
 * merged into its values. Loading matches bodies to the current page's editors, assigns them,
 * converts them by data version and sends the result to the keyboard. A patch takes a longer path:
 * it is assigned and sent first, then each tone tab is switched to the tone its part names and
 * filled from the patch or from the keyboard.
 */
#include "ParameterEditorWidget.h"

#include "AreaSwitchInfo.h"
#include "EditorWidgetBase.h"
#include "MessageDialog.h"
#include "ParameterEditorData.h"
#include "ParameterEditorPage.h"
#include "ParameterEditorRootWidget.h"
#include "PsDataContainer.h"

namespace nuv::rula::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Ids read from the patch's container together with a part index, so each part has its own value.
enum : unsigned int { PatchPartToneNum = 228, PatchZoneToneDataSaved = 319 };

// Name of the dynamic property set on the root widget while a patch is being assigned; code that
// reads it must use the same spelling.
const char *const LoadFromFile = "LOADFROMFILE";

} // namespace

QList<nuv::lodge::file::ZarnFileBody>
ParameterEditorWidget::getZarnfFileBodies(ParameterEditorPage *page)
{
    QList<ZarnFileBody> bodies;
    if (!page)
        return bodies;
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
        // Must come before the editor's body is taken, or the file would hold the patch without
        // the tabs' current tones.
        if (w->category() == PS::PATCH)
            adjustPatchParameterFromToneForSave();
        bodies.append(ParameterEditorData::bodiesOf({w}));
    }
    return bodies;
}

QList<nuv::lodge::file::ZarnFileBody> ParameterEditorWidget::getZarnfFileBodies()
{
    return getZarnfFileBodies(currentPage());
}

void ParameterEditorWidget::loadFromFile(nuv::lodge::file::ZarnFile *file)
{
    if (file)
        loadFromFile(file->dataList());
}

void ParameterEditorWidget::loadFromFile(const QList<ZarnFileBody> &bodies)
{
    ParameterEditorPage *page = currentPage();
    if (!page)
        return;
    // Decides who sends: a patch is sent during assignment, anything else by the single reload at
    // the end.
    bool patchLoaded = false;
    for (const auto &pair : ParameterEditorData::matchBodies(bodies, page->m_editorWidgets)) {
        if (pair.second->category() == PS::PATCH) {
            loadFromFile_patchAssignAndSend(pair.second, pair.first.data);
            patchLoaded = true;
        } else {
            assignBulkData(pair.first.data, pair.second);
        }
    }
    // Runs once all matched bodies are in place, since it works on the page's whole editor list,
    // and before the final reload, so that converted values are what goes out.
    convertByDataVersion(page);
    // A stage setting has sent itself and its tones.
    if (!patchLoaded)
        reloadPcToKeyboard(2);
}

void ParameterEditorWidget::convertByDataVersion(ParameterEditorPage *page)
{
    if (page)
        ParameterEditorData::convertByDataVersion(page->m_category, page->m_editorWidgets);
}

void ParameterEditorWidget::loadFromFile_patchAssignAndSend(EditorWidgetBase *patchWidget,
                                                            const QByteArray &patch)
{
    if (!patchWidget)
        return;
    // The assignment changes the parts' tone numbers; the tabs must not reload for that.
    if (m_rootWidget)
        m_rootWidget->setProperty(LoadFromFile, true);
    assignBulkData(patch, patchWidget);
    reloadPcToKeyboard(2);
    // Cleared before the loop below, whose area switches and reloads run with the property false.
    if (m_rootWidget)
        m_rootWidget->setProperty(LoadFromFile, false);
    if (!m_rootWidget)
        return;

    PsDataContainer *patchData = patchWidget->psData();
    const QList<ParameterEditorWidget *> tabs = m_rootWidget->getAllToneTabs();
    // The tab's position in the list serves as the part number, here and when saving.
    for (int n = 0; n < tabs.size(); ++n) {
        ParameterEditorWidget *tab = tabs.at(n);
        const QVector<unsigned short> part{static_cast<unsigned short>(n)};
        PS::Category category = PS::TONE;
        bool isPreset = false;
        unsigned int area = 0;
        nuv::lodge::data::ToneAreaSwitchInfo::toneNumToMemTypeAndArea(
                patchData->getDataAsPsValue(PatchPartToneNum, part, 0), &category, &isPreset,
                &area);
        // Melody tones are handled under the tone category, for the tab and the keyboard alike.
        if (category == PS::MELODY)
            category = PS::TONE;
        const MemType memType = isPreset ? PS::Preset : PS::User;
        // Kept because the tab is switched before the keyboard has accepted. If part 2 of parts 0
        // to 3 is refused, tabs 0 and 1 keep their new tones, tab 2 returns to these values and
        // tab 3 is untouched.
        const PS::Category oldCategory = tab->m_pcCategory;
        const MemType oldMemType = tab->m_pcMemType;
        const int oldArea = tab->m_pcArea;
        tab->changePcCurrentArea(category, memType, int(area));
        const auto switched = tab->changeKeyboardCurrentArea(category, memType, int(area));
        if (switched != nuv::lodge::comm::CommandErrorCode::NoError) {
            // The tab and the keyboard's part keep the tone they had; the later parts
            // are not tried, so one box tells why the load stopped.
            tab->changePcCurrentArea(oldCategory, oldMemType, oldArea);
            nuv::lodge::gui::MessageDialog::requestForAction(switched);
            break;
        }

        // With zero here the patch's own tone bytes are not used for this part; the tab is filled
        // from the keyboard, which has just been switched to the tone.
        if (patchData->getDataAsPsValue(PatchZoneToneDataSaved, part, 0) == 0) {
            tab->reloadKeyboardToPc();
            continue;
        }
        ParameterEditorPage *page = tab->currentPage();
        if (!page)
            continue;
        // Editors for which the patch yields no bytes keep their values and are not sent.
        for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
            if (w->category() == PS::SPEC
                || broachToneDataFromPatch(patch, w->category(), unsigned(n)).isEmpty())
                continue;
            // The stage setting keeps its tones in a layout of its own: the values go over
            // key by key, as they came in when it was saved.
            assignBulkData(ParameterEditorData::toneImageFromPatch(patchData, w->psData(),
                                                                   unsigned(n)),
                           w);
            tab->reloadPcToKeyboard(2);
        }
        tab->convertByDataVersion(page);
    }
}

QByteArray ParameterEditorWidget::broachToneDataFromPatch(const QByteArray &patch,
                                                          Category category, unsigned int number)
{
    return ParameterEditorData::broachToneDataFromPatch(patch, category, number);
}

int ParameterEditorWidget::getToneTopBytePosOfPatch(Category category, unsigned int number)
{
    return ParameterEditorData::toneTopBytePosOfPatch(category, number);
}

// Does nothing unless the page registered for the current category is a patch page with an editor
// and a root widget exists.
void ParameterEditorWidget::adjustPatchParameterFromToneForSave()
{
    ParameterEditorPage *page = m_pageOfCategory.value(m_pcCategory);
    if (!page || page->m_category != PS::PATCH || page->m_editorWidgets.isEmpty() || !m_rootWidget)
        return;
    PsDataContainer *patchData = page->m_editorWidgets.first()->psData();
    if (!patchData)
        return;
    // Pairs of part number and tone container. A tab with two editors adds two pairs with the same
    // number, and a tab without a page adds none, leaving the later numbers unchanged.
    QList<QPair<unsigned int, const PsDataContainer *>> tones;
    const QList<ParameterEditorWidget *> tabs = m_rootWidget->getAllToneTabs();
    for (int t = 0; t < tabs.size(); ++t) {
        ParameterEditorPage *tonePage = tabs.at(t)->currentPage();
        if (!tonePage)
            continue;
        for (EditorWidgetBase *w : qAsConst(tonePage->m_editorWidgets))
            tones.append({unsigned(t), w->psData()});
    }
    // The merged set is built from the patch's present values first and then swapped in with one
    // call.
    patchData->replaceValues(ParameterEditorData::patchValuesWithTones(patchData->values(), tones));
}

} // namespace nuv::rula::gui
