#include "CommonFormatFile.h"
#include "DataCategory.h"
#include "KeyboardInfo.h"
#include "LittleEndian.h"
#include "ZarnFile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::file;
using namespace nuv::lodge::data;
namespace PS = nuv::lodge::sysex::PS;

using Bodies = QList<ZarnFileBody>;
using CategoryGetter = const DataCategory *(*)();

Q_DECLARE_METATYPE(CategoryGetter)
Q_DECLARE_METATYPE(AbstractFile::Error::E)
Q_DECLARE_METATYPE(KeyboardInfo *)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QList<QPair<int, QByteArray>> flatten(const Bodies &bodies)
{
    QList<QPair<int, QByteArray>> list;
    for (const ZarnFileBody &body : bodies)
        list.append({int(body.category), body.data});
    return list;
}

QSharedPointer<ZarnFile> newFile(const DataCategory *category)
{
    return category->createFile().dynamicCast<ZarnFile>();
}

QByteArray layerImage(uint version, const QByteArray &entries, const QByteArray &data)
{
    ZarnLayerToneDataFile file;
    QByteArray image = file.makeCommonHeader(data);
    appendUnsigned(image, version);
    appendUnsigned(image, 2);
    image += entries + data;
    return image;
}

// Accepts fewer bytes than it is given.
class ShortWriteDevice : public QBuffer
{
protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        return QBuffer::writeData(data, qMax<qint64>(0, len - 1));
    }
};

// Ends before the size it announces, as a file cut while it is read.
class ShrinkingDevice : public QBuffer
{
public:
    qint64 size() const override { return QBuffer::size() + 3; }
};

class TestCommonFile : public CommonFormatFile
{
public:
    QString dataId() const override { return QStringLiteral("TEST"); }
    const DataCategory *dataCategory() const override { return melodyDataCategory(); }
    void setModelName(const QString &name) { m_modelName = name; }
};

} // namespace

class TestZarnFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { KeyboardInfo::sm_nowKeyboard = qorv517Info(); }

    void melodyFileBytes()
    {
        auto file = newFile(melodyDataCategory());
        file->setBody(hex("01020304"));
        QByteArray image;
        QCOMPARE(file->save(image), AbstractFile::Error::NoError);
        QCOMPARE(image,
                 hex("005A544E46000000 00000000 CDFB3CB6 03000000 03000000 04000000 "
                     "01020304"));
        QCOMPARE(file->headerSize(), 28);
    }

    void layerToneFileBytes()
    {
        auto file = newFile(layerToneDataCategory());
        file->setDataList({{PS::LAYERTONE, hex("CC")}, {PS::TONE, hex("AABB")}});
        QByteArray image;
        file->save(image);
        const QByteArray expected = hex("005A4C5446000000 01000000 4CF84DBE 03000000 02000000 "
                                        "03000000 02000000 09000000 01000000 AABBCC");
        QCOMPARE(image, expected);
        QCOMPARE(file->headerSize(), 48);
    }

    void swappedBodiesLoadInFileOrder()
    {
        const QByteArray image
                = layerImage(3, hex("09000000 01000000 03000000 02000000"), hex("CCAABB"));
        auto file = newFile(layerToneDataCategory());
        QCOMPARE(file->load(image), AbstractFile::Error::NoError);
        const Bodies bodies = file->dataList();
        QCOMPARE(flatten(bodies),
                 (QList<QPair<int, QByteArray>> {{PS::LAYERTONE, hex("CC")},
                                                 {PS::TONE, hex("AABB")}}));
        file->setDataList(bodies);
        QByteArray saved;
        file->save(saved);
        QCOMPARE(saved.right(3), hex("AABBCC"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<CategoryGetter>("category");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QList<int>>("categories");
        const auto row = [](const char *name, CategoryGetter getter, const char *type,
                            QList<int> categories) {
            QTest::newRow(name) << getter << QString::fromLatin1(type) << categories;
        };
        row("hex layer", [] { return static_cast<const DataCategory *>(layerToneDataCategory()); },
            "Hex Layer Tone File", {PS::TONE, PS::LAYERTONE});
        row("melody", [] { return static_cast<const DataCategory *>(melodyDataCategory()); },
            "Melody tone File", {PS::TONE});
        row("drum", [] { return static_cast<const DataCategory *>(drumDataCategory()); },
            "Drum Tone File", {PS::TONE, PS::DRUM});
        row("stage setting", [] { return static_cast<const DataCategory *>(patchDataCategory()); },
            "Stage Setting File", {PS::PATCH});
        row("phrase", [] { return static_cast<const DataCategory *>(phraseDataCategory()); },
            "Phrase File", {PS::PHRASEDIR});
        row("song", [] { return static_cast<const DataCategory *>(songDataCategory()); },
            "Song Sequencer File", {PS::SONGDIR});
        row("arpeggio", [] { return static_cast<const DataCategory *>(arpeggioDataCategory()); },
            "Arpeggio File", {PS::ARPEGGIODIR});
        row("setting", [] { return static_cast<const DataCategory *>(specDataCategory()); },
            "Setting File", {PS::SPEC});
    }

    void roundTrip()
    {
        QFETCH(CategoryGetter, category);
        QFETCH(QString, typeName);
        QFETCH(QList<int>, categories);

        auto file = newFile(category());
        QCOMPARE(file->typeName(), typeName);
        Bodies bodies;
        int dataSize = categories.size() == 1 ? 28 : 24 + 8 * categories.size();
        for (int i = 0; i < categories.size(); ++i) {
            bodies.append({PS::Category(categories[i]), QByteArray(10 + i, char('a' + i))});
            dataSize += 10 + i;
        }
        file->setDataList(bodies);
        QByteArray image;
        QCOMPARE(file->save(image), AbstractFile::Error::NoError);
        QCOMPARE(image.size(), dataSize);

        auto loaded = newFile(category());
        QCOMPARE(loaded->load(image), AbstractFile::Error::NoError);
        QCOMPARE(flatten(loaded->dataList()), flatten(bodies));
        QVERIFY(loaded->verifyData());
        QByteArray again;
        loaded->save(again);
        QCOMPARE(again, image);

        // Any cut of the image is refused, and so is one byte too many where the
        // header counts the bytes.
        for (int length = 0; length < image.size(); length += qMax(1, image.size() / 7)) {
            auto cut = newFile(category());
            QCOMPARE(cut->load(image.left(length)), AbstractFile::Error::FormatError);
        }
        auto cut = newFile(category());
        QCOMPARE(cut->load(image.left(image.size() - 1)), AbstractFile::Error::FormatError);
        auto longer = newFile(category());
        QCOMPARE(longer->load(image + '\0'), AbstractFile::Error::FormatError);
    }

    void trailingBytesCoveredByCrc()
    {
        const QByteArray image
                = layerImage(3, hex("03000000 02000000 09000000 01000000"), hex("AABBCC DD"));
        auto file = newFile(layerToneDataCategory());
        QCOMPARE(file->load(image), AbstractFile::Error::NoError);
        QCOMPARE(file->dataList().last().data, hex("CC"));
    }

    void refusedImages_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("fileVersionAfter");
        QTest::newRow("tone named twice")
                << layerImage(3, hex("03000000 02000000 03000000 01000000"), hex("AABBCC")) << 3;
        QTest::newRow("last body short")
                << layerImage(3, hex("03000000 02000000 09000000 02000000"), hex("AABBCC")) << 3;
        QTest::newRow("count field 3")
                << layerImage(3, hex("03000000 02000000 09000000 01000000"), hex("AABBCC"))
                           .replace(20, 1, hex("03"))
                << 3;
        QTest::newRow("drum file id") << [] {
            ZarnDrumDataFile drum;
            drum.setFileVersion(3);
            drum.setDataList({{PS::TONE, hex("AABB")}, {PS::DRUM, hex("CC")}});
            QByteArray image;
            drum.save(image);
            return image;
        }() << 0;
        QTest::newRow("user tone file marker")
                << hex("015A4C5446000000 01000000") + QByteArray(40, '\0') << 0;
        QTest::newRow("version 2")
                << layerImage(2, hex("03000000 02000000 09000000 01000000"), hex("AABBCC")) << 2;
    }

    void refusedImages()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, fileVersionAfter);
        ZarnLayerToneDataFile file;
        QCOMPARE(file.load(image), AbstractFile::Error::FormatError);
        QCOMPARE(file.fileVersion().toUInt(), uint(fileVersionAfter));
    }

    void singleBodySizeFieldChecked()
    {
        ZarnMelodyDataFile file;
        file.setFileVersion(7);
        file.setBody(hex("01020304"));
        QByteArray image;
        file.save(image);
        image[24] = 5;
        ZarnMelodyDataFile loaded;
        QCOMPARE(loaded.load(image), AbstractFile::Error::FormatError);
        QCOMPARE(loaded.fileVersion().toUInt(), 7u);
        QVERIFY(loaded.body().isEmpty());
    }

    void dataVersionConversion_data()
    {
        QTest::addColumn<bool>("v0110");
        QTest::addColumn<uint>("fileVersion");
        QTest::addColumn<AbstractFile::Error::E>("result");
        QTest::addColumn<uint>("versionAfter");
        QTest::newRow("3 on 3") << false << 3u << AbstractFile::Error::NoError << 3u;
        QTest::newRow("3 on 4") << true << 3u << AbstractFile::Error::NoError << 4u;
        QTest::newRow("4 on 3") << false << 4u << AbstractFile::Error::FormatError << 4u;
        QTest::newRow("2 on 4") << true << 2u << AbstractFile::Error::FormatError << 2u;
    }

    void dataVersionConversion()
    {
        QFETCH(bool, v0110);
        QFETCH(uint, fileVersion);
        QFETCH(AbstractFile::Error::E, result);
        QFETCH(uint, versionAfter);
        ZarnMelodyDataFile file;
        file.setFileVersion(fileVersion);
        file.setBody(hex("01"));
        QByteArray image;
        file.save(image);
        KeyboardInfo::sm_nowKeyboard
                = v0110 ? static_cast<KeyboardInfo *>(qorv517v0110Info()) : qorv517Info();
        ZarnMelodyDataFile loaded;
        QCOMPARE(loaded.load(image), result);
        QCOMPARE(loaded.fileVersion().toUInt(), versionAfter);
    }

    void setDataListSelectsBodies()
    {
        ZarnMelodyDataFile single;
        single.setBody(hex("11"));
        single.setDataList({});
        QCOMPARE(single.body(), hex("11"));
        single.setDataList({{PS::DRUM, hex("22")}, {PS::TONE, hex("33")}});
        QCOMPARE(single.body(), hex("22"));

        ZarnLayerToneDataFile multi;
        multi.setDataList(
                {{PS::LAYERTONE, hex("01")}, {PS::TONE, hex("02")}, {PS::DRUM, hex("03")}});
        QCOMPARE(flatten(multi.dataList()),
                 (QList<QPair<int, QByteArray>> {{PS::TONE, hex("02")},
                                                 {PS::LAYERTONE, hex("01")}}));
    }

    void fileWithMissingBodyReadsBack()
    {
        ZarnLayerToneDataFile file;
        file.initialize();
        file.setDataList({{PS::TONE, hex("AABB")}});
        QCOMPARE(file.dataList().size(), 1);
        QByteArray image;
        file.save(image);
        ZarnLayerToneDataFile loaded;
        QCOMPARE(loaded.load(image), AbstractFile::Error::NoError);
        QCOMPARE(flatten(loaded.dataList()),
                 (QList<QPair<int, QByteArray>> {{PS::TONE, hex("AABB")},
                                                 {PS::LAYERTONE, QByteArray()}}));
    }

    void filesOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ZTN");
        ZarnMelodyDataFile file;
        file.initialize();
        QCOMPARE(file.loadFromFile(path), AbstractFile::Error::ReadError);
        QVERIFY(file.body().isEmpty());

        file.setBody(QByteArray(100, 'x'));
        QCOMPARE(file.saveToFile(path), AbstractFile::Error::NoError);
        file.setBody(hex("01"));
        QCOMPARE(file.saveToFile(path), AbstractFile::Error::NoError);
        QCOMPARE(QFileInfo(path).size(), 29);
        ZarnMelodyDataFile loaded;
        QCOMPARE(loaded.loadFromFile(path), AbstractFile::Error::NoError);
        QCOMPARE(loaded.body(), hex("01"));

        // A replaced file keeps its mode; a link at the name is replaced, its target untouched.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(file.saveToFile(path), AbstractFile::Error::NoError);
        const QFile::Permissions rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
            | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFileInfo(path).permissions() & rights, QFile::ReadOwner | QFile::WriteOwner);
        const QString elsewhere = dir.filePath("elsewhere");
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly) && target.write("keep") == 4);
        target.close();
        const QString linked = dir.filePath("b.ZTN");
        QVERIFY(QFile::link(elsewhere, linked));
        QCOMPARE(file.saveToFile(linked), AbstractFile::Error::NoError);
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(QFileInfo(linked).size(), 29);
        QCOMPARE(QFileInfo(elsewhere).size(), 4);

        QCOMPARE(file.saveToFile(dir.filePath("missing/a.ZTN")), AbstractFile::Error::WriteError);
        QCOMPARE(file.saveToFile(dir.path()), AbstractFile::Error::WriteError);
        QVERIFY(QFileInfo(dir.path()).isDir());
    }

    void shortWriteReported()
    {
        ZarnMelodyDataFile file;
        file.setBody(hex("01020304"));
        ShortWriteDevice device;
        QCOMPARE(file.saveToFile(&device), AbstractFile::Error::WriteError);
        QBuffer buffer;
        QCOMPARE(file.saveToFile(&buffer), AbstractFile::Error::NoError);
        QCOMPARE(buffer.data().size(), 32);
    }

    void shortReadReported()
    {
        ZarnMelodyDataFile file;
        file.initialize();
        file.setBody(hex("01020304"));
        QByteArray image;
        file.save(image);
        ShrinkingDevice shrinking;
        shrinking.setData(image);
        ZarnMelodyDataFile loaded;
        QCOMPARE(loaded.loadFromFile(&shrinking), AbstractFile::Error::ReadError);
        QVERIFY(!shrinking.isOpen());
        QBuffer whole;
        whole.setData(image);
        QCOMPARE(loaded.loadFromFile(&whole), AbstractFile::Error::NoError);
        QCOMPARE(loaded.body(), hex("01020304"));
    }

    void commonFormatLayout()
    {
        TestCommonFile file;
        file.initialize();
        QVERIFY(file.verifyData());
        file.setBody(hex("AABBCC"));
        file.setDataBlockSizes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        QByteArray image;
        file.save(image);
        QCOMPARE(image.size(), 279);
        QCOMPARE(image.left(12), QByteArray("TESTQJ-7T   "));
        QCOMPARE(image.mid(12, 4), hex("03000000"));
        QCOMPARE(image.mid(16, 4), hex("00000003"));
        QCOMPARE(file.getDataBlockSizes(image).mid(8, 3), (QList<unsigned> {9, 10, 0}));
        QCOMPARE(CommonFormatFile::changeEndian(0x01020304u), 0x04030201u);

        TestCommonFile loaded;
        QCOMPARE(loaded.load(image), AbstractFile::Error::NoError);
        QCOMPARE(loaded.body(), hex("AABBCC"));
        QVERIFY(loaded.verifyData());
    }

    void commonFormatRefused()
    {
        QByteArray image(280, '\0');
        image.replace(0, 12, "ABCDmodel 12");
        image[16 + 3] = 7;
        image[20] = 9;
        TestCommonFile file;
        QCOMPARE(file.load(image.left(276)), AbstractFile::Error::FormatError);
        image[12] = 5;
        QCOMPARE(file.load(image), AbstractFile::Error::FormatError);
        QCOMPARE(file.getDataType(image), 7u);
        QVERIFY(!file.verifySpecificData()); // the id of the image was taken
        image[12] = 4;
        QCOMPARE(file.load(image), AbstractFile::Error::NoError);
        QCOMPARE(file.body().size(), 4);
        QVERIFY(!file.verifyData()); // foreign data id

        TestCommonFile named;
        named.initialize();
        for (const char *name : {"QJ-7T  ", "QJ-7T    "}) {
            named.setModelName(QString::fromLatin1(name));
            QVERIFY(!named.verifyData());
        }
    }

    // A field of n bytes is n characters, zero bytes included.
    void commonFormatFieldsKeepZeroBytes_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<bool>("valid");
        QTest::newRow("model padded by a zero byte")
                << QByteArray("TEST") << QByteArray("QJ-418M\0", 8) << true;
        QTest::newRow("model padded by blanks") << QByteArray("TEST") << QByteArray("QJ-418M ")
                                                << true;
        QTest::newRow("zero byte inside the model") << QByteArray("TEST")
                                                    << QByteArray("QJ\0\0\0\0\0\0", 8) << true;
        QTest::newRow("zero byte inside the data id")
                << QByteArray("TE\0T", 4) << QByteArray("QJ-418M ") << false;
    }
    void commonFormatFieldsKeepZeroBytes()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, model);
        QFETCH(bool, valid);
        QByteArray image = id + model;
        image.append(264, '\0');
        image[12] = 1;
        image.append('x');
        TestCommonFile file;
        QCOMPARE(file.load(image), AbstractFile::Error::NoError);
        QCOMPARE(file.getModelName(image).size(), 8);
        QCOMPARE(file.getModelName(image), QString::fromLatin1(model.constData(), 8));
        QCOMPARE(file.getDataId(image).size(), 4);
        QCOMPARE(file.verifyData(), valid);
    }

    // The model name is blank-padded to its field, so every model's file loads back.
    void commonFormatSavedFileLoadsBack_data()
    {
        QTest::addColumn<KeyboardInfo *>("model");
        QTest::newRow("QJ-7T") << static_cast<KeyboardInfo *>(qorv517Info());
        QTest::newRow("QJ-7T 1.00") << static_cast<KeyboardInfo *>(qorv517v0100Info());
        QTest::newRow("QJ-7T 1.10") << static_cast<KeyboardInfo *>(qorv517v0110Info());
        QTest::newRow("QJ-418M") << static_cast<KeyboardInfo *>(qorv477Info());
    }
    void commonFormatSavedFileLoadsBack()
    {
        QFETCH(KeyboardInfo *, model);
        KeyboardInfo::sm_nowKeyboard = model;
        TestCommonFile file;
        file.initialize();
        file.setBody(hex("0102"));
        QByteArray image;
        QCOMPARE(file.save(image), AbstractFile::Error::NoError);
        QCOMPARE(image.size(), 278);
        QCOMPARE(file.getModelName(image), model->modelName().leftJustified(8));
        TestCommonFile loaded;
        QCOMPARE(loaded.load(image), AbstractFile::Error::NoError);
        QVERIFY(loaded.verifyData());
        QCOMPARE(loaded.body(), hex("0102"));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestZarnFile)
#include "tst_zarnfile.moc"
