/*
 * Keeps the form of the phrase converter's settings and the stored Settings in step. reload()
 * copies the settings into the widgets with m_loading set; after that each user change runs a save
 * slot that writes its value back and saves at once. The two event lists together show the known
 * events, each event sitting in one of them, and moving an item emits eventFilterSettingChanged(),
 * which stores the blocking list. The combo box rows follow the enumerators' order, so a row index
 * is also the stored number.
 */
#include "PhraseConverterSettingPanel.h"

#include "Settings.h"
#include "Styles.h"
#include "ui_PhraseConverterSettingPanel.h"

namespace nuv::lodge::gui {

using etc::PhraseConverterParameter;
using etc::PhraseConvertEvents;
using etc::Settings;

// Fills the combo boxes and the list of passing events before connecting anything, so that
// building the form saves nothing. The stored values are not read here; they appear with the first
// reload().
PhraseConverterSettingPanel::PhraseConverterSettingPanel(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PhraseConverterSettingPanel)
{
    ui->setupUi(this);
    m_loading = false;

    ui->passingEvents->setFont(fixedWidthFont());
    ui->blockingEvents->setFont(fixedWidthFont());

    ui->from->clear();
    // Rows are added in enumerator order from 0, because saveConvertFrom() stores the row index
    // and the converter's parameter casts it back to Start. The end box below keeps the same rule
    // for End.
    for (int i = 0; i <= PhraseConverterParameter::SelectedMeasureStart; ++i)
        ui->from->addItem(startToString(PhraseConverterParameter::Start(i)));
    ui->to->clear();
    for (int i = 0; i <= PhraseConverterParameter::SelectedMeasureEnd; ++i)
        ui->to->addItem(endToString(PhraseConverterParameter::End(i)));
    ui->from->setCurrentIndex(0);
    ui->to->setCurrentIndex(0);

    ui->passingEvents->clear();
    for (int e = PhraseConvertEvents::Note; e <= PhraseConvertEvents::CC101; ++e)
        addEventToListWidget(ui->passingEvents, PhraseConvertEvents::E(e));

    connect(ui->channel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PhraseConverterSettingPanel::saveChannel);
    // The same signal drives two slots: one stores the choice, the other shows or hides the
    // measure box.
    connect(ui->from, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PhraseConverterSettingPanel::saveConvertFrom);
    connect(ui->from, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PhraseConverterSettingPanel::setFromMeasureUiVisibleByCurrentFrom);
    // editingFinished comes when the user leaves the box or presses Enter, not at each step and
    // not from setValue(), so half typed numbers are not saved.
    connect(ui->fromMeasure, &QSpinBox::editingFinished, this,
            &PhraseConverterSettingPanel::saveConvertFrom);
    connect(ui->to, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PhraseConverterSettingPanel::saveConvertTo);
    connect(ui->to, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PhraseConverterSettingPanel::setToMeasureUiVisibleByCurrentTo);
    connect(ui->toMeasure, &QSpinBox::editingFinished, this,
            &PhraseConverterSettingPanel::saveConvertTo);
    connect(ui->addBlocking, &QToolButton::clicked, this,
            &PhraseConverterSettingPanel::moveToBlockingEvent);
    connect(ui->removeBlocking, &QToolButton::clicked, this,
            &PhraseConverterSettingPanel::moveToPassingEvent);
    connect(this, &PhraseConverterSettingPanel::eventFilterSettingChanged, this,
            &PhraseConverterSettingPanel::saveBlockingEvents);

    // No index change was seen by the slots yet, so the measure boxes are brought in line with row
    // 0 by hand.
    setFromMeasureUiVisibleByCurrentFrom();
    setToMeasureUiVisibleByCurrentTo();
}

PhraseConverterSettingPanel::~PhraseConverterSettingPanel()
{
    // Frees only the struct of pointers; the widgets are children of the panel and go with it.
    delete ui;
}

QString PhraseConverterSettingPanel::startToString(PhraseConverterParameter::Start start)
{
    switch (start) {
    case PhraseConverterParameter::BeginningOfSong:
        return QStringLiteral("Beginning of the Song");
    case PhraseConverterParameter::FirstNote:
        return QStringLiteral("1st Note");
    case PhraseConverterParameter::FirstEvent:
        return QStringLiteral("1st Event");
    case PhraseConverterParameter::SelectedMeasureStart:
        return QStringLiteral("Selected Measure");
    }
    // Reached only by a number that is none of the enumerators, which gives an empty text.
    return QString();
}

QString PhraseConverterSettingPanel::endToString(PhraseConverterParameter::End end)
{
    switch (end) {
    case PhraseConverterParameter::EndOfSong:
        return QStringLiteral("End of the Song");
    case PhraseConverterParameter::LastEvent:
        return QStringLiteral("Last Event");
    case PhraseConverterParameter::SelectedMeasureEnd:
        return QStringLiteral("Selected Measure");
    }
    return QString();
}

// Keeps the list sorted by event number and free of duplicates. With 2, 5 and 9 in the list,
// adding 7 passes 2 and 5, meets 9 and inserts at row 2; adding 5 changes nothing. The search
// relies on the items being sorted already, so items should enter an event list only through here.
void PhraseConverterSettingPanel::addEventToListWidget(QListWidget *list, PhraseConvertEvents::E event)
{
    for (int row = 0; row < list->count(); ++row) {
        const int number = list->item(row)->data(EventRole).toInt();
        if (number == int(event))
            return;
        if (number > int(event)) {
            auto *item = new QListWidgetItem(PhraseConvertEvents::toDisplayText(event));
            item->setData(EventRole, int(event));
            list->insertItem(row, item);
            return;
        }
    }
    // Empty list, or a number greater than all present: the item goes to the end.
    auto *item = new QListWidgetItem(PhraseConvertEvents::toDisplayText(event));
    item->setData(EventRole, int(event));
    list->addItem(item);
}

void PhraseConverterSettingPanel::setEventsToListWidget(QListWidget *list,
                                                        QSet<PhraseConvertEvents::E> events)
{
    list->clear();
    // A QSet has no defined order; addEventToListWidget() sorts the items as they come.
    for (PhraseConvertEvents::E event : qAsConst(events))
        addEventToListWidget(list, event);
}

// Shows the stored settings. Changing the combo boxes runs their save slots, which m_loading stops
// before they write; otherwise a half loaded form would overwrite settings not yet shown.
void PhraseConverterSettingPanel::reload()
{
    m_loading = true;
    Settings *settings = Settings::get();

    // A stored index outside the box falls back to row 0: with 4 rows, 4 and -1 both select the
    // first.
    auto select = [](QComboBox *box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
    };
    select(ui->channel, settings->m_phraseChannel);
    select(ui->from, settings->m_phraseConvertFrom);
    select(ui->to, settings->m_phraseConvertTo);

    auto setMeasure = [](QSpinBox *box, int value) {
        box->setValue(value >= box->minimum() && value <= box->maximum() ? value
                                                                         : box->minimum());
    };
    // Set after the combo boxes, whose slots still level the two measures while loading. In this
    // order the stored numbers have the last word.
    setMeasure(ui->fromMeasure, settings->m_phraseFromMeasure);
    setMeasure(ui->toMeasure, settings->m_phraseToMeasure);

    const QSet<PhraseConvertEvents::E> blocked = settings->m_phraseBlockingEvents;
    setEventsToListWidget(ui->blockingEvents, blocked);
    // The passing list is what remains of all events, so no event can be in both lists after a
    // reload.
    setEventsToListWidget(ui->passingEvents, PhraseConvertEvents::allEvents() - blocked);

    m_loading = false;
}

void PhraseConverterSettingPanel::saveChannel()
{
    if (m_loading)
        return;
    Settings *settings = Settings::get();
    settings->m_phraseChannel = ui->channel->currentIndex();
    settings->save();
}

void PhraseConverterSettingPanel::saveConvertFrom()
{
    // Runs before the loading test, so the measures are levelled even when nothing is stored.
    fixFromToMeasureValueByFrom();
    if (m_loading)
        return;
    Settings *settings = Settings::get();
    settings->m_phraseConvertFrom = ui->from->currentIndex();
    settings->save();
    settings->m_phraseFromMeasure = ui->fromMeasure->value();
    settings->save();
}

void PhraseConverterSettingPanel::saveConvertTo()
{
    fixFromToMeasureValueByTo();
    if (m_loading)
        return;
    Settings *settings = Settings::get();
    settings->m_phraseConvertTo = ui->to->currentIndex();
    settings->save();
    settings->m_phraseToMeasure = ui->toMeasure->value();
    settings->save();
}

void PhraseConverterSettingPanel::saveBlockingEvents()
{
    if (m_loading)
        return;
    // The set is rebuilt from the rows instead of being adjusted, so what is stored is what the
    // list shows.
    QSet<PhraseConvertEvents::E> blocked;
    for (int row = 0; row < ui->blockingEvents->count(); ++row)
        blocked.insert(PhraseConvertEvents::E(ui->blockingEvents->item(row)->data(EventRole).toInt()));
    Settings *settings = Settings::get();
    settings->m_phraseBlockingEvents = blocked;
    settings->save();
}

void PhraseConverterSettingPanel::moveToBlockingEvent()
{
    moveSelectedEvent(ui->passingEvents, ui->blockingEvents);
}

void PhraseConverterSettingPanel::moveToPassingEvent()
{
    moveSelectedEvent(ui->blockingEvents, ui->passingEvents);
}

// Serves both directions. An empty selection moves nothing but still emits the signal, which saves
// the unchanged set.
void PhraseConverterSettingPanel::moveSelectedEvent(QListWidget *from, QListWidget *to)
{
    // selectedItems() returns a list of its own, so deleting items in the loop does not disturb
    // it.
    const QList<QListWidgetItem *> selected = from->selectedItems();
    for (QListWidgetItem *item : selected) {
        addEventToListWidget(to, PhraseConvertEvents::E(item->data(EventRole).toInt()));
        // Deleting a QListWidgetItem also takes it out of its list. Its number has to be read
        // before this.
        delete item;
    }
    Q_EMIT eventFilterSettingChanged();
}

void PhraseConverterSettingPanel::setFromMeasureUiVisibleByCurrentFrom()
{
    ui->fromMeasure->setVisible(ui->from->currentIndex()
                                == PhraseConverterParameter::SelectedMeasureStart);
}

void PhraseConverterSettingPanel::setToMeasureUiVisibleByCurrentTo()
{
    ui->toMeasure->setVisible(ui->to->currentIndex() == PhraseConverterParameter::SelectedMeasureEnd);
}

// Keeps the range from running backwards after the start was changed: the start wins. From 8 to 5
// becomes 8 to 8, while fixFromToMeasureValueByTo() lets the end win and gives 5 to 5.
void PhraseConverterSettingPanel::fixFromToMeasureValueByFrom()
{
    if (ui->toMeasure->value() < ui->fromMeasure->value())
        ui->toMeasure->setValue(ui->fromMeasure->value());
}

void PhraseConverterSettingPanel::fixFromToMeasureValueByTo()
{
    if (ui->toMeasure->value() < ui->fromMeasure->value())
        ui->fromMeasure->setValue(ui->toMeasure->value());
}

} // namespace nuv::lodge::gui
