/*
 * Lets a user pick one data item by memory, tone kind and area, and gives pick buttons their texts
 * without a dialog. Radio clicks and setState come together in switchDataList, which rebuilds the
 * rows from the checked memory button and the given kind. Preset names come from a cache shared by
 * the dialogs; user names are asked of the keyboard while the list is shown, with one reply
 * leading to the next request. OK stores the choice in m_data, which openFor hands on.
 */
#include "EditDataSelector.h"

#include "CommandResults.h"
#include "DataCategory.h"
#include "DeveloperLog.h"
#include "IndividualParameterCommand.h"
#include "KeyboardCommunicator.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "Styles.h"
#include "ui_EditDataSelector.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QShowEvent>

namespace nuv::rula::gui {

using lodge::data::DataCategory;
using lodge::data::KeyboardInfo;
using lodge::data::ToneDataCategory;
using PS::PsUtility;

namespace {

const QString LoadingText = QStringLiteral("<Loading>");
const QString EmptyText = QStringLiteral("<Empty>");
const QString ErrorText = QStringLiteral("<Error>");
// Failed name replies in a row before an area is given up at once.
constexpr int RetryLimit = 10;

// Preset names of every dialog, by (model code, data kind display name).
struct PresetNameCache
{
    QMutex mutex;
    QMap<QPair<QString, QString>, QStringList> names;
};

PresetNameCache &presetNameCache()
{
    static PresetNameCache cache;
    return cache;
}

// System parameters that select a parameter set and name it.
enum : unsigned short {
    SystemPsCategoryId = 167,
    SystemPsMemoryId = 168,
    SystemPsNumberId = 169,
    SystemCurrentPsNameId = 177
};
constexpr unsigned short ToneNameId = 0; // TONE_TONE_NAME
constexpr unsigned short PatchNameId = 245; // PATCH_ETC_NAME
// A button shows this many characters of a name.
constexpr int ButtonNameLength = 12;

// A 16-character name read in two halves of 8 values; empty unless both halves came.
QString readNameInHalves(PS::Category category, unsigned short id, unsigned short number)
{
    auto *comm = velk::data::PsDataContainer::keyComm();
    if (!comm)
        return QString();
    // Index 0 starts the first half and index 8 the second. If either is missing the whole name is
    // given up, so a button never shows half a name as if it were complete.
    const QVector<unsigned int> first
            = comm->receiveParameters(category, id, 0, 7, number, {}, PS::Work);
    if (first.isEmpty())
        return QString();
    const QVector<unsigned int> second
            = comm->receiveParameters(category, id, 8, 7, number, {}, PS::Work);
    if (second.isEmpty())
        return QString();
    // The cut takes all 8 characters of the first half and 4 of the second. Doubling the ampersand
    // comes last, since an earlier doubling would use up some of the 12 characters or be cut in
    // two.
    QString name = lodge::comm::IndividualParameterCommand::vectorToString(first)
            + lodge::comm::IndividualParameterCommand::vectorToString(second);
    // A button would take a single "&" for a shortcut mark.
    return name.left(ButtonNameLength).trimmed().replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The radio buttons are connected through clicked, which Qt emits for a user's click but not for
// setChecked. Code that checks a button therefore has to call switchDataList itself, as setState
// does.
EditDataSelector::EditDataSelector(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_EditDataSelector)
{
    ui->setupUi(this);
    ui->preset->setChecked(true);
    ui->special->hide();

    for (QRadioButton *button : {ui->special, ui->preset, ui->user})
        connect(button, &QRadioButton::clicked, this, &EditDataSelector::onSelectMemory);

    // The pcm button stands for several categories: a click on it selects MELODY, while setState
    // with TONE or PIANO finds the same button through m_timbreRadios.
    const struct
    {
        QRadioButton *button;
        PS::Category category;
        QList<PS::Category> entries;
    } timbres[] = {
        {ui->hexLayer, PS::LAYERTONE, {PS::LAYERTONE}},
        {ui->pcm, PS::MELODY, {PS::TONE, PS::PIANO, PS::MELODY, PS::WYPIANO, PS::WYMELODY}},
        {ui->pcmDrum, PS::DRUM, {PS::DRUM}},
    };
    for (const auto &timbre : timbres) {
        timbre.button->setProperty("category", int(timbre.category));
        connect(timbre.button, &QRadioButton::clicked, this, &EditDataSelector::onSelectTimbre);
        for (PS::Category entry : timbre.entries)
            m_timbreRadios[entry] = timbre.button;
    }

    QHeaderView *header = ui->dataList->header();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The style's minimum would widen the narrow mark column.
    header->setMinimumSectionSize(qMin(header->minimumSectionSize(), 20));
    header->resizeSection(0, 20);
    header->resizeSection(1, QFontMetrics(header->font()).horizontalAdvance(QLatin1Char('M')) * 9
                                  + 10);
    header->setStretchLastSection(true);

    setWindowTitle(QStringLiteral("Performance Data Selector"));
    setWindowFlags(Qt::Dialog);
    setWindowFlags(windowFlags() ^ Qt::WindowContextHelpButtonHint);
    qCDebug(nuv::platform::developerLog) << "EditDataSelector window flags" << windowFlags();
}

EditDataSelector::~EditDataSelector()
{
    delete ui;
}

// Puts the dialog on a record, or on m_data when given null. The memory button is checked before
// switchDataList, which reads it to choose the names. A category without a tone-kind button hides
// that group.
void EditDataSelector::setState(const Data *data)
{
    if (!data)
        data = &m_data;
    m_currentCategory = data->category;
    memTypeToRadioButton(PS::MemType(data->memType))->setChecked(true);
    const auto timbre = m_timbreRadios.find(m_currentCategory);
    if (timbre != m_timbreRadios.end()) {
        ui->timbreGroupBox->show();
        timbre->second->setChecked(true);
    } else {
        ui->timbreGroupBox->hide();
    }
    const DataCategory *kind = DataCategory::fromPsId(m_currentCategory, 0);
    if (!kind) {
        ui->dataList->clear();
        return;
    }
    if (qobject_cast<const ToneDataCategory *>(kind))
        setWindowTitle(QStringLiteral("Tone Data Selector"));
    else
        setWindowTitle(kind->displayName() + QStringLiteral(" Data Selector"));
    switchDataList(kind, 0);
    // switchDataList has made row 0 current. For an area outside the list that choice is taken
    // away again, so OK does nothing until the user picks a row.
    QTreeWidgetItem *row = ui->dataList->topLevelItem(data->area);
    if (row) {
        ui->dataList->setCurrentItem(row);
    } else {
        ui->dataList->setCurrentIndex(QModelIndex());
        ui->dataList->clearSelection();
    }
}

// setState shows the tone-kind group and sets a title of its own, so the looper's changes have to
// come after it.
void EditDataSelector::setStateForLooper(const Data *data)
{
    setState(data);
    setWindowTitle(QStringLiteral("Looper Data Selector"));
    ui->memTypeGroupBox->hide();
    ui->timbreGroupBox->hide();
}

// A category without a button is ignored. Disabling does not uncheck a button, and the setup
// methods below only disable, so their restrictions add up on one dialog.
void EditDataSelector::setTimbreEnabled(PS::Category category, bool enabled)
{
    const auto timbre = m_timbreRadios.find(category);
    if (timbre != m_timbreRadios.end())
        timbre->second->setEnabled(enabled);
}

// Part 0 may take all three kinds, part 1 no drum, parts 2 and 3 neither drum nor hex layer, and
// part 4 and up no hex layer.
void EditDataSelector::setupForToneAreaSelection(unsigned int part)
{
    if (part == 1) {
        setTimbreEnabled(PS::DRUM, false);
    } else if (part == 2 || part == 3) {
        setTimbreEnabled(PS::DRUM, false);
        setTimbreEnabled(PS::LAYERTONE, false);
    } else if (part >= 4) {
        setTimbreEnabled(PS::LAYERTONE, false);
    }
}

void EditDataSelector::setupForEtcPartToneSelection()
{
    setTimbreEnabled(PS::LAYERTONE, false);
}

void EditDataSelector::setupFor2PartToneSelection()
{
    setTimbreEnabled(PS::DRUM, false);
}

void EditDataSelector::setupForZoneEtcPartToneSelection()
{
    setTimbreEnabled(PS::DRUM, false);
    setTimbreEnabled(PS::LAYERTONE, false);
}

void EditDataSelector::setupForUserAreaSelection()
{
    ui->memTypeGroupBox->hide();
    ui->user->setChecked(true);
}

void EditDataSelector::setupForDsp()
{
    ui->special->setText(QStringLiteral("Tone"));
    ui->special->show();
}

// Fills the list itself, without a setState. The user button has to be checked before
// switchDataList, which reads it, and m_currentCategory is what OK will store.
void EditDataSelector::setupForUserAreaSelector(PS::Category category, int area)
{
    ui->memTypeGroupBox->hide();
    ui->timbreGroupBox->hide();
    ui->user->setChecked(true);
    m_currentCategory = category;
    ui->dataList->setColumnHidden(0, true);
    const DataCategory *kind = DataCategory::fromPsId(category, 0);
    if (!kind)
        return;
    if (qobject_cast<const ToneDataCategory *>(kind))
        setWindowTitle(QStringLiteral("Select User Tone Area"));
    else
        setWindowTitle(QStringLiteral("Select User ") + kind->displayName()
                       + QStringLiteral(" Area"));
    switchDataList(kind, area);
}

// Rows get their mark when switchDataList builds them, so a set given later shows only in the next
// list.
void EditDataSelector::assignEditedInfo(QSet<QString> texts)
{
    m_editedAreaTexts = texts;
}

int EditDataSelector::selectedMemType() const
{
    if (ui->special->isChecked())
        return -1;
    return ui->user->isChecked() ? 1 : 0;
}

QRadioButton *EditDataSelector::memTypeToRadioButton(PS::MemType memType) const
{
    if (memType == PS::Special)
        return ui->special;
    return memType == PS::User ? ui->user : ui->preset;
}

int EditDataSelector::userAreaCount(PS::Category category)
{
    if (category == PS::MELODY)
        return getToneActualUserNumber();
    return getPsNumber(category, PS::User);
}

// The old reads are ended and the requested areas forgotten first. setAreaName goes by row number
// alone, so a late reply could put its name into the new list, and areas asked for the old list
// would be refused for this one.
void EditDataSelector::switchDataList(const DataCategory *category, int area)
{
    ui->dataList->clear();
    m_nameReads.end();
    m_requestedAreas.clear();
    if (!category)
        return;
    const PS::Category c = category->psCategory();
    QStringList names;
    PS::MemType memType = PS::Preset;
    if (ui->special->isChecked()) {
        memType = PS::Special;
        names = specialDataList(category);
    } else if (ui->user->isChecked()) {
        memType = PS::User;
        for (int i = userAreaCount(c); i > 0; --i)
            names.append(LoadingText);
        m_retryCount = 0;
        goToNextPsDataGetting(c, 0);
    } else {
        names = presetDataList(category);
    }

    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    const QFont font = lodge::gui::fixedWidthFont();
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < names.size(); ++i) {
        const QString areaText = model ? model->areaNumberToUiString(c, memType, i) : QString();
        auto *row = new QTreeWidgetItem;
        row->setText(0, m_editedAreaTexts.contains(areaText) ? QStringLiteral("!") : QString());
        row->setText(1, areaText);
        row->setText(2, names.at(i));
        for (int column = 0; column < 3; ++column)
            row->setFont(column, font);
        rows.append(row);
    }
    ui->dataList->addTopLevelItems(rows);
    // An area outside the list falls to the last row: area 120 among 100 rows selects row 99. The
    // test is needed because last() must not be called on an empty list.
    if (!rows.isEmpty())
        ui->dataList->setCurrentItem(rows.value(area, rows.last()));
}

// Loads a kind's names once for each model and keeps them, even when empty. The lock stays held
// during getPresetDataList, which must not call back into here, as this QMutex is not recursive.
QStringList EditDataSelector::presetDataList(const DataCategory *category) const
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!model || !category)
        return QStringList();
    PresetNameCache &cache = presetNameCache();
    QMutexLocker lock(&cache.mutex);
    const QPair<QString, QString> key(model->modelCode(), category->displayName());
    auto names = cache.names.find(key);
    if (names == cache.names.end())
        names = cache.names.insert(key, model->getPresetDataList(category));
    return names.value();
}

