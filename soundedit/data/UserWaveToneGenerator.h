#pragma once

#include "PsTypes.h"
#include "WavePlacement.h"

#include <QByteArray>
#include <QHash>
#include <QSharedPointer>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <vector>

class QDataStream;
class QFile;
class QIODevice;

namespace nuv::velk::data {

class PsDataContainer;

// Writes a user tone file: a 24-byte header, one (category, size) header per record,
// the parameter-set images and wave records (digest, then scrambled samples) whose
// CRC-32 the header carries, and the extend data (the wave-name list). The
// per-tone-type choices are the subclasses'.
class UserWaveToneGenerator
{
public:
    using Category = nuv::lodge::sysex::PS::Category;
    using ContainerPtr = QSharedPointer<PsDataContainer>;
    using ContainerList = std::vector<ContainerPtr>;
    using ContainerMap = std::map<Category, ContainerList>;

    // 0 the file's folder is missing, 1 a write failed or was refused (a volume without
    // room for it, a protected file, anything but a file at the name), 2 no data.
    class generate_error : public std::exception
    {
    public:
        explicit generate_error(int code)
            : m_code(code)
        { }
        int code() const { return m_code; }
        const char *what() const noexcept override;

    private:
        int m_code;
    };

    struct DataAttributeHeader
    {
        quint32 category = 0;
        quint32 size = 0;
    };
    struct WaveDataHeader
    {
        quint32 category = nuv::lodge::sysex::PS::WAVEDATA;
        quint32 size = 0;
    };
    struct WaveEntry
    {
        WavePlacement placement;
        QString waveFormat;
        std::shared_ptr<WaveDataHeader> header;
    };

    static constexpr quint32 FileVersion = 2;
    static constexpr quint32 HeaderFormatId = 1;
    static const char ModelId[4];

    UserWaveToneGenerator();
    virtual ~UserWaveToneGenerator();

    // Inputs are consumed: call the setters before every generate().
    virtual void generate(const QString &path);
    // Asked before each wave is read and once the new file is synced: true fails the
    // write (code 1) with the name untouched. Consumed like the inputs.
    void setCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    virtual void setPsDataContainers(const ContainerMap &containers);
    virtual void setWavePlacements(const std::vector<WavePlacement> &placements);
    virtual void setExtendData(const ContainerPtr &container);

    virtual void setCategoryList() = 0;
    virtual QByteArray getExtID() = 0;
    virtual QString getFileExt() = 0;
    virtual unsigned int getTimbreUserTopNumber() = 0;
    virtual void rewritePsNumber(ContainerList &list, const Category &category) = 0;

    virtual void setUINumber(ContainerPtr &container);
    virtual void outputExtendData(QIODevice &file);
    virtual void output_wave_file_names(QIODevice &file);

    // CRC-32 of the body of the last file header built.
    unsigned int getCRC32() const;

    // Sorted by wave index, the first placement of each index kept.
    static std::vector<WavePlacement> unique(const std::vector<WavePlacement> &placements);
    static void unique(std::vector<unsigned int> &values);
    static std::size_t find_index_of(const std::vector<unsigned int> &values,
                                     const unsigned int &value);
    // The output path: `path` with getFileExt() in place of a wave or tone file
    // extension, or after the whole name.
    QString setFileExt(const QString &path);

    // Renumbers references of `id` at `blocks` into the user space starting at `top`:
    // distinct numbers become top, top+1, ... in ascending order.
    static void rewriteReferences(ContainerList &list, const std::vector<unsigned int> &ids,
                                  const std::vector<QVector<unsigned short>> &blocks,
                                  unsigned int top, bool dropRepeats);
    static unsigned int firstUserSerial(Category category);

