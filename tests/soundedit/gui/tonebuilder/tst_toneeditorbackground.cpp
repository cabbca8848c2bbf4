#include "HeldReads.h"
#include "LingeringWorkers.h"
#include "SampleFileConversion.h"
#include "SampleFileWriter.h"
#include "ToneBuilderFixtures.h"
#include "WaveDrop.h"
#include "Watchdog.h"

#include <QDirIterator>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

using Page = nuv::velk::gui::ToneEditorWidgetForPublish;
using tonebuilder::areaOnKey;
using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;
using tonebuilder::selectOnly;

namespace {

const QString WaitWords =
        QStringLiteral("The waves are still being converted.\nConvert again when they are ready.");

QString copyRoot()
{
    return nuv::lodge::audio::SampleFileConversion::copyRoot().path();
}

// Every file under the copies' folder, hidden and temporary ones too.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QString shownName(Page &page, WaveArea *area)
{
    selectOnly(page, {area});
    return page.findChild<QLabel *>(QStringLiteral("instWaveFileNameLabel"))->text();
}

} // namespace

// What the user did not ask for waits off the GUI thread: a drop's conversion, a copy
// made again at a start, the media back end's first load. Proved by where the work ran,
// never by a clock; the figures are in bench/.
class TestToneEditorBackground : public tonebuilder::PageTest
{
    Q_OBJECT

    QTemporaryDir m_cache;

    QString sampleFile(const QString &name, int format, int rate, int channels, double seconds)
    {
        const QString path = QDir(m_session.waves.path()).filePath(name);
        if (!QFileInfo::exists(path))
            nuv::test::writeSignal(path, format, rate, channels, int(rate * seconds));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fresh home: the media back end finds no registry and builds one.
        qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
        QVERIFY(m_session.start());
    }

    void cleanupTestCase() { m_session.stop(); }

    void init()
    {
        clearStore();
        WaveLayout::nonStandardFsWaveExist = false;
        QDir(copyRoot()).removeRecursively();
    }

    // Two drops, the second while the first converts, then Convert before either is
    // done: each area stands for its file meanwhile, Convert says to wait and writes
    // nothing, the copies come in drop order, and Convert then writes the tone.
    void dropsConvertInTurnOffTheGuiThread_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("shown");
        QTest::newRow("192 kHz 24-bit stereo")
                << int(SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 192000 << 2 << "24-bit, 192000 Hz";
        QTest::newRow("768 kHz 64-bit float")
                << int(SF_FORMAT_WAV | SF_FORMAT_DOUBLE) << 768000 << 1 << "64-bit float, 768000 Hz";
    }

    void dropsConvertInTurnOffTheGuiThread()
    {
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(QString, shown);
        const QString first = sampleFile(QStringLiteral("first%1.wav").arg(rate), format, rate,
                                         channels, 2.0);
        const QString second = sampleFile(QStringLiteral("second.wav"),
                                          SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 1, 1.0);
        const int guiBefore = WaveLayout::guiThreadConversions();
        const QString tone = QDir(m_session.data.path()).filePath(QStringLiteral("INTURN.zdr"));
        QFile::remove(tone);

        Page page;
        choose(page, page.form()->drumRadioButton);
        WaveLayout *layout = page.form()->waveLayout;
        QSignalSpy converted(layout, &WaveLayout::waveConverted);
        QVERIFY(nuv::test::dropWave(layout, first, 20, 120, false));
        QVERIFY(nuv::test::dropWave(layout, second, 90, 120, false));
        WaveArea *firstArea = areaOnKey(page, 20);
        WaveArea *secondArea = areaOnKey(page, 90);
        QVERIFY(firstArea && secondArea);
        auto *listen = page.findChild<QPushButton *>(QStringLiteral("instListenButton"));
        for (WaveArea *area : {firstArea, secondArea}) {
            QVERIFY(area->isConverting());
            QCOMPARE(shownName(page, area), area->DataPath().fileName() + "\n(converting...)");
            QVERIFY(!listen->isEnabled());
        }
        QCOMPARE(firstArea->DataPath(), QUrl::fromLocalFile(first));

        page.form()->toneFileNameLineEdit->setText(QStringLiteral("INTURN"));
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        QCOMPARE(boxTexts(&page), QStringList {WaitWords});
        closeBoxes(&page);
        QVERIFY(!QFileInfo::exists(tone));

        QVERIFY(nuv::test::awaitConversions(layout));
        QCOMPARE(WaveLayout::guiThreadConversions(), guiBefore);
        QCOMPARE(converted.size(), 2);
        QCOMPARE(converted.at(0).at(0).toUrl(), QUrl::fromLocalFile(first));
        QCOMPARE(converted.at(1).at(0).toUrl(), QUrl::fromLocalFile(second));
        for (WaveArea *area : {firstArea, secondArea}) {
            QVERIFY(!area->isConverting());
            QVERIFY(area->DataPath().toLocalFile().startsWith(copyRoot() + QLatin1Char('/')));
            QVERIFY(QFileInfo(area->DataPath().toLocalFile()).isFile());
        }
        QCOMPARE(shownName(page, firstArea),
                 firstArea->DataPath().fileName() + "\n(converted from " + shown + ")");
        QVERIFY(listen->isEnabled());
        closeBoxes(&page);

        QCOMPARE(convert(page, QStringLiteral("INTURN")), tone);
        QVERIFY(QFileInfo(tone).isFile());
    }

