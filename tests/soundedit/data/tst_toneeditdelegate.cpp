#include "CommandQueue.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ToneEditDelegate.h"
#include "ToneFixtures.h"
#include "ToneLoadSimulation.h"
#include "ToneStrategyFixture.h"
#include "VelkSession.h"

#include <QtTest>
#include "TestMain.h"

using namespace nuv::test::strategy;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::ToneEditDelegate;
using nuv::velk::data::TimbreType;
namespace sx = nuv::lodge::sysex;

namespace {

// ToneSwitch is a parameter of two values, 0 by default.
enum : unsigned { EditorCommand = 206, EditorData = 207, ToneSwitch = 75 };

QList<Received> ofParameter(const QList<Received> &messages, unsigned action, int category,
                            unsigned id)
{
    QList<Received> out;
    for (const Received &r : messages)
        if (r.action == action && r.category == category && r.id == id)
            out.append(r);
    return out;
}

// The editor exchanges among the messages: (DATA values from their index, COMMAND value)
// as "d:0,2" and "c:0".
QStringList editorExchanges(const QList<Received> &messages)
{
    QStringList out;
    for (const Received &r : messages) {
        if (r.action != sx::IPS || r.category != PS::SYSTEM)
            continue;
        QStringList values;
        for (unsigned v : r.values)
            values << QString::number(v);
        if (r.id == EditorData)
            out << QStringLiteral("d%1:%2").arg(r.index).arg(values.join(','));
        else if (r.id == EditorCommand)
            out << QStringLiteral("c:%1").arg(values.join(','));
    }
    return out;
}

} // namespace

