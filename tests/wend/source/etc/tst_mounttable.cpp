/*
 * Checks MountTable::folderThere against a made-up folder tree, mount table and mountinfo file in
 * a temporary directory, so no real mount is needed. The tree and table are built once; each data
 * row then names a folder, what is mounted and the expected answer, and mountinfo is rewritten
 * before the question is put. The static paths in MountTable are shared by all tests: they must be
 * set before the first query, and the last test changes one without putting it back.
 */
#include "MountTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using nuv::lodge::etc::MountTable;

// A folder at or below a fixed mount point with nothing mounted on it is not there; one on
// any file system mounted there or below is.
class TestMountTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Truncating matters because mountinfo is written again for each row, and a mount left from an
    // earlier row would change the answer. A failed QVERIFY leaves only this helper, not its
    // caller.
    static void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Blanks separate the fields in both files, so one inside a path is written as an octal
    // escape: "my stick" becomes "my\040stick".
    QByteArray at(const QString &relative) const
    {
        return QFile::encodeName(m_dir.filePath(relative)).replace(" ", "\\040");
    }

private Q_SLOTS:
    void initTestCase()
    {
        MountTable::tablePath = m_dir.filePath("fstab");
        MountTable::mountInfoPath = m_dir.filePath("mountinfo");
        for (const char *folder : {"mnt/my stick/Tones", "mnt/card/inner", "home/music",
                                   "var/mnt/usb/Tones", "media/usb/STICK/Tones"})
            QVERIFY(QDir().mkpath(m_dir.filePath(folder)));
        QVERIFY(QFile::link(m_dir.filePath("mnt/my stick"), m_dir.filePath("home/link")));
        // As where /mnt is a link to var/mnt: the table names the point through it.
        QVERIFY(QFile::link(QStringLiteral("var/mnt"), m_dir.filePath("links")));
        // The comment, the swap entry without a mount point, the leading blanks with a tab and the
        // one-field line are there to exercise the parsing.
        write(MountTable::tablePath,
              "# <file system> <mount point> <type> <options> <dump> <pass>\n"
              "UUID=1 / ext4 defaults 0 1\n"
              "UUID=2 none swap sw 0 0\n"
                      "  LABEL=STICK\t" + at("mnt/my stick") + " vfat noauto,user 0 0\n"
                      "LABEL=CARD " + at("mnt/card") + " vfat noauto,user 0 0\n"
                      "LABEL=INNER " + at("mnt/card/inner") + " vfat noauto,user 0 0\n"
                      "a line of one field\n"
                      "LABEL=USB " + at("links/usb") + " vfat noauto,user 0 0\n"
                      "LABEL=MEDIA " + at("media/usb") + " vfat noauto,user 0 0\n");
    }

    void folders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("mounted");
        QTest::addColumn<bool>("there");
        QTest::newRow("a fixed mount point with a blank, with its stick")
                << "mnt/my stick" << at("mnt/my stick") << true;
        QTest::newRow("the same without") << "mnt/my stick" << QByteArray() << false;
        QTest::newRow("a folder below it, without") << "mnt/my stick/Tones" << QByteArray()
                                                    << false;
        QTest::newRow("reached through a link, without") << "home/link/Tones" << QByteArray()
                                                         << false;
        QTest::newRow("no mount point of the table") << "home/music" << QByteArray() << true;
        QTest::newRow("missing") << "home/gone" << QByteArray() << false;
        QTest::newRow("the nearest point counts: mounted")
                << "mnt/card/inner" << at("mnt/card/inner") << true;
        QTest::newRow("the nearest point counts: the outer one mounted")
                << "mnt/card/inner" << at("mnt/card") << false;
        QTest::newRow("a point named through a link, without")
                << "links/usb/Tones" << QByteArray() << false;
        QTest::newRow("the same, the folder chosen where the link leads")
                << "var/mnt/usb/Tones" << QByteArray() << false;
        // The table says links/usb but mountinfo says var/mnt/usb, so the two agree only once the
        // link is resolved.
        QTest::newRow("a point named through a link, with its stick")
                << "links/usb/Tones" << at("var/mnt/usb") << true;
        QTest::newRow("a stick mounted below an unmounted point")
                << "media/usb/STICK/Tones" << at("media/usb/STICK") << true;
        // The directory itself still exists on disk, so false has to come from the tables.
        QTest::newRow("the same, the stick out")
                << "media/usb/STICK/Tones" << QByteArray() << false;
    }
    void folders()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, mounted);
        QFETCH(bool, there);
        QByteArray info = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        // An empty value leaves only the root file system mounted.
        if (!mounted.isEmpty())
            info += "40 22 8:17 / " + mounted + " rw,nosuid shared:9 - vfat /dev/sdb1 rw\n";
        write(MountTable::mountInfoPath, info);
        QCOMPARE(MountTable::folderThere(m_dir.filePath(folder)), there);
    }

    void tablesNotReadable()
    {
        // With no table to read, a folder that exists counts as there, though the same one without
        // its stick gave false above.
        MountTable::tablePath = m_dir.filePath("no fstab");
        QVERIFY(MountTable::folderThere(m_dir.filePath("mnt/my stick")));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestMountTable)
#include "tst_mounttable.moc"
