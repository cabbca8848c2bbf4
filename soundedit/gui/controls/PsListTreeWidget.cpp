/*
 * Fills a two-column tree with positions and names, and recolours or hides rows by name. A rebuild
 * takes the colours from the given states, and later changes recolour existing rows in place
 * without a reload.
 */
#include "PsListTreeWidget.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace nuv::velk::gui {

PsListTreeWidget::PsListTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    header()->setSectionsMovable(false);
    // The number column is sized from its digit count, narrower than the style's minimum.
    header()->setMinimumSectionSize(1);
}

void PsListTreeWidget::reload(QStringList names, QHash<QString, PsFileState> states)
{
    setUpdatesEnabled(false);
    clear();
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < names.size(); ++i) {
        auto *row = new QTreeWidgetItem(0);
        row->setTextAlignment(0, Qt::AlignRight);
        row->setText(0, QString::number(i));
        row->setText(1, names.at(i));
        // Looked up after both texts are set: a row outside a tree counts only the columns that
        // hold data, and changeState colours just those.
        const auto state = states.constFind(names.at(i));
        if (state != states.constEnd())
            changeState(row, *state);
        rows.append(row);
    }
    addTopLevelItems(rows);
    // Digits of the count plus one spare character: 128 names give a column four digits wide.
    const int digits = QString::number(names.size()).size();
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    header()->resizeSection(0, (digits + 1) * QFontMetrics(font()).horizontalAdvance(QLatin1Char('8')));
    header()->setSectionResizeMode(1, QHeaderView::Interactive);
    setUpdatesEnabled(true);
}

void PsListTreeWidget::changeState(QTreeWidgetItem *row, PsFileState state)
{
    if (!row)
        return;
    for (int c = 0; c < row->columnCount(); ++c) {
        if (state.unsaved) {
            row->setBackground(c, QBrush(Qt::yellow));
        } else {
            row->setBackground(c, QBrush());
            row->setForeground(c, QBrush());
        }
    }
}

// Rows sharing the name all change; an unknown name changes nothing.
void PsListTreeWidget::changeState(QString name, PsFileState state)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        if (row->text(1) == name)
            changeState(row, state);
    }
}

// Case is ignored, and an empty text shows every row again.
void PsListTreeWidget::changeItemVisibleByName(QString text)
{
    const QString needle = text.toLower();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        row->setHidden(!row->text(1).toLower().contains(needle));
    }
}

void PsListTreeWidget::mouseMoveEvent(QMouseEvent *) { }

} // namespace nuv::velk::gui
