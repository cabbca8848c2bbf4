/*
 * Keeps an editor tab's pages and the keyboard's current area in step. onSelectData() leads from
 * the page: it stashes an unsaved edit in m_tempData, switches the keyboard, then restores a
 * stashed edit or reads Work. reloadKeyboardToPc() follows the keyboard instead, and
 * reloadPcToKeyboard() sends the page. The selection lives in m_pcCategory, m_pcMemType and
 * m_pcArea, which the first two roll back when the switch or the read they depend on fails.
 * Container changes raise m_parameterEdited and a matching keyboard flag. setupEditorWidget() must
 * give a widget its container before initialize() connects it.
 */
#include "ParameterEditorWidget.h"

#include "AreaSwitchInfo.h"
#include "DataCategory.h"
#include "EditorWidgetBase.h"
#include "KeyboardCommunicator.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "ParameterEditorPage.h"
#include "ParameterEditorRootWidget.h"
#include "PartsSynchronizer.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "../../wend/source/etc/Settings.h"
#include "WaitingNotifierWindow.h"
#include "ui_ParameterEditorWidget.h"

#include <QDir>
#include <QFileDevice>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>

namespace nuv::rula::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::comm::CommandErrorCode;
using nuv::lodge::data::DataCategory;
using nuv::lodge::data::KeyboardInfo;
using nuv::lodge::data::ToneAreaSwitchInfo;
using nuv::lodge::data::ToneDataCategory;
using nuv::lodge::gui::MessageDialog;
using nuv::lodge::gui::WaitingNotifierWindow;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::PsAllParameterHandler;

namespace {

// Stage-setting parameter that holds a part's tone number; the part is the first block number of
// its key.
constexpr unsigned kPatchPartToneNum = 228;
constexpr unsigned kToneEditFlag = 203;  // SYSTEM_UIM_TONE_EDIT_FLAG
constexpr unsigned kPatchEditFlag = 205; // SYSTEM_UIM_PATCH_EDIT_FLAG
constexpr unsigned kSpecPatchFilter = 1; // SPEC_PATCH_FILTER
// This and the next three are message types for MessageDialog::request().
constexpr int kCommunicationErrorType = 1;
constexpr int kBulkDumpDisabledType = 11;
constexpr int kFileWriteErrorType = 3;
constexpr int kPianoDataDifferentType = 9;

// Once the switch has gone to the keyboard the selection must finish, or the keyboard
// and the page name different areas.
template<typename Step>
CommandErrorCode::T afterSwitch(Step step)
{
    return KeyboardCommunicatorVelk::askAgainWhileBusy(step);
}

bool modelHasEditFlags()
{
    return KeyboardInfo::sm_nowKeyboard && KeyboardInfo::sm_nowKeyboard->hasEditFlags();
}

// The edit-flag parameter and data index the tab's current category uses; false when
// it uses none.
bool editFlagAddress(PS::Category category, int toneArea, unsigned *id, unsigned *index)
{
    // The tone family has one flag per part, a stage setting a single one. With toneArea 2 a tone
    // gives id 203 and index 2, while PATCH gives id 205 and index 0. When the result is false, id
    // and index are left unwritten.
    if (ToneDataCategory::isFamily(category) && toneArea >= 0 && toneArea <= 3) {
        *id = kToneEditFlag;
        *index = unsigned(toneArea);
        return true;
    }
    if (category == PS::PATCH) {
        *id = kPatchEditFlag;
        *index = 0;
        return true;
    }
    return false;
}

PS::Category melodyAsTone(PS::Category category)
{
    // MELODY shares the page and the area handling of TONE, so it is mapped before any page
    // lookup.
    return category == PS::MELODY ? PS::TONE : category;
}

} // namespace

// Shared by all tabs. It is a count and not a flag so that blocks can nest; edit flags are sent
// only while it is 0.
int ParameterEditorWidget::s_blockEditFlagCount_global = 0;

ParameterEditorWidget::ParameterEditorWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ParameterEditorWidget)
{
    ui->setupUi(this);
    connect(ui->pages, &QStackedWidget::currentChanged, this, &ParameterEditorWidget::onChangePage);
}

ParameterEditorWidget::~ParameterEditorWidget()
{
    delete ui;
}

QStackedWidget *ParameterEditorWidget::pages() const
{
    return ui->pages;
}

ParameterEditorPage *ParameterEditorWidget::pageOf(Category category) const
{
    return m_pageOfCategory.value(category, nullptr);
}

// Pages and editor widgets.

