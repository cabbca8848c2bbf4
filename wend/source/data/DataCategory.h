/*
 * Describes the kinds of user data as a class tree, so that other code can handle files, areas and
 * transfers without knowing the kind. DataCategory sets the questions and gives defaults for a
 * kind with one block and one numbering; ToneDataCategory adds the second, TONE numbering, and
 * SettingDataCategoryBase gathers what SPEC and DSP have in common. The objects hold no data of an
 * item: they give names, flags, area numbers and new file objects. Callers get them from the
 * accessor functions at the end or from DataCategory::fromPsId().
 */
#pragma once

#include "AbstractFile.h"
#include "CommandResults.h"
#include "PsTypes.h"

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>

namespace nuv::lodge::file {
// A forward declaration is enough, since this header uses ZarnFile only by reference.
class ZarnFile;
}

namespace nuv::lodge::data {

namespace PS = nuv::lodge::sysex::PS;

// One kind of user data that the keyboard keeps in numbered user areas. Each kind is
// one immutable singleton; kinds are compared by pointer.
class DataCategory : public QObject
{
    Q_OBJECT

public:
    // Tone kinds are in the first group, PATCH and ARPEGGIO in the second, and phrases, songs and
    // settings in the last.
    enum SendingOrderGroup { ToneGroup = 0, PerformanceGroup = 1, OtherGroup = 2 };

    // By default a list with extension() as its single entry; fileNameFilters() is built from this
    // list, so an extension added here also appears in the filters.
    virtual QStringList extensions() const;
    virtual QString extension() const = 0;
    virtual QIcon icon() const = 0;
    // The default ignores the index. A subclass that overrides only icon() hides this overload, so
    // icon(0) can be called through a DataCategory pointer but not directly through a
    // SongDataCategory pointer.
    virtual QIcon icon(int extensionIndex) const;
    virtual QIcon iconSmall() const = 0;
    virtual QString displayName() const = 0;
    // Written to package lists and compared when they are read back, so changing a name makes the
    // lines already saved for that kind unreadable. It must be unique among the kinds and free of
    // colons, which separate the fields of a line.
    virtual QString keyName() const = 0;
    // The kind's own category; a new kind also needs a case in fromPsId() to be found by it.
    virtual PS::Category psCategory() const = 0;
    // The categories whose bodies make up one item, in sending order.
    virtual QList<int> psCategoryList() const;
    // Index in psCategoryList() of the keyboard-side numbering.
    virtual int baseAreaIndex() const;
    // Index in psCategoryList() of the numbering the user sees.
    virtual int uiAreaIndex() const;
    // Same as getUserAreaCorresponding() with the index set to the keyboard-side numbering.
    virtual QList<int> getBaseUserAreaCorresponding(int area) const;
    // For an area in the numbering of entry index, the area of every entry.
    virtual QList<int> getUserAreaCorresponding(int index, int area) const;
    // The category whose numbering the areas belong to: TONE for the tone kinds, otherwise the
    // same as psCategory().
    virtual PS::Category areaPsCategory() const;
    virtual bool usesCategoryMemory() const = 0;
    // Makes a new, initialised file at each call; the category keeps no reference to it.
    virtual file::AbstractFilePtr createFile() const = 0;
    // Goes together with usesCategoryMemory(): the kinds that return false there return -1 here,
    // which is no category.
    virtual int memoryPsCategory() const = 0;
    virtual bool isDeletable() const = 0;
    virtual bool isNamelessData() const = 0;
    virtual bool hasAreaSizeLimit() const = 0;
    // False unless overridden; among the kinds below only phrases return true.
    virtual bool hasPackageSizeLimit() const { return false; }
    // Empty for the setting kinds, so callers must be ready for a kind without a list.
    virtual QString presetNameListFileName() const = 0;
    // Copied into every record that makeBulkDumpDataList() builds; the kinds below all keep the
    // default.
    virtual PS::MemType memType() const { return PS::User; }
    virtual bool hasAreaNumber() const { return true; }
    virtual bool usesUserDataCompare() const { return true; }
    virtual SendingOrderGroup sendingOrderGroup() const = 0;
    virtual QString emptyDataResourcePath(int area) const;

    // The data category of a parameter-set category; a TONE area is counted from the
    // first user tone area of the current model. Null when there is none.
    static const DataCategory *fromPsId(PS::Category category, int area);

    // One wildcard pattern for each extension, such as *.ZPF.
    QStringList fileNameFilters() const;
    // The raw bytes of the template at emptyDataResourcePath(), empty if it cannot be opened.
    QByteArray emptyData(int area) const;
    // Converts between the numbering the user sees and the keyboard-side one. For kinds with a
    // single numbering, both methods return the area unchanged.
    int uiUserAreaToBaseArea(int area) const;
    int baseUserAreaToUiArea(int area) const;

