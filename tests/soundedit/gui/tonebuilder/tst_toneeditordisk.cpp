#include "FileReplacement.h"
#include "HeldReads.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "SampleFile.h"
#include "ToneBuilderFixtures.h"
#include "ToneFixtures.h"
#include "ToneLoadSimulation.h"
#include "Watchdog.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"

#include "FolderListingDialog.h"
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::WaveFileInfo;
namespace SampleFile = nuv::velk::data::SampleFile;
using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;

namespace {

// Opens of one file off the GUI thread wait until the test lets them go, as on a share
// that sleeps; opens of it on the GUI thread are counted, and so are the GUI thread's
// writes and syncs of any file.
class HeldOpens : public nuv::lodge::etc::FileSystemCalls
{
public:
    explicit HeldOpens(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        set(this);
    }
    ~HeldOpens() override
    {
        release();
        set(nullptr);
    }

    static bool onGuiThread()
    {
        return QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    int openat(int folder, const char *path, int flags, mode_t mode) override
    {
        if (onGuiThread() && (flags & (O_WRONLY | O_RDWR | O_CREAT)))
            ++m_guiWrites;
        if (m_path == path) {
            if (onGuiThread()) {
                ++m_guiOpens;
            } else {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_waiting = true;
                m_changed.wait(lock, [this] { return !m_held; });
                m_waiting = false;
            }
        }
        return FileSystemCalls::openat(folder, path, flags, mode);
    }

    int fsync(int fd) override
    {
        if (onGuiThread())
            ++m_guiWrites;
        return FileSystemCalls::fsync(fd);
    }

    bool waiting()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    int guiOpens() const { return m_guiOpens; }
    int guiWrites() const { return m_guiWrites; }

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = true;
    bool m_waiting = false;
    std::atomic_int m_guiOpens {0};
    std::atomic_int m_guiWrites {0};
};

// The paints a widget takes while `during` holds.
class PaintsWhile : public QObject
{
public:
    PaintsWhile(QWidget *widget, std::function<bool()> during)
        : m_during(std::move(during))
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_during())
            ++count;
        return false;
    }

private:
    std::function<bool()> m_during;
};

// Every open of one file fails as on a share whose reads have begun to fail.
class FailingOpens : public nuv::lodge::etc::FileSystemCalls
{
public:
    explicit FailingOpens(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        set(this);
    }
    ~FailingOpens() override { set(nullptr); }

    int openat(int folder, const char *path, int flags, mode_t mode) override
    {
        if (m_path == path) {
            errno = EIO;
            return -1;
        }
        return FileSystemCalls::openat(folder, path, flags, mode);
    }

private:
    QByteArray m_path;
};

} // namespace

// Convert, Save and Open as the disk behind them answers late, fails or holds something
// else than the page took: the window goes on meanwhile, and a tone is written only from
// the waves the page shows.
class TestToneEditorDisk : public tonebuilder::PageTest
{
    Q_OBJECT

    QString dataFile(const QString &name) const { return QDir(m_session.data.path()).filePath(name); }

    // Two waves of files of the test's own, written anew.
    QStringList ownWaves(Page &page, const QString &stem)
    {
        choose(page, page.form()->melodyRadioButton);
        QStringList files;
        const struct { int low, high; quint32 seed; } ranges[] = {{0, 59, 11}, {60, 127, 12}};
        for (const auto &r : ranges) {
            const QString path = QDir(m_session.waves.path()).filePath(
                    QStringLiteral("%1%2.wav").arg(stem).arg(r.seed));
            nuv::test::writeFile(path, nuv::test::wavFile(nuv::test::noise16(4000, r.seed)));
            WaveArea::KeyVelocityRange range {r.low, r.high, 0, 127};
            QUrl url = QUrl::fromLocalFile(path);
            page.form()->waveLayout->addWaveArea(range, url);
            files << path;
        }
        // Their facts read, as for waves the user placed a while ago.
        if (!QTest::qWaitFor([&page] { return !page.form()->waveLayout->isConverting(); }, 30000))
            QTest::qFail("the waves' facts were not read", __FILE__, __LINE__);
        return files;
    }