void ParameterEditorWidget::initialize(const QList<ParameterEditorPage *> &pages,
                                       const QList<Category> &categories)
{
    for (ParameterEditorPage *page : pages) {
        ui->pages->addWidget(page);
        for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
            w->setMinimumSize(w->minimumSizeHint());
            w->resize(w->minimumSizeHint());
            connect(w, &EditorWidgetBase::communicationErrorOccured, this,
                    &ParameterEditorWidget::showCommunicationError);
            connect(w, &EditorWidgetBase::bulkDumpDisalbedErrorOccured, this,
                    &ParameterEditorWidget::showBulkDumpDisabledError);
            connect(w, &EditorWidgetBase::undoBufferAppended, this,
                    &ParameterEditorWidget::onUndoBufferItemAppended);
            connect(w, &EditorWidgetBase::undoBufferChanged, this,
                    &ParameterEditorWidget::setUndoRedoButtonEnabled);
            // A widget without a container gets no edit tracking, which is why setupEditorWidget()
            // has to come first. This form of the slot also sends the edit flag to the keyboard.
            if (PsDataContainer *container = w->psData())
                connect(container, qOverload<>(&PsDataContainer::changed), this,
                        qOverload<>(&ParameterEditorWidget::setParameterEditedFlag));
            connect(this, &ParameterEditorWidget::resetWidgetTabPosition, w,
                    &EditorWidgetBase::resetWidgetTabPosition);
        }
    }
    // The two lists are paired by index and the shorter one sets the limit. Inserting a category a
    // second time replaces the earlier page.
    for (int i = 0; i < pages.size() && i < categories.size(); ++i)
        m_pageOfCategory.insert(categories.at(i), pages.at(i));
    setUndoRedoButtonEnabled();
}

void ParameterEditorWidget::initialize(ParameterEditorPage *page)
{
    initialize(QList<ParameterEditorPage *>{page}, QList<Category>{page->m_category});
}

QString ParameterEditorWidget::editorStyleSheet()
{
    return KeyboardInfo::sm_nowKeyboard
            ? KeyboardInfo::sm_nowKeyboard->panelStyleSheet(QStringLiteral("QGroupBox"))
            : QString();
}

void ParameterEditorWidget::setupEditorWidget(EditorWidgetBase *widget, uint area)
{
    auto *container = new PsDataContainer(widget->category(), widget);
    if (KeyboardInfo::sm_nowKeyboard)
        widget->applyPanelStyleSheet(editorStyleSheet());
    widget->setPsData(container);
    container->setPsRelationship(container->memType(), int(area));
    container->m_uselessKeys = widget->uselessKeys();
    widget->reloadListItems();
    widget->initialize();
    widget->setWindowFlags(Qt::WindowFlags());
    container->unlock();
    // Connected last, after the widget has its lists and initial state, so that nothing changed
    // during the build is broadcast to the tabs.
    if (m_rootWidget)
        connect(container, qOverload<PsDataContainer *, QString>(&PsDataContainer::changed),
                m_rootWidget, &ParameterEditorRootWidget::broadcastPsDataChanged);
}

void ParameterEditorWidget::onChangePage(int index)
{
    auto *page = qobject_cast<ParameterEditorPage *>(ui->pages->widget(index));
    if (!page)
        return;
    // Only the category follows a page change made by the stack itself; memory type and area keep
    // the values of the last selection.
    m_pcCategory = page->m_category;
}

ParameterEditorPage *ParameterEditorWidget::currentPage() const
{
    return qobject_cast<ParameterEditorPage *>(ui->pages->currentWidget());
}

ParameterEditorWidget::EditorWidgetBase *ParameterEditorWidget::getEditorWidget(Category category) const
{
    ParameterEditorPage *page = currentPage();
    if (!page)
        return nullptr;
    // Searches the current page only and matches the container's category, so a widget on another
    // page is not found even if it exists.
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets))
        if (w->psData() && w->psData()->category() == category)
            return w;
    return nullptr;
}

void ParameterEditorWidget::deliveryPsDataChangedToEditorWidgets(PsDataContainer *container,
                                                                 QString key)
{
    ParameterEditorPage *page = pageOf(m_pcCategory);
    if (!page || !container)
        return;
    const QList<EditorWidgetBase *> widgets = page->m_editorWidgets;
    for (EditorWidgetBase *w : widgets)
        if (w->isLinkRequired(key))
            w->executePsDataSettingByLink(container, key);
    // changeKeyboardCurrentArea() broadcasts a PATCH container itself. Without this flag the tab
    // would answer its own broadcast by reading Work again in the middle of the selection.
    if (m_changingKeyboardArea || container->category() != PS::PATCH)
        return;
    // While the root widget carries this property, the links above are still served but the
    // keyboard is not read again.
    if (m_rootWidget && m_rootWidget->property("LOADFROMFILE").toBool())
        return;
    velk::data::PsDataSpecifier specifier;
    container->extractPsInfoFromKey(key, specifier);
    // Only the tab whose part got another tone reloads: a key with first block 1 concerns the tab
    // with m_toneArea 1 and leaves the others alone. A tab showing a category outside the tone
    // family does not react either.
    if (specifier.id == kPatchPartToneNum && ToneDataCategory::isFamily(m_pcCategory)
        && !specifier.block.isEmpty() && specifier.block.first() == m_toneArea)
        reloadKeyboardToPc();
}

void ParameterEditorWidget::setDetachedWindowVisibles(bool b)
{
    ParameterEditorPage *page = currentPage();
    if (!page)
        return;
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets))
        w->setDetachedWindowVisibles(b);
}

void ParameterEditorWidget::showCommunicationError()
{
    MessageDialog::request(kCommunicationErrorType, QString());
}

void ParameterEditorWidget::showBulkDumpDisabledError()
{
    MessageDialog::request(kBulkDumpDisabledType, QString());
}