    // A page ended (the application's quit) while a drop converts: the conversion ends
    // with no copy written, half or whole, and the wave is there again at the next start.
    void quitEndsTheConversion()
    {
        const QString path = sampleFile(QStringLiteral("long768.wav"),
                                        SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 768000, 1, 8.0);
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 40, 120, false));
            QVERIFY(page.form()->waveLayout->isConverting());
            // The conversion under way.
            QCoreApplication::processEvents();
        }
        QCOMPARE(filesUnder(copyRoot()), QStringList());

        Page page;
        page.onAppInitializeFinished();
        WaveArea *area = areaOnKey(page, 40);
        QVERIFY(area);
        QVERIFY(area->isConverting());
        QCOMPARE(area->convertedFrom(), QUrl::fromLocalFile(path));
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QVERIFY(QFileInfo(area->DataPath().toLocalFile()).isFile());
    }

    // A New while a drop's file is held on a share gone silent: once the share answers,
    // the next tone gets nothing of that conversion (no copy made, nothing placed), and
    // a quit with the next drop's read held still goes at once, its worker handed over.
    void aToneEndedUnderAHeldConversionGetsNothingOfIt()
    {
        const QString held = sampleFile(QStringLiteral("held192.wav"),
                                        SF_FORMAT_WAV | SF_FORMAT_PCM_24, 192000, 1, 0.5);
        const QString plain = wave(QStringLiteral("plainnext.wav"), 7);
        nuv::test::HeldReads reads;
        reads.hold(held);
        {
            auto owned = std::make_unique<Page>();
            Page &page = *owned;
            WaveLayout *layout = page.form()->waveLayout;
            choose(page, page.form()->drumRadioButton);
            QVERIFY(nuv::test::dropWave(layout, held, 40, 120, false));
            QVERIFY(QTest::qWaitFor([&] { return reads.waiting(held); }, 30000));
            {
                ModalAnswerer yes(QMessageBox::Yes);
                page.form()->createNewToneButton->click();
                QVERIFY(yes.answerShown());
            }
            choose(page, page.form()->drumRadioButton);
            QCOMPARE(tonebuilder::waveAreas(page).size(), 0);
            QVERIFY(nuv::test::dropWave(layout, plain, 40, 120, false));
            reads.release(held);
            QVERIFY(nuv::test::awaitConversions(layout));
            QCOMPARE(tonebuilder::waveAreas(page).size(), 1);
            QCOMPARE(areaOnKey(page, 40)->DataPath(), QUrl::fromLocalFile(plain));
            QCOMPARE(filesUnder(copyRoot()), QStringList());
            QCOMPARE(boxTexts(&page), QStringList());

            reads.hold(held);
            QVERIFY(nuv::test::dropWave(layout, held, 60, 120, false));
            QVERIFY(QTest::qWaitFor([&] { return reads.waiting(held); }, 30000));
            // A quit that waited for the read would be let go only by this.
            nuv::test::Watchdog stuck([&reads] { reads.releaseAll(); });
            owned.reset();
            QVERIFY(!stuck.fired());
        }
        QVERIFY(reads.waiting(held));
        QVERIFY(!nuv::lodge::etc::LingeringWorkers::awaitAll(QDeadlineTimer(0)));
        reads.releaseAll();
        QVERIFY(nuv::lodge::etc::LingeringWorkers::awaitAll(QDeadlineTimer(30000)));
        QCOMPARE(filesUnder(copyRoot()), QStringList());
    }

    // A copy the last edit names but that is gone is made again once the start is over,
    // not during it; its area says so meanwhile.
    void missingCopyIsMadeAfterTheStart()
    {
        const QString path = sampleFile(QStringLiteral("restored192.wav"),
                                        SF_FORMAT_WAV | SF_FORMAT_PCM_24, 192000, 2, 2.0);
        QString copy;
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 50, 120));
            QVERIFY(areaOnKey(page, 50));
            copy = areaOnKey(page, 50)->DataPath().toLocalFile();
            closeBoxes(&page);
        }
        QVERIFY(QDir(QFileInfo(copy).path()).removeRecursively());
        const int guiBefore = WaveLayout::guiThreadConversions();

        Page page;
        page.onAppInitializeFinished();
        WaveArea *area = areaOnKey(page, 50);
        QVERIFY(area);
        QVERIFY(area->isConverting());
        QCOMPARE(shownName(page, area), QStringLiteral("restored192.wav\n(converting...)"));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(WaveLayout::guiThreadConversions(), guiBefore);
        QCOMPARE(area->DataPath().toLocalFile(), copy);
        QVERIFY(QFileInfo(copy).isFile());
        QCOMPARE(shownName(page, area),
                 QStringLiteral("restored192.wav\n(converted from 24-bit, 192000 Hz)"));
        QCOMPARE(boxTexts(&page), QStringList());
    }

    // In a home with no media registry, the back end is ready before the first listen,
    // built off the GUI thread, so the listen makes its player on a loaded back end.
    void firstListenFindsTheBackEndReady()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(Page::mediaBackEndReady(), 30000);
        QVERIFY2(!filesUnder(m_cache.path()).isEmpty(), "no registry in the fresh home");
        const QString path = wave(QStringLiteral("listen.wav"), 5);
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 30, 64));
        page.form()->melodyListenButton->click();
        QTRY_COMPARE(page.player().media().request().url(), QUrl::fromLocalFile(path));
        QCOMPARE(Page::coldPlayerStarts(), 0);
    }
};

BRIMLET_TEST_MAIN(TestToneEditorBackground)
#include "tst_toneeditorbackground.moc"