    // The file's bodies in this category's sending order; bodies of no entry are left out.
    QList<QByteArray> zarnFileToBulkDumpOrderBinaries(const file::ZarnFile &file) const;
    // The last record is the main block of a send.
    QList<comm::BulkDumpData> makeBulkDumpDataList(const QList<QByteArray> &bodies, int area) const;
    // Does both steps above in one: orders the file's bodies, then gives each its category and
    // area. The area is in the UI numbering.
    QList<comm::BulkDumpData> zarnFileToBulkDumpDataList(const file::ZarnFile &file,
                                                         int area) const;

protected:
    explicit DataCategory(QObject *parent);
};

// Common part of the kinds that are stored in tone areas. The difficulty is that an item can have
// two area numbers, one in the kind's own numbering and one in the TONE numbering shared with the
// other tone kinds. The index passed to the area methods tells which of the two a number belongs
// to, so areas should be converted before they are compared across kinds.
class ToneDataCategory : public DataCategory
{
    Q_OBJECT

public:
    // Empty by default, and none of the tone kinds below replaces it.
    virtual QString toneFamilyLabel() const { return QString(); }
    // Preset entries that the editors' tone lists show before the user areas.
    virtual int uiPresetDataCount() const = 0;

    // The kind's own category, then TONE. Position gives meaning here: it is the index for the
    // area methods and the order of the bodies in a send.
    QList<int> psCategoryList() const override;
    // The last entry, which is index 1 for the default list.
    int baseAreaIndex() const override;
    // The last entry but one, which is index 0 for the default list.
    int uiAreaIndex() const override;
    QList<int> getBaseUserAreaCorresponding(int area) const override;
    // Made pure again on purpose of the numbering: the inherited version returns the area itself,
    // which does not hold where two numberings differ, so each tone kind has to supply its
    // mapping.
    QList<int> getUserAreaCorresponding(int index, int area) const override = 0;
    PS::Category areaPsCategory() const override { return PS::TONE; }
    bool usesCategoryMemory() const override { return false; }
    int memoryPsCategory() const override { return -1; }
    bool isDeletable() const override { return true; }
    bool isNamelessData() const override { return false; }
    bool hasAreaSizeLimit() const override { return false; }
    SendingOrderGroup sendingOrderGroup() const override { return ToneGroup; }

    // True if the category belongs to a tone kind, false also for a category without a kind.
    static bool isFamily(PS::Category category);
    // Byte size of one item, from the current model's empty template at the first call.
    int userDataTotalSize() const;

protected:
    using DataCategory::DataCategory;
    // The corresponding areas for an entry index given as 0 (own numbering) or 1 (TONE).
    QList<int> correspondingAreas(int index, int area, int toneArea, int ownArea) const;
};

// An item is a LAYERTONE body followed by a TONE body. The two numberings lie a fixed distance
// apart, so UI area 10 is TONE area 460.
class LayerToneDataCategory : public ToneDataCategory
{
    Q_OBJECT

public:
    // Public because the singleton helper calls it. Other code should use the accessor function: a
    // second instance would compare as a different kind.
    explicit LayerToneDataCategory(QObject *parent);

    QString extension() const override { return QStringLiteral(".ZLT"); }
    QIcon icon() const override { return QIcon(QStringLiteral(":/images/layertone24.png")); }
    QIcon iconSmall() const override { return QIcon(QStringLiteral(":/images/layertone16.png")); }
    QString displayName() const override { return QStringLiteral("Hex Layer Tone"); }
    QString keyName() const override { return QStringLiteral("LAYERTONE"); }
    PS::Category psCategory() const override { return PS::LAYERTONE; }
    QList<int> getUserAreaCorresponding(int index, int area) const override;
    file::AbstractFilePtr createFile() const override;
    QString presetNameListFileName() const override
    {
        return QStringLiteral("PresetLayerNameList.txt");
    }
    int uiPresetDataCount() const override { return 100; }

    // The distance of the hex layer user areas in the TONE numbering; fixed for the kind.
    static constexpr int ToneAreaOffset = 450;
};

class MelodyDataCategory : public ToneDataCategory
{
    Q_OBJECT

public:
    explicit MelodyDataCategory(QObject *parent);

