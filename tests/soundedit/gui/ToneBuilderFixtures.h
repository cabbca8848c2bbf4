#pragma once

// Helpers shared by the tone builder page tests.

#include "ToneEditorWidgetForPublish.h"
#include "WaveArea.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>

namespace tonebuilder {

// Texts of the page's message boxes that are showing.
inline QStringList boxTexts(QWidget *page)
{
    QStringList texts;
    for (QMessageBox *box : page->findChildren<QMessageBox *>())
        if (box->isVisible())
            texts << box->text();
    return texts;
}

inline void closeBoxes(QWidget *page)
{
    for (QMessageBox *box : page->findChildren<QMessageBox *>())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Empties the last-edit-status store, so a page starts as on a first run.
inline void clearLastEditStore()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope,
                    QStringLiteral("KAVRO/ZIB/BrimletHVK"), QStringLiteral("last_edit_status"));
    store.clear();
    store.sync();
}

// The wave areas of the page's layout, in stacking order.
inline QList<WaveArea *> waveAreas(nuv::velk::gui::ToneEditorWidgetForPublish &page)
{
    QList<WaveArea *> list;
    for (QGraphicsItem *item : page.form()->waveLayout->scene()->items(Qt::AscendingOrder))
        if (auto *area = dynamic_cast<WaveArea *>(item))
            list << area;
    return list;
}

} // namespace tonebuilder
