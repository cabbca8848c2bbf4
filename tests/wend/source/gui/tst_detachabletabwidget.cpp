/*
 * Checks a tab widget whose pages can be torn off into windows of their own and given back.
 * Detaching moves a page's controls into a parentless window and leaves the page in its tab with a
 * label; closing the window reverses this. The tests follow that round trip while tabs are
 * inserted, removed or deleted, while the owner is destroyed, and through style sheets, the tab
 * bar's menu and stored settings. Most start from the same three tabs, each with one named line
 * edit, whose parent or window tells where the controls are at the moment.
 */
#include "DetachableTabWidget.h"
#include "Settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::lodge::gui;
using nuv::lodge::etc::DetachableTabSettings;
using nuv::lodge::etc::Settings;

namespace {

// The page has no parent yet; adding it as a tab hands it over. The edit's object name lets a test
// find it again and a style rule select it.
QWidget *pageWithEdit(const QString &name)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *edit = new QLineEdit(page);
    edit->setObjectName(name);
    layout->addWidget(edit);
    return page;
}

// The key joins a stored record to a tab of a later widget, so saving and restoring both ask for
// it here.
QString tabKey(DetachableTabWidget *tabs, int index)
{
    return tabs->settingsKey(index);
}

} // namespace

class TestDetachableTabWidget : public QObject
{
    Q_OBJECT

    DetachableTabWidget *threeTabs(QWidget *owner)
    {
        // Owned by the given widget and destroyed with it, so the tests delete no tab widget
        // themselves.
        auto *tabs = new DetachableTabWidget(owner);
        tabs->addTab(pageWithEdit("edit0"), "Zero");
        tabs->addTab(pageWithEdit("edit1"), "One");
        tabs->addTab(pageWithEdit("edit2"), "Two");
        return tabs;
    }

private Q_SLOTS:
    // Sends QStandardPaths to its test locations, so what is stored through it stays apart from
    // the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void detachAndCloseBringsControlsBack()
    {
        QWidget owner;
        DetachableTabWidget *tabs = threeTabs(&owner);
        QVERIFY(DetachableTabWidget::s_allList.contains(tabs));
        QWidget *page = tabs->widget(1);
        auto *edit = page->findChild<QLineEdit *>("edit1");

        tabs->detachTab(1, true);
        // The tab stays in the bar, its page holding the label, so indexes do not shift on
        // detaching.
        QCOMPARE(tabs->count(), 3);
        QVERIFY(tabs->isDetached(1));
        // While a tab is detached this gives its window, otherwise the page itself; widget() gives
        // the page in both cases.
        QWidget *window = tabs->getWidget(1);
        QVERIFY(window != page && window->isWindow() && window->isVisible());
        QCOMPARE(window->windowTitle(), QString("One"));
        QCOMPARE(window->minimumSize(), tabs->minimumSizeHint() + QSize(120, 120));
        QCOMPARE(edit->window(), window);
        auto *label = page->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->text(), QString("Detached."));
        QCOMPARE(page->layout()->indexOf(label), 0);

        // Detaching a detached tab makes no second window, which would find the page already
        // emptied.
        tabs->detachTab(1, true);
        QCOMPARE(tabs->getWidget(1), window);

        // Closing gives the controls back at once, but the window's deletion may wait for the
        // event loop; hence the guarded pointer and the retried check at the end.
        QPointer<QWidget> closed(window);
        window->close();
        QVERIFY(!tabs->isDetached(1));
        QCOMPARE(tabs->getWidget(1), page);
        QCOMPARE(edit->parentWidget(), page);
        QVERIFY(!page->findChild<QLabel *>());
        QTRY_VERIFY(closed.isNull());