    QString extension() const override { return QStringLiteral(".ZTN"); }
    QIcon icon() const override { return QIcon(QStringLiteral(":/images/tone24.png")); }
    QIcon iconSmall() const override { return QIcon(QStringLiteral(":/images/tone16.png")); }
    QString displayName() const override { return QStringLiteral("Melody Tone"); }
    QString keyName() const override { return QStringLiteral("MELODY"); }
    PS::Category psCategory() const override { return PS::MELODY; }
    QList<int> psCategoryList() const override { return {PS::TONE}; }
    // Needed because of the one-entry list above: the inherited size minus two would give -1.
    int uiAreaIndex() const override { return 0; }
    QList<int> getUserAreaCorresponding(int index, int area) const override;
    file::AbstractFilePtr createFile() const override;
    QString presetNameListFileName() const override
    {
        return QStringLiteral("PresetMelodyNameList.txt");
    }
    // Unlike the base version this passes the area on to the model, which chooses the path.
    QString emptyDataResourcePath(int area) const override;
    int uiPresetDataCount() const override { return 443; }
};

// Built like the hex layer kind, with a DRUM and a TONE body, but the distance between the
// numberings comes from the current model instead of a constant.
class DrumDataCategory : public ToneDataCategory
{
    Q_OBJECT

public:
    explicit DrumDataCategory(QObject *parent);

    QString extension() const override { return QStringLiteral(".ZDR"); }
    QIcon icon() const override { return QIcon(QStringLiteral(":/images/drum24.png")); }
    QIcon iconSmall() const override { return QIcon(QStringLiteral(":/images/drum16.png")); }
    QString displayName() const override { return QStringLiteral("Drum Tone"); }
    QString keyName() const override { return QStringLiteral("DRUM"); }
    PS::Category psCategory() const override { return PS::DRUM; }
    QList<int> getUserAreaCorresponding(int index, int area) const override;
    file::AbstractFilePtr createFile() const override;
    QString presetNameListFileName() const override
    {
        return QStringLiteral("PresetDrumNameList.txt");
    }
    int uiPresetDataCount() const override { return 39; }
};

// Has one block and one numbering, so the area methods of the base class apply. Both icons are
// chosen by the model code, so a keyboard must be set before they are asked for.
class PatchDataCategory : public DataCategory
{
    Q_OBJECT

public:
    explicit PatchDataCategory(QObject *parent);

    QString extension() const override { return QStringLiteral(".ZPF"); }
    QIcon icon() const override;
    QIcon iconSmall() const override;
    QString displayName() const override { return QStringLiteral("Stage Setting"); }
    QString keyName() const override { return QStringLiteral("PATCH"); }
    PS::Category psCategory() const override { return PS::PATCH; }
    bool usesCategoryMemory() const override { return false; }
    file::AbstractFilePtr createFile() const override;
    int memoryPsCategory() const override { return -1; }
    bool isDeletable() const override { return true; }
    bool isNamelessData() const override { return false; }
    bool hasAreaSizeLimit() const override { return false; }
    QString presetNameListFileName() const override
    {
        return QStringLiteral("PresetPatchNameList.txt");
    }
    SendingOrderGroup sendingOrderGroup() const override { return PerformanceGroup; }
};

// The one kind here that uses category memory and has size limits, both for an area and for a
// whole package. Code that handles those flags can be tried out only with phrases.
class PhraseDataCategory : public DataCategory
{
    Q_OBJECT

public:
    explicit PhraseDataCategory(QObject *parent);

    QStringList extensions() const override { return {extension()}; }
    QString extension() const override { return QStringLiteral(".ZPH"); }
    QIcon icon() const override { return QIcon(QStringLiteral(":/images/phrase24.png")); }
    // Index 0 gives the phrase icon and every other index a MIDI icon from the desktop theme.
    QIcon icon(int extensionIndex) const override;
    QIcon iconSmall() const override { return QIcon(QStringLiteral(":/images/phrase16.png")); }
    QString displayName() const override { return QStringLiteral("Phrase"); }
    QString keyName() const override { return QStringLiteral("PHRASE"); }
    PS::Category psCategory() const override { return PS::PHRASEDIR; }
    bool usesCategoryMemory() const override { return true; }
    file::AbstractFilePtr createFile() const override;
    int memoryPsCategory() const override { return 44; }
    bool isDeletable() const override { return true; }
    bool isNamelessData() const override { return false; }
    bool hasAreaSizeLimit() const override { return true; }
    bool hasPackageSizeLimit() const override { return true; }
    QString presetNameListFileName() const override
    {
        return QStringLiteral("PresetPhraseNameList.txt");
    }
    SendingOrderGroup sendingOrderGroup() const override { return OtherGroup; }
};

// Keeps all numbering defaults: one SONGDIR body for each item, with the same area number for the
// user and the keyboard.
class SongDataCategory : public DataCategory
{
    Q_OBJECT

public:
    explicit SongDataCategory(QObject *parent);