void ParameterEditorWidget::paintEvent(QPaintEvent *event)
{
    static const QColor background(247, 247, 247);
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

// Areas.

int ParameterEditorWidget::getPsNumber(Category category, MemType memType, int area,
                                       const AreaSwitchInfo *info)
{
    // Builds an index into a list that shows presets first and user areas after them, then lets
    // info turn that index into the keyboard's number. User area 3 of DRUM becomes index 23;
    // preset area 3 stays 3. Without info the index itself is returned.
    if (memType == PS::Special)
        return 0;
    int index = area;
    if (memType == PS::User) {
        if (category == PS::DRUM) {
            index += 20;
        } else if (category == PS::TONE) {
            if (const auto *tone = dynamic_cast<const ToneDataCategory *>(
                        DataCategory::fromPsId(PS::TONE, 0)))
                index += tone->uiPresetDataCount();
        } else {
            index += PS::PsUtility::categoryInfo(PS::TONE, false).areaCount[PS::Preset];
        }
    }
    return info ? int(info->listIndexToArea(unsigned(index))) : index;
}

void ParameterEditorWidget::selectDataByKeyboardCurrent()
{
    Category category = PS::NO_CATEGORY;
    MemType memType = PS::Preset;
    int area = -1;
    // This is a full selection, not a plain read: an unsaved edit is stashed and the keyboard is
    // switched to the area it has just named.
    if (getKeyboardCurrentState(&category, &memType, &area))
        onSelectData(category, memType, area);
}

// The outputs are written only after both reads have succeeded, so on false the caller's values
// are unchanged. A failed read shows a message; a page without switch info fails silently.
bool ParameterEditorWidget::getKeyboardCurrentState(Category *category, MemType *memType,
                                                    int *area)
{
    ParameterEditorPage *page = currentPage();
    if (!page || !page->m_areaSwitchInfo)
        return false;
    const Category read = page->m_areaSwitchInfo->getPageCategoryFromKeyboard();
    if (read == PS::NO_CATEGORY) {
        MessageDialog::requestForAction(KeyboardCommunicatorVelk::lastReadError());
        return false;
    }
    MemType readMemType = PS::Preset;
    unsigned readArea = 0;
    if (!page->m_areaSwitchInfo->getCurrentMemTypeAndAreaFromKeyboard(&readMemType, &readArea)) {
        MessageDialog::requestForAction(KeyboardCommunicatorVelk::lastReadError());
        return false;
    }
    *category = read;
    *memType = readMemType;
    *area = int(readArea);
    return true;
}

// The order is: stash the old edit, move the page, switch the keyboard, fill the page. A failed
// switch undoes the first two steps. A failed transfer after it does not, because the keyboard has
// already moved to the new area.
bool ParameterEditorWidget::onSelectData(Category category, MemType memType, int area)
{
    category = melodyAsTone(category);
    if (area < 0)
        return false;
    WaitingNotifierWindow wait(nullptr);
    wait.display();

    const QString oldText = currentAreaString();
    // saveToTemp() overwrites an entry of the same name, so the earlier stash is remembered here
    // and can be put back if the switch fails.
    const bool hadOldTemp = m_tempData.contains(oldText);
    const QList<ZarnFileBody> oldTemp = m_tempData.value(oldText);
    // Has to run before changePcCurrentArea(), while the page still holds the old area's data.
    // Selecting the same area again with an edit open finds this stash below and brings the edit
    // back; resetCurrentData() therefore clears both the mark and the stash first.
    if (m_parameterEdited)
        if (ParameterEditorPage *page = pageOf(m_pcCategory))
            saveToTemp(page, oldText);
    const Category oldCategory = m_pcCategory;
    const MemType oldMemType = m_pcMemType;
    const int oldArea = m_pcArea;

    changePcCurrentArea(category, memType, area);
    const ErrorCode code = changeKeyboardCurrentArea(category, memType, area);
    if (code != CommandErrorCode::NoError) {
        // Also shows the old page again and emits pcCurrentAreaChanged() a second time, so
        // listeners follow the way back.
        changePcCurrentArea(oldCategory, oldMemType, oldArea);
        // The edit stays the page's own, as before the selection.
        if (hadOldTemp)
            m_tempData.insert(oldText, oldTemp);
        else
            m_tempData.remove(oldText);
        MessageDialog::requestForAction(code);
        return false;
    }

    ParameterEditorPage *page = pageOf(category);
    // Valid only after the move, since the text is formed from the members that
    // changePcCurrentArea() has just set.
    const QString newText = currentAreaString();
    if (m_tempData.contains(newText)) {
        // The saved edit goes back into the page and to Work, so the page shows and
        // the keyboard plays this area's data, not the previous area's.
        if (page) {
            // Bodies and widgets are paired by position. A pair whose categories differ is
            // skipped, so data never goes into a widget of another kind.
            const QList<ZarnFileBody> bodies = m_tempData.value(newText);
            for (int i = 0; i < bodies.size() && i < page->m_editorWidgets.size(); ++i)
                if (bodies.at(i).category == page->m_editorWidgets.at(i)->category())
                    assignBulkData(bodies.at(i).data, page->m_editorWidgets.at(i));
        }
        // The page holds the edit whether or not Work got it; its box says which.
        const bool sent = !page || reloadPcToKeyboardInternal_Normal(page);
        // The restored data is still an unsaved edit, so it is marked again and will be stashed
        // anew when the user leaves the area. The argument false keeps this call from sending the
        // keyboard flag.
        setParameterEditedFlag(false);
        return sent;
    }
    // changeKeyboardCurrentArea() reports NoError for a category without a page, so that case gets
    // this far and has to be turned away here.
    if (!page)
        return false;
    const ErrorCode received
            = afterSwitch([this, page] { return receiveAndAssignWorkBulkData(page); });
    if (received != CommandErrorCode::NoError) {
        MessageDialog::requestForAction(received);
        return false;
    }
    // Cleared after the transfer and not before, because assigning data changes the containers and
    // their signal can raise the mark again.
    m_parameterEdited = false;
    return true;
}

QString ParameterEditorWidget::currentAreaString() const
{
    // The text is more than a label: it is the key under which m_tempData keeps an area's edit.
    // Changing its form affects which stash is found.
    if (m_pcArea < 0)
        return QStringLiteral("Not Selected");
    if (!KeyboardInfo::sm_nowKeyboard)
        return QString::number(m_pcArea);
    return KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(m_pcCategory, m_pcMemType, m_pcArea);
}

void ParameterEditorWidget::saveToTemp(ParameterEditorPage *page, const QString &areaText)
{
    m_tempData.insert(areaText, getZarnfFileBodies(page));
}

void ParameterEditorWidget::removeTemp(const QString &areaText)
{
    m_tempData.remove(areaText);
}

// Moves the page side only; the keyboard is not told. Callers switch it separately and call this
// again with the old values to go back.
void ParameterEditorWidget::changePcCurrentArea(Category category, MemType memType, int area)
{
    // Looked up before the members change, since afterwards the old category is gone and its
    // detached windows could not be hidden.
    ParameterEditorPage *oldPage = pageOf(m_pcCategory);
    m_pcCategory = category;
    m_pcMemType = memType;
    m_pcArea = area;
    ParameterEditorPage *newPage = pageOf(category);
    if (newPage) {
        ui->pages->setCurrentWidget(newPage);
        // The stack's page change resets the category to the page's own one.
        m_pcCategory = category;
        updateWidgetPsNumber(newPage);
    }
    // Detached windows are touched only when the page really changes; moving between areas of one
    // page leaves them as they are.
    if (oldPage != newPage) {
        if (oldPage)
            for (EditorWidgetBase *w : qAsConst(oldPage->m_editorWidgets))
                w->setDetachedWindowVisibles(false);
        if (newPage)
            for (EditorWidgetBase *w : qAsConst(newPage->m_editorWidgets))
                w->setDetachedWindowVisibles(true);
    }
    Q_EMIT pcCurrentAreaChanged(category, memType, area);
}

void ParameterEditorWidget::changePcCurrentAreaIfCategoryAltered(Category category,
                                                                 MemType memType, int area)
{
    if (category != m_pcCategory)
        changePcCurrentArea(category, memType, area);
}

CommandErrorCode::T ParameterEditorWidget::changeKeyboardCurrentArea()
{
    return changeKeyboardCurrentArea(m_pcCategory, m_pcMemType, m_pcArea);
}

CommandErrorCode::T ParameterEditorWidget::changeKeyboardCurrentArea(Category category,
                                                                      MemType memType, int area)
{
    ParameterEditorPage *page = pageOf(category);
    // Nothing to switch counts as success, here and for an area that is not switchable, so callers
    // carry on with their transfer.
    if (!page || !page->m_areaSwitchInfo)
        return CommandErrorCode::NoError;
    const AreaSwitchInfo *info = page->m_areaSwitchInfo;
    // Clears the flag on every return below. The flag has to stay up until the end, as the
    // broadcast near the end relies on it to keep this tab from reloading itself.
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{m_changingKeyboardArea};
    m_changingKeyboardArea = true;

    if (!info->isAreaSwitchable())
        return CommandErrorCode::NoError;
    KeyboardCommunicatorVelk *comm = KeyboardCommunicatorVelk::instance();
    if (!comm)
        return CommandErrorCode::CommunicationError;
    // Asked before anything is sent, so a refusal leaves the keyboard in its old area.
    const ErrorCode enabled = comm->checkBulkSessionEnabled();
    if (enabled != CommandErrorCode::NoError)
        return enabled;

    const unsigned value =
            memType == PS::Special ? 0 : unsigned(getPsNumber(category, memType, area, info));
    if (info->usesSpecialWay()) {
        // Its failing steps are reads made before anything is switched.
        const int result = info->exeSpecialWay(value);
        if (result != 0)
            return comm->lastReadNotExecuted() ? CommandErrorCode::NotExecuted : ErrorCode(result);
    } else {
        comm->sendParameter(info->category(), ushort(info->psId()), value, ushort(info->psIndex()),
                            0, info->psBlock(), PS::Work);
    }
    // sendParameter() gives no result here, so the switch is confirmed by reading the same
    // parameter back. A failed read returns before anyone is told of the new area.
    unsigned readBack = 0;
    const ErrorCode read = afterSwitch([comm, info, &readBack] {
        bool ok = false;
        readBack = comm->receiveParameter(info->category(), ushort(info->psId()),
                                          ushort(info->psIndex()), 0, info->psBlock(), PS::Work,
                                          &ok);
        return ok ? CommandErrorCode::NoError : comm->lastReadError();
    });
    if (read != CommandErrorCode::NoError)
        return read;
    Q_EMIT keyboardCurrentAreaChanged(category, memType, area);

    if ((category == PS::TONE || category == PS::DRUM || category == PS::LAYERTONE)
        && m_rootWidget) {
        // Every tab learns that this tab's stage-setting part now plays the tone.
        PsDataContainer patch(PS::PATCH);
        patch.unlock();
        patch.m_sendCounter = -1;
        const QString key = patch.getKey(kPatchPartToneNum, {ushort(m_toneArea)}, 0);
        ToneAreaSwitchInfo toneInfo;
        toneInfo.m_category = category;
        toneInfo.m_part = 0;
        unsigned index = unsigned(area);
        // The tone number is looked up by list index, with user areas after the presets. If the
        // model lists 100 preset names, user area 3 becomes index 103, while preset area 3 stays
        // 3.
        if (memType != PS::Preset) {
            const DataCategory *dataCategory = DataCategory::fromPsId(category, 0);
            if (KeyboardInfo::sm_nowKeyboard && dataCategory)
                index += unsigned(
                        KeyboardInfo::sm_nowKeyboard->getPresetDataList(dataCategory).size());
        }
        patch.setData(toneInfo.listIndexToArea(index), key);
        // The container lives on this stack frame and ends with the block, so receivers may use
        // the pointer during the call but must not keep it.
        m_rootWidget->broadcastPsDataChanged(&patch, key);
    }
    // Compared last, after the listeners have been told. A different value gives
    // CommunicationError, on which onSelectData() returns the page to its old area.
    return readBack == value ? CommandErrorCode::NoError : CommandErrorCode::CommunicationError;
}

void ParameterEditorWidget::updateWidgetPsNumber(ParameterEditorPage *page)
{
    QHash<Category, int> seen;
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
        PsDataContainer *container = w->psData();
        if (!container)
            continue;
        // operator[] starts an unseen category at 0, so the first widget of each category keeps
        // its number. Widgets without a container are not counted.
        int &count = seen[w->category()];
        container->setPsRelationship(container->memType(), container->psNumber() + count);
        ++count;
    }
}

