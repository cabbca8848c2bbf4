/*
 * Checks how parameter sets and name lists move between text files and memory. The tests put input
 * files in a temporary directory, load or edit a PsDataContainer or PsDataList, and compare the
 * resulting state or the saved bytes. Both types report file trouble by throwing a
 * QFileDevice::FileError: ReadError for an absent file, WriteError for a save that could not
 * finish. Each slot ending in _data supplies the rows for the slot of the same name, so its column
 * names must match the QFETCH names.
 */
#include "FileSizeLimit.h"
#include "PsDataContainer.h"
#include "PsDataList.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

class TstPsFiles : public QObject
{
    Q_OBJECT
private:
    // Shared by all slots, so names must not collide: missing.tone, none.tone, nothing.lst and
    // out.lst have to stay absent.
    QTemporaryDir m_dir;

    // Creates or overwrites a file in m_dir. The bytes are flushed when file is destroyed on
    // return, so the caller can open the path at once.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void loadsPsFile_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CRLF") << QByteArray("\r\n");
    }
    void loadsPsFile()
    {
        QFETCH(QByteArray, lineEnd);
        // Only two keys survive from these lines. The first key appears twice and the later value,
        // Chorus, wins; a key followed by one TAB and nothing is kept with an empty value.
        const QByteArray text = "|TONE_TONE_DSP_ALGORITHM|0\tDelay" + lineEnd
                + "|TONE_TONE_LEVEL|0\t1\t2" + lineEnd // two TABs: skipped
                + "no tab here" + lineEnd + lineEnd
                + "0|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0\t" + lineEnd
                + "|TONE_NOT_A_PARAMETER|0\t9" + lineEnd // names no parameter: dropped
                + "|TONE_TONE_DSP_ALGORITHM|0\tChorus" + lineEnd;
        const QString path = write(QStringLiteral("a.tone"), text);
        PsDataContainer c(PS::TONE);
        c.unlock();
        c.m_sendCounter = -1;
        QSignalSpy loaded(&c, SIGNAL(loaded()));
        QSignalSpy changed(&c, SIGNAL(changed()));
        // Qt Test also fails the slot if this message never arrives, so the unknown name must be
        // reported, not just dropped.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("TONE_NOT_A_PARAMETER"));
        c.load(path, QStringLiteral("Piano"), PS::User, 12);
        QCOMPARE(loaded.count(), 1);
        // A load announces itself through loaded alone, although it filled two keys.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(c.values().size(), 2);
        QCOMPARE(c.getData(QStringLiteral("|TONE_TONE_DSP_ALGORITHM|0")), QStringLiteral("Chorus"));
        QVERIFY(c.existData(
                QStringLiteral("0|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0")));
        QCOMPARE(c.about(), QStringLiteral("Tone<User>(12: Piano)"));
        QVERIFY(!c.isLoading());
    }

    // A failed load must change nothing: the earlier value stays, the loading flag is down again,
    // and the memory type is still Work although the call asked for User.
    void failedLoadThrowsAndLeavesContainer()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        c.m_sendCounter = -1;
        c.setData(QStringLiteral("|TONE_TONE_LEVEL|0"), QStringLiteral("5"));
        bool thrown = false;
        try {
            c.load(m_dir.filePath(QStringLiteral("missing.tone")), QStringLiteral("x"), PS::User,
                   3);
        } catch (QFileDevice::FileError e) {
            thrown = e == QFileDevice::ReadError;
        }
        QVERIFY(thrown);
        QVERIFY(!c.isLoading());
        QCOMPARE(c.memType(), PS::Work);
        QCOMPARE(c.getData(QStringLiteral("|TONE_TONE_LEVEL|0")), QStringLiteral("5"));
    }

    // Keys are ordered as text: ':' (0x3A) sorts before '|' (0x7C), so "0:1|" comes before "0|",
    // and the key that begins with '|' comes last.
    void savesInKeyOrder()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        c.m_sendCounter = -1;
        c.setData(QStringLiteral("0|TONE_TONE_LEVEL|0"), QStringLiteral("1"));
        c.setData(QStringLiteral("0:1|TONE_TONE_LEVEL|0"), QStringLiteral("2"));
        c.setData(QStringLiteral("|TONE_TONE_DSP_ALGORITHM|0"), QString());
        // Neither sub nor sub/dir exists yet, so save has to create them.
        const QString path = m_dir.filePath(QStringLiteral("sub/dir/b.tone"));
        c.save(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("0:1|TONE_TONE_LEVEL|0\t2\n0|TONE_TONE_LEVEL|0\t1\n"
                            "|TONE_TONE_DSP_ALGORITHM|0\t\n"));
        // This set is never unlocked, yet load must fill it. The null string saved above returns
        // as an empty one, which Qt compares as equal.
        PsDataContainer back(PS::TONE);
        back.load(path, QString(), PS::Work, 0);
        QCOMPARE(back.values(), c.values());
    }

    // setInitialData only keeps defaults aside; clear then puts them in place of the current
    // values, so the octave shift vanishes and the level becomes 42.
    void initialDataAndClear()
    {
        const QString path = write(QStringLiteral("init.tone"), "|TONE_TONE_LEVEL|0\t42\n");
        PsDataContainer c(PS::TONE);
        c.unlock();
        c.m_sendCounter = -1;
        c.setInitialData(path);
        QVERIFY(c.values().isEmpty());
        c.setData(QStringLiteral("|TONE_TONE_OCT_SHIFT|0"), QStringLiteral("1"));
        c.clear(false);
        QCOMPARE(c.values().size(), 1);
        QCOMPARE(c.getData(QStringLiteral("|TONE_TONE_LEVEL|0")), QStringLiteral("42"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^file load error : "));
        // Unlike load, this logs the error instead of throwing. It also forgets the earlier
        // defaults, so the next clear leaves an empty set and not 42.
        c.setInitialData(m_dir.filePath(QStringLiteral("none.tone")));
        c.clear(false);
        QVERIFY(c.values().isEmpty());
    }

    void fileNames()
    {
        QCOMPARE(PsDataContainer::baseNameToFileName(PS::WAVEPARAM, QStringLiteral("A")),
                 QStringLiteral("A.waveparam"));
        QCOMPARE(PsDataContainer::baseNameToFileName(PS::LAYERTONE, QStringLiteral("Untitled")),
                 QStringLiteral("Untitled.layertone"));
    }

    void loadsNameList()
    {
        // The group title is trimmed, but a name keeps its leading blank. Only a '#' in the first
        // column starts a comment, and "$groupie" is a name because no blank follows "$group".
        const QString path = write(QStringLiteral("names.lst"),
                                   "$group  Piano \r\nGrand\r\n#comment\r\n #Upright\r\n"
                                   "$groupie\r\n$group Organ\r\nJazz\r\n");
        PsDataList list;
        list.load(path);
        QCOMPARE(list.names, QStringList({"Grand", " #Upright", "$groupie", "Jazz"}));
        QVERIFY(list.readOnly);
        QCOMPARE(list.groups.size(), 2);
        QCOMPARE(list.groups.at(0), qMakePair(0, QStringLiteral("Piano")));
        // A group stores the index of the first name after it: three names precede Organ, so it
        // starts at 3.
        QCOMPARE(list.groups.at(1), qMakePair(3, QStringLiteral("Organ")));

        // A copy keeps the groups and stays read-only.
        const PsDataList copy(list);
        QCOMPARE(copy.groups, list.groups);
        QVERIFY(copy.readOnly);

        const QString out = m_dir.filePath(QStringLiteral("out.lst"));
        // Saving a read-only list returns without an exception and creates no file.
        list.save(out);
        QVERIFY(!QFile::exists(out));
    }

    void savesPlainList()
    {
        const QString path = write(QStringLiteral("plain.lst"), "A\nB\n");
        PsDataList list;
        list.load(path);
        QVERIFY(!list.readOnly);
        list.names << QStringLiteral("C");
        list.save(path);
        PsDataList back;
        back.load(path);
        QCOMPARE(back.names, QStringList({"A", "B", "C"}));
        bool thrown = false;
        try {
            PsDataList().load(m_dir.filePath(QStringLiteral("nothing.lst")));
        } catch (QFileDevice::FileError e) {
            thrown = e == QFileDevice::ReadError;
        }
        QVERIFY(thrown);
    }

    // A save cut short throws and leaves the old file whole; a link planted at the name is
    // replaced, its target untouched.
    void savesWhole_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("parameter set") << false;
        QTest::newRow("name list") << true;
    }
    void savesWhole()
    {
        QFETCH(bool, list);
        const QByteArray text(3000, 'x');
        PsDataContainer set(PS::TONE);
        set.load(write(QStringLiteral("long.tone"), "|TONE_TONE_DSP_ALGORITHM|0\t" + text + "\n"),
                 QString(), PS::Work, 0);
        PsDataList names;
        names.names << QString::fromLatin1(text);
        const auto save = [&](const QString &path) {
            list ? names.save(path) : set.save(path);
        };
        // A new directory for each row, because QFile::link fails if the name is already taken.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("whole"));
        save(path);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray whole = saved.readAll();
        saved.close();
        QVERIFY(whole.endsWith(text + "\n"));

        bool thrown = false;
        {
            // The limit must cover the failing save alone; it ends with this block, before the
            // full-sized save over the link.
            const nuv::test::FileSizeLimit limit(100);
            QVERIFY(limit.isSet());
            try {
                save(path);
            } catch (QFileDevice::FileError e) {
                thrown = e == QFileDevice::WriteError;
            }
        }
        QVERIFY(thrown);
        // Opening by name again reads whichever file now stands at path, even if save had put a
        // new one there.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), whole);

        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        QFile target(outside);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.write("outside");
        target.close();
        const QString linked = dir.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(outside, linked));
        save(linked);
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(QFileInfo(linked).size(), whole.size());
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("outside"));
    }

    // A short list is padded up to count and an equal one is left alone, but a longer one gains an
    // entry: 6 names with count 5 become 7.
    void appendsNa_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("after");
        QTest::newRow("fills") << 3 << 5 << 5;
        QTest::newRow("equal") << 5 << 5 << 5;
        QTest::newRow("longer") << 6 << 5 << 7;
    }
    void appendsNa()
    {
        QFETCH(int, names);
        QFETCH(int, count);
        QFETCH(int, after);
        PsDataList list;
        for (int i = 0; i < names; ++i)
            list.names << QString::number(i);
        list.appendNa(count);
        QCOMPARE(list.names.size(), after);
        if (after > names)
            QCOMPARE(list.names.last(), QStringLiteral("//NA"));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TstPsFiles)
#include "tst_psfiles.moc"