    // Filling the writer from parameter-set files on disk: the timbre set at `index`
    // names its layer sets, which name their wave sets; each is loaded from the file
    // in its category's directory setting. A file that cannot be read throws the
    // container's file error.
    using PathList = std::vector<std::tuple<QString, QString>>;
    using Reference = QPair<Category, unsigned int>;
    virtual void loadSplitLayer(ContainerList &list, unsigned long &index,
                                const nuv::lodge::sysex::PS::MemType &memType);
    virtual void getWave(const unsigned long &index, const QStringList &names,
                         ContainerList &list, QStringList &used);
    void loadPsData(ContainerList &list, const unsigned long &from,
                    const nuv::lodge::sysex::PS::MemType &memType, const QStringList &used);
    void loadWaveLayer(ContainerList &list, unsigned long &from,
                       const nuv::lodge::sysex::PS::MemType &memType);
    static void getPsFilePathList(const Category &category, const QStringList &names,
                                  PathList &out);
    static QString getPsFileFullPath(const Category &category, const QString &name);
    static QStringList getPsNameList(const Category &category,
                                     const nuv::lodge::sysex::PS::MemType &memType);
    void setWaveDataHeader(ContainerList &list, unsigned long &from);
    static QString getWaveDataFilePath(QSharedPointer<PsDataContainer> &container);
    // Registers the loaded sets' names as item names, so references convert back.
    void setPsList(const Category &category, const nuv::lodge::sysex::PS::MemType &memType);
    void setTimbreList(const Category &category, const nuv::lodge::sysex::PS::MemType &memType);
    void setWaveParamList(const Category &category,
                          const nuv::lodge::sysex::PS::MemType &memType);
    virtual void setSplitList(const nuv::lodge::sysex::PS::MemType &memType);
    void setPsList(const Category &category, const nuv::lodge::sysex::PS::MemType &memType,
                   const std::vector<Reference> &parameters,
                   const std::vector<nuv::lodge::sysex::PS::MemType> &memTypes);
    QStringList usedNames(const Category &category) const { return m_psNameLists.value(category); }

    static unsigned int str2category(const QString &text);
    static QByteArray getModelID(const QSharedPointer<PsDataContainer> &container);
    // Sample bytes of a wave data file, two at a time: EDPCM exchanges bit 0 of the pair,
    // PCM swaps the pair, anything else copies it. An odd last byte becomes two zeros.
    static void swapWaveData(QFile &file, QByteArray &samples, const QString &waveFormat);
    static void swapWaveData(QDataStream &in, QByteArray &samples, const QString &waveFormat);
    // The length swapWaveData makes of `size` bytes.
    static qint64 swappedSize(qint64 size) { return size + (size & 1); }
    void setFileID(const QByteArray &bytes, unsigned int position);

protected:
    // The timbre's layer sets: appends each new name among `references` that the layer
    // category's list holds, then loads those and their wave sets.
    void loadLayer(ContainerList &list, const Category &layer, const QStringList &references,
                   const nuv::lodge::sysex::PS::MemType &memType);
    void setLayerList(const Category &layer, const Reference &reference,
                      const nuv::lodge::sysex::PS::MemType &memType);

    // False when a needed input besides the containers is missing (drum: base drum).
    virtual bool hasExtendData() const { return true; }

    void rewriteTimbreNumber(ContainerList &list);
    void writeChecked(QIODevice &file, const QByteArray &bytes);

    ContainerMap m_containers;
    std::vector<WavePlacement> m_placements;
    QHash<Category, QStringList> m_psNameLists;
    QByteArray m_body;
    QByteArray m_fileHeader;
    QByteArray m_dataHeader1;
    std::vector<std::shared_ptr<DataAttributeHeader>> m_psHeaders;
    std::vector<WaveEntry> m_waves;
    std::vector<Category> m_categoryList;

private:
    // The number of the SPLIT set's wave number.
    static constexpr unsigned int SplitWaveNumberId = 31;

    // The CRC-32 of the body's first m_bodyCrcLength bytes, taken while they were fresh
    // in the cache.
    quint32 m_bodyCrc = 0;
    int m_bodyCrcLength = 0;
    std::function<bool()> m_cancelled;

    void checkInputs() const;
    void setPsBinary();
    void setWaveDataBinary();
    void setWaveDataHeaders();
    void setWaveDataHeader(const WavePlacement &placement, const ContainerPtr &waveParameters);
    void setDataAttributeHeader(const Category &category);
    void setFileHeader();
    void setDataHeader1();
    void init_variables();
    void output_file_header(QIODevice &file);
    void output_data_header1(QIODevice &file);
    void output_data_attr_headers(QIODevice &file);
    void output_wave_data_headers(QIODevice &file);
    void output_bin_data(QIODevice &file);
    void prepareBinary(ContainerPtr &container);
    void resetNameLists();
};

} // namespace nuv::velk::data
