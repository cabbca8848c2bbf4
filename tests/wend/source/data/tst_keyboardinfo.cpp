/*
 * Checks the keyboard model descriptions and the data categories against fixed expected values, so
 * that a changed table or number range fails here. Models are found in a registry or by name and
 * revision, and they supply versions, sizes, display texts and conversions between area
 * numberings. Categories map user areas to tone areas, load blank templates and split loaded files
 * into bulk dump records. Which template a category loads depends on the shared
 * KeyboardInfo::sm_nowKeyboard, so a test that needs another model assigns it before the call. The
 * last test works on real files in a temporary directory.
 */
#include "DataCategory.h"
#include "KeyboardAreaDataList.h"
#include "KeyboardInfo.h"
#include "ToneAreaConverter.h"
#include "ZarnFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::data;
using nuv::lodge::comm::BulkDumpData;
using nuv::lodge::file::ZarnFile;
namespace PS = nuv::lodge::sysex::PS;

// QTest::addColumn and QFETCH carry values in a QVariant, so both enums must be known to the
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PS::Category)
Q_DECLARE_METATYPE(PS::MemType)

namespace {

// Turns the "expected" column of modelSelection_data() into a pointer: -1 stands for "no model",
// other values are positions in the registry list. An index past the end also gives nullptr,
// because QList::value() falls back to a default value.
KeyboardInfo *model(int index)
{
    return index < 0 ? nullptr : KeyboardInfo::keyboardInfoList().value(index);
}

// Loads the blank template of the current keyboard for one area. A load error comes back as a null
// pointer, so callers check the result before they use it. Only for categories whose createFile()
// gives a ZarnFile.
QSharedPointer<ZarnFile> loadedTemplate(const DataCategory *category, int area)
{
    auto file = category->createFile().dynamicCast<ZarnFile>();
    if (file->load(category->emptyData(area)) != nuv::lodge::file::AbstractFile::Error::NoError)
        return {};
    return file;
}

// The categories that have a blank template to load. The spec category stays out because its
// emptyData() is empty.
QList<const DataCategory *> transferCategories()
{
    return {patchDataCategory(), melodyDataCategory(),   layerToneDataCategory(),
            drumDataCategory(),  arpeggioDataCategory(), phraseDataCategory(),
            songDataCategory()};
}

} // namespace

class TestKeyboardInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so a test may leave
    // another model current without harm to the next one.
    void init() { KeyboardInfo::sm_nowKeyboard = qorv517Info(); }

    void registry()
    {
        const QList<KeyboardInfo *> list = KeyboardInfo::keyboardInfoList();
        // The order is part of the check: modelSelection_data() names its expected models by
        // position, 0 to 3 in this list.
        QCOMPARE(list,
                 (QList<KeyboardInfo *> {qorv517Info(), qorv517v0100Info(), qorv517v0110Info(),
                                         qorv477Info()}));
        // All four models share the code "517", the 477 one too, so the code alone cannot tell
        // them apart. Conversions that take only the code therefore give the same result for each
        // of them.
        for (KeyboardInfo *m : list) {
            QCOMPARE(m->modelCode(), QStringLiteral("517"));
            QCOMPARE(m->phrasePackageSizeLimit(), 1044572);
        }
        // The stored name is padded with spaces to eight characters. Lookup still finds it from
        // "QJ-7T", with or without spaces around it.
        QCOMPARE(qorv517Info()->modelName(), QStringLiteral("QJ-7T   "));
        QVERIFY(qorv517v0100Info()->writesDrumBlockToMemory());
        QCOMPARE(qorv517v0100Info()->drumBlockMemoryAddress(), 668760544u);
        QVERIFY(!qorv517v0100Info()->hasExtendedAssignTargets());
        QVERIFY(qorv517v0110Info()->hasAdditionalMidiRxFlag());
        QVERIFY(!qorv517v0110Info()->guardsApoModeOnBulkStart());
        QCOMPARE(qorv517v0110Info()->emptyDataDirectory(), QStringLiteral("517v0110"));
    }

    // A name can belong to several models, and the revision then decides. For "QJ-7T", 1 to 35516
    // is the base model, 35517 to 35519 is v0100, and 35520 upwards is v0110. The rows sit on the
    // edges of these ranges, where an off-by-one would show.
    void modelSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("revision");
        QTest::addColumn<int>("expected");
        QTest::newRow("base, last revision") << "QJ-7T" << 35516u << 0;
        QTest::newRow("base, first revision") << "QJ-7T   " << 1u << 0;
        QTest::newRow("v0100 low") << "QJ-7T" << 35517u << 1;
        QTest::newRow("v0100 high") << "QJ-7T" << 35519u << 1;
        QTest::newRow("v0110 low") << " QJ-7T " << 35520u << 2;
        // The largest 32-bit unsigned value: the last range has no upper end, so later revisions
        // still find a model.
        QTest::newRow("v0110 high") << "QJ-7T" << 4294967295u << 2;
        // Revision 0 lies below the first range of "QJ-7T" and finds nothing, while "QJ-418M"
        // accepts 0 and refuses 2.
        QTest::newRow("revision 0") << "QJ-7T" << 0u << -1;
        QTest::newRow("477, revision 0") << "QJ-418M" << 0u << 3;
        QTest::newRow("477, revision 2") << "QJ-418M" << 2u << -1;
        // Names must match in case and in full: neither a lower-case name nor the shorter "QJ-7"
        // finds a model.
        QTest::newRow("lower case") << "qj-7t" << 1u << -1;
        QTest::newRow("unknown") << "QJ-7" << 1u << -1;
    }

    void modelSelection()
    {
        QFETCH(QString, name);
        QFETCH(uint, revision);
        QFETCH(int, expected);
        QCOMPARE(KeyboardInfo::fromNameAndRevision(name, revision), model(expected));
    }

    // Without a revision the lookup acts as if revision 1 were given. That is the base model for
    // "QJ-7T", and it also lies within what "QJ-418M" accepts.
    void fromNameTakesRevisionOne()
    {
        QCOMPARE(KeyboardInfo::fromName(QStringLiteral(" QJ-7T")), qorv517Info());
        QCOMPARE(KeyboardInfo::fromName(QStringLiteral("QJ-418M")), qorv477Info());
        QVERIFY(!KeyboardInfo::fromName(QStringLiteral("qj-7t")));
    }

    void areaTables()
    {
        for (KeyboardInfo *m : KeyboardInfo::keyboardInfoList()) {
            // The highest area number is the count minus one. A category without areas thus gives
            // -1, and the 1000 phrases give 999.
            QCOMPARE(m->getAreaCount(specDataCategory()), 0);
            QCOMPARE(m->getAreaMaxNum(specDataCategory()), -1);
            QCOMPARE(m->getAreaMaxNum(phraseDataCategory()), 999);
            QCOMPARE(m->getAreaCount(melodyDataCategory()), 180);
            // The same 100 separates user arpeggios from presets on screen: areaTexts_data()
            // expects user area 5 to show as "105".
            QCOMPARE(m->getDci(arpeggioDataCategory()).reservedNumber, 100);
            // A category number without a table entry gives version 0 instead of failing.
            QCOMPARE(m->getDataVersion(PS::Category(42)), 0);
            QCOMPARE(m->areaSizeLimit(phraseDataCategory()), 8226);
            // Equals phrasePackageSizeLimit() in registry(). Both size queries answer -1 for a
            // category that has no such value, so callers must test for it before comparing sizes.
            QCOMPARE(m->entireDataSizeForPackage(phraseDataCategory()), 1044572);
            QCOMPARE(m->areaSizeLimit(songDataCategory()), -1);
            QCOMPARE(m->entireDataSizeForPackage(melodyDataCategory()), -1);
        }
        // Versions differ between models, so a template that suits one model need not suit
        // another. templatesLoadOnEveryModel() compares the loaded files with these numbers.
        QCOMPARE(qorv517Info()->getDataVersion(melodyDataCategory()), 3);
        QCOMPARE(qorv517v0110Info()->getDataVersion(melodyDataCategory()), 4);
        QCOMPARE(qorv517Info()->getDataVersion(PS::TONE), 3);
        QCOMPARE(qorv517Info()->getCategoryNameAndAreaNumList().first(),
                 qMakePair(QStringLiteral("PATCH"), 100));

        // Sending order is not table order: PATCH heads the name list above but is sent fourth,
        // after the three tone categories.
        QStringList order;
        for (const KeyboardDataCategoryInfo &row :
             qorv517Info()->dataCategoryInfoList().getSendingOrderGroupSorted())
            order.append(row.category->keyName());
        QCOMPARE(order,
                 QStringList(
                         {"MELODY", "LAYERTONE", "DRUM", "PATCH", "ARPEGGIO", "PHRASE", "SONG"}));
    }

    // A tone text is type, U or P for user or preset, and a number counted within the type. The
    // number is therefore not the area: melody user area 12 shows as 77. Drum user area 3 shows as
    // 42, because 39 presets come first, and layer user area 49 as 149, after 100 presets.
    void areaTexts_data()
    {
        QTest::addColumn<PS::Category>("category");
        QTest::addColumn<PS::MemType>("memType");
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("text");
        QTest::newRow("melody user EPN") << PS::MELODY << PS::User << 12 << "EPN:U:77";
        QTest::newRow("melody preset VAR") << PS::MELODY << PS::Preset << 980 << "VAR:P:008";
        // An area that belongs to no type gets dashes and its own area number, so it can still be
        // told from its neighbours.
        QTest::newRow("melody user gap") << PS::MELODY << PS::User << 40 << "---:U:40";
        QTest::newRow("melody preset gap") << PS::MELODY << PS::Preset << 200 << "---:P:200";
        QTest::newRow("tone preset PNO") << PS::TONE << PS::Preset << 0 << "PNO:P:00";
        QTest::newRow("tone user VAR") << PS::TONE << PS::User << 619 << "VAR:U:168";
        QTest::newRow("tone user STR") << PS::TONE << PS::User << 160 << "STR:U:15";
        // Work memory is shown with U, like user memory.
        QTest::newRow("tone work") << PS::TONE << PS::Work << 5 << "---:U:05";
        QTest::newRow("drum user") << PS::DRUM << PS::User << 3 << "DRM:U:42";
        QTest::newRow("hex preset") << PS::LAYERTONE << PS::Preset << 5 << "HEX:P:05";
        QTest::newRow("hex user") << PS::LAYERTONE << PS::User << 49 << "HEX:U:149";
        // Patch areas are split into tens and ones: 99 becomes "9-9" and 7 becomes "0-7".
        QTest::newRow("patch") << PS::PATCH << PS::User << 99 << "9-9";
        QTest::newRow("patch low") << PS::PATCH << PS::User << 7 << "0-7";
        QTest::newRow("arpeggio user") << PS::ARPEGGIODIR << PS::User << 5 << "105";
        QTest::newRow("arpeggio preset") << PS::ARPEGGIODIR << PS::Preset << 5 << "005";
        // User phrases are padded to three digits, preset phrases are not.
        QTest::newRow("phrase user") << PS::PHRASEDIR << PS::User << 5 << "005";
        QTest::newRow("phrase preset") << PS::PHRASEDIR << PS::Preset << 5 << "5";
        QTest::newRow("song") << PS::SONGDIR << PS::User << 3 << "3";
    }

    void areaTexts()
    {
        QFETCH(PS::Category, category);
        QFETCH(PS::MemType, memType);
        QFETCH(int, area);
        QFETCH(QString, text);
        QCOMPARE(qorv517v0110Info()->areaNumberToUiString(category, memType, area), text);
    }

    // One tone number space holds melody, layer and drum areas in blocks. 680 to 779 are layers 0
    // to 99, 1111 to 1149 are drums 0 to 38, and from 1170 melody areas lie 59 lower, so 1170 is
    // 1111 and 1459 is 1400. Layers go on at 1460 with 100, drums at 1790 with 39.
    void toneToTimbre_data()
    {
        QTest::addColumn<int>("toneArea");
        QTest::addColumn<PS::Category>("category");
        QTest::addColumn<int>("timbreArea");
        QTest::newRow("0") << 0 << PS::MELODY << 0;
        QTest::newRow("1110") << 1110 << PS::MELODY << 1110;
        QTest::newRow("1111") << 1111 << PS::DRUM << 0;
        QTest::newRow("1149") << 1149 << PS::DRUM << 38;
        // A tone number between the blocks gives SYSTEM and area 0. As 0 is also a real area,
        // callers must look at the category first.
        QTest::newRow("1169 no pair") << 1169 << PS::SYSTEM << 0;
        QTest::newRow("1170") << 1170 << PS::MELODY << 1111;
        QTest::newRow("1459") << 1459 << PS::MELODY << 1400;
        QTest::newRow("1460") << 1460 << PS::LAYERTONE << 100;
        QTest::newRow("1790") << 1790 << PS::DRUM << 39;
        QTest::newRow("1819") << 1819 << PS::DRUM << 68;
        QTest::newRow("1820 no pair") << 1820 << PS::SYSTEM << 0;
        QTest::newRow("680") << 680 << PS::LAYERTONE << 0;
        QTest::newRow("779") << 779 << PS::LAYERTONE << 99;
    }

    void toneToTimbre()
    {
        QFETCH(int, toneArea);
        QFETCH(PS::Category, category);
        QFETCH(int, timbreArea);
        QCOMPARE(qorv517Info()->toneAreaToTimbreCategory(toneArea), category);
        QCOMPARE(qorv517Info()->toneAreaToTimbreArea(toneArea), timbreArea);
    }

    void timbreToTone()
    {
        const QString code = QStringLiteral("517");
        // The way back is not a strict inverse: melody 680 stays 680, although tone area 680 reads
        // as layer 0.
        QCOMPARE(ToneAreaConverter::timbreAreaToToneArea(code, PS::MELODY, 680), 680);
        QCOMPARE(ToneAreaConverter::timbreAreaToToneArea(code, PS::MELODY, 1111), 1170);
        QCOMPARE(ToneAreaConverter::timbreAreaToToneArea(code, PS::MELODY, 1730), 1789);
        // User drums start at 39 and tone area 1790, so drum 68 is 1790 + 29 = 1819.
        QCOMPARE(ToneAreaConverter::timbreAreaToToneArea(code, PS::DRUM, 68), 1819);
        QCOMPARE(ToneAreaConverter::timbreAreaToToneArea(code, PS::LAYERTONE, 199), 1559);
        QCOMPARE(ToneAreaConverter::toneAreaToTimbreCategory(QStringLiteral("999"), 0), PS::SYSTEM);
        // Asked for its own category, a drum area stays as it is. Asked for TONE, it moves into
        // the preset drum block: 1111 + 5 = 1116.
        QCOMPARE(qorv477Info()->correspondingArea(drumDataCategory(), 5, PS::DRUM), 5);
        for (KeyboardInfo *m : KeyboardInfo::keyboardInfoList())
            QCOMPARE(m->correspondingArea(drumDataCategory(), 5, PS::TONE), 1116);

        // The start values are no valid result, so the comparison shows that both output arguments
        // were written. TONE is resolved to the category behind it, while PATCH passes through
        // with its area unchanged.
        PS::Category category = PS::NO_CATEGORY;
        int area = -1;
        qorv517Info()->convertToUiCategory(PS::TONE, 1460, &category, &area);
        QCOMPARE(qMakePair(category, area), qMakePair(PS::LAYERTONE, 100));
        qorv517Info()->convertToUiCategory(PS::PATCH, 7, &category, &area);
        QCOMPARE(qMakePair(category, area), qMakePair(PS::PATCH, 7));
    }

    // Checks both sides of the type limits: piano ends at 9, strings end at 49 and guitar begins
    // at 50. Areas below 0 or above 129 have no type.
    void melodyTypes()
    {
        using M = MelodyUserAreaConverter;
        QCOMPARE(M::melodyType(9), M::Piano);
        QCOMPARE(M::melodyType(10), M::EPiano);
        QCOMPARE(M::melodyType(49), M::Strings);
        QCOMPARE(M::melodyType(50), M::Guitar);
        QCOMPARE(M::melodyType(129), M::Various);
        QCOMPARE(M::melodyType(130), M::NoMelodyType);
        QCOMPARE(M::melodyType(-1), M::NoMelodyType);
        QCOMPARE(M::melodyTypeToString(M::NoMelodyType), QStringLiteral("Unknown"));
        // A value outside the enum gives an empty string, unlike NoMelodyType, which has the text
        // "Unknown".
        QCOMPARE(M::melodyTypeToString(M::MelodyType(9)), QString());
        // The melody template is chosen by type, not by area: 15 lies in the EPiano range that
        // starts at 10.
        QCOMPARE(qorv517Info()->melodyEmptyDataResourcePath(15),
                 QStringLiteral(":/empty/517/Untitled_EPiano.ZTN"));
    }

    void categoryLookup()
    {
        QCOMPARE(DataCategory::fromPsId(PS::PATCH, 5), patchDataCategory());
        // For TONE the area decides which category is meant, since melody, layer and drum data all
        // carry that id.
        QCOMPARE(DataCategory::fromPsId(PS::TONE, 0), melodyDataCategory());
        QCOMPARE(DataCategory::fromPsId(PS::TONE, 620), drumDataCategory());
        QCOMPARE(DataCategory::fromPsId(PS::TONE, 290), layerToneDataCategory());
        QCOMPARE(DataCategory::fromPsId(PS::DSP, 0), dspDataCategory());
        // An id without a category gives nullptr, which callers must expect.
        QVERIFY(!DataCategory::fromPsId(PS::SETUP, 0));
        QVERIFY(ToneDataCategory::isFamily(PS::TONE));
        QVERIFY(!ToneDataCategory::isFamily(PS::PATCH));
        QCOMPARE(phraseDataCategory()->fileNameFilters(), QStringList {"*.ZPH"});
        // Looks the pointer type up by its registered name. An unregistered name would give the
        // unknown type id, so equality shows that the alias and the real type share one id.
        QCOMPARE(QMetaType::type("nuv::lodge::data::const_DataCategory*"),
                 qMetaTypeId<const DataCategory *>());
        QVERIFY(qobject_cast<const ToneDataCategory *>(drumDataCategory()));
        QVERIFY(!qobject_cast<const ToneDataCategory *>(specDataCategory()));
    }

    // A layer tone lives in two places, its own area and a tone area 450 higher. Either number
    // leads to the same pair: 470 and 20 both give {20, 470}. A negative index gives an empty
    // list. Drums do the same with 420, so 425 belongs to user area 5.
    void areaCorrespondence()
    {
        const DataCategory *layer = layerToneDataCategory();
        QCOMPARE(layer->getUserAreaCorresponding(2, 470), (QList<int> {20, 470}));
        QCOMPARE(layer->getUserAreaCorresponding(0, 20), (QList<int> {20, 470}));
        QVERIFY(layer->getUserAreaCorresponding(-1, 20).isEmpty());
        QCOMPARE(layer->uiUserAreaToBaseArea(0), 450);
        QCOMPARE(layer->baseUserAreaToUiArea(453), 3);
        QCOMPARE(drumDataCategory()->uiUserAreaToBaseArea(0), 420);
        QCOMPARE(drumDataCategory()->getBaseUserAreaCorresponding(425), (QList<int> {5, 425}));
        // Melody data has a single numbering, so base and user index are both 0 and areas pass
        // unchanged. Patches and songs behave alike.
        QCOMPARE(melodyDataCategory()->psCategoryList(), QList<int> {PS::TONE});
        QCOMPARE(melodyDataCategory()->baseAreaIndex(), 0);
        QCOMPARE(melodyDataCategory()->uiAreaIndex(), 0);
        QCOMPARE(melodyDataCategory()->uiUserAreaToBaseArea(17), 17);
        QCOMPARE(patchDataCategory()->getUserAreaCorresponding(3, 9), QList<int> {9});
        QCOMPARE(songDataCategory()->uiUserAreaToBaseArea(9), 9);
    }

    void templatesLoadOnEveryModel()
    {
        for (KeyboardInfo *m : KeyboardInfo::keyboardInfoList()) {
            // Must be set before the template is loaded, since the category takes its template
            // from the current keyboard.
            KeyboardInfo::sm_nowKeyboard = m;
            for (const DataCategory *category : transferCategories()) {
                // 129 is the last melody area that has a type and so a template. Area 130, checked
                // below, yields nothing.
                const int area = category == melodyDataCategory() ? 129 : 0;
                const auto file = loadedTemplate(category, area);
                QVERIFY2(file, qPrintable(category->emptyDataResourcePath(area)));
                QVERIFY(file->verifyData());
                QCOMPARE(file->fileVersion().toUInt(), uint(m->getDataVersion(category)));
            }
        }
        QVERIFY(specDataCategory()->emptyData(3).isEmpty());
        QVERIFY(melodyDataCategory()->emptyData(130).isEmpty());
    }

    // The sizes do not follow the current keyboard: the drum size is the same under both models.
    // The layer total of 948 is the sum of its two records in bulkDumpLists(), 536 + 412.
    void itemSizesStayWithFirstModel()
    {
        KeyboardInfo::sm_nowKeyboard = qorv517v0110Info();
        QCOMPARE(layerToneDataCategory()->userDataTotalSize(), 948);
        QCOMPARE(melodyDataCategory()->userDataTotalSize(), 412);
        QCOMPARE(drumDataCategory()->userDataTotalSize(), 7348);
        KeyboardInfo::sm_nowKeyboard = qorv517Info();
        QCOMPARE(drumDataCategory()->userDataTotalSize(), 7348);
    }

    void bulkDumpLists()
    {
        const auto layer = loadedTemplate(layerToneDataCategory(), 3);
        QVERIFY(layer);
        // One layer file becomes two records, the layer itself at area 3 and its tone at 450 + 3 =
        // 453.
        const QList<BulkDumpData> records
                = layerToneDataCategory()->zarnFileToBulkDumpDataList(*layer, 3);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].category, PS::LAYERTONE);
        QCOMPARE(records[0].memType, PS::User);
        QCOMPARE(records[0].number, 3u);
        QCOMPARE(records[0].data.size(), 536);
        QCOMPARE(records[1].category, PS::TONE);
        QCOMPARE(records[1].number, 453u);
        QCOMPARE(records[1].data.size(), 412);

        const auto drum = loadedTemplate(drumDataCategory(), 0);
        // The second argument sets the destination, not the area the template was loaded for:
        // loaded for 0, it is sent to 2, and the last record goes to 420 + 2 = 422.
        const QList<BulkDumpData> drums = drumDataCategory()->zarnFileToBulkDumpDataList(*drum, 2);
        QCOMPARE(drums.last().number, 422u);
        QCOMPARE(drums.first().category, PS::DRUM);

        const auto melody = loadedTemplate(melodyDataCategory(), 20);
        const QList<BulkDumpData> melodies
                = melodyDataCategory()->zarnFileToBulkDumpDataList(*melody, 20);
        QCOMPARE(melodies.size(), 1);
        QCOMPARE(melodies[0].category, PS::TONE);
        QCOMPARE(melodies[0].number, 20u);

        // The same file gives one record through the spec category and none through the DSP
        // category, so the category decides, not the content.
        auto setting = specDataCategory()->createFile().dynamicCast<ZarnFile>();
        setting->setBody("abc");
        QCOMPARE(specDataCategory()->zarnFileToBulkDumpDataList(*setting, 0).size(), 1);
        QVERIFY(dspDataCategory()->zarnFileToBulkDumpDataList(*setting, 0).isEmpty());
    }

    void presetNames()
    {
        QCOMPARE(qorv517Info()->getPresetDataList(melodyDataCategory()).size(), 680);
        QCOMPARE(qorv517Info()->getPresetDataList(layerToneDataCategory()).size(), 46);
        QCOMPARE(qorv517Info()->getPresetDataList(arpeggioDataCategory()).size(), 100);
        // Categories without preset names give an empty list, not placeholders.
        QVERIFY(qorv517Info()->getPresetDataList(drumDataCategory()).isEmpty());
        QVERIFY(qorv517Info()->getPresetDataList(patchDataCategory()).isEmpty());
        QVERIFY(qorv517Info()->getPresetDataList(specDataCategory()).isEmpty());
        // Names count from 1 while list positions count from 0, so the last of 680 entries is
        // "Preset 680".
        QCOMPARE(qorv517Info()->getPresetDataList(melodyDataCategory()).last(),
                 QStringLiteral("Preset 680"));
    }

    void displayImages()
    {
        QCOMPARE(qorv517Info()->allDataLcdProgresses(),
                 (QList<int> {0, 10, 20, 30, 40, 50, 60, 70}));
        // One image for each progress step, in the same order: index 1 belongs to 10. The flag
        // selects the save images instead of the load images.
        const QStringList paths = qorv517Info()->lcdResourcePathList(false);
        QCOMPARE(paths.size(), 8);
        QCOMPARE(paths.first(), QStringLiteral(":/lcd/all_load_0.lcd"));
        QCOMPARE(paths.last(), QStringLiteral(":/lcd/all_load_70.lcd"));
        QCOMPARE(qorv517Info()->lcdResourcePathList(true)[1],
                 QStringLiteral(":/lcd/all_save_10.lcd"));
        for (const QByteArray &image : qorv517Info()->lcdResouceList(true))
            QCOMPARE(image.size(), 385);
        // The given selector is put before each rule, the title rule included, so the style stays
        // with that widget type.
        QVERIFY(qorv517Info()->panelStyleSheet("QGroupBox").startsWith("QGroupBox {"));
        QVERIFY(qorv517Info()->panelStyleSheet("QGroupBox").contains("}QGroupBox::title {"));
    }

    void areaListFromLocalDirectory()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // reload() works relative to the current directory, so the test moves into a temporary one
        // and goes back at the end.
        QVERIFY(QDir::setCurrent(dir.path()));
        KeyboardAreaDataList list;
        list.reload(phraseDataCategory());
        QCOMPARE(list.size(), 1000);
        // The first reload() creates this folder. The files below are written into it, so that
        // call has to come first.
        QVERIFY(QFileInfo(dir.filePath("RemoteDir")).isDir());
        QVERIFY(std::none_of(list.begin(), list.end(), [](const auto &a) { return a.exists; }));

        // A file belongs to the area its base name gives, and the suffix must match in case:
        // "7.ztn" is passed over, "8.ZTN" fills area 8.
        QFile lower(dir.filePath("RemoteDir/7.ztn"));
        QVERIFY(lower.open(QIODevice::WriteOnly));
        lower.write("Lower\n");
        lower.close();
        QFile upper(dir.filePath("RemoteDir/8.ZTN"));
        QVERIFY(upper.open(QIODevice::WriteOnly));
        upper.write("My Tone\nrest");
        upper.close();
        list.reload(melodyDataCategory());
        QCOMPARE(list.size(), 180);
        QVERIFY(!list[7].exists);
        QVERIFY(list[8].exists);
        // The name is the first line of the file, while the size counts the whole file: 7 + 1 + 4
        // = 12 bytes.
        QCOMPARE(list[8].name, QStringLiteral("My Tone"));
        QCOMPARE(list[8].size, 12);

        // A reload replaces the old entries, so a category without areas leaves the list empty.
        list.reload(specDataCategory());
        QVERIFY(list.isEmpty());
        QDir::setCurrent(previous);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestKeyboardInfo)
#include "tst_keyboardinfo.moc"
