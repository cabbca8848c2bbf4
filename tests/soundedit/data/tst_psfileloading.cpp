/*
 * Tests how the UserWaveToneGenerator classes follow names from a timbre to its split or
 * instrument sets and on to its waves. initTestCase() fills a temporary directory with name lists,
 * saved sets and one sample file, and points the shared settings at it. The loading tests build an
 * unnamed timbre in memory, call loadSplitLayer() and check which containers were appended and
 * which waves were noted. The last tests cover static helpers for category numbers, the model id
 * and the byte order of samples.
 */
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Settings.h"
#include "UserWaveToneGenerators.h"

#include <QBuffer>
#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;
using ContainerList = UserWaveToneGenerator::ContainerList;
using ContainerPtr = UserWaveToneGenerator::ContainerPtr;

namespace {

// Makes the inherited m_waves public through a using-declaration, so that a test can look at the
// waves collected by loadSplitLayer().
template<class Base>
class Open : public Base
{
public:
    using Base::m_waves;
};

} // namespace

class TstPsFileLoading : public QObject
{
    Q_OBJECT
    Settings m_settings{QString(), false};
    QTemporaryDir m_dir;

    // Writes one name per line and enters the path in the settings under the key for this category
    // and kind. A second call replaces the list. A QVERIFY failing here returns from this function
    // only, not from its caller.
    void writeList(PS::Category category, Settings::PsDataType::E kind, const QStringList &names)
    {
        const QString path = m_dir.filePath(Settings::generatePsDataKey(category, kind) + ".lst");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(names.join('\n').toUtf8() + '\n');
        m_settings.m_values[Settings::generatePsDataKey(category, kind)] = path;
    }

    using Values = QList<std::tuple<unsigned int, PsDataContainer::Block, QString>>;
    // Saves a set as a file to be found by its name. The settings must be current and hold the
    // directories before the first call. The false keeps the stores from being sent.
    void writeSet(PS::Category category, const QString &name, const Values &values)
    {
        PsDataContainer c(category);
        c.unlock();
        for (const auto &v : values)
            c.setData(std::get<2>(v), std::get<0>(v), std::get<1>(v), 0, false);
        c.save(UserWaveToneGenerator::getPsFileFullPath(category, name));
    }

