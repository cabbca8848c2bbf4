#include "../../../../wend/source/etc/Settings.h"
#include "DetachableTabWidget.h"
#include "FatStick.h"
#include "ConvertedCopies.h"
#include "DirectoryManager.h"
#include "FileCalls.h"
#include "FileReplacement.h"
#include "FileSizeLimit.h"
#include "HeldReads.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "SampleFileWriter.h"
#include "SampleFile.h"
#include "SampleFileConversion.h"
#include "ShardedTestMain.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneFixtures.h"
#include "ToneLoadSimulation.h"
#include "UserWaveToneGenerators.h"
#include "VelkSession.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSessionManager>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <thread>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Every sync of this process, counted by the thread it is made on: the GUI thread's hold
// the window for as long as the disk takes to flush.
std::atomic_int g_guiThreadSyncs {0};
std::atomic_int g_otherSyncs {0};

void countSync()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        ++g_guiThreadSyncs;
    else
        ++g_otherSyncs;
}

} // namespace

extern "C" int fsync(int fd)
{
    countSync();
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    countSync();
    return int(::syscall(SYS_fdatasync, fd));
}

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::ToneEditDelegate;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

using tonebuilder::areaOnKey;
using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;
using tonebuilder::drumValue;
using tonebuilder::selectOnly;
using tonebuilder::toneValue;

// The data folder's volume full: no file can be made in it, or, with `whileWritten`,
// the bytes of a file made there do not go in.
class FullVolume : public nuv::lodge::etc::FileSystemCalls
{
public:
    FullVolume(const QString &folder, bool whileWritten)
        : m_folder(QFileInfo(folder).canonicalFilePath())
        , m_whileWritten(whileWritten)
    {
        set(this);
    }
    ~FullVolume() override { set(nullptr); }

    int openat(int folder, const char *path, int flags, mode_t mode) override
    {
        const bool creates = (flags & O_TMPFILE) == O_TMPFILE || (flags & O_CREAT);
        if (!m_whileWritten && creates
            && QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(folder)).symLinkTarget()
                    == m_folder) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystemCalls::openat(folder, path, flags, mode);
    }
    ssize_t write(int fd, const void *data, size_t size) override
    {
        if (m_whileWritten) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystemCalls::write(fd, data, size);
    }

private:
    QString m_folder;
    bool m_whileWritten;
};

// At the first folder of temporary waves an Open opens on its worker, the page cleans
// the temporary waves on the GUI thread, as the store's word on an earlier Open makes it.
class CleanWhenWavesAreWritten : public nuv::lodge::etc::FileSystemCalls
{
public:
    explicit CleanWhenWavesAreWritten(Page &page)
        : m_page(page)
    {
        set(this);
    }
    ~CleanWhenWavesAreWritten() override { set(nullptr); }

    int openat(int folder, const char *path, int flags, mode_t mode) override
    {
        const QString name = QFile::decodeName(path);
        if (QThread::currentThread() != m_page.thread()
            && name.contains(QLatin1Char('/') + nuv::velk::data::TimbreEditDelegate::TempWavDirName
                             + QLatin1String("/tone-"))
            && !m_ran.exchange(true))
            QMetaObject::invokeMethod(
                    &m_page, [this] { m_page.toneModel().dropReplacedTempWavs(); },
                    Qt::BlockingQueuedConnection);
        return FileSystemCalls::openat(folder, path, flags, mode);
    }
    bool ran() const { return m_ran; }

private:
    Page &m_page;
    std::atomic_bool m_ran {false};
};

} // namespace

// "Open" on the tone builder page: written tone files of each type come back for editing.
class TestToneEditorFiles : public tonebuilder::PageTest
{
    Q_OBJECT

    nuv::test::SimulatedAreas m_areas;

    static void showLayer(Page &page, int layer)
    {
        page.findChild<QRadioButton *>(QStringLiteral("layer%1SelectRadioButton").arg(layer + 1))
                ->click();
    }

    // Three waves with values of their own, all but the second in folder; on a hex-layer
    // tone the first two on layer 2, the third on layer 5.
    void buildAroundOneStayingWave(Page &page, WaveLayout::TimbreType type, const QString &folder)
    {
        QRadioButton *choice = type == WaveLayout::Drum ? page.form()->drumRadioButton
                : type == WaveLayout::HexLayer          ? page.form()->hexLayerRadioButton
                                                        : page.form()->melodyRadioButton;
        choose(page, choice);
        const struct { int low, high, layer; } places[3][3] = {
                {{0, 39, 0}, {40, 79, 0}, {80, 127, 0}},
                {{36, 36, 0}, {38, 38, 0}, {40, 40, 0}},
                {{0, 40, 1}, {41, 90, 1}, {60, 127, 4}}};
        for (int i = 0; i < 3; ++i) {
            const auto &at = places[int(type)][i];
            if (type == WaveLayout::HexLayer)
                showLayer(page, at.layer);
            const QString name = QStringLiteral("Wave%1.wav").arg(i + 1);
            QUrl url = QUrl::fromLocalFile(
                    i == 1 ? wave(name, quint32(i + 1))
                           : tonebuilder::fixtureWave(folder, name, quint32(i + 1)));
            WaveArea::KeyVelocityRange range {at.low, at.high,
                                              type == WaveLayout::Melody ? 0 : 116, 127};
            WaveArea *area = page.form()->waveLayout->addWaveArea(range, url);
            QVERIFY(area);
            // The selection gives the area its values, as a drop does.
            selectOnly(page, {area});
            if (type == WaveLayout::Melody)
                page.form()->waveVolumeSpinBox->setValue(90 + i);
            else if (type == WaveLayout::HexLayer)
                page.findChild<QSpinBox *>(QStringLiteral("layerWaveVolumeSpinBox"))->setValue(90 + i);
        }
    }

