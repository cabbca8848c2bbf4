/*
 * Exercises the shared list view by sending synthetic mouse, wheel and drag events to its
 * viewport, then reading the selection, scroll position and signal counts. A small subclass fills
 * the model the base class supplies and records the rows of drops. Events go through sendEvent,
 * which returns once they are handled, so the result can be checked on the next line. The tests
 * share the static s_lastDragSourceWidget, which has to be null again when a test ends. Tests that
 * aim at cells wait until the window is exposed, because the positions come from the real layout.
 */
#include "BaseTreeView.h"
#include "MimeData.h"

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>
#include "TestMain.h"

using nuv::lodge::gui::BaseTreeView;

namespace {

// A two-column list (name, size) of the common view; drops are recorded.
class View : public BaseTreeView
{
public:
    explicit View(int rows)
    {
        // The rows go into the model the base class made, which has to be a QStandardItemModel.
        // Names count from 1 and sizes from 0, so row 0 reads "Row 1" and "0 byte".
        auto *items = qobject_cast<QStandardItemModel *>(model());
        for (int i = 0; i < rows; ++i)
            items->appendRow({new QStandardItem(QStringLiteral("Row %1").arg(i + 1)),
                              new QStandardItem(QStringLiteral("%1 byte").arg(i))});
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setRootIsDecorated(false);
        setDragDropMode(QAbstractItemView::DragDrop);
        resize(300, 200);
    }
    // Only the row is kept; a drop outside the rows has an invalid index and would be recorded as
    // -1.
    void dropEventProc(QModelIndex index, const QMimeData *) override { drops.append(index.row()); }
    QMimeData *createMimeData(QList<QModelIndex>) override
    {
        return new nuv::lodge::data::MimeData(this);
    }
    bool acceptsExternalDrop() override { return true; }
    void sendToTrash() override { }
    // The suffix test is case-sensitive. It gives the highlight tests names that the view turns
    // down.
    bool isDroppableFileName(QString name) override { return !name.endsWith(QLatin1String(".txt")); }

    QList<int> drops;
};

// The position is local to the widget. `button` is the one that changed, so moves pass NoButton,
// while `buttons` holds those still down after the event.
void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           QPoint pos)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QPoint cell(View &view, int row, int column)
{
    // The centre is in viewport coordinates, which is why the events are sent to the viewport and
    // not to the view.
    return view.visualRect(view.model()->index(row, column)).center();
}

QSet<int> selectedRows(View &view)
{
    // The selection has one index per cell, so a fully selected row appears twice here; the set
    // folds both into one row number.
    QSet<int> rows;
    for (const QModelIndex &i : view.selectionModel()->selectedIndexes())
        rows.insert(i.row());
    return rows;
}

QMimeData *files(const QStringList &names)
{
    // The caller owns the result. The paths under /tmp are not created, as only their names matter
    // to these tests.
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &n : names)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/tmp/") + n));
    mime->setUrls(urls);
    return mime;
}

// The application delivers moves and drops only to a widget that took the enter.
bool dragMove(View &view, const QMimeData *mime, QPoint pos)
{
    QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent e(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &e);
    // Returns what the view decided about the move, not about the enter before it.
    return e.isAccepted();
}

} // namespace

class TestBaseTreeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastColumnPressDrawsBand();
    void dragStartsOnePixelPastDistance();
    void bandAboveViewportScrollsToTop();
    void wheelIgnoredDuringBand();
    void droppedFilesHighlightTheirRows_data();
    void droppedFilesHighlightTheirRows();
    void selfDropRefused();
    void visualStateAcrossReload();
    void helpers();
};

void TestBaseTreeView::lastColumnPressDrawsBand()
{
    View view(6);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy drags(&view, &BaseTreeView::dragStarted);
    // Row 5 is selected beforehand so that the press has something to clear; with an empty
    // selection the check below would prove nothing.
    view.selectionModel()->select(view.model()->index(5, 0), QItemSelectionModel::Select);
    view.setFocus();
    const QPoint start = cell(view, 1, 1);
    mouse(view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!view.hasFocus());
    // Dragging from row 1 to row 3 in the size column has to select both end rows and the one
    // between.
    mouse(view.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, cell(view, 3, 1));
    QVERIFY(view.isSelectionBandShown());
    QCOMPARE(selectedRows(view), (QSet<int> {1, 2, 3}));
    // Whole rows: the name column is selected as well.
    QVERIFY(view.selectionModel()->isSelected(view.model()->index(2, 0)));
    mouse(view.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
          cell(view, 3, 1));
    QVERIFY(!view.isSelectionBandShown());
    // Releasing the button removes the band but keeps the rows it selected.
    QCOMPARE(selectedRows(view), (QSet<int> {1, 2, 3}));
    QCOMPARE(drags.count(), 0);
}

