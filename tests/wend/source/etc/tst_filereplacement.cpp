#include "FileReplacement.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace nuv::lodge::etc;

namespace {

void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFileReplacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file at a fixed name is replaced whole: a link there is replaced, not written
    // through; the replaced file's mode is kept; a failed write leaves the old file.
    void fileReplacement()
    {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QString outside = folder.filePath("outside.csv");
        touch(outside, "outside");
        const QString linked = folder.filePath("linked.csv");
        QVERIFY(QFile::link(outside, linked));
        QVERIFY(FileReplacement::write(linked, "new"));
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(contentOf(linked), QByteArray("new"));
        QCOMPARE(contentOf(outside), QByteArray("outside"));

        const QString kept = folder.filePath("kept.csv");
        touch(kept, "old");
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
        // A second name for the old file sees the old content: it is not rewritten in place.
        QVERIFY(::link(QFile::encodeName(kept).constData(),
                       QFile::encodeName(folder.filePath("second.csv")).constData())
                == 0);
        QVERIFY(FileReplacement::write(kept, "replaced"));
        QCOMPARE(contentOf(kept), QByteArray("replaced"));
        QCOMPARE(contentOf(folder.filePath("second.csv")), QByteArray("old"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);

        {
            const nuv::test::FileSizeLimit limit(4);
            QVERIFY(limit.isSet());
            QVERIFY(!FileReplacement::write(kept, "too long"));
        }
        QCOMPARE(contentOf(kept), QByteArray("replaced"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList {"kept.csv", "linked.csv", "outside.csv", "second.csv"}));
        QVERIFY(!FileReplacement::write(folder.filePath("none/x.csv"), "x"));
    }
};

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
