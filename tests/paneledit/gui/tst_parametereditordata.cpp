/*
 * Exercises ParameterEditorData without real editor pages: where tones lie inside a stage setting
 * image, how tone keys map to stage setting keys, how file bodies reach containers, and how older
 * data is converted. Small pages and an in-memory file defined here supply the input, while
 * PsDataContainer holds values by key and PsAllParameterHandler turns them into binary images and
 * back. Qt Test calls initTestCase first, which links one keyboard simulator shared by the test
 * slots. Two conversion tests compare its count of received messages before and after a call to
 * show that nothing was sent. Containers that take a binary image are unlocked first.
 */
#include "DataCategory.h"
#include "EditorWidgetBase.h"
#include "KeyboardSimulator.h"
#include "ParameterEditorData.h"
#include "ParameterEditorFixtures.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"
#include "SysExMessage.h"
#include "VelkSession.h"
#include "ZarnFile.h"

#include <QtTest>

#include <memory>
#include "TestMain.h"

using nuv::lodge::file::ZarnFile;
using nuv::lodge::file::ZarnFileBody;
using nuv::rula::gui::ParameterEditorData;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::gui::EditorWidgetBase;
namespace PS = nuv::lodge::sysex::PS;
using nuv::test::fillDefaults;
using Block = QVector<unsigned short>;

// Qt stores test table cells as QVariant, so the category enum has to be declared as a metatype
// before addColumn and QFETCH can use it. The declaration must stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(PS::Category)

namespace {

// A page cut down to a category and a container of the same category, which the base class
// receives through setPsData. Tests fill and read the container directly through container(),
// while ParameterEditorData is given only the page.
class StandInPage : public EditorWidgetBase
{
public:
    explicit StandInPage(PS::Category category)
        : m_category(category)
        , m_container(new PsDataContainer(category, this))
    {
        // The container reaches the base class already unlocked, the same state the tests give a
        // bare container before loading an image into it.
        m_container->unlock();
        setPsData(m_container);
    }
    PS::Category category() const override { return m_category; }
    PsDataContainer *container() const { return m_container; }

private:
    PS::Category m_category;
    PsDataContainer *m_container;
};

// Sets just the category and the data. Leaving out the second argument gives a body with an empty
// byte array.
ZarnFileBody body(PS::Category category, const QByteArray &data = {})
{
    ZarnFileBody b;
    b.category = category;
    b.data = data;
    return b;
}

} // namespace

class TstParameterEditorData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs the slots in the order they are declared. A slot whose name ends in _data is
    // not a test itself but fills the table for the slot of the same name, which then runs once
    // per row.
    void tonePositions_data();
    void tonePositions();
    void positionsAreCached();
    void cuts();
    void keyRewriting_data();
    void keyRewriting();
    void tonesCopiedIntoStageSetting();
    void stageSettingRoundTripsEveryTone_data();
    void stageSettingRoundTripsEveryTone();

    void loadedFiles();
    void laterBodyWins();
    void fileValuesBecomeInitialData();
    void bodyMatching_data();
    void bodyMatching();

    void layerToneConversion();
    void convertedLayerToneStaysPut();
    void stageSettingConversion();
    void otherPagesNotConverted();

private:
    int ipsCount() const;
    // Created in initTestCase and released in cleanupTestCase, so its message count grows across
    // tests. Compare counts taken within one test, never absolute numbers.
    std::unique_ptr<KeyboardSimulator> m_keyboard;
};

void TstParameterEditorData::initTestCase()
{
    m_keyboard = std::make_unique<KeyboardSimulator>();
    // A failed check here makes Qt Test skip the test slots, so none of them runs without the
    // connection.
    QVERIFY(nuv::test::connectVelk(*m_keyboard));
}

void TstParameterEditorData::cleanupTestCase()
{
    m_keyboard.reset();
}

// Lets pending traffic settle before reading the count. Without that step a message still on its
// way would be missed, and a before and after comparison could pass although something had been
// sent.
int TstParameterEditorData::ipsCount() const
{
    nuv::test::settleVelk();
    return m_keyboard->receivedCount(nuv::lodge::sysex::IPS);
}