    // Convert, the keyboard's load then awaited.
    QString convertForLoad(Page &page, const QString &name)
    {
        page.form()->toneFileNameLineEdit->setText(name);
        page.form()->outputEditTargetToneFileButton->click();
        settled(page);
        closeBoxes(&page);
        return dataFile(name + QStringLiteral(".ztn"));
    }

    // The page takes input again, and its outcome is shown.
    static bool settled(Page &page)
    {
        return QTest::qWaitFor([&page] { return !page.toneFileWorkRunning(); }, 30000);
    }

    // The wave page's groups of the page's type, each control in its stacking order, with
    // whether it shows and, where no layout places it, where it sits.
    static QStringList typeGroupControls(Page &page)
    {
        const int type = int(page.form()->waveLayout->getTimbreType());
        const QStringList groups = type == WaveLayout::Drum
                ? QStringList {"instGroupBox", "instGeneralGroupBox"}
                : type == WaveLayout::HexLayer
                ? QStringList {"layerSelectWidget", "layerGroupBox", "layerGeneralGroupBox"}
                : QStringList {};
        QStringList controls;
        for (const QString &name : groups) {
            auto *group = page.findChild<QWidget *>(name);
            if (!group || !group->isVisible()) {
                controls << name + QStringLiteral(" not shown");
                continue;
            }
            for (QWidget *control : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                const QRect at = group->layout() ? QRect() : control->geometry();
                controls << QStringLiteral("%1/%2 %3 %4,%5 %6x%7")
                                    .arg(name, control->objectName())
                                    .arg(control->isVisibleTo(group) ? "shown" : "hidden")
                                    .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
            }
        }
        return controls;
    }

    // The window answers a posted event while the page waits for the disk.
    static bool windowAnswers(Page &page)
    {
        bool answered = false;
        QTimer::singleShot(0, &page, [&answered] { answered = true; });
        return QTest::qWaitFor([&answered] { return answered; }, 30000) && page.toneFileWorkRunning();
    }