QStringList EditDataSelector::specialDataList(const DataCategory *category) const
{
    if (category && category->psCategory() == PS::DSP)
        return {QStringLiteral("Tone-DSP")};
    return QStringList();
}

// Asks for one user area's name. An area out of range or already asked is ignored, which also ends
// the chain: with 3 areas, the reply for area 2 asks for area 3 and stops here.
void EditDataSelector::goToNextPsDataGetting(PS::Category category, int area)
{
    if (area < 0 || m_requestedAreas.contains(area) || area >= userAreaCount(category))
        return;
    const DataCategory *kind = DataCategory::fromPsId(category, area);
    lodge::comm::KeyboardCommunicator *communicator = lodge::comm::KeyboardCommunicator::instance();
    if (!kind || !communicator)
        return;
    m_requestedAreas.insert(area);
    // The request carries the keyboard's category and base area number, not the row number;
    // onPsDataGot turns a TONE reply back into a row. The ticket ties the callback, which holds a
    // bare this, to m_nameReads.
    communicator->beginPsDataGetting(kind->areaPsCategory(),
                                     unsigned(kind->uiUserAreaToBaseArea(area)), PS::User,
                                     lodge::comm::CommandQueue::Normal, m_nameReads.ticket(),
                                     [this](const QVariant &reply) { onPsDataGot(reply); });
}

