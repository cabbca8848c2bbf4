/*
 * Exercises combo boxes whose typed text is looked up in a separate candidate list, plus two
 * variants for files and numbered rows. Typing filters the items into the list, Down and Return
 * pick from it, and Escape or a failed match leaves the current item alone. The lookup tests share
 * one box that init() puts in a visible, active window with the focus, because the list stays away
 * without it. The tests of the variants build their own boxes and call them directly, without
 * showing them.
 */
#include "LookupComboBox.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::gui;

class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<QPair<int, QString>> calls;
public Q_SLOTS:
    void open(int category, const QString &name) { calls.append({category, name}); }
};

class TestLookupComboBox : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    LookupComboBox *m_box = nullptr;

    // Reads the candidates through the list's own model, so the texts come back filtered and in
    // the order the user sees.
    QStringList candidates() const
    {
        QStringList out;
        QAbstractItemModel *model = m_box->candidateList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString();
        return out;
    }
    // Sends the keys to the box and not to its line edit, as they arrive when the box holds the
    // focus. Select the old text first if it is to be replaced.
    void type(const QString &text) { QTest::keyClicks(m_box, text); }

private Q_SLOTS:
    void init()
    {
        m_window = new QWidget;
        m_box = new LookupComboBox(m_window);
        m_box->addItems({"Grand Piano", "Organ", "E.Piano"});
        m_box->setGeometry(10, 10, 160, 24);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QApplication::setActiveWindow(m_window);
        m_box->setFocus();
        QTRY_VERIFY(m_box->hasFocus());
    }
    // The box is a child of the window and is deleted with it.
    void cleanup() { delete m_window; }

    void typingFiltersCandidates();
    void downThenReturnPicksSecond();
    void escapeRestoresCurrentText();
    void noMatchLeavesCurrentItem();
    void exactTextShowsNoList();
    void noListWithoutFocus();
    void psLookupNamesShownFile();
    void psListNumbersRows();
};

// The match ignores case and may lie anywhere in the item: "pia" finds "Grand Piano" and "E.Piano"
// but not "Organ", the current item. The first candidate is preselected, so Return alone takes it.
// The spy is created after the typing and so counts just the request that Return causes.
void TestLookupComboBox::typingFiltersCandidates()
{
    m_box->setCurrentIndex(1);
    m_box->lineEdit()->selectAll();
    type("pia");
    QVERIFY(m_box->isCandidateShown());
    QCOMPARE(candidates(), (QStringList {"Grand Piano", "E.Piano"}));
    QCOMPARE(m_box->candidateList()->currentIndex().row(), 0);
    QCOMPARE(m_box->candidateList()->width(), m_box->width());
    QCOMPARE(m_box->candidateList()->height(), 100);
    // Directly under the box (the offscreen platform adds a small window margin).
    const QPoint below = m_box->mapToGlobal(QPoint(0, m_box->height()));
    QVERIFY((m_box->candidateList()->geometry().topLeft() - below).manhattanLength() <= 4);

    QSignalSpy request(m_box, SIGNAL(psDataChangeRequired(QString)));
    QTest::keyClick(m_box, Qt::Key_Return);
    QCOMPARE(m_box->currentIndex(), 0);
    QVERIFY(!m_box->isCandidateShown());
    QVERIFY(m_box->candidateList()->isHidden());
    QCOMPARE(request.count(), 1);
    QCOMPARE(request.at(0).at(0).toString(), QString("Grand Piano"));
}

// Down moves from candidate row 0 to row 1. That row is item 2 of the box, so the pick has to be
// translated from the filtered list back to the full one.
void TestLookupComboBox::downThenReturnPicksSecond()
{
    m_box->setCurrentIndex(1);
    m_box->lineEdit()->selectAll();
    type("pia");
    QTest::keyClick(m_box, Qt::Key_Down);
    QTest::keyClick(m_box, Qt::Key_Return);
    QCOMPARE(m_box->currentText(), QString("E.Piano"));
}