// Edited state.

void ParameterEditorWidget::setParameterEditedFlag()
{
    setParameterEditedFlag(true);
}

void ParameterEditorWidget::unsetParameterEditedFlag()
{
    unsetParameterEditedFlag(true);
}

// The argument decides only whether the keyboard is told. The local mark needs a selected area
// that is not Special, and it is what makes onSelectData() stash the page before leaving.
void ParameterEditorWidget::setParameterEditedFlag(bool send)
{
    if (send)
        sendEditFlagSysex(int(m_toneArea), true);
    if (m_pcArea >= 0 && m_pcMemType != PS::Special)
        m_parameterEdited = true;
}

void ParameterEditorWidget::unsetParameterEditedFlag(bool send)
{
    if (send)
        sendEditFlagSysex(int(m_toneArea), false);
    m_parameterEdited = false;
}

void ParameterEditorWidget::sendEditFlagSysex(int toneArea, bool flag)
{
    // The flag is dropped without an error while sending is blocked, when the model has no such
    // flags, and until the root widget has finished building its tabs.
    if (s_blockEditFlagCount_global != 0 || !modelHasEditFlags() || !m_rootWidget
        || !m_rootWidget->isInitialized())
        return;
    unsigned id = 0, index = 0;
    if (!editFlagAddress(m_pcCategory, toneArea, &id, &index))
        return;
    if (KeyboardCommunicatorVelk *comm = KeyboardCommunicatorVelk::instance())
        comm->sendParameter(PS::SYSTEM, ushort(id), flag ? 1 : 0, ushort(index), 0, {}, PS::Work);
}