const DataCategory *EditDataSelector::toneKindOfBaseArea(int area)
{
    // The kind whose own user areas the request was addressed through; the tone-area
    // table numbers the user tones differently from the kinds' area offsets.
    const DataCategory *kinds[] = {lodge::data::drumDataCategory(),
                                   lodge::data::layerToneDataCategory(),
                                   lodge::data::melodyDataCategory()};
    // An area belongs to a kind if its row lies within that kind's count and converts back to the
    // same number. The range alone is not enough, since another kind's area could fall into it.
    for (const DataCategory *kind : kinds) {
        const int uiArea = kind->baseUserAreaToUiArea(area);
        if (uiArea >= 0 && uiArea < userAreaCount(kind->psCategory())
            && kind->uiUserAreaToBaseArea(uiArea) == area)
            return kind;
    }
    return DataCategory::fromPsId(PS::TONE, area);
}

void EditDataSelector::setAreaName(int area, const QString &name)
{
    if (QTreeWidgetItem *row = ui->dataList->topLevelItem(area))
        row->setText(2, name);
}

void EditDataSelector::onSelectMemory()
{
    switchDataList(DataCategory::fromPsId(m_currentCategory, 0), 0);
}

void EditDataSelector::onSelectTimbre()
{
    if (!sender())
        return;
    m_currentCategory = PS::Category(sender()->property("category").toUInt());
    switchDataList(DataCategory::fromPsId(m_currentCategory, 0), 0);
}

