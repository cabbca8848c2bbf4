/*
 * Runs the data exporters on small parameter files and compares what they write, byte for byte in
 * most cases, with text spelled out in the tests. The input files are written into a temporary
 * directory shared by the whole class, their paths are handed to a generator, and a QBuffer
 * collects the output for comparison. The item string table is initialised once before the first
 * test. Since the directory is shared, a name that stands for an absent file, such as missing.smf,
 * must not be written by another test.
 */
#include "CSourceGenerator.h"
#include "ControlChangeNumberName.h"
#include "PsDataContainer.h"
#include "PsDataList.h"
#include "PsItemStringTable.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// Returns the full path, or a null string if the file cannot be opened. The QFile is closed by its
// destructor on return, so the text is on disk before a generator reads the path.
QString writePsFile(const QTemporaryDir &dir, const QString &name, const QString &lines)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(lines.toUtf8());
    return path;
}

// Each line holds a parameter, an element index, a tab and a value. Only two of the twelve name
// elements are given, so the rest test the defaults, and the size is not a number, so it shows how
// each exporter treats bad text.
const char SmfFile[] = "|SMF_NAME|0\t65\n|SMF_NAME|1\t66\n|SMF_ADDRESS|0\t4096\n"
                       "|SMF_SIZE|0\tjunk\n";

// Builds the expected initialiser of one SMF entry. Name elements beyond the end of the list fall
// back to 32, so {"65", "66"} gives 65, 66 and then ten times 32, and an empty list gives twelve
// times 32.
QString smfBody(const QStringList &names, const QString &address, const QString &size)
{
    QString body = QStringLiteral("{\n");
    for (int i = 0; i < 12; ++i)
        body += QStringLiteral("    %1, // name[%2]\n")
                        .arg(names.value(i, QStringLiteral("32")))
                        .arg(i);
    body += QStringLiteral("    %1, // address[0]\n    %2, // size[0]\n}, //end of SMF\n")
                    .arg(address, size);
    return body;
}

} // namespace

