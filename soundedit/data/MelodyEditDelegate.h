#pragma once

#include "TimbreEditDelegate.h"

#include <QHash>
#include <QPair>

namespace nuv::velk::data {

// A melody tone played as one channel: one TONE and one MELODY set, a SPLIT set per
// split index and a WAVEPARAM set per wave. Each placement becomes a melody split, a
// wave split inside it and, once per wave, a wave parameter set.
class MelodyEditDelegate : public TimbreEditDelegate
{
    Q_OBJECT
public:
    explicit MelodyEditDelegate(std::shared_ptr<UserWaveToneGenerator> &generator);
    ~MelodyEditDelegate() override;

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

    void init_tone();
    virtual void init_melody();
    void init_split();
    void init_waveparam();
    void set_melody(ContainerList &melodySets, const WavePlacement &placement);
    virtual void set_split(ContainerPtr &splitSet, const WavePlacement &placement, uint waveNumber);
    static void get_split_numbers(std::vector<uint> &numbers, const ContainerList &melodySets);
    static void get_waveparam_numbers(std::vector<uint> &numbers, const ContainerList &splitSets);
    static uint get_number_of_splits(const std::vector<WavePlacement> &placements);
};

// A melody tone whose waves play in two channels: each placement's left copy in the
// user's splits, panned hard left, and its right copy in a second set of splits above
// them, panned hard right. Edits of the amp offset, original key and pitch reach both
// sides.
class StereoMelodyEditDelegate : public MelodyEditDelegate
{
    Q_OBJECT
public:
    explicit StereoMelodyEditDelegate(std::shared_ptr<UserWaveToneGenerator> &generator);

    using TimbreEditDelegate::setParameter;
    void setParameter(uint value, const Category &category, ushort index, ushort parameterId,
                      const Block &block, uchar element) override;
    void init_melody() override;
    void set_split(ContainerPtr &splitSet, const WavePlacement &placement,
                   uint waveNumber) override;
    void set_wave_placements(const RankMap &numbers, const QStringList &waveNames) override;
    void set_wave_placement_sync();
    void create_wavs(const Bodies &bodies) override;
    void create_wav(const std::vector<const QByteArray *> &waves, const WavePlacement &placement,
                    std::shared_ptr<QFile> &file);
    QByteArray create_wav(const std::vector<const QByteArray *> &waves,
                          const WavePlacement &placement);
    void set_wave_loop_info(const ContainerPtr &waveParameters,
                            QList<nuv::lodge::file::WaveFileHeader::Loop> &loops);

    // The (category, parameter) pairs whose edits go to the partner as well.
    static const QSet<QPair<int, uint>> &mirroredParameters();

private:
    // `written` (if given) takes the facts of the file made.
    QByteArray stereo_wav_file(const std::vector<const QByteArray *> &waves,
                               const WavePlacement &placement, SampleFacts *written = nullptr);
};

} // namespace nuv::velk::data
