/*
 * Makes eight threads ask the parameter catalogue for its first answers at the same moment. A
 * countdown holds them back until the last has started, each then runs the same kinds of lookup,
 * and the main thread judges the failure count after joining them all.
 */
#include "PsUtility.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include "TestMain.h"

using namespace nuv::lodge::sysex::PS;

// Every lookup here is the first of its kind in this process: threads race to build it.
class TestCatalogueConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void racingFirstUse();
};

void TestCatalogueConcurrency::racingFirstUse()
{
    constexpr int Threads = 8;
    std::atomic<int> waiting {Threads};
    std::atomic<int> failures {0};
    QList<QThread *> threads;
    for (int t = 0; t < Threads; ++t) {
        // t is copied because the loop changes it while threads run; the counters are captured by
        // reference and outlive the threads, which are joined below.
        threads << QThread::create([&, t] {
            --waiting;
            while (waiting.load() > 0) { }
            // Odd threads ask for DRUM and even ones for TONE, so different categories race as
            // well.
            bool ok = PsUtility::stringToId(PATCH, QStringLiteral("PATCH_TONE_NAME")) == 623
                    && PsUtility::stringToId(SETUP, QStringLiteral("SETUP_MIDI_MIDI_DEVICE_ID"))
                            == 31
                    && PsUtility::stringToCategory(QStringLiteral("layertone")) == LAYERTONE
                    && PsUtility::categoryInfo(t % 2 ? DRUM : TONE).areaCount[Preset]
                            == (t % 2 ? 40 : 1170)
                    && PsUtility::categoryList().size() == 33
                    && PsUtility::categoryList().at(6).name == QLatin1String("Drum");
            if (!ok)
                ++failures;
        });
        threads.last()->start();
    }
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    QCOMPARE(failures.load(), 0);
    // A category asked for by no thread still answers correctly on its own.
    QCOMPARE(PsUtility::stringToId(SPEC, QStringLiteral("SPEC_INIT_BY_WAVE")), 58u);
}

BRIMLET_TEST_APPLESS_MAIN(TestCatalogueConcurrency)
#include "tst_catalogueconcurrency.moc"