CommandErrorCode::T ParameterEditorWidget::receiveEditFlagSysex(int toneArea, bool *flag)
{
    unsigned id = 0, index = 0;
    // Returns NoError without writing the output when there is no flag to read, so the caller must
    // give it a value beforehand, as reloadKeyboardToPc() does with false.
    if (!modelHasEditFlags() || !editFlagAddress(m_pcCategory, toneArea, &id, &index))
        return CommandErrorCode::NoError;
    KeyboardCommunicatorVelk *comm = KeyboardCommunicatorVelk::instance();
    bool ok = false;
    const unsigned value =
            comm ? comm->receiveParameter(PS::SYSTEM, ushort(id), ushort(index), 0, {}, PS::Work, &ok)
                 : 0;
    if (!ok)
        return comm ? comm->lastReadError() : CommandErrorCode::CommunicationError;
    *flag = value != 0;
    return CommandErrorCode::NoError;
}

bool ParameterEditorWidget::isEditFlagSendableGlobal()
{
    return s_blockEditFlagCount_global == 0;
}

void ParameterEditorWidget::setBlockingEditFlagSendGlobal(bool block)
{
    // Each true needs its own false. After two blocks and one release the count is 1 and sending
    // is still blocked; a release at 0 is ignored, so the count cannot go negative.
    if (block)
        ++s_blockEditFlagCount_global;
    else if (s_blockEditFlagCount_global > 0)
        --s_blockEditFlagCount_global;
}

// Checks.

bool ParameterEditorWidget::checkBulkSessionEnabledAndShowError()
{
    KeyboardCommunicatorVelk *comm = KeyboardCommunicatorVelk::instance();
    const ErrorCode code = comm ? comm->checkBulkSessionEnabled() : CommandErrorCode::CommunicationError;
    if (code == CommandErrorCode::NoError)
        return true;
    MessageDialog::requestForAction(code);
    return false;
}