    // The keyboard loads the file written: the page edits it live and may Save.
    bool goLive(Page &page, const QString &file)
    {
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        if (!QTest::qWaitFor([comm] {
                return comm->isWaitingLoadCompleted()
                        && comm->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal);
            }, 30000))
            return false;
        QTest::qWait(20);
        return nuv::test::toneload::keyboardLoads(m_session.keyboard, file, PS::MELODY)
                && QTest::qWaitFor([&page] { return page.form()->outputEditedToneFileButton->isEnabled(); },
                                   30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start(nuv::test::SimulatedToneEditor::StandardUserArea));
    }
    void cleanupTestCase() { m_session.stop(); }
    void init() { clearStore(); }

    // With the share asleep, Convert, Save and Open make no call on its files from the
    // GUI thread: the window answers, the page is locked, its torn-off tab too, and says
    // it waits; once the share answers each ends in the words and bytes of a share always
    // awake.
    void convertSaveAndOpenWaitOffTheWindow()
    {
        const QString name = QStringLiteral("HELD");
        const QString file = dataFile(name + QStringLiteral(".ztn"));
        QByteArray awake;
        {
            Page page;
            ownWaves(page, QStringLiteral("Held"));
            awake = nuv::test::tone::readAll(convert(page, name));
        }
        QVERIFY(awake.size() > 1000);
        QVERIFY(QFile::remove(file));

        Page page;
        const QStringList waves = ownWaves(page, QStringLiteral("Held"));
        QVERIFY(!QTest::currentTestFailed());
        const QStringList shown = tonebuilder::shownWaves(page);
        page.form()->toneFileNameLineEdit->setText(name);
        const int toneTab = page.form()->tabWidget->indexOf(page.form()->tabTone);
        page.form()->tabWidget->detachTab(toneTab, false);
        QSpinBox *tornOff = nullptr;
        for (QSpinBox *box : page.form()->tabWidget->getWidget(toneTab)->findChildren<QSpinBox *>())
            if (box->isEnabled())
                tornOff = box;
        QVERIFY(tornOff);
        QVERIFY(tornOff->window() != page.window());
        {
            nuv::test::HeldReads reads;
            for (const QString &wave : waves)
                reads.hold(wave);
            const int guiReads = WaveFileInfo::guiThreadReads();
            const int guiCalls = SampleFile::guiThreadCalls();
            QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
            page.form()->outputEditTargetToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(reads.waiting(waves.first()) || reads.waiting(waves.last()),
                                     30000);
            QVERIFY(windowAnswers(page));
            QVERIFY(!page.form()->loadToneFileButton->isEnabled());
            QVERIFY(!page.form()->waveLayout->isEnabled());
            QVERIFY(!tornOff->isEnabled());
            QCOMPARE(page.form()->loadCheckLabel->text(), QStringLiteral("Please Wait ..."));
            QCOMPARE(boxTexts(&page), QStringList());
            QCOMPARE(WaveFileInfo::guiThreadReads(), guiReads);
            reads.releaseAll();
            QVERIFY(settled(page));
            QCOMPARE(WaveFileInfo::guiThreadReads(), guiReads);
            QCOMPARE(SampleFile::guiThreadCalls(), guiCalls);
        }
        QCOMPARE(boxTexts(&page),
                 QStringList {QStringLiteral("The procedure completed successfully.\nLoad the file "
                                             "into HVK by using USB Flash drive.")});
        closeBoxes(&page);
        QCOMPARE(nuv::test::tone::readAll(file), awake);
        QVERIFY(page.form()->loadToneFileButton->isEnabled());
        QVERIFY(tornOff->isEnabled());
        QCOMPARE(page.form()->loadCheckLabel->text(), QString());

        // Save of the live tone, held, then again with the share awake: the same bytes.
        QVERIFY(goLive(page, file));
        page.form()->melodyCutoffSpinBox->setValue(12);
        nuv::test::settleVelk();
        QStringList heldWords;
        QByteArray heldSave;
        {
            nuv::test::HeldReads reads;
            for (const QString &wave : waves)
                reads.hold(wave);
            const int guiReads = WaveFileInfo::guiThreadReads();
            const int guiCalls = SampleFile::guiThreadCalls();
            page.form()->outputEditedToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(reads.waiting(waves.first()) || reads.waiting(waves.last()),
                                     30000);
            QVERIFY(windowAnswers(page));
            QVERIFY(!page.form()->outputEditedToneFileButton->isEnabled());
            QCOMPARE(WaveFileInfo::guiThreadReads(), guiReads);
            reads.releaseAll();
            QVERIFY(settled(page));
            QCOMPARE(WaveFileInfo::guiThreadReads(), guiReads);
            QCOMPARE(SampleFile::guiThreadCalls(), guiCalls);
            // Told once the keyboard's store went out.
            QTRY_VERIFY(!boxTexts(&page).isEmpty());
            heldWords = boxTexts(&page);
            heldSave = nuv::test::tone::readAll(file);
        }
        closeBoxes(&page);
        page.form()->outputEditedToneFileButton->click();
        QVERIFY(settled(page));
        QTRY_COMPARE(boxTexts(&page), heldWords);
        QVERIFY(heldWords.first().startsWith(QStringLiteral("The procedure completed successfully.")));
        closeBoxes(&page);
        QCOMPARE(heldSave, nuv::test::tone::readAll(file));
        QVERIFY(heldSave != awake);
        page.toneModel().cancelToWaitLoadCompleted();

        // Open of the tone, its file held: the page stays as it was until the read is in,
        // and the waves it brings are written off the window too.
        Page other;
        choose(other, other.form()->melodyRadioButton);
        {
            HeldOpens opens(file);
            const int guiCalls = SampleFile::guiThreadCalls();
            ModalAnswerer answerer;
            answerer.questionsOnly = true;
            answerer.fileAnswers << file;
            other.form()->loadToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(opens.waiting(), 30000);
            QVERIFY(windowAnswers(other));
            QCOMPARE(tonebuilder::waveAreas(other).size(), 0);
            QCOMPARE(opens.guiOpens(), 0);
            opens.release();
            QVERIFY(settled(other));
            QCOMPARE(opens.guiOpens(), 0);
            QCOMPARE(opens.guiWrites(), 0);
            QCOMPARE(SampleFile::guiThreadCalls(), guiCalls);
        }
        QCOMPARE(boxTexts(&other), QStringList());
        QCOMPARE(other.form()->toneFileNameLineEdit->text(), name);
        QCOMPARE(other.form()->melodyCutoffSpinBox->value(), 12);
        QCOMPARE(tonebuilder::shownWaves(other), shown);
    }

    void aStartRestoresItsLastEditOnceShown_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("melody") << int(WaveLayout::Melody);
        QTest::newRow("drum") << int(WaveLayout::Drum);
        QTest::newRow("hex layer") << int(WaveLayout::HexLayer);
    }
    // The store is read off the GUI thread and the last edit restored once the window
    // shows: with the read held the window shows and answers and the page says it waits;
    // a session's save and a quit then leave the store as it was. Read at once, the page
    // waits for its window, whose first paint shows it restored; read later, in passes.
    // Either way the page is then the one left.
    void aStartRestoresItsLastEditOnceShown()
    {
        QFETCH(int, type);
        const bool drum = type == WaveLayout::Drum;
        QStringList waves;
        QStringList groups;
        {
            Page page;
            if (type == WaveLayout::HexLayer) {
                choose(page, page.form()->hexLayerRadioButton);
                WaveArea::KeyVelocityRange range {0, 127, 0, 127};
                QUrl url = QUrl::fromLocalFile(wave(QStringLiteral("Hex.wav"), 7));
                page.form()->waveLayout->addWaveArea(range, url);
            } else {
                drum ? drumPage(page) : melodyPage(page);
            }
            page.form()->toneFileNameLineEdit->setText(QStringLiteral("KEPT"));
            QVERIFY(QTest::qWaitFor([&page] { return !page.form()->waveLayout->isConverting(); },
                                    30000));
            waves = tonebuilder::shownWaves(page);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            groups = typeGroupControls(page);
        }
        const QString store = tonebuilder::lastEditStorePath();
        const QByteArray stored = nuv::test::tone::readAll(store);
        QVERIFY(stored.contains("KEPT"));

        // Restored as on a user's start, by the window's first paint.
        Page::setBuiltHook({});
        const auto hook = qScopeGuard([] { Page::setBuiltHook(tonebuilder::restoreBuiltPage); });
        nuv::test::HeldReads reads;
        reads.hold(store);
        int guiCalls = SampleFile::guiThreadCalls();
        const auto shownWaiting = [&](Page &page) {
            page.show();
            return QTest::qWaitForWindowExposed(&page)
                    && QTest::qWaitFor([&] { return reads.waiting(store); }, 30000)
                    && windowAnswers(page) && !page.lastEditRestored()
                    && !page.form()->timberSelectOKPushButton->isEnabled()
                    && page.form()->loadCheckLabel->text() == QStringLiteral("Please Wait ...");
        };
        {
            Page page;
            QVERIFY(shownWaiting(page));
            QVERIFY(page.flushLastEditStatus());
        }
        QCOMPARE(nuv::test::tone::readAll(store), stored);
        QCOMPARE(SampleFile::guiThreadCalls(), guiCalls);

        // Restored, the page is the one left, and it leaves the store as it was.
        const auto restoredAsLeft = [&](Page &page) {
            QCOMPARE(SampleFile::guiThreadCalls(), guiCalls);
            QVERIFY(settled(page));
            QCOMPARE(int(page.form()->waveLayout->getTimbreType()), type);
            QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("KEPT"));
            QVERIFY(page.form()->toneTimbreSelectWidget->isHidden());
            QVERIFY(QTest::qWaitFor([&page] { return !page.form()->waveLayout->isConverting(); },
                                    30000));
            QCOMPARE(tonebuilder::shownWaves(page), waves);
            // Those were the test's own reads.
            guiCalls = SampleFile::guiThreadCalls();
            // The type's groups' controls, those out of sight after the restore, are all
            // back, stacked and shown as the type chosen by hand shows them.
            QVERIFY(QTest::qWaitFor([&page] { return page.groupsWhole(); }, 30000));
            QCOMPARE(typeGroupControls(page), groups);
        };

        // Read at once, it waits for the window. A melody's restore, light, goes with the
        // window's first expose, before the window paints: no paint shows the page waiting,
        // and the page takes input as the window first shows. A drum's or a hex layer's
        // goes on after the first paint, which never shows the editing part half restored.
        reads.releaseAll();
        {
            const int read = reads.arrivals(store);
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(QTest::qWaitFor([&] { return reads.arrivals(store) > read; }, 30000));
            QVERIFY(!QTest::qWaitFor([&page] { return page.lastEditRestored(); }, 200));
            const PaintsWhile waitingPaints(&page, [&page] { return !page.lastEditRestored(); });
            const PaintsWhile halfRestored(page.form()->toneEditWidget,
                                           [&page] { return !page.lastEditRestored(); });
            // A window's size on a laptop's screen: much of the groups is out of sight.
            page.resize(1000, 650);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            if (type == WaveLayout::Melody) {
                QVERIFY(page.lastEditRestored());
                QCOMPARE(waitingPaints.count, 0);
                QVERIFY(page.form()->tabWidget->isEnabled());
                QVERIFY(page.form()->loadCheckLabel->text() != QStringLiteral("Please Wait ..."));
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(page.lastEditRestored(), 30000);
                QVERIFY(waitingPaints.count > 0);
            }
            QCOMPARE(halfRestored.count, 0);
            restoredAsLeft(page);
            if (QTest::currentTestFailed())
                return;
        }

        // Read only after the window has painted, it goes on in passes of the event loop: in
        // each one the window runs before it is done, the page takes no gesture and says it
        // waits. Once the first pass has styled the editing part (the other type's groups
        // are out of the form), the user picks the other type and clicks OK at every turn:
        // refused each time. Every type shows the editing part in the last pass: none paints
        // it half restored (were it shown before the end, typed into, its name would stay
        // the stored one).
        reads.hold(store);
        Page page;
        page.onAppInitializeFinished();
        QStringList unlocked;
        int clicksBetweenPasses = 0;
        const PaintsWhile editingPartPaints(page.form()->toneEditWidget,
                                            [&page] { return !page.lastEditRestored(); });
        QTimer watch;
        watch.callOnTimeout([&] {
            const Ui_ToneEditorWidgetForPublish *form = page.form();
            if (page.lastEditRestored())
                return;
            if (form->loadCheckLabel->text() != QStringLiteral("Please Wait ...")
                || form->timberSelectOKPushButton->isEnabled()
                || form->createNewToneButton->isEnabled()
                || form->loadToneFileButton->isEnabled()
                || form->toneFileNameLineEdit->isEnabled()
                // Left alone while hidden, the editing part is locked once it shows.
                || (form->toneEditWidget->isVisible() && form->tabWidget->isEnabled()))
                unlocked << (form->toneEditWidget->isVisible() ? "editing part" : "type choice");
            if (form->toneEditWidget->isVisible()) {
                QTest::keyClicks(form->toneFileNameLineEdit, QStringLiteral("X"));
                return;
            }
            int row = -1;
            QFormLayout::ItemRole role;
            form->formLayout->getWidgetPosition(
                    page.findChild<QWidget *>(drum ? "layerGroupBox" : "instGroupBox"), &row, &role);
            if (row >= 0 || !form->toneTimbreSelectWidget->isVisible())
                return;
            QTest::mouseClick(drum ? form->melodyRadioButton : form->drumRadioButton,
                              Qt::LeftButton);
            QTest::mouseClick(form->timberSelectOKPushButton, Qt::LeftButton);
            ++clicksBetweenPasses;
        });
        page.resize(1000, 650);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(QTest::qWaitFor([&] { return reads.waiting(store); }, 30000));
        QVERIFY(!page.lastEditRestored());
        watch.start(0);
        reads.releaseAll();
        QTRY_VERIFY_WITH_TIMEOUT(page.lastEditRestored(), 30000);
        watch.stop();
        QVERIFY2(unlocked.isEmpty(), qPrintable(unlocked.join(", ")));
        QVERIFY(clicksBetweenPasses > 0);
        QCOMPARE(editingPartPaints.count, 0);
        restoredAsLeft(page);
    }

    void aScrollAfterTheRestoreFindsItsControls_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("drum") << int(WaveLayout::Drum);
        QTest::newRow("hex layer") << int(WaveLayout::HexLayer);
    }
    // The restore brings back the type's controls the user sees; those out of sight come
    // in the passes after it. A scroll of the page meanwhile, down and back up, shows each
    // control now in sight at once, and the groups end whole.
    void aScrollAfterTheRestoreFindsItsControls()
    {
        QFETCH(int, type);
        const QStringList names = type == WaveLayout::Drum
                ? QStringList {"instGroupBox", "instGeneralGroupBox"}
                : QStringList {"layerSelectWidget", "layerGroupBox", "layerGeneralGroupBox"};
        // Each control's place in its group, as the type chosen by hand shows it.
        QHash<QString, QHash<QString, QRect>> places;
        {
            Page page;
            type == WaveLayout::Drum ? drumPage(page)
                                     : choose(page, page.form()->hexLayerRadioButton);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            for (const QString &name : names)
                if (auto *group = page.findChild<QWidget *>(name); group && !group->layout())
                    for (QWidget *control :
                         group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                        if (!control->objectName().isEmpty())
                            places[name].insert(control->objectName(), control->geometry());
            QVERIFY(!places.isEmpty());
        }
        Page::setBuiltHook({});
        const auto hook = qScopeGuard([] { Page::setBuiltHook(tonebuilder::restoreBuiltPage); });
        Page page;
        page.onAppInitializeFinished();
        const auto missingInSight = [&] {
            QStringList missing;
            for (auto group = places.cbegin(); group != places.cend(); ++group) {
                auto *box = page.findChild<QWidget *>(group.key());
                const QRect sight = box ? box->visibleRegion().boundingRect() : QRect();
                for (auto place = group->cbegin(); place != group->cend(); ++place) {
                    auto *control = page.findChild<QWidget *>(place.key());
                    if (place->intersects(sight) && (!control || control->parentWidget() != box))
                        missing << group.key() + QLatin1Char('/') + place.key();
                }
            }
            return missing;
        };
        QStringList missing;
        int scrolls = 0;
        QTimer watch;
        watch.callOnTimeout([&] {
            if (!page.lastEditRestored() || page.groupsWhole() || scrolls == 2)
                return;
            auto *group = page.findChild<QWidget *>(places.cbegin().key());
            QScrollBar *bar = nullptr;
            for (QWidget *up = group; up && !bar; up = up->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
                    bar = area->verticalScrollBar();
            QVERIFY(bar && bar->isVisible());
            // A click in the bar's track, below its handle, then above it: a page each way,
            // both before the restore's next pass can bring what is still away.
            for (; scrolls < 2; ++scrolls) {
                const int value = bar->value();
                const int arrow = bar->width();
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  QPoint(bar->width() / 2,
                                         scrolls == 0 ? bar->height() - 2 * arrow : arrow + 2));
                QVERIFY(bar->value() != value);
                missing << missingInSight();
            }
        });
        watch.start(0);
        // The size of a window on a laptop's screen: most of the groups are below it.
        page.resize(1000, 650);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(QTest::qWaitFor([&page] { return page.lastEditRestored() && page.groupsWhole(); },
                                30000));
        watch.stop();
        QCOMPARE(scrolls, 2);
        QCOMPARE(missing, QStringList());
        QCOMPARE(missingInSight(), QStringList());
    }

    // The last session left a drum tone (a.wav on 36, b.wav on 48) with the Wave tab torn
    // off: the start tears it off again after the page has locked for the restore. A
    // sample dropped on that window while the store's read is held is refused as in any
    // wait of the page, and the restored tone is the one shown and stored.
    void aDropOnATornOffTabBeforeTheRestoreIsRefused()
    {
        QStringList waves;
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            for (const auto &[name, key] : {std::pair {"a.wav", 36}, std::pair {"b.wav", 48}})
                QVERIFY(nuv::test::dropWave(page.form()->waveLayout,
                                            wave(QLatin1String(name), quint32(key)), key, 120));
            waves = tonebuilder::shownWaves(page);
        }
        QCOMPARE(waves.size(), 2);
        const QString store = tonebuilder::lastEditStorePath();
        const QString dropped = wave(QStringLiteral("dropped.wav"), 77);

        // The main window tears off the tabs its settings name once the page is built.
        Page::setBuiltHook([](Page &page) {
            auto *tabs = page.form()->tabWidget;
            tabs->detachTab(tabs->indexOf(page.form()->tabWave), false);
        });
        const auto hook = qScopeGuard([] { Page::setBuiltHook(tonebuilder::restoreBuiltPage); });
        {
            nuv::test::HeldReads reads;
            reads.hold(store);
            Page page;
            page.onAppInitializeFinished();
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QVERIFY(QTest::qWaitFor([&] { return reads.waiting(store); }, 30000));
            auto *tabs = page.form()->tabWidget;
            QWidget *tornOff = tabs->getWidget(tabs->indexOf(page.form()->tabWave));
            tornOff->show();
            QVERIFY(QTest::qWaitForWindowExposed(tornOff));
            WaveLayout *layout = page.form()->waveLayout;
            QCOMPARE(layout->window(), tornOff);
            QCOMPARE(page.form()->loadCheckLabel->text(), QStringLiteral("Please Wait ..."));
            QVERIFY(nuv::test::dropWave(layout, dropped, 60, 120, false));
            QCOMPARE(tonebuilder::waveAreas(page).size(), 0);
            QVERIFY(!layout->isEnabled());
            reads.releaseAll();
            QVERIFY(QTest::qWaitFor([&page] { return page.lastEditRestored(); }, 30000));
            QVERIFY(settled(page));
            QVERIFY(nuv::test::awaitConversions(layout));
            QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
            QCOMPARE(tonebuilder::shownWaves(page), waves);
            QVERIFY(layout->isEnabled());
            QVERIFY(page.flushLastEditStatus());
        }
        Page::setBuiltHook(tonebuilder::restoreBuiltPage);
        Page page;
        page.onAppInitializeFinished();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
        QCOMPARE(tonebuilder::shownWaves(page), waves);
    }

    // A tone chosen in the Open dialog while Convert waits on a slow share is opened once
    // Convert has ended, after its success; none is lost without a word. Convert reaches
    // the page here as from a window the dialog does not cover.
    void aToneChosenWhileConvertRunsOpensOnceItEnds()
    {
        QString other;
        {
            Page page;
            drumPage(page);
            other = convert(page, QStringLiteral("CHOSEN"));
            QVERIFY(QFileInfo(other).isFile());
        }
        clearStore();
        Page page;
        const QStringList waves = ownWaves(page, QStringLiteral("Running"));
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("RUNNING"));
        page.form()->loadToneFileButton->click();
        auto *dialog = page.findChild<nuv::lodge::gui::FolderListingDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        nuv::test::HeldReads reads;
        for (const QString &file : waves)
            reads.hold(file);
        Q_EMIT page.form()->outputEditTargetToneFileButton->clicked();
        QTRY_VERIFY_WITH_TIMEOUT(reads.waiting(waves.first()) || reads.waiting(waves.last()),
                                 30000);
        ModalAnswerer::choose(dialog, other);
        QVERIFY(page.toneFileWorkRunning());
        reads.releaseAll();
        QVERIFY(settled(page));
        QTRY_COMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
        QVERIFY(QFileInfo(dataFile(QStringLiteral("RUNNING.ztn"))).isFile());
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(tonebuilder::waveAreas(page).size(), 2);
        QVERIFY(boxTexts(&page).contains(
                QStringLiteral("The procedure completed successfully.\nLoad the file into HVK by "
                               "using USB Flash drive.")));
        closeBoxes(&page);
    }

    void aFifoAtTheOpensNameIsRefusedAtOnce_data()
    {
        QTest::addColumn<bool>("toneInThePipe");
        QTest::newRow("nobody writes") << false;
        // What a pipe gives is no file the user can open again: refused all the same.
        QTest::newRow("a whole tone waits in it") << true;
    }

    // A FIFO named like a tone: refused in words at once, the tone being edited kept.
    void aFifoAtTheOpensNameIsRefusedAtOnce()
    {
        QFETCH(bool, toneInThePipe);
        const QString pipe = dataFile(QStringLiteral("Pipe.ztn"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        const auto removePipe = qScopeGuard([&pipe] { QFile::remove(pipe); });
        Page page;
        ownWaves(page, QStringLiteral("Kept"));
        int writer = -1;
        const auto closeWriter = qScopeGuard([&writer] {
            if (writer >= 0)
                ::close(writer);
        });
        if (toneInThePipe) {
            QFile tone(convertForLoad(page, QStringLiteral("PIPED")));
            page.toneModel().cancelToWaitLoadCompleted();
            QVERIFY(tone.open(QIODevice::ReadOnly));
            const QByteArray bytes = tone.readAll();
            QVERIFY(bytes.size() > 1000);
            // Held open for reading and writing: the pipe keeps what is written before the
            // Open's read comes.
            writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(writer >= 0);
            QVERIFY(::fcntl(writer, F_SETPIPE_SZ, bytes.size()) >= bytes.size());
            QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        }
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("KEPT"));
        const QStringList shown = tonebuilder::shownWaves(page);
        // Should a reader wait in its open, a writer lets it go.
        nuv::test::Watchdog watchdog([&pipe] {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
        const QStringList boxes = open(page, pipe);
        QVERIFY(!watchdog.fired());
        watchdog.stop();
        QCOMPARE(boxes, QStringList {QStringLiteral("File Format Error")});
        QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("KEPT"));
        QCOMPARE(tonebuilder::shownWaves(page), shown);
        // The tone converted for the pipe stands fixed, Convert off, until a New or an Open.
        if (!toneInThePipe)
            QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
    }

    // A whole tone file on a share whose reads fail: the Open says it could not read it and
    // names it, the tone being edited kept.
    void anOpenThatCannotReadItsFileNamesIt()
    {
        Page page;
        ownWaves(page, QStringLiteral("Read"));
        const QString file = convertForLoad(page, QStringLiteral("SHARED"));
        QVERIFY(QFileInfo(file).size() > 1000);
        page.toneModel().cancelToWaitLoadCompleted();
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("KEPT"));
        const QStringList shown = tonebuilder::shownWaves(page);
        QStringList boxes;
        {
            const FailingOpens failing(file);
            boxes = open(page, file);
        }
        QCOMPARE(boxes, QStringList {QStringLiteral("File Read Error\n") + QDir::toNativeSeparators(file)});
        QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("KEPT"));
        QCOMPARE(tonebuilder::shownWaves(page), shown);
    }

    // A wave gone, or cut short on disk after it was placed (its header unchanged, as a
    // save that stopped part-way leaves it): Convert and Save name it and write nothing,
    // the tone file written before kept as it was.
    void aWaveGoneOrCutIsNamedAndNothingWritten_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Convert, a wave gone") << false << false;
        QTest::newRow("Convert, a wave cut") << false << true;
        QTest::newRow("Save, a wave gone") << true << false;
        QTest::newRow("Save, a wave cut") << true << true;
    }
    void aWaveGoneOrCutIsNamedAndNothingWritten()
    {
        QFETCH(bool, save);
        QFETCH(bool, cut);
        Page page;
        const QStringList waves = ownWaves(page, QStringLiteral("Cut"));
        QVERIFY(!QTest::currentTestFailed());
        const QString file = convertForLoad(page, QStringLiteral("CUT"));
        const QByteArray older = nuv::test::tone::readAll(file);
        QVERIFY(older.size() > 1000);
        if (save)
            QVERIFY(goLive(page, file));
        else
            page.form()->releaseWavePushButton->click();
        const QStringList before = QDir(m_session.data.path()).entryList(QDir::AllEntries | QDir::System
                                                                          | QDir::Hidden);

        const QString broken = waves.last();
        if (cut)
            QVERIFY(QFile::resize(broken, QFileInfo(broken).size() - 3000));
        else
            QVERIFY(QFile::remove(broken));
        QPushButton *button = save ? page.form()->outputEditedToneFileButton
                                   : page.form()->outputEditTargetToneFileButton;
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(settled(page));
        const QString words = cut ? QStringLiteral("Waveform files cannot be read.\n")
                                  : QStringLiteral("Waveform files does not exist.\n");
        QCOMPARE(boxTexts(&page), QStringList {words + QDir::toNativeSeparators(broken)});
        closeBoxes(&page);
        QCOMPARE(nuv::test::tone::readAll(file), older);
        QCOMPARE(QDir(m_session.data.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden),
                 before);
        QVERIFY(button->isEnabled());
        page.toneModel().cancelToWaitLoadCompleted();
        QVERIFY(QFile::remove(file));
    }
};

BRIMLET_TEST_MAIN(TestToneEditorDisk)
#include "tst_toneeditordisk.moc"
