#include "../soundedit/gui/tonebuilder/ToneBuilderFixtures.h"
#include "ApplicationEnvironment.h"
#include "ShardedTestMain.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>

namespace PS = nuv::lodge::sysex::PS;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

// The application ended as a Linux session ends it, and started again: a signal, a kill
// that no handler sees, each after edits and tone files opened. The application runs
// with homes of its own and the tone builder driven by a preloaded helper.
class TestSessionEnd : public QObject
{
    Q_OBJECT

    tonebuilder::PageSession m_session;
    nuv::test::SimulatedAreas m_areas;
    // The tone files opened, built here by the tone builder's Convert.
    QHash<QString, QString> m_files;
    // The application's homes, new for each test.
    std::unique_ptr<QTemporaryDir> m_home;

    struct Run
    {
        std::unique_ptr<QProcess> process;
        QStringList lines;
    };

    // Started as nohup starts a program: SIGHUP ignored from the first instruction on.
    class HangUpIgnoredProcess : public QProcess
    {
    protected:
        void setupChildProcess() override { ::signal(SIGHUP, SIG_IGN); }
    };

    // The application started and driven through steps; back once they ran. `environment`
    // adds to what it is started with.
    Run start(const QStringList &steps, int storeWriteDelay = 600000, bool hangUpIgnored = false,
              const QProcessEnvironment &environment = QProcessEnvironment())
    {
        QProcessEnvironment env
                = nuv::test::applicationEnvironment(m_home->path(), QStringLiteral(TONE_DRIVER));
        env.insert(environment);
        env.insert(QStringLiteral("BRIMLET_DRIVE"), steps.join(QLatin1Char('|')));
        // Long unless a test wants the delayed write: the other ends are seen without it.
        if (storeWriteDelay > 0)
            env.insert(QStringLiteral("BRIMLET_STORE_WRITE_DELAY"),
                       QString::number(storeWriteDelay));
        Run run;
        if (hangUpIgnored)
            run.process = std::make_unique<HangUpIgnoredProcess>();
        else
            run.process = std::make_unique<QProcess>();
        run.process->setProcessEnvironment(env);
        run.process->start(QStringLiteral(APPLICATION), QStringList());
        if (!run.process->waitForStarted())
            return run;
        nuv::test::ErrorLines output;
        output.waitFor(*run.process, QStringLiteral("driven"));
        run.lines = output.lines;
        return run;
    }

    static bool driven(const Run &run) { return run.lines.contains(QStringLiteral("driven")); }

    static void end(Run &run, int signo)
    {
        nuv::test::signalProgram(*run.process, signo);
        run.process->waitForFinished(60000);
    }

    static QStringList linesOf(const Run &run, const QString &head)
    {
        return nuv::test::linesStartingWith(run.lines, head);
    }

    // What the next start shows, after steps of its own; the run is ended with kill -9
    // once it has told.
    Run restart(const QStringList &spins = {}, const QStringList &steps = {})
    {
        Run run = start(QStringList(steps) << QStringLiteral("report=") + spins.join(QLatin1Char(',')));
        end(run, SIGKILL);
        return run;
    }

    QString storePath() const
    {
        return m_home->path() + QStringLiteral("/config/KAVRO/ZIB/BrimletHVK/last_edit_status.ini");
    }

    QSettings *store() const { return new QSettings(storePath(), QSettings::IniFormat); }

    // The waves the store on disk names that are gone.
    QStringList missingStoredWaves() const
    {
        const std::unique_ptr<QSettings> settings(store());
        QStringList missing;
        for (const QString &key : settings->allKeys())
            if (key.endsWith(QLatin1String("DataPath"))) {
                const QString path = settings->value(key).toUrl().toLocalFile();
                if (!QFileInfo::exists(path))
                    missing << path;
            }
        return missing;
    }

