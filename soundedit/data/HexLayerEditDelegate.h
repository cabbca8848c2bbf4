#pragma once

#include "TimbreEditDelegate.h"

namespace nuv::velk::data {

// A hex-layer tone: one TONE and one LAYERTONE set of six oscillators, a SPLIT set per
// layer that holds a wave and a WAVEPARAM set per wave. A placement's split index is its
// layer; oscillators without a wave name the marker split 778.
class HexLayerEditDelegate : public TimbreEditDelegate
{
    Q_OBJECT
public:
    static constexpr int Layers = 6;
    static constexpr uint UnusedSplit = 778;

    explicit HexLayerEditDelegate(std::shared_ptr<UserWaveToneGenerator> &generator);
    ~HexLayerEditDelegate() override;
    // Takes the templates apart ahead, on any thread: a hex-layer tone made after only
    // stores their values.
    static void parseTemplates();

    quint64 getDataSize(const std::vector<WavePlacement> &placements) override;
    std::vector<NumberStep> numberSteps() const override;
    void set_wave_info() override;
    void init_data_containers() override;
    void init_ps_numbers(RankMap &numbers) override;
    void set_wave_placements(const RankMap &numbers, const QStringList &waveNames) override;
    void set_wave_placement(WavePlacement &placement, const uint &position,
                            const RankMap &numbers) override;
    QString get_temporary_filename(const Category &category) override;
    ushort indecies_to_num(const Category &category, ushort index) override;
    void sync_workdata(const Category &category, uint value, ushort psId, const Block &block,
                       uchar element) override;

    void init_tone();
    void init_layertone();
    void init_split();
    void init_waveparam();
    void init_osc_split_numbers();
    void set_layertone(ContainerList &layerToneSets, const WavePlacement &placement);
    void set_split(ContainerPtr &splitSet, const WavePlacement &placement, uint waveNumber);
    uint get_number_of_splits(const std::vector<WavePlacement> &placements);
    static void get_split_numbers(std::vector<uint> &numbers, const ContainerList &layerToneSets);
    static void get_waveparam_numbers(std::vector<uint> &numbers, const ContainerList &splitSets);
    static void sync_layertone_workdata(uint value, ushort psId, const Block &block,
                                        uchar element);

    const std::map<quint8, uint> &layerToSplit() const { return m_layerToSplit; }

private:
    std::map<quint8, uint> m_layerToSplit;
};

} // namespace nuv::velk::data