// ---- stage-setting tone data ------------------------------------------------------

void TstParameterEditorData::tonePositions_data()
{
    QTest::addColumn<PS::Category>("category");
    QTest::addColumn<unsigned int>("number");
    QTest::addColumn<int>("position");
    // Tones lie 412 bytes apart, so tone 3 starts at 1940 + 3 * 412 = 3176. Layer tones follow at
    // 3588 with a step of 536, and the drum set comes after them at 4660.
    QTest::newRow("tone 0") << PS::TONE << 0u << 1940;
    QTest::newRow("tone 1") << PS::TONE << 1u << 2352;
    QTest::newRow("tone 2") << PS::TONE << 2u << 2764;
    QTest::newRow("tone 3") << PS::TONE << 3u << 3176;
    // A number past the last slot yields -1. There are four tone slots and two layer slots, so
    // tone 4 and layer 2 are the first to fail.
    QTest::newRow("tone 4") << PS::TONE << 4u << -1;
    QTest::newRow("layer 0") << PS::LAYERTONE << 0u << 3588;
    QTest::newRow("layer 1") << PS::LAYERTONE << 1u << 4124;
    QTest::newRow("layer 2") << PS::LAYERTONE << 2u << -1;
    QTest::newRow("drum 0") << PS::DRUM << 0u << 4660;
    // The number is ignored for drums, because a stage setting holds a single drum set: 0 and 77
    // give the same position.
    QTest::newRow("drum 77") << PS::DRUM << 77u << 4660;
    QTest::newRow("patch") << PS::PATCH << 0u << -1;
    QTest::newRow("dsp") << PS::DSP << 1u << -1;
}

void TstParameterEditorData::tonePositions()
{
    QFETCH(PS::Category, category);
    QFETCH(unsigned int, number);
    QFETCH(int, position);
    QCOMPARE(ParameterEditorData::toneTopBytePosOfPatch(category, number), position);
    // The repeated call checks that a remembered answer equals the first one, including the -1 of
    // a failed lookup.
    QCOMPARE(ParameterEditorData::toneTopBytePosOfPatch(category, number), position);
}

void TstParameterEditorData::positionsAreCached()
{
    const int before = ParameterEditorData::placementTableReads();
    ParameterEditorData::toneTopBytePosOfPatch(PS::TONE, 3);
    ParameterEditorData::toneTopBytePosOfPatch(PS::TONE, 3);
    ParameterEditorData::toneTopBytePosOfPatch(PS::TONE, 4);
    ParameterEditorData::toneTopBytePosOfPatch(PS::TONE, 4);
    const int afterTone = ParameterEditorData::placementTableReads();
    // At most two reads, one for tone 3 and one for tone 4. The limit is not an exact count
    // because tonePositions may already have asked for both in the same process, in which case no
    // read happens at all.
    QVERIFY(afterTone - before <= 2);
    ParameterEditorData::toneTopBytePosOfPatch(PS::TONE, 3);
    ParameterEditorData::toneTopBytePosOfPatch(PS::TONE, 4);
    // SYSTEM has no place in a stage setting and must be turned down without touching the table,
    // so the count stays the same even on its first request.
    ParameterEditorData::toneTopBytePosOfPatch(PS::SYSTEM, 0);
    ParameterEditorData::toneTopBytePosOfPatch(PS::SYSTEM, 0);
    QCOMPARE(ParameterEditorData::placementTableReads(), afterTone);
    // No other test asks for layer 7, so this must cost exactly one read. Using that number in an
    // earlier test would break the exact comparison below.
    ParameterEditorData::toneTopBytePosOfPatch(PS::LAYERTONE, 7);
    QCOMPARE(ParameterEditorData::placementTableReads(), afterTone + 1);
}