    // The store as it is on disk, read as text: this process's settings objects share
    // what they read of a file.
    QString storeText() const
    {
        QFile file(storePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The store by its meaning: each key with its value, the waves as file name and key
    // in no order (an Open puts the waves in a folder of its own).
    QStringList storeState() const
    {
        const std::unique_ptr<QSettings> settings(store());
        const QRegularExpression waveKey(QStringLiteral("^(wave\\d+)(DataPath|Key)$"));
        QHash<QString, QString> wavePaths;
        QHash<QString, QString> waveKeys;
        QStringList state;
        for (const QString &key : settings->allKeys()) {
            const QVariant value = settings->value(key);
            const QRegularExpressionMatch wave = waveKey.match(key);
            if (!wave.hasMatch())
                state << key + QLatin1Char('=') + value.toString();
            else if (wave.captured(2) == QLatin1String("Key"))
                waveKeys.insert(wave.captured(1), value.toString());
            else
                wavePaths.insert(wave.captured(1), value.toUrl().fileName());
        }
        for (const QString &wave : waveKeys.keys())
            state << QStringLiteral("wave %1 on %2")
                             .arg(wavePaths.value(wave), waveKeys.value(wave));
        state.sort();
        return state;
    }

    // Files under the application's copies of converted waves, hidden ones too.
    QStringList convertedCopies() const
    {
        QStringList copies;
        QDirIterator it(m_home->path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/.converted_wav/")))
                copies << path;
        }
        return copies;
    }

    // The quit a row asks for: the window's close, or a logout's SIGTERM. The process is
    // awaited as long as a watchdog's bound, far beyond the second the quit may take;
    // whether it ended as that quit ends it.
    static bool quitAndAwait(Run &run, bool signalled)
    {
        if (signalled)
            nuv::test::signalProgram(*run.process, SIGTERM);
        else
            run.process->write("quit\n");
        if (!run.process->waitForFinished(30000)) {
            run.process->kill();
            run.process->waitForFinished();
            return false;
        }
        return run.process->exitStatus() == QProcess::NormalExit
                && run.process->exitCode() == (signalled ? 128 + SIGTERM : 0);
    }

    // A start whose reads of files named with `fragment` never return off the main thread,
    // driven through `steps` until a read is held; no process when it is not.
    Run startHeld(const QStringList &steps, const QString &fragment)
    {
        QProcessEnvironment held;
        held.insert(QStringLiteral("LD_PRELOAD"),
                    QStringLiteral(TONE_DRIVER) + QLatin1Char(':') + QStringLiteral(HELD_READS));
        held.insert(QStringLiteral("BRIMLET_HELD_READS"), fragment);
        Run run = start(steps, 600000, false, held);
        bool holding = driven(run);
        if (holding) {
            nuv::test::ErrorLines output;
            output.lines = run.lines;
            holding = output.waitFor(*run.process, QStringLiteral("read held"));
            run.lines = output.lines;
        }
        if (!holding) {
            end(run, SIGKILL);
            run.process.reset();
        }
        return run;
    }

    static void quits()
    {
        QTest::addColumn<bool>("signalled");
        QTest::newRow("window closed") << false;
        QTest::newRow("SIGTERM") << true;
    }

    static QStringList missingWaveBoxes(const Run &run)
    {
        return linesOf(run, QStringLiteral("box=")).filter(QStringLiteral("does not exist"));
    }

    QString convert(Page &page, const QString &name)
    {
        return tonebuilder::convertTone(page, name, m_session.data.path());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start(nuv::test::SimulatedToneEditor::StandardUserArea));
        m_areas.install(m_session.keyboard);
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
        const QString waves = m_session.waves.path();
        {
            Page page;
            tonebuilder::melodyPageOfTwoWaves(page, waves);
            // Both waves hold what an opened tone's page shows with no wave selected (full
            // volume, original key 0, no fine tune): selecting one changes no control, so
            // a store write after the slider row's gesture can come from the slider alone.
            for (WaveArea *area : tonebuilder::waveAreas(page)) {
                tonebuilder::selectOnly(page, {area});
                page.form()->waveOriginalKeyNameComboBox->setCurrentIndex(0);
                page.form()->waveOriginalKeyOctaveComboBox->setCurrentIndex(0);
            }
            m_files.insert(QStringLiteral("melody"), convert(page, QStringLiteral("Piano 1.2")));
        }
        {
            Page page;
            tonebuilder::drumPageOn36And38(page, waves);
            m_files.insert(QStringLiteral("drum"), convert(page, QStringLiteral("Kit 1.0")));
        }
        {
            Page page;
            tonebuilder::chooseType(page, page.form()->hexLayerRadioButton);
            for (const auto &r : {std::pair<int, int> {0, 59}, std::pair<int, int> {60, 127}}) {
                WaveArea::KeyVelocityRange range {r.first, r.second, 116, 127};
                QUrl url = QUrl::fromLocalFile(tonebuilder::fixtureWave(
                        waves, QStringLiteral("Pad%1.wav").arg(r.first), quint32(r.first + 7)));
                WaveArea *area = page.form()->waveLayout->addWaveArea(range, url);
                QVERIFY(area);
                // The selection gives the area its values, as a drop does.
                tonebuilder::selectOnly(page, {area});
            }
            m_files.insert(QStringLiteral("hex"), convert(page, QStringLiteral("Hex Pad 1.5")));
        }
        for (const QString &file : qAsConst(m_files))
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        // The media back end's registry, built by the pages here in the cache that the
        // application shares, so that no start scans its plugins again.
        QTRY_VERIFY_WITH_TIMEOUT(Page::mediaBackEndReady(), 120000);
        QVERIFY(nuv::test::LeftBehind::adopt());
    }

    void cleanupTestCase() { m_session.stop(); }

    void init() { m_home = std::make_unique<QTemporaryDir>(); }

    // Nothing that a test's runs started outlives the test.
    void cleanup()
    {
        const QStringList left = nuv::test::LeftBehind::endAll();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // A logout's or a terminal's signal quits as Quit does: the edit is there at the
    // next start.
    void signalQuitsAsQuitDoes_data()
    {
        QTest::addColumn<int>("signo");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalQuitsAsQuitDoes()
    {
        QFETCH(int, signo);
        Run run = start({QStringLiteral("open=") + m_files.value(QStringLiteral("melody")),
                         QStringLiteral("name=Piano 1.3"),
                         QStringLiteral("spin=melodyReverbSendSpinBox:77")});
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        end(run, signo);
        QCOMPARE(run.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process->exitCode(), 128 + signo);

        const Run next = restart({QStringLiteral("melodyReverbSendSpinBox")});
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(linesOf(next, QStringLiteral("name=")), QStringList {QStringLiteral("Piano 1.3")});
        QCOMPARE(linesOf(next, QStringLiteral("spin=")),
                 QStringList {QStringLiteral("melodyReverbSendSpinBox:77")});
        QCOMPARE(linesOf(next, QStringLiteral("wave=exists ")).size(), 2);
        QCOMPARE(linesOf(next, QStringLiteral("box=")), QStringList());
    }

    // An Open replaces the waves of the tone opened before: a kill right after it must
    // not leave a store that names them.
    void killAfterTwoOpensRestoresTheSecond_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("type");
        QTest::newRow("drum, then hex layer") << "drum" << "hex" << int(WaveLayout::HexLayer);
        QTest::newRow("hex layer, then melody") << "hex" << "melody" << int(WaveLayout::Melody);
        QTest::newRow("melody, then drum") << "melody" << "drum" << int(WaveLayout::Drum);
    }
    void killAfterTwoOpensRestoresTheSecond()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, type);
        Run run = start({QStringLiteral("open=") + m_files.value(first),
                         QStringLiteral("open=") + m_files.value(second)});
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        end(run, SIGKILL);
        QCOMPARE(missingStoredWaves(), QStringList());

        const Run next = restart();
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(missingWaveBoxes(next), QStringList());
        QCOMPARE(linesOf(next, QStringLiteral("name=")),
                 QStringList {QFileInfo(m_files.value(second)).completeBaseName()});
        QCOMPARE(linesOf(next, QStringLiteral("type=")), QStringList {QString::number(type)});
        QCOMPARE(linesOf(next, QStringLiteral("wave=missing ")), QStringList());
        QCOMPARE(linesOf(next, QStringLiteral("wave=exists ")).size(), 2);
    }

