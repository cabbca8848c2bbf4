// One large bulk send and one large receive against the keyboard simulator, with the
// MIDI OUT interval at 0, beside the bound the protocol sets: one ACK round trip per
// packet of 152 bytes, timed on the same thread right before each session, as the
// machine's pace drifts more between the two than the sessions differ. A session runs
// from its command's queueing to its finish. The process's CPU time per session is
// given beside its wall time; the slow cases have the keyboard answer every message
// 2 ms late, where the waiting threads should be asleep.

#include "BulkDumpMessage.h"
#include "BulkReceiveCommand.h"
#include "BulkSendCommand.h"
#include "CommunicationThread.h"
#include "DeviceHandler.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <time.h>

using namespace nuv;
using namespace nuv::lodge::comm;
using namespace nuv::lodge::sysex;

namespace {

// Packets and their ACKs and nothing else: the exchange a session cannot beat.
class RoundTrips : public AbstractCommand
{
public:
    RoundTrips(lodge::midi::DeviceHandler *handler, int rounds)
        : AbstractCommand(handler, nullptr), m_rounds(rounds)
    {
        HBSEncoder hbs(PS::PATCH, PS::User, 0);
        hbs.setData(QByteArray(152, 'x'));
        hbs.encode(m_packet);
    }

    void mainProcess() override
    {
        lodge::midi::DeviceHandler *handler = deviceHandler();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < m_rounds; ++i) {
            handler->send(m_packet);
            // The handler's own look at its arrival count, as a session waits.
            while (handler->get(QDeadlineTimer(1000)).isEmpty()) { }
        }
        m_seconds = timer.nsecsElapsed() / 1e9 / m_rounds;
        QByteArray rjc;
        RJCEncoder(PS::PATCH, PS::User, 0).encode(rjc);
        handler->send(rjc);
        finish();
    }
    QVariant result() override { return m_seconds; }
    bool isRequiredClearMidiIn() override { return true; }

private:
    int m_rounds;
    QByteArray m_packet;
    double m_seconds = 0;
};

struct Rig
{
    Rig()
    {
        test::virtualMidiService();
        keyboard.plug();
        keyboard.setLogging(false);
        keyboard.setModelName(QStringLiteral("QJ-7T"));
        keyboard.setRevision(QStringLiteral("35000"));
        areas.install(keyboard);
        lodge::data::KeyboardInfo::keyboardInfoList();
        // The one model without the APO guard: the session alone is measured.
        lodge::data::KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517v0110Info();
        communicator = KeyboardCommunicator::instance();
        communicator->deviceHandler()->setMinimumInterval(0);
    }

    // Runs `command` on the communication thread and waits for its end. `end`, when
    // given, is called on that thread as the command finishes: the session is over
    // there, before this thread has woken.
    QVariant run(const QSharedPointer<AbstractCommand> &command,
                 const std::function<void()> &end = {})
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QVariant result;
        QObject::connect(
                command.data(), qOverload<QVariant>(&AbstractCommand::finished), command.data(),
                [&](QVariant value) {
                    if (end)
                        end();
                    std::lock_guard<std::mutex> lock(mutex);
                    result = value;
                    finished = true;
                    done.notify_one();
                },
                Qt::DirectConnection);
        communicator->commandQueue().append(command, CommandQueue::Heavy);
        // This thread never returns to its event loop while it waits, as a blocking GUI
        // caller does not: the batch hold would cost every session its full bound.
        communicator->communicationThread()->releaseGuiBatch();
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished; });
        return result;
    }

    // Mean time of one full packet and its ACK, the unit of the protocol's own pace,
    // timed on the communication thread as the sessions are.
    double roundTripSeconds(int rounds)
    {
        QSharedPointer<RoundTrips> trips(
                new RoundTrips(communicator->deviceHandler(), rounds));
        return run(trips).toDouble();
    }

    test::KeyboardSimulator keyboard;
    test::SimulatedAreas areas;
    test::SimulatedBulkKeyboard bulk {keyboard, areas};
    KeyboardCommunicator *communicator = nullptr;
};

