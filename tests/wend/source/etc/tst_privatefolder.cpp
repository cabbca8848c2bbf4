/*
 * Runs PrivateFolder::clean() on real trees in temporary folders and compares what is left as
 * lists of text. make() builds a tree from such a list and tree() reads one back, so starting and
 * expected content share one notation. Beside the folder to clean lies a user's folder whose names
 * fit the same layout; links lead into it, and its listing must be the same before and after.
 */
#include "PrivateFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include "TestMain.h"

using nuv::lodge::etc::FolderLayout;
using nuv::lodge::etc::PrivateFolder;

namespace {

// Loose waves, and folders of waves: the layout of the tone builder's own folders.
const FolderLayout Waves {QStringLiteral(".*\\.wav"), QString(), nullptr};
// Holds a pattern for files, a pattern for sub-folders and the layout that applies inside those.
// tone-Ab12Cd fits with six characters after the dash, tone-toolong has seven and does not. Waves
// must be defined first, since its address is stored here.
const FolderLayout Folder {QStringLiteral(".*\\.wav"), QStringLiteral("tone-[A-Za-z0-9]{6}"),
                           &Waves};

// Each entry below root, links not followed: "dir/" a folder, "name@" a link, "name|" a
// FIFO, "name=" a socket, a file with its bytes.
QStringList tree(const QString &root)
{
    QStringList entries;
    // System is needed to list FIFOs, sockets and dangling links, and Hidden for names with a
    // leading dot. Without FollowSymlinks the iterator lists a link but does not enter it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(root).relativeFilePath(info.filePath());
        // lstat() describes the link itself where stat() would describe its target. If the call
        // fails, the zeroed mode fits no test and the entry is listed as a file.
        struct stat status {};
        ::lstat(QFile::encodeName(info.filePath()).constData(), &status);
        if (S_ISLNK(status.st_mode))
            entries << name + QLatin1Char('@');
        else if (S_ISDIR(status.st_mode))
            entries << name + QLatin1Char('/');
        else if (S_ISFIFO(status.st_mode))
            entries << name + QLatin1Char('|');
        else if (S_ISSOCK(status.st_mode))
            entries << name + QLatin1Char('=');
        else {
            QFile file(info.filePath());
            entries << name + QLatin1Char(' ')
                            + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                               : "unreadable");
        }
    }
    // The iterator gives no fixed order, so the expected lists in the data rows have to be written
    // in sorted order as well.
    entries.sort();
    return entries;
}

// Makes each entry of a tree() list below root; a link leads to `target`.
bool make(const QString &root, const QStringList &entries, const QString &target)
{
    for (const QString &entry : entries) {
        // The name ends at the first blank and the rest is the content: "a.wav a" is a file a.wav
        // holding "a". Names in these lists therefore cannot contain blanks.
        const QString name = entry.section(QLatin1Char(' '), 0, 0);
        // The last character decides the kind and is cut from the path. The entry "/" leaves an
        // empty name and so makes root itself, which folderItself() relies on.
        const bool marked = QStringLiteral("/@|=").contains(name.back());
        const QString path = QDir(root).filePath(marked ? name.chopped(1) : name);
        // Parents are made first, so an entry such as "tone-Ab12Cd/x.wav x" works even without an
        // entry for its folder.
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        const QByteArray encoded = QFile::encodeName(path);
        bool made = true;
        if (name.endsWith(QLatin1Char('/'))) {
            made = QDir().mkpath(path);
        } else if (name.endsWith(QLatin1Char('@'))) {
            made = QFile::link(target, path);
        } else if (name.endsWith(QLatin1Char('|'))) {
            made = ::mkfifo(encoded.constData(), 0600) == 0;
        } else if (name.endsWith(QLatin1Char('='))) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // sun_path has a fixed size. A path that does not fit with its ending zero makes the
            // whole call fail instead of binding to a shortened name.
            made = fd >= 0 && size_t(encoded.size()) < sizeof(address.sun_path);
            if (made) {
                qstrncpy(address.sun_path, encoded.constData(), sizeof(address.sun_path));
                made = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
            }
            // Closing the descriptor does not remove the socket's entry from the folder; it stays
            // there for the clean-up to meet.
            if (fd >= 0)
                ::close(fd);
        } else {
            QFile file(path);
            // A file with no content writes 0 bytes, which is a success; only a negative result is
            // an error.
            made = file.open(QIODevice::WriteOnly)
                    && file.write(entry.section(QLatin1Char(' '), 1).toUtf8()) >= 0;
        }
        if (!made)
            return false;
    }
    return true;
}

} // namespace

// A clean-up of a private folder takes what the application makes there and nothing of a
// link's target, whatever its names.
class TestPrivateFolder : public QObject
{
    Q_OBJECT