    // New removes the opened tone's waves: the store must not keep naming them.
    void killAfterNewNamesNoMissingWave()
    {
        Run run = start({QStringLiteral("open=") + m_files.value(QStringLiteral("drum")),
                         QStringLiteral("new")});
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        end(run, SIGKILL);
        QCOMPARE(missingStoredWaves(), QStringList());

        const Run next = restart();
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(missingWaveBoxes(next), QStringList());
        QCOMPARE(linesOf(next, QStringLiteral("type=")), QStringList {QStringLiteral("-1")});
        QCOMPARE(linesOf(next, QStringLiteral("wave=")), QStringList());
    }

    // An end that no handler sees (kill -9, a lost display) keeps an edit once the
    // page's own delay after it has passed.
    void killAfterTheDelayKeepsTheEdit()
    {
        Run run = start({QStringLiteral("open=") + m_files.value(QStringLiteral("hex")),
                         QStringLiteral("name=Hex Pad 1.6"),
                         QStringLiteral("spin=hexReverbSendSpinBox:77")},
                        0);
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        const QString editedName = QStringLiteral("toneFileName=Hex Pad 1.6\n");
        QTRY_VERIFY_WITH_TIMEOUT(storeText().contains(editedName), 30000);
        QCOMPARE(run.process->state(), QProcess::Running);
        end(run, SIGKILL);

        const Run next = restart({QStringLiteral("hexReverbSendSpinBox")});
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(linesOf(next, QStringLiteral("name=")), QStringList {QStringLiteral("Hex Pad 1.6")});
        QCOMPARE(linesOf(next, QStringLiteral("spin=")),
                 QStringList {QStringLiteral("hexReverbSendSpinBox:77")});
        QCOMPARE(missingWaveBoxes(next), QStringList());
    }

