/*
 * Declares what the program can ask of a keyboard model. KeyboardInfo does the lookups over the
 * category rows and leaves the model's own facts to virtual methods; Qorv517Info answers those and
 * fills the rows, and the variants override just the answers that differ. Callers get a shared
 * model from a name and revision, or use the current one in sm_nowKeyboard. A new pure virtual
 * needs an answer in Qorv517Info, after which the variants inherit it.
 */
#pragma once

#include "PsTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

namespace nuv::lodge::data {

namespace PS = nuv::lodge::sysex::PS;

class DataCategory;

// One row of a model's area table.
struct KeyboardDataCategoryInfo
{
    const DataCategory *category = nullptr;
    // The areas run from this number to areaMinNum + areaCount - 1.
    int areaMinNum = 0;
    // Zero in the default row that getDci returns for an unknown category.
    int areaCount = 0;
    int reservedNumber = 0;
    // Starts as the version given to the model's constructor; setDataVersion can change it later.
    int dataVersion = 0;
};

class KeyboardDataCategoryInfoList : public QList<KeyboardDataCategoryInfo>
{
public:
    // Rows grouped by sending order group (tone, performance, other), list order kept
    // inside a group.
    QList<KeyboardDataCategoryInfo> getSendingOrderGroupSorted() const;
};

// One keyboard model at one range of firmware revisions.
class KeyboardInfo : public QObject
{
    Q_OBJECT

public:
    // The current model; set by the main window, changed only when a newly connected
    // keyboard names a known model.
    static KeyboardInfo *sm_nowKeyboard;

    static QList<KeyboardInfo *> keyboardInfoList();
    // Returns null when no model has this name with the revision in its range.
    static KeyboardInfo *fromNameAndRevision(const QString &name, unsigned revision);
    static KeyboardInfo *fromName(const QString &name);

    virtual QString areaNumberToUiString(PS::Category category, PS::MemType memType,
                                         int area) const = 0;
    virtual int drumUserAreaOffsetForTone() const = 0;
    virtual int melodyUserAreaToToneUserArea(int area) const = 0;
    virtual int toneUserAreaToMelodyUserArea(int area) const = 0;
    virtual QString melodyEmptyDataResourcePath(int area) const = 0;
    virtual QString panelStyleSheet(const QString &selector) const = 0;
    virtual bool reservedFlagA() const = 0;
    virtual bool reservedFlagB() const = 0;
    virtual bool reservedFlagC() const = 0;
    // Override this together with drumBlockMemoryAddress(): a model that returns true here must
    // also give the address, whose default is 0.
    virtual bool writesDrumBlockToMemory() const = 0;
    virtual unsigned drumBlockMemoryAddress() const { return 0; }
    virtual bool guardsApoModeOnBulkStart() const = 0;
    virtual bool skipsZoneWriteOnReload() const = 0;
    // Goes with reservedMemoryAddress() in the same way.
    virtual bool writesReservedToMemory() const = 0;
    virtual unsigned reservedMemoryAddress() const { return 0; }
    virtual bool hasOscillatorRangeParts() const = 0;
    virtual bool hasSpecExtraPart() const = 0;
    virtual bool reservedFeatureFlag() const = 0;
    virtual bool hasExtendedEqFrequencies() const = 0;
    virtual bool hasSystemEffectSelector() const = 0;
    virtual bool hasPedalExtraPart() const = 0;
    virtual bool hasExtendedAssignTargets() const = 0;
    virtual bool hasSpecSecondExtraPart() const = 0;
    virtual bool hasEditFlags() const = 0;
    virtual bool hasAdditionalMidiRxFlag() const = 0;
    // First and last revision, both inclusive. Models that share a name need ranges that don't
    // overlap, since the search stops at the first match.
    virtual QPair<unsigned, unsigned> revisionRange() const = 0;
    // May end in spaces, so trim it before comparing.
    virtual QString modelName() const = 0;
    // Names the resource folder of the preset lists and the tone area table, and is the key under
    // which ToneAreaConverter keeps that table. Models with the same code share these data.
    virtual QString modelCode() const = 0;
    // The sizes must not add up to zero if there are any, because the progress values are divided
    // by their sum.
    virtual QList<int> allDataBlockSizes() const = 0;
    virtual int phrasePackageSizeLimit() const;
    virtual int phraseAreaSizeLimit() const = 0;
    virtual QString windowIconPath() const = 0;
    virtual QString keyboardImagePath() const = 0;
    virtual QString bigKeyboardImagePath() const = 0;
    // Separate from modelCode() so that a model can have its own empty data and still share the
    // other resources.
    virtual QString emptyDataDirectory() const { return modelCode(); }

