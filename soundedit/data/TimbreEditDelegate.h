#pragma once

#include "DspAlgorithm.h"
#include "PsAllParameterHandler.h"
#include "PsTypes.h"
#include "PsUtility.h"
#include "ToneEditTypes.h"
#include "WaveFileHeader.h"
#include "WavePlacement.h"
#include "WavePlacementLayout.h"
#include "ZarnFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace nuv::lodge::file {
class HvkFile;
}

namespace nuv::velk::data {

class PsDataContainer;
class UserWaveToneGenerator;

// The user tone being built, for one tone type: its parameter sets by category, its
// stored placements, the keyboard numbers of its sets after a confirmed load, and the
// temporary WAV files of a loaded tone file. The subclasses supply what differs per
// tone type; everything the types share lives here.
class TimbreEditDelegate : public QObject
{
    Q_OBJECT
public:
    using Category = nuv::lodge::sysex::PS::Category;
    using Block = QVector<unsigned short>;
    using ContainerPtr = QSharedPointer<PsDataContainer>;
    using ContainerList = std::vector<ContainerPtr>;
    using ContainerMap = std::map<Category, ContainerList>;
    using NumberMap = std::map<Category, std::vector<unsigned short>>;
    // Per category: every number a loaded tone references, mapped to its rank.
    using RankMap = std::map<Category, std::map<uint, uint>>;
    using Bodies = QList<nuv::lodge::file::ZarnFileBody>;

    static const QString TempWavDirName;
    // Each loaded tone's waves have a folder of this pattern inside it.
    static const QString TempWavFolderTemplate;

    TimbreEditDelegate(const TimbreType &type, std::shared_ptr<UserWaveToneGenerator> &generator);
    // Shares the containers; has no writer, layout, DSP catalogue or temporary files.
    TimbreEditDelegate(const TimbreEditDelegate &other);
    ~TimbreEditDelegate() override;

    // A container index that names no container writes nothing.
    virtual void setParameter(uint value, const Category &category, ushort index, ushort psId,
                              const Block &block, uchar element);
    virtual quint64 getDataSize(const std::vector<WavePlacement> &placements) = 0;
    // One link of the chain of keyboard numbers after a load: the user serials of `child`
    // that the keyboard's `parent` sets bind through `psId` over `blocks` blocks (0: the
    // parameter has none), in set order; a block's second number is `second` when it is
    // not negative; with `unique`, each serial once, in order.
    struct NumberStep
    {
        Category parent;
        Category child;
        ushort psId;
        ushort blocks;
        int second;
        bool unique;
    };
    // The links after the tone number, in order; the tone type's own.
    virtual std::vector<NumberStep> numberSteps() const = 0;
    // The keyboard's numbers of a loaded tone through `keyboard`, from the tone the Work
    // patch's part 0 plays along `steps`; a read left unanswered counts as the first user
    // serial. Touches no tone, so it may run on the communication thread.
    static NumberMap readNumbers(const std::vector<NumberStep> &steps,
                                 nuv::lodge::sysex::PS::PsKeyboardLink &keyboard);
    // Binds the sets to `numbers`; throws std::out_of_range, the numbers kept, when they
    // do not match the sets.
    void setDataNumbers(const NumberMap &numbers);
    // The same read with the tone catalogue's refresh, blocking its caller on each read.
    void getDataNumbers();
    virtual bool getBaseDrum() { return false; }
    virtual bool isInstAssigned(uchar) { return false; }
    virtual void copyInstParameters(uchar, uchar, unsigned long) { }
    virtual void resetInstParameters(uchar) { }

