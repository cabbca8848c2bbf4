/*
 * Drives the shared widgets with hand-made events and clicks, then reads back what they show or
 * signal. The trash checks send a drag-enter event and then a drop to the label or the button, and
 * FakeView counts how often the drop came back to the drag's source. The other tests build their
 * own widgets, so the slots share no state and can run alone.
 */
#include "MimeData.h"
#include "SharedWidgets.h"
#include "Styles.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::gui;
using nuv::lodge::data::MimeData;

// Stands for a data view: offers the trash operation.
class FakeView : public QWidget
{
    Q_OBJECT
public:
    int trashed = 0;
public Q_SLOTS:
    // Widget code cannot know this class, so it has to find the method through Qt's meta-object,
    // which lists it because it is a slot.
    void sendToTrash() { ++trashed; }
};

class TestSharedWidgets : public QObject
{
    Q_OBJECT

    static bool enter(QWidget *target, QMimeData *data)
    {
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    static void drop(QWidget *target, QMimeData *data)
    {
        // QApplication hands a drop to its current drag target, so an accepted enter() on the same
        // widget must come first.
        QDropEvent event(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

private Q_SLOTS:
    void trashTargets()
    {
        FakeView view;
        MimeData keep(&view);
        keep.deletable = false;
        TrashLabel label;
        TrashButton button;
        const QImage normal = label.pixmap(Qt::ReturnByValue).toImage();
        // Without this check two null images would compare equal below and hide a missing picture.
        QVERIFY(!normal.isNull());
        QVERIFY(!enter(&label, &keep));
        QCOMPARE(label.pixmap(Qt::ReturnByValue).toImage(), normal);
        // The button accepts what the label has just refused, and shows the pending drag as a
        // checked state.
        QVERIFY(enter(&button, &keep));
        QVERIFY(button.isChecked());

        MimeData gone(&view);
        QVERIFY(enter(&label, &gone));
        QVERIFY(label.pixmap(Qt::ReturnByValue).toImage() != normal);
        drop(&label, &gone);
        QCOMPARE(label.pixmap(Qt::ReturnByValue).toImage(), normal);
        QCOMPARE(view.trashed, 1);
        // A drop reaches the widget that took the drag last.
        QVERIFY(enter(&button, &gone));
        drop(&button, &gone);
        QVERIFY(!button.isCheckable());
        QCOMPARE(view.trashed, 2);

        // A source that is no data view, and a drag from another program.
        QWidget plain;
        MimeData foreign(&plain);
        QVERIFY(enter(&label, &foreign));
        drop(&label, &foreign);
        QMimeData outside;
        QVERIFY(!enter(&label, &outside));
        QVERIFY(enter(&button, &outside));
        drop(&button, &outside);
        // Still 2: neither the plain widget nor the drag without a source added a call.
        QCOMPARE(view.trashed, 2);
    }

    void reloadAndPath()
    {
        ReloadButton reload;
        QSignalSpy requested(&reload, SIGNAL(requested()));
        reload.click();
        QCOMPARE(requested.count(), 1);

        PathLineEdit path;
        QSignalSpy changed(&path, SIGNAL(textChangedOriginal(QString)));
        path.setPathText("/home/user/Music");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("/home/user/Music"));
    }

    void mainTabLock()
    {
        MainTabWidget tabs;
        // addTab() makes the tab widget the owner of the pages, so they need no delete.
        for (int i = 0; i < 3; ++i)
            tabs.addTab(new QWidget, QString::number(i));
        tabs.setCurrentIndex(1);
        tabs.disableTabWithoutCurrent();
        QVERIFY(!tabs.isTabEnabled(0) && tabs.isTabEnabled(1) && !tabs.isTabEnabled(2));
        tabs.enableAllTab();
        QVERIFY(tabs.isTabEnabled(0) && tabs.isTabEnabled(2));
    }

    void styles()
    {
        QVERIFY(StyleSheets::modeToolButton().startsWith("QToolButton { background-color"));
        QVERIFY(StyleSheets::modeToolButton().endsWith("font: bold; }\n"));
        const QFontMetrics metrics(fixedWidthFont());
        // A proportional font would give the narrow and the wide letter different advances.
        QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
        QWidget widget;
        setFusionStyle(&widget);
        QCOMPARE(widget.style()->objectName().toLower(), QString("fusion"));
    }
};

BRIMLET_TEST_MAIN(TestSharedWidgets)
#include "tst_sharedwidgets.moc"