void TstParameterEditorData::cuts()
{
    const int size = int(nuv::velk::data::PsStructSizeHandler::get(PS::PATCH));
    // The drum position must lie inside the image. Otherwise the empty drum cut further down could
    // not be put down to the shortened copy.
    QVERIFY(size > 4660);
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7);

    // The bytes repeat only after 256 places, since 7 and 256 share no factor, so a cut shifted by
    // a few bytes would not match. The cut is 416 bytes long although tones start 412 apart, which
    // means it runs four bytes past the start of tone 1. Its length can therefore not be worked
    // out from the positions.
    const QByteArray tone0 = ParameterEditorData::broachToneDataFromPatch(image, PS::TONE, 0);
    QCOMPARE(tone0.size(), 416);
    QCOMPARE(tone0, image.mid(1940, 416));
    QVERIFY(ParameterEditorData::broachToneDataFromPatch(image, PS::TONE, 4).isEmpty());
    QVERIFY(ParameterEditorData::broachToneDataFromPatch(image, PS::PATCH, 0).isEmpty());

    // A cut that runs over the end is shortened, not refused or padded: 2000 - 1940 leaves 60
    // bytes. The drum set would start at 4660, beyond the end, and gives an empty array.
    const QByteArray shortImage = image.left(2000);
    QCOMPARE(ParameterEditorData::broachToneDataFromPatch(shortImage, PS::TONE, 0),
             image.mid(1940, 60));
    QCOMPARE(ParameterEditorData::broachToneDataFromPatch(shortImage, PS::DRUM, 0), QByteArray());
}

void TstParameterEditorData::keyRewriting_data()
{
    QTest::addColumn<PS::Category>("category");
    QTest::addColumn<unsigned int>("part");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("patchKey");
    // The leading category in the key becomes PATCH and the part number goes in front of the block
    // index. An empty block gives "1|", while block 0 gives "1:0|".
    QTest::newRow("name, part 1") << PS::TONE << 1u << "|TONE_TONE_NAME|0"
                                  << "1|PATCH_TONE_NAME|0";
    QTest::newRow("name, part 2") << PS::TONE << 2u << "|TONE_TONE_NAME|0"
                                  << "2|PATCH_TONE_NAME|0";
    QTest::newRow("blocked, part 1")
            << PS::TONE << 1u << "0|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0"
            << "1:0|PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0";
    QTest::newRow("blocked, part 2")
            << PS::TONE << 2u << "3|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_LEVEL|0"
            << "2:3|PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_LEVEL|0";
    QTest::newRow("layer") << PS::LAYERTONE << 0u << "4|LAYERTONE_LAYERTONE_OSC_ONOFF|0"
                           << "0:4|PATCH_LAYERTONE_OSC_ONOFF|0";
    // Drum keys keep their block and get no part number, so 5 stays 5 for part 3. Two drum parts
    // therefore map to the same stage setting key.
    QTest::newRow("drum, any part")
            << PS::DRUM << 3u << "5|DRUM_DRUM_INSTRUMENTS_PITCH_PITCH_KEY_CENT|0"
            << "5|PATCH_DRUM_INSTRUMENTS_PITCH_PITCH_KEY_CENT|0";
    // An empty string is the answer for a category the stage setting does not carry.
    QTest::newRow("dsp not carried") << PS::DSP << 0u << "|DSP_DSP_TYPE|0" << QString();
}

void TstParameterEditorData::keyRewriting()
{
    QFETCH(PS::Category, category);
    QFETCH(unsigned int, part);
    QFETCH(QString, key);
    QFETCH(QString, patchKey);
    QCOMPARE(ParameterEditorData::toneKeyToPatchKey(key, category, part), patchKey);
}

