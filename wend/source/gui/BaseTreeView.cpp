/*
 * Gives tree views their own mouse, selection and drag handling. The last column is set apart: a
 * left drag that begins on a row in another column starts a drag and drop, while one that begins
 * in the last column or on empty space draws a selection band. Press stores its point in contents
 * coordinates, move compares against it, and release ends the band. As a drop target the view uses
 * the selection to mark the rows under the pointer, and hands the drop itself to dropEventProc.
 * Subclasses adjust this through the virtual defaults.
 */
#include "BaseTreeView.h"

#include "MimeData.h"
#include "Styles.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtMath>

#include <set>

namespace nuv::lodge::gui {

// Set only while startDrag is inside exec, and null otherwise.
BaseTreeView *BaseTreeView::s_lastDragSourceWidget = nullptr;

comm::TransferAsker BaseTreeView::steeredAsker(const etc::Owner::Ticket &ticket,
                                               std::function<void(QVariant)> started,
                                               std::function<void(int, int)> progress,
                                               std::function<void(QVariant)> finished) const
{
    // Senders and signals are taken from canceler and suspender as they stand at the call, so a
    // later change to either does not reach an asker already made.
    comm::TransferAsker asker;
    asker.ticket = ticket;
    asker.started = std::move(started);
    asker.progress = std::move(progress);
    asker.finished = std::move(finished);
    asker.canceller = canceler.sender;
    asker.cancelSignal = canceler.signal();
    asker.suspender = suspender.sender;
    asker.suspendSignal = suspender.signal();
    return asker;
}

BaseTreeView::BaseTreeView(QWidget *parent)
    : QTreeView(parent)
    , GrabbableScrollAreaMixin(this)
{
    setModel(new QStandardItemModel(this));
    // Lets the tree work out row positions from one height instead of measuring every row, so rows
    // must not differ in height.
    setUniformRowHeights(true);
    setIconSize(QSize(26, 26));
    // With sections fixed, the last column by number is also the last on screen, which the drag
    // rules rely on.
    header()->setSectionsMovable(false);
    setFont(fixedWidthFont());
}

QPoint BaseTreeView::roundedPosition(const QPointF &position)
{
    // Rounds halves upwards on both sides of zero, so -1.5 becomes -1 and 1.5 becomes 2; positions
    // left of or above the viewport are negative.
    return QPoint(qFloor(position.x() + 0.5), qFloor(position.y() + 0.5));
}

const QObject *BaseTreeView::dragSource(const QDropEvent *event) const
{
    // The event has no source object when the drag comes from another application, and then the
    // widget noted by startDrag decides.
    if (event->source())
        return event->source();
    return s_lastDragSourceWidget;
}

// Virtual defaults.

QList<int> BaseTreeView::getRowsFromIndices(QList<QModelIndex> indexes)
{
    // The set drops repeats and sorts: a selected row yields an index for each of its columns but
    // is returned once.
    std::set<int> rows;
    for (const QModelIndex &index : indexes)
        rows.insert(index.row());
    return QList<int>(rows.begin(), rows.end());
}

QPixmap BaseTreeView::getDragPixmap(QList<QModelIndex>)
{
    return QPixmap();
}

bool BaseTreeView::isDragIgnoreIndex(QModelIndex)
{
    return false;
}

QString BaseTreeView::dataSizeString(unsigned long long size) const
{
    return QLocale::system().toString(size) + QStringLiteral(" byte");
}

bool BaseTreeView::isDroppableFileName(QString)
{
    return true;
}

bool BaseTreeView::isDragDropInterfaceColumn(int column)
{
    // An invalid index has column -1 and passes as an interface column while the model has
    // columns, so callers must test validity separately, as mouseMoveEvent and dragMoveEvent do.
    return !model() || column != model()->columnCount() - 1;
}

bool BaseTreeView::beginEditSelectedItem()
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return false;
    edit(indexes.first());
    return true;
}

void BaseTreeView::clearView()
{
    // Clearing a QStandardItemModel also removes its columns and header items, so the titles have
    // to be set again afterwards.
    if (auto *standard = qobject_cast<QStandardItemModel *>(model()))
        standard->clear();
}

// Helpers.

void BaseTreeView::assignAlternatingRowColors()
{
    setAlternatingRowColors(isEnabled());
}

void BaseTreeView::setUnselectableToNotDragDropInterfaceColumn(QStandardItemModel *target)
{
    if (!model() || !target)
        return;
    for (int row = 0; row < model()->rowCount(); ++row) {
        for (int column = 0; column < model()->columnCount(); ++column) {
            if (isDragDropInterfaceColumn(column))
                continue;
            if (QStandardItem *item = target->item(row, column))
                item->setSelectable(false);
        }
    }
}

