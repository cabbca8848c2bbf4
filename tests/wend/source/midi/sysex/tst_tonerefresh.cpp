/*
 * Drives PsUtility's tone record through a fake keyboard link and checks which of two fixed
 * layouts it ends up in. The fake logs each call and returns a scripted answer, so a test sets the
 * answer, triggers a refresh, then inspects both the log and the record. The record is
 * process-wide and the link object is shared, so the slots depend on their declaration order: the
 * first needs no link installed and installs one for the rest. The last test refreshes while other
 * threads read.
 */
#include "PsUtility.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include "TestMain.h"

using namespace nuv::lodge::sysex;
using namespace nuv::lodge::sysex::PS;

namespace {

struct Call
{
    bool send;
    int category;
    unsigned short id;
    unsigned int value;
    unsigned short dataIndex;
    unsigned short psNumber;
    BlockNumber block;
    int memType;
};

class FakeLink : public PsKeyboardLink
{
public:
    void sendParameter(Category category, unsigned short id, unsigned int value,
                       unsigned short dataIndex, unsigned short psNumber, const BlockNumber &block,
                       MemType memType) override
    {
        calls.append({true, category, id, value, dataIndex, psNumber, block, memType});
    }
    unsigned int receiveParameter(Category category, unsigned short id, unsigned short dataIndex,
                                  unsigned short psNumber, const BlockNumber &block,
                                  MemType memType, bool *ok) override
    {
        calls.append({false, category, id, 0, dataIndex, psNumber, block, memType});
        // Loaded once so that the flag handed back through ok and the returned value agree within
        // one call.
        const bool have = answered.load();
        if (ok)
            *ok = have;
        return have ? answer.load() : 0;
    }

    // A plain vector without a lock, unlike the atomics below: the tests clear and read it from
    // the main thread.
    QVector<Call> calls;
    std::atomic<bool> answered {false};
    std::atomic<unsigned int> answer {0};
};

bool isStandard(const CategoryInfo &tone)
{
    // User starts right after the 1170 presets and ends before 1170 + 650 = 1820, which leaves
    // serials 1820 to 1877 for what follows.
    return tone.areaCount[Preset] == 1170 && tone.areaCount[User] == 650
            && tone.firstSerial[User] == 1170 && tone.lastSerial[Work] == 1877;
}

bool isSmall(const CategoryInfo &tone)
{
    // Same arithmetic with smaller areas: 970 + 450 = 1420, leaving 1420 to 1477. Both ends hold
    // 58 serials, so the layouts differ by 200 presets and 200 user tones.
    return tone.areaCount[Preset] == 970 && tone.areaCount[User] == 450
            && tone.firstSerial[User] == 970 && tone.lastSerial[Work] == 1477;
}

} // namespace

class TestToneRefresh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutLinkNothingChanges();
    void layoutFollowsEachAnswer_data();
    void layoutFollowsEachAnswer();
    void otherCategoriesSendNothing();
    void readersSeeWholeRecords();
    // The link is a member of this object, so it is detached before the object goes away.
    void cleanupTestCase() { PsUtility::setKeyboardLink(nullptr); }

private:
    FakeLink m_link;
};

void TestToneRefresh::withoutLinkNothingChanges()
{
    // The standard layout is in place before any link exists, and an update without a link must
    // leave it so.
    QVERIFY(isStandard(PsUtility::categoryInfo(TONE)));
    PsUtility::updateCategoryInfo(TONE);
    QVERIFY(isStandard(PsUtility::categoryInfo(TONE)));
    PsUtility::setKeyboardLink(&m_link);
}

void TestToneRefresh::layoutFollowsEachAnswer_data()
{
    // Rows run in order against one process-wide record: each starts from the last.
    QTest::addColumn<bool>("answered");
    QTest::addColumn<uint>("value");
    QTest::addColumn<bool>("small");
    QTest::newRow("no answer") << false << 0u << false;
    QTest::newRow("standard size") << true << 0x10000000u << false;
    // An answered zero differs from no answer: it selects the small layout, while silence keeps
    // whatever was there.
    QTest::newRow("zero") << true << 0u << true;
    QTest::newRow("no answer keeps the small layout") << false << 0u << true;
    QTest::newRow("standard size switches back") << true << 0x10000000u << false;
    QTest::newRow("other size") << true << 0x0C000000u << true;
    // Shows that the size is matched exactly and not as a minimum: one more than the standard
    // value still gives the small layout.
    QTest::newRow("one above standard") << true << 0x10000001u << true;
    QTest::newRow("standard size again") << true << 0x10000000u << false;
}