        // The title is kept for the page and takes the place of the tab's text, which was used the
        // first time.
        tabs->setDetachedWindowTitle(page, "Own title");
        // False makes the window without showing it; it counts as detached all the same.
        tabs->detachTab(1, false);
        QVERIFY(!tabs->getWidget(1)->isVisible());
        QCOMPARE(tabs->getWidget(1)->windowTitle(), QString("Own title"));
        tabs->setDetachedWindowVisibles(true);
        QVERIFY(tabs->getWidget(1)->isVisible());
        tabs->closeAllDetachedWindows();
        QCOMPARE(edit->parentWidget(), page);
    }

    // A torn-off window is parentless: it goes with its tab widget, at once and with no
    // event loop after (a quit's last), its controls given back and gone with their page;
    // one closed and waiting for its deferred delete too.
    void windowsGoWithTheirTabWidget_data()
    {
        QTest::addColumn<bool>("closedFirst");
        QTest::newRow("open") << false;
        QTest::newRow("closed, its delete pending") << true;
    }
    void windowsGoWithTheirTabWidget()
    {
        QFETCH(bool, closedFirst);
        auto owner = std::make_unique<QWidget>();
        DetachableTabWidget *tabs = threeTabs(owner.get());
        // Guarded pointers turn null when their object is destroyed, so they can be checked after
        // the owner has gone.
        QPointer<QLineEdit> edit = tabs->widget(1)->findChild<QLineEdit *>("edit1");
        tabs->detachTab(1, true);
        tabs->detachTab(2, false);
        QPointer<QWidget> shown = tabs->getWidget(1);
        QPointer<QWidget> hidden = tabs->getWidget(2);
        QVERIFY(shown->isWindow() && hidden->isWindow());
        if (closedFirst)
            shown->close();
        // Plain checks follow, not retried ones: those would run the event loop and let a deferred
        // delete pass for an immediate one.
        owner.reset();
        QVERIFY(!shown);
        QVERIFY(!hidden);
        QVERIFY(!edit);
    }

    // A tab put in or taken out before a detached one moves its page to another index:
    // the window stays its page's, and gives the page its controls back, also when the
    // page itself was taken out.
    void windowStaysWithItsPage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("tab before removed") << "removed before";
        QTest::newRow("tab inserted before") << "inserted before";
        QTest::newRow("its own tab removed") << "removed";
    }
    void windowStaysWithItsPage()
    {
        QFETCH(QString, change);
        QWidget owner;
        DetachableTabWidget *tabs = threeTabs(&owner);
        QWidget *page = tabs->widget(2);
        auto *edit = page->findChild<QLineEdit *>("edit2");
        tabs->detachTab(2, false);
        QWidget *window = tabs->getWidget(2);
        if (change == QLatin1String("removed before"))
            tabs->removeTab(0);
        else if (change == QLatin1String("inserted before"))
            tabs->insertTab(0, pageWithEdit("edit3"), "Three");
        else
            tabs->removeTab(2);
        // The page starts at index 2 and ends at 1 after the removal before it, at 3 after the
        // insertion, and at none when its own tab is removed; then no tab may count as detached.
        for (int i = 0; i < tabs->count(); ++i) {
            const bool torn = tabs->widget(i) == page;
            QCOMPARE(tabs->isDetached(i), torn);
            QCOMPARE(tabs->getWidget(i), torn ? window : tabs->widget(i));
        }
        QCOMPARE(edit->window(), window);

        // removeTab does not delete the page, so it can still take its controls back here.
        window->close();
        QCOMPARE(edit->parentWidget(), page);
        QVERIFY(!page->findChild<QLabel *>());
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY(!tabs->isDetached(i));
    }

    // A detached tab reads "Detached.": a click on it brings its window forward, out of
    // the task bar too.
    void choosingADetachedTabBringsItsWindowForward_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::newRow("behind the owner") << false;
        QTest::newRow("minimized") << true;
    }
    void choosingADetachedTabBringsItsWindowForward()
    {
        QFETCH(bool, minimized);
        QWidget owner;
        DetachableTabWidget *tabs = threeTabs(&owner);
        owner.resize(300, 200);
        owner.show();
        tabs->detachTab(1, true);
        QWidget *window = tabs->getWidget(1);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (minimized)
            window->showMinimized();
        // The owner has to be active first; otherwise the window might still be active from being
        // shown, and the check after the click would prove nothing.
        owner.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &owner);

        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QVERIFY(window->isVisible() && !window->isMinimized());
        // Another tab is only chosen.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        QCOMPARE(tabs->currentIndex(), 2);
        tabs->closeAllDetachedWindows();
    }

    // Controls styled by the tab widget's own sheet, or by an ancestor's that the tab widget
    // is told of, look the same in the window; they were polished before they moved, so
    // the window must get that sheet at once.
    void detachedControlsKeepTheTabWidgetsRules_data()
    {
        QTest::addColumn<bool>("fromAncestor");
        QTest::newRow("tab widget's own sheet") << false;
        QTest::newRow("ancestor's sheet") << true;
    }

    void detachedControlsKeepTheTabWidgetsRules()
    {
        QFETCH(bool, fromAncestor);
        QWidget owner;
        DetachableTabWidget *tabs = threeTabs(&owner);
        const QString rule = QStringLiteral("QLineEdit#edit1 { background-color: rgb(255, 0, 0); }");
        if (fromAncestor) {
            // A sheet reaches descendants only, and the torn-off window is parentless, so the tab
            // widget is also handed the rule to pass on.
            owner.setStyleSheet(rule);
            tabs->setPageStyleSheet(rule);
        } else {
            tabs->setStyleSheet(rule);
        }
        owner.resize(300, 200);
        owner.show();
        // The edit sits on the second page, which must be the current one to be shown and styled
        // before the first look.
        tabs->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto *edit = tabs->widget(1)->findChild<QLineEdit *>("edit1");
        // Renders the edit and reads its middle pixel; the edit is empty, so that pixel is
        // background and not text.
        const auto colourInside = [edit] {
            return QColor(edit->grab().toImage().pixel(edit->width() / 2, edit->height() / 2));
        };
        QCOMPARE(colourInside(), QColor(255, 0, 0));

        tabs->detachTab(1, true);
        QVERIFY(QTest::qWaitForWindowExposed(edit->window()));
        QCOMPARE(colourInside(), QColor(255, 0, 0));
        tabs->closeAllDetachedWindows();
        QCOMPARE(colourInside(), QColor(255, 0, 0));
    }

    void menuEntryDisabledWhenDetached()
    {
        QWidget owner;
        DetachableTabWidget *tabs = threeTabs(&owner);
        owner.show();
        tabs->detachTab(0, false);
        // Shown, not waited in.
        tabs->onPopupMenuRequested(tabs->tabBar()->tabRect(0).center());
        // The call has returned with the menu still up, so it is found as the active popup.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().at(0)->text(), QString("Detach"));
        QVERIFY(!menu->actions().at(0)->isEnabled());
        menu->close();
        tabs->closeAllDetachedWindows();
    }

    // The menu's Detach, chosen after the tabs changed under it, detaches the page it was
    // opened on, and nothing once that page is gone.
    void menuDetachesThePageItWasOpenedOn()
    {
        QWidget owner;
        DetachableTabWidget *tabs = threeTabs(&owner);
        owner.show();
        QWidget *second = tabs->widget(1);
        // The action is fetched first and triggered after the menu has closed, so the menu must
        // outlive its own close. A failed check in here ends only the lambda, not the test.
        const auto chooseDetach = [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *detach = menu->actions().at(0);
            menu->close();
            detach->trigger();
        };
        tabs->onPopupMenuRequested(tabs->tabBar()->tabRect(1).center());
        // The page moves from index 1 to 2. A menu that had kept the index would now detach the
        // first tab's page, which the second check below rules out.
        tabs->insertTab(0, new QWidget, QStringLiteral("Before"));
        chooseDetach();
        QVERIFY(tabs->isDetached(tabs->indexOf(second)));
        QVERIFY(!tabs->isDetached(1));
        tabs->closeAllDetachedWindows();

        tabs->onPopupMenuRequested(tabs->tabBar()->tabRect(2).center());
        // Deleting the page takes its tab out, and the last tab moves from index 3 to 2, where a
        // kept index would find it.
        delete second;
        chooseDetach();
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY(!tabs->isDetached(i));
    }

    void stateSavedAndRestored()
    {
        QRect stored;
        {
            QWidget owner;
            DetachableTabWidget *tabs = threeTabs(&owner);
            tabs->setProperty("ID", "Timbre");
            tabs->detachTab(2, false);
            tabs->getWidget(2)->setGeometry(40, 50, 500, 400);
            // Read back and not taken from the numbers set, since the window's minimum size may
            // have enlarged it.
            stored = tabs->getWidget(2)->geometry();
            // What the main window does when it closes.
            for (int i = 0; i < tabs->count(); ++i) {
                DetachableTabSettings record;
                record.id = tabKey(tabs, i);
                record.detached = tabs->isDetached(i);
                // Each tab is stored, detached or not; for one in place this is the page's own
                // geometry, which the restore below does not use.
                record.geometry = tabs->getWidget(i)->geometry();
                record.maximized = tabs->getWidget(i)->isMaximized();
                Settings::get()->saveDetachableTabSettings(record);
            }
            tabs->closeAllDetachedWindows();
        }
        QWidget owner;
        DetachableTabWidget *tabs = threeTabs(&owner);
        // Set as on the first widget, and before any key is asked for, so both are in the same
        // state when their keys are formed.
        tabs->setProperty("ID", "Timbre");
        // What the main window does at start.
        for (int i = 0; i < tabs->count(); ++i) {
            DetachableTabSettings record;
            Settings::get()->loadDetachableTabSettings(record, tabKey(tabs, i));
            if (record.detached) {
                tabs->detachTab(i, false);
                tabs->getWidget(i)->setGeometry(record.geometry);
            }
        }
        QVERIFY(!tabs->isDetached(0) && !tabs->isDetached(1));
        QVERIFY(tabs->isDetached(2));
        QCOMPARE(tabs->getWidget(2)->geometry(), stored);
        tabs->closeAllDetachedWindows();
    }
};

BRIMLET_TEST_MAIN(TestDetachableTabWidget)
#include "tst_detachabletabwidget.moc"