void TstParameterEditorData::tonesCopiedIntoStageSetting()
{
    PsDataContainer tone0(PS::TONE), tone1(PS::TONE), drumA(PS::DRUM), drumB(PS::DRUM),
            dsp(PS::DSP);
    const QString envRate = QStringLiteral("0|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0");
    const QString drumKey = QStringLiteral("5|DRUM_DRUM_INSTRUMENTS_PITCH_PITCH_KEY_CENT|0");
    tone0.replaceValues({{envRate, QStringLiteral("12")}});
    tone1.replaceValues({{envRate, QStringLiteral("34")}});
    drumA.replaceValues({{drumKey, QStringLiteral("1")}});
    drumB.replaceValues({{drumKey, QStringLiteral("2")}});
    dsp.replaceValues({{QStringLiteral("|DSP_DSP_TYPE|0"), QStringLiteral("3")}});

    // The first entry belongs to no tone and must survive. The second already holds 99 at the key
    // that part 1 writes, so it shows that a tone's value replaces the old one.
    const QMap<QString, QString> patch{{QStringLiteral("|PATCH_MASTER_COARSE_TUNE|0"),
                                        QStringLiteral("64")},
                                       {QStringLiteral("1:0|PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_"
                                                       "PITCH_ENV_RATE|0"),
                                        QStringLiteral("99")}};
    // Four entries remain: the tuning, one rate for each of the two tones, and one drum value.
    // Both drum sets write the same key and the later one in the list wins, giving 2. The DSP
    // container adds nothing.
    const QMap<QString, QString> result = ParameterEditorData::patchValuesWithTones(
            patch, {{0, &tone0}, {0, &drumA}, {1, &tone1}, {1, &drumB}, {1, &dsp}});
    QCOMPARE(result.size(), 4);
    QCOMPARE(result.value("|PATCH_MASTER_COARSE_TUNE|0"), QString("64"));
    QCOMPARE(result.value("0:0|PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0"),
             QString("12"));
    QCOMPARE(result.value("1:0|PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0"),
             QString("34"));
    QCOMPARE(result.value("5|PATCH_DRUM_INSTRUMENTS_PITCH_PITCH_KEY_CENT|0"), QString("2"));
}

void TstParameterEditorData::stageSettingRoundTripsEveryTone_data()
{
    QTest::addColumn<PS::Category>("category");
    QTest::addColumn<unsigned int>("part");
    QTest::newRow("tone 0") << PS::TONE << 0u;
    QTest::newRow("layer 1") << PS::LAYERTONE << 1u;
    QTest::newRow("drum") << PS::DRUM << 2u;
}

// A tone stored in a stage setting image and taken out again keeps every value the stage
// setting carries; the bytes at the part's position alone would not.
void TstParameterEditorData::stageSettingRoundTripsEveryTone()
{
    QFETCH(PS::Category, category);
    QFETCH(unsigned int, part);

    PsDataContainer tone(category);
    fillDefaults(&tone);
    // Distinct small values, within every parameter's range.
    QMap<QString, QString> edited = tone.values();
    int n = 0;
    // Neighbouring keys get 1 and 2 in turn, so a value landing on the key next to its own shows
    // up in the comparison.
    for (auto it = edited.begin(); it != edited.end(); ++it, ++n)
        it.value() = tone.psValueToString(category, it.key(), 1u + unsigned(n % 2));
    // Keep only values the parameter can hold: store and read back through the image.
    PsDataContainer edit(category);
    edit.replaceValues(edited);
    PsDataContainer expected(category);
    expected.unlock();
    // The trip through the binary image leaves in expected what the format can really hold.
    // Comparing with the raw edited values would blame the stage setting for losses that the tone
    // format itself causes.
    PsAllParameterHandler::assignBinaryToPsData(&expected, PsAllParameterHandler::psDataToBinary(&edit));

    PsDataContainer patch(PS::PATCH);
    fillDefaults(&patch);
    patch.replaceValues(
            ParameterEditorData::patchValuesWithTones(patch.values(), {{part, &expected}}));
    const QByteArray image = PsAllParameterHandler::psDataToBinary(&patch);
    PsDataContainer loadedPatch(PS::PATCH);
    loadedPatch.unlock();
    PsAllParameterHandler::assignBinaryToPsData(&loadedPatch, image);

    PsDataContainer back(category);
    back.unlock();
    // The unedited tone serves as the base image: what the stage setting does not carry is taken
    // from it, and the rest comes from the loaded stage setting.
    PsAllParameterHandler::assignBinaryToPsData(
            &back, ParameterEditorData::toneImageFromPatch(&loadedPatch, &tone, part));

    int carried = 0;
    for (const QString &key : PsAllParameterHandler::makeAllKeyList(category)) {
        const QString patchKey = ParameterEditorData::toneKeyToPatchKey(key, category, part);
        // Keys without a counterpart in the stage setting must keep the value of the base tone,
        // not the edited one. The others must show the edited value.
        if (!loadedPatch.existData(patchKey)) {
            QCOMPARE(back.getDataAsPsValue(key), tone.getDataAsPsValue(key));
            continue;
        }
        ++carried;
        QCOMPARE(back.getDataAsPsValue(key), expected.getDataAsPsValue(key));
    }
    // Guards against an empty success: if no key were carried, the loop would only have compared
    // the base tone with itself.
    QVERIFY(carried > 0);
}