QPoint BaseTreeView::getPointOfContents(QPoint point) const
{
    // Adds the scroll position, so a stored point stays with its row when the view scrolls. With
    // the bars counting pixels, y 30 at scroll 120 is stored as 150; after scrolling to 200,
    // getPointOfView turns it into -50.
    return point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint BaseTreeView::getPointOfView(QPoint point) const
{
    return point - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void BaseTreeView::setHeaderTitles(const QStringList &titles)
{
    for (int i = 0; i < titles.size(); ++i) {
        // The columns must exist already, as QStandardItemModel refuses header data for a section
        // it does not have.
        model()->setHeaderData(i, Qt::Horizontal, titles.at(i), Qt::EditRole);
        resizeColumnToContents(i);
    }
}

QIcon BaseTreeView::dummyCategoryIcon()
{
    static const QIcon icon(QStringLiteral(":/images/space24.png"));
    return icon;
}

void BaseTreeView::storeCurrentVisualStatus()
{
    storedHorizontalScroll = horizontalScrollBar()->value();
    storedVerticalScroll = verticalScrollBar()->value();
    storedColumnWidths.clear();
    const int columns = model() ? model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i)
        storedColumnWidths.append(columnWidth(i));
}

void BaseTreeView::recallPreviousVisualStatus()
{
    // The last column is skipped and its width left to the header.
    for (int i = 0; i + 1 < storedColumnWidths.size(); ++i)
        setColumnWidth(i, storedColumnWidths.at(i));
    // Scroll values come after the widths because the horizontal range depends on them, and
    // setValue clamps to the range.
    horizontalScrollBar()->setValue(storedHorizontalScroll);
    verticalScrollBar()->setValue(storedVerticalScroll);
}

QStringList BaseTreeView::getFilePathListFromExternalMimeData(const QMimeData *mimeData,
                                                              QStringList extensions) const
{
    QStringList paths;
    if (!mimeData)
        return paths;
    for (const QUrl &url : mimeData->urls()) {
        const QFileInfo info(url.toLocalFile());
        // The extensions asked for must be in capitals with a leading dot: song.zsq is compared as
        // .ZSQ. Only the part after the last dot counts.
        const QString extension = QLatin1Char('.') + info.suffix().toUpper();
        if (extensions.isEmpty() || extensions.contains(extension))
            paths.append(info.absoluteFilePath());
    }
    return paths;
}

QList<QUrl> BaseTreeView::makeUrlList(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

// Mouse.

void BaseTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        const QPoint position = roundedPosition(event->localPos());
        pressPoint = getPointOfContents(position);
        movePoint = pressPoint;
        // The base class may just have selected the pressed cell; a press in the last column
        // undoes that.
        if (!isDragDropInterfaceColumn(indexAt(position).column())) {
            clearSelection();
            clearFocus();
        }
    } else if (event->button() == Qt::RightButton) {
        startGrab();
    }
}

void BaseTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        QTreeView::mouseReleaseEvent(event);
        if (selectionBandShown) {
            selectionBandShown = false;
            // reset() empties the selection model too, so the selection made with the band is
            // copied first and put back afterwards.
            const QItemSelection selection = selectionModel()->selection();
            reset();
            selectionModel()->select(selection, QItemSelectionModel::Select);
        }
    } else if (event->button() == Qt::RightButton) {
        endGrab();
    }
}

void BaseTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        QTreeView::mouseDoubleClickEvent(event);
    else
        event->ignore();
}

void BaseTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // The comparison is exact: with both buttons held, neither the grab nor the left-button
    // handling below runs.
    if (event->buttons() == Qt::RightButton) {
        grabbing();
        return;
    }
    if (event->buttons() != Qt::LeftButton)
        return;

    const QPoint position = roundedPosition(event->localPos());
    // Travel is measured in contents coordinates, so scrolling since the press counts as well.
    // With a drag distance of 10, moving 6 across and 4 down does nothing yet, while 6 and 5 go
    // on.
    const QPoint travel = getPointOfContents(position) - pressPoint;
    if (qAbs(travel.x()) + qAbs(travel.y()) <= QApplication::startDragDistance())
        return;

    // What the gesture does depends on the cell where it began, not on the one now under the
    // pointer.
    const QModelIndex pressed = indexAt(getPointOfView(pressPoint));
    if (pressed.isValid() && isDragDropInterfaceColumn(pressed.column())) {
        startDrag(Qt::IgnoreAction);
        return;
    }

    movePoint = getPointOfContents(position);
    const QModelIndex index = indexAt(position);
    // Beyond the top or bottom edge the view follows the pointer: to the row there if one exists,
    // otherwise to the end of the list.
    if (position.y() < 0) {
        if (index.isValid())
            scrollTo(index);
        else
            scrollToTop();
    } else if (position.y() > viewport()->height()) {
        if (index.isValid())
            scrollTo(index);
        else
            scrollToBottom();
    }
    // Over empty space the band and the selection stay as the last move left them.
    if (!index.isValid())
        return;
    clearSelection();
    // The press point is converted only now, after any scrolling above, so the band still starts
    // at the row where the button went down.
    selectionBand = QRect(getPointOfView(pressPoint), position).normalized();
    selectionBandShown = true;
    setSelection(selectionBand, QItemSelectionModel::Select);
    // Works on a copy of the list, because widening each cell to its whole row changes the
    // selection during the loop.
    const QModelIndexList selected = selectedIndexes();
    for (const QModelIndex &i : selected)
        selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    viewport()->update();
}