    // A kill at any moment of a burst of edits leaves a whole store that names a state
    // the page had: every key a whole store has, and a name and a cutoff that went in
    // together. The syncs are slow, as on a stick, so that most kills land while a write
    // is under way; the page takes the edits meanwhile.
    void killDuringABurstOfEditsLeavesAWholeStore()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        QProcessEnvironment slow;
        slow.insert(QStringLiteral("BRIMLET_SLOW_SYNC"), QStringLiteral("20"));
        for (int round = 0; round < 4; ++round) {
            Run run = start({QStringLiteral("open=") + m_files.value(QStringLiteral("melody"))}, 1,
                            false, slow);
            QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
            const std::unique_ptr<QSettings> opened(store());
            QStringList keys = opened->allKeys();
            QVERIFY(keys.contains(QStringLiteral("melodyCutoff")));
            // State k: the name "Burst k" with the cutoff k; 0, the opened tone.
            QHash<QString, QString> cutoffOf {{opened->value(QStringLiteral("toneFileName")).toString(),
                                               opened->value(QStringLiteral("melodyCutoff")).toString()}};
            const int edits = 1 + int(random.bounded(40));
            for (int k = 1; k <= edits; ++k) {
                cutoffOf.insert(QStringLiteral("Burst %1").arg(k), QString::number(k));
                run.process->write(QStringLiteral("name=Burst %1|spin=melodyCutoffSpinBox:%1\n")
                                           .arg(k)
                                           .toLocal8Bit());
                run.process->waitForBytesWritten();
                QThread::usleep(random.bounded(30000));
            }
            QThread::usleep(random.bounded(60000));
            end(run, SIGKILL);
            const std::unique_ptr<QSettings> left(store());
            QStringList leftKeys = left->allKeys();
            keys.sort();
            leftKeys.sort();
            QCOMPARE(leftKeys, keys);
            const QString name = left->value(QStringLiteral("toneFileName")).toString();
            QVERIFY2(cutoffOf.contains(name), qPrintable(name));
            QCOMPARE(left->value(QStringLiteral("melodyCutoff")).toString(), cutoffOf.value(name));
        }
    }

    // A gesture on a value the store keeps is on disk a short time after it, whatever
    // the control: a knob or a slider sets its twin box in silence, a corner its two
    // boxes, and a detached tab's controls are not the page's children. `keys` hold the
    // store's line for each box, %1 its value.
    void killAfterAGestureKeepsIt_data()
    {
        QTest::addColumn<QStringList>("gesture");
        QTest::addColumn<QStringList>("spins");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("before");
        QTest::newRow("dial turned")
                << QStringList {"slide=melodyCutoffDial:-7"} << QStringList {"melodyCutoffSpinBox"}
                << QStringList {"melodyCutoff=%1"} << QStringList();
        QTest::newRow("slider moved")
                << QStringList {"select=0", "slide=waveVolumeVerticalSlider:-9"}
                << QStringList {"waveVolumeSpinBox"} << QStringList {"wave\\dVolume=%1"}
                << QStringList {"select=0"};
        QTest::newRow("envelope corner dragged")
                << QStringList {"drag=melodyFilterGraphicalEnvelopeAdjuster:1:24,12"}
                << QStringList {"melodyFilterEnvAttackTimeSpinBox", "melodyFilterEnvAttackLevelSpinBox"}
                << QStringList {"melodyFilterEnvAttackTime=%1", "melodyFilterEnvAttackLevel=%1"}
                << QStringList();
        QTest::newRow("value typed in a detached tab")
                << QStringList {"detach=1", "spin=melodyResonanceSpinBox:9"}
                << QStringList {"melodyResonanceSpinBox"} << QStringList {"melodyResonance=%1"}
                << QStringList();
        QTest::newRow("dial turned in a detached tab")
                << QStringList {"detach=1", "slide=melodyOctaveShiftDial:2"}
                << QStringList {"melodyOctaveShiftSpinBox"} << QStringList {"melodyOctaveShift=%1"}
                << QStringList();
    }
    void killAfterAGestureKeepsIt()
    {
        QFETCH(QStringList, gesture);
        QFETCH(QStringList, spins);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, before);
        const QString report = QStringLiteral("report=") + spins.join(QLatin1Char(','));
        QStringList steps {QStringLiteral("open=") + m_files.value(QStringLiteral("melody"))};
        steps << before << report << gesture << report;
        Run run = start(steps, 0);
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        const QStringList shown = linesOf(run, QStringLiteral("spin="));
        QCOMPARE(shown.size(), 2 * spins.size());
        const QStringList edited = shown.mid(spins.size());
        QVERIFY2(edited != shown.mid(0, spins.size()), qPrintable(run.lines.join('\n')));
        for (int i = 0; i < spins.size(); ++i) {
            const QRegularExpression line(
                    QLatin1Char('^') + keys[i].arg(edited[i].section(QLatin1Char(':'), 1)) + QLatin1Char('$'),
                    QRegularExpression::MultilineOption);
            QTRY_VERIFY2_WITH_TIMEOUT(line.match(storeText()).hasMatch(),
                                      qPrintable(line.pattern()), 30000);
        }
        QCOMPARE(run.process->state(), QProcess::Running);
        end(run, SIGKILL);

        const Run next = restart(spins, before);
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(linesOf(next, QStringLiteral("spin=")), edited);
        QCOMPARE(missingWaveBoxes(next), QStringList());
    }

    // The boxes the start-up restore shows belong to the main window and open above it,
    // not before it is on screen.
    void startUpBoxesShowAboveTheWindow()
    {
        const QString rate = QDir(m_session.waves.path()).filePath(QStringLiteral("Rate48.wav"));
        QVERIFY(nuv::test::writeFile(rate, nuv::test::wavFile(nuv::test::noise16(4000, 5), 1, 48000)));
        {
            QDir().mkpath(QFileInfo(storePath()).path());
            QSettings settings(storePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("version"), QStringLiteral("1.1.0.0"));
            settings.setValue(QStringLiteral("toneFileName"), QStringLiteral("Rates"));
            settings.setValue(QStringLiteral("timbreType"), 0);
            const QList<std::pair<QString, int>> waves {
                    {rate, 0}, {m_session.waves.path() + QStringLiteral("/Gone.wav"), 60}};
            for (int i = 0; i < waves.size(); ++i) {
                const QString prefix = QStringLiteral("wave%1").arg(i + 1);
                settings.setValue(prefix + QStringLiteral("DataPath"),
                                  QUrl::fromLocalFile(waves[i].first));
                settings.setValue(prefix + QStringLiteral("KeyLow"), waves[i].second);
                settings.setValue(prefix + QStringLiteral("KeyHigh"), waves[i].second + 59);
                settings.setValue(prefix + QStringLiteral("VelocityLow"), 0);
                settings.setValue(prefix + QStringLiteral("VelocityHigh"), 127);
            }
        }
        const Run next = restart();
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        const QStringList boxes = linesOf(next, QStringLiteral("box="));
        QVERIFY2(boxes.contains(QStringLiteral("Warning: Unsupported Sampling Rate")),
                 qPrintable(boxes.join('\n')));
        QCOMPARE(missingWaveBoxes(next).size(), 1);
        QCOMPARE(linesOf(next, QStringLiteral("box-behind=")), QStringList());
    }

    // A signal closes the window as Quit does: the next start shows the window and a
    // torn-off tab where they were.
    void signalKeepsWhereTheWindowsWere()
    {
        Run run = start({QStringLiteral("detach=2:30,40"), QStringLiteral("move=40,50,700,500"),
                         QStringLiteral("windows")});
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        const QStringList window = linesOf(run, QStringLiteral("window="));
        const QStringList detached = linesOf(run, QStringLiteral("detached="));
        QCOMPARE(window, QStringList {QStringLiteral("40,50,700,500")});
        QCOMPARE(detached.size(), 1);
        QVERIFY2(detached.first().startsWith(QLatin1String("2 30,40,")),
                 qPrintable(detached.first()));
        end(run, SIGTERM);
        QCOMPARE(run.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process->exitCode(), 128 + SIGTERM);

        Run next = start({QStringLiteral("windows")});
        end(next, SIGKILL);
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(linesOf(next, QStringLiteral("window=")), window);
        QCOMPARE(linesOf(next, QStringLiteral("detached=")), detached);
    }

    // A quit on a home slow to flush (200 ms a sync): the window's places and the settings
    // are written once, off the GUI thread, which syncs nothing there, and they are on the
    // disk once the process has ended: the next start shows the window and the torn-off
    // tab where they were.
    void quitOnAHomeSlowToFlushSyncsNothingOnTheGuiThread_data() { quits(); }
    void quitOnAHomeSlowToFlushSyncsNothingOnTheGuiThread()
    {
        QFETCH(bool, signalled);
        QProcessEnvironment slow;
        slow.insert(QStringLiteral("LD_PRELOAD"),
                    QStringLiteral(TONE_DRIVER) + QLatin1Char(':') + QStringLiteral(FILE_CALLS));
        slow.insert(QStringLiteral("BRIMLET_WATCHED"), m_home->path() + QStringLiteral("/config"));
        slow.insert(QStringLiteral("BRIMLET_SLOW"), QStringLiteral("sync=200"));
        Run run = start({QStringLiteral("detach=2:30,40"), QStringLiteral("move=40,50,700,500"),
                         QStringLiteral("windows")},
                        600000, false, slow);
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        const QStringList window = linesOf(run, QStringLiteral("window="));
        const QStringList detached = linesOf(run, QStringLiteral("detached="));
        QCOMPARE(window, QStringList {QStringLiteral("40,50,700,500")});
        QCOMPARE(detached.size(), 1);
        QVERIFY(quitAndAwait(run, signalled));
        nuv::test::ErrorLines output;
        output.lines = run.lines;
        output.take(*run.process);
        const QStringList syncs = nuv::test::linesStartingWith(
                output.lines, QStringLiteral("gui thread file call: sync "));
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join('\n')));

        Run next = start({QStringLiteral("windows")});
        end(next, SIGKILL);
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(linesOf(next, QStringLiteral("window=")), window);
        QCOMPARE(linesOf(next, QStringLiteral("detached=")), detached);
    }

    // A quit while the drum page asks about a delete or a move answers nothing: the page
    // and its store are left as a quit just before the gesture leaves them.
    void quitDuringAQuestionChangesNothing_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("question");
        QTest::newRow("wave deleted") << "key=Delete" << "Do you want to reset inst parameters?";
        QTest::newRow("wave moved") << "key=Right" << "Do you want to shift with inst parameters?";
    }
    void quitDuringAQuestionChangesNothing()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, question);
        const QStringList edited {QStringLiteral("open=") + m_files.value(QStringLiteral("drum")),
                                  QStringLiteral("select=0"),
                                  QStringLiteral("spin=instReverbSendSpinBox:77")};
        Run untouched = start(edited);
        QVERIFY2(driven(untouched), qPrintable(untouched.lines.join('\n')));
        end(untouched, SIGTERM);
        const QStringList expected = storeState();
        const QRegularExpression edit(QStringLiteral("^inst\\d+ReverbSend=77$"));
        QCOMPARE(expected.filter(edit).size(), 1);
        QCOMPARE(expected.filter(QStringLiteral("wave ")).size(), 2);

        m_home = std::make_unique<QTemporaryDir>();
        Run asked = start(QStringList(edited) << QStringLiteral("hold") << gesture);
        QVERIFY2(driven(asked), qPrintable(asked.lines.join('\n')));
        QCOMPARE(linesOf(asked, QStringLiteral("asking=")), QStringList {question});
        end(asked, SIGTERM);
        QCOMPARE(asked.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(asked.process->exitCode(), 128 + SIGTERM);
        QCOMPARE(storeState(), expected);
    }

    // The LFO tab torn off at a quit, then New and a kill: the next start has the type
    // choice, with all four tabs, and the LFO one torn off; hex layer then takes out the
    // one before it. The LFO values typed in its window are stored, and there at the
    // next start.
    void lfoTabRestoredTornOffKeepsTheHexLfo()
    {
        Run run = start({QStringLiteral("type=melody"), QStringLiteral("detach=3"),
                         QStringLiteral("windows")});
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        QCOMPARE(linesOf(run, QStringLiteral("detached=")).size(), 1);
        end(run, SIGTERM);
        run = start({QStringLiteral("new")}, 0);
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(!storeText().contains(QLatin1String("timbreType")), 30000);
        end(run, SIGKILL);

        Run next = start({QStringLiteral("windows"), QStringLiteral("type=hex"),
                          QStringLiteral("spin=lfoPitchRateSpinBox:77")},
                         0);
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QVERIFY2(linesOf(next, QStringLiteral("detached=")).first().startsWith(QLatin1String("3 ")),
                 qPrintable(next.lines.join('\n')));
        const QRegularExpression stored(QStringLiteral("^lfoPitchRate=77$"),
                                        QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT(stored.match(storeText()).hasMatch(), 30000);
        end(next, SIGKILL);

        const Run last = restart({QStringLiteral("lfoPitchRateSpinBox")});
        QVERIFY2(driven(last), qPrintable(last.lines.join('\n')));
        QCOMPARE(linesOf(last, QStringLiteral("spin=")),
                 QStringList {QStringLiteral("lfoPitchRateSpinBox:77")});
    }

    void quitWithASampleReadHeldEndsAtOnce_data() { quits(); }

    // A drop converting from a share that has stopped answering: the quit keeps the last
    // edit, does not wait for the read, writes no copy, and the next start is no second
    // copy of the one that is ending.
    void quitWithASampleReadHeldEndsAtOnce()
    {
        QFETCH(bool, signalled);
        const QString source = QDir(m_session.waves.path()).filePath(QStringLiteral("held96k.wav"));
        QVERIFY(nuv::test::writeFile(source, nuv::test::wavFile(nuv::test::noise16(9600, 3), 1, 96000)));
        Run run = startHeld({QStringLiteral("type=drum"), QStringLiteral("drop=") + source + ":36"},
                            QStringLiteral("held96k"));
        QVERIFY2(run.process, qPrintable(run.lines.join('\n')));
        QVERIFY2(quitAndAwait(run, signalled), "no end within the watchdog's bound, or not as a quit");
        QVERIFY(storeState().contains(QStringLiteral("wave held96k.wav on 36")));
        QCOMPARE(convertedCopies(), QStringList());

        const Run next = restart();
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(linesOf(next, QStringLiteral("wave=")).size(), 1);
    }

    void nextStartWhileTheQuitAwaitsAHeldWorker_data() { quits(); }

    // The user starts the application again while the one quitting still waits for a
    // worker held on a silent share: the new start is no second copy.
    void nextStartWhileTheQuitAwaitsAHeldWorker()
    {
        QFETCH(bool, signalled);
        const QString source = QDir(m_session.waves.path()).filePath(QStringLiteral("held96k.wav"));
        QVERIFY(nuv::test::writeFile(source, nuv::test::wavFile(nuv::test::noise16(9600, 3), 1, 96000)));
        const QString goOn = m_home->filePath(QStringLiteral("quit-goes-on"));
        QProcessEnvironment held;
        held.insert(QStringLiteral("LD_PRELOAD"),
                    QStringLiteral(TONE_DRIVER) + QLatin1Char(':') + QStringLiteral(HELD_READS));
        held.insert(QStringLiteral("BRIMLET_HELD_READS"), QStringLiteral("held96k"));
        held.insert(QStringLiteral("BRIMLET_HELD_QUIT"), goOn);
        Run run = start({QStringLiteral("type=drum"), QStringLiteral("drop=") + source + ":36"},
                        600000, false, held);
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        const auto ending = qScopeGuard([&] {
            nuv::test::writeFile(goOn, "go");
            if (!run.process->waitForFinished(30000))
                run.process->kill();
        });
        nuv::test::ErrorLines output;
        output.lines = run.lines;
        QVERIFY2(output.waitFor(*run.process, QStringLiteral("read held")),
                 qPrintable(output.lines.join('\n')));
        if (signalled)
            nuv::test::signalProgram(*run.process, SIGTERM);
        else
            run.process->write("quit\n");
        QVERIFY2(output.waitFor(*run.process, QStringLiteral("quit awaits workers")),
                 qPrintable(output.lines.join('\n')));

        const Run next = restart();
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(run.process->state(), QProcess::Running);
    }

    void quitWithAToneFileReadHeldEndsAtOnce_data() { quits(); }

    // An Open of a tone on a share that has stopped answering: the window still takes the
    // quit, which does not wait for the read, and the tone being edited stays the last
    // edit.
    void quitWithAToneFileReadHeldEndsAtOnce()
    {
        QFETCH(bool, signalled);
        const QString tone = QDir(m_home->path()).filePath(QStringLiteral("heldtone.zdr"));
        QVERIFY(QFile::copy(m_files.value(QStringLiteral("drum")), tone));
        Run run = startHeld({QStringLiteral("type=hex"), QStringLiteral("name=Kept"),
                             QStringLiteral("open=") + tone},
                            QStringLiteral("heldtone"));
        QVERIFY2(run.process, qPrintable(run.lines.join('\n')));
        QVERIFY2(quitAndAwait(run, signalled), "no end within the watchdog's bound, or not as a quit");

        const Run next = restart();
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
        QCOMPARE(linesOf(next, QStringLiteral("name=")), QStringList {QStringLiteral("Kept")});
        QCOMPARE(linesOf(next, QStringLiteral("type=")),
                 QStringList {QString::number(int(WaveLayout::HexLayer))});
    }

    void quitDuringTheMediaBackEndsFirstStartEndsAtOnce_data() { quits(); }

    // GStreamer's first start in a fresh home, its plugin scanner never answering: the
    // quit does not wait for it.
    void quitDuringTheMediaBackEndsFirstStartEndsAtOnce()
    {
        QFETCH(bool, signalled);
        const QString scanner = m_home->filePath(QStringLiteral("silent-scanner"));
        // It tells its process, which the quit leaves behind, once it runs.
        const QString scannerPid = scanner + QStringLiteral(".pid");
        QVERIFY(nuv::test::writeFile(scanner, "#!/bin/sh\necho $$ > \"$0.pid.tmp\"\n"
                                              "mv \"$0.pid.tmp\" \"$0.pid\"\nexec sleep 300\n"));
        QVERIFY(QFile::setPermissions(scanner, QFile::ReadOwner | QFile::ExeOwner));
        const auto killScanner = qScopeGuard([&scannerPid] {
            QFile file(scannerPid);
            const pid_t pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
            // The application has ended by now: the scanner is the test's child, its id
            // no other's until it is reaped here.
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        });
        QProcessEnvironment media;
        for (const char *name : {"GST_PLUGIN_SCANNER", "GST_PLUGIN_SCANNER_1_0"})
            media.insert(QLatin1String(name), scanner);
        for (const char *name : {"GST_REGISTRY", "GST_REGISTRY_1_0"})
            media.insert(QLatin1String(name), m_home->filePath(QStringLiteral("registry.bin")));
        media.insert(QStringLiteral("GST_REGISTRY_FORK"), QStringLiteral("yes"));
        Run run = start({}, 600000, false, media);
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(scannerPid), 60000);
        QVERIFY2(quitAndAwait(run, signalled), "no end within the watchdog's bound, or not as a quit");

        const Run next = restart();
        QVERIFY2(driven(next), qPrintable(next.lines.join('\n')));
    }

    // Started under nohup, the application lets a hang-up go by; SIGTERM still quits it.
    // A hang-up taken would be the first of two signals, and the second one a crash.
    void hangUpIgnoredAtStartStaysIgnored()
    {
        Run run = start({}, 600000, true);
        QVERIFY2(driven(run), qPrintable(run.lines.join('\n')));
        nuv::test::signalProgram(*run.process, SIGHUP);
        end(run, SIGTERM);
        QCOMPARE(run.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process->exitCode(), 128 + SIGTERM);
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