// ---- data files ----------------------------------------------------------------------

void TstParameterEditorData::loadedFiles()
{
    // Categories without a loadable file and bytes that are no file both give a null result, which
    // callers have to check for.
    QVERIFY(!ParameterEditorData::loadedZarnFile(PS::SYSTEM, QByteArray(64, '\0')));
    QVERIFY(!ParameterEditorData::loadedZarnFile(PS::NO_CATEGORY, QByteArray()));
    QVERIFY(!ParameterEditorData::loadedZarnFile(PS::PATCH, QByteArray("not a file")));

    PsDataContainer patch(PS::PATCH);
    fillDefaults(&patch);
    const auto *kind = nuv::lodge::data::DataCategory::fromPsId(PS::PATCH, 0);
    QVERIFY(kind);
    const auto file = qSharedPointerDynamicCast<ZarnFile>(kind->createFile());
    QVERIFY(file);
    // The file is initialized before its bodies are set, and save must report NoError before the
    // bytes are used as input for the loading checks.
    file->initialize();
    file->setDataList({body(PS::PATCH, PsAllParameterHandler::psDataToBinary(&patch))});
    QByteArray bytes;
    QCOMPARE(file->save(bytes), nuv::lodge::file::AbstractFile::Error::NoError);

    const auto loaded = ParameterEditorData::loadedZarnFile(PS::PATCH, bytes);
    QVERIFY(loaded);
    QCOMPARE(loaded->dataList().size(), 1);
    QCOMPARE(loaded->dataList().at(0).data, PsAllParameterHandler::psDataToBinary(&patch));

    QByteArray damaged = bytes;
    // XOR with a nonzero value is certain to change the last byte, whatever it was. One altered
    // byte or a missing second half must make loading fail as a whole instead of returning partial
    // data.
    damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x55);
    QVERIFY(!ParameterEditorData::loadedZarnFile(PS::PATCH, damaged));
    QVERIFY(!ParameterEditorData::loadedZarnFile(PS::PATCH, bytes.left(bytes.size() / 2)));
}

namespace {

// A file whose bodies are given as they are.
class BodiesFile : public ZarnFile
{
public:
    // The list is stored without checking or sorting, so a test can give repeated or mixed
    // categories. Loading and saving report success but leave the list alone, which makes this the
    // only way to change it.
    void setDataList(const QList<ZarnFileBody> &bodies) override { m_bodies = bodies; }
    QList<ZarnFileBody> dataList() const override { return m_bodies; }
    int headerFormatId() const override { return 1; }
    QString extension() const override { return QStringLiteral("ZTN"); }
    PS::Category versionPsCategory() const override { return PS::TONE; }
    int headerSize() const override { return 0; }
    Error::E load(const QByteArray &) override { return Error::NoError; }
    Error::E save(QByteArray &) const override { return Error::NoError; }

private:
    QList<ZarnFileBody> m_bodies;
};

// Builds a complete image from the category's defaults with one value replaced. The value is
// written as a plain decimal string, so the key must belong to a parameter that accepts this form.
QByteArray imageWith(PS::Category category, const QString &key, unsigned int value)
{
    PsDataContainer container(category);
    fillDefaults(&container);
    QMap<QString, QString> values = container.values();
    values.insert(key, QString::number(value));
    container.replaceValues(values);
    return PsAllParameterHandler::psDataToBinary(&container);
}

} // namespace

