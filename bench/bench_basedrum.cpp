// Fetching the base drum of a drum with all 128 keys assigned (18,563 synchronous reads)
// from the keyboard simulator at MIDI OUT interval 0, beside the same number of bare
// parameter reads: the floor the reads themselves set.

#include "DeviceHandler.h"
#include "DrumEditDelegate.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "PsUtility.h"
#include "UserWaveToneGenerators.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace nuv;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// The sum is 3 + 128 + 18432 = 18563. It is entered by hand, not counted during a run, so a change
// to how many reads the fetch makes must be carried over here, or the two cases stop being
// comparable.
constexpr int Reads = 3 + 128 + 128 * 144;

// Blocks fill the array from index 0 in the order given, and those left out keep the address's
// defaults. The caller must pass no more than the array holds.
test::KeyboardSimulator::Address at(int category, int memType, unsigned number, unsigned id,
                                    std::initializer_list<unsigned short> blocks = {})
{
    test::KeyboardSimulator::Address a;
    a.category = category;
    a.memType = memType;
    a.psNumber = number;
    int i = 0;
    for (unsigned short b : blocks)
        a.blocks[size_t(i++)] = b;
    a.id = id;
    return a;
}

// Stores a chain for the fetch to follow: the patch names a tone by its serial, and that tone
// names a drum by its own. Both serials are one past the first user serial of their category.
struct Rig
{
    Rig()
    {
        test::virtualMidiService();
        keyboard.plug();
        keyboard.setModelName(QStringLiteral("HVK-7000"));
        communicator = velk::comm::KeyboardCommunicatorVelk::instance();
        communicator->deviceHandler()->setMinimumInterval(0);
        const int toneSerial = PS::PsUtility::categoryInfo(PS::TONE).firstSerial[PS::User] + 1;
        const int drumSerial = PS::PsUtility::categoryInfo(PS::DRUM).firstSerial[PS::User] + 1;
        const auto tone = PS::PsUtility::serialNumberToAreaInfo(PS::TONE, toneSerial);
        drum = PS::PsUtility::serialNumberToAreaInfo(PS::DRUM, drumSerial);
        keyboard.setParameter(at(PS::PATCH, PS::Work, 0, 228), {unsigned(toneSerial)});
        keyboard.setParameter(at(PS::TONE, tone.memType, unsigned(tone.number), 1), {2});
        keyboard.setParameter(at(PS::TONE, tone.memType, unsigned(tone.number), 2),
                              {unsigned(drumSerial)});
        // Each key gets a value of its own, from 1000 for key 0 to 1127 for key 127.
        for (unsigned short key = 0; key < 128; ++key)
            keyboard.setParameter(at(PS::DRUM, drum.memType, unsigned(drum.number), 29, {key, 0}),
                                  {1000u + key});
    }

    test::KeyboardSimulator keyboard;
    velk::comm::KeyboardCommunicatorVelk *communicator = nullptr;
    PS::PsAreaInfo drum;
};

Rig *rig = nullptr;

void BM_GetBaseDrum(benchmark::State &state)
{
    std::shared_ptr<velk::data::UserWaveToneGenerator> writer
            = std::make_shared<velk::data::UserWaveZdrGenerator>();
    velk::data::DrumEditDelegate tone(writer);
    for (auto _ : state)
        if (!tone.getBaseDrum())
            state.SkipWithError("no base drum");
    state.counters["reads"] = Reads;
}

// The key wraps at 128, so 18563 reads make 145 full passes and then keys 0 to 2, all of them
// addresses the rig has filled. The first failed read ends the loop.
void BM_BareReads(benchmark::State &state)
{
    for (auto _ : state) {
        bool ok = true;
        for (int i = 0; i < Reads && ok; ++i)
            rig->communicator->receiveParameter(PS::DRUM, 29, 0, ushort(rig->drum.number),
                                                {ushort(i % 128), 0}, rig->drum.memType, &ok);
        if (!ok)
            state.SkipWithError("read failed");
    }
    state.counters["reads"] = Reads;
}

// Wall time is what counts here, as a synchronous read mostly waits for its answer instead of
// using the CPU.
BENCHMARK(BM_GetBaseDrum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BareReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
    // Deleted by hand while the simulated keyboard, a member of theRig, still exists.
    delete theRig.communicator;
    return 0;
}
