/*
 * Checks a combo box that steps through tone rows by kind. Each of the eight kinds owns a main
 * stretch of rows and a distant extra stretch, and stepping treats the two as one continuous run.
 * The box finds rows by their item text, so the shared box is filled once with "tone 0" to "tone
 * 1829", where the text names the row. The tests ask for texts and differences and leave its
 * contents alone.
 */
#include "ToneNumComboBox.h"

#include <QTest>
#include "TestMain.h"

using nuv::velk::gui::ToneNumComboBox;

class TstToneNumComboBox : public QObject
{
    Q_OBJECT
private:
    ToneNumComboBox *m_box = nullptr;

    static QString row(int r) { return QStringLiteral("tone %1").arg(r); }

private Q_SLOTS:
    void initTestCase()
    {
        m_box = new ToneNumComboBox(nullptr);
        for (int r = 0; r < 1830; ++r)
            m_box->addItem(row(r));
    }
    void cleanupTestCase() { delete m_box; }

    void stretchTable()
    {
        const auto infos = ToneNumComboBox::toneNumInfos();
        QCOMPARE(infos.size(), 8);
        QSet<int> seen;
        for (auto it = infos.constBegin(); it != infos.constEnd(); ++it) {
            const ToneNumComboBox::ToneNumInfo &i = it.value();
            QCOMPARE(i.mainLast - i.mainFirst + 1, i.mainCount);
            QCOMPARE(i.extraLast - i.extraFirst + 1, i.extraCount);
            // Joined numbers place the extra rows directly behind the main ones. For Kind5 the
            // main stretch ends at 972 + 139 - 1 = 1110, so its 30 extra rows count as 1111 to
            // 1140 although they sit at 1760 to 1789.
            QCOMPARE(i.joinedExtraFirst, i.mainLast + 1);
            QCOMPARE(i.joinedExtraLast, i.mainLast + i.extraCount);
            // No row belongs to two kinds.
            for (int r = i.mainFirst; r <= i.mainLast; ++r)
                QVERIFY(!seen.contains(r) && (seen.insert(r), true));
            for (int r = i.extraFirst; r <= i.extraLast; ++r)
                QVERIFY(!seen.contains(r) && (seen.insert(r), true));
        }
        const auto k5 = infos.value(ToneNumComboBox::Kind5);
        QCOMPARE(k5.mainFirst, 972);
        QCOMPARE(k5.mainCount, 139);
        QCOMPARE(k5.extraFirst, 1760);
        QCOMPARE(k5.joinedExtraLast, 1140);
        const auto k7 = infos.value(ToneNumComboBox::Kind7);
        QCOMPARE(k7.extraCount, 100);
        QCOMPARE(k7.joinedExtraFirst, 780);

        // The start values differ from the expected ones, so the first call has to write both. Row
        // 200 then shows that they keep what they held.
        ToneNumComboBox::TNCB_CATEGORY kind = ToneNumComboBox::Kind7;
        bool inMain = true;
        ToneNumComboBox::getCategory(1175, &kind, &inMain);
        QCOMPARE(kind, ToneNumComboBox::Kind0);
        QVERIFY(!inMain);
        ToneNumComboBox::getCategory(200, &kind, &inMain); // in no stretch: untouched
        QCOMPARE(kind, ToneNumComboBox::Kind0);
        QVERIFY(!inMain);
    }

    void steps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("diff");
        QTest::addColumn<int>("to");
        // Kind0 has rows 0 to 39 and 1170 to 1179. 38 + 5 is joined number 43, the fourth extra
        // row, which is 1173.
        QTest::newRow("main into extra") << 38 << 5 << 1173;
        QTest::newRow("extra back into main") << 1171 << -3 << 38;
        QTest::newRow("stops at first main row") << 5 << -10 << 0;
        QTest::newRow("stops at last extra row") << 1178 << 10 << 1179;
        QTest::newRow("stays in its kind") << 1110 << 1 << 1760;
        QTest::newRow("no step") << 38 << 0 << 38;
        QTest::newRow("within extra") << 1760 << 29 << 1789;
    }
    void steps()
    {
        QFETCH(int, from);
        QFETCH(int, diff);
        QFETCH(int, to);
        QCOMPARE(m_box->addDiffValue(row(from), diff), row(to));
        // The two clamped cases are left out because they move less than asked: from row 5, a step
        // of -10 covers just 5 rows.
        if (diff != 0 && from != 5 && from != 1178)
            QCOMPARE(m_box->getValueDiff(row(from), row(to)), diff);
    }

    void differencesAndStrangers()
    {
        QCOMPARE(m_box->getValueDiff(row(38), row(1173)), 5);
        QCOMPARE(m_box->getValueDiff(row(1173), row(38)), -5);
        QCOMPARE(m_box->getValueDiff(row(39), row(40)), 0); // kinds 0 and 1
        QCOMPARE(m_box->getValueDiff(QStringLiteral("nothing"), row(40)), 0);
        QCOMPARE(m_box->getValueDiff(row(40), QStringLiteral("Tone 41")), 0); // case counts
        QCOMPARE(m_box->addDiffValue(QStringLiteral("nothing"), 3), QStringLiteral("nothing"));
        QCOMPARE(m_box->addDiffValue(row(200), 3), row(200)); // a row of no kind

        // A list shorter than the stretch ends at its last row.
        ToneNumComboBox short_(nullptr);
        for (int r = 0; r < 1175; ++r)
            short_.addItem(row(r));
        // Row 39 plus 9 would be row 1178, but this list ends at 1174.
        QCOMPARE(short_.addDiffValue(row(39), 9), row(1174));
    }
};

BRIMLET_TEST_MAIN(TstToneNumComboBox)
#include "tst_tonenumcombobox.moc"