void TestToneRefresh::layoutFollowsEachAnswer()
{
    QFETCH(bool, answered);
    QFETCH(uint, value);
    QFETCH(bool, small);

    m_link.calls.clear();
    m_link.answered = answered;
    m_link.answer = value;
    const CategoryInfo &tone = PsUtility::categoryInfo(TONE, true);

    // A refresh is one send followed by one request, in that order, even when the request goes
    // unanswered.
    QCOMPARE(m_link.calls.size(), 2);
    const Call &send = m_link.calls[0];
    QVERIFY(send.send);
    QCOMPARE(send.category, int(SYSTEM));
    QCOMPARE(send.id, (unsigned short)206);
    QCOMPARE(send.value, 4u);
    QVERIFY(send.block.isEmpty());
    QCOMPARE(send.memType, int(Work));
    QCOMPARE(send.dataIndex, (unsigned short)0);
    QCOMPARE(send.psNumber, (unsigned short)0);
    const Call &request = m_link.calls[1];
    QVERIFY(!request.send);
    QCOMPARE(request.category, int(SYSTEM));
    QCOMPARE(request.id, (unsigned short)207);
    QCOMPARE(request.memType, int(Work));
    QVERIFY(request.block.isEmpty());

    QVERIFY(small ? isSmall(tone) : isStandard(tone));
    // Compares addresses: a refreshing lookup and a plain one must hand out the same record.
    QCOMPARE(&tone, &PsUtility::categoryInfo(TONE));
    QCOMPARE(tone.name, QStringLiteral("Tone"));
    QCOMPARE(tone.attribTable, PsToneParameterAttribTable);

    // These serials tell the layouts apart. In the standard one both are user tones: 1420 - 1170 =
    // 250 and 1478 - 1170 = 308. In the small one 1420 is the first serial after the user area,
    // and 1478 is one past the last serial, 1477.
    const PsAreaInfo at1420 = PsUtility::serialNumberToAreaInfo(TONE, 1420);
    const PsAreaInfo at1478 = PsUtility::serialNumberToAreaInfo(TONE, 1478);
    if (small) {
        QCOMPARE(int(at1420.memType), int(Preset2));
        QCOMPARE(at1420.number, 0);
        QCOMPARE(int(at1478.memType), 5);
    } else {
        QCOMPARE(int(at1420.memType), int(User));
        QCOMPARE(at1420.number, 250);
        QCOMPARE(int(at1478.memType), int(User));
        QCOMPARE(at1478.number, 308);
    }
}

void TestToneRefresh::otherCategoriesSendNothing()
{
    m_link.calls.clear();
    PsUtility::categoryInfo(PATCH, true);
    PsUtility::updateCategoryInfo(PATCH);
    PsUtility::categoryInfo(TONE, false);
    QVERIFY(m_link.calls.isEmpty());
}

void TestToneRefresh::readersSeeWholeRecords()
{
    m_link.answered = true;
    std::atomic<bool> stop {false};
    std::atomic<int> torn {0};
    QList<QThread *> readers;
    for (int i = 0; i < 3; ++i) {
        readers << QThread::create([&] {
            while (!stop.load()) {
                const CategoryInfo &tone = PsUtility::categoryInfo(TONE);
                // A mix of old and new fields, such as 1170 presets with 450 user tones, matches
                // neither layout and counts as torn.
                if (!isStandard(tone) && !isSmall(tone))
                    ++torn;
            }
        });
        readers.last()->start();
    }
    for (int i = 0; i < 2000; ++i) {
        // Alternates the layouts so that each update changes the record. The last pass, 1999, is
        // odd and leaves the standard one.
        m_link.answer = (i % 2) ? 0x10000000u : 0u;
        m_link.calls.clear();
        PsUtility::updateCategoryInfo(TONE);
    }
    stop = true;
    // The readers use this function's locals by reference, so they are joined before the final
    // comparison, which may return early.
    for (QThread *t : readers) {
        t->wait();
        delete t;
    }
    QCOMPARE(torn.load(), 0);
}

BRIMLET_TEST_APPLESS_MAIN(TestToneRefresh)
#include "tst_tonerefresh.moc"
