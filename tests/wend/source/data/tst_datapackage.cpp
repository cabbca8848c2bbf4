/*
 * Checks the text list that ties data files to keyboard areas: a title line, a line with the
 * keyboard name, then lines of category, area number and file name. DataPackage saves and loads
 * the whole list, while DataPackageElement handles one line. The tests write such files into a
 * temporary folder or build a package in memory, then look at what was kept, refused or left as it
 * was. The current keyboard model has to be set first, since it gives the saved name and the
 * number of areas.
 */
#include "DataCategory.h"
#include "DataPackage.h"
#include "FileSizeLimit.h"
#include "KeyboardInfo.h"
#include "MimeData.h"

#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::data;

class TestDataPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray &text)
    {
        // The counter gives each call a new file, p0.kpk, p1.kpk and so on, so one test row cannot
        // read the text of another.
        const QString path = m_dir.filePath(QString("p%1.kpk").arg(m_count++));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    int m_count = 0;

private Q_SLOTS:
    void initTestCase() { KeyboardInfo::sm_nowKeyboard = KeyboardInfo::keyboardInfoList().first(); }

    void roundTrip()
    {
        DataPackage package;
        package.append(DataPackageElement(melodyDataCategory(), 0, "a.ZTN"));
        package.append(DataPackageElement(drumDataCategory(), 2, "b.ZDR"));
        package.append(DataPackageElement(melodyDataCategory(), 0, "c.ZTN"));
        // The third append has the same category and area as the first, so it replaces that
        // element in place: two remain, and c.ZTN stands at index 0.
        QCOMPARE(package.elementList.size(), 2);
        QCOMPARE(package.elementList.at(0).filePath, QString("c.ZTN"));

        const QString path = m_dir.filePath("round.kpk");
        QVERIFY(package.save(path));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QString model = KeyboardInfo::sm_nowKeyboard->modelName().trimmed();
        QCOMPARE(QString(file.readAll()),
                 "KAVRO MUSIC DATA PACKAGE 2010\nKEYBOARD:" + model
                         + "\nMELODY:0:c.ZTN\nDRUM:2:b.ZDR\n");

        DataPackage read;
        QVERIFY(read.load(path));
        QCOMPARE(read.keyboardName, model);
        QCOMPARE(read.elementList.size(), 2);
        QCOMPARE(read.elementList.at(1).category, drumDataCategory());
        QCOMPARE(read.elementList.at(1).areaNum, 2);
        QVERIFY(read.exist(drumDataCategory(), 2));
        read.remove(drumDataCategory(), 2);
        QVERIFY(!read.exist(drumDataCategory(), 2));
        // Saving does not create missing folders; it returns false.
        QVERIFY(!package.save(m_dir.filePath("missing/dir/x.kpk")));
    }

    // As on a full disk: files may grow to 4096 bytes only. The list is not cut there and
    // the old one stays.
    void saveKeepsTheOldListWhenAWriteFails()
    {
        const QByteArray oldList = "KAVRO MUSIC DATA PACKAGE 2010\nKEYBOARD:QJ-7T\nSONG:0:old.ZSQ\n";
        // A folder of its own lets the listing below show anything that save() leaves beside the
        // list.
        QTemporaryDir dir;
        const QString path = dir.filePath("list.kpk");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(oldList);
        }
        DataPackage package;
        // The 300 file names alone take 6190 bytes, so the list cannot fit into the 4096 allowed
        // below.
        for (int area = 0; area < 300; ++area)
            package.append(DataPackageElement(phraseDataCategory(), area,
                                              QString("Phrase number %1.ZPH").arg(area)));
        {
            const nuv::test::FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            QVERIFY(!package.save(path));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), oldList);
        // Hidden files are listed too, so a temporary file left by the failed save would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"list.kpk"});

        // The failed attempt must not spoil the package: once the limit is gone, the same object
        // saves all its elements.
        QVERIFY(package.save(path));
        DataPackage read;
        QVERIFY(read.load(path));
        QCOMPARE(read.elementList.size(), 300);
    }

    void headers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("name");
        QTest::newRow("headers only")
                << QByteArray("KAVRO MUSIC DATA PACKAGE 2010\nKEYBOARD:QJ-7T\n") << true << "QJ-7T";
        QTest::newRow("CRLF") << QByteArray("KAVRO MUSIC DATA PACKAGE 2010\r\nKEYBOARD:X\r\n")
                              << true << "X";
        // The title line has to match exactly: a blank at its end is enough to refuse the file, as
        // is a change of case in the next row.
        QTest::newRow("trailing blank")
                << QByteArray("KAVRO MUSIC DATA PACKAGE 2010 \nKEYBOARD:QJ-7T\n") << false << "";
        QTest::newRow("other case")
                << QByteArray("kavro music data package 2010\nKEYBOARD:QJ-7T\n") << false << "";
        // The name is taken by position, not by searching for the header. "KEYBOARD:" has nine
        // characters, and leaving out the first nine of "xxKEYBOARD:QJ-7T" gives "D:QJ-7T".
        QTest::newRow("header later on line 2")
                << QByteArray("KAVRO MUSIC DATA PACKAGE 2010\nxxKEYBOARD:QJ-7T\n") << true
                << "D:QJ-7T";
        QTest::newRow("no keyboard line")
                << QByteArray("KAVRO MUSIC DATA PACKAGE 2010\n") << false << "";
    }

    void headers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, loads);
        // The package starts with one element to show both outcomes: a load that succeeds drops
        // it, a refused one keeps it.
        DataPackage package;
        package.append(DataPackageElement(melodyDataCategory(), 1, "kept"));
        QCOMPARE(package.load(write(text)), loads);
        QTEST(package.keyboardName, "name");
        QCOMPARE(package.elementList.size(), loads ? 0 : 1);
    }

    void entryLines()
    {
        // Areas count from 0, so the count itself is the first number past the end whatever the
        // model.
        const int melodyAreas = KeyboardInfo::sm_nowKeyboard->getAreaCount(melodyDataCategory());
        const QByteArray text = "KAVRO MUSIC DATA PACKAGE 2010\nKEYBOARD:QJ-7T\n"
                                "MELODY:1:a\n"
                                "MELODY:1:second for the same area\n"
                                "MELODY:x:bad number\n"
                                "MELODY:-1:negative\n"
                                "MELODY:"
                + QByteArray::number(melodyAreas)
                + ":past the end\n"
                  "MELODY:2:\n"
                  "MELODY:3:C:/with/colon\n"
                  "SPEC:0:never a model category\n"
                  "NOTHING:0:x\n"
                  "DRUM:0:d\n";
        DataPackage package;
        // Bad entry lines are passed over and do not fail the load; of the ten lines three
        // elements remain.
        QVERIFY(package.load(write(text)));
        QCOMPARE(package.elementList.size(), 3);
        // When a file lists an area twice, the first line wins here, unlike append(), where the
        // later element replaces the earlier.
        QCOMPARE(package.findSameAreaElement(melodyDataCategory(), 1), 0);
        QCOMPARE(package.elements(drumDataCategory()).size(), 1);

        const QStringList names
                = package.elements(melodyDataCategory())
                          .toAreaFileNameList(melodyDataCategory(), KeyboardInfo::sm_nowKeyboard);
        // The list has one place per area, with the area number as index; areas without an element
        // hold an empty string.
        QCOMPARE(names.size(), melodyAreas);
        QCOMPARE(names.at(1), QString("a"));
        QVERIFY(names.at(0).isEmpty());

        DataPackageElement out(drumDataCategory(), 9, "untouched");
        // Nothing is stored for area 5, so the call returns false and must leave the caller's
        // element as it was.
        QVERIFY(!package.elements(melodyDataCategory())
                         .getElementCopy(melodyDataCategory(), 5, &out));
        QCOMPARE(out.filePath, QString("untouched"));
        QVERIFY(package.elements(melodyDataCategory())
                        .getElementCopy(melodyDataCategory(), 1, &out));
        QCOMPARE(out.filePath, QString("a"));
    }

    // The path is taken inside the main data folder and its file sent to the keyboard:
    // anything but a plain name there would send another file of the user's.
    void elementPathMustBeAPlainName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Piano.ZTN" << true;
        // Dots are refused when they are the whole name, as in "." and "..", not when they are
        // part of a longer one.
        QTest::newRow("dots inside a name") << "..Piano..ZTN" << true;
        QTest::newRow("blank inside") << "My Piano.ZTN" << true;
        QTest::newRow("absolute") << "/home/user/.ssh/id_rsa" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("into the parent") << "../secret.ZTN" << false;
        QTest::newRow("down and up") << "sub/../../secret.ZTN" << false;
        QTest::newRow("subfolder") << "sub/Piano.ZTN" << false;
        // A backslash is refused on every platform, also where it would be an ordinary character
        // in a file name.
        QTest::newRow("backslash") << "..\\secret.ZTN" << false;
        QTest::newRow("this folder") << "." << false;
    }

    void elementPathMustBeAPlainName()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        // The element starts with another category and path, so a refused line that had already
        // changed one of them would show.
        DataPackageElement e(drumDataCategory(), 4, "kept");
        QCOMPARE(e.fromString("MELODY:1:" + path), accepted);
        QCOMPARE(e.filePath, accepted ? path : QString("kept"));
        // The cast gives both branches of the conditional one common pointer type.
        const DataCategory *expected = accepted ? static_cast<const DataCategory *>(melodyDataCategory())
                                                : drumDataCategory();
        QCOMPARE(e.category, expected);
    }

    void elementText()
    {
        DataPackageElement e;
        QVERIFY(e.toString().isEmpty());
        QVERIFY(!e.fromString("MELODY:1"));
        // A line without a file name is refused, and the area stays at its initial -1.
        QCOMPARE(e.areaNum, -1);
        // The elements go straight into elementList, past the replacing done by append(). Both
        // have area 0, so the category alone must tell them apart.
        DataPackage package;
        package.elementList.append(DataPackageElement(specDataCategory(), 0, "s"));
        package.elementList.append(DataPackageElement(dspDataCategory(), 0, "d"));
        QCOMPARE(package.elements(specDataCategory()).size(), 1);
        QCOMPARE(package.elements(specDataCategory()).at(0).filePath, QString("s"));
        DataPackage copy;
        copy.copyFrom(&package);
        QCOMPARE(copy.elementList.size(), 2);
    }

    void dragPayloadStartsEmpty()
    {
        // The payload keeps a pointer to this widget. A QWidget needs a QApplication, so this test
        // cannot use the main without a GUI.
        QWidget source;
        MimeData payload(&source);
        QCOMPARE(payload.source, &source);
        QVERIFY(payload.deletable);
        QVERIFY(payload.areas.isEmpty() && payload.filePaths.isEmpty());
        QVERIFY(!payload.category && !payload.packageFile);
    }
};

BRIMLET_TEST_MAIN(TestDataPackage)
#include "tst_datapackage.moc"