void BaseTreeView::wheelEvent(QWheelEvent *event)
{
    // The band is kept in viewport coordinates, so scrolling with the wheel would move the rows
    // away from under it.
    if (selectionBandShown) {
        event->ignore();
        return;
    }
    QTreeView::wheelEvent(event);
}

void BaseTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (!selectionBandShown)
        return;
    // Drawn after the rows, on the viewport, with a dotted brush that lets them show through.
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(palette().color(QPalette::Active, QPalette::Highlight),
                            Qt::Dense5Pattern));
    painter.drawRect(selectionBand);
}

void BaseTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
}

void BaseTreeView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        setAlternatingRowColors(isEnabled());
}

// Drag and drop.

void BaseTreeView::startDrag(Qt::DropActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return;
    QMimeData *mime = createMimeData(indexes);
    // Leaving before the signals keeps dragStarted and dragEnded in pairs.
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(getDragPixmap(indexes));
    Q_EMIT dragStarted();
    s_lastDragSourceWidget = this;
    // Blocks until the drag is over while events keep arriving, so this view's own drag handlers
    // run inside this call and can see s_lastDragSourceWidget. Only copying is offered to the
    // target.
    drag->exec(Qt::CopyAction);
    s_lastDragSourceWidget = nullptr;
    clearSelection();
    Q_EMIT dragEnded();
    delete drag;
}

void BaseTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    QAbstractItemView::dragEnterEvent(event);
    // Accepted whatever the base class decided, because Qt sends move events only after an
    // accepted enter; dragMoveEvent then decides for each position.
    event->accept();
    // The source view keeps its selection, which shows what is being dragged; in another view it
    // would be mistaken for the drop marker.
    if (dragSource(event) != this)
        clearSelection();
}

void BaseTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeView::dragMoveEvent(event);
    const QMimeData *mime = event->mimeData();
    // For any other payload the base class's answer stands. Past this test mime is not null, which
    // the loop over its URLs relies on.
    if (!qobject_cast<const data::MimeData *>(mime)
        && !(acceptsExternalDrop() && mime && mime->hasUrls()))
        return;
    if (dragSource(event) == this) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!dropToInterfaceColumnOnly) {
        event->accept();
        return;
    }
    if (!isDragDropInterfaceColumn(index.column())) {
        clearSelection();
        return;
    }
    if (index.row() == -1) {
        event->ignore();
        return;
    }
    event->accept();
    QRect band;
    QModelIndex current = index;
    // Each droppable file name claims one row, going down from the pointer: three files over row 4
    // mark rows 4 to 6. One row that isDragIgnoreIndex names refuses the whole drop, and rows past
    // the end add nothing to the band.
    for (const QUrl &url : mime->urls()) {
        if (!isDroppableFileName(QFileInfo(url.toLocalFile()).fileName()))
            continue;
        if (isDragIgnoreIndex(current))
            event->ignore();
        band |= visualRect(current);
        current = indexBelow(current);
    }
    // Reached with no droppable name among the URLs, or with no URLs at all.
    if (band.isEmpty())
        event->ignore();
    clearSelection();
    // An empty rectangle would select the row at its corner.
    if (!band.isEmpty())
        setSelection(band, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void BaseTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QAbstractItemView::dragLeaveEvent(event);
    // A leave event carries no source, so the static pointer is asked directly instead of
    // dragSource.
    if (s_lastDragSourceWidget != this)
        clearSelection();
}

void BaseTreeView::dropEvent(QDropEvent *event)
{
    QAbstractItemView::dropEvent(event);
    if (dragSource(event) == this)
        return;
    const QModelIndex index = indexAt(event->pos());
    if (dropToInterfaceColumnOnly && !isDragDropInterfaceColumn(index.column())) {
        event->ignore();
        return;
    }
    // The index is invalid when the drop lands below the last row, so dropEventProc has to cope
    // with that.
    dropEventProc(index, event->mimeData());
    clearSelection();
    event->accept();
}

} // namespace nuv::lodge::gui
