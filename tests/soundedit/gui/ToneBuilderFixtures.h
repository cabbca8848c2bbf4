#pragma once

// Helpers shared by the tone builder page tests.

#include "ToneEditorWidgetForPublish.h"
#include "WaveArea.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

#include "WaveFixtures.h"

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

// Opens copies of a tone file, every third cut short and the others with four bits
// flipped, on the page. Returns how many copies the page refused with "File Format
// Error", or -1 when it showed any other box.
inline int openMutatedCopies(nuv::velk::gui::ToneEditorWidgetForPublish &page,
                             const QString &file, const QString &folder, QRandomGenerator &random,
                             int rounds = 12)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray original = source.readAll();
    if (original.isEmpty())
        return -1;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes = original;
        if (round % 3 == 0) {
            bytes.truncate(int(random.bounded(quint32(bytes.size()))));
        } else {
            for (int flip = 0; flip < 4; ++flip) {
                const int at = int(random.bounded(quint32(bytes.size())));
                bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8)));
            }
        }
        const QString mutated = QDir(folder).filePath(QStringLiteral("MUTATED.")
                                                      + QFileInfo(file).suffix());
        nuv::test::writeFile(mutated, bytes);
        page.openToneFile(mutated);
        const QStringList texts = boxTexts(&page);
        closeBoxes(&page);
        if (!texts.isEmpty() && texts != QStringList {QStringLiteral("File Format Error")})
            return -1;
        refused += texts.size();
    }
    return refused;
}

} // namespace tonebuilder