// Despite the name, true means no difference: the data in Work carries the name the page shows.
// Only names are compared, so equal names with different contents pass.
bool ParameterEditorWidget::checkDataChangedAndShowError()
{
    const DataCategory *dataCategory = DataCategory::fromPsId(m_pcCategory, 0);
    const QList<int> psCategories = dataCategory ? dataCategory->psCategoryList() : QList<int>();
    lodge::comm::KeyboardCommunicator *comm = lodge::comm::KeyboardCommunicator::instance();
    if (psCategories.isEmpty() || !comm) {
        MessageDialog::request(kCommunicationErrorType);
        return false;
    }
    // A tone-family entry is asked for by the last of its categories and other data by the first.
    const auto psCategory = PS::Category(ToneDataCategory::isFamily(m_pcCategory)
                                                 ? psCategories.last()
                                                 : psCategories.first());
    bool ok = false;
    const QString name = comm->getDataName(&ok, psCategory, m_toneArea, PS::Work);
    if (!ok) {
        MessageDialog::requestForAction(comm->lastReadError());
        return false;
    }
    ParameterEditorPage *page = currentPage();
    const QString shown = page && page->m_nameLineEdit ? page->m_nameLineEdit->text() : QString();
    // Spaces at either end do not count as a difference. On a page without a name field the shown
    // text is empty, so only a blank keyboard name matches.
    if (name.trimmed() == shown.trimmed())
        return true;
    MessageDialog::request(kPianoDataDifferentType);
    return false;
}

// Transfers.

QList<QByteArray> ParameterEditorWidget::receiveWorkBulkData(ErrorCode *error,
                                                             ParameterEditorPage *page)
{
    // One request per widget in page order; receiveAndAssignWorkBulkData() depends on the answers
    // being matched to the widgets by that same order. Each widget must have a container.
    QList<lodge::comm::BulkDumpData> requests;
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
        lodge::comm::BulkDumpData request;
        request.category = w->psData()->category();
        request.memType = PS::Work;
        request.number = quint32(w->psData()->psNumber());
        requests << request;
    }
    QList<QByteArray> blocks;
    KeyboardCommunicatorVelk *comm = KeyboardCommunicatorVelk::instance();
    if (!comm) {
        *error = CommandErrorCode::CommunicationError;
        return blocks;
    }
    const QList<lodge::comm::BulkDumpData> received = comm->receiveBulkData(error, requests);
    for (const lodge::comm::BulkDumpData &record : received)
        blocks << record.data;
    return blocks;
}

CommandErrorCode::T ParameterEditorWidget::receiveAndAssignWorkBulkData(ParameterEditorPage *page)
{
    ErrorCode code = CommandErrorCode::NoError;
    const QList<QByteArray> blocks = receiveWorkBulkData(&code, page);
    // Everything is checked before anything is assigned, so a bad answer leaves the page
    // untouched. Two blocks for three widgets, or one empty block among three, both end as
    // CommunicationError.
    if (code == CommandErrorCode::NoError && blocks.size() != page->m_editorWidgets.size())
        code = CommandErrorCode::CommunicationError;
    if (code == CommandErrorCode::NoError)
        for (const QByteArray &block : blocks)
            if (block.isEmpty()) {
                code = CommandErrorCode::CommunicationError;
                break;
            }
    if (code != CommandErrorCode::NoError)
        return code;
    for (int i = 0; i < blocks.size(); ++i)
        assignBulkData(blocks.at(i), page->m_editorWidgets.at(i));
    // Works on the values just assigned, so it cannot run before the loop above.
    convertByDataVersion(page);
    return code;
}

void ParameterEditorWidget::assignBulkData(const QByteArray &data, EditorWidgetBase *widget)
{
    // Keeps the container changes below from sending the edit flag: this data replaces the page's
    // contents and is not a user's edit. The count is used directly so that an outer block stays
    // in force.
    ++s_blockEditFlagCount_global;
    velk::gui::PartsSynchronizer::disableAllSync();
    PsAllParameterHandler::assignBinaryToPsData(widget->psData(), data);
    widget->setPsData(widget->psData());
    if (s_blockEditFlagCount_global > 0)
        --s_blockEditFlagCount_global;
    // Undo steps belong to the data that was just replaced and must not be applied to the new
    // values. This clears the histories of all widgets on the current page, not just this one's.
    clearUndoBuffer();
    velk::gui::PartsSynchronizer::enableAllSync();
    if (ParameterEditorPage *page = pageOf(m_pcCategory))
        if (page->m_nameLineEdit)
            page->m_nameLineEdit->setEnabled(true);
}