    void setParameter(uint value, const Category &category, ushort index, ushort psId);
    void setParameter(uint value, const Category &category, ushort index, ushort psId,
                      const Block &block);
    void setParameter(uint value, const Category &category, ushort index, ushort psId,
                      uchar element);
    // False when the index names no container, or a keyboard read got no answer or has no
    // keyboard number to read from.
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      const Block &block, uchar element, bool fromKeyboard);
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      bool fromKeyboard);
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      const Block &block, bool fromKeyboard);
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      uchar element, bool fromKeyboard);

    void init_dsp_parameters(ContainerPtr &toneContainer, uint algorithmId);
    static void sync_tone_workdata(uint value, ushort psId, const Block &block, uchar element);
    void setSysExEnabled(bool enabled) { m_sysExEnabled = enabled; }
    bool isSysExEnabled() const { return m_sysExEnabled; }

    using KnownHeaders = WavePlacementLayout::KnownHeaders;
    // A wave whose header `known` holds is not read again.
    void setWavePlacements(const std::vector<WavePlacement> &placements,
                           const KnownHeaders &known = {});
    std::vector<WavePlacement> getWavePlacements() const;
    void setToneName(const QString &name);
    uint getToneNumber();
    void reset();
    SaveResult save(const QString &path);
    // A save in two steps: saveTask() copies what the tone holds now, on the tone's
    // thread; the task it gives writes that copy to `path`, reading the waves, and may
    // run on another thread while the tone goes on. `cancelled` is asked before each wave
    // is read and before the file takes its name.
    using SaveTask = std::function<SaveResult(const QString &path,
                                              const std::function<bool()> &cancelled)>;
    SaveTask saveTask();
    // 0 loaded; 1 the reader reported error 6; 3 the tone's temporary waves could not be
    // written; 2 any other error, including a file whose references do not resolve or
    // whose sets the caller refuses (`accepts`, asked once the sets are read and before
    // any wave is placed). Unless loaded the tone stays as it was, its temporary waves
    // included.
    int load(const QString &path, const std::function<bool()> &accepts = {});
    // The same for a tone file read already (a reader of this type's category).
    int load(const nuv::lodge::file::HvkFile &reader, const std::function<bool()> &accepts = {});
    uint getCRC32();
    Category type2category() const;
    static Category categoryOf(TimbreType type);
    TimbreType timbreType() const { return m_timbreType; }

    // The tone's sets and numbers, for the facade and tests.
    ContainerList &containers(const Category &category) { return m_containers[category]; }
    const ContainerMap &containerMap() const { return m_containers; }
    std::vector<unsigned short> &psNumbers(const Category &category)
    {
        return m_psNumbers[category];
    }
    const std::vector<WavePlacement> &storedPlacements() const { return m_placements; }
    const QList<std::shared_ptr<QFile>> &tempWavs() const { return m_tempWavs; }

    // Numbers, wave parameter sets and sizes.
    void set_ps_number_to_container();
    void set_ps_numbers(RankMap &numbers, std::vector<uint> &list, const Category &category);
    static std::size_t find_number(const std::vector<uint> &list, uint value);
    void set_wave_psnumber(const std::map<uint, uint> &numbers);
    void set_wave(const WavePlacement &placement, uint baseNumber, uint waveIndex);
    static uint get_number_of_waves(const std::vector<WavePlacement> &placements);
    static quint32 get_wave_size(const std::vector<WavePlacement> &placements);
    static std::vector<WavePlacement> unique(const std::vector<WavePlacement> &placements);
    static std::vector<ushort> unique(const std::vector<ushort> &numbers);
    static uint firstUserSerial(const Category &category);

    // Loading.
    void set_ps_data_containers(const Bodies &bodies);
    void create_wav(const QByteArray &samples, const WavePlacement &placement,
                    std::shared_ptr<QFile> &file);
    // The folder of the temporary waves: ".temp_wav" of the application's private data
    // folder, made now where missing; the system temporary folder where it cannot be made
    // or a link is at its name (no folder is made through one).
    QDir get_temp_wav_dir();
    // Where a clean-up of the temporary waves runs: here, or on the clean-ups' worker
    // (PrivateFolder::later), as the GUI thread asks it. Either way under the lock of the
    // folders held, which it leaves.
    enum class CleanUp { Now, Later };
    void deleteTempWavs(CleanUp when = CleanUp::Now);
    // Removes every temporary wave but those a tone holds (this one's, one an Open is
    // writing): for once the last edit no longer names the ones an Open replaced.
    void dropReplacedTempWavs(CleanUp when = CleanUp::Now);
    // The same, for no tone in particular; with `removeFolder` their folder goes too once
    // empty.
    static void dropUnheldTempWavs(bool removeFolder, CleanUp when = CleanUp::Now);
    // The folder of this tone's temporary waves; empty without any.
    QString tempWavFolder() const;
    virtual void set_wave_names(const QStringList &waveNames);

    virtual void set_wave_info() = 0;
    virtual void init_data_containers() = 0;
    virtual void init_ps_numbers(RankMap &numbers) = 0;
    virtual void set_wave_placements(const RankMap &numbers, const QStringList &waveNames) = 0;
    virtual void set_wave_placement(WavePlacement &placement, const uint &position,
                                    const RankMap &numbers)
            = 0;
    virtual QString get_temporary_filename(const Category &category) = 0;
    virtual ushort indecies_to_num(const Category &category, ushort index);
    // What a save writes: the sets and the writer's extend data; false when there is
    // nothing to write.
    virtual bool saved_sets(ContainerMap &sets, ContainerPtr &extend);
    virtual void set_extend_data(const Bodies &) { }
    virtual void sync_workdata(const Category &category, uint value, ushort psId,
                               const Block &block, uchar element);
    virtual void create_wavs(const Bodies &bodies);
    // After a load: false when the loaded sets, placements and names do not resolve, so
    // the load is refused before any file is written.
    virtual bool loaded_tone_resolves(const Bodies &bodies, const QStringList &waveNames) const;

    static void assign_binary_to_psdata(ContainerPtr &container, const QByteArray &bytes);
    // The built-in image of the container's category (get_temporary_filename) into it.
    void assign_template(ContainerPtr &container);
    // A built-in image taken apart, once per process, on whichever thread asks first: a
    // worker may take a template apart before the GUI thread makes a tone of it.
    static std::shared_ptr<const PsAllParameterHandler::ParsedImage>
    parsed_template(const Category &category, const QString &path);
    void clear_container(const Category &category);
    // A new set of the category from its built-in image, appended to its list.
    ContainerPtr append_from_image(const Category &category, int psNumber);
    ContainerPtr container(const Category &category, ushort index);
    // The WAVEDATA bodies in order: the n-th is wave n.
    static std::vector<const QByteArray *> wave_bodies(const Bodies &bodies);
    // Writes the named files into a new folder of the temporary WAV directory, each one
    // whole and synced, and makes them the tone's temporary files; the previous ones stay.
    // Throws TempWavsNotWritten, leaving nothing new, when one cannot be written.
    void install_temp_wavs(const QList<QPair<QString, QByteArray>> &files);
    struct TempWavsNotWritten : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };
    // "%1_%2.wav", the name reduced to one file name of this folder.
    static QString temp_wav_name(const QString &name, int number);
    static QList<nuv::lodge::file::WaveFileHeader::Loop>
    wave_loops(const ContainerPtr &waveParameters);

