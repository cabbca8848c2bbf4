#pragma once

#include "GrabbableScrollAreaMixin.h"
#include "TransferAsker.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTreeView>
#include <QUrl>

#include <functional>

class QDropEvent;
class QMimeData;
class QStandardItemModel;

Q_DECLARE_INTERFACE(nuv::velk::gui::GrabbableScrollAreaMixin,
                    "nuv::velk::gui::GrabbableScrollAreaMixin")

namespace nuv::lodge::data {
class DataCategory;
}

namespace nuv::lodge::gui {

// A sender and the text signature of one of its signals ("2cancelRequested()").
struct SignalSource
{
    const QObject *sender = nullptr;
    QByteArray signature;

    const char *signal() const { return signature.isEmpty() ? nullptr : signature.constData(); }
};

// Common base of the data manager's lists: right-button grab scrolling, a rubber band
// from outside the drag-and-drop columns, drags built by the derived list, drop
// routing with the rows that dropped files would fill highlighted, and the visual
// state kept across a reload.
class BaseTreeView : public QTreeView, public velk::gui::GrabbableScrollAreaMixin
{
    Q_OBJECT
    Q_INTERFACES(nuv::velk::gui::GrabbableScrollAreaMixin)

public:
    explicit BaseTreeView(QWidget *parent = nullptr);

    // Set by the host; every command the list starts is wired to them.
    SignalSource canceler;
    SignalSource suspender;

    bool dropToInterfaceColumnOnly = true;
    const data::DataCategory *displayedCategory = nullptr;

    // The list running a drag; null while none runs.
    static BaseTreeView *s_lastDragSourceWidget;

    virtual void dropEventProc(QModelIndex index, const QMimeData *mimeData) = 0;
    virtual QMimeData *createMimeData(QList<QModelIndex> indexes) = 0;
    virtual QList<int> getRowsFromIndices(QList<QModelIndex> indexes);
    virtual QPixmap getDragPixmap(QList<QModelIndex> indexes);
    virtual bool isDragIgnoreIndex(QModelIndex index);
    virtual QString dataSizeString(unsigned long long size) const;
    virtual bool acceptsExternalDrop() = 0;
    virtual bool isDroppableFileName(QString fileName);
    virtual bool isDragDropInterfaceColumn(int column);

    void assignAlternatingRowColors();
    void assignSelectedRowColor() { }
    void setUnselectableToNotDragDropInterfaceColumn(QStandardItemModel *model);
    QPoint getPointOfContents(QPoint point) const;
    QPoint getPointOfView(QPoint point) const;
    void setHeaderTitles(const QStringList &titles);
    static QIcon dummyCategoryIcon();
    void storeCurrentVisualStatus();
    void recallPreviousVisualStatus();
    QStringList getFilePathListFromExternalMimeData(const QMimeData *mimeData,
                                                    QStringList extensions) const;
    static QList<QUrl> makeUrlList(const QStringList &paths);

    bool isSelectionBandShown() const { return selectionBandShown; }
    QRect currentSelectionBand() const { return selectionBand; }

    // Event positions rounded to whole pixels, halves upward.
    static QPoint roundedPosition(const QPointF &position);

Q_SIGNALS:
    void dragStarted();
    void dragEnded();
    void allReloadRequired();

public Q_SLOTS:
    void disable() { setDisabled(true); }
    void enable() { setEnabled(true); }
    virtual bool beginEditSelectedItem();
    virtual void sendToTrash() = 0;
    void clearView();

protected:
    // A long transfer this list asks through `ticket`, steered by the host's cancel and
    // suspend.
    comm::TransferAsker steeredAsker(const etc::Owner::Ticket &ticket,
                                     std::function<void(QVariant)> started,
                                     std::function<void(int, int)> progress,
                                     std::function<void(QVariant)> finished) const;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

    // The widget a drag comes from: the platform's word, else the list running a drag
    // inside this program.
    const QObject *dragSource(const QDropEvent *event) const;

    int storedHorizontalScroll = 0;
    int storedVerticalScroll = 0;
    QList<int> storedColumnWidths;
    QPoint pressPoint;
    QPoint movePoint;
    QRect selectionBand;
    bool selectionBandShown = false;
};

} // namespace nuv::lodge::gui