// Reads which area the keyboard plays, moves the page there and fills it from Work. If the data
// cannot be read, the page selection goes back to the old area. An unsaved edit is not stashed on
// this path.
bool ParameterEditorWidget::reloadKeyboardToPc()
{
    Category category = PS::NO_CATEGORY;
    MemType memType = PS::Preset;
    int area = -1;
    if (!getKeyboardCurrentState(&category, &memType, &area))
        return false;
    category = melodyAsTone(category);
    const Category oldCategory = m_pcCategory;
    const MemType oldMemType = m_pcMemType;
    const int oldArea = m_pcArea;
    changePcCurrentArea(category, memType, area);
    ParameterEditorPage *page = pageOf(category);
    // Follows the keyboard, which may still be switching to the area it named.
    const ErrorCode code = page
            ? afterSwitch([this, page] { return receiveAndAssignWorkBulkData(page); })
            : CommandErrorCode::CommunicationError;
    if (code != CommandErrorCode::NoError) {
        changePcCurrentArea(oldCategory, oldMemType, oldArea);
        MessageDialog::requestForAction(code);
        return false;
    }
    // Reading the same area again is silent; listeners hear only of a real change of category,
    // memory type or area.
    if (m_pcCategory != oldCategory || m_pcMemType != oldMemType || m_pcArea != oldArea)
        Q_EMIT keyboardCurrentAreaChanged(m_pcCategory, m_pcMemType, m_pcArea);
    bool flag = false;
    // Work may already hold an edit, so the keyboard's own flag decides the mark. If only this
    // read fails, the page keeps the new data although the result is false.
    const ErrorCode flagCode = receiveEditFlagSysex(int(m_toneArea), &flag);
    if (flagCode != CommandErrorCode::NoError) {
        MessageDialog::requestForAction(flagCode);
        return false;
    }
    // The flag has just come from the keyboard, so it is taken over locally and not sent back.
    if (flag)
        setParameterEditedFlag(false);
    else
        m_parameterEdited = false;
    return true;
}

bool ParameterEditorWidget::reloadPcToKeyboard()
{
    return reloadPcToKeyboard(2);
}

// The argument is not read, so both forms do the same.
bool ParameterEditorWidget::reloadPcToKeyboard(int)
{
    WaitingNotifierWindow wait(nullptr);
    wait.display();
    // With no area chosen yet the page takes area 0, because the keyboard needs a definite area to
    // switch to.
    if (m_pcArea < 0)
        changePcCurrentArea(m_pcCategory, m_pcMemType, 0);
    ParameterEditorPage *page = currentPage();
    if (!page)
        return false;
    // The switch comes before the transfer, so that the page's data is the last thing to reach
    // Work.
    const ErrorCode code = changeKeyboardCurrentArea(m_pcCategory, m_pcMemType, m_pcArea);
    if (code != CommandErrorCode::NoError) {
        MessageDialog::requestForAction(code);
        return false;
    }
    const bool result = reloadPcToKeyboardInternal_Normal(page);
    // Work holds the edit only once it went.
    if (result)
        sendEditFlagSysex(int(m_toneArea), true);
    return result;
}

bool ParameterEditorWidget::reloadPcToKeyboardInternal_Normal(ParameterEditorPage *page)
{
    QList<PsAllParameterHandler::BulkDumpData> records;
    // Widgets with their own way of sending go first. They report nothing back, so the return
    // value speaks only for the records collected below. SPEC widgets are left out of both loops.
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets))
        if (w->category() != PS::SPEC && w->usesOwnSendAllData())
            w->sendAllDataToWorkForPublish();
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
        if (w->category() == PS::SPEC || w->usesOwnSendAllData())
            continue;
        PsAllParameterHandler::BulkDumpData record;
        record.container = w->psData();
        record.memType = PS::Work;
        record.number = unsigned(w->psData()->psNumber());
        records << record;
    }
    // With no records there was nothing left for the bulk dump, which counts as success.
    if (records.isEmpty())
        return true;
    // Sent after a switch of the keyboard's area, whose work may still be ahead of it.
    const ErrorCode code
            = afterSwitch([&records] { return PsAllParameterHandler::sendAllByBulkDump(records); });
    if (code != CommandErrorCode::NoError) {
        MessageDialog::requestForAction(code);
        return false;
    }
    return true;
}

void ParameterEditorWidget::on_reset_clicked()
{
    // The work is done in the callback, so nothing has been reset when this slot returns.
    MessageDialog::confirmCurrentDataReset(this, [this](bool yes) {
        if (yes)
            resetCurrentData();
    });
}

void ParameterEditorWidget::resetCurrentData()
{
    if (!checkBulkSessionEnabledAndShowError())
        return;
    WaitingNotifierWindow wait(nullptr);
    wait.display();

    const QString areaText = currentAreaString();
    const bool hadTemp = m_tempData.contains(areaText);
    const QList<ZarnFileBody> temp = m_tempData.value(areaText);
    // The edited mark and the stash are kept aside so that a failed reset can give both back.
    const bool wasEdited = m_parameterEdited;
    // With the stash and the mark both gone, onSelectData() neither saves the current edit nor
    // finds an old one, and so reads the area afresh from the keyboard.
    m_tempData.remove(areaText);
    m_parameterEdited = false;

    KeyboardCommunicatorVelk *comm = KeyboardCommunicatorVelk::instance();
    bool succeeded = false;
    bool filterRead = true;
    unsigned filter = 0;
    // For a stage setting the filter parameter is set to 0 during the selection and restored
    // afterwards. If its value cannot be read there would be nothing to restore, so the selection
    // is not attempted.
    if (m_pcCategory == PS::PATCH) {
        bool ok = false;
        filter = comm ? comm->receiveParameter(&ok, PS::SPEC, kSpecPatchFilter) : 0;
        if (ok)
            comm->sendParameter(PS::SPEC, kSpecPatchFilter, 0, 0, 0, {}, PS::Work);
        else
            MessageDialog::requestForAction(comm ? comm->lastReadError()
                                                 : CommandErrorCode::CommunicationError);
        filterRead = ok;
    }
    if (filterRead) {
        succeeded = onSelectData(m_pcCategory, m_pcMemType, m_pcArea);
        // Runs whether or not the selection succeeded, so the filter does not stay at 0. The
        // pointer is not null here: for PATCH this point is reached only after a read through it.
        if (m_pcCategory == PS::PATCH)
            comm->sendParameter(PS::SPEC, kSpecPatchFilter, filter, 0, 0, {}, PS::Work);
        Q_EMIT resetWidgetTabPosition();
    }
    if (succeeded)
        return;
    // Reached only on failure. The mark returns without a message to the keyboard, whose flag was
    // not cleared by this method.
    if (wasEdited)
        setParameterEditedFlag(false);
    if (hadTemp)
        m_tempData.insert(areaText, temp);
}