Q_SIGNALS:
    void instParametersGot(int key);

protected:
    // The numbers of the parameters every kind reads by number: the tone's timbre and
    // the SPLIT set's wave splits.
    static constexpr ushort ToneKeyOnTimbreNum = 2;
    static constexpr int WaveSplits = 16;
    static constexpr ushort SplitKeyLow = 29;
    static constexpr ushort SplitKeyHigh = 30;
    static constexpr ushort SplitWaveNumber = 31;
    static constexpr ushort SplitAmpOffset = 34;
    // The parameter's value in block `block` of `set`, as the byte it is sent as.
    static quint8 byteOf(const ContainerPtr &set, uint id, ushort block);

    // A TONE set from its image, number 0, playing the given timbre: bank, program and
    // LFO waves cleared.
    ContainerPtr append_tone(uint timbreNumber, uint timbreType);
    // The values of `psId` over `blocks` blocks of `sets` (second block number as above)
    // that are user serials of `child`, in set and block order.
    static void collectReferences(std::vector<uint> &numbers, const ContainerList &sets,
                                  const Category &child, ushort psId, ushort blocks,
                                  int second = -1);
    // A placement of the split set at `position` for each of its wave splits that names a
    // loaded wave, appended to the stored placements.
    void place_split_waves(WavePlacement &placement, uint position, const RankMap &numbers);
    // Each stored placement's original key, pitch and sampling rate, from its wave's set.
    void fill_wave_parameters();

    TimbreType m_timbreType;
    std::shared_ptr<UserWaveToneGenerator> m_generator;
    bool m_sysExEnabled = false;
    std::shared_ptr<WavePlacementLayout> m_layout;
    ContainerMap m_containers;
    std::vector<WavePlacement> m_placements;
    NumberMap m_psNumbers;
    DspAlgorithmList m_dspAlgorithms;
    int m_throughId = 0;
    QList<std::shared_ptr<QFile>> m_tempWavs;
    // The folder of m_tempWavs while this tone holds it; kept from every clean.
    QString m_heldFolder;
    // While setWavePlacements() runs.
    const KnownHeaders *m_knownHeaders = nullptr;
};

} // namespace nuv::velk::data