Rig *rig = nullptr;

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Times each session by wall clock and by the CPU of every thread of the process.
class SessionClock
{
public:
    void begin()
    {
        m_wall.start();
        m_cpu = processCpuSeconds();
    }
    void end()
    {
        m_wallSum += double(m_wall.nsecsElapsed()) / 1e9;
        m_cpuSum += processCpuSeconds() - m_cpu;
    }
    // The round trip of one packet and its ACK at the moment; the best of two batches
    // is what the exchange costs at its fastest.
    void measureBound()
    {
        const double rtt = std::min(rig->roundTripSeconds(100), rig->roundTripSeconds(100));
        m_rttSum += rtt;
        ++m_rttCount;
    }
    double meanRoundTripSeconds() const { return m_rttCount ? m_rttSum / m_rttCount : 0; }
    double wallSecondsPerSession(const benchmark::State &state) const
    {
        return m_wallSum / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    }
    void report(benchmark::State &state) const
    {
        const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["session_ms"] = m_wallSum / n * 1e3;
        state.counters["cpu_ms_per_session"] = m_cpuSum / n * 1e3;
        state.counters["cpu_percent_of_wall"] = m_wallSum > 0 ? 100.0 * m_cpuSum / m_wallSum : 0;
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
    double m_wallSum = 0;
    double m_cpuSum = 0;
    double m_rttSum = 0;
    int m_rttCount = 0;
};

// A keyboard that answers every message `delayMs` late, for the length of a case.
struct SlowKeyboard
{
    explicit SlowKeyboard(int delayMs)
    {
        if (delayMs <= 0)
            return;
        rig->bulk.setReplyDelay(delayMs);
        rig->keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, delayMs});
    }
    ~SlowKeyboard()
    {
        rig->bulk.setReplyDelay(0);
        rig->keyboard.setPersistentFault({});
    }
};

QByteArray payload(int size)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31);
    return data;
}

void reportBound(benchmark::State &state, qint64 bytes, const SessionClock &clock)
{
    const double rtt = clock.meanRoundTripSeconds();
    const double sessionSeconds = clock.wallSecondsPerSession(state);
    if (rtt <= 0)
        return;
    const double packets = double((bytes + 151) / 152);
    state.counters["protocol_bound_Bps"] = 152.0 / rtt;
    state.counters["ack_round_trip_us"] = rtt * 1e6;
    // What the packet exchanges alone need for one session.
    state.counters["bound_time_per_session_ms"] = packets * rtt * 1e3;
    // How close the session came to the bound: 100 % is the packet exchanges alone.
    state.counters["percent_of_bound"]
            = sessionSeconds > 0 ? 100.0 * packets * rtt / sessionSeconds : 0;
}

void BM_BulkSend(benchmark::State &state)
{
    const int size = int(state.range(0));
    const QByteArray data = payload(size);
    SessionClock clock;
    {
        SlowKeyboard slow(int(state.range(1)));
        for (auto _ : state) {
            rig->areas.removeArea(PS::PATCH, PS::User, 1);
            auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
            buffer->setData(data);
            QSharedPointer<BulkSendCommand> command(new BulkSendCommand(
                    rig->communicator->deviceHandler(), PS::PATCH, 1, buffer, nullptr));
            buffer->setParent(command.data());
            if (state.range(1) == 0) {
                state.PauseTiming();
                clock.measureBound();
                state.ResumeTiming();
            }
            clock.begin();
            const auto result
                    = rig->run(command, [&clock] { clock.end(); }).value<BulkSendCommandResult>();
            if (result.errorCode != CommandErrorCode::NoError)
                state.SkipWithError("send failed");
        }
    }
    clock.report(state);
    state.SetBytesProcessed(state.iterations() * size);
    if (state.range(1) == 0)
        reportBound(state, size, clock);
}

void BM_BulkReceive(benchmark::State &state)
{
    const int size = int(state.range(0));
    rig->areas.setArea(PS::PATCH, PS::User, 2,
                       {QStringLiteral("Bench"), unsigned(size), payload(size)});
    SessionClock clock;
    {
        SlowKeyboard slow(int(state.range(1)));
        for (auto _ : state) {
            auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
            QSharedPointer<BulkReceiveCommand> command(new BulkReceiveCommand(
                    rig->communicator->deviceHandler(), PS::PATCH, 2, buffer, nullptr));
            buffer->setParent(command.data());
            if (state.range(1) == 0) {
                state.PauseTiming();
                clock.measureBound();
                state.ResumeTiming();
            }
            clock.begin();
            const auto result = rig->run(command, [&clock] { clock.end(); })
                                        .value<BulkReceiveCommandResult>();
            if (result.errorCode != CommandErrorCode::NoError || result.data.size() != size)
                state.SkipWithError("receive failed");
        }
    }
    clock.report(state);
    state.SetBytesProcessed(state.iterations() * size);
    if (state.range(1) == 0)
        reportBound(state, size, clock);
}

// Arguments: bytes, then the keyboard's lateness in ms. One byte measures the fixed
// part of a session: the parameter reads before it and the closing ones. The slow
// cases carry 16 KiB, about a hundred packets of 2 ms each way.
BENCHMARK(BM_BulkSend)
        ->Args({1, 0})
        ->Args({256 * 1024, 0})
        ->Args({16 * 1024, 2})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
BENCHMARK(BM_BulkReceive)
        ->Args({1, 0})
        ->Args({256 * 1024, 0})
        ->Args({16 * 1024, 2})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Rig theRig;
    rig = &theRig;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig = nullptr;
    delete theRig.communicator;
    return 0;
}