// The tone builder's facade against the simulated keyboard: strategies per tone type,
// the paths by edit mode and load wait, and the keyboard editor's exchanges.
class TestToneEditDelegate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    QTemporaryDir m_dataHome;
    QTemporaryDir m_waves;
    KeyboardSimulator m_keyboard;
    nuv::test::SimulatedToneEditor m_editor;
    nuv::test::SimulatedAreas m_areas;
    int m_logStart = 0;

    QString wav(const QString &name, int samples)
    {
        return writeWav(QDir(m_waves.path()), name, nuv::test::noise16(samples, 5));
    }
    QString path(const QString &name) const { return QDir(m_waves.path()).filePath(name); }
    KeyboardCommunicatorVelk *comm() { return KeyboardCommunicatorVelk::instance(); }

    // Waits for a canceled load wait to leave the queue, then for the queued writes.
    void settle()
    {
        QTRY_VERIFY(!comm()->isWaitingLoadCompleted());
        nuv::test::settleVelk();
    }
    void mark()
    {
        settle();
        m_logStart = m_keyboard.receivedMessages().size();
    }
    QList<Received> since()
    {
        settle();
        return receivedSince(m_keyboard, m_logStart);
    }

    // A saved mono tone of two waves, its file, and the keyboard told to load it.
    // The wait drops what came before it starts, so the simulated keyboard may report
    // only once the worker has taken the wait from the queue.
    void waitUntilListening()
    {
        QTRY_VERIFY(comm()->isWaitingLoadCompleted()
                    && comm()->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal));
        QTest::qWait(20);
    }

    QString savedTone(ToneEditDelegate &tone, const QString &name)
    {
        tone.setChannelMode(ToneEditDelegate::ChannelMono);
        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        tone.setWavePlacements({place(wav(name + "a.wav", 100), 0, 0, 0),
                                place(wav(name + "b.wav", 120), 1, 0, 1)});
        const QString file = path(name + ".ztn");
        return tone.save(file) == nuv::velk::data::SaveSuccess ? file : QString();
    }

    // A saved tone written for the keyboard, which is locked for it and listens for its
    // load report; empty when the tone could not be saved.
    QString awaitedTone(ToneEditDelegate &tone, const QString &name)
    {
        const QString file = savedTone(tone, name);
        if (file.isEmpty())
            return file;
        tone.setEditMode(ToneEditDelegate::EditWithKeyboard);
        mark();
        tone.lockHVK();
        waitUntilListening();
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_editor.install(m_keyboard);
        m_areas.install(m_keyboard);
    }
    void cleanupTestCase() { delete KeyboardCommunicatorVelk::instance(); }
    void init()
    {
        // A failed case may leave a load wait behind.
        comm()->cancelToWaitLoadCompleted();
        m_editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 0, 0x1000000);
        settle();
    }

    void withoutStrategy()
    {
        ToneEditDelegate tone;
        QCOMPARE(tone.save(path("none.ztn")), nuv::velk::data::SaveNoData);
        QCOMPARE(tone.load(path("none.ztn")), 2);
        QVERIFY(tone.getWavePlacements().empty());
        QVERIFY(!tone.getBaseDrum());
        QVERIFY(!tone.isInstAssigned(3));
        QCOMPARE(tone.getDataSize({place(wav("n.wav", 10), 0, 0)}), quint64(0));
        uint v = 5;
        QVERIFY(!tone.getParameter(v, PS::TONE, 0, ToneSwitch, false));
        QCOMPARE(v, 5u);
        QCOMPARE(tone.getChannelMode(), ToneEditDelegate::ChannelMono);
        QCOMPARE(tone.getEditMode(), ToneEditDelegate::EditNone);
        QCOMPARE(tone.getWaitLoadStatus(), 0);
    }

    void timbreType_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("strategy"); // empty: the previous one stays
        QTest::newRow("melody mono") << 1 << 0 << "MelodyEditDelegate";
        QTest::newRow("melody stereo") << 2 << 0 << "StereoMelodyEditDelegate";
        QTest::newRow("melody, other channel mode") << 3 << 0 << QString();
        QTest::newRow("drum") << 2 << 1 << "DrumEditDelegate";
        QTest::newRow("hex layer") << 1 << 2 << "HexLayerEditDelegate";
        QTest::newRow("unknown type") << 2 << 7 << QString();
    }
    void timbreType()
    {
        QFETCH(int, channel);
        QFETCH(int, type);
        QFETCH(QString, strategy);
        ToneEditDelegate tone;
        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        const auto first = tone.strategy();
        tone.setChannelMode(ToneEditDelegate::ChannelMode(channel));
        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        const auto before = tone.strategy();
        QVERIFY(before);
        // The same type again gives a new strategy, unless the channel mode names none.
        QCOMPARE(before == first, channel == 3);
        tone.setTimbreType(TimbreType(type));
        QCOMPARE(int(tone.getTimbreType()), type);
        if (strategy.isEmpty()) {
            QCOMPARE(tone.strategy(), before);
            return;
        }
        QVERIFY(tone.strategy() != before);
        QCOMPARE(QString(tone.strategy()->metaObject()->className()),
                 "nuv::velk::data::" + strategy);
        // Drum and hex-layer strategies announce keys through the facade.
        QSignalSpy keys(&tone, SIGNAL(instParametersGot(int)));
        emit tone.strategy()->instParametersGot(9);
        QCOMPARE(keys.size(), type == 0 ? 0 : 1);
    }

    void channelMode()
    {
        ToneEditDelegate tone;
        tone.setTimbreType(nuv::velk::data::TimbreDrum);
        auto drumStrategy = tone.strategy();
        tone.setChannelMode(ToneEditDelegate::ChannelMono);
        QCOMPARE(tone.strategy(), drumStrategy);
        QCOMPARE(tone.getChannelMode(), ToneEditDelegate::ChannelMono);

        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        QCOMPARE(tone.getChannelMode(), ToneEditDelegate::ChannelStereo);
        auto stereoStrategy = tone.strategy();
        tone.setChannelMode(ToneEditDelegate::ChannelStereo);
        QCOMPARE(tone.strategy(), stereoStrategy);
        tone.setChannelMode(ToneEditDelegate::ChannelMono);
        QVERIFY(tone.strategy() != stereoStrategy);
        QCOMPARE(QString(tone.strategy()->metaObject()->className()),
                 "nuv::velk::data::MelodyEditDelegate");
        QCOMPARE(tone.getChannelMode(), ToneEditDelegate::ChannelMono);

        // Files tell their channel mode without touching the tone.
        tone.setWavePlacements({place(wav("mono.wav", 50), 0, 0)});
        QCOMPARE(tone.save(path("mono.ztn")), nuv::velk::data::SaveSuccess);
        ToneEditDelegate other;
        other.setTimbreType(nuv::velk::data::TimbreMelody);
        WavePlacement left = place(wav("st.wav", 60), 0, 0);
        other.setWavePlacements({left});
        QCOMPARE(other.save(path("stereo.ztn")), nuv::velk::data::SaveSuccess);
        QCOMPARE(tone.checkChannelMode(path("stereo.ztn")), ToneEditDelegate::ChannelStereo);
        QCOMPARE(other.checkChannelMode(path("mono.ztn")), ToneEditDelegate::ChannelMono);
        QCOMPARE(tone.checkChannelMode(path("missing.ztn")), ToneEditDelegate::ChannelMono);
        QCOMPARE(tone.getChannelMode(), ToneEditDelegate::ChannelMono);
    }

    void pathsByModeAndWait_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("written"); // the edit reaches the container
        QTest::addColumn<bool>("sent"); // edit and name reach the keyboard
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<QList<unsigned>>("commands");
        QTest::newRow("not editing") << 0 << false << false << false << false
                                     << QList<unsigned> {0};
        QTest::newRow("on the computer") << 1 << false << true << false << true
                                         << QList<unsigned> {4, 0};
        QTest::newRow("with the keyboard") << 2 << false << true << true << true
                                           << QList<unsigned> {4, 0};
        QTest::newRow("with the keyboard, waiting")
                << 2 << true << true << false << false << QList<unsigned>();
    }
    void pathsByModeAndWait()
    {
        QFETCH(int, mode);
        QFETCH(bool, waiting);
        QFETCH(bool, written);
        QFETCH(bool, sent);
        QFETCH(bool, sizes);
        QFETCH(QList<unsigned>, commands);
        ToneEditDelegate tone;
        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        tone.setEditMode(ToneEditDelegate::EditMode(mode));
        mark();
        m_editor.clearCommands();
        if (waiting) {
            tone.lockHVK();
            QTRY_COMPARE(m_editor.commands().size(), 1);
        }
        m_editor.clearCommands();
        const int start = m_keyboard.receivedMessages().size();

        tone.setParameter(1, PS::TONE, 0, ToneSwitch);
        tone.setToneName(QStringLiteral("Bell"));
        uint v = 0;
        QVERIFY(tone.getParameter(v, PS::TONE, 0, ToneSwitch, true));
        const ToneEditDelegate::SizeResult size = tone.getUserDataAreaMaxSize();
        tone.lockHVK();
        QCOMPARE(tone.getWaitLoadStatus(), 1);
        tone.cancelToWaitLoadCompleted();
        QCOMPARE(tone.getWaitLoadStatus(), 0);
        settle();
        const QList<Received> messages = receivedSince(m_keyboard, start);

        QCOMPARE(v == 1, written);
        uint stored = 0;
        QVERIFY(tone.getParameter(stored, PS::TONE, 0, ToneSwitch, false));
        QCOMPARE(stored == 1, written);
        uint letter = 0;
        QVERIFY(tone.getParameter(letter, PS::TONE, 0, 0, false));
        QCOMPARE(letter, uint('B')); // the name is stored in every mode
        QCOMPARE(!ofParameter(messages, sx::IPS, PS::TONE, ToneSwitch).isEmpty(), sent);
        QCOMPARE(!ofParameter(messages, sx::IPS, PS::TONE, 0).isEmpty(), sent);
        QCOMPARE(ofParameter(messages, sx::IPR, PS::TONE, ToneSwitch).size(), sent ? 1 : 0);
        QCOMPARE(size.second, sizes);
        QCOMPARE(size.first, sizes ? nuv::test::SimulatedToneEditor::StandardUserArea : 0u);
        QCOMPARE(m_editor.commands(), commands);
    }

    void lockTwiceSendsOnce()
    {
        ToneEditDelegate tone;
        tone.setTimbreType(nuv::velk::data::TimbreHexLayer);
        mark();
        tone.lockHVK();
        tone.lockHVK();
        tone.cancelToWaitLoadCompleted();
        QCOMPARE(editorExchanges(since()), QStringList({"d0:0,2", "c:0"}));
    }

    void loadReport_data()
    {
        QTest::addColumn<int>("result"); // what the keyboard reports; -1: a load with this CRC offset
        QTest::addColumn<quint32>("crcOffset");
        QTest::addColumn<QString>("signal");
        // Other keyboard work queued as the load is reported, longer than a read waits.
        QTest::addColumn<int>("busyMs");
        QTest::newRow("matching CRC") << -1 << 0u << "loadCompleted()" << 0;
        QTest::newRow("other CRC") << -1 << 1u << "loadedFileUnmatched()" << 0;
        QTest::newRow("cancelled") << 0 << 0u << QString() << 0;
        QTest::newRow("failed") << 1 << 0u << QString() << 0;
        // The check runs once the keyboard is free: a busy keyboard's silence is no
        // other tone loaded, and its numbers no fallbacks.
        QTest::newRow("matching CRC, keyboard busy") << -1 << 0u << "loadCompleted()" << 1200;
        QTest::newRow("other CRC, keyboard busy") << -1 << 1u << "loadedFileUnmatched()" << 1200;
    }
    void loadReport()
    {
        QFETCH(int, result);
        QFETCH(quint32, crcOffset);
        QFETCH(QString, signal);
        QFETCH(int, busyMs);
        ToneEditDelegate tone;
        const QString file = awaitedTone(tone, QStringLiteral("report"));
        QVERIFY(!file.isEmpty() && !QTest::currentTestFailed());
        QSignalSpy completed(&tone, SIGNAL(loadCompleted()));
        QSignalSpy unmatched(&tone, SIGNAL(loadedFileUnmatched()));
        QSignalSpy invalid(&tone, SIGNAL(loadInvalid()));
        tone.setParameter(0, PS::TONE, 0, ToneSwitch); // waiting: stays on the computer
        nuv::test::toneload::Placed where;
        if (busyMs > 0)
            comm()->registerWaitCommand(unsigned(busyMs), nuv::lodge::comm::CommandQueue::Normal);
        if (result < 0) {
            QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY,
                                                       {{PS::TONE, 6}}, crcOffset, &where));
            QTRY_COMPARE(completed.size() + unmatched.size(), 1);
        } else {
            // The wait ends without a load; then the report arrives.
            comm()->cancelToWaitLoadCompleted();
            QTRY_VERIFY(!comm()->isWaitingLoadCompleted());
            tone.receive_load_completed(
                    nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult(result));
        }
        QCOMPARE(completed.size(), signal == "loadCompleted()" ? 1 : 0);
        QCOMPARE(unmatched.size(), signal == "loadedFileUnmatched()" ? 1 : 0);
        QCOMPARE(invalid.size(), 0);
        const bool relocked = signal == "loadedFileUnmatched()";
        QCOMPARE(tone.getWaitLoadStatus(), relocked ? 1 : 0);

        tone.setParameter(1, PS::TONE, 0, ToneSwitch);
        if (relocked)
            tone.cancelToWaitLoadCompleted();
        const QList<Received> messages = since();
        const QStringList lock {"d0:0,0", "c:0"};
        // After a confirmed load the tone catalogue asks for the user area (command 4).
        const QStringList expected = signal == "loadCompleted()" ? lock + QStringList {"c:4"}
                                                                 : relocked ? lock + lock : lock;
        QCOMPARE(editorExchanges(messages), expected);
        const QList<Received> edits = ofParameter(messages, sx::IPS, PS::TONE, ToneSwitch);
        if (relocked) {
            QVERIFY(edits.isEmpty());
            return;
        }
        // The next edit goes out: to the bound tone area after a confirmed load.
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits[1].memType, int(PS::Work));
        QCOMPARE(edits[1].values.value(0), 1u);
        if (signal == "loadCompleted()") {
            QCOMPARE(edits[0].memType, int(PS::User));
            QCOMPARE(int(edits[0].psNumber), 6);
            QCOMPARE(tone.strategy()->psNumbers(PS::TONE),
                     std::vector<unsigned short> {ushort(where.toneSerial)});
        }
    }

    void loadWaitIsItsOwn_data()
    {
        QTest::addColumn<bool>("askedAfterReport");
        // Another tone's lock asks its wait once this tone's load is reported, before
        // this tone has heard of it: this tone's report is its own all the same.
        QTest::newRow("another wait asked after the report") << true;
        // Another tone released before the load: this tone's wait stands.
        QTest::newRow("another wait given up") << false;
    }
    void loadWaitIsItsOwn()
    {
        QFETCH(bool, askedAfterReport);
        ToneEditDelegate tone;
        const QString file = awaitedTone(tone, QStringLiteral("own"));
        QVERIFY(!file.isEmpty() && !QTest::currentTestFailed());
        QSignalSpy completed(&tone, SIGNAL(loadCompleted()));
        ToneEditDelegate other;
        other.setTimbreType(nuv::velk::data::TimbreHexLayer);
        if (askedAfterReport) {
            const quint64 heard = comm()->loadReportsHeard();
            QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY,
                                                       {{PS::TONE, 6}}));
            // This thread takes no event meanwhile: the tone's answer is still to land.
            QElapsedTimer clock;
            clock.start();
            while (comm()->loadReportsHeard() == heard && clock.elapsed() < 5000)
                QThread::msleep(1);
            QVERIFY(comm()->loadReportsHeard() > heard);
            other.lockHVK();
            // The check's reads wait behind the other tone's wait.
            QTRY_VERIFY(tone.isCheckingLoad());
            other.cancelToWaitLoadCompleted();
        } else {
            other.lockHVK();
            other.cancelToWaitLoadCompleted();
            QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY,
                                                       {{PS::TONE, 6}}));
        }
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(tone.getWaitLoadStatus(), 0);
        QCOMPARE(other.getWaitLoadStatus(), 0);
    }

    // The keyboard's numbers do not match the tone's sets: the load is refused and the
    // keyboard stays locked.
    void loadCountMismatch()
    {
        ToneEditDelegate tone;
        const QString file = awaitedTone(tone, QStringLiteral("mismatch"));
        QVERIFY(!file.isEmpty() && !QTest::currentTestFailed());
        QSignalSpy completed(&tone, SIGNAL(loadCompleted()));
        QSignalSpy invalid(&tone, SIGNAL(loadInvalid()));
        nuv::test::toneload::Placed where;
        QVERIFY(nuv::test::toneload::simulateToneLoad(m_keyboard, file, PS::MELODY, {}, &where));
        // Both wave splits name the same wave on the keyboard.
        const auto split = PS::PsUtility::serialNumberToAreaInfo(
                PS::SPLIT, where.serials[int(PS::SPLIT)].value(0));
        KeyboardSimulator::Address a;
        a.category = PS::SPLIT;
        a.memType = split.memType;
        a.psNumber = unsigned(split.number);
        a.id = 31;
        const QVector<unsigned> first = m_keyboard.parameter(a);
        a.blocks[0] = 1;
        m_keyboard.setParameter(a, first);
        nuv::test::SimulatedToneEditor::reportLoaded(m_keyboard,
                                                     nuv::test::toneload::fileCrc(file));
        QTRY_COMPARE(invalid.size(), 1);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(tone.getWaitLoadStatus(), 1);
        tone.cancelToWaitLoadCompleted();
        QCOMPARE(editorExchanges(since()), QStringList({"d0:0,0", "c:0", "c:4", "d0:0,0", "c:0"}));
    }

    // Another tone in place while the keyboard answers the reported load's check: the
    // answers are not its own and bind nothing, but they end the check all the same. They
    // used to leave it running for good: the new tone could not lock the keyboard, and
    // no size was asked again.
    void replacedToneEndsTheCheck()
    {
        ToneEditDelegate tone;
        const QString file = awaitedTone(tone, QStringLiteral("replaced"));
        QVERIFY(!file.isEmpty() && !QTest::currentTestFailed());
        QSignalSpy completed(&tone, SIGNAL(loadCompleted()));
        QSignalSpy unmatched(&tone, SIGNAL(loadedFileUnmatched()));
        QSignalSpy invalid(&tone, SIGNAL(loadInvalid()));
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        const auto prompt = qScopeGuard([this] { m_keyboard.setPersistentFault({}); });
        QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY, {{PS::TONE, 6}}));
        // The check's first read, of the loaded file's CRC, is out.
        QTRY_VERIFY(countOf(receivedSince(m_keyboard, m_logStart), sx::IPR, PS::SYSTEM, EditorData)
                    > 0);
        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        m_keyboard.setPersistentFault({});
        QTRY_VERIFY_WITH_TIMEOUT(!comm()->isBusy(), 30000);
        QTRY_COMPARE(tone.getWaitLoadStatus(), 0);
        QCOMPARE(completed.size() + unmatched.size() + invalid.size(), 0);
        bool sized = false;
        QVERIFY(tone.askUserDataAreaFreeSize(tone.toneRequest(), [&sized](auto size) { sized = bool(size); }));
        QTRY_VERIFY(sized);

        // The new tone locks the keyboard for itself.
        mark();
        tone.lockHVK();
        QCOMPARE(tone.getWaitLoadStatus(), 1);
        tone.cancelToWaitLoadCompleted();
        QCOMPARE(editorExchanges(since()), QStringList({"d0:0,0", "c:0"}));
    }

    // The keyboard loads another file while it answers the reported load's check, after
    // it told the CRC of the first: the tone is not bound to what it no longer holds, and
    // the file it holds now is checked. It used to go live on the other file.
    void loadDuringTheCheckIsCheckedAgain()
    {
        ToneEditDelegate tone;
        const QString file = awaitedTone(tone, QStringLiteral("during"));
        QVERIFY(!file.isEmpty() && !QTest::currentTestFailed());
        QSignalSpy completed(&tone, SIGNAL(loadCompleted()));
        QSignalSpy unmatched(&tone, SIGNAL(loadedFileUnmatched()));
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        const auto prompt = qScopeGuard([this] { m_keyboard.setPersistentFault({}); });
        QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY, {{PS::TONE, 6}}));
        // The CRC's read is answered once the check's next read is out.
        const auto reads = [this] {
            const QList<Received> since = receivedSince(m_keyboard, m_logStart);
            return int(std::count_if(since.begin(), since.end(),
                                     [](const Received &r) { return r.action == sx::IPR; }));
        };
        QTRY_VERIFY(countOf(receivedSince(m_keyboard, m_logStart), sx::IPR, PS::SYSTEM, EditorData) > 0);
        const int crcRead = reads();
        QTRY_VERIFY(reads() > crcRead);
        const quint64 heard = comm()->loadReportsHeard();
        QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY, {{PS::TONE, 6}}, 1u));
        QTRY_VERIFY(comm()->loadReportsHeard() > heard);
        m_keyboard.setPersistentFault({});
        QTRY_VERIFY_WITH_TIMEOUT(unmatched.size() + completed.size() > 0, 30000);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(unmatched.size(), 1);
        tone.cancelToWaitLoadCompleted();
    }

    void unlockAndStore()
    {
        ToneEditDelegate tone;
        tone.setTimbreType(nuv::velk::data::TimbreDrum);
        tone.setEditMode(ToneEditDelegate::EditNone);
        mark();
        tone.unlockHVK();
        tone.strategy()->containers(PS::TONE)[0]->setPsRelationship(PS::User, 7);
        tone.writeTemporary();
        const QString serial = QString::number(userTop(PS::TONE) + 7);
        QCOMPARE(editorExchanges(since()),
                 QStringList({"d0:1", "c:0", "d0:0," + serial, "c:1"}));
    }

    void areaSizes()
    {
        ToneEditDelegate tone;
        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        tone.setEditMode(ToneEditDelegate::EditLocal);
        m_editor.setSizes(100, 30, 5000);
        m_editor.clearCommands();
        QCOMPARE(tone.getUserDataAreaMaxSize(), qMakePair(quint32(100), true));
        QCOMPARE(tone.getDwlAreaMaxSize(), qMakePair(quint32(5000), true));
        QCOMPARE(tone.getUserDataAreaFreeSize(), qMakePair(quint32(70), true));
        QCOMPARE(m_editor.commands(), QList<unsigned>({4, 6, 4, 5}));
        m_editor.setSizes(100, 120, 5000);
        QCOMPARE(tone.getUserDataAreaFreeSize(), qMakePair(quint32(0), true));
    }

    void userHexLayer_data()
    {
        QTest::addColumn<unsigned>("count");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one area") << 1u << false;
        QTest::newRow("two areas") << 2u << true;
    }
    void userHexLayer()
    {
        QFETCH(unsigned, count);
        QFETCH(bool, enabled);
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, count);
        ToneEditDelegate tone;
        QCOMPARE(tone.isUserHexLayerEnable(), enabled);
    }

    // Last: closes the device.
    void noKeyboard()
    {
        ToneEditDelegate tone;
        tone.setTimbreType(nuv::velk::data::TimbreMelody);
        tone.setEditMode(ToneEditDelegate::EditWithKeyboard);
        comm()->close();
        QVERIFY(tone.isUserHexLayerEnable());
        QCOMPARE(tone.getUserDataAreaFreeSize(), qMakePair(quint32(0), false));
        uint v = 0;
        QVERIFY(!tone.getParameter(v, PS::TONE, 0, ToneSwitch, true));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestToneEditDelegate)
#include "tst_toneeditdelegate.moc"
