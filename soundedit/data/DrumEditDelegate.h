#pragma once

#include "TimbreEditDelegate.h"

#include <functional>

namespace nuv::lodge::sysex::PS {
struct PsAreaInfo;
}

namespace nuv::velk::data {

// A drum tone: one TONE and one DRUM set of 128 keys, an INST set per placement and a
// WAVEPARAM set per wave. Each placement puts its wave on one key's first velocity split;
// every other key plays the base drum, the drum set the tone starts from, which can be
// fetched from the keyboard and travels in the tone file after its body.
class DrumEditDelegate : public TimbreEditDelegate
{
    Q_OBJECT
public:
    static constexpr int Keys = 128;

    explicit DrumEditDelegate(std::shared_ptr<UserWaveToneGenerator> &generator);
    ~DrumEditDelegate() override;
    // Made on a worker, the drum, its sets and its base drum go to `home` together, from
    // the thread they were made on: a restore makes its drum while the window is built.
    void moveWithSets(QThread *home);
    // Takes the drum's large templates apart ahead, on any thread: a drum tone made after
    // only stores their values. With `goOn`, one at a time while it holds.
    static void parseTemplates(const std::function<bool()> &goOn = {});

    quint64 getDataSize(const std::vector<WavePlacement> &placements) override;
    std::vector<NumberStep> numberSteps() const override;
    void set_wave_info() override;
    void init_data_containers() override;
    void init_ps_numbers(RankMap &numbers) override;
    void set_wave_placements(const RankMap &numbers, const QStringList &waveNames) override;
    void set_wave_placement(WavePlacement &placement, const uint &position,
                            const RankMap &numbers) override;
    QString get_temporary_filename(const Category &category) override;
    void sync_workdata(const Category &category, uint value, ushort psId, const Block &block,
                       uchar element) override;

    // Reads the drum of the tone on part 0 of the keyboard's Work patch into the base
    // drum, announcing every key; false, leaving the base drum, when that tone is no
    // drum tone or the keyboard does not answer.
    bool getBaseDrum() override;
    // Whether the base drum's key carries an instrument.
    bool isInstAssigned(uchar key) override;
    void copyInstParameters(uchar from, uchar to, unsigned long count) override;
    void resetInstParameters(uchar key) override;
    bool saved_sets(ContainerMap &sets, ContainerPtr &extend) override;
    void set_extend_data(const Bodies &extendData) override;

    void init_drum(ContainerPtr &set);
    void init_tone();
    void init_inst();
    void init_waveparam();
    void set_drum(ContainerList &drumSets, const WavePlacement &placement, uint position);
    void set_inst(ContainerPtr &instSet, uint waveNumber);
    static void get_inst_numbers(std::vector<uint> &numbers, const ContainerList &drumSets);
    static void get_waveparam_numbers(std::vector<uint> &numbers, const ContainerList &instSets);
    static void sync_drum_workdata(uint value, ushort psId, const Block &block, uchar element);

    bool is_inst_assigned(uint key, const nuv::lodge::sysex::PS::PsAreaInfo &area);
    void get_instruments_parameters(uint key, const nuv::lodge::sysex::PS::PsAreaInfo &area);
    static void copy_inst(uchar key, const ContainerPtr &from, ContainerPtr &to);
    ContainerPtr merge_drum(const ContainerPtr &base, const ContainerPtr &drum);

    // One parameter of a key's instrument: its id and block. The 144 of a key, in the
    // order every instrument operation walks them.
    struct InstParameter
    {
        ushort id;
        Block block;
    };
    static const std::vector<InstParameter> &instrumentParameters(uint key);

    const ContainerPtr &baseDrum() const { return m_baseDrum; }

private:
    ContainerPtr m_baseDrum;
};

} // namespace nuv::velk::data