    QString extension() const override { return QStringLiteral(".ZSQ"); }
    QIcon icon() const override { return QIcon(QStringLiteral(":/images/song24.png")); }
    QIcon iconSmall() const override { return QIcon(QStringLiteral(":/images/song16.png")); }
    QString displayName() const override { return QStringLiteral("Song Sequencer"); }
    QString keyName() const override { return QStringLiteral("SONG"); }
    PS::Category psCategory() const override { return PS::SONGDIR; }
    bool usesCategoryMemory() const override { return false; }
    file::AbstractFilePtr createFile() const override;
    int memoryPsCategory() const override { return -1; }
    bool isDeletable() const override { return true; }
    bool isNamelessData() const override { return false; }
    bool hasAreaSizeLimit() const override { return false; }
    QString presetNameListFileName() const override
    {
        return QStringLiteral("PresetSongNameList.txt");
    }
    SendingOrderGroup sendingOrderGroup() const override { return OtherGroup; }
};

// Numbered like songs, but placed in the same sending group as PATCH.
class ArpeggioDataCategory : public DataCategory
{
    Q_OBJECT

public:
    explicit ArpeggioDataCategory(QObject *parent);

    QString extension() const override { return QStringLiteral(".ZAR"); }
    QIcon icon() const override { return QIcon(QStringLiteral(":/images/arpeggiator24.png")); }
    QIcon iconSmall() const override { return QIcon(QStringLiteral(":/images/arpeggiator16.png")); }
    QString displayName() const override { return QStringLiteral("Arpeggio"); }
    QString keyName() const override { return QStringLiteral("ARPEGGIO"); }
    PS::Category psCategory() const override { return PS::ARPEGGIODIR; }
    bool usesCategoryMemory() const override { return false; }
    file::AbstractFilePtr createFile() const override;
    int memoryPsCategory() const override { return -1; }
    bool isDeletable() const override { return true; }
    bool isNamelessData() const override { return false; }
    bool hasAreaSizeLimit() const override { return false; }
    QString presetNameListFileName() const override
    {
        return QStringLiteral("PresetArpeggioNameList.txt");
    }
    SendingOrderGroup sendingOrderGroup() const override { return PerformanceGroup; }
};

// The keyboard's setting data travels as two kinds, SPEC and DSP, sharing one file.
class SettingDataCategoryBase : public DataCategory
{
    Q_OBJECT

public:
    // Shared by both setting kinds, so the extension alone cannot tell SPEC from DSP; keyName()
    // and psCategory() do.
    QString extension() const override { return QStringLiteral(".ZST"); }
    QIcon icon() const override { return QIcon(QStringLiteral(":/images/setting24.png")); }
    QIcon iconSmall() const override { return QIcon(QStringLiteral(":/images/setting16.png")); }
    QString displayName() const override { return QStringLiteral("Setting"); }
    bool usesCategoryMemory() const override { return false; }
    file::AbstractFilePtr createFile() const override;
    int memoryPsCategory() const override { return -1; }
    bool isDeletable() const override { return false; }
    // Items have no name of their own, which fits the empty preset list name below.
    bool isNamelessData() const override { return true; }
    bool hasAreaSizeLimit() const override { return false; }
    QString presetNameListFileName() const override { return QString(); }
    SendingOrderGroup sendingOrderGroup() const override { return OtherGroup; }

protected:
    using DataCategory::DataCategory;
};

// Adds only the two identifiers that the base leaves open; everything else is common to both
// setting kinds.
class SpecDataCategory : public SettingDataCategoryBase
{
    Q_OBJECT

public:
    explicit SpecDataCategory(QObject *parent);

    QString keyName() const override { return QStringLiteral("SPEC"); }
    PS::Category psCategory() const override { return PS::SPEC; }
};

// Differs from SPEC in its key and category, so its lines in a package begin with DSP.
class DspDataCategory : public SettingDataCategoryBase
{
    Q_OBJECT

public:
    explicit DspDataCategory(QObject *parent);

    QString keyName() const override { return QStringLiteral("DSP"); }
    PS::Category psCategory() const override { return PS::DSP; }
};

using DataCategoryList = QList<const DataCategory *>;

// Each accessor returns the same pointer for as long as the application object lives. That object
// must exist before the first call, since it becomes the owner.
const LayerToneDataCategory *layerToneDataCategory();
const MelodyDataCategory *melodyDataCategory();
const DrumDataCategory *drumDataCategory();
const PatchDataCategory *patchDataCategory();
const PhraseDataCategory *phraseDataCategory();
const SongDataCategory *songDataCategory();
const ArpeggioDataCategory *arpeggioDataCategory();
const SpecDataCategory *specDataCategory();
const DspDataCategory *dspDataCategory();

} // namespace nuv::lodge::data

// Lets the pointer be stored in a QVariant. The macro has to stand at global scope, outside the
// namespaces.
Q_DECLARE_METATYPE(const nuv::lodge::data::DataCategory *)
