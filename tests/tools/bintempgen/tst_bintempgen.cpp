/*
 * Compares the generator's six images byte for byte with the files in a directory and with the
 * resources of the same names, then checks the resources' sizes and some decoded values. The value
 * checks go through decode(), which loads a resource into a fresh container that is then queried
 * by parameter id, index list and element. Adding an image means changing both counts of 6 and
 * adding a row to the size table.
 */
#include "BintempGenerator.h"

#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;

namespace {

QByteArray readResource(const QString &name)
{
    // A resource that cannot be opened reads as empty, so in sizes() it shows up as a size of 0.
    QFile f(QStringLiteral(":/bintemp/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSharedPointer<PsDataContainer> decode(PS::Category category, const QString &name)
{
    auto set = QSharedPointer<PsDataContainer>::create(category);
    set->unlock();
    PsAllParameterHandler::assignBinaryToPsData(set.data(), readResource(name));
    return set;
}

} // namespace

// The committed images are what the generator makes and hold the values a fresh tone
// relies on.
class TestBintempGen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void committedImagesMatch()
    {
        const QMap<QString, QByteArray> images = nuv::tools::bintempImages();
        QCOMPARE(images.size(), 6);
        const QDir dir(QStringLiteral(BRIMLET_BINTEMP_DIR));
        for (auto it = images.constBegin(); it != images.constEnd(); ++it) {
            QFile file(dir.filePath(it.key()));
            // Failures carry the image's name, which a plain comparison of the bytes would not
            // tell.
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(it.key()));
            QVERIFY2(file.readAll() == it.value(), qPrintable(it.key() + " differs"));
            QVERIFY2(readResource(it.key()) == it.value(), qPrintable(it.key() + " resource"));
        }
        // Each of the six images was found on disk above, so a count of six also means that no
        // stray file lies beside them.
        QCOMPARE(dir.entryList(QDir::Files).size(), 6);
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("name");
        // The category travels as an int, a type Qt's test table knows without registration, and
        // is cast back in sizes().
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("size");
        QTest::newRow("tone") << "Tone.bin" << int(PS::TONE) << 416;
        QTest::newRow("melody") << "Melody.bin" << int(PS::MELODY) << 70;
        QTest::newRow("split") << "Split.bin" << int(PS::SPLIT) << 546;
        QTest::newRow("inst") << "Inst.bin" << int(PS::INST) << 118;
        QTest::newRow("drum") << "Drum.bin" << int(PS::DRUM) << 21272;
        QTest::newRow("hexlayer") << "HexLayer.bin" << int(PS::LAYERTONE) << 548;
    }
    void sizes()
    {
        QFETCH(QString, name);
        QFETCH(int, category);
        QFETCH(int, size);
        QCOMPARE(readResource(name).size(), size);
        // Ties the image to the structure: for the tone, both must be 416.
        QCOMPARE(int(nuv::velk::data::PsStructSizeHandler::get(PS::Category(category))), size);
    }

    void statedValues()
    {
        const auto drum = decode(PS::DRUM, QStringLiteral("Drum.bin"));
        for (ushort key = 0; key < 128; ++key) {
            QCOMPARE(drum->getDataAsPsValue(29, {key, 0}, 0), 0u);
            QCOMPARE(drum->getDataAsPsValue(9, {key}, 0), 0u);
        }
        // Shows that the zeros read for parameter 9 above differ from the attribute default, so
        // they must come from the image.
        QCOMPARE(PsGetParameterAttrib(PS::DRUM, 9).defaultValue, 127u);

        const auto layer = decode(PS::LAYERTONE, QStringLiteral("HexLayer.bin"));
        // Parameters 5 and 7 hold 127 in each of the six entries, the others checked here 0.
        for (ushort k = 0; k < 6; ++k) {
            QCOMPARE(layer->getDataAsPsValue(0, {k}, 0), 0u);
            QCOMPARE(layer->getDataAsPsValue(1, {k}, 0), 0u);
            QCOMPARE(layer->getDataAsPsValue(4, {k}, 0), 0u);
            QCOMPARE(layer->getDataAsPsValue(5, {k}, 0), 127u);
            QCOMPARE(layer->getDataAsPsValue(6, {k}, 0), 0u);
            QCOMPARE(layer->getDataAsPsValue(7, {k}, 0), 127u);
        }
        QCOMPARE(decode(PS::MELODY, QStringLiteral("Melody.bin"))->getDataAsPsValue(1, {}, 0), 0u);
        QCOMPARE(decode(PS::SPLIT, QStringLiteral("Split.bin"))->getDataAsPsValue(25, {}, 0), 64u);
        // Under its algorithm, Through, the tone's DSP values are those a switch to
        // Through writes, not the attribute default.
        const auto tone = decode(PS::TONE, QStringLiteral("Tone.bin"));
        QCOMPARE(tone->getDataAsPsValue(78, {}, 0), 0u);
        // The last argument selects the element: parameter 79 is read at 0 to 31.
        for (uint e = 0; e < 32; ++e)
            QCOMPARE(tone->getDataAsPsValue(79, {}, e), 0u);
        QCOMPARE(PsGetParameterAttrib(PS::TONE, 79).defaultValue, 64u);
        // Everything else is the attribute default, for example the tone's timbre type.
        QCOMPARE(tone->getDataAsPsValue(1, {}, 0), PsGetParameterAttrib(PS::TONE, 1).defaultValue);
    }
};

// Runs under a QCoreApplication, so tests added here cannot use widgets.
BRIMLET_TEST_GUILESS_MAIN(TestBintempGen)
#include "tst_bintempgen.moc"
