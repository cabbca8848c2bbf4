/*
 * Drives a progress window through its public calls and checks what the user would see: the text
 * and value of its two bars, when it hides, and how a cancel is asked and answered. Each test
 * builds its own indicator, so no counts carry over from one to the next. Waits run the event
 * loop, which lets the delayed hide and the answers to the question happen.
 */
#include "CommandProgressIndicator.h"
#include "MessageDialog.h"
#include "ModalAnswerer.h"

#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::gui;

class TestCommandProgressIndicator : public QObject
{
    Q_OBJECT

    static QProgressBar *total(CommandProgressIndicator &i)
    {
        // Found by object name: a renamed bar gives null here, and the callers dereference it
        // unchecked.
        return i.findChild<QProgressBar *>("progressBarTotal");
    }
    static QProgressBar *current(CommandProgressIndicator &i)
    {
        return i.findChild<QProgressBar *>("progressBarCurrent");
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageDialog::initialize();
        MessageDialog::setEnabled(true);
    }

    void countsAndHideAfterTheLast()
    {
        CommandProgressIndicator indicator;
        QCOMPARE(total(indicator)->format(), QString("0/0"));
        QSignalSpy hided(&indicator, SIGNAL(hided()));
        QStringList shown;
        for (int i = 0; i < 3; ++i) {
            indicator.incrementCommandCountMax();
            shown << total(indicator)->format();
        }
        indicator.start(QVariant("Sending"));
        QVERIFY(indicator.isVisible());
        // %p is QProgressBar's placeholder for the percentage; format() returns it unexpanded, so
        // the check does not depend on the value.
        QCOMPARE(current(indicator)->format(), QString("Sending    (%p%)"));
        for (int i = 0; i < 3; ++i) {
            indicator.incrementCommandCountCurrent();
            shown << total(indicator)->format();
        }
        QCOMPARE(shown, (QStringList {"0/1", "0/2", "0/3", "1/3", "2/3", "3/3"}));
        // Reaching 3/3 does not hide it at once: it is still up after 350 ms, and the counts are
        // back at zero once it has hidden.
        QTest::qWait(350);
        QVERIFY(indicator.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!indicator.isVisible(), 30000);
        QCOMPARE(hided.count(), 1);
        QCOMPARE(total(indicator)->format(), QString("0/0"));
        QCOMPARE(indicator.commandCountMax(), 0);
    }

    void startWithinTheDelayKeepsItUp()
    {
        CommandProgressIndicator indicator;
        indicator.incrementCommandCountMax();
        indicator.start(QString("one"));
        indicator.incrementCommandCountCurrent();
        // 300 ms is less than the 350 ms the test above shows it staying up, so the second start
        // comes before the hide. After 400 ms more a hide left pending from the first run would
        // have had time to strike.
        QTest::qWait(300);
        indicator.startWithoutTotalProgress(QString("two"));
        QVERIFY(total(indicator)->isHidden());
        QTest::qWait(400);
        QVERIFY(indicator.isVisible());
    }

    void percent_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::newRow("quarter") << 50 << 200 << 25;
        QTest::newRow("negative") << -1 << 10 << 0;
        QTest::newRow("no max") << 5 << 0 << 0;
        QTest::newRow("over") << 300 << 200 << 100;
        // 2 * 100 / 3 is 66.67, cut to 66 and not rounded to 67.
        QTest::newRow("truncated") << 2 << 3 << 66;
    }

    void percent()
    {
        QFETCH(int, current);
        QFETCH(int, max);
        CommandProgressIndicator indicator;
        indicator.setProgressValue(current, max);
        // Qualified because the fetched int of the same name hides the helper.
        QTEST(TestCommandProgressIndicator::current(indicator)->value(), "value");
    }

    void cancelAnsweredNo()
    {
        CommandProgressIndicator indicator;
        QSignalSpy suspend(&indicator, SIGNAL(suspendChangeRequested(bool)));
        QSignalSpy cancel(&indicator, SIGNAL(cancelRequested()));
        {
            ModalAnswerer no(QMessageBox::No);
            indicator.findChild<QPushButton *>("cancelPushButton")->click();
            // Asked, not waited in: the work stays suspended until the answer.
            QCOMPARE(suspend.count(), 1);
            QVERIFY(no.answerShown());
            QCOMPARE(no.texts, QStringList {"Cancel?"});
        }
        // The answer lifts the suspension: true came with the question, false with the No.
        QCOMPARE(suspend.count(), 2);
        QCOMPARE(suspend.at(0).at(0).toBool(), true);
        QCOMPARE(suspend.at(1).at(0).toBool(), false);
        QCOMPARE(cancel.count(), 0);

        ModalAnswerer yes(QMessageBox::Yes);
        indicator.requestCancel();
        QVERIFY(yes.answerShown());
        QCOMPARE(cancel.count(), 1);
    }

    void disabledCancelComesBackWithStart()
    {
        CommandProgressIndicator indicator;
        auto *button = indicator.findChild<QPushButton *>("cancelPushButton");
        indicator.disableCancel();
        indicator.startWithoutTotalProgress(QString("x"));
        // Starting without the total leaves the button disabled; the plain start enables it again.
        QVERIFY(!button->isEnabled());
        indicator.start(QString("y"));
        QVERIFY(button->isEnabled());
    }
};

BRIMLET_TEST_MAIN(TestCommandProgressIndicator)
#include "tst_commandprogressindicator.moc"
