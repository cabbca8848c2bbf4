/*
 * Checks that overlapping wait windows act as one: a single visible owner, one lock of the main
 * window and one release. The lock callback is installed once and appends to m_locks, which init()
 * empties before each test row, so a test can compare the whole sequence of calls. The windows
 * share state across instances, so each test has to destroy its own before the next one starts.
 * The splash test stands apart and checks how a fraction becomes a progress value.
 */
#include "WaitingNotifierWindow.h"

#include <QLabel>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::gui;

class TestWaitingNotifierWindow : public QObject
{
    Q_OBJECT

    QList<bool> m_locks;

private Q_SLOTS:
    void initTestCase()
    {
        WaitingNotifierWindow::setMainWindowLock([this](bool lock) { m_locks << lock; });
    }

    void init() { m_locks.clear(); }

    void nestedWindowsShareOne_data()
    {
        QTest::addColumn<bool>("firstGoesFirst");
        QTest::newRow("first destroyed first") << true;
        QTest::newRow("second destroyed first") << false;
    }

    void nestedWindowsShareOne()
    {
        QFETCH(bool, firstGoesFirst);
        auto *first = new WaitingNotifierWindow;
        first->display();
        auto *second = new WaitingNotifierWindow;
        second->display();
        QVERIFY(first->isOwner() && first->isVisible());
        QVERIFY(!second->isOwner() && !second->isVisible());
        QVERIFY(WaitingNotifierWindow::isDisplaying());
        QCOMPARE(first->findChild<QLabel *>("label")->text(),
                 QString("<font color=\"white\">Please Wait ...</font>"));
        QCOMPARE(m_locks, QList<bool> {true});

        delete (firstGoesFirst ? first : second);
        QCOMPARE(m_locks, QList<bool> {true});
        // The display state follows the owner, the lock follows the count. Deleting first ends the
        // display although second still holds the lock; deleting second changes neither.
        QCOMPARE(WaitingNotifierWindow::isDisplaying(), !firstGoesFirst);
        delete (firstGoesFirst ? second : first);
        QCOMPARE(m_locks, (QList<bool> {true, false}));
        QVERIFY(!WaitingNotifierWindow::isDisplaying());
    }

    void suppressedWindowStillCounts()
    {
        WaitingNotifierWindow::setSuppression(true);
        auto *early = new WaitingNotifierWindow;
        early->display();
        WaitingNotifierWindow::setSuppression(false);
        {
            // Suppression is off again, but early still counts as the first window, so later stays
            // hidden. The inner scope ends later before early is deleted.
            WaitingNotifierWindow later;
            later.display();
            QVERIFY(!early->isVisible() && !later.isVisible());
        }
        QVERIFY(m_locks.isEmpty());
        delete early;
        // The last one out clears the lock even though nobody set it.
        QCOMPARE(m_locks, QList<bool> {false});
        WaitingNotifierWindow fresh;
        fresh.display();
        QVERIFY(fresh.isVisible());
    }

    void splashProgress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("value");
        QTest::newRow("half") << 0.5 << 500;
        // 0.9999 * 1000 is 999.9, which must be cut to 999; rounding would show the end value too
        // soon.
        QTest::newRow("almost") << 0.9999 << 999;
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("end") << 1.0 << 1000;
    }

    void splashProgress()
    {
        QFETCH(double, progress);
        SplashWindow splash;
        QCOMPARE(splash.findChild<QLabel *>("name")->text(), QString("KAVRO Brimlet for HV-K"));
        QCOMPARE(splash.findChild<QLabel *>("version")->text(), QString("Version 1.1.0"));
        QCOMPARE(splash.findChild<QLabel *>("icon")->pixmap(Qt::ReturnByValue).width(), 47);
        splash.setProgress(progress);
        QTEST(splash.progressValue(), "value");
    }
};

BRIMLET_TEST_MAIN(TestWaitingNotifierWindow)
#include "tst_waitingnotifierwindow.moc"
