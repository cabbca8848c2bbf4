/*
 * Checks how the velk Settings class chooses its pair of INI files, which keys land in the shared
 * and which in the user file, and how the output folder is resolved. Tests that touch the disk
 * start from a file name inside a temporary folder. Saves go through the writer of a second
 * Settings class, in nuv::lodge::etc, so written() has to run before a saved file is examined.
 * Tests that set the global s_current put the earlier pointer back before their local object dies.
 */
#include "../../../wend/source/etc/Settings.h"
#include "PsUtility.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

class TstVelkSettings : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // What a save has handed to the settings' writer is on the disk.
    static void written() { nuv::lodge::etc::Settings::get()->finishWrites(); }

    // Creates the file empty, or empties it, and closes it as f goes out of scope. The file has to
    // exist for Settings to use the given path; programFolderWithoutFile() shows the other case.
    QString existingFile(const QString &name)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }

private Q_SLOTS:
    void disabledReadsNothing()
    {
        Settings s(QString(), false);
        QVERIFY(s.m_iniPath.isEmpty());
        QVERIFY(s.m_values.isEmpty());
        // The order counts: the non-const operator[] inserts an invalid value for the missing key,
        // so the map is checked for emptiness before it and contains the key after it.
        QCOMPARE(s.m_values[QStringLiteral("TableListPath")].toString(), QString());
        QVERIFY(s.m_values.contains(QStringLiteral("TableListPath")));
        QVERIFY(!s.m_values.value(QStringLiteral("TableListPath")).isValid());
        s.save();
    }

    void keys()
    {
        QCOMPARE(Settings::generatePsDataKey(PS::TONE, Settings::PsDataType::PresetNumber),
                 QStringLiteral("Tone_PresetNumber"));
        // 14 is a type without a name: the key keeps category and underscore but gets no suffix.
        QCOMPARE(Settings::generatePsDataKey(PS::TONE, Settings::PsDataType::E(14)),
                 QStringLiteral("Tone_"));
    }

    // Unset, the generated files go to the application's own folder, whatever the current
    // directory; a relative setting counts from that folder too, an absolute one stays.
    void outputFolder()
    {
        Settings *before = Settings::s_current;
        Settings s(existingFile(QStringLiteral("out.ini")), true);
        Settings::s_current = &s;
        const QString local
                = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        const QString own = local + QStringLiteral("/Source");
        QCOMPARE(Settings::outputFolder(), own);
        s.m_values[QStringLiteral("SourceOutputPath")] = QStringLiteral("out");
        QCOMPARE(Settings::outputFolder(), local + QStringLiteral("/out"));
        // The joined path is cleaned: out/../gen/ loses the dot-dot step and the trailing slash.
        s.m_values[QStringLiteral("SourceOutputPath")] = QStringLiteral("out/../gen/");
        QCOMPARE(Settings::outputFolder(), local + QStringLiteral("/gen"));
        s.m_values[QStringLiteral("SourceOutputPath")] = m_dir.filePath(QStringLiteral("abs"));
        QCOMPARE(Settings::outputFolder(), m_dir.filePath(QStringLiteral("abs")));
        Settings::s_current = nullptr;
        QCOMPARE(Settings::outputFolder(), own);
        Settings::s_current = before;
    }

    // The value an earlier default stored, "Source", read back with the current directory
    // somewhere else: still the local data folder's "Source", never the current directory's.
    void storedRelativeOutputFolderIgnoresCurrentDirectory()
    {
        Settings *before = Settings::s_current;
        const QString named = existingFile(QStringLiteral("stored.ini"));
        {
            // Leaving the block destroys this QSettings object, which writes its pending value to
            // disk before Settings reads the file.
            QSettings user(m_dir.filePath(QStringLiteral("stored.user.ini")), QSettings::IniFormat);
            user.setValue(QStringLiteral("SourceOutputPath"), QStringLiteral("Source"));
        }
        Settings s(named, true);
        QCOMPARE(s.m_values.value(QStringLiteral("SourceOutputPath")).toString(),
                 QStringLiteral("Source"));
        const QString previous = QDir::currentPath();
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        Settings::s_current = &s;
        // The result is kept and compared only after pointer and directory are restored, so a
        // wrong folder does not disturb later tests.
        const QString folder = Settings::outputFolder();
        Settings::s_current = before;
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(folder,
                 QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                         + QStringLiteral("/Source"));
        QVERIFY(!folder.startsWith(QDir(elsewhere.path()).absolutePath()));
    }

    void existingFileNamesBothFiles()
    {
        const QString named = existingFile(QStringLiteral("my.settings.ini"));
        Settings s(named, true);
        QCOMPARE(s.m_iniPath, QFileInfo(named).absoluteFilePath());
        // The user file takes the name up to the first dot: my.settings.ini gives my.user.ini, not
        // my.settings.user.ini.
        QCOMPARE(s.m_userIniPath, m_dir.filePath(QStringLiteral("my.user.ini")));
        // No save() is needed here: construction alone hands the defaults to the writer.
        written();
        QSettings shared(s.m_iniPath, QSettings::IniFormat);
        QSettings user(s.m_userIniPath, QSettings::IniFormat);
        QCOMPARE(shared.value(QStringLiteral("Tone_Directory")).toString(), QStringLiteral("Data"));
        QCOMPARE(shared.value(QStringLiteral("Tone_PresetList")).toString(),
                 QStringLiteral("List/PresetTone.lst"));
        QCOMPARE(shared.value(QStringLiteral("Tone_UserNumber")).toUInt(),
                 unsigned(PS::PsUtility::categoryInfo(PS::TONE).areaCount[PS::User]));
        QCOMPARE(user.value(QStringLiteral("Tone_GenerateSource")).toBool(), true);
        // A missing key would read as QRect(), whose width and height are 0, so this match also
        // proves that the default was stored.
        QCOMPARE(user.value(QStringLiteral("Tone_WindowGeometry")).toRect(), QRect(-1, -1, -1, -1));
        QCOMPARE(user.value(QStringLiteral("SourceOutputPath")).toString(), QString());
        QVERIFY(user.value(QStringLiteral("TableListPath")).toString().endsWith("table.lst"));
        QVERIFY(!shared.contains(QStringLiteral("SourceOutputPath")));
    }

    // Three keys, three behaviours: PlsListPath is changed but not stored in the user file,
    // FilterTableListPath is stored but not loaded again, and ToneSyncPart survives the round
    // trip.
    void keysKeptInOneDirectionOnly()
    {
        const QString named = existingFile(QStringLiteral("one.ini"));
        {
            Settings s(named, true);
            s.m_values[QStringLiteral("PlsListPath")] = QStringLiteral("elsewhere/");
            s.m_values[QStringLiteral("FilterTableListPath")] = QStringLiteral("filters.lst");
            s.m_values[QStringLiteral("ToneSyncPart")] = 3;
            s.save();
            written();
            QSettings user(s.m_userIniPath, QSettings::IniFormat);
            QVERIFY(!user.contains(QStringLiteral("PlsListPath")));
            QCOMPARE(user.value(QStringLiteral("FilterTableListPath")).toString(),
                     QStringLiteral("filters.lst"));
        }
        Settings again(named, true);
        // Written but never read back: after a restart it holds no value.
        QVERIFY(!again.m_values.value(QStringLiteral("FilterTableListPath")).isValid());
        QCOMPARE(again.m_values.value(QStringLiteral("ToneSyncPart")).toInt(), 3);
    }

    void programFolderWithoutFile()
    {
        const QString dir = QCoreApplication::applicationDirPath();
        const QString base = QFileInfo(QCoreApplication::arguments().at(0)).fileName();
        Settings s(m_dir.filePath(QStringLiteral("absent.ini")), true);
        // When the named file is absent the whole given path is dropped, folder included, in
        // favour of the program's own folder and file name.
        QCOMPARE(s.m_iniPath, dir + '/' + base + QStringLiteral(".ini"));
        QCOMPARE(s.m_userIniPath, dir + '/' + base + QStringLiteral(".user.ini"));
        written();
        QVERIFY(QFile::exists(s.m_iniPath));
        // These files lie beside the test program, outside m_dir, so the temporary folder's
        // cleanup does not reach them.
        QFile::remove(s.m_iniPath);
        QFile::remove(s.m_userIniPath);
    }
};

// applicationDirPath() and arguments() need a QCoreApplication to exist while the tests run.
BRIMLET_TEST_GUILESS_MAIN(TstVelkSettings)
#include "tst_velksettings.moc"