    // The wave entries of the last edit status, as text.
    static QMap<QString, QString> storedWaveEntries()
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope,
                        QStringLiteral("KAVRO/ZIB/BrimletHVK"), QStringLiteral("last_edit_status"));
        const QRegularExpression entry(QStringLiteral("^(layer\\d)?wave\\d+[A-Za-z]"));
        QMap<QString, QString> entries;
        for (const QString &key : store.allKeys())
            if (entry.match(key).hasMatch())
                entries.insert(key, store.value(key).toString());
        return entries;
    }

    // The store as another process reads it from disk: this process's settings objects
    // share what they read of a file, a copy under another name is read anew.
    static QVariantMap storeOnDisk()
    {
        const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("KAVRO/ZIB/BrimletHVK"),
                                       QStringLiteral("last_edit_status"))
                                     .fileName();
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("store.ini"));
        if (!QFile::copy(path, copy))
            return {};
        QSettings read(copy, QSettings::IniFormat);
        QVariantMap values;
        for (const QString &key : read.allKeys())
            values.insert(key, read.value(key));
        return values;
    }

    // The waves the store on disk names, in order.
    static QStringList storedWavesOnDisk()
    {
        const QVariantMap store = storeOnDisk();
        QStringList waves;
        for (auto it = store.cbegin(); it != store.cend(); ++it)
            if (it.key().endsWith(QLatin1String("DataPath")))
                waves << it.value().toUrl().toLocalFile();
        waves.sort();
        return waves;
    }

    // A melody tone of two waves, written by Convert.
    QString twoWaveMelodyTone(const QString &name)
    {
        Page writer;
        melodyPage(writer);
        return convert(writer, name);
    }

    static QStringList gone(const QStringList &paths)
    {
        QStringList missing;
        for (const QString &path : paths)
            if (!QFileInfo::exists(path))
                missing << path;
        return missing;
    }

    // Every wave written fails, as on a full volume.
    static void types()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("melody") << int(WaveLayout::Melody);
        QTest::newRow("drum") << int(WaveLayout::Drum);
        QTest::newRow("hex layer") << int(WaveLayout::HexLayer);
    }


    // A wave dropped on a drum page's key 42, the page then ended as a quit ends it; empty
    // where the drop was refused.
    QString placedWave(const QString &name, quint32 seed)
    {
        const QString file = wave(name, seed);
        Page page;
        choose(page, page.form()->drumRadioButton);
        if (!nuv::test::dropWave(page.form()->waveLayout, file, 42, 120))
            return QString();
        return boxTexts(&page).isEmpty() && areas(page).size() == 1 ? file : QString();
    }

    // A start that names its one wave in `words` and keeps it in `state`.
    static bool startKeeps(Page &page, const QString &words, WaveArea::FileState state)
    {
        page.onAppInitializeFinished();
        const bool kept = nuv::test::awaitConversions(page.form()->waveLayout)
                && boxTexts(&page) == QStringList {words} && areas(page).size() == 1
                && areas(page).first()->fileState() == state;
        closeBoxes(&page);
        return kept;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start());
        // Hex-layer tones are converted too.
        m_areas.install(m_session.keyboard);
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
    }

    void cleanupTestCase()
    {
        m_session.stop();
    }

    void init() { clearStore(); }

    void openBringsBackWhatConvertWrote()
    {
        // Melody: the areas, the values and the algorithm come back.
        {
            Page page;
            melodyPage(page);
            page.form()->melodyCutoffSpinBox->setValue(17);
            page.form()->dspAlgorithmComboBox->setCurrentIndex(3);
            const QString file = convert(page, QStringLiteral("OPENME"));
            QVERIFY(QFileInfo::exists(file));
            const QList<QRectF> before = [&] {
                QList<QRectF> rects;
                for (WaveArea *area : areas(page))
                    rects << area->sceneBoundingRect();
                return rects;
            }();

            // Another tone edited meanwhile gives way to the opened one in the store too:
            // the opened tone's waves replaced the temporary ones it may have named.
            page.form()->melodyCutoffSpinBox->setValue(-5);
            QCOMPARE(open(page, file), QStringList());
            QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Melody);
            QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("OPENME"));
            QCOMPARE(page.form()->melodyCutoffSpinBox->value(), 17);
            QCOMPARE(page.form()->dspAlgorithmComboBox->currentIndex(), 3);
            QCOMPARE(page.toneModel().getEditMode(), ToneEditDelegate::EditLocal);
            QVERIFY(page.form()->waveLayout->acceptDrops());
            QCOMPARE(areas(page).size(), 2);
            QList<QRectF> after;
            for (WaveArea *area : areas(page))
                after << area->sceneBoundingRect();
            std::sort(after.begin(), after.end(), [](const QRectF &a, const QRectF &b) { return a.x() < b.x(); });
            QCOMPARE(after.size(), before.size());
            QCOMPARE(page.store().value(QStringLiteral("melodyCutoff")).toInt(), 17);
            for (WaveArea *area : areas(page))
                QVERIFY(page.waveParameters().contains(area));

            // Capitals are the same suffix; another suffix is no tone file.
            const QString capitals = QDir(m_session.data.path()).filePath(QStringLiteral("CAPS.ZTN"));
            QVERIFY(QFile::copy(file, capitals));
            page.form()->melodyCutoffSpinBox->setValue(0);
            QCOMPARE(open(page, capitals), QStringList());
            QCOMPARE(page.form()->melodyCutoffSpinBox->value(), 17);
            QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("CAPS"));
            page.form()->melodyCutoffSpinBox->setValue(9);
            QCOMPARE(open(page, wave(QStringLiteral("Melody1.wav"), 1)), QStringList());
            QCOMPARE(page.form()->melodyCutoffSpinBox->value(), 9);
        }
        // Drum: one-key areas at 116..127, instruments and the drum sends.
        {
            Page page;
            drumPage(page);
            page.form()->instCutoffSpinBox->setValue(21);
            page.form()->drumReverbSendSpinBox->setValue(55);
            const QString file = convert(page, QStringLiteral("DRUMS"));
            QVERIFY(QFileInfo::exists(file));
            Page other;
            choose(other, other.form()->melodyRadioButton);
            QCOMPARE(open(other, file), QStringList());
            QCOMPARE(other.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
            for (int key : {36, 38}) {
                WaveArea *area = areaOnKey(other, key);
                QVERIFY(area);
                const WaveArea::KeyVelocityRange range = area->keyVelocityRange();
                QCOMPARE(range.keyHigh, key);
                QCOMPARE(range.velocityLow, 116);
                QCOMPARE(range.velocityHigh, 127);
            }
            QCOMPARE(drumValue(other, 6, {36}), 170u);
            QCOMPARE(other.form()->drumReverbSendSpinBox->value(), 55);
            other.form()->waveLayout->scene()->clearSelection();
            areaOnKey(other, 36)->setSelected(true);
            QCOMPARE(other.form()->instCutoffSpinBox->value(), 21);
        }
    }

    // A tone's bytes follow from what the page shows: Monaural and Stereo again, a
    // restart from the store after them, and an Open of the tone give the bytes of the
    // tone that never went that way.
    void oneToneWhateverTheRoad()
    {
        const QString name = QStringLiteral("ROAD");
        QByteArray plain;
        {
            Page page;
            melodyPage(page);
            plain = nuv::test::tone::readAll(convert(page, name));
        }
        QVERIFY(plain.size() > 1000);
        {
            Page page;
            melodyPage(page);
            page.form()->monauralRadioButton->click();
            page.form()->stereoRadioButton->click();
            QCOMPARE(nuv::test::tone::readAll(convert(page, name)), plain);
            page.form()->releaseWavePushButton->click();
        }
        QString file;
        {
            Page restarted;
            restarted.onAppInitializeFinished();
            QCOMPARE(areas(restarted).size(), 2);
            file = convert(restarted, name);
            QCOMPARE(nuv::test::tone::readAll(file), plain);
        }
        Page opened;
        choose(opened, opened.form()->melodyRadioButton);
        QCOMPARE(open(opened, file), QStringList());
        QCOMPARE(nuv::test::tone::readAll(convert(opened, name)), plain);
    }

    // The name as typed names the file, dots and all, so no tone replaces another; the
    // name the keyboard shows is made of the letters it can show.
    void convertKeepsTheWholeName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("toneName");
        QTest::newRow("dot") << "Piano v1.2" << "Piano v1.2.ztn" << QByteArray("Piano v1.2");
        QTest::newRow("several dots") << "Str.old.new" << "Str.old.new.ztn" << QByteArray("Str.old.new");
        QTest::newRow("a wave's name") << "Bell.wav" << "Bell.ztn" << QByteArray("Bell.wav");
        QTest::newRow("a tone file's name") << "Bell.ztn" << "Bell.ztn" << QByteArray("Bell.ztn");
        QTest::newRow("foreign letters")
                << "ピアノ音色 Ré" << "ピアノ音色 Ré.ztn" << QByteArray("_____ R_");
        // One place each on the keyboard, as in the name field.
        const QString emoji = QString::fromUtf8("\xf0\x9f\x8e\xb9"); // U+1F3B9
        QTest::newRow("an emoji as the twelfth")
                << "ABCDEFGHIJK" + emoji << "ABCDEFGHIJK" + emoji + ".ztn"
                << QByteArray("ABCDEFGHIJK_");
        QTest::newRow("six emoji") << emoji.repeated(6) << emoji.repeated(6) + ".ztn"
                                   << QByteArray("______");
    }
    void convertKeepsTheWholeName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QByteArray, toneName);
        QDir data(m_session.data.path());
        for (const QString &old : data.entryList({QStringLiteral("*.ztn")}, QDir::Files))
            QVERIFY(data.remove(old));
        const QString neighbour = data.filePath(QStringLiteral("Piano v1.ztn"));
        QVERIFY(nuv::test::writeFile(neighbour, "another tone"));

        Page page;
        melodyPage(page);
        convert(page, typed);
        QStringList written = data.entryList({QStringLiteral("*.ztn")}, QDir::Files);
        written.sort();
        QStringList expected {file, QStringLiteral("Piano v1.ztn")};
        expected.sort();
        QCOMPARE(written, expected);
        QCOMPARE(nuv::test::tone::readAll(neighbour), QByteArray("another tone"));
        const QByteArray padded = toneName.leftJustified(16, '\0');
        for (uchar e = 0; e < 16; ++e) {
            uint letter = 0xdead;
            QVERIFY(page.toneModel().getParameter(letter, PS::TONE, 0, 0, e, false));
            QCOMPARE(letter, uint(uchar(padded[e])));
        }

        // Opened again, the tone keeps its name, dots and all.
        Page other;
        choose(other, other.form()->melodyRadioButton);
        QCOMPARE(open(other, data.filePath(file)), QStringList());
        QCOMPARE(other.form()->toneFileNameLineEdit->text(), QFileInfo(file).completeBaseName());
    }

    // A Convert the volume has no room for, or that finds no file it may replace at the
    // name, is a failed write; only a folder that cannot be opened is called missing.
    // What was at the name stays as it was.
    void convertRefusalSaysWhy_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        const QString writeError = QStringLiteral("File Write Error");
        QTest::newRow("no room for the file") << "room" << writeError;
        QTest::newRow("full while written") << "write" << writeError;
        QTest::newRow("write-protected tone file") << "protected" << writeError;
        QTest::newRow("FIFO at the name") << "fifo" << writeError;
        QTest::newRow("folder at the name") << "folder at the name" << writeError;
        QTest::newRow("folder missing")
                << "folder"
                << QStringLiteral("File Write Error:\nData File Folder Path does not exist.");
    }
    void convertRefusalSaysWhy()
    {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        const QDir data(m_session.data.path());
        const QString target = data.filePath(QStringLiteral("FULL.ztn"));
        const bool file = failure != QLatin1String("fifo")
                && failure != QLatin1String("folder at the name");
        if (failure == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        else if (!file)
            QVERIFY(QDir().mkpath(target));
        else
            QVERIFY(nuv::test::writeFile(target, "previous tone"));
        if (failure == QLatin1String("protected"))
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        const auto removeTarget = qScopeGuard([&] {
            QFile::remove(target);
            QDir(target).removeRecursively();
        });
        const QStringList before = data.entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        auto *settings = nuv::lodge::etc::Settings::get();
        Page page;
        melodyPage(page);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("FULL"));
        {
            // A folder under a file cannot be made.
            if (failure == QLatin1String("folder"))
                settings->m_mainDataDirectory = data.filePath(QStringLiteral("FULL.ztn/tones"));
            std::unique_ptr<FullVolume> full;
            if (failure != QLatin1String("folder"))
                full = std::make_unique<FullVolume>(data.path(), failure == QLatin1String("write"));
            page.form()->outputEditTargetToneFileButton->click();
            QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        }
        settings->m_mainDataDirectory = data.path();
        QCOMPARE(boxTexts(&page), QStringList {text});
        closeBoxes(&page);
        QCOMPARE(data.entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
        if (file)
            QCOMPARE(nuv::test::tone::readAll(target), QByteArray("previous tone"));
        else
            QVERIFY(QDir(target).isEmpty() || failure == QLatin1String("fifo"));
        QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
    }

    // The default data folder, missing on a share gone silent (a home on a network that
    // went to sleep): Convert's worker makes it and writes the tone into it; the GUI thread
    // makes no call there, and the page shows that it waits.
    void convertMakesTheMissingDefaultFolderOffTheGuiThread()
    {
        QTemporaryDir share;
        QVERIFY(share.isValid());
        const QString folder = QDir(share.path()).filePath(QStringLiteral("KAVRO/Data"));
        auto *settings = nuv::lodge::etc::Settings::get();
        const auto restore = qScopeGuard([settings, main = settings->m_mainDataDirectory,
                                          fallback = settings->m_defaultDataDirectory] {
            settings->m_mainDataDirectory = main;
            settings->m_defaultDataDirectory = fallback;
        });
        settings->m_mainDataDirectory = settings->m_defaultDataDirectory = folder;
        Page page;
        melodyPage(page);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("MADE"));
        {
            nuv::test::fileCalls::Watched watched(share.path());
            watched.silence();
            page.form()->outputEditTargetToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(watched.held() > 0, 30000);
            QVERIFY(page.toneFileWorkRunning());
            QCOMPARE(page.form()->loadCheckLabel->text(), QStringLiteral("Please Wait ..."));
            watched.answer();
            QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
            QVERIFY2(watched.guiThreadCalls() == 0, qPrintable(watched.guiThreadLog()));
        }
        closeBoxes(&page);
        page.toneModel().cancelToWaitLoadCompleted();
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("MADE.ztn"))).isFile());
    }

    // The last edit of an opened tone points at the waves the tone file gave: a logout,
    // which empties the runtime folder, must not take them. A wave gone all the same is
    // named once, keeps its place as missing, and the others come back.
    void lastEditOfAnOpenedToneSurvivesALogout()
    {
        QStringList waves;
        {
            Page page;
            melodyPage(page);
            page.openToneFile(convert(page, QStringLiteral("KEPT")));
            QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
            QCOMPARE(boxTexts(&page), QStringList());
            for (WaveArea *area : areas(page))
                waves << area->DataPath().toLocalFile();
        }
        QCOMPARE(waves.size(), 2);
        for (const QString &path : waves)
            QVERIFY2(path.startsWith(m_session.dataHome.path() + "/"), qPrintable(path));

        QVERIFY(QDir(m_session.runtime.path()).removeRecursively());
        QVERIFY(QDir().mkpath(m_session.runtime.path()));
        {
            Page next;
            next.onAppInitializeFinished();
            QStringList restored;
            for (WaveArea *area : areas(next))
                restored << area->DataPath().toLocalFile();
            QCOMPARE(restored, waves);
            QCOMPARE(boxTexts(&next), QStringList());
        }

        QVERIFY(QFile::remove(waves[0]));
        Page next;
        next.onAppInitializeFinished();
        QVERIFY(nuv::test::awaitConversions(next.form()->waveLayout));
        QCOMPARE(areas(next).size(), 2);
        QStringList shown;
        for (WaveArea *area : areas(next))
            shown << QStringLiteral("%1 %2").arg(area->DataPath().toLocalFile()).arg(area->isMissing());
        QCOMPARE(shown, (QStringList {waves[0] + " 1", waves[1] + " 0"}));
        QCOMPARE(boxTexts(&next),
                 QStringList {QStringLiteral("Waveform files does not exist.\n")
                              + QDir::toNativeSeparators(waves[0])});
        closeBoxes(&next);
    }

    // A start with one wave's stick pulled (every call on it fails) and another's file
    // gone: one box names each under its words, both keep their places as missing and
    // their entries, and the next start with the files back has them again.
    void wavesUnreadableAtAStartAreNamedAndKept()
    {
        nuv::test::FatStick stick;
        if (!stick.unavailable.isEmpty())
            QSKIP(qPrintable(stick.unavailable));
        QVERIFY2(stick.failure.isEmpty(), qPrintable(stick.failure));
        const QString onStick = tonebuilder::fixtureWave(stick.mountPoint, QStringLiteral("Snare16.wav"), 42);
        const QString gone = wave(QStringLiteral("Gone16.wav"), 7);
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, onStick, 42, 120));
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, gone, 44, 120));
            QCOMPARE(boxTexts(&page), QStringList());
        }
        const QMap<QString, QString> stored = storedWaveEntries();
        QCOMPARE(stored.keys().filter(QRegularExpression(QStringLiteral("DataPath$"))).size(), 2);
        const auto shown = [](Page &page) {
            QStringList waves;
            for (WaveArea *area : areas(page))
                waves << QStringLiteral("%1 %2").arg(area->keyVelocityRange().keyLow).arg(int(area->fileState()));
            waves.sort();
            return waves;
        };
        stick.replug();
        stick.pull();
        QVERIFY(QFile::rename(gone, gone + QStringLiteral(".away")));
        {
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            QCOMPARE(boxTexts(&page),
                     QStringList {QStringLiteral("Waveform files cannot be read.\n")
                                  + QDir::toNativeSeparators(onStick)
                                  + QStringLiteral("\n\nWaveform files does not exist.\n")
                                  + QDir::toNativeSeparators(gone)});
            closeBoxes(&page);
            QCOMPARE(shown(page), (QStringList {QStringLiteral("42 %1").arg(int(WaveArea::Unreadable)),
                                                QStringLiteral("44 %1").arg(int(WaveArea::Gone))}));
            for (WaveArea *area : areas(page)) {
                selectOnly(page, {area});
                QVERIFY(page.form()->instWaveFileNameLabel->text().contains(
                        area->keyVelocityRange().keyLow == 42 ? QStringLiteral("(cannot be read)")
                                                              : QStringLiteral("(does not exist)")));
            }
        }
        QCOMPARE(storedWaveEntries(), stored);

        stick.replug();
        QVERIFY2(stick.failure.isEmpty(), qPrintable(stick.failure));
        QVERIFY(QFile::rename(gone + QStringLiteral(".away"), gone));
        Page page;
        page.onAppInitializeFinished();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(boxTexts(&page), QStringList());
        QCOMPARE(shown(page), (QStringList {QStringLiteral("42 0"), QStringLiteral("44 0")}));
    }

    void aStartKeepsAWaveWhoseFileIsNoLongerARegularOne_data()
    {
        QTest::addColumn<QString>("put");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a device") << "device";
        QTest::newRow("a folder") << "folder";
    }
    // A start whose last edit's wave is now a FIFO, a device or a folder: the wave stays,
    // crossed and named as one that cannot be read, and its entries stay in the store.
    void aStartKeepsAWaveWhoseFileIsNoLongerARegularOne()
    {
        QFETCH(QString, put);
        const QString file = placedWave(QStringLiteral("Turned%1.wav").arg(put), 31);
        QVERIFY(!file.isEmpty());
        const QMap<QString, QString> stored = storedWaveEntries();
        QVERIFY(QFile::remove(file));
        const auto removeIt = qScopeGuard([&file] {
            QFile::remove(file);
            QDir(file).removeRecursively();
        });
        if (put == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        else if (put == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), file));
        else
            QVERIFY(QDir().mkpath(file));
        Page page;
        QVERIFY(startKeeps(page, QStringLiteral("Waveform files cannot be read.\n") + QDir::toNativeSeparators(file),
                           WaveArea::Unreadable));
        QCOMPARE(areas(page).first()->DataPath().toLocalFile(), file);
        QVERIFY(page.flushLastEditStatus());
        QCOMPARE(storedWaveEntries(), stored);
    }

    // A start with a wave's stick out, the stick back with the window up: Convert, the area
    // not touched, looks for the file again on its worker and writes the tone with it.
    void convertFindsAWaveBackThatTheStartMissed()
    {
        const QString file = placedWave(QStringLiteral("Back16.wav"), 33);
        QVERIFY(!file.isEmpty());
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
        Page page;
        QVERIFY(startKeeps(page, QStringLiteral("Waveform files does not exist.\n") + QDir::toNativeSeparators(file),
                           WaveArea::Gone));

        QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
        const QString tone = QDir(m_session.data.path()).filePath(QStringLiteral("BACK.zdr"));
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("BACK"));
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        const QStringList boxes = boxTexts(&page);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("The procedure completed successfully.")),
                 qPrintable(boxes.first()));
        closeBoxes(&page);
        QVERIFY(QFileInfo(tone).isFile());
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(areas(page).first()->fileState(), WaveArea::Present);
        page.toneModel().cancelToWaitLoadCompleted();
    }

    // A start whose last edit names a wave on a share gone silent (no call answered, a stat
    // included): the window is built and answers meanwhile, and the wave is there once the
    // share answers.
    void startWithAWaveOnASilentShareDoesNotWait()
    {
        nuv::test::FatStick stick;
        if (!stick.unavailable.isEmpty())
            QSKIP(qPrintable(stick.unavailable));
        QVERIFY2(stick.failure.isEmpty(), qPrintable(stick.failure));
        const QString onShare = tonebuilder::fixtureWave(stick.mountPoint, QStringLiteral("Pad16.wav"), 3);
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, onShare, 60, 120));
            QCOMPARE(areas(page).size(), 1);
        }
        stick.replug();
        stick.stop();
        // A GUI thread that waits for the share is let go after the tests' hang guard,
        // and the test fails.
        std::atomic_bool built {false};
        std::atomic_bool held {false};
        std::thread guard([&] {
            for (int i = 0; i < 3000 && !built.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!built.load()) {
                held.store(true);
                stick.resume();
            }
        });
        const auto resumed = qScopeGuard([&] {
            built.store(true);
            guard.join();
            stick.resume();
        });
        const int callsBefore = nuv::velk::data::SampleFile::guiThreadCalls();
        Page page;
        page.onAppInitializeFinished();
        bool answered = false;
        QTimer::singleShot(0, &page, [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        built.store(true);
        QVERIFY(!held.load());
        QCOMPARE(nuv::velk::data::SampleFile::guiThreadCalls(), callsBefore);
        QCOMPARE(areas(page).size(), 1);
        QVERIFY(areas(page).first()->isConverting());
        stick.resume();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(areas(page).size(), 1);
        QVERIFY(!areas(page).first()->isMissing());
        QCOMPARE(areas(page).first()->DataPath().toLocalFile(), onShare);
        QVERIFY(areas(page).first()->waveFacts().known);
    }

    void waveGoneWhileItsLayerIsHiddenIsKept_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("gone") << false;
        QTest::newRow("a FIFO in its place") << true;
    }
    // A hex layer's wave whose file goes, or becomes a FIFO, while another layer is shown:
    // shown again, it keeps its place as missing and is named, and the store keeps it.
    void waveGoneWhileItsLayerIsHiddenIsKept()
    {
        QFETCH(bool, fifo);
        Page page;
        choose(page, page.form()->hexLayerRadioButton);
        showLayer(page, 1);
        const QString file = wave(QStringLiteral("Layer2%1.wav").arg(fifo ? "fifo" : ""), 21);
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, file, 30, 120));
        QCOMPARE(areas(page).size(), 1);
        showLayer(page, 0);
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        showLayer(page, 1);
        // Its presence is asked off the GUI thread.
        QTRY_VERIFY_WITH_TIMEOUT(!boxTexts(&page).isEmpty(), 30000);
        QCOMPARE(boxTexts(&page), QStringList {(fifo ? QStringLiteral("Waveform files cannot be read.\n")
                                                     : QStringLiteral("Waveform files does not exist.\n"))
                                               + QDir::toNativeSeparators(file)});
        QCOMPARE(areas(page).size(), 1);
        QCOMPARE(areas(page).first()->fileState(), fifo ? WaveArea::Unreadable : WaveArea::Gone);
        closeBoxes(&page);
        QVERIFY(page.flushLastEditStatus());
        QCOMPARE(storedWaveEntries().value(QStringLiteral("layer2wave1DataPath")),
                 QUrl::fromLocalFile(file).toString());
        if (fifo)
            QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
    }

    void wavesMissingAtAStartComeBackWithTheirFiles_data() { types(); }

    // A start while the folder of most waves is away (a drive not plugged in yet) names
    // them and keeps them as missing; after OK and a quit, with the folder back, the next
    // start has the whole layout again: ranges, original keys and wave values, under
    // their entry numbers.
    void wavesMissingAtAStartComeBackWithTheirFiles()
    {
        QFETCH(int, type);
        const QString away = QDir(m_session.waves.path()).filePath(QStringLiteral("stick"));
        const QString unplugged = away + QStringLiteral(".unplugged");
        QDir(unplugged).removeRecursively();
        QVERIFY(QDir().mkpath(away));
        // Present and missing areas.
        const auto count = [type](Page &page) {
            QPair<int, int> n;
            for (int layer : type == WaveLayout::HexLayer ? QList<int> {1, 4} : QList<int> {-1}) {
                if (layer >= 0)
                    showLayer(page, layer);
                for (WaveArea *area : areas(page))
                    ++(area->isMissing() ? n.second : n.first);
            }
            return n;
        };
        {
            Page page;
            buildAroundOneStayingWave(page, WaveLayout::TimbreType(type), away);
            QCOMPARE(count(page), qMakePair(3, 0));
        }
        const QMap<QString, QString> stored = storedWaveEntries();
        QCOMPARE(stored.keys().filter(QRegularExpression(QStringLiteral("DataPath$"))).size(), 3);

        QVERIFY(QDir().rename(away, unplugged));
        {
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            const QStringList texts = boxTexts(&page);
            QCOMPARE(texts.size(), 1);
            QCOMPARE(texts.first().count(QDir::toNativeSeparators(away)), 2);
            closeBoxes(&page);
            QCOMPARE(count(page), qMakePair(1, 2));
        }
        QCOMPARE(storedWaveEntries(), stored);

        QVERIFY(QDir().rename(unplugged, away));
        {
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            QCOMPARE(boxTexts(&page), QStringList());
            QCOMPARE(count(page), qMakePair(3, 0));
        }
        QCOMPARE(storedWaveEntries(), stored);
        QVERIFY(QDir(away).removeRecursively());
    }

    void waveMissingAtAStartOutlivesACopyMadeThen_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("drum") << int(WaveLayout::Drum);
        QTest::newRow("hex layer") << int(WaveLayout::HexLayer);
    }

    // A wave taken as it is from a stick that is out at a start, beside a wave whose copy
    // that start makes again: the copy taking its source's place is the page's, not the
    // user's change, and the stick's wave is there again with the stick.
    void waveMissingAtAStartOutlivesACopyMadeThen()
    {
        QFETCH(int, type);
        const QString stick = QDir(m_session.waves.path()).filePath(QStringLiteral("usbstick"));
        const QString pulled = stick + QStringLiteral(".pulled");
        QDir(stick).removeRecursively();
        QDir(pulled).removeRecursively();
        QVERIFY(QDir().mkpath(stick));
        const QString onStick = tonebuilder::fixtureWave(stick, QStringLiteral("Snare16.wav"), 42);
        const QString large = QDir(m_session.waves.path()).filePath(QStringLiteral("Kick96k.wav"));
        QVERIFY(nuv::test::writeFile(large, nuv::test::wavFile(nuv::test::noise16(9600, 36), 1, 96000)));
        // Each wave by its key on a drum, by its layer on a hex-layer tone (the first and the
        // fourth), and by the file dropped.
        const bool hex = type == WaveLayout::HexLayer;
        const auto shown = [hex](Page &page) {
            QStringList waves;
            for (int layer : hex ? QList<int> {0, 3} : QList<int> {0}) {
                if (hex)
                    showLayer(page, layer);
                for (WaveArea *area : areas(page)) {
                    const QUrl source = area->convertedFrom();
                    waves << QStringLiteral("%1 %2%3")
                                     .arg(hex ? layer : area->keyVelocityRange().keyLow)
                                     .arg((source.isEmpty() ? area->DataPath() : source).toLocalFile())
                                     .arg(area->isMissing() ? " missing" : "");
                }
            }
            return waves;
        };
        const QStringList whole {QString::number(hex ? 0 : 36) + QLatin1Char(' ') + large,
                                 QString::number(hex ? 3 : 42) + QLatin1Char(' ') + onStick};
        {
            Page page;
            choose(page, type == WaveLayout::Drum ? page.form()->drumRadioButton
                                                  : page.form()->hexLayerRadioButton);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, large, 36, 120));
            if (type == WaveLayout::HexLayer)
                showLayer(page, 3);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, onStick, 42, 120));
            closeBoxes(&page);
            QCOMPARE(shown(page), whole);
        }
        const QMap<QString, QString> stored = storedWaveEntries();
        // The copy is made again at the next start, the stick is out for it.
        QVERIFY(QDir(nuv::lodge::audio::SampleFileConversion::copyRoot().path()).removeRecursively());
        QVERIFY(QDir().rename(stick, pulled));
        {
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            QCOMPARE(boxTexts(&page), QStringList {QStringLiteral("Waveform files does not exist.\n")
                                                   + QDir::toNativeSeparators(onStick)});
            closeBoxes(&page);
            QCOMPARE(shown(page), (QStringList {whole[0], whole[1] + " missing"}));
        }
        QCOMPARE(storedWaveEntries(), stored);

        QVERIFY(QDir().rename(pulled, stick));
        Page page;
        page.onAppInitializeFinished();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(boxTexts(&page), QStringList());
        QCOMPARE(shown(page), whole);
        QVERIFY(QDir(stick).removeRecursively());
    }

    // Waves whose stick is out at a start stay through the user's next edits, a drop on a
    // free key and a move of another area, marked missing and in the store; a new tone
    // ends them as it ends every wave.
    void wavesMissingAtAStartOutliveTheUsersEdits()
    {
        const QString away = QDir(m_session.waves.path()).filePath(QStringLiteral("drive"));
        QVERIFY(QDir().mkpath(away));
        {
            Page page;
            buildAroundOneStayingWave(page, WaveLayout::Drum, away);
        }
        const QString unplugged = away + QStringLiteral(".unplugged");
        QVERIFY(QDir().rename(away, unplugged));
        const QString other = wave(QStringLiteral("Other.wav"), 9);
        const auto keys = [](Page &page) {
            QStringList shown;
            for (WaveArea *area : areas(page))
                shown << QStringLiteral("%1%2").arg(area->keyVelocityRange().keyLow)
                                 .arg(area->isMissing() ? " missing" : "");
            shown.sort();
            return shown;
        };
        {
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            closeBoxes(&page);
            QCOMPARE(keys(page), (QStringList {"36 missing", "38", "40 missing"}));
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, other, 50, 120));
            WaveArea *staying = nullptr;
            for (WaveArea *area : areas(page))
                if (area->keyVelocityRange().keyLow == 38)
                    staying = area;
            QVERIFY(staying);
            selectOnly(page, {staying});
            ModalAnswerer keep(QMessageBox::No);
            QTest::keyClick(page.form()->waveLayout, Qt::Key_Right);
            QCOMPARE(keys(page), (QStringList {"36 missing", "39", "40 missing", "50"}));
            QVERIFY(page.flushLastEditStatus());
        }
        QMap<QString, QString> stored = storedWaveEntries();
        QCOMPARE(stored.keys().filter(QRegularExpression(QStringLiteral("DataPath$"))).size(), 4);
        QCOMPARE(stored.values().filter(QStringLiteral("drive/")).size(), 2);

        QVERIFY(QDir().rename(unplugged, away));
        {
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            QCOMPARE(boxTexts(&page), QStringList());
            QCOMPARE(keys(page), (QStringList {"36", "39", "40", "50"}));
        }
        QVERIFY(QDir().rename(away, unplugged));
        {
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            closeBoxes(&page);
            ModalAnswerer yes(QMessageBox::Yes);
            page.form()->createNewToneButton->click();
            yes.answerShown();
            choose(page, page.form()->melodyRadioButton);
        }
        QCOMPARE(storedWaveEntries(), (QMap<QString, QString>()));
        QVERIFY(QDir(unplugged).removeRecursively());
    }

    // A desktop logout asks the application to save before the display goes, and may end
    // it without a quit.
    // With the tone tab detached, as the next start shows it after a Quit that left it so.
    void logoutRequestWritesTheStore()
    {
        Page page;
        melodyPage(page);
        page.form()->tabWidget->detachTab(page.form()->tabWidget->indexOf(page.form()->tabTone),
                                          false);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("Pad 2.0"));
        page.form()->melodyReverbSendSpinBox->setValue(77);
        page.form()->melodyCutoffSpinBox->setValue(-12);
        auto *manager = qApp->findChild<QSessionManager *>();
        QVERIFY(manager);
        Q_EMIT qApp->commitDataRequest(*manager);
        const QVariantMap store = storeOnDisk();
        QCOMPARE(store.value(QStringLiteral("toneFileName")).toString(),
                 QStringLiteral("Pad 2.0"));
        QCOMPARE(store.value(QStringLiteral("melodyReverbSend")).toInt(), 77);
        QCOMPARE(store.value(QStringLiteral("melodyCutoff")).toInt(), -12);
        QVERIFY(store.contains(QStringLiteral("wave2DataPath")));
    }

    // Each edit writes the store a short time after it, and the GUI thread makes none of
    // the syncs: where a flush takes 200 ms, it would hold the window as long.
    void editsWriteTheStoreOffTheGuiThread()
    {
        const int delay = Page::storeWriteDelay();
        const auto restore = qScopeGuard([delay] { Page::setStoreWriteDelay(delay); });
        Page::setStoreWriteDelay(0);
        Page page;
        melodyPage(page);
        page.onAppInitializeFinished();
        QVERIFY(page.store().flush());
        const int guiBefore = g_guiThreadSyncs;
        for (int k = 1; k <= 8; ++k) {
            const int before = g_otherSyncs;
            page.form()->toneFileNameLineEdit->setText(QStringLiteral("EDIT %1").arg(k));
            page.form()->melodyCutoffSpinBox->setValue(-k);
            QTRY_VERIFY_WITH_TIMEOUT(g_otherSyncs > before, 30000);
        }
        // Read without a copy: QFile::copy syncs.
        const auto stored = [&page](const char *key) {
            QFile file(page.store().fileName());
            QTemporaryDir folder;
            QFile copy(folder.filePath(QStringLiteral("store.ini")));
            if (!file.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
                return QString();
            copy.write(file.readAll());
            copy.close();
            return QSettings(copy.fileName(), QSettings::IniFormat).value(QLatin1String(key)).toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(stored("toneFileName"), QStringLiteral("EDIT 8"), 30000);
        QCOMPARE(stored("melodyCutoff"), QStringLiteral("-8"));
        QCOMPARE(g_guiThreadSyncs - guiBefore, 0);
    }

    // An Open writes the opened tone's waves beside the previous ones and lets those go
    // only once the store names the new: at no instant of it, nor after an Open that
    // fails, does the store on disk name a wave that is gone.
    void openKeepsTheStoredWavesUntilTheStoreNamesOthers_data() { types(); }
    void openKeepsTheStoredWavesUntilTheStoreNamesOthers()
    {
        QFETCH(int, type);
        QString first;
        QString second;
        {
            Page writer;
            buildAroundOneStayingWave(writer, WaveLayout::TimbreType(type), m_session.waves.path());
            first = convert(writer, QStringLiteral("FIRST"));
        }
        {
            // Waves of other names: the two tones' temporary waves do not share a name.
            Page writer;
            if (type == WaveLayout::Drum) {
                drumPage(writer);
            } else if (type == WaveLayout::Melody) {
                melodyPage(writer);
            } else {
                choose(writer, writer.form()->hexLayerRadioButton);
                WaveArea::KeyVelocityRange range {0, 127, 116, 127};
                QUrl url = QUrl::fromLocalFile(wave(QStringLiteral("Pad.wav"), 7));
                WaveArea *area = writer.form()->waveLayout->addWaveArea(range, url);
                QVERIFY(area);
                selectOnly(writer, {area});
            }
            second = convert(writer, QStringLiteral("SECOND"));
        }
        WaveLayout::nonStandardFsWaveExist = true;
        Page page;
        page.openToneFile(first);
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        page.store().flush();
        QVERIFY2(boxTexts(&page).isEmpty(), qPrintable(boxTexts(&page).join(QLatin1Char('|'))));
        const QStringList firstWaves = storedWavesOnDisk();
        QVERIFY(!firstWaves.isEmpty());
        QCOMPARE(gone(firstWaves), QStringList());

        // A kill may come at any instant; the name shown half-way through stands for one.
        QStringList goneHalfWay;
        bool looked = false;
        const auto look = connect(page.form()->toneFileNameLineEdit, &QLineEdit::textChanged,
                                  [&] {
                                      looked = true;
                                      goneHalfWay << gone(storedWavesOnDisk());
                                  });
        page.openToneFile(second);
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        page.store().flush();
        disconnect(look);
        QVERIFY(looked);
        QCOMPARE(goneHalfWay, QStringList());
        QCOMPARE(boxTexts(&page), QStringList());
        const QStringList secondWaves = storedWavesOnDisk();
        QVERIFY(!secondWaves.isEmpty());
        QCOMPARE(gone(secondWaves), QStringList());
        const int secondAreas = areas(page).size();
        QVERIFY(secondAreas > 0);
        // Nothing names the first tone's waves any more: they go once the clean-ups ran.
        QVERIFY(tonebuilder::cleanUpsRan());
        QCOMPARE(gone(firstWaves), firstWaves);

        {
            // The temporary waves' volume full.
            const FullVolume full(m_session.data.path(), true);
            page.openToneFile(first);
            QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
            page.store().flush();
        }
        // A good tone file: the waves that found no room are a failed write.
        QCOMPARE(boxTexts(&page), QStringList {QStringLiteral("File Write Error")});
        closeBoxes(&page);
        QCOMPARE(storedWavesOnDisk(), secondWaves);
        QCOMPARE(gone(secondWaves), QStringList());
        QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("SECOND"));
        // The page still shows the tone it had.
        QCOMPARE(int(page.form()->waveLayout->getTimbreType()), type);
        QCOMPARE(areas(page).size(), secondAreas);
    }

    // The clean of the temporary waves once the store names an earlier Open's (its word
    // late on a slow disk) may come while the next Open writes its waves on the worker:
    // the folder being written stays.
    void aCleanWhileAnOpenWritesItsWavesLeavesThem()
    {
        const QString file = twoWaveMelodyTone(QStringLiteral("CLEANED"));
        Page page;
        QCOMPARE(open(page, file), QStringList());
        QVERIFY(page.store().flush());
        {
            const CleanWhenWavesAreWritten clean(page);
            QCOMPARE(open(page, file), QStringList());
            QVERIFY(clean.ran());
        }
        QVERIFY(page.store().flush());
        QVERIFY(tonebuilder::cleanUpsRan());
        const QStringList waves = storedWavesOnDisk();
        QCOMPARE(waves.size(), 2);
        QCOMPARE(gone(waves), QStringList());
    }

    // The private folders' clean-ups, an Open's after many converted samples (the copies no
    // wave names) and New's (the waves of the tone it discards), on a home whose disk has
    // gone silent: the GUI thread makes no call there, not even Qt's, and the page has
    // taken the gesture while the clean waits. Once the home answers, what no tone holds
    // goes; the opened tone's waves stay.
    void cleanUpsOnASilentHomeHoldNoWindow()
    {
        using nuv::test::fileCalls::Remove;
        const QString file = twoWaveMelodyTone(QStringLiteral("CLEANS"));
        Page page;
        choose(page, page.form()->melodyRadioButton);
        const int copies = 8;
        for (int i = 0; i < copies; ++i) {
            const QString source
                    = QDir(m_session.waves.path()).filePath(QStringLiteral("Deep%1.wav").arg(i));
            QVERIFY(nuv::test::writeSignal(source, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1,
                                           2000 + 10 * i));
            WaveArea::KeyVelocityRange range {16 * i, 16 * i + 15, 0, 127};
            QUrl url = QUrl::fromLocalFile(source);
            QVERIFY(page.form()->waveLayout->addWaveArea(range, url));
        }
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QVERIFY(page.store().flush());
        QCOMPARE(nuv::test::convertedCopies(), copies);

        // The test's own looks at the home come before or after each watch.
        const QString homePath = nuv::lodge::etc::DirectoryManager::getLocalDataDirectory().path();
        {
            nuv::test::fileCalls::Watched home(homePath);
            home.silence(Remove);
            QCOMPARE(open(page, file), QStringList());
            QVERIFY(page.store().flush());
            QTRY_VERIFY_WITH_TIMEOUT(home.held() > 0, 30000);
            QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("CLEANS"));
            QVERIFY2(home.guiThreadCalls() == 0, qPrintable(home.guiThreadLog()));
            home.answer();
        }
        QVERIFY(tonebuilder::cleanUpsRan());
        QCOMPARE(nuv::test::convertedCopies(), 0);
        const QStringList waves = storedWavesOnDisk();
        QCOMPARE(waves.size(), 2);
        QCOMPARE(gone(waves), QStringList());

        {
            nuv::test::fileCalls::Watched home(homePath);
            home.silence(Remove);
            {
                ModalAnswerer discard(QMessageBox::Yes);
                page.form()->createNewToneButton->click();
                QVERIFY(discard.answerShown());
            }
            QTRY_VERIFY_WITH_TIMEOUT(home.held() > 0, 30000);
            QCOMPARE(tonebuilder::waveAreas(page).size(), 0);
            QVERIFY2(home.guiThreadCalls() == 0, qPrintable(home.guiThreadLog()));
            home.answer();
        }
        QVERIFY(tonebuilder::cleanUpsRan());
        QCOMPARE(gone(waves), waves);
    }

    // New's word to let the discarded tone's waves go comes once the store is written; on
    // a slow disk another tone may be open by then: that tone's waves stay.
    void newsLateStoreWordLeavesTheOpenedTonesWaves()
    {
        const QString file = twoWaveMelodyTone(QStringLiteral("LATE"));
        Page page;
        QCOMPARE(open(page, file), QStringList());
        QVERIFY(page.store().flush());
        {
            nuv::test::HeldReads store;
            store.hold(page.store().fileName());
            {
                ModalAnswerer discard(QMessageBox::Yes);
                page.form()->createNewToneButton->click();
                QVERIFY(discard.answerShown());
            }
            QTRY_VERIFY_WITH_TIMEOUT(store.waiting(page.store().fileName()), 30000);
            QCOMPARE(open(page, file), QStringList());
        }
        QVERIFY(page.store().flush());
        QVERIFY(tonebuilder::cleanUpsRan());
        const QStringList waves = storedWavesOnDisk();
        QCOMPARE(waves.size(), 2);
        QCOMPARE(gone(waves), QStringList());
    }

    // An edit's store write still on its way as another tone is opened: its word lets no
    // wave go, as the disk then still holds a store naming the replaced tone's waves.
    void anEarlierStoreWriteLetsNoReplacedWaveGo()
    {
        const QString earlier = twoWaveMelodyTone(QStringLiteral("EARLIER"));
        const QString later = twoWaveMelodyTone(QStringLiteral("LATER"));
        const int delay = Page::storeWriteDelay();
        const auto restore = qScopeGuard([delay] { Page::setStoreWriteDelay(delay); });
        Page::setStoreWriteDelay(0);
        Page page;
        page.onAppInitializeFinished();
        QCOMPARE(open(page, earlier), QStringList());
        QVERIFY(page.store().flush());
        const QStringList earlierWaves = storedWavesOnDisk();
        QCOMPARE(earlierWaves.size(), 2);
        const QByteArray path = QFile::encodeName(page.store().fileName());
        struct stat before {};
        QCOMPARE(::stat(path.constData(), &before), 0);
        {
            nuv::test::HeldReads store;
            store.hold(page.store().fileName());
            page.form()->toneFileNameLineEdit->setText(QStringLiteral("EDITED"));
            QTRY_VERIFY_WITH_TIMEOUT(store.waiting(page.store().fileName()), 30000);
            QCOMPARE(open(page, later), QStringList());
            store.releaseOnce(page.store().fileName());
            // The edit's store on the disk, and the Open's write waiting in its place.
            const auto replaced = [&] {
                struct stat now {};
                return ::stat(path.constData(), &now) == 0 && now.st_ino != before.st_ino;
            };
            QTRY_VERIFY_WITH_TIMEOUT(replaced(), 30000);
            QCOMPARE(storedWavesOnDisk(), earlierWaves);
            QTRY_VERIFY_WITH_TIMEOUT(store.waiting(page.store().fileName()), 30000);
            QCoreApplication::sendPostedEvents();
            QVERIFY(tonebuilder::cleanUpsRan());
            QCOMPARE(gone(earlierWaves), QStringList());
        }
        QVERIFY(page.store().flush());
        QVERIFY(tonebuilder::cleanUpsRan());
        QCOMPARE(gone(earlierWaves), earlierWaves);
        QCOMPARE(gone(storedWavesOnDisk()), QStringList());
    }

    // A store write stopped half-way, as by a kill or a silent disk: the store on the disk
    // is still the last one, whole.
    void aStoreWriteHeldHalfWayLeavesTheLastStoreWhole()
    {
        const QString file = twoWaveMelodyTone(QStringLiteral("WHOLE"));
        const int delay = Page::storeWriteDelay();
        const auto restore = qScopeGuard([delay] { Page::setStoreWriteDelay(delay); });
        Page::setStoreWriteDelay(0);
        Page page;
        page.onAppInitializeFinished();
        QCOMPARE(open(page, file), QStringList());
        QVERIFY(page.store().flush());
        const QStringList waves = storedWavesOnDisk();
        QCOMPARE(waves.size(), 2);
        const QString folder = QFileInfo(page.store().fileName()).canonicalPath();
        {
            nuv::test::fileCalls::Watched config(folder);
            config.silence(nuv::test::fileCalls::Write);
            page.form()->toneFileNameLineEdit->setText(QStringLiteral("HALFWAY"));
            QTRY_VERIFY_WITH_TIMEOUT(nuv::test::fileCalls::held(QFile::encodeName(folder).toStdString()) > 0,
                                     30000);
            const nuv::test::fileCalls::TestsOwnCalls own;
            QCOMPARE(storedWavesOnDisk(), waves);
            config.answer();
        }
        QVERIFY(page.store().flush());
        QCOMPARE(storeOnDisk().value(QStringLiteral("toneFileName")).toString(), QStringLiteral("HALFWAY"));
    }

    // A store write that fails (a full volume) leaves the settings object with its error
    // for good; the next write that goes in still lets the waves it no longer names go:
    // the folder an Open replaced, every one at New.
    void storeWrittenAfterAFailedWriteDropsTheReplacedWaves_data()
    {
        QTest::addColumn<bool>("viaNew");
        QTest::newRow("Open") << false;
        QTest::newRow("New") << true;
    }
    void storeWrittenAfterAFailedWriteDropsTheReplacedWaves()
    {
        QFETCH(bool, viaNew);
        QString first;
        QString second;
        {
            Page writer;
            melodyPage(writer);
            first = convert(writer, QStringLiteral("FIRST"));
        }
        {
            Page writer;
            drumPage(writer);
            second = convert(writer, QStringLiteral("SECOND"));
        }
        WaveLayout::nonStandardFsWaveExist = true;
        Page page;
        page.openToneFile(first);
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        page.store().flush();
        QCOMPARE(boxTexts(&page), QStringList());
        const QStringList firstWaves = storedWavesOnDisk();
        QVERIFY(!firstWaves.isEmpty());
        {
            const nuv::test::FileSizeLimit full(64);
            page.form()->melodyCutoffSpinBox->setValue(-9);
            QVERIFY(!page.flushLastEditStatus());
        }
        QVERIFY(!page.store().lastWriteSucceeded());
        QCOMPARE(storedWavesOnDisk(), firstWaves);

        if (viaNew) {
            ModalAnswerer yes(QMessageBox::Yes);
            page.form()->createNewToneButton->click();
            yes.answerShown();
            page.store().flush();
        } else {
            page.openToneFile(second);
            QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
            page.store().flush();
            QCOMPARE(boxTexts(&page), QStringList());
            const QStringList secondWaves = storedWavesOnDisk();
            QVERIFY(!secondWaves.isEmpty());
            QCOMPARE(gone(secondWaves), QStringList());
        }
        QVERIFY(tonebuilder::cleanUpsRan());
        QCOMPARE(gone(firstWaves), firstWaves);
        QVERIFY(!QFileInfo::exists(QFileInfo(firstWaves.first()).path()));
    }

    // An Open refused after its waves were placed has replaced the opened tone's waves:
    // the store, refilled from, must not go on naming them.
    void refusedOpenLeavesNoStoreOfGoneWaves()
    {
        QString refused;
        {
            // The writer stores what the tone holds: an algorithm the page cannot show.
            Page writer;
            melodyPage(writer);
            writer.toneModel().setParameter(25, PS::TONE, 0, 78);
            refused = convert(writer, QStringLiteral("ALGO"));
        }
        Page page;
        drumPage(page);
        page.openToneFile(convert(page, QStringLiteral("KIT")));
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        QCOMPARE(boxTexts(&page), QStringList());
        QCOMPARE(open(page, refused), QStringList {QStringLiteral("File Format Error")});
        closeBoxes(&page);
        const QMap<QString, QString> stored = storedWaveEntries();
        QVERIFY(!stored.isEmpty());
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (it.key().endsWith(QLatin1String("DataPath")))
                QVERIFY2(QFileInfo::exists(QUrl(it.value()).toLocalFile()), qPrintable(it.value()));
    }

    void openShowsTheWavesAndMarksTheBaseDrumsInstruments()
    {
        // Waves on keys 36 and 37; the drum the tone was built on has instruments on keys
        // 36 and 40 only.
        using namespace nuv::test::tone;
        const QString kick = tonebuilder::fixtureWave(m_session.waves.path(), QStringLiteral("Kick.wav"), 1);
        const QString snare = tonebuilder::fixtureWave(m_session.waves.path(), QStringLiteral("Snare.wav"), 2);
        Inputs in = drumTone({place(0, kick, QStringLiteral("Kick")), place(1, snare, QStringLiteral("Snare"))}, 2);
        in.baseDrum->setData(0u, 29, {1, 0}, 0, false);
        for (ushort key : {36, 40})
            in.baseDrum->setData(userTop(PS::INST) + 9, 29, {key, 0}, 0, false);
        const QString file = QDir(m_session.data.path()).filePath(QStringLiteral("MARKS.zdr"));
        nuv::velk::data::UserWaveZdrGenerator writer;
        feed(writer, in);
        writer.generate(file);
        QVERIFY(QFileInfo::exists(file));

        Page page;
        tonebuilder::chooseType(page, page.form()->melodyRadioButton);
        // The wave sets built here carry no sampling rate, which the layout warns of once.
        WaveLayout::nonStandardFsWaveExist = true;
        QCOMPARE(tonebuilder::openTone(page, file), QStringList());
        QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
        QList<int> keys;
        for (WaveArea *area : tonebuilder::waveAreas(page)) {
            const WaveArea::KeyVelocityRange range = area->keyVelocityRange();
            QCOMPARE(range.keyHigh, range.keyLow);
            QCOMPARE(range.velocityLow, 116);
            QCOMPARE(range.velocityHigh, 127);
            keys << range.keyLow;
        }
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, (QList<int> {36, 37}));
        QList<int> marked;
        for (int key = 0; key < 128; ++key)
            if (page.form()->waveLayout->isInstExisting(key))
                marked << key;
        QCOMPARE(marked, (QList<int> {36, 40}));

        // Another tone type takes the marks away.
        {
            ModalAnswerer yes(QMessageBox::Yes);
            page.form()->createNewToneButton->click();
            yes.answerShown();
        }
        tonebuilder::chooseType(page, page.form()->melodyRadioButton);
        for (int key = 0; key < 128; ++key)
            QVERIFY(!page.form()->waveLayout->isInstExisting(key));
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestToneEditorFiles)
#include "tst_toneeditorfiles.moc"