// QTest runs the private slots in the order of their declaration. A slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TstExports : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here in initTestCase() keeps QTest from running the test functions, so they
        // may rely on a usable directory.
        QVERIFY(m_dir.isValid());
        PsItemStringTable::s_instance.initialize();
    }

    // Mode 1 writes the array declaration twice, with the section attribute for other platforms
    // and without it for WIN32. A file that does not exist still gets an entry made of defaults,
    // so the position in the path list stays the index in the array.
    void cSourceGolden()
    {
        const QString good = writePsFile(m_dir, QStringLiteral("one.smf"), QLatin1String(SmfFile));
        const QString missing = m_dir.filePath(QStringLiteral("missing.smf"));
        QBuffer buffer;
        // The buffer is handed over unopened; opening the device is the generator's part.
        CSourceGenerator::generate(PS::SMF, PS::Preset, {good, missing}, &buffer, 1);
        const QString rule = QStringLiteral("//") + QString(78, QLatin1Char('='));
        const QString dashes(50, QLatin1Char('-'));
        // The first entry carries 65, 66 and 4096 from the file, while its size "junk" comes out
        // as 0. The second entry is all defaults.
        const QString expected = rule + "\n// SMF Parameter Set Preset Data.\n"
                + "// This file is auto-generated. Don't edit!\n" + rule + "\n\n"
                + "#include \"psdir.h\"\n#include \"ps_smf.h\"\n\n#ifndef WIN32\n"
                + "const SMF SMFPresetData[PS_SMF_PRESET_NUM] "
                  "__attribute__ ((section (\".const_rw\"))) = {\n"
                + "#else\nconst SMF SMFPresetData[PS_SMF_PRESET_NUM] = {\n#endif\n" + "// SMF 0  "
                + dashes + "\n" + smfBody({"65", "66"}, "4096", "0") + "// SMF 1  " + dashes + "\n"
                + smfBody({}, "0", "0") + "};\n";
        QCOMPARE(QString::fromUtf8(buffer.data()), expected);
    }

    // Unlike mode 1, these modes write a single declaration with no WIN32 condition. Mode 0 leaves
    // out both const and the attribute, which is why two blanks stand before the equals sign. The
    // empty path list gives an array without entries.
    void cSourceDeclarationModes_data()
    {
        QTest::addColumn<unsigned int>("mode");
        QTest::addColumn<QString>("head");
        QTest::newRow("plain") << 0u << "SMF SMFUserData[PS_SMF_USER_NUM]  = {\n};\n";
        QTest::newRow("section") << 2u
                                 << "const SMF SMFUserData[PS_SMF_USER_NUM] "
                                    "__attribute__ ((section (\".const_rw\"))) = {\n};\n";
    }
    void cSourceDeclarationModes()
    {
        QFETCH(unsigned int, mode);
        QFETCH(QString, head);
        QBuffer buffer;
        CSourceGenerator::generate(PS::SMF, PS::User, {}, &buffer, mode);
        const QString text = QString::fromUtf8(buffer.data());
        // Only the end of the output is compared, from the last include onwards, because the
        // banner is covered by cSourceGolden(). The full text is printed on failure.
        QVERIFY2(text.endsWith("#include \"ps_smf.h\"\n\n" + head), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("WIN32")));
    }

    // generateOne() writes a single entry without banner or array around it. The file stores 65
    // and 90 in the first and last name elements, yet all sixteen must come out as 32, so values
    // other than 32 are needed in the input to show that they are not used. The version field is 1
    // although the file does not mention it.
    void cSourceOneFileAndFixedToneFields()
    {
        const QString tone = writePsFile(m_dir, QStringLiteral("t.tone"),
                                         "|TONE_TONE_NAME|0\t65\n|TONE_TONE_NAME|15\t90\n");
        QBuffer buffer;
        CSourceGenerator::generateOne(PS::TONE, PS::Preset, tone, &buffer, 0);
        const QString text = QString::fromUtf8(buffer.data());
        QVERIFY(text.startsWith(QStringLiteral("// Tone 0  ---")));
        QVERIFY(text.endsWith(QLatin1String("}, //end of Tone\n"))); // no frame
        QVERIFY(!text.contains(QLatin1String("$$")));
        for (int i = 0; i < 16; ++i)
            QVERIFY(text.contains(QStringLiteral("    32, // tone_name[%1]\n").arg(i)));
        QVERIFY(text.contains(QLatin1String("\n    1, // tone_additional_data_version[0]\n")));
    }

    // QFile does not create missing directories, so opening this path fails. The generator reports
    // that by throwing a QString; if nothing is thrown, the error stays empty and the test fails.
    void deviceThatWillNotOpen()
    {
        QFile file(m_dir.filePath(QStringLiteral("no/such/dir/out.c")));
        QString error;
        try {
            CSourceGenerator::generate(PS::SMF, PS::User, {}, &file, 0);
        } catch (const QString &text) {
            error = text;
        }
        QVERIFY(!error.isEmpty());
        QVERIFY(!file.exists());
    }

    // Without groups nothing is written and the device is not even opened, so an existing file
    // would not be truncated by such a call.
    void groupHeader()
    {
        PsDataList list;
        for (int i = 0; i < 20; ++i)
            list.names << QStringLiteral("n%1").arg(i);
        QBuffer untouched;
        CSourceGenerator::generateGroupHeader(PS::TONE, PS::Preset, list, &untouched);
        QVERIFY(!untouched.isOpen());
        QVERIFY(untouched.data().isEmpty());

        // Only the start of each group is given. A group ends one before the next one starts, here
        // 10 - 1 = 9, and the last group ends at the last name, 20 - 1 = 19. Group names are
        // turned to upper case in the enumerators.
        list.groups = {{0, QStringLiteral("Piano")}, {10, QStringLiteral("Organ")}};
        QBuffer buffer;
        CSourceGenerator::generateGroupHeader(PS::TONE, PS::Preset, list, &buffer);
        const QString rule = QStringLiteral("//") + QString(78, QLatin1Char('='));
        QCOMPARE(QString::fromUtf8(buffer.data()),
                 rule
                         + "\n// Tone Parameter Set Preset Group Indices.\n"
                           "// This file is auto-generated. Don't edit!\n"
                         + rule
                         + "\n\nenum {\n"
                           "    PS_TONE_PRESET_GROUP_PIANO_BEGIN = 0,\n"
                           "    PS_TONE_PRESET_GROUP_PIANO_END = 9,\n"
                           "    PS_TONE_PRESET_GROUP_ORGAN_BEGIN = 10,\n"
                           "    PS_TONE_PRESET_GROUP_ORGAN_END = 19\n"
                           "};\n\n");
    }

    // Each path gives one row: its position in the list, the file name without its directory, then
    // the values in parameter order. The header lines are taken from the template data and not
    // spelled out here.
    void parameterListGolden()
    {
        // The comma and the quotes in the file name force the name cell to be quoted, with each
        // inner quote doubled.
        const QString good
                = writePsFile(m_dir, QStringLiteral("a,\"b\".smf"), QLatin1String(SmfFile));
        const QString missing = m_dir.filePath(QStringLiteral("missing.smf"));
        const QString plain = writePsFile(m_dir, QStringLiteral("plain.smf"), "|SMF_SIZE|0\t12\n");
        QBuffer buffer;
        ParameterListGenerator::generate(PS::SMF, PS::User, {good, missing, plain}, &buffer);
        const QStringList lines = QString::fromUtf8(buffer.data()).split(QLatin1Char('\n'));
        const QStringList tmpl = QString::fromUtf8(ParameterListGenerator::getTemplateData(PS::SMF))
                                         .split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), tmpl.mid(0, 3));
        // The stored text "junk" is passed on as it stands, whereas the C source export turns it
        // into 0.
        QCOMPARE(lines.at(3),
                 QStringLiteral("0,\"a,\"\"b\"\".smf\",65,66,32,32,32,32,32,32,32,"
                                "32,32,32,4096,junk"));
        QCOMPARE(lines.at(4),
                 QStringLiteral("1,missing.smf,32,32,32,32,32,32,32,32,32,32,32,32,0,0"));
        QCOMPARE(lines.at(5),
                 QStringLiteral("2,plain.smf,32,32,32,32,32,32,32,32,32,32,32,32,0,12"));
        // Three header lines and three rows each end in a line break, so splitting yields a
        // seventh, empty element.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.last(), QString());
    }

    // A field is quoted only when it holds a comma, a quote or a line break. Blanks alone do not
    // cause quoting, and an empty field stays empty instead of becoming a pair of quotes.
    void csvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Piano 1"
                               << "Piano 1";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote") << "say \"hi\""
                               << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break") << "a\nb"
                                    << "\"a\nb\"";
        QTest::newRow("empty") << ""
                               << "";
    }
    void csvFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(ParameterListGenerator::csvField(text), field);
    }

    void nameTextCells()
    {
        PsDataContainer c(PS::SMF);
        c.m_lockOverride = true;
        c.m_sendCounter = -1;
        // Unstored elements are their default, the blank.
        QCOMPARE(ParameterListGenerator::nameText(c, QStringLiteral("|SMF_NAME|TEXT")),
                 QString(12, QLatin1Char(' ')));
        // Traced through nameText(): 72 is H, 105 is i, "x" and 0 give no character, 300 - 256 =
        // 44 is a comma, and 44 is a comma again. The other six elements are set to 0 and so add
        // nothing.
        const char *codes[] = {"72", "105", "x", "0", "300", "44"};
        for (int e = 0; e < 12; ++e)
            c.setData(QStringLiteral("|SMF_NAME|%1").arg(e), QLatin1String(e < 6 ? codes[e] : "0"));
        // 300 is code 44 modulo 256; the non-number and the NULs are left out.
        const QString text = ParameterListGenerator::nameText(c, QStringLiteral("|SMF_NAME|TEXT"));
        QCOMPARE(text, QStringLiteral("Hi,,"));
        // nameText() returns raw text, so a caller that writes it into a CSV row has to pass it
        // through csvField().
        QCOMPARE(ParameterListGenerator::csvField(text), QStringLiteral("\"Hi,,\""));
    }

    // The position in the list is the controller number, so numbers without a name keep an entry
    // with an empty name. The two-digit list covers 0 to 97, the three-digit one 0 to 101.
    void controllerNames()
    {
        const QStringList two = ControlChangeNumberName::get(ControlChangeNumberName::TwoDigits);
        QCOMPARE(two.size(), 98);
        QCOMPARE(two.at(0), QStringLiteral("CC00:Bank MSB"));
        QCOMPARE(two.at(2), QStringLiteral("CC02:"));
        QCOMPARE(two.at(10), QStringLiteral("CC10:Pan"));
        QCOMPARE(two.at(12), QStringLiteral("CC12:"));
        QCOMPARE(two.at(64), QStringLiteral("CC64:Hold 1"));
        QCOMPARE(two.last(), QStringLiteral("CC97:"));

        const QStringList three
                = ControlChangeNumberName::get(ControlChangeNumberName::ThreeDigits);
        QCOMPARE(three.size(), 102);
        QCOMPARE(three.at(0), QStringLiteral("CC000:Bank MSB"));
        // Padding is not uniform among the unnamed numbers: 12, 63 and 90 have a blank where 68
        // has a zero. The labels are compared as exact text, so this difference must be kept.
        QCOMPARE(three.at(12), QStringLiteral("CC 12:"));
        QCOMPARE(three.at(32), QStringLiteral("CC032:Bank LSB"));
        QCOMPARE(three.at(63), QStringLiteral("CC 63:"));
        QCOMPARE(three.at(68), QStringLiteral("CC068:"));
        QCOMPARE(three.at(90), QStringLiteral("CC 90:"));
        QCOMPARE(three.at(98), QStringLiteral("CC098:NRPN LSB"));
        QCOMPARE(three.last(), QStringLiteral("CC101:RPN MSB"));
        // Asking again after the three-digit list was built shows that one format does not alter
        // the other.
        QCOMPARE(ControlChangeNumberName::get(ControlChangeNumberName::TwoDigits), two);
        QVERIFY(ControlChangeNumberName::get(ControlChangeNumberName::NumberNameType(0)).isEmpty());

        // The comparison depends on order, and the numbers are not in ascending order.
        QCOMPARE(PatchMixerLinedList::get(), (QList<unsigned int> {234, 236, 229, 230, 232, 233}));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TstExports)
#include "tst_exports.moc"