void TstParameterEditorData::laterBodyWins()
{
    const QString key = QStringLiteral("|PATCH_MASTER_COARSE_TUNE|0");
    BodiesFile file;
    // Both PATCH bodies are applied in file order, so 50 overwrites 40. The TONE body between them
    // is passed over because its category differs from the container's.
    file.setDataList({body(PS::PATCH, imageWith(PS::PATCH, key, 40)),
                      body(PS::TONE, imageWith(PS::TONE, "|TONE_TONE_NAME|0", 70)),
                      body(PS::PATCH, imageWith(PS::PATCH, key, 50))});
    PsDataContainer patch(PS::PATCH);
    patch.unlock();
    ParameterEditorData::assignZarnFileToPsData(&patch, &file);
    QCOMPARE(patch.getDataAsPsValue(key), 50u);

    PsDataContainer drum(PS::DRUM);
    drum.unlock();
    drum.replaceValues({{"0|DRUM_DRUM_INSTRUMENTS_ASSIGN_GROUP|0", "3"}});
    ParameterEditorData::assignZarnFileToPsData(&drum, &file);
    // The file has no drum body, so the container must keep its single value and gain no others.
    QCOMPARE(drum.values().size(), 1);
}

void TstParameterEditorData::fileValuesBecomeInitialData()
{
    const QString key = QStringLiteral("|PATCH_MASTER_COARSE_TUNE|0");
    StandInPage page(PS::PATCH);
    fillDefaults(page.container());
    BodiesFile file;
    file.setDataList({body(PS::PATCH, imageWith(PS::PATCH, key, 41))});

    ParameterEditorData::initializeByZarnFile(&page, &file);
    QCOMPARE(page.container()->getDataAsPsValue(key), 41u);
    page.container()->setData(3u, key);
    // Returning to 41 after the edit to 3 shows that the file values were stored as initial data
    // too, and not merely as current values.
    page.container()->clear(true);
    QCOMPARE(page.container()->getDataAsPsValue(key), 41u);

    // Without a file the container's own initial data stay the starting state.
    page.container()->setData(5u, key);
    // A null file is valid input: the page goes back to the initial data it already has, here the
    // 41 from the earlier file, and drops the edit to 5.
    ParameterEditorData::initializeByZarnFile(&page, nullptr);
    QCOMPARE(page.container()->getDataAsPsValue(key), 41u);
}

void TstParameterEditorData::bodyMatching_data()
{
    QTest::addColumn<QList<int>>("bodies");
    QTest::addColumn<QList<int>>("widgets");
    QTest::addColumn<QList<int>>("taken"); // widget index per matched body, body order
    QTest::newRow("tone and layer on three")
            << QList<int>{PS::TONE, PS::LAYERTONE} << QList<int>{PS::TONE, PS::LAYERTONE, PS::DSP}
            << QList<int>{0, 1};
    // Each widget is used once, by the first body that fits. The first TONE body takes widget 1,
    // DRUM takes widget 0, and the second TONE body is left with widget 2.
    QTest::newRow("two of one category")
            << QList<int>{PS::TONE, PS::DRUM, PS::TONE}
            << QList<int>{PS::DRUM, PS::TONE, PS::TONE} << QList<int>{1, 0, 2};
    // PATCH finds no widget, and the second TONE body finds the only TONE widget already taken.
    // Both are dropped without an error.
    QTest::newRow("unmatched skipped")
            << QList<int>{PS::PATCH, PS::TONE, PS::TONE} << QList<int>{PS::TONE}
            << QList<int>{0};
    // A SPEC widget stays unmatched even when the file holds a SPEC body, so the sole pair is TONE
    // with widget 1.
    QTest::newRow("SPEC widget takes none")
            << QList<int>{PS::SPEC, PS::TONE} << QList<int>{PS::SPEC, PS::TONE}
            << QList<int>{1};
}

