/*
 * Checks the mapping between event numbers and their setting and display texts in both directions,
 * then texts that name no event and the set of all events. Number 0 is the note event, 1 pitch
 * bend and 2 + n controller n, so the last valid number is 103 for CC101. Numbers on either side
 * of that range give empty texts.
 */
#include "PhraseConvertEvents.h"

#include <QtTest>
#include "TestMain.h"

using nuv::lodge::etc::PhraseConvertEvents;

class TestPhraseConvertEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("display");
        QTest::newRow("note") << 0 << "Note"
                              << "Note On/Off";
        QTest::newRow("bend") << 1 << "PitchBend"
                              << "Pitch Bend";
        QTest::newRow("cc0") << 2 << "CC000"
                             << "CC000:Bank MSB";
        // A controller without a name still gets its number and the colon in the display text.
        QTest::newRow("cc2") << 4 << "CC002"
                             << "CC002:";
        QTest::newRow("cc11") << 13 << "CC011"
                              << "CC011:Express";
        QTest::newRow("cc64") << 66 << "CC064"
                              << "CC064:Hold 1";
        QTest::newRow("cc101") << 103 << "CC101"
                               << "CC101:RPN MSB";
        QTest::newRow("none") << 104 << ""
                              << "";
        QTest::newRow("negative") << -1 << ""
                                  << "";
    }

    void texts()
    {
        QFETCH(int, event);
        QFETCH(QString, setting);
        const auto e = PhraseConvertEvents::E(event);
        QCOMPARE(PhraseConvertEvents::toSettingText(e), setting);
        QTEST(PhraseConvertEvents::toDisplayText(e), "display");
        // An empty text reads back as Unknown, not as the number it came from, so the way back is
        // checked only for rows with a setting text.
        if (!setting.isEmpty())
            QCOMPARE(int(PhraseConvertEvents::settingTextToEnum(setting)), event);
    }

    void unknownTexts()
    {
        // Matching is exact: lower case, a controller above 101, an empty text and a trailing
        // blank all fail.
        for (const char *text : {"cc064", "CC102", "", "Note "})
            QCOMPARE(PhraseConvertEvents::settingTextToEnum(text), PhraseConvertEvents::Unknown);
    }

    void allEventsIsACopy()
    {
        QSet<PhraseConvertEvents::E> all = PhraseConvertEvents::allEvents();
        // 104 = note + pitch bend + 102 controllers (0 to 101). Unknown is no member, so inserting
        // it below would make 105 if the set were shared with the class.
        QCOMPARE(all.size(), 104);
        QVERIFY(!all.contains(PhraseConvertEvents::Unknown));
        all.insert(PhraseConvertEvents::Unknown);
        QCOMPARE(PhraseConvertEvents::allEvents().size(), 104);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestPhraseConvertEvents)
#include "tst_phraseconvertevents.moc"
