/*
 * Drives a LogForm the way a user would: text and raw bytes go in through append, and the list,
 * filter field, behaviour box and scroll bar are read back. Each scenario gets a fresh Window, so
 * lines and filter state don't leak from one to the next. Filtering hides list items but keeps
 * them, so the tests tell the count of all lines from the lines still shown.
 */
#include "LogForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include "TestMain.h"

using nuv::velk::gui::LogForm;

class TestLogForm : public QObject
{
    Q_OBJECT

    struct Window
    {
        LogForm form { nullptr };
        // Found by object name, like the other widgets here: after a rename in the form findChild
        // returns null and the test would use that null pointer.
        QListWidget *log() { return form.findChild<QListWidget *>("log"); }
        QLineEdit *filter() { return form.findChild<QLineEdit *>("filter"); }
        QComboBox *behavior() { return form.findChild<QComboBox *>("filterBehavior"); }
        // The shown lines, in order.
        QStringList shown()
        {
            QStringList lines;
            for (int i = 0; i < log()->count(); ++i)
                if (!log()->item(i)->isHidden())
                    lines << log()->item(i)->text();
            return lines;
        }
        // Types with key events, since setting the field by program leaves the shown lines alone.
        // An empty pattern produces no key event, so the filter is then run by a direct call.
        void typeFilter(const QString &pattern)
        {
            filter()->clear();
            QTest::keyClicks(filter(), pattern);
            if (pattern.isEmpty()) // clearing by program re-filters nothing
                form.filtering(pattern);
        }
    };

private Q_SLOTS:
    void bytesAsHex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("sysex head") << QByteArray::fromHex("f04110") << "F0 41 10";
        QTest::newRow("one byte") << QByteArray::fromHex("0a") << "0A";
        // No bytes still make one line, with empty text: the count of 1 is expected for this row
        // too.
        QTest::newRow("empty") << QByteArray() << "";
    }
    void bytesAsHex()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        Window w;
        w.form.append(bytes);
        QCOMPARE(w.log()->count(), 1);
        QCOMPARE(w.log()->item(0)->text(), line);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("behavior");
        QTest::addColumn<QStringList>("shown");
        const QStringList all { "F0 41 10 42", "7F 00", "Sent f0 41" };
        QTest::newRow("empty include") << "" << 0 << all;
        // Behaviour 0 includes and 1 excludes. An empty pattern matches every line, so include
        // shows all three and exclude none.
        QTest::newRow("empty exclude") << "" << 1 << QStringList();
        // An unclosed parenthesis is no valid regular expression and counts as matching nothing:
        // include hides all lines, exclude hides none.
        QTest::newRow("invalid include") << "(f0" << 0 << QStringList();
        QTest::newRow("invalid exclude") << "(f0" << 1 << all;
        QTest::newRow("case-insensitive include") << "f0 41" << 0 << QStringList { "F0 41 10 42", "Sent f0 41" };
        QTest::newRow("exclude") << "f0 41" << 1 << QStringList { "7F 00" };
        QTest::newRow("anchored") << "^7f" << 0 << QStringList { "7F 00" };
    }
    void filter()
    {
        QFETCH(QString, pattern);
        QFETCH(int, behavior);
        QFETCH(QStringList, shown);
        const QStringList all { "F0 41 10 42", "7F 00", "Sent f0 41" };
        // Filter set before the lines arrive: each new line is tested on arrival.
        {
            Window w;
            w.typeFilter(pattern);
            w.behavior()->setCurrentIndex(behavior);
            for (const QString &line : all)
                w.form.append(line);
            // Three even when the filter hides some, as hidden lines remain in the list.
            QCOMPARE(w.log()->count(), 3);
            QCOMPARE(w.shown(), shown);
        }
        // Filter typed after: the whole list is re-tested; switching behaviour turns it over.
        Window w;
        for (const QString &line : all)
            w.form.append(line);
        w.behavior()->setCurrentIndex(behavior);
        w.typeFilter(pattern);
        QCOMPARE(w.shown(), shown);
        // 1 - behavior swaps 0 and 1, so exactly the lines hidden before must show: excluding "f0
        // 41" left 7F 00, including it gives the other two.
        w.behavior()->setCurrentIndex(1 - behavior);
        QStringList rest;
        for (const QString &line : all)
            if (!shown.contains(line))
                rest << line;
        QCOMPARE(w.shown(), rest);
    }

    void filterSetByProgramWaits()
    {
        Window w;
        w.form.append(QString("F0 41"));
        w.filter()->setText("7f");
        QCOMPARE(w.shown(), QStringList { "F0 41" });
        // The new line meets the field's text; the old one waits for a re-filter.
        w.form.append(QString("7F 00"));
        w.form.append(QString("C0 01"));
        QCOMPARE(w.shown(), (QStringList { "F0 41", "7F 00" }));
        w.typeFilter("c0");
        QCOMPARE(w.shown(), QStringList { "C0 01" });
        // Hidden lines stay and come back.
        w.typeFilter("");
        QCOMPARE(w.shown(), (QStringList { "F0 41", "7F 00", "C0 01" }));
    }

    void followAndClear()
    {
        Window w;
        w.form.resize(300, 200);
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        for (int i = 0; i < 200; ++i)
            w.form.append(QString("line %1").arg(i));
        QCoreApplication::processEvents();
        QScrollBar *bar = w.log()->verticalScrollBar();
        // Without a scroll range the next comparison would be 0 with 0 and prove nothing.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        w.form.findChild<QCheckBox *>("followNewLogCheckBox")->setChecked(false);
        // From the top, a form that still followed new lines would be seen moving the bar away
        // from 0.
        bar->setValue(0);
        for (int i = 0; i < 50; ++i)
            w.form.append(QString("more %1").arg(i));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);

        w.typeFilter("more");
        QVERIFY(w.shown().size() == 50);
        w.form.findChild<QPushButton *>("clear")->click();
        // The count includes hidden items, so all 250 lines must go and not just the 50 that
        // match.
        QCOMPARE(w.log()->count(), 0);
    }
};

BRIMLET_TEST_MAIN(TestLogForm)
#include "tst_logform.moc"