void TstParameterEditorData::bodyMatching()
{
    QFETCH(QList<int>, bodies);
    QFETCH(QList<int>, widgets);
    QFETCH(QList<int>, taken);

    // The unique pointers own the pages and keep their addresses stable while the vector grows, so
    // the raw pointers in the list stay valid. The list is declared later and is thus destroyed
    // first.
    std::vector<std::unique_ptr<StandInPage>> pages;
    QList<EditorWidgetBase *> list;
    for (int c : widgets) {
        pages.push_back(std::make_unique<StandInPage>(PS::Category(c)));
        list.append(pages.back().get());
    }
    QList<ZarnFileBody> given;
    // Each body carries its own index as text, which lets the loop below recognise it after
    // matching.
    for (int i = 0; i < bodies.size(); ++i)
        given.append(body(PS::Category(bodies.at(i)), QByteArray::number(i)));

    const auto pairs = ParameterEditorData::matchBodies(given, list);
    QCOMPARE(pairs.size(), taken.size());
    int previousBody = -1;
    for (int i = 0; i < pairs.size(); ++i) {
        QCOMPARE(pairs.at(i).second, list.at(taken.at(i)));
        QCOMPARE(pairs.at(i).second->category(), pairs.at(i).first.category);
        const int bodyIndex = pairs.at(i).first.data.toInt();
        // A strictly rising index proves both that the pairs follow file order and that no body is
        // used twice.
        QVERIFY(bodyIndex > previousBody);
        previousBody = bodyIndex;
    }

    // Saving takes every widget, SPEC too, in page order.
    const auto saved = ParameterEditorData::bodiesOf(list);
    QCOMPARE(saved.size(), list.size());
    for (int i = 0; i < saved.size(); ++i)
        QCOMPARE(int(saved.at(i).category), widgets.at(i));
}

// ---- data versions -----------------------------------------------------------------------

void TstParameterEditorData::layerToneConversion()
{
    StandInPage tone(PS::TONE), layer(PS::LAYERTONE), dsp(PS::DSP);
    fillDefaults(tone.container());
    fillDefaults(layer.container());
    // The version that decides about converting a layer tone is stored in the tone page, so 0 is
    // set there and not in the layer container. The values are copied, edited and put back so that
    // the defaults stay.
    tone.container()->replaceValues([&] {
        auto v = tone.container()->values();
        v.insert("|TONE_TONE_ADDITIONAL_DATA_VERSION|0", "0");
        return v;
    }());
    const unsigned int sources[] = {27, 28, 35, 36};
    const unsigned int targets[] = {39, 40, 41, 42};
    auto values = layer.container()->values();
    // The sources get the distinct values 1 to 24 over six blocks of four. Block 2 with i = 1 gets
    // 2 * 4 + 1 + 1 = 10, so a mix-up of blocks or parameters would be noticed. The targets start
    // at 0, so a skipped copy shows as well.
    for (unsigned short b = 0; b < 6; ++b)
        for (int i = 0; i < 4; ++i) {
            values.insert(layer.container()->getKey(sources[i], {b}, 0),
                          QString::number(b * 4 + i + 1));
            values.insert(layer.container()->getKey(targets[i], {b}, 0), "0");
        }
    layer.container()->replaceValues(values);
    // The spy and the first message count come after the setup, so that only effects of the
    // conversion are counted.
    QSignalSpy changed(layer.container(),
                       SIGNAL(changed(nuv::velk::data::PsDataContainer *, QString)));
    const int ipsBefore = ipsCount();

    ParameterEditorData::convertByDataVersion(PS::LAYERTONE, {&tone, &layer, &dsp});

    QCOMPARE(ipsCount(), ipsBefore);
    for (unsigned short b = 0; b < 6; ++b)
        for (int i = 0; i < 4; ++i)
            QCOMPARE(layer.container()->getDataAsPsValue(targets[i], {b}, 0),
                     unsigned(b * 4 + i + 1));
    QCOMPARE(tone.container()->getDataAsPsValue(97, {}, 0), 1u);
    // One signal for each copied value, 6 * 4 = 24. Listeners are told of the change, yet nothing
    // goes to the keyboard and both send counters stay at 0.
    QCOMPARE(changed.count(), 24);
    QCOMPARE(tone.container()->m_sendCounter, 0);
    QCOMPARE(layer.container()->m_sendCounter, 0);

    // Once converted, a second run changes nothing.
    values = layer.container()->values();
    values.insert(layer.container()->getKey(27, {2}, 0), "77");
    layer.container()->replaceValues(values);
    ParameterEditorData::convertByDataVersion(PS::LAYERTONE, {&tone, &layer});
    // The tone's version is now 1, so the new source value 77 is not copied. The target keeps the
    // 9 from the first run, 2 * 4 + 0 + 1.
    QCOMPARE(layer.container()->getDataAsPsValue(39, {2}, 0), 9u);
}

