/*
 * Checks a progress form on its own and together with the messenger that feeds it progress and
 * carries its cancel. Progress goes from the messenger's signal to the form's bar, and a cancel
 * goes back from the button through a question box to the messenger's cancel signal. Each test
 * builds its own form or messenger, so no state passes between tests. Tests of the pair connect
 * the two before they emit or click, and the data functions supply the rows for the tests they are
 * named after.
 */
#include "ModalAnswerer.h"

#include "HeavyProcessMessenger.h"
#include "ProgressBarForm.h"
#include "ui_ProgressBarForm.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

using nuv::velk::data::HeavyProcessMessenger;
using nuv::velk::gui::ProgressBarForm;

class TestProgressBarForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form()
    {
        ProgressBarForm w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(w.size(), QSize(400, 85));
        // The value before any progress is set; the "above one" row of the fraction test relies on
        // it.
        QCOMPARE(w.progress(), 24);
        QCOMPARE(w.subject(), QStringLiteral("Progress"));
        QVERIFY(w.cancelable());
        auto *cancel = w.findChild<QPushButton *>(QStringLiteral("cancel"));
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        auto *bar = w.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        QVERIFY(bar);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        w.setSubject(QStringLiteral("Writing"));
        QCOMPARE(w.subject(), QStringLiteral("Writing"));
    }

    void fraction_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("half") << 0.5 << 50;
        // 0.999 gives 99.9 percent, which is cut to 99 and not rounded to 100, so the bar is full
        // only at 1.0.
        QTest::newRow("truncated") << 0.999 << 99;
        QTest::newRow("whole") << 1.0 << 100;
        // 1.5 is neither clamped to 100 nor shown as 150: the bar keeps its initial 24.
        QTest::newRow("above one is ignored") << 1.5 << 24;
    }
    void fraction()
    {
        QFETCH(double, fraction);
        QFETCH(int, shown);
        ProgressBarForm w;
        w.setProgress(fraction);
        QCOMPARE(w.progress(), shown);
        // An int argument is taken as the percentage itself, a double as a fraction of one: 7
        // shows as 7.
        w.setProgress(7);
        QCOMPARE(w.progress(), 7);
    }

    void messengerProgress()
    {
        ProgressBarForm w;
        HeavyProcessMessenger m;
        w.connectToMessenger(&m);
        Q_EMIT m.progressSignal(0.25);
        // Read with no event loop turn after the emit, so the signal must reach the form directly,
        // not through a queue.
        QCOMPARE(w.progress(), 25);
    }

    void messengerFlag()
    {
        HeavyProcessMessenger m;
        QSignalSpy spy(&m, &HeavyProcessMessenger::cancelSignal);
        QVERIFY(!m.cancelRequested);
        m.emitCancel();
        QVERIFY(m.cancelRequested);
        QCOMPARE(spy.count(), 1);
        m.initialize();
        QVERIFY(!m.cancelRequested);
        // The reset clears the flag without emitting, so the count stays at the one from
        // emitCancel.
        QCOMPARE(spy.count(), 1);
    }

    void disabledCancelAsksNothing()
    {
        ProgressBarForm w;
        HeavyProcessMessenger m;
        w.connectToMessenger(&m);
        w.show();
        w.setCancelable(false);
        QVERIFY(!w.cancelable());
        QSignalSpy spy(&m, &HeavyProcessMessenger::cancelSignal);
        ModalAnswerer answerer(QMessageBox::Yes);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        // Gives a question box time to appear; without the wait the empty list would prove little.
        QTest::qWait(60);
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(spy.count(), 0);
        QVERIFY(w.isVisible());
    }

    void answer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void answer()
    {
        QFETCH(bool, yes);
        ProgressBarForm w;
        HeavyProcessMessenger m;
        w.connectToMessenger(&m);
        w.show();
        QSignalSpy cancels(&m, &HeavyProcessMessenger::cancelSignal);
        QSignalSpy clicks(&w, &ProgressBarForm::cancelClicked);
        ModalAnswerer answerer(yes ? QMessageBox::Yes : QMessageBox::No);
        w.findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        // Asked, not waited in: the answer is taken from the main loop.
        QVERIFY(answerer.answerShown());
        QCOMPARE(answerer.titles, QStringList{QStringLiteral("Question")});
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Cancel ?")});
        QCOMPARE(cancels.count(), yes ? 1 : 0);
        QCOMPARE(clicks.count(), yes ? 1 : 0);
        // Even after "Yes" the flag stays false, though cancelSignal was emitted once: listeners
        // learn of the cancel from the signal here.
        QVERIFY(!m.cancelRequested);
        QCOMPARE(w.isVisible(), !yes);
    }

    void closing_data()
    {
        QTest::addColumn<bool>("autoDelete");
        QTest::newRow("kept") << false;
        QTest::newRow("deleted") << true;
    }
    void closing()
    {
        QFETCH(bool, autoDelete);
        // On the heap, as the form may delete itself; the QPointer turns null when it does.
        QPointer<ProgressBarForm> w = new ProgressBarForm;
        w->setAutoDeleteOnClose(autoDelete);
        w->show();
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        // No event loop runs here to carry out a deferred delete, so it is forced before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.isNull(), autoDelete);
        // Frees the kept form; in the "deleted" row the pointer is null and this does nothing.
        delete w.data();
    }
};

BRIMLET_TEST_MAIN(TestProgressBarForm)
#include "tst_progressbarform.moc"