    void writeData(const QString &fileName, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QStringList namesOf(const ContainerList &list)
    {
        QStringList out;
        for (const auto &c : list)
            out << QStringLiteral("%1:%2").arg(int(c->category())).arg(c->psName());
        return out;
    }

    ContainerPtr timbre(PS::Category category, const Values &values)
    {
        ContainerPtr c(new PsDataContainer(category));
        c->unlock();
        for (const auto &v : values)
            c->setData(std::get<2>(v), std::get<0>(v), std::get<1>(v), 0, false);
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::s_current = &m_settings;
        PsItemStringTable::s_instance.initialize();
        for (PS::Category c : {PS::MELODY, PS::DRUM, PS::LAYERTONE, PS::SPLIT, PS::INST,
                               PS::WAVEPARAM})
            m_settings.m_values[Settings::generatePsDataKey(c, Settings::PsDataType::Directory)]
                    = m_dir.path();
        writeList(PS::SPLIT, Settings::PsDataType::UserList, {"sA", "sB"});
        writeList(PS::SPLIT, Settings::PsDataType::PresetList, {"pS"});
        writeList(PS::INST, Settings::PsDataType::UserList, {"iA"});
        writeList(PS::WAVEPARAM, Settings::PsDataType::UserList, {"w1", "w2", "w3"});
        writeList(PS::WAVEPARAM, Settings::PsDataType::PresetList, {"pw"});
        writeList(PS::WAVEPARAM, Settings::PsDataType::DwlList, {"dw"});
        // Parameter 31 of a split names a wave. sA names w1 twice, and wX, which is on no list.
        writeSet(PS::SPLIT, "sA", {{31, {0}, "w1"}, {31, {1}, "w1"}, {31, {2}, "wX"}});
        writeSet(PS::SPLIT, "sB", {{31, {0}, "w3"}});
        writeSet(PS::INST, "iA", {{1, {}, "w2"}});
        writeSet(PS::WAVEPARAM, "w1", {{4, {}, "PCM"}});
        writeSet(PS::WAVEPARAM, "w2", {{4, {}, "EDPCM Lossless"}});
        writeSet(PS::WAVEPARAM, "w3", {{4, {}, "Store"}});
        writeData("w1.wavedata", QByteArray(5, 'x'));
    }
    // The settings object is a member of this test, so the shared pointer must not outlive it.
    void cleanupTestCase() { Settings::s_current = nullptr; }

    void melody()
    {
        Open<UserWaveZtnGenerator> g;
        ContainerList list{timbre(PS::MELODY, {{4, {0}, "sA"}, {4, {1}, "sA"}, {4, {2}, "zz"}})};
        unsigned long index = 0;
        g.loadSplitLayer(list, index, PS::User);
        // sA is named twice but loaded once, and zz is on no list and is skipped. sA in turn
        // brings in w1, again once, and wX is dropped.
        QCOMPARE(namesOf(list), (QStringList{"5:", "12:sA", "14:w1"}));
        QCOMPARE(list[2]->getData(4, {}, 0), QStringLiteral("PCM"));
        QCOMPARE(g.usedNames(PS::SPLIT), QStringList{"sA"});
        // The size of 22 is 16 plus 6 sample bytes; w3 below has no sample file and gets 16.
        QCOMPARE(g.m_waves.size(), std::size_t(1));
        // The table announces what the body will hold: 5 bytes become 6.
        QCOMPARE(g.m_waves[0].header->size, 22u);
        QCOMPARE(g.m_waves[0].header->category, 15u);
        QCOMPARE(g.m_waves[0].waveFormat, QStringLiteral("PCM"));
        QCOMPARE(g.m_waves[0].placement.getWaveFilePath(), m_dir.filePath("w1.wavedata"));

        // A second call loads only what it adds.
        ContainerList second{timbre(PS::MELODY, {{4, {0}, "sA"}, {4, {1}, "sB"}})};
        g.loadSplitLayer(second, index, PS::User);
        // sA came with the first call, so only sB and its w3 are appended here, while m_waves
        // grows to 2.
        QCOMPARE(namesOf(second), (QStringList{"5:", "12:sB", "14:w3"}));
        QCOMPARE(g.m_waves.size(), std::size_t(2));
        QCOMPARE(g.m_waves[1].header->size, 16u);

        g.setPsList(PS::MELODY, PS::User);
        const auto &split = PS::PsUtility::categoryInfo(PS::SPLIT);
        const auto &wave = PS::PsUtility::categoryInfo(PS::WAVEPARAM);
        QCOMPARE(PsItemStringTable::s_instance.getList({PS::MELODY, 4}),
                 (QStringList{"sA", "sB", "pS"}));
        // Of the user waves only those in use are listed. w2 is missing, so w3 takes the serial wu
        // + 1 although it stands third in the user list. The preset and Dwl names follow, used or
        // not.
        QCOMPARE(PsItemStringTable::s_instance.getList({PS::SPLIT, 31}),
                 (QStringList{"w1", "w3", "pw", "dw"}));
        const unsigned su = unsigned(split.firstSerial[PS::User]);
        QCOMPARE(PsItemStringTable::s_instance.getPsValueList({PS::MELODY, 4}),
                 (QList<unsigned>{su, su + 1, unsigned(split.firstSerial[PS::Preset])}));
        const unsigned wu = unsigned(wave.firstSerial[PS::User]);
        QCOMPARE(PsItemStringTable::s_instance.getPsValueList({PS::SPLIT, 31}),
                 (QList<unsigned>{wu, wu + 1, unsigned(wave.firstSerial[PS::Preset]),
                                  unsigned(wave.firstSerial[PS::Dwl])}));
    }

    void hexLayerOffOscillator()
    {
        Open<UserWaveZltGenerator> g;
        ContainerList list{timbre(PS::LAYERTONE, {{0, {0}, "1"}, {1, {0}, "sA"},
                                                  {0, {1}, "0"}, {1, {1}, "sB"}})};
        unsigned long index = 0;
        g.loadSplitLayer(list, index, PS::User);
        // Parameter 0 is "0" for block 1, so its sB is not followed, although it is listed and has
        // a file.
        QCOMPARE(namesOf(list), (QStringList{"9:", "12:sA", "14:w1"}));
    }

    void drum()
    {
        Open<UserWaveZdrGenerator> g;
        ContainerList list{timbre(PS::DRUM, {{29, {3, 1}, "iA"}})};
        unsigned long index = 0;
        g.loadSplitLayer(list, index, PS::User);
        QCOMPARE(namesOf(list), (QStringList{"6:", "13:iA", "14:w2"}));
        // "EDPCM" is tested before "Lossless".
        QCOMPARE(g.m_waves.at(0).placement.getWaveFilePath(), m_dir.filePath("w2_e.wavedata"));
        // w2_e.wavedata was never written: a missing sample file gives size 16 rather than an
        // exception.
        QCOMPARE(g.m_waves.at(0).header->size, 16u);
    }

    void missingFileThrows()
    {
        // "gone" is on the list but has no set file, so it is looked up and then fails on reading,
        // whereas an unlisted name is skipped.
        writeList(PS::SPLIT, Settings::PsDataType::UserList, {"sA", "sB", "gone"});
        Open<UserWaveZtnGenerator> g;
        ContainerList list{timbre(PS::MELODY, {{4, {0}, "gone"}})};
        unsigned long index = 0;
        bool thrown = false;
        try {
            g.loadSplitLayer(list, index, PS::User);
        } catch (QFileDevice::FileError e) {
            thrown = e == QFileDevice::ReadError;
        }
        // Restored before the QVERIFY, which returns on failure and would leave "gone" listed for
        // the tests that follow.
        writeList(PS::SPLIT, Settings::PsDataType::UserList, {"sA", "sB"});
        QVERIFY(thrown);
        // The container for "gone" was appended before the exception and stays in the list.
        QCOMPARE(list.size(), std::size_t(2));
    }

    void emptyUsedLoadsNothing()
    {
        Open<UserWaveZtnGenerator> g;
        ContainerList list{timbre(PS::SPLIT, {})};
        g.loadPsData(list, 0, PS::User, {});
        QCOMPARE(list[0]->psName(), QString());
    }

    void categories_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned>("category");
        QTest::newRow("Melody") << "Melody" << 5u;
        QTest::newRow("Drum") << "Drum" << 6u;
        QTest::newRow("Piano") << "Piano" << 4u;
        QTest::newRow("WYMelody") << "WYMelody" << 8u;
        QTest::newRow("WYPiano") << "WYPiano" << 7u;
        QTest::newRow("LayerTone") << "LayerTone" << 9u;
        QTest::newRow("Versatile") << "Versatile" << 10u;
        QTest::newRow("Organ") << "Organ" << 0u;
        // Matching heeds upper and lower case; a text that fits no category gives 0, as "Organ"
        // does.
        QTest::newRow("lower case") << "melody" << 0u;
    }
    void categories()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, category);
        QCOMPARE(UserWaveToneGenerator::str2category(text), category);
    }

    void modelId()
    {
        ContainerPtr c(new PsDataContainer(PS::TONE));
        c->unlock();
        c->setData(5u, 1, {}, 0, false);
        QCOMPARE(UserWaveToneGenerator::getModelID(c), QByteArray("K48"));
        // The same container again: the answer follows the present value of parameter 1.
        c->setData(2u, 1, {}, 0, false);
        QCOMPARE(UserWaveToneGenerator::getModelID(c), QByteArray("K26"));
    }

    void swap_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // EDPCM is more than a byte swap, which would give 02 01 FF FE. The explicit lengths are
        // needed because a 00 byte would otherwise end the literal.
        QTest::newRow("EDPCM") << "EDPCM" << QByteArray("\x01\x02\xFE\xFF", 4)
                               << QByteArray("\x00\x03\xFF\xFE", 4);
        QTest::newRow("PCM") << "PCM" << QByteArray("\x01\x02\x03\x04", 4)
                             << QByteArray("\x02\x01\x04\x03", 4);
        QTest::newRow("other") << "Store" << QByteArray("\x01\x02", 2) << QByteArray("\x01\x02", 2);
        // The fifth byte has no partner. Its 05 is not kept and the last pair comes out as 00 00,
        // so 5 bytes become 6, and swappedSize() has to say the same.
        QTest::newRow("odd") << "PCM" << QByteArray("\x01\x02\x03\x04\x05", 5)
                             << QByteArray("\x02\x01\x04\x03\x00\x00", 6);
    }
    void swap()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QDataStream stream(in);
        QByteArray samples;
        UserWaveToneGenerator::swapWaveData(stream, samples, format);
        QCOMPARE(samples, out);
        QCOMPARE(UserWaveToneGenerator::swappedSize(in.size()), qint64(out.size()));
    }
};

BRIMLET_TEST_MAIN(TstPsFileLoading)
#include "tst_psfileloading.moc"