    // Returns a copy, so changing it does not reach the table; use setDataVersion for that.
    KeyboardDataCategoryInfo getDci(const DataCategory *category) const;
    int getAreaCount(const DataCategory *category) const;
    int getAreaMinNum(const DataCategory *category) const;
    // Gives -1 for a category that has no row.
    int getAreaMaxNum(const DataCategory *category) const;
    int getDataVersion(const DataCategory *category) const;
    int getDataVersion(PS::Category category) const;
    void setDataVersion(const DataCategory *category, unsigned version);
    QList<QPair<QString, int>> getCategoryNameAndAreaNumList() const;
    QStringList getPresetDataList(const DataCategory *category) const;
    int areaSizeLimit(const DataCategory *category) const;
    // Gives -1 when no limit applies, as areaSizeLimit does.
    int entireDataSizeForPackage(const DataCategory *category) const;
    QList<int> allDataLcdProgresses() const;
    QStringList lcdResourcePathList(bool save) const;
    QList<QByteArray> lcdResouceList(bool save) const;

    // Gives -1 when the category or the area has no tone number.
    int timbreAreaToToneArea(PS::Category category, int area) const;
    // Gives PS::SYSTEM for a tone number without a mapping, where toneAreaToTimbreArea gives 0.
    PS::Category toneAreaToTimbreCategory(int toneArea) const;
    int toneAreaToTimbreArea(int toneArea) const;
    int correspondingArea(const DataCategory *category, int area, PS::Category areaCategory) const;
    void convertToUiCategory(PS::Category category, int area, PS::Category *outCategory,
                             int *outArea) const;

    // The reference is to the live table: it shows later version changes and lasts as long as the
    // model.
    const KeyboardDataCategoryInfoList &dataCategoryInfoList() const { return m_categoryInfos; }

protected:
    // Leaves the table empty; the derived constructor has to add the rows.
    explicit KeyboardInfo(QObject *parent);

    KeyboardDataCategoryInfoList m_categoryInfos;
};

// The base model; the three variants differ in feature flags, revisions and names.
class Qorv517Info : public KeyboardInfo
{
    Q_OBJECT

public:
    // The variants pass their data version through here; those that pass none get 3.
    explicit Qorv517Info(QObject *parent, int dataVersion = 3);

