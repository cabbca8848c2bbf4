// One large bulk send and one large receive against the keyboard simulator, with the
// MIDI OUT interval at 0, beside the bound the protocol sets: one ACK round trip per
// packet of 152 bytes.

#include "BulkDumpMessage.h"
#include "BulkReceiveCommand.h"
#include "BulkSendCommand.h"
#include "DeviceHandler.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace nuv;
using namespace nuv::lodge::comm;
using namespace nuv::lodge::sysex;

namespace {

struct Rig
{
    Rig()
    {
        test::virtualMidiService();
        keyboard.plug();
        keyboard.setModelName(QStringLiteral("QJ-7T"));
        keyboard.setRevision(QStringLiteral("35000"));
        areas.install(keyboard);
        lodge::data::KeyboardInfo::keyboardInfoList();
        // The one model without the APO guard: the session alone is measured.
        lodge::data::KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517v0110Info();
        communicator = KeyboardCommunicator::instance();
        communicator->deviceHandler()->setMinimumInterval(0);
    }

    // Runs `command` on the communication thread and waits for its end.
    QVariant run(const QSharedPointer<AbstractCommand> &command)
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QVariant result;
        QObject::connect(
                command.data(), qOverload<QVariant>(&AbstractCommand::finished), command.data(),
                [&](QVariant value) {
                    std::lock_guard<std::mutex> lock(mutex);
                    result = value;
                    finished = true;
                    done.notify_one();
                },
                Qt::DirectConnection);
        communicator->commandQueue().append(command, CommandQueue::Heavy);
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished; });
        return result;
    }

    // Mean time of one full packet and its ACK, the unit of the protocol's own pace.
    double roundTripSeconds(int rounds)
    {
        lodge::midi::DeviceHandler *handler = communicator->deviceHandler();
        QByteArray packet;
        HBSEncoder hbs(PS::PATCH, PS::User, 0);
        hbs.setData(QByteArray(152, 'x'));
        hbs.encode(packet);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            handler->send(packet);
            while (handler->get().isEmpty()) { }
        }
        const double seconds = timer.nsecsElapsed() / 1e9 / rounds;
        QByteArray rjc;
        RJCEncoder(PS::PATCH, PS::User, 0).encode(rjc);
        handler->send(rjc);
        return seconds;
    }

    test::KeyboardSimulator keyboard;
    test::SimulatedAreas areas;
    test::SimulatedBulkKeyboard bulk {keyboard, areas};
    KeyboardCommunicator *communicator = nullptr;
};

Rig *rig = nullptr;

QByteArray payload(int size)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31);
    return data;
}

void reportBound(benchmark::State &state, qint64 bytes)
{
    // The best of a few batches: the bound is what the exchange costs at its fastest.
    double rtt = rig->roundTripSeconds(200);
    for (int i = 0; i < 4; ++i)
        rtt = std::min(rtt, rig->roundTripSeconds(200));
    const double packets = double((bytes + 151) / 152);
    state.counters["protocol_bound_Bps"] = 152.0 / rtt;
    state.counters["ack_round_trip_us"] = rtt * 1e6;
    // What the packet exchanges alone need for one session.
    state.counters["bound_time_per_session_ms"] = packets * rtt * 1e3;
}

void BM_BulkSend(benchmark::State &state)
{
    const int size = int(state.range(0));
    const QByteArray data = payload(size);
    for (auto _ : state) {
        rig->areas.removeArea(PS::PATCH, PS::User, 1);
        auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
        buffer->setData(data);
        QSharedPointer<BulkSendCommand> command(new BulkSendCommand(
                rig->communicator->deviceHandler(), PS::PATCH, 1, buffer, nullptr));
        buffer->setParent(command.data());
        const auto result = rig->run(command).value<BulkSendCommandResult>();
        if (result.errorCode != CommandErrorCode::NoError)
            state.SkipWithError("send failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
    reportBound(state, size);
}

void BM_BulkReceive(benchmark::State &state)
{
    const int size = int(state.range(0));
    rig->areas.setArea(PS::PATCH, PS::User, 2,
                       {QStringLiteral("Bench"), unsigned(size), payload(size)});
    for (auto _ : state) {
        auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
        QSharedPointer<BulkReceiveCommand> command(new BulkReceiveCommand(
                rig->communicator->deviceHandler(), PS::PATCH, 2, buffer, nullptr));
        buffer->setParent(command.data());
        const auto result = rig->run(command).value<BulkReceiveCommandResult>();
        if (result.errorCode != CommandErrorCode::NoError || result.data.size() != size)
            state.SkipWithError("receive failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
    reportBound(state, size);
}

// The fixed part of a session: the parameter reads before it and the closing ones.
BENCHMARK(BM_BulkSend)->Arg(1)->Arg(256 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BulkReceive)->Arg(1)->Arg(256 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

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
