/*
 * Checks the form that lists unsaved files with a tick box for each and returns the ticked ones.
 * Files go in as pairs of name and type through setFileList, boxes are ticked directly or by the
 * form's buttons, and selectedFileList is compared with the expected pairs. The boxes are looked
 * up afresh in the scroll area each time, because a new list replaces the widget that holds them.
 */
#include "PsUtility.h"
#include "UnsavedFileCheckForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::gui::UnsavedFileCheckForm;

using FileList = UnsavedFileCheckForm::FileList;
// Lets the list type serve as a test data column, which is stored and fetched through Qt's
// meta-type system.
Q_DECLARE_METATYPE(FileList)

class TestUnsavedFileCheckForm : public QObject
{
    Q_OBJECT

    static QList<QCheckBox *> boxes(UnsavedFileCheckForm &form)
    {
        // Relies on children being found in the order they were created, so that box i belongs to
        // file i. The scroll area must already have a widget, so call it only after setFileList.
        return form.findChild<QScrollArea *>("scrollArea")->widget()->findChildren<QCheckBox *>();
    }
    static void click(UnsavedFileCheckForm &form, const char *button)
    {
        form.findChild<QPushButton *>(button)->click();
    }

private Q_SLOTS:
    void form()
    {
        UnsavedFileCheckForm form(nullptr);
        QCOMPARE(form.windowTitle(), QString("Unsaved Files"));
        QCOMPARE(form.findChild<QLabel *>("label")->text(),
                 QString("Unsaved Files Exist. Please Check Saving File."));
        // Asked before any list was set, the form answers with an empty selection.
        QVERIFY(form.selectedFileList().isEmpty());
    }

    void boxesAndTicks_data()
    {
        QTest::addColumn<FileList>("files");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<FileList>("selected");
        // The type gives the suffix of the box text: TONE makes "MyTone.tone", PIANO makes
        // "Grand.piano".
        const FileList two { { "MyTone", PS::TONE }, { "Grand", PS::PIANO } };
        // With no files there is no box to tick, so "allCheck" must leave the selection empty.
        QTest::newRow("empty") << FileList() << QStringList() << QStringList { "allCheck" }
                               << FileList();
        QTest::newRow("untouched") << two << QStringList { "MyTone.tone", "Grand.piano" }
                                   << QStringList() << FileList();
        QTest::newRow("check all") << two << QStringList { "MyTone.tone", "Grand.piano" }
                                   << QStringList { "allCheck" } << two;
        QTest::newRow("check all then invert") << two << QStringList { "MyTone.tone", "Grand.piano" }
                                               << QStringList { "allCheck", "invertCheck" } << FileList();
        QTest::newRow("uncheck all then invert")
                << two << QStringList { "MyTone.tone", "Grand.piano" }
                << QStringList { "allCheck", "allUncheck", "invertCheck" } << two;
        // Equal pairs must not be merged: each gets its own box, and both come back when ticked.
        const FileList same { { "MyTone", PS::TONE }, { "MyTone", PS::TONE } };
        QTest::newRow("two equal pairs") << same << QStringList { "MyTone.tone", "MyTone.tone" }
                                         << QStringList { "allCheck" } << same;
    }
    void boxesAndTicks()
    {
        QFETCH(FileList, files);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, buttons);
        QFETCH(FileList, selected);
        UnsavedFileCheckForm form(nullptr);
        form.setFileList(files);
        QStringList shown;
        for (QCheckBox *box : boxes(form)) {
            // A new list starts with nothing ticked, whatever the row goes on to press.
            QVERIFY(!box->isChecked());
            shown << box->text();
        }
        QCOMPARE(shown, texts);
        // Pressed in the row's order, which matters: "allCheck", "allUncheck", "invertCheck" ends
        // with both ticked, while inverting right after "allCheck" ends with none.
        for (const QString &button : buttons)
            click(form, qPrintable(button));
        QCOMPARE(form.selectedFileList(), selected);
    }

    void singleTickKeepsOrder()
    {
        UnsavedFileCheckForm form(nullptr);
        form.setFileList({ { "A", PS::TONE }, { "B", PS::SPEC }, { "C", PS::TONE } });
        // C is ticked before B, yet the selection must be B, C: it follows the file list and not
        // the order of the ticks. Inverting then leaves A alone.
        boxes(form).at(2)->setChecked(true);
        boxes(form).at(1)->setChecked(true);
        QCOMPARE(form.selectedFileList(), (FileList { { "B", PS::SPEC }, { "C", PS::TONE } }));
        click(form, "invertCheck");
        QCOMPARE(form.selectedFileList(), (FileList { { "A", PS::TONE } }));
    }

    void secondListStartsAgain()
    {
        UnsavedFileCheckForm form(nullptr);
        form.setFileList({ { "A", PS::TONE }, { "B", PS::TONE } });
        click(form, "allCheck");
        // A QPointer turns null when its object is destroyed, which shows whether the old widget
        // is really gone.
        QPointer<QWidget> first = form.findChild<QScrollArea *>("scrollArea")->widget();
        form.setFileList({ { "C", PS::DRUM } });
        // No events are processed in between, so the old widget must be deleted within setFileList
        // itself and not at some later time.
        QVERIFY(first.isNull());
        QCOMPARE(boxes(form).size(), 1);
        QCOMPARE(boxes(form).first()->text(), QString("C.drum"));
        QVERIFY(form.selectedFileList().isEmpty());
        // Ticking all after the change must reach the new box only and return C without A or B.
        click(form, "allCheck");
        QCOMPARE(form.selectedFileList(), (FileList { { "C", PS::DRUM } }));
    }

    void okAndCancel_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
    }
    void okAndCancel()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        UnsavedFileCheckForm form(nullptr);
        form.setFileList({ { "A", PS::TONE } });
        // Shown first, so that being invisible after the click proves that the button closed the
        // form.
        form.show();
        form.findChild<QDialogButtonBox *>("buttonBox")
                ->button(QDialogButtonBox::StandardButton(button))
                ->click();
        QCOMPARE(form.result(), result);
        QVERIFY(!form.isVisible());
        // The only box was never ticked, and OK alone selects nothing.
        QVERIFY(form.selectedFileList().isEmpty());
    }
};

BRIMLET_TEST_MAIN(TestUnsavedFileCheckForm)
#include "tst_unsavedfilecheckform.moc"