void ParameterEditorWidget::on_receiveAll_clicked()
{
    ParameterEditorPage *page = currentPage();
    if (!page)
        return;
    // Guarded pointers, because the file dialogs are answered after this slot has returned and a
    // widget may be destroyed in the meantime.
    QList<QPointer<EditorWidgetBase>> widgets;
    for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets))
        widgets << w;
    receiveAndSaveEach(widgets);
}

// Handles one widget per call and passes the rest to the dialog's callback, which calls this
// again. With widgets A, B and C, the first call asks for A's file while B and C wait in the
// captured list; an empty list ends the chain.
void ParameterEditorWidget::receiveAndSaveEach(QList<QPointer<EditorWidgetBase>> widgets)
{
    // Skips widgets destroyed since the list was made, so the first one left can be used without a
    // test.
    while (!widgets.isEmpty() && !widgets.first())
        widgets.removeFirst();
    if (widgets.isEmpty())
        return;
    const QPointer<EditorWidgetBase> widget = widgets.takeFirst();
    PsDataContainer *container = widget->psData();
    PsAllParameterHandler::receiveAll(container, PS::Work, 0);
    const QString caption = PS::PsUtility::categoryInfo(container->category(), false).name;
    // Shown, not waited in: the next set is read once this one's file is answered.
    MessageDialog::openFileDialog(
            this, caption, QDir(lodge::etc::Settings::get()->mainDataDirectory()).absolutePath(),
            QString(), lodge::gui::FileChooser::SaveFile,
            [this, widget, widgets](const QString &fileName) {
                // The widget is tested again because the dialog may have been open for a long
                // time. An empty file name skips this save, but the next widget is still offered.
                if (widget && !fileName.isEmpty()) {
                    try {
                        widget->psData()->save(fileName);
                    } catch (QFileDevice::FileError) {
                        // An unwritable file costs that one file, not the program.
                        MessageDialog::request(kFileWriteErrorType, fileName);
                    }
                }
                receiveAndSaveEach(widgets);
            });
}

void ParameterEditorWidget::clearUndoBuffer()
{
    if (ParameterEditorPage *page = currentPage())
        for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets))
            w->clearUndoBuffer();
    setUndoRedoButtonEnabled();
}

void ParameterEditorWidget::onUndoBufferItemAppended()
{
    // An edit in one widget drops the redo steps of the whole page. Otherwise a step undone
    // earlier in another widget could be redone on top of a newer edit.
    if (ParameterEditorPage *page = currentPage())
        for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets))
            w->removeUndoBufferItemsAfterCurrent();
}

void ParameterEditorWidget::setUndoRedoButtonEnabled()
{
    // The form carries no undo or redo button.
}

// Each widget has its own history, so the page's last step is found by time. If one widget's step
// is from 10:00:05 and another's from 10:00:02, the first is undone. An invalid time means the
// widget has nothing to undo.
void ParameterEditorWidget::on_undo_clicked()
{
    // Ignores a click that arrives while an undo or redo is still running; both slots share the
    // flag.
    if (m_undoRedoRunning)
        return;
    m_undoRedoRunning = true;
    EditorWidgetBase *chosen = nullptr;
    QDateTime latest;
    if (ParameterEditorPage *page = currentPage())
        for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
            const QDateTime time = w->getUndoDateTime();
            if (time.isValid() && (!chosen || time > latest)) {
                chosen = w;
                latest = time;
            }
        }
    if (chosen)
        chosen->undoCurrentData();
    setUndoRedoButtonEnabled();
    m_undoRedoRunning = false;
}

// The mirror of undo: the earliest redo time wins, so steps come back in the order they were made.
// With steps from 10:00:02 and 10:00:05, the former is redone first, and equal times go to the
// widget that comes first on the page.
void ParameterEditorWidget::on_redo_clicked()
{
    if (m_undoRedoRunning)
        return;
    m_undoRedoRunning = true;
    EditorWidgetBase *chosen = nullptr;
    QDateTime earliest;
    if (ParameterEditorPage *page = currentPage())
        for (EditorWidgetBase *w : qAsConst(page->m_editorWidgets)) {
            const QDateTime time = w->getRedoDateTime();
            if (time.isValid() && (!chosen || time < earliest)) {
                chosen = w;
                earliest = time;
            }
        }
    if (chosen)
        chosen->redoCurrentData();
    setUndoRedoButtonEnabled();
    m_undoRedoRunning = false;
}

} // namespace nuv::rula::gui
