/*
 * Adds a second stage to the drops of a tree view: after the base view's own handling, a drag that
 * starts and ends in the same view reaches a hook that a concrete list must supply. The recorder
 * list fills its hooks with empty bodies. The stacked widget switches pages by fixed index, and
 * the delegate draws through the style of a widget handed to it.
 */
#pragma once

#include "BaseTreeView.h"

#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace nuv::lodge::gui {

// Base of the lists whose rows are numbered storage places: keyboard areas and the
// slots of a package.
class RemoteTreeView : public BaseTreeView
{
    Q_OBJECT

public:
    explicit RemoteTreeView(QWidget *parent = nullptr)
        : BaseTreeView(parent)
    { }

    bool acceptsExternalDrop() override { return true; }
    // Runs after BaseTreeView::dropEvent has seen the same event, with a valid index; the event is
    // accepted once this returns.
    virtual void dropToSelfAreaEventProc(QModelIndex index, const QMimeData *mimeData) = 0;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { BaseTreeView::dragEnterEvent(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { BaseTreeView::dragMoveEvent(event); }
    void dropEvent(QDropEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override
    {
        QTreeView::drawRow(painter, option, index);
    }
};

// Declared for a recorder list the program never shows.
class AudioRecorderDataTreeView : public RemoteTreeView
{
    Q_OBJECT

public:
    explicit AudioRecorderDataTreeView(QWidget *parent = nullptr)
        : RemoteTreeView(parent)
    { }

    void dropEventProc(QModelIndex, const QMimeData *) override { }
    QMimeData *createMimeData(QList<QModelIndex> indexes) override;
    void dropToSelfAreaEventProc(QModelIndex, const QMimeData *) override { }

public Q_SLOTS:
    void sendToTrash() override { }

private:
    QString m_unused;
};

class RemoteTreeViewStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit RemoteTreeViewStackedWidget(QWidget *parent = nullptr)
        : QStackedWidget(parent)
    { }

public Q_SLOTS:
    // The indexes follow the order of the pages in the stack, so a page inserted ahead of another
    // shifts these targets. An index without a page leaves the current one showing.
    void goToNormalPage() { setCurrentIndex(0); }
    void goToPackagePage() { setCurrentIndex(1); }
    void goToAudioRecorderPage() { setCurrentIndex(2); }
};

// Paints a fixed progress bar in every cell; no page uses it.
class KeyboardTreeViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    KeyboardTreeViewDelegate(QWidget *widget, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_widget(widget)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // Not owned, and may be null: paint then takes the application's style.
    QWidget *m_widget;
};

} // namespace nuv::lodge::gui