void TestLookupComboBox::escapeRestoresCurrentText()
{
    m_box->setCurrentIndex(1);
    m_box->lineEdit()->selectAll();
    type("gr");
    QVERIFY(m_box->isCandidateShown());
    QTest::keyClick(m_box->candidateList(), Qt::Key_Escape);
    QVERIFY(!m_box->isCandidateShown());
    QCOMPARE(m_box->currentIndex(), 1);
    QCOMPARE(m_box->lineEdit()->text(), QString("Organ"));
}

// An empty candidate list is still shown, and Return then has nothing to pick, so item 2 stays
// current whatever the edit field holds.
void TestLookupComboBox::noMatchLeavesCurrentItem()
{
    m_box->setCurrentIndex(2);
    m_box->lineEdit()->selectAll();
    type("xyz");
    QVERIFY(m_box->isCandidateShown());
    QVERIFY(candidates().isEmpty());
    // Keys typed into the list go on into the edit field.
    QTest::keyClick(m_box->candidateList(), Qt::Key_Q);
    QCOMPARE(m_box->lineEdit()->text(), QString("xyzq"));
    QTest::keyClick(m_box, Qt::Key_Return);
    QCOMPARE(m_box->currentIndex(), 2);
    QVERIFY(!m_box->isCandidateShown());
}

void TestLookupComboBox::exactTextShowsNoList()
{
    m_box->setCurrentIndex(1);
    // Calls the search directly, without key events. "Organ" equals the current item in full, so
    // there is nothing left to choose; one letter less brings the list up.
    m_box->changeSearchText("Organ");
    QVERIFY(!m_box->isCandidateShown());
    m_box->changeSearchText("Orga");
    QVERIFY(m_box->isCandidateShown());
    // Opening the box's own list puts the candidates away.
    m_box->showPopup();
    QVERIFY(!m_box->isCandidateShown());
    m_box->hidePopup();
}

void TestLookupComboBox::noListWithoutFocus()
{
    m_box->clearFocus();
    // With the focus this text would match two items, so it is the missing focus alone that keeps
    // the list hidden.
    m_box->setEditText("pia");
    QVERIFY(!m_box->isCandidateShown());
}

void TestLookupComboBox::psLookupNamesShownFile()
{
    PsLookupComboBox box;
    box.addItems({"Alpha", "Beta"});
    box.setCurrentIndex(1);
    box.category = 3;
    Receiver receiver;
    // The slot is named by its signature string, so it has to be a declared slot of Receiver with
    // matching argument types. The same string is needed again to disconnect it.
    box.connectSlot(&receiver, SLOT(open(int, QString)));
    QCOMPARE(box.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(box.actions().size(), 1);
    QCOMPARE(box.actions().at(0)->text(), QString("Open Editor"));
    // The action passes on the box's category and its current text, here 3 and "Beta". After
    // disconnectSlot the same trigger must leave the number of calls at 1.
    box.actions().at(0)->trigger();
    QCOMPARE(receiver.calls.size(), 1);
    QCOMPARE(receiver.calls.at(0), qMakePair(3, QString("Beta")));
    box.disconnectSlot(&receiver, SLOT(open(int, QString)));
    box.actions().at(0)->trigger();
    QCOMPARE(receiver.calls.size(), 1);
}

void TestLookupComboBox::psListNumbersRows()
{
    PsListComboBox box;
    box.reload({"one", "two", "three"});
    auto *model = qobject_cast<QStandardItemModel *>(box.model());
    QCOMPARE(model->rowCount(), 3);
    // Each row has its number in column 0, counted from 0 as in "   2:", and its name in column 1.
    // The number cells cannot be selected, and modelColumn 1 makes the box show and return the
    // name.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(model->item(i, 0)->text(), QString("   %1:").arg(i));
        QVERIFY(!(model->item(i, 0)->flags() & Qt::ItemIsSelectable));
    }
    QCOMPARE(model->item(2, 1)->text(), QString("three"));
    QCOMPARE(box.modelColumn(), 1);
    QCOMPARE(box.currentText(), QString("one"));
}

BRIMLET_TEST_MAIN(TestLookupComboBox)
#include "tst_lookupcombobox.moc"
