/*
 * Drives the combo box, check box, slider and line edit parts on their own, with no page or
 * keyboard, by feeding them text or numbers and reading back the state they settle on. A slot with
 * a matching _data slot runs once per row and builds its widgets anew, so rows don't influence one
 * another. Change reports are caught through psDataChangeRequired(QString), which carries the
 * value as text. The closing cases cover the error log window, and the copying one overwrites the
 * clipboard.
 */
#include "EditorPartsCheckBox.h"
#include "EditorPartsComboBox.h"
#include "EditorPartsLineEdit.h"
#include "EditorPartsSlider.h"
#include "ErrorLogForm.h"
#include "MessageRecorder.h"
#include "SyntheticInput.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include "TestMain.h"

using namespace nuv::velk::gui;
namespace PS = nuv::lodge::sysex::PS;

class TstEditorParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void comboShowsTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index"); // -2: throws
        QTest::newRow("item text") << "On" << 1;
        QTest::newRow("blanks around") << "  On " << 1;
        // Text that names no item can still select by number: "1" is neither "Off" nor "On", so it
        // picks item 1.
        QTest::newRow("index") << "1" << 1;
        QTest::newRow("index past the items") << "5" << -2;
        QTest::newRow("no item") << "Maybe" << -2;
        QTest::newRow("case matters") << "on" << -2;
        // A combo box uses -1 for no selection, so "-1" and the empty text clear the box, while
        // the equally unusable index 5 throws.
        QTest::newRow("negative index") << "-1" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void comboShowsTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        EditorPartsComboBox box;
        box.assignItemList({"Off", "On"});
        // Starting on item 0 makes both outcomes visible: success has to move away from it, or a
        // throw has to leave it alone.
        box.setCurrentIndex(0);
        if (index == -2) {
            // The caller logs what it decides; the box itself says nothing per call.
            const nuv::test::MessageRecorder recorder;
            // The thrown object is a QString and not a std::exception, so a caller must catch that
            // type.
            QVERIFY_EXCEPTION_THROWN(box.setValueFromString(text), QString);
            QCOMPARE(box.currentIndex(), 0);
            QCOMPARE(recorder.text(), QString());
        } else {
            box.setValueFromString(text);
            QCOMPARE(box.currentIndex(), index);
        }
    }

    void comboKeepsItsItemOnNewLists_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("index");
        QTest::newRow("same texts") << QStringList {"A", "B", "C"} << 1;
        // The selection follows the text and not the position: "B" was item 1 of A, B, C and is
        // item 0 of B, C, A.
        QTest::newRow("text moved") << QStringList {"B", "C", "A"} << 0;
        // When the old text is gone the box ends with no selection instead of falling back to the
        // first item.
        QTest::newRow("text gone") << QStringList {"X", "Y"} << -1;
        // Blanks around the new items don't count in the match, so " B " is still "B" and keeps
        // index 1.
        QTest::newRow("trimmed") << QStringList {" A ", " B "} << 1;
    }
    void comboKeepsItsItemOnNewLists()
    {
        QFETCH(QStringList, items);
        QFETCH(int, index);
        EditorPartsComboBox box;
        box.assignItemList({"A", "B", "C"});
        box.setCurrentIndex(1);
        box.assignItemList(items);
        QCOMPARE(box.currentIndex(), index);
    }

    void forcedSignalsFireForUnchangedValues()
    {
        EditorPartsComboBox box;
        box.assignItemList({"A", "B", "C"});
        box.setCurrentIndex(2);
        QSignalSpy comboSpy(&box, SIGNAL(psDataChangeRequired(QString)));
        // Index 2 is already current, so a plain setCurrentIndex(2) would emit nothing. The forced
        // setter reports once, with the item text "C" and not the number.
        box.setValueWithForceSignal(QVariant(2));
        QCOMPARE(comboSpy.count(), 1);
        QCOMPARE(comboSpy.at(0).at(0).toString(), QString("C"));
        QCOMPARE(box.lastValue(), QString("C"));

        EditorPartsCheckBox check;
        QSignalSpy checkSpy(&check, SIGNAL(psDataChangeRequired(QString)));
        check.setValueWithForceSignal(QVariant(false));
        QCOMPARE(checkSpy.count(), 1);
        QCOMPARE(checkSpy.at(0).at(0).toString(), QString("0"));
        // The number is taken as a Qt::CheckState and not as a boolean: 1 is PartiallyChecked, and
        // Checked would be 2. The partial state reports "0", like a cleared box.
        check.setValueWithForceSignal(QVariant(1));
        QCOMPARE(check.checkState(), Qt::PartiallyChecked);
        QCOMPARE(checkSpy.last().at(0).toString(), QString("0"));

        EditorPartsSlider slider;
        slider.setRange(0, 127);
        slider.setValue(40);
        QSignalSpy sliderSpy(&slider, SIGNAL(psDataChangeRequired(QString)));
        // The slider already stands at 40, and a plain setValue(40) would be silent, so this
        // signal comes from the forced path.
        slider.setValueWithForceSignal(QVariant(40));
        QCOMPARE(sliderSpy.count(), 1);
        QCOMPARE(sliderSpy.at(0).at(0).toString(), QString("40"));
    }

    void comboDiffs()
    {
        EditorPartsComboBox box;
        box.assignItemList({"A", "B", "C", "D"});
        // The difference is the second index minus the first: A is 0 and C is 2, which gives 2. An
        // unknown text gives 0, the same answer as two equal items.
        QCOMPARE(box.getValueDiff("A", "C"), 2);
        QCOMPARE(box.getValueDiff("C", "A"), -2);
        QCOMPARE(box.getValueDiff("A", "Z"), 0);
        QCOMPARE(box.addDiffValue("B", 1), QString("C"));
        // Steps past either end stop at the end item: B is index 1, so +9 would be 10 and gives D,
        // and -9 would be -8 and gives A. An unknown text comes back unchanged.
        QCOMPARE(box.addDiffValue("B", 9), QString("D"));
        QCOMPARE(box.addDiffValue("B", -9), QString("A"));
        QCOMPARE(box.addDiffValue("Z", 1), QString("Z"));
    }

    void lowHighRelation_data()
    {
        QTest::addColumn<bool>("editLow");
        QTest::addColumn<bool>("equalAllowed");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        // Both boxes start crossed, low at 5 and high at 3, and the box passed first is the one
        // that moves. With equality allowed it lands on the other's index, here 3; in strict mode
        // it goes one further, to 2.
        QTest::newRow("low, equal allowed") << true << true << 3 << 3;
        QTest::newRow("low, strict") << true << false << 2 << 3;
        QTest::newRow("high, equal allowed") << false << true << 5 << 5;
        QTest::newRow("high, strict") << false << false << 5 << 6;
    }
    void lowHighRelation()
    {
        QFETCH(bool, editLow);
        QFETCH(bool, equalAllowed);
        QFETCH(int, low);
        QFETCH(int, high);
        QStringList items;
        for (int i = 0; i < 10; ++i)
            items << QString::number(i * 10);
        EditorPartsComboBox lo, hi;
        lo.assignItemList(items);
        hi.assignItemList(items);
        lo.setCurrentIndex(5);
        hi.setCurrentIndex(3);
        QVERIFY(EditorPartsComboBox::modifyLowHighRelation(editLow ? &lo : &hi, &lo, &hi,
                                                           equalAllowed));
        QCOMPARE(lo.currentIndex(), low);
        QCOMPARE(hi.currentIndex(), high);
        // The pair is in order by now, so a second call has nothing to move and returns false. The
        // result therefore tells a correction from a call without effect.
        QVERIFY(!EditorPartsComboBox::modifyLowHighRelation(&lo, &lo, &hi, equalAllowed));
    }

    void checkBoxWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        // Off is the special case: an unknown word such as "whatever" checks the box.
        for (const char *on : {"1", "on", "true", "yes", "whatever"})
            QTest::newRow(on) << QString(on) << true;
        // The prefix gives the row for the empty word a readable name.
        for (const char *off : {"", "0", "False", "X", "NO", "ng", "Unchecked"})
            QTest::newRow(qPrintable(QString("off: '%1'").arg(off))) << QString(off) << false;
    }
    void checkBoxWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        EditorPartsCheckBox box;
        // The box starts in the opposite state, so the text really has to change it.
        box.setChecked(!checked);
        box.setValueFromString(text);
        QCOMPARE(box.isChecked(), checked);
        QCOMPARE(box.getWidgetValueAsString(), QString(checked ? "1" : "0"));
    }

    void checkBoxDiffs()
    {
        EditorPartsCheckBox box;
        // Both texts are turned into states before they are compared: "yes" to "no" is 1 to 0 and
        // gives -1, while "on" and "1" are the same state and give 0.
        QCOMPARE(box.getValueDiff("0", "1"), 1);
        QCOMPARE(box.getValueDiff("yes", "no"), -1);
        QCOMPARE(box.getValueDiff("on", "1"), 0);
        QCOMPARE(box.addDiffValue("1", 0), QString("1"));
        // The result stays within the two states: 0 plus 3 still gives "1".
        QCOMPARE(box.addDiffValue("0", 3), QString("1"));
        QCOMPARE(box.addDiffValue("1", -1), QString("0"));
    }

    void sliderArithmetic_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("diff");
        QTest::addColumn<QString>("result");
        // 120 + 10 is 130 and is cut to 127; in the next row 3 - 10 is -7 and is raised to 0.
        QTest::newRow("capped at max") << "120" << 10 << "127";
        QTest::newRow("capped at min") << "3" << -10 << "0";
        QTest::newRow("inside") << "64" << 3 << "67";
        // Text that isn't a number is returned as it came, neither read as 0 nor clamped.
        QTest::newRow("no number") << "x" << 10 << "x";
    }
    void sliderArithmetic()
    {
        QFETCH(QString, value);
        QFETCH(int, diff);
        QFETCH(QString, result);
        // The static helper and the widget must agree when they work on the same range.
        QCOMPARE(EditorPartsMixin::addDiffValueForSlider(value, diff, 0, 127), result);
        EditorPartsSlider slider;
        slider.setRange(0, 127);
        QCOMPARE(slider.addDiffValue(value, diff), result);
    }
    void sliderDiffs()
    {
        QCOMPARE(EditorPartsMixin::getValueDiffForSlider("10", "7"), -3);
        // One unreadable side is enough to make the difference 0.
        QCOMPARE(EditorPartsMixin::getValueDiffForSlider("abc", "7"), 0);
        QCOMPARE(EditorPartsMixin::getValueDiffForSlider("10", "abc"), 0);
        // min wins when the range is upside down
        QCOMPARE(EditorPartsMixin::addDiffValueForSlider("5", 0, 10, 2), QString("10"));
    }

    void sliderTakesAttributeAndWheelSteps()
    {
        PS::ParameterAttrib attrib;
        attrib.minimum = 0;
        attrib.maximum = 127;
        attrib.defaultValue = 64;
        attrib.displayOffset = 64;
        EditorPartsSlider slider;
        // Setup moves the slider to the default value. The display offset doesn't shift value(),
        // which stays at the raw 64.
        slider.setupByPsAttribute(attrib);
        QCOMPARE(slider.value(), 64);
        QCOMPARE(slider.displayOffset(), 64);
        QSignalSpy spy(&slider, SIGNAL(psDataChangeRequired(QString)));
        // A wheel event moves the slider by one however many notches it carries: three events take
        // it from 64 to 67, with one signal for each.
        for (int notches : {1, 8, 3})
            SyntheticInput::wheel(&slider, notches);
        QCOMPARE(slider.value(), 67);
        QCOMPARE(spy.count(), 3);
        // Unlike the arithmetic above, which hands such text back, setting it as the value puts
        // the slider at 0.
        slider.setValueFromString("abc");
        QCOMPARE(slider.value(), 0);
    }

    void lineEditFormats_data()
    {
        QTest::addColumn<bool>("dataName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("trimmed") << false << "  ab  "
                                 << "ab";
        QTest::newRow("cut to the element count") << false << "abcdefghij"
                                                  << "abcd";
        // Trimming comes before the cut to four characters: cutting the seven characters first
        // would leave two blanks and "ab" and lose the accented letter, which the name edit turns
        // into an underscore.
        QTest::newRow("data name") << true << QString("  ab\u00e9  ") << "ab_";
        QTest::newRow("code 0 is a blank") << true << QString("a") + QChar(0) + "b"
                                           << "a b";
    }
    void lineEditFormats()
    {
        QFETCH(bool, dataName);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        PS::ParameterAttrib attrib;
        attrib.elementCount = 4;
        EditorPartsLineEdit plain;
        DataNameLineEdit name;
        // DataNameLineEdit converts to its base here, so both kinds run through the same checks
        // without a copy.
        EditorPartsLineEdit &edit = dataName ? name : plain;
        edit.setupByPsAttribute(attrib);
        edit.setValueFromString(text);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.getWidgetValueAsString(), shown);
        QVERIFY(!edit.defaultActionEnabled());
        // Free text has no scale, so the distance between two texts is 0.
        QCOMPARE(edit.getValueDiff("a", "b"), 0);
    }

    void errorLogWritesTheRecordOnly()
    {
        // This is also a check: Qt Test fails the case if no debug message matches. It has to be
        // set up before append() writes the message.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("A.*B"));
        ErrorLogForm::append("A", "B");
        ErrorLogForm::showForm();
    }

    void errorLogCopiesSelectedRows()
    {
        ErrorLogForm form;
        QCOMPARE(form.windowTitle(), QString("Error Log"));
        auto *log = form.findChild<QTreeWidget *>("log");
        QVERIFY(log);
        // The old text shows that copying with nothing selected empties the clipboard instead of
        // leaving it alone.
        QApplication::clipboard()->setText("old");
        QTest::mouseClick(form.findChild<QWidget *>("copyButton"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QString());
        // The tree is the parent of both items and deletes them, here when the clear button is
        // clicked.
        auto *first = new QTreeWidgetItem(log, QStringList {"one", "here"});
        auto *second = new QTreeWidgetItem(log, QStringList {"two", "there"});
        first->setSelected(true);
        second->setSelected(true);
        QTest::mouseClick(form.findChild<QWidget *>("copyButton"), Qt::LeftButton);
        // Columns are joined by a tab, and a line break follows each row, the last one included.
        QCOMPARE(QApplication::clipboard()->text(), QString("one\there\ntwo\tthere\n"));
        QTest::mouseClick(form.findChild<QWidget *>("clearButton"), Qt::LeftButton);
        QCOMPARE(log->topLevelItemCount(), 0);
    }
};

BRIMLET_TEST_MAIN(TstEditorParts)
#include "tst_editorparts.moc"
