/*
 * Checks that dragging with the right button scrolls the area, even when the drag starts on a
 * control inside it, and that a plain right click still reaches the control. Each case builds a
 * fresh fixture scrolled to (100, 100), sends synthetic mouse events to a chosen widget, and
 * compares the scroll bar values with the pointer's travel. The area's pressed and moved states
 * decide whether the control sees the release and the context menu, so the order of events within
 * a case matters.
 */
#include "EditorPartsCheckBox.h"
#include "GrabbableScrollArea.h"
#include "SyntheticInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::gui;

namespace {

// Counts what reaches a control inside the area.
class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;
    int releases = 0;
    int menus = 0;

protected:
    // The handlers do not call the base class, which would ignore the event; it stays accepted and
    // does not travel on to the parent widget.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
    void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
};

} // namespace

class TstGrabbableScrollArea : public QObject
{
    Q_OBJECT
private:
    struct Fixture
    {
        Fixture()
        {
            area.resize(200, 200);
            auto *content = new QWidget;
            // Content much larger than the 200 pixel area leaves room to scroll both ways from the
            // starting position, so the drags below are not cut off early.
            content->setFixedSize(1000, 1000);
            probe = new Probe(content);
            probe->setGeometry(150, 150, 100, 100);
            part = new EditorPartsCheckBox(content);
            part->setGeometry(300, 300, 50, 20);
            part->setContextMenuPolicy(Qt::CustomContextMenu);
            // The area takes ownership of the content, and with it of both controls, so the raw
            // pointers stay valid as long as the fixture.
            area.setWidget(content);
            // Called once the controls exist inside the area, so that it can find them.
            area.updateEventFilters();
            // Must follow setWidget(): without content the bars have no range, and the value would
            // be clamped to 0.
            area.horizontalScrollBar()->setValue(100);
            area.verticalScrollBar()->setValue(100);
        }
        QPoint scroll() const
        {
            return {area.horizontalScrollBar()->value(), area.verticalScrollBar()->value()};
        }
        GrabbableScrollArea area;
        Probe *probe;
        EditorPartsCheckBox *part;
    };

    // The area follows the pointer's global position, so the cursor goes there first.
    static void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint global)
    {
        QCursor::setPos(global);
        // The position within the widget stays the same for every event; only the global one tells
        // a drag from a click.
        const QPointF pos(5, 5);
        if (type == QEvent::MouseButtonPress)
            SyntheticInput::press(w, pos, button);
        else if (type == QEvent::MouseMove)
            SyntheticInput::move(w, pos, button);
        else
            SyntheticInput::release(w, pos, button);
    }
    static void contextMenu(QWidget *w)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(w, &event);
    }

private Q_SLOTS:
    void rightDragOnAControlScrolls()
    {
        Fixture f;
        const Qt::CursorShape normal = f.area.cursor().shape();
        mouse(f.probe, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
        QCOMPARE(f.probe->presses, 1);
        QVERIFY(f.area.isPressed());
        // The content follows the pointer: 40 to the left and 30 up adds 40 and 30 to the bars,
        // giving 140 and 130.
        mouse(f.probe, QEvent::MouseMove, Qt::RightButton, {60, 70});
        QCOMPARE(f.scroll(), QPoint(140, 130));
        QCOMPARE(f.area.cursor().shape(), Qt::OpenHandCursor);
        mouse(f.probe, QEvent::MouseButtonRelease, Qt::RightButton, {60, 70});
        // Sent before the event loop runs, while the area still remembers the drag.
        contextMenu(f.probe);
        // The release and the menu that follow a drag belong to the drag.
        QCOMPARE(f.probe->releases, 0);
        QCOMPARE(f.probe->menus, 0);
        QCOMPARE(f.area.cursor().shape(), normal);
        QVERIFY(!f.area.isPressed());
        // Once pending events have run, the moved state is cleared and the next menu request
        // reaches the control again.
        QCoreApplication::processEvents();
        QVERIFY(!f.area.isMoved());
        contextMenu(f.probe);
        QCOMPARE(f.probe->menus, 1);
    }

    // Press and release at the same point are no drag, so the control gets both the release and
    // the menu, and the bars stay put.
    void rightClickWithoutMoveOpensTheMenu()
    {
        Fixture f;
        mouse(f.probe, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
        mouse(f.probe, QEvent::MouseButtonRelease, Qt::RightButton, {100, 100});
        contextMenu(f.probe);
        QCOMPARE(f.probe->releases, 1);
        QCOMPARE(f.probe->menus, 1);
        QCOMPARE(f.scroll(), QPoint(100, 100));
    }

    void leftDragDoesNotScroll()
    {
        Fixture f;
        mouse(f.area.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
        mouse(f.area.viewport(), QEvent::MouseMove, Qt::LeftButton, {60, 70});
        mouse(f.area.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, {60, 70});
        QCOMPARE(f.scroll(), QPoint(100, 100));
    }

    void backgroundDragStopsAtTheRangeEnds()
    {
        Fixture f;
        QWidget *vp = f.area.viewport();
        mouse(vp, QEvent::MouseButtonPress, Qt::RightButton, {500, 500});
        // Moving 100 right and down takes both bars from 100 to their minimum of 0. The next point
        // lies 10 left and 20 above the press, which gives 110 and 120.
        mouse(vp, QEvent::MouseMove, Qt::RightButton, {600, 600});
        QCOMPARE(f.scroll(), QPoint(0, 0));
        mouse(vp, QEvent::MouseMove, Qt::RightButton, {490, 480});
        QCOMPARE(f.scroll(), QPoint(110, 120));
        mouse(vp, QEvent::MouseButtonRelease, Qt::RightButton, {490, 480});
        QVERIFY(!f.area.isPressed());
    }

    void partContextMenuEndsTheDrag()
    {
        Fixture f;
        f.area.updateEventFilters(); // twice is harmless
        mouse(f.part, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
        mouse(f.part, QEvent::MouseMove, Qt::RightButton, {90, 90});
        QVERIFY(f.area.isPressed());
        // The part uses the custom menu policy, under which a menu request is announced by this
        // signal; emitting it by hand stands for the menu opening. No release is sent, so the
        // signal alone must end the drag.
        Q_EMIT f.part->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(!f.area.isPressed());
        QCOMPARE(f.area.cursor().shape(), Qt::ArrowCursor);
        // Were the drag still active, this move would scroll to 190 on both bars instead of
        // leaving them at 110.
        mouse(f.part, QEvent::MouseMove, Qt::NoButton, {10, 10});
        QCOMPARE(f.scroll(), QPoint(110, 110));
    }
};

BRIMLET_TEST_MAIN(TstGrabbableScrollArea)
#include "tst_grabbablescrollarea.moc"