// A TONE reply is first turned into the kind and row of the list; for other categories the number
// is used as the row directly. A success fills the row and clears the failure count, while a
// failure asks the same area again until the limit is reached.
void EditDataSelector::onPsDataGot(QVariant result)
{
    const auto data = result.value<lodge::comm::AreaData>();
    PS::Category category = data.category;
    int area = int(data.number);
    if (category == PS::TONE) {
        const DataCategory *kind = toneKindOfBaseArea(area);
        if (!kind)
            return;
        category = kind->psCategory();
        area = kind->baseUserAreaToUiArea(area);
    }
    if (data.errorCode == lodge::comm::CommandErrorCode::NoError) {
        setAreaName(area, data.exists ? data.name : EmptyText);
        m_retryCount = 0;
    } else if (m_retryCount < RetryLimit) {
        ++m_retryCount;
        // The area must leave the set, or goToNextPsDataGetting would ignore the retry as already
        // asked.
        m_requestedAreas.remove(area);
        goToNextPsDataGetting(category, area);
    } else {
        // The count is not cleared here, so after 10 retries each further failure marks its row at
        // once until a read succeeds.
        setAreaName(area, ErrorText);
    }
    // Reached after a retry as well, so the next area is asked alongside it. The set then keeps
    // that area from being asked twice when the retried reply arrives.
    goToNextPsDataGetting(category, area + 1);
}

// Without a current row the dialog stays open. The fields are filled before accept(), because the
// accepted signal runs openFor's callback, which reads them.
void EditDataSelector::on_ok_clicked()
{
    const QModelIndex current = ui->dataList->currentIndex();
    if (!current.isValid())
        return;
    QTreeWidgetItem *row = ui->dataList->currentItem();
    m_data.memType = selectedMemType();
    m_data.category = m_currentCategory;
    m_data.area = current.row();
    m_data.areaText = row ? row->text(1) : QString();
    accept();
}

void EditDataSelector::on_cancel_clicked()
{
    reject();
}

void EditDataSelector::done(int result)
{
    // However the dialog goes (OK, Cancel, Escape), the names it was reading are not
    // asked any more.
    m_nameReads.end();
    QDialog::done(result);
}

void EditDataSelector::openFor(QObject *context, std::function<void(const Data &)> chosen)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Above every window, as it was when waited in; the answer is applied by the main loop.
    setWindowModality(Qt::ApplicationModal);
    // With context as the receiver, Qt drops the connection when it is destroyed. chosen gets
    // m_data by reference and the dialog is deleted after closing, so it has to copy what it
    // keeps.
    connect(this, &QDialog::accepted, context, [this, chosen = std::move(chosen)] {
        chosen(m_data);
    });
    if (context != this)
        connect(context, &QObject::destroyed, this, &QObject::deleteLater);
    show();
}

void EditDataSelector::closeEvent(QCloseEvent *event)
{
    m_nameReads.end();
    QDialog::closeEvent(event);
}