    // A user's folder with names the layout gives, the target of every link made.
    const QStringList m_users {"song.wav mine", "tone-Ab12Cd/", "tone-Ab12Cd/take.wav take",
                               "notes.txt notes"};

private Q_SLOTS:
    void clean_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("its files and folders go")
                << QStringList {"a.wav a", "tone-Ab12Cd/", "tone-Ab12Cd/x.wav x",
                                "tone-Ab12Cd/y.wav y"}
                << QStringList() << QStringList();
        // Kept entries are given without their content. Keeping a folder also spares the files in
        // it, while the second tone- folder goes.
        QTest::newRow("those kept stay")
                << QStringList {"a.wav a", "b.wav b", "tone-Ab12Cd/", "tone-Ab12Cd/x.wav x",
                                "tone-Ef34Gh/", "tone-Ef34Gh/x.wav x"}
                << QStringList {"b.wav", "tone-Ab12Cd"}
                << QStringList {"b.wav b", "tone-Ab12Cd/", "tone-Ab12Cd/x.wav x"};
        // All these names fit the layout, yet a link is never taken, and a folder that still holds
        // one stays too.
        QTest::newRow("links inside, a folder's name and a file's")
                << QStringList {"tone-Ab12Cd@", "linked.wav@", "tone-Ef34Gh/",
                                "tone-Ef34Gh/deeper.wav@"}
                << QStringList() << QStringList {"linked.wav@", "tone-Ab12Cd@", "tone-Ef34Gh/",
                                                 "tone-Ef34Gh/deeper.wav@"};
        // In tone-Ab12Cd only x.wav goes: notes.txt does not fit, and own/ is no folder of the
        // Waves layout, so y.wav inside it is not reached although its name fits. The folder stays
        // because it is not empty.
        QTest::newRow("folders it did not make")
                << QStringList {"music/", "music/x.wav x", "tone-Ab12Cd/", "tone-Ab12Cd/x.wav x",
                                "tone-Ab12Cd/own/", "tone-Ab12Cd/own/y.wav y",
                                "tone-Ab12Cd/notes.txt n", "tone-toolong/", "tone-toolong/z.wav z"}
                << QStringList()
                << QStringList {"music/", "music/x.wav x", "tone-Ab12Cd/", "tone-Ab12Cd/notes.txt n",
                                "tone-Ab12Cd/own/", "tone-Ab12Cd/own/y.wav y", "tone-toolong/",
                                "tone-toolong/z.wav z"};
        // The FIFO and the socket carry names that fit the file pattern, so it is their kind alone
        // that keeps them.
        QTest::newRow("only regular files")
                << QStringList {"fifo.wav|", "socket.wav=", "notes.txt n", "c.wav c"}
                << QStringList() << QStringList {"fifo.wav|", "notes.txt n", "socket.wav="};
    }
    void clean()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, left);
        QTemporaryDir root;
        const QString user = root.filePath("user");
        const QString folder = root.filePath("private");
        QVERIFY(make(user, m_users, QString()));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(make(folder, made, user));
        // clean() is given whole paths; the rows hold them relative to the folder, whose place is
        // known only now.
        for (QString &path : kept)
            path = QDir(folder).filePath(path);
        const QStringList users = tree(user);

        // The result is true even in rows where entries remain: leaving something that does not
        // fit the layout is no failure.
        QVERIFY(PrivateFolder::clean(folder, Folder, kept));
        QCOMPARE(tree(folder), left);
        QCOMPARE(tree(user), users);
        QVERIFY(QFileInfo(folder).isDir());
    }

    // A link at the folder's name is neither entered nor removed, the folder asked to go
    // too; a real one goes once empty.
    void folderItself_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("a link") << true << QStringList() << QStringList();
        QTest::newRow("emptied") << false << QStringList {"a.wav a"} << QStringList();
        QTest::newRow("something left") << false << QStringList {"a.wav a", "keep.txt k"}
                                        << QStringList {"keep.txt k"};
    }
    void folderItself()
    {
        QFETCH(bool, linked);
        QFETCH(QStringList, made);
        QFETCH(QStringList, left);
        QTemporaryDir root;
        const QString user = root.filePath("user");
        const QString folder = root.filePath("private");
        QVERIFY(make(user, m_users, QString()));
        const QStringList users = tree(user);
        if (linked)
            QVERIFY(QFile::link(user, folder));
        else
            QVERIFY(make(folder, QStringList {"/"} + made, user));

        // The fourth argument asks for the folder to go as well. A link in its place gives false,
        // but a real folder that stays because something is left in it still gives true.
        QCOMPARE(PrivateFolder::clean(folder, Folder, {}, true), !linked);
        QCOMPARE(tree(user), users);
        QCOMPARE(QFileInfo(folder).isSymLink(), linked);
        // exists() follows the link, and the user's folder behind it must still be there. A real
        // folder remains only if an entry did.
        QCOMPARE(QFileInfo::exists(folder), linked || !left.isEmpty());
        if (!linked)
            QCOMPARE(tree(folder), left);
    }

    void missingFolder()
    {
        QTemporaryDir root;
        // A folder that is not there counts as a failure, not as already cleaned.
        QVERIFY(!PrivateFolder::clean(root.filePath("gone"), Folder, {}, true));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