void TestBaseTreeView::dragStartsOnePixelPastDistance()
{
    View view(4);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy started(&view, &BaseTreeView::dragStarted);
    QSignalSpy ended(&view, &BaseTreeView::dragEnded);
    const QPoint start = cell(view, 1, 0);
    const int distance = QApplication::startDragDistance();
    // With a drag distance of 10, the first move has a Manhattan length of 10 and starts nothing;
    // the second, 10 across and 1 down, has 11 and starts the drag.
    mouse(view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    mouse(view.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
          start + QPoint(distance, 0));
    QCOMPARE(started.count(), 0);
    QVERIFY(!view.isSelectionBandShown());
    mouse(view.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
          start + QPoint(distance, 1));
    // Both signals have arrived when the move returns, so the drag runs from start to end inside
    // that one event, and the source pointer is cleared by then.
    QCOMPARE(started.count(), 1);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!BaseTreeView::s_lastDragSourceWidget);
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());

    // A right-button drag never starts a drag.
    mouse(view.viewport(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, start);
    mouse(view.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, start + QPoint(0, 30));
    mouse(view.viewport(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, start);
    QCOMPARE(started.count(), 1);
}

// The row above the viewport is scrolled into view.
void TestBaseTreeView::bandAboveViewportScrollsToTop()
{
    View view(60);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QVERIFY(view.verticalScrollBar()->value() > 0);
    // A visible row is looked up at height 30, then its size column is taken: a press there draws
    // a band, whereas one on the name column would start a drag.
    const QPoint start(view.visualRect(view.indexAt(QPoint(5, 30)).siblingAtColumn(1)).center());
    mouse(view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    // The index is fetched before the move, since after scrolling the same point would belong to
    // another row.
    const QModelIndex above = view.indexAt(QPoint(start.x(), -5));
    QVERIFY(above.isValid());
    mouse(view.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(start.x(), -5));
    QVERIFY(view.verticalScrollBar()->value() < view.verticalScrollBar()->maximum());
    // A top of 0 or more, in viewport coordinates, means the row's upper edge has come into view.
    QVERIFY(view.visualRect(above).top() >= 0);
}

void TestBaseTreeView::wheelIgnoredDuringBand()
{
    View view(60);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto wheel = [&view] {
        const QPoint at(20, 20);
        // An angle delta of -120 is one wheel notch towards the end of the list.
        QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    };
    mouse(view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
          cell(view, 0, 1));
    mouse(view.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, cell(view, 3, 1));
    QVERIFY(view.isSelectionBandShown());
    wheel();
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    mouse(view.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
          cell(view, 3, 1));
    // The same notch scrolls once the band is gone, which shows that the band, and not a list too
    // short to scroll, held it back before.
    wheel();
    QVERIFY(view.verticalScrollBar()->value() > 0);
}

void TestBaseTreeView::droppedFilesHighlightTheirRows_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QSet<int>>("rows");
    QTest::newRow("three files") << QStringList {"a.ZPH", "b.ZPH", "c.ZPH"} << true
                                 << QSet<int> {3, 4, 5};
    // The view has six rows and the files land on row 3, so the fourth file would need row 6; the
    // highlight stops at row 5.
    QTest::newRow("four files, three rows left") << QStringList {"a.ZPH", "b.ZPH", "c.ZPH", "d.ZPH"}
                                                 << true << QSet<int> {3, 4, 5};
    // Only b.ZPH counts, so one row is highlighted, starting at the row under the pointer.
    QTest::newRow("refused names take no row") << QStringList {"a.txt", "b.ZPH"} << true
                                               << QSet<int> {3};
    QTest::newRow("no accepted name") << QStringList {"a.txt"} << false << QSet<int> {};
}

void TestBaseTreeView::droppedFilesHighlightTheirRows()
{
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    QFETCH(QSet<int>, rows);
    View view(6);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScopedPointer<QMimeData> mime(files(names));
    QCOMPARE(dragMove(view, mime.data(), cell(view, 3, 0)), accepted);
    QCOMPARE(selectedRows(view), rows);
    // Over the size column nothing is highlighted.
    dragMove(view, mime.data(), cell(view, 3, 1));
    QVERIFY(selectedRows(view).isEmpty());
}

void TestBaseTreeView::selfDropRefused()
{
    View view(4);
    View other(4);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    nuv::lodge::data::MimeData mime(&view);
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.ZPH"))});
    // The static pointer names the view a drag came from; setting it imitates a running drag
    // without starting one.
    BaseTreeView::s_lastDragSourceWidget = &view;
    QVERIFY(!dragMove(view, &mime, cell(view, 1, 0)));
    // The drop is sent although the move was refused, so the drop handler has to refuse it by
    // itself.
    QDropEvent drop(cell(view, 1, 0), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    QVERIFY(view.drops.isEmpty());

    // The same payload from another list lands on the row under it.
    BaseTreeView::s_lastDragSourceWidget = &other;
    QVERIFY(dragMove(view, &mime, cell(view, 1, 0)));
    // The enter and move were over row 1 and the drop is over row 2: the recorded row comes from
    // the drop's own position.
    QDropEvent again(cell(view, 2, 0), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &again);
    QCOMPARE(view.drops, QList<int> {2});
    // The pointer outlives this test while both views are destroyed at its end, so it must not
    // keep pointing at one of them.
    BaseTreeView::s_lastDragSourceWidget = nullptr;
}

void TestBaseTreeView::visualStateAcrossReload()
{
    View view(80);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A stretched last section would take its width from the window, and the widths set below
    // would not hold.
    view.header()->setStretchLastSection(false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setColumnWidth(0, 123);
    view.setColumnWidth(1, 77);
    view.verticalScrollBar()->setValue(200);
    view.storeCurrentVisualStatus();
    auto *items = qobject_cast<QStandardItemModel *>(view.model());
    // Emptying the model leaves nothing to scroll, so the position is lost unless the stored state
    // brings it back.
    items->removeRows(0, items->rowCount());
    view.setColumnWidth(0, 40);
    view.setColumnWidth(1, 40);
    // The rows must be back before the recall: a scroll bar without range could not take the value
    // 200.
    for (int i = 0; i < 80; ++i)
        items->appendRow({new QStandardItem(QStringLiteral("x")), new QStandardItem(QStringLiteral("y"))});
    view.recallPreviousVisualStatus();
    QCOMPARE(view.columnWidth(0), 123);
    // The first column returns to 123, but the second keeps the 40 set after the store.
    QCOMPARE(view.columnWidth(1), 40);
    QCOMPARE(view.verticalScrollBar()->value(), 200);
}

void TestBaseTreeView::helpers()
{
    View view(2);
    QCOMPARE(view.dataSizeString(0), QStringLiteral("0 byte"));
    QScopedPointer<QMimeData> mime(files({"a.zlt", "b.ZLT", "c.txt"}));
    // Suffixes match without regard to case, and an empty suffix list lets every file through.
    QCOMPARE(view.getFilePathListFromExternalMimeData(mime.data(), {".ZLT"}),
             (QStringList {"/tmp/a.zlt", "/tmp/b.ZLT"}));
    QCOMPARE(view.getFilePathListFromExternalMimeData(mime.data(), {}).size(), 3);
    // Rows come back sorted and without duplicates: 1, 0, 1 becomes 0, 1.
    QCOMPARE(view.getRowsFromIndices({view.model()->index(1, 1), view.model()->index(0, 0),
                                      view.model()->index(1, 0)}),
             (QList<int> {0, 1}));
    QVERIFY(view.inherits("nuv::velk::gui::GrabbableScrollAreaMixin"));
    QVERIFY(!view.isDragDropInterfaceColumn(1));
    QVERIFY(view.isDragDropInterfaceColumn(-1));
    view.setEnabled(false);
    // The alternating colours follow the enabled state in both directions.
    QVERIFY(!view.alternatingRowColors());
    view.setEnabled(true);
    QVERIFY(view.alternatingRowColors());
    view.clearView();
    QCOMPARE(view.model()->rowCount(), 0);
}

BRIMLET_TEST_MAIN(TestBaseTreeView)
#include "tst_basetreeview.moc"