void TstParameterEditorData::convertedLayerToneStaysPut()
{
    StandInPage tone(PS::TONE), layer(PS::LAYERTONE);
    fillDefaults(tone.container());
    fillDefaults(layer.container());
    auto t = tone.container()->values();
    // With version 1 the differing source 5 and target 2 must both remain, since copying again
    // would overwrite a target edited after the conversion.
    t.insert("|TONE_TONE_ADDITIONAL_DATA_VERSION|0", "1");
    tone.container()->replaceValues(t);
    auto l = layer.container()->values();
    l.insert(layer.container()->getKey(27, {0}, 0), "5");
    l.insert(layer.container()->getKey(39, {0}, 0), "2");
    layer.container()->replaceValues(l);
    const auto before = layer.container()->values();

    ParameterEditorData::convertByDataVersion(PS::LAYERTONE, {&tone, &layer});
    QCOMPARE(layer.container()->values(), before);

    // A page lacking its tone set is left alone too.
    auto t0 = tone.container()->values();
    t0.insert("|TONE_TONE_ADDITIONAL_DATA_VERSION|0", "0");
    tone.container()->replaceValues(t0);
    // The version is back at 0 but the tone page is not in the list, so here it is the absent page
    // that prevents the conversion.
    ParameterEditorData::convertByDataVersion(PS::LAYERTONE, {&layer});
    QCOMPARE(layer.container()->values(), before);
}

void TstParameterEditorData::stageSettingConversion()
{
    StandInPage patch(PS::PATCH);
    fillDefaults(patch.container());
    auto v = patch.container()->values();
    v.insert("|PATCH_ETC_ADDITIONAL_DAMPER_RESONANCE_NOISE_VOLUME|0", "3");
    v.insert("|PATCH_ETC_ADDITIONAL_DATA_VERSION|0", "0");
    patch.container()->replaceValues(v);
    const int ipsBefore = ipsCount();

    ParameterEditorData::convertByDataVersion(PS::PATCH, {&patch});
    QCOMPARE(ipsCount(), ipsBefore);
    // Converting version 0 data leaves parameter 600 at 8 and the version at 1, without any
    // message to the keyboard.
    QCOMPARE(patch.container()->getDataAsPsValue(600, {}, 0), 8u);
    QCOMPARE(patch.container()->getDataAsPsValue(601, {}, 0), 1u);
    QCOMPARE(patch.container()->m_sendCounter, 0);

    patch.container()->setData(3u, 600, {}, 0, false);
    ParameterEditorData::convertByDataVersion(PS::PATCH, {&patch});
    // Under version 1 a value of 3 is left as it is, so a low value chosen by the user later is
    // not raised again.
    QCOMPARE(patch.container()->getDataAsPsValue(600, {}, 0), 3u);
}

void TstParameterEditorData::otherPagesNotConverted()
{
    StandInPage tone(PS::TONE), layer(PS::LAYERTONE), patch(PS::PATCH);
    fillDefaults(tone.container());
    fillDefaults(layer.container());
    fillDefaults(patch.container());
    auto t = tone.container()->values();
    t.insert("|TONE_TONE_ADDITIONAL_DATA_VERSION|0", "0");
    tone.container()->replaceValues(t);
    auto p = patch.container()->values();
    p.insert("|PATCH_ETC_ADDITIONAL_DATA_VERSION|0", "0");
    patch.container()->replaceValues(p);
    const auto toneBefore = tone.container()->values();
    const auto patchBefore = patch.container()->values();

    // Both pages are at version 0 and so ready for conversion, but only the category passed as
    // first argument starts one. With these four categories the version fields must stay at 0 too.
    for (PS::Category category : {PS::TONE, PS::DRUM, PS::DSP, PS::SPEC})
        ParameterEditorData::convertByDataVersion(category, {&tone, &layer, &patch});
    QCOMPARE(tone.container()->values(), toneBefore);
    QCOMPARE(patch.container()->values(), patchBefore);
}

// The test class uses Q_OBJECT inside a source file, so the code generated by moc has to be
// included here, after the class definition.
BRIMLET_TEST_MAIN(TstParameterEditorData)
#include "tst_parametereditordata.moc"
