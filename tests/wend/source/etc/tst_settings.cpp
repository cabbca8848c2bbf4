/*
 * Takes the single Settings object through its life: the values of a first start, saving and
 * loading, odd values placed straight into its QSettings store, the data folder, and the records
 * of detachable tabs. All tests share that object and its file, so the order of the slots matters:
 * the defaults have to be checked before a later test changes a field or writes the file. Private
 * members are used directly to set up and inspect each case.
 */
#include "DirectoryManager.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::etc;

class TestSettings : public QObject
{
    Q_OBJECT

    QSettings *store() { return Settings::get()->m_settings; }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the first QSettings and the first Settings::get(): the standard paths
        // then lead to folders meant for tests, and the store is opened there instead of in the
        // user's own configuration.
        QStandardPaths::setTestModeEnabled(true);
        // A temporary store made only to learn its file name. The file of an earlier run has to
        // go, or firstStartDefaults() would read saved values.
        const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                       "KAVRO/ZIB/BrimletHVK", "settings")
                                     .fileName();
        QFile::remove(file);
    }

    void firstStartDefaults()
    {
        Settings *s = Settings::get();
        // Confirms that the store really lies below the test location before anything is written
        // to it.
        QVERIFY(s->m_settings->fileName().startsWith(
                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
        QVERIFY(s->m_settings->fileName().endsWith("KAVRO/ZIB/BrimletHVK/settings.ini"));
        QCOMPARE(s->m_defaultDataDirectory,
                 QDir(DefaultDataRootPath::get()).absoluteFilePath("KAVRO/ZIB/BrimletHVK/Data"));
        QCOMPARE(s->m_mainDataDirectory, s->m_defaultDataDirectory);
        QVERIFY(s->m_midiAutoSearch);
        QVERIFY(s->m_midiInDeviceName.isEmpty());
        QVERIFY(s->m_midiOutDeviceName.isEmpty());
        QCOMPARE(s->m_midiOutWaitTime, 0u);
        QCOMPARE(s->m_lastConnectedRevision, 0u);
        QCOMPARE(s->m_phraseChannel, 0);
        QCOMPARE(s->m_phraseConvertFrom, 1);
        QCOMPARE(s->m_phraseFromMeasure, 1);
        QCOMPARE(s->m_phraseConvertTo, 1);
        QCOMPARE(s->m_phraseToMeasure, 9999);
        QVERIFY(s->m_phraseBlockingEvents.isEmpty());
        // The default window is 800 x 600 and centred on the free area of the primary screen, so
        // the expected centre is taken from the screen at run time.
        QCOMPARE(s->m_windowGeometry.size(), QSize(800, 600));
        QCOMPARE(s->m_windowGeometry.center(),
                 QGuiApplication::primaryScreen()->availableGeometry().center());
        // Reading defaults must not write them: until something is saved there is no file.
        QVERIFY(!QFile::exists(s->m_settings->fileName()));
    }

    void saveAndLoadEveryKey()
    {
        Settings *s = Settings::get();
        // The values differ from the defaults checked in firstStartDefaults(), so a key that is
        // not written or not read back cannot pass by chance.
        s->m_mainDataDirectory = "/data/here";
        s->m_lastConnectedModel = "QJ-7T";
        s->m_lastConnectedRevision = 0x0110;
        s->m_sdCardDirectory = "/media/card";
        s->m_windowGeometry = QRect(10, 20, 300, 400);
        s->m_midiAutoSearch = false;
        s->m_midiInDeviceName = "in";
        s->m_midiOutDeviceName = "out";
        s->m_midiOutWaitTime = 7;
        s->m_phraseChannel = 3;
        s->m_phraseConvertFrom = 2;
        s->m_phraseFromMeasure = 5;
        s->m_phraseConvertTo = 0;
        s->m_phraseToMeasure = 64;
        s->m_phraseBlockingEvents = {PhraseConvertEvents::Note, PhraseConvertEvents::E(9)};
        s->save();
        // Has to stand between save() and the look at the file, so that pending writes are done by
        // then.
        s->finishWrites();
        QVERIFY(QFile::exists(s->m_settings->fileName()));

        // A second store on the same file sees what was written.
        QSettings file(s->m_settings->fileName(), QSettings::IniFormat);
        QCOMPARE(file.value("Midi/OutWaitTime").toUInt(), 7u);
        QCOMPARE(file.value("LastConnectedModel").toString(), QString("QJ-7T"));
        const QString events = file.value("PhraseConverter/BlockingEvents").toString();
        // A QSet has no fixed order, so both orders are accepted. Each event is followed by a
        // comma, the last one too. E(9) appears as CC007 because controllers start at 2.
        QVERIFY(events == "Note,CC007," || events == "CC007,Note,");

        // The spies are set up before load(), which has to announce the model and the window
        // geometry once each.
        QSignalSpy model(s, SIGNAL(loadedLastConnectedModel(QString)));
        QSignalSpy geometry(s, SIGNAL(loadedWindowGeometry(QRect)));
        // These fields are spoilt on purpose, so that the right values afterwards can only come
        // from load().
        s->m_mainDataDirectory.clear();
        s->m_phraseBlockingEvents.clear();
        s->m_midiAutoSearch = true;
        s->load();
        QCOMPARE(s->m_mainDataDirectory, QString("/data/here"));
        QCOMPARE(s->m_lastConnectedRevision, 0x0110u);
        QCOMPARE(s->m_windowGeometry, QRect(10, 20, 300, 400));
        QVERIFY(!s->m_midiAutoSearch);
        QCOMPARE(s->m_midiOutDeviceName, QString("out"));
        QCOMPARE(s->m_phraseChannel, 3);
        QCOMPARE(s->m_phraseToMeasure, 64);
        QCOMPARE(s->m_phraseBlockingEvents,
                 (QSet<PhraseConvertEvents::E> {PhraseConvertEvents::Note,
                                                PhraseConvertEvents::E(9)}));
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.at(0).at(0).toString(), QString("QJ-7T"));
        QCOMPARE(geometry.count(), 1);
    }

    void phraseValuesOnReading_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("readFrom");
        QTest::addColumn<int>("readTo");
        QTest::addColumn<int>("eventCount");

        // From is limited to 3 and To to 2. The empty part between the two commas is skipped and
        // adds no event.
        QTest::newRow("clamped") << "7"
                                 << "5"
                                 << "Note,,CC007" << 3 << 2 << 2;
        QTest::newRow("in range") << "3"
                                  << "2"
                                  << "" << 3 << 2 << 0;
        QTest::newRow("negative reads as 0") << "-1"
                                             << "-1"
                                             << "CC007" << 0 << 0 << 1;
        // 4294967295 is the largest 32-bit unsigned number. It must end at the upper limit of 3
        // and not wrap round to -1, which would read as 0.
        QTest::newRow("large") << "4294967295"
                               << "3"
                               << "" << 3 << 2 << 0;
        // Text that is no number reads as 0. The word "bogus" is not dropped but counts as one
        // event, Unknown, which together with Note makes 2.
        QTest::newRow("not a number") << "x"
                                      << "y"
                                      << "bogus,Note" << 0 << 0 << 2;
    }

    void phraseValuesOnReading()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, events);
        // Written as text, the form in which an INI file holds its values, so that load() has to
        // do the conversion and the limiting.
        store()->setValue("PhraseConverter/From", from);
        store()->setValue("PhraseConverter/To", to);
        store()->setValue("PhraseConverter/BlockingEvents", events);
        Settings::get()->load();
        QTEST(Settings::get()->m_phraseConvertFrom, "readFrom");
        QTEST(Settings::get()->m_phraseConvertTo, "readTo");
        QTEST(Settings::get()->m_phraseBlockingEvents.size(), "eventCount");
    }

    void unknownEventStaysBlockedAsNone()
    {
        // Setting texts are matched with their case, so "cc007" is not CC007. It stays in the set
        // as Unknown and the set is not empty.
        store()->setValue("PhraseConverter/BlockingEvents", "cc007");
        Settings::get()->load();
        QCOMPARE(Settings::get()->m_phraseBlockingEvents,
                 QSet<PhraseConvertEvents::E> {PhraseConvertEvents::Unknown});
    }

    // Only the default folder is made when missing; a chosen one that is gone stays gone.
    void onlyTheDefaultDataDirectoryIsCreated()
    {
        QTemporaryDir dir;
        Settings *s = Settings::get();
        // The Settings object is shared with the other tests, so the default is put back at the
        // end.
        const QString before = s->m_defaultDataDirectory;
        s->m_defaultDataDirectory = dir.filePath("home/Music/Data");
        // Another spelling of the default folder, with ".." and an ending slash. It must be
        // recognised as the same folder and created, while the path handed back keeps its
        // spelling.
        s->m_mainDataDirectory = dir.filePath("home/Music/../Music/Data/");
        QCOMPARE(s->mainDataDirectory(), dir.filePath("home/Music/../Music/Data/"));
        QVERIFY(QFileInfo(dir.filePath("home/Music/Data")).isDir());
        QVERIFY(s->mainDataDirectoryExists());

        s->m_mainDataDirectory = dir.filePath("a/b/c");
        QCOMPARE(s->mainDataDirectory(), dir.filePath("a/b/c"));
        QVERIFY(!s->mainDataDirectoryExists());
        // Not even the first missing parent may appear for a folder that is not the default one.
        QVERIFY(!QFileInfo::exists(dir.filePath("a")));
        s->m_defaultDataDirectory = before;
    }

    void detachableTabRecords()
    {
        // Starts with values that are not the defaults: loading a tab without a record must reset
        // them and not leave them as they were.
        DetachableTabSettings empty;
        empty.detached = true;
        empty.geometry = QRect(1, 1, 1, 1);
        Settings::get()->loadDetachableTabSettings(empty, "nothing-here");
        QVERIFY(!empty.detached);
        QVERIFY(empty.geometry.isNull());

        DetachableTabSettings tab {"Editor-Tab", true, QRect(5, 6, 70, 80), false};
        Settings::get()->saveDetachableTabSettings(tab);
        // Saved while maximized: the detached flag is written, the geometry is kept.
        DetachableTabSettings maximized {"Editor-Tab", false, QRect(0, 0, 9, 9), true};
        Settings::get()->saveDetachableTabSettings(maximized);

        DetachableTabSettings read;
        Settings::get()->loadDetachableTabSettings(read, "Editor-Tab");
        QVERIFY(!read.detached);
        QCOMPARE(read.geometry, QRect(5, 6, 70, 80));
        // Loading fills in the detached flag and the geometry; the id is left for the caller to
        // set.
        QVERIFY(read.id.isEmpty());
        QCOMPARE(store()->value("DetachableTab/Editor-Tab-Detached").toBool(), false);
    }

    // A settings file of an earlier version keeps a tab's record under its title: read
    // until the tab's own record is written; what that one lacks (the place of a tab
    // closed maximized) still comes from the earlier record.
    void detachableTabRecordOfAnEarlierVersion()
    {
        store()->setValue("DetachableTab/Tone- LFO -Detached", true);
        store()->setValue("DetachableTab/Tone- LFO -Geometry", QRect(1, 2, 30, 40));
        DetachableTabSettings read;
        Settings::get()->loadDetachableTabSettings(read, "Tone-tabLFO", "Tone- LFO ");
        QVERIFY(read.detached);
        QCOMPARE(read.geometry, QRect(1, 2, 30, 40));

        // Writes the detached flag only, because the last member marks the tab as maximized. The
        // next load therefore mixes two sources: false from the tab's own record and the rectangle
        // from the one under the title.
        Settings::get()->saveDetachableTabSettings(
                {"Tone-tabLFO", false, QRect(0, 0, 9, 9), true});
        Settings::get()->loadDetachableTabSettings(read, "Tone-tabLFO", "Tone- LFO ");
        QVERIFY(!read.detached);
        QCOMPARE(read.geometry, QRect(1, 2, 30, 40));
        // Saved while not maximized, so the tab's own record now has a geometry too, and from here
        // on it wins over the earlier one.
        Settings::get()->saveDetachableTabSettings(
                {"Tone-tabLFO", true, QRect(5, 6, 70, 80), false});
        Settings::get()->loadDetachableTabSettings(read, "Tone-tabLFO", "Tone- LFO ");
        QVERIFY(read.detached);
        QCOMPARE(read.geometry, QRect(5, 6, 70, 80));
    }
};

BRIMLET_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
