/*
 * Checks small helpers around disks and files: the listing and naming of card folders, disk sizes,
 * sending a file to the trash, cached icons, picture scaling and the mapping of file errors. Each
 * slot runs by itself under QtTest, on temporary folders where it needs real files. The card root,
 * the icon lookup counter and the QStandardPaths test mode belong to the process, so a slot that
 * changes them can affect those after it.
 */
#include "DiskInformation.h"
#include "ErrorConverter.h"
#include "IconProvider.h"
#include "SdCardDirectory.h"

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::etc;
using nuv::lodge::comm::CommandErrorCode;
using nuv::lodge::file::AbstractFile;

class TestDiskHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardVolumesOnInjectedRoot()
    {
        QTemporaryDir root;
        // Made out of order on purpose: the expected list is case-sensitive, with capitals before
        // "alpha", and leaves out the plain file.
        for (const char *name : {"ZETA", "CARD", "alpha"})
            QDir(root.path()).mkdir(name);
        QFile(root.filePath("file.txt")).open(QIODevice::WriteOnly);
        SdCardDirectory::setRoot(root.path());
        QStringList names;
        for (const QFileInfo &info : SdCardDirectory::get())
            names << info.fileName();
        QCOMPARE(names, (QStringList {"CARD", "ZETA", "alpha"}));

        SdCardDirectory::setRoot(root.filePath("missing"));
        QVERIFY(SdCardDirectory::get().isEmpty());
        // A null root ends the injection; left in place, the missing folder would still be the
        // root for later slots.
        SdCardDirectory::setRoot(QString());
        QCOMPARE(SdCardDirectory::roots().size(), 2);
    }

    void volumeName()
    {
        QCOMPARE(SdCardVolumeName::get("/media/user/CARD"), QString("CARD"));
        QCOMPARE(SdCardVolumeName::get("/media/user/CARD/"), QString("CARD"));
    }

    void diskInformation()
    {
        QTemporaryDir dir;
        DiskInformation info(QDir(dir.path()));
        QVERIFY(info.totalSize > 0);
        QVERIFY(info.freeSize >= 0 && info.freeSize <= info.totalSize);
        DiskInformation none(QDir("/no/such/folder/anywhere"));
        QVERIFY(none.totalSize >= 0);
    }

    void trash()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        const QString path = dir.filePath("gone.txt");
        QFile(path).open(QIODevice::WriteOnly);
        QVERIFY(TrashBoxSender::send(path));
        QVERIFY(!QFile::exists(path));
        // The first send took the file away, so a second one has nothing to move and must report
        // failure.
        QVERIFY(!TrashBoxSender::send(path));
    }

    void iconsAskedOncePerSuffix()
    {
        // Counted from here, but the wave suffix must not have been looked up earlier in the
        // process, or the first call would add nothing.
        const int before = IconProvider::lookupCount();
        IconProvider::waveFileIcon();
        IconProvider::waveFileIcon();
        QCOMPARE(IconProvider::lookupCount(), before + 1);
        IconProvider::midiFileIcon();
        QCOMPARE(IconProvider::lookupCount(), before + 2);
    }

    void scaledDragPicture()
    {
        QPixmap picture(100, 60);
        picture.fill(Qt::red);
        QCOMPARE(AlphaPixmapCreator::execute(picture, 0.25, 0).size(), QSize(25, 15));
    }

    void fileErrorConversions_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("messageType");
        QTest::addColumn<int>("outcome");
        QTest::newRow("none") << 0 << 0 << int(CommandErrorCode::NoError);
        QTest::newRow("read") << 1 << 2 << int(CommandErrorCode::FileReadError);
        QTest::newRow("write") << 2 << 3 << int(CommandErrorCode::FileWriteError);
        QTest::newRow("format") << 3 << 4 << int(CommandErrorCode::FileFormatError);
        QTest::newRow("model") << 4 << 7 << int(CommandErrorCode::OtherFileError);
        QTest::newRow("too large") << 5 << 8 << int(CommandErrorCode::FileTooLarge);
        // Values outside 0 to 5 share message type 0 with "none"; only the outcome tells them
        // apart.
        QTest::newRow("marker") << 6 << 0 << int(CommandErrorCode::OtherFileError);
        QTest::newRow("negative") << -3 << 0 << int(CommandErrorCode::OtherFileError);
    }

    void fileErrorConversions()
    {
        QFETCH(int, error);
        const auto e = AbstractFile::Error::E(error);
        QTEST(ErrorConverter::AbstractFileErrorToMessageDialogType(e), "messageType");
        // QTEST fetches the column by the exact type of the value, hence the cast to int.
        QTEST(int(ErrorConverter::AbstractFileErrorToCommandErrorCode(e)), "outcome");
    }
};

BRIMLET_TEST_MAIN(TestDiskHelpers)
#include "tst_diskhelpers.moc"
