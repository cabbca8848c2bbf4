#pragma once

#include "PhraseConvertEvents.h"
#include "PhraseConverterParameter.h"

#include <QSet>
#include <QWidget>

class QListWidget;

namespace Ui {
class PhraseConverterSettingPanel;
}

namespace nuv::lodge::gui {

// The phrase converter's settings: every change goes straight to the application
// settings, where the phrase list reads them at the next drop.
class PhraseConverterSettingPanel : public QWidget
{
    Q_OBJECT

public:
    // Item data role of an event list's event number.
    static constexpr int EventRole = Qt::UserRole + 10;

    explicit PhraseConverterSettingPanel(QWidget *parent = nullptr);
    ~PhraseConverterSettingPanel() override;

    static QString startToString(etc::PhraseConverterParameter::Start start);
    static QString endToString(etc::PhraseConverterParameter::End end);
    static void addEventToListWidget(QListWidget *list, etc::PhraseConvertEvents::E event);
    static void setEventsToListWidget(QListWidget *list, QSet<etc::PhraseConvertEvents::E> events);

    Ui::PhraseConverterSettingPanel *form() const { return ui; }

public Q_SLOTS:
    void reload();

Q_SIGNALS:
    void eventFilterSettingChanged();

private Q_SLOTS:
    void saveChannel();
    void saveConvertFrom();
    void saveConvertTo();
    void saveBlockingEvents();
    void moveToBlockingEvent();
    void moveToPassingEvent();
    void setFromMeasureUiVisibleByCurrentFrom();
    void setToMeasureUiVisibleByCurrentTo();
    void fixFromToMeasureValueByFrom();
    void fixFromToMeasureValueByTo();

private:
    void moveSelectedEvent(QListWidget *from, QListWidget *to);

    Ui::PhraseConverterSettingPanel *ui;
    bool m_loading = false;
};

} // namespace nuv::lodge::gui