void EditDataSelector::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QRect frame = frameGeometry();
        // With a free width from 0 to 1919 and a frame from 100 to 499, the left edge becomes 959
        // - 199 = 760.
        move((available.left() + available.right()) / 2 - (frame.right() - frame.left()) / 2,
             (available.top() + available.bottom()) / 2 - (frame.bottom() - frame.top()) / 2);
    }
    QDialog::showEvent(event);
}

// Button texts

EditDataSelector::ButtonText EditDataSelector::getDataSelectorButtonText(PS::Category category,
                                                                          PS::MemType memType,
                                                                          int area)
{
    return getDataSelectorButtonText(category, memType, area, QStringList());
}

EditDataSelector::ButtonText EditDataSelector::getDataSelectorButtonText(PS::Category category,
                                                                          PS::MemType memType,
                                                                          int area, QStringList)
{
    if (memType == PS::Special)
        return {};
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    const DataCategory *kind = DataCategory::fromPsId(category, 0);
    QString name;
    if (memType == PS::Preset) {
        if (model && kind)
            name = model->getPresetDataList(kind).value(area);
    } else if (kind) {
        const QList<int> categories = kind->psCategoryList();
        const QList<int> areas = kind->getUserAreaCorresponding(
                qMax(0, int(categories.indexOf(int(kind->psCategory())))), area);
        // The number has to suit the category sent below. Tone kinds are sent as TONE, so TONE's
        // entry is taken: in a list of MELODY, TONE that is index 1. Where TONE is not listed
        // index 0 is used, and a missing entry falls back to area.
        const int keyboardArea = areas.value(qMax(0, int(categories.indexOf(int(PS::TONE)))), area);
        if (auto *comm = velk::data::PsDataContainer::keyComm()) {
            // Memory, category and number have to be sent before the name is read, since they
            // select the set whose name is returned. A call thus changes the selection on the
            // keyboard.
            comm->sendParameter(PS::SYSTEM, SystemPsMemoryId, PS::User, 0, 0, {}, PS::Work);
            comm->sendParameter(PS::SYSTEM, SystemPsCategoryId,
                                ToneDataCategory::isFamily(category) ? unsigned(PS::TONE)
                                                                     : unsigned(category),
                                0, 0, {}, PS::Work);
            comm->sendParameter(PS::SYSTEM, SystemPsNumberId, unsigned(keyboardArea), 0, 0, {},
                                PS::Work);
            name = readNameInHalves(PS::SYSTEM, SystemCurrentPsNameId, 0);
        }
    }
    const QString areaText = model ? model->areaNumberToUiString(
                                             category, memType != PS::Preset ? PS::User : PS::Preset,
                                             area)
                                   : QString();
    return {areaText, name};
}

// Reads the name directly by number, without selecting a set first. Categories other than the tone
// family and PATCH get an empty name beside their area text.
EditDataSelector::ButtonText EditDataSelector::getDataSelectorButtonTextFromWork(
        PS::Category category, int number, PS::MemType memType, int area)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    const QString areaText = model ? model->areaNumberToUiString(category, memType, area)
                                   : QString();
    QString name;
    if (ToneDataCategory::isFamily(category))
        name = readNameInHalves(PS::TONE, ToneNameId, static_cast<unsigned short>(number));
    else if (category == PS::PATCH)
        name = readNameInHalves(PS::PATCH, PatchNameId, static_cast<unsigned short>(number));
    return {areaText, name};
}

QString EditDataSelector::areaNumberToUiString(PS::Category category, PS::MemType memType,
                                               int area, QStringList)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    return model ? model->areaNumberToUiString(category, memType, area) : QString();
}

int EditDataSelector::getPsNumber(PS::Category category, PS::MemType memType)
{
    // memType indexes areaCount, so a value outside the table gives 0 instead of a read beyond it.
    if (memType < 0 || memType >= PS::MemTypeCount)
        return 0;
    return PsUtility::categoryInfo(category, false).areaCount[memType];
}

// The TONE count includes the drum and hex-layer areas, so both are taken off. With 300 tone, 50
// drum and 40 hex-layer areas, 210 remain.
int EditDataSelector::getToneActualUserNumber()
{
    return getPsNumber(PS::TONE, PS::User) - getPsNumber(PS::DRUM, PS::User)
            - getPsNumber(PS::LAYERTONE, PS::User);
}

int EditDataSelector::getToneActualPresetNumber()
{
    return getPsNumber(PS::TONE, PS::Preset) - getPsNumber(PS::DRUM, PS::Preset)
            - getPsNumber(PS::LAYERTONE, PS::Preset);
}

} // namespace nuv::rula::gui