    QString areaNumberToUiString(PS::Category category, PS::MemType memType,
                                 int area) const override;
    int drumUserAreaOffsetForTone() const override { return 420; }
    int melodyUserAreaToToneUserArea(int area) const override;
    int toneUserAreaToMelodyUserArea(int area) const override;
    QString melodyEmptyDataResourcePath(int area) const override;
    QString panelStyleSheet(const QString &selector) const override;
    bool reservedFlagA() const override { return false; }
    bool reservedFlagB() const override { return false; }
    bool reservedFlagC() const override { return false; }
    bool writesDrumBlockToMemory() const override { return false; }
    bool guardsApoModeOnBulkStart() const override { return true; }
    bool skipsZoneWriteOnReload() const override { return false; }
    bool writesReservedToMemory() const override { return false; }
    bool hasOscillatorRangeParts() const override { return true; }
    bool hasSpecExtraPart() const override { return true; }
    bool reservedFeatureFlag() const override { return true; }
    bool hasExtendedEqFrequencies() const override { return true; }
    bool hasSystemEffectSelector() const override { return true; }
    bool hasPedalExtraPart() const override { return true; }
    bool hasExtendedAssignTargets() const override { return true; }
    bool hasSpecSecondExtraPart() const override { return true; }
    bool hasEditFlags() const override { return false; }
    bool hasAdditionalMidiRxFlag() const override { return false; }
    // Starts at 1, so revision 0 under this name finds no model.
    QPair<unsigned, unsigned> revisionRange() const override { return {1u, 35516u}; }
    // The trailing spaces are part of the returned text; fromNameAndRevision trims them away.
    QString modelName() const override { return QStringLiteral("QJ-7T   "); }
    QString modelCode() const override { return QStringLiteral("517"); }
    QList<int> allDataBlockSizes() const override;
    int phraseAreaSizeLimit() const override { return 8226; }
    QString windowIconPath() const override
    {
        return QStringLiteral(":/images/windowicon_47x.png");
    }
    QString keyboardImagePath() const override
    {
        return QStringLiteral(":/images/keyboard_517.png");
    }
    QString bigKeyboardImagePath() const override
    {
        return QStringLiteral(":/images/kbdbig_517.png");
    }
};

// Covers revisions 35517 to 35519, between the base model and v0110. It turns off several features
// that the base model has, and is the one model here that writes to memory addresses.
class Qorv517v0100Info : public Qorv517Info
{
    Q_OBJECT

public:
    explicit Qorv517v0100Info(QObject *parent);

    bool writesDrumBlockToMemory() const override { return true; }
    unsigned drumBlockMemoryAddress() const override { return 0x27DC79E0u; }
    bool writesReservedToMemory() const override { return true; }
    unsigned reservedMemoryAddress() const override { return 0x27DC7AECu; }
    bool hasOscillatorRangeParts() const override { return false; }
    bool hasSpecExtraPart() const override { return false; }
    bool reservedFeatureFlag() const override { return false; }
    bool hasExtendedEqFrequencies() const override { return false; }
    bool hasSystemEffectSelector() const override { return false; }
    bool hasPedalExtraPart() const override { return false; }
    bool hasExtendedAssignTargets() const override { return false; }
    bool hasSpecSecondExtraPart() const override { return false; }
    QPair<unsigned, unsigned> revisionRange() const override { return {35517u, 35519u}; }
};

// Covers revision 35520 and up. The range is open to the largest 32-bit value, so later revisions
// are also taken as this model.
class Qorv517v0110Info : public Qorv517Info
{
    Q_OBJECT

public:
    explicit Qorv517v0110Info(QObject *parent);

    bool guardsApoModeOnBulkStart() const override { return false; }
    bool skipsZoneWriteOnReload() const override { return true; }
    bool hasEditFlags() const override { return true; }
    bool hasAdditionalMidiRxFlag() const override { return true; }
    QPair<unsigned, unsigned> revisionRange() const override { return {35520u, 0xFFFFFFFFu}; }
    // The model code stays "517", so the preset lists and the tone area table are still those of
    // the base model.
    QString emptyDataDirectory() const override { return QStringLiteral("517v0110"); }
};

// Differs from the base model in name and revisions only; the code "517", the images and the
// limits are inherited.
class Qorv477Info : public Qorv517Info
{
    Q_OBJECT

public:
    explicit Qorv477Info(QObject *parent);

    // Must include 1, the revision that fromName looks up.
    QPair<unsigned, unsigned> revisionRange() const override { return {0u, 1u}; }
    QString modelName() const override { return QStringLiteral("QJ-418M"); }
};

// Each function returns the same object on every call. The application owns it, so callers must
// not delete it.
Qorv517Info *qorv517Info();
Qorv517v0100Info *qorv517v0100Info();
Qorv517v0110Info *qorv517v0110Info();
Qorv477Info *qorv477Info();

} // namespace nuv::lodge::data
