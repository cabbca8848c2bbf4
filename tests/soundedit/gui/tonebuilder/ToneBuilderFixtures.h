#pragma once

// Helpers shared by the tone builder page tests.

#include "../../../../wend/source/etc/Settings.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "LingeringWorkers.h"
#include "ModalAnswerer.h"
#include "ToneEditorWidgetForPublish.h"
#include "WaveArea.h"
#include "WaveFileInfo.h"
#include "VelkSession.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace tonebuilder {

// Other keyboard work (a refresh, say) that holds the communication thread while it
// lives: what is asked meanwhile queues behind it. Its end, or 30 s, lets it go.
class HeldKeyboardWork
{
public:
    HeldKeyboardWork()
    {
        nuv::velk::comm::KeyboardCommunicatorVelk::instance()->beginReads(
                [held = m_held, begun = m_begun](nuv::lodge::sysex::PS::PsKeyboardLink &) {
                    begun->store(true);
                    QElapsedTimer since;
                    since.start();
                    while (held->load() && since.elapsed() < 30000)
                        QThread::msleep(5);
                    return QVariant();
                },
                m_asker.ticket(), [](std::optional<QVariant>) {});
    }
    ~HeldKeyboardWork() { letGo(); }
    HeldKeyboardWork(const HeldKeyboardWork &) = delete;
    HeldKeyboardWork &operator=(const HeldKeyboardWork &) = delete;
    void letGo() { m_held->store(false); }
    // The thread is held now: what is queued from here on waits behind it, and a clear of
    // the queue leaves it running.
    bool holding() const { return m_begun->load() && m_held->load(); }

private:
    nuv::lodge::etc::Owner m_asker;
    std::shared_ptr<std::atomic<bool>> m_held = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> m_begun = std::make_shared<std::atomic<bool>>(false);
};

using nuv::test::keyboardQueueDrained;

// Lets a page's last edit be restored, as its window's first paint does, and waits for it.
inline void restoreBuiltPage(nuv::velk::gui::ToneEditorWidgetForPublish &page)
{
    page.restoreLastEdit();
    QVERIFY2(QTest::qWaitFor([&page] { return page.lastEditRestored(); }, 30000),
             "the page's last edit was not restored");
}

// Every page the test builds from here on is restored before the test goes on, as a
// user's is once the window shows; a test of the start itself sets a hook of its own.
// Set by the test, not as the program starts: a test program can hold other tests.
inline void restorePagesWhenBuilt()
{
    nuv::velk::gui::ToneEditorWidgetForPublish::setBuiltHook(restoreBuiltPage);
}

// Texts of the page's message boxes that are showing.
inline QStringList boxTexts(QWidget *page)
{
    QStringList texts;
    for (QMessageBox *box : page->findChildren<QMessageBox *>())
        if (box->isVisible())
            texts << box->text();
    return texts;
}

inline void closeBoxes(QWidget *page)
{
    for (QMessageBox *box : page->findChildren<QMessageBox *>())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Empties the last-edit-status store, so a page starts as on a first run.
inline void clearLastEditStore()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope,
                    QStringLiteral("KAVRO/ZIB/BrimletHVK"), QStringLiteral("last_edit_status"));
    store.clear();
    store.sync();
}

// The private folders' clean-ups asked so far have run: they run on a worker of their
// own, which the page does not wait for.
inline bool cleanUpsRan()
{
    return nuv::lodge::etc::LingeringWorkers::awaitAll(QDeadlineTimer(30000));
}

// The file the page's last edit is written to.
inline QString lastEditStorePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QStringLiteral("KAVRO/ZIB/BrimletHVK"), QStringLiteral("last_edit_status"))
            .fileName();
}

// The process's own homes: its settings and last edit are no other test's, run beside it.
struct PrivateHomes
{
    QTemporaryDir runtime;
    QTemporaryDir dataHome;
    QTemporaryDir config;

    // Before the first settings are read.
    void use()
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        // The home on the temporary folders' volume: a tone file that Convert replaces
        // goes to the home's Trash (under XDG_DATA_HOME), wherever the build is.
        qputenv("HOME", dataHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
};

// The homes, data folder and simulated keyboard a page test runs against.
struct PageSession : PrivateHomes
{
    PageSession() { restorePagesWhenBuilt(); }

    QTemporaryDir data;
    QTemporaryDir waves;
    nuv::test::KeyboardSimulator keyboard;
    nuv::test::SimulatedToneEditor editor;

    // True when the communicator has found the keyboard.
    bool start(unsigned userAreaMax = 4000000)
    {
        use();
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = data.path();
        if (!nuv::test::connectVelk(keyboard))
            return false;
        editor.install(keyboard);
        editor.setSizes(userAreaMax, 1000000, 3000000);
        return true;
    }

    // Once the pages are gone, whose end saves the last edit status.
    void stop()
    {
        clearLastEditStore();
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        comm->cancelToWaitLoadCompleted();
        delete comm;
    }
};

// The wave areas of the page's layout, in stacking order.
inline QList<WaveArea *> waveAreas(nuv::velk::gui::ToneEditorWidgetForPublish &page)
{
    QList<WaveArea *> list;
    for (QGraphicsItem *item : page.form()->waveLayout->scene()->items(Qt::AscendingOrder))
        if (auto *area = dynamic_cast<WaveArea *>(item))
            list << area;
    return list;
}

inline WaveArea *areaOnKey(nuv::velk::gui::ToneEditorWidgetForPublish &page, int key)
{
    for (WaveArea *area : waveAreas(page))
        if (area->keyVelocityRange().keyLow == key)
            return area;
    return nullptr;
}

// What a written tone must open as: each wave's place and samples, sorted.
inline QStringList shownWaves(nuv::velk::gui::ToneEditorWidgetForPublish &page)
{
    QStringList waves;
    for (WaveArea *area : waveAreas(page)) {
        const WaveArea::KeyVelocityRange r = area->keyVelocityRange();
        const QByteArray samples =
                nuv::velk::data::WaveFileInfo(area->DataPath().toLocalFile())
                        .raw(nuv::velk::data::ConvertMix);
        waves << QStringLiteral("%1-%2 %3-%4 %5")
                         .arg(r.keyLow)
                         .arg(r.keyHigh)
                         .arg(r.velocityLow)
                         .arg(r.velocityHigh)
                         .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(samples, QCryptographicHash::Md5).toHex()));
    }
    waves.sort();
    return waves;
}

// Selects exactly the given areas.
inline void selectOnly(nuv::velk::gui::ToneEditorWidgetForPublish &page, const QList<WaveArea *> &areas)
{
    page.form()->waveLayout->scene()->clearSelection();
    for (WaveArea *area : areas)
        area->setSelected(true);
}

inline uint drumValue(nuv::velk::gui::ToneEditorWidgetForPublish &page, ushort psId,
                      const nuv::velk::data::ToneEditDelegate::Block &block)
{
    uint v = 0xdead;
    page.toneModel().getParameter(v, nuv::lodge::sysex::PS::DRUM, 0, psId, block, false);
    return v;
}

inline uint toneValue(nuv::velk::gui::ToneEditorWidgetForPublish &page, ushort psId)
{
    uint v = 0xdead;
    page.toneModel().getParameter(v, nuv::lodge::sysex::PS::TONE, 0, psId, false);
    return v;
}

// A mono noise wave in `folder`, written once per name.
inline QString fixtureWave(const QString &folder, const QString &name, quint32 seed)
{
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo::exists(path))
        nuv::test::writeFile(path, nuv::test::wavFile(nuv::test::noise16(4000, seed)));
    return path;
}

// The tone type chosen with "OK", on an empty layout whatever the store held.
inline void chooseType(nuv::velk::gui::ToneEditorWidgetForPublish &page, QRadioButton *type)
{
    type->setChecked(true);
    page.form()->timberSelectOKPushButton->click();
    page.onAppInitializeFinished();
    page.editInitialize(false);
    // Convert waits for the keyboard's download area.
    QVERIFY(QTest::qWaitFor([&page] { return !page.downloadAreaAwaited(); }, 5000));
}

// A drum tone with waves on keys 36 and 38 (placed, not dropped), the one on 36 selected.
inline void drumPageOn36And38(nuv::velk::gui::ToneEditorWidgetForPublish &page, const QString &waveFolder)
{
    chooseType(page, page.form()->drumRadioButton);
    for (int key : {36, 38}) {
        WaveArea::KeyVelocityRange range {key, key, 116, 127};
        QUrl url = QUrl::fromLocalFile(fixtureWave(waveFolder, QStringLiteral("Key%1.wav").arg(key),
                                                   quint32(key)));
        // Selected, as a drop selects what it placed: the area's instrument is its key's.
        if (WaveArea *area = page.form()->waveLayout->addWaveArea(range, url))
            selectOnly(page, {area});
    }
    if (WaveArea *area = areaOnKey(page, 36))
        selectOnly(page, {area});
}

// A melody tone of two waves, one on keys 0..59 and one on 60..127.
inline void melodyPageOfTwoWaves(nuv::velk::gui::ToneEditorWidgetForPublish &page,
                                 const QString &waveFolder)
{
    chooseType(page, page.form()->melodyRadioButton);
    const struct { int low, high; quint32 seed; } ranges[] = {{0, 59, 1}, {60, 127, 2}};
    for (const auto &r : ranges) {
        WaveArea::KeyVelocityRange range {r.low, r.high, 0, 127};
        QUrl url = QUrl::fromLocalFile(
                fixtureWave(waveFolder, QStringLiteral("Melody%1.wav").arg(r.seed), r.seed));
        page.form()->waveLayout->addWaveArea(range, url);
    }
}

// "Convert" under the name given, then the keyboard's load wait left; the path written.
inline QString convertTone(nuv::velk::gui::ToneEditorWidgetForPublish &page, const QString &name,
                           const QString &dataFolder)
{
    page.form()->toneFileNameLineEdit->setText(name);
    page.form()->outputEditTargetToneFileButton->click();
    if (!QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000)) {
        QTest::qFail("the Convert's file work did not end", __FILE__, __LINE__);
        return QString();
    }
    closeBoxes(&page);
    page.toneModel().cancelToWaitLoadCompleted();
    const WaveLayout::TimbreType type = page.form()->waveLayout->getTimbreType();
    const QString suffix = type == WaveLayout::Drum       ? QStringLiteral(".zdr")
            : type == WaveLayout::HexLayer                 ? QStringLiteral(".zlt")
                                                           : QStringLiteral(".ztn");
    return QDir(dataFolder).filePath(name + suffix);
}

// "Open" with the file dialog answered; the boxes the page showed.
inline QStringList openTone(nuv::velk::gui::ToneEditorWidgetForPublish &page, const QString &path)
{
    ModalAnswerer answerer;
    answerer.fileAnswers << path;
    // The Open's outcome shows once its read has ended: its box is read below.
    answerer.questionsOnly = true;
    page.form()->loadToneFileButton->click();
    if (!answerer.answerShown()) {
        QTest::qFail("the Open's file dialog was not shown", __FILE__, __LINE__);
        return {};
    }
    if (!QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000)) {
        QTest::qFail("the Open's file work did not end", __FILE__, __LINE__);
        return {};
    }
    const QStringList texts = boxTexts(&page);
    closeBoxes(&page);
    return texts;
}

// Opens copies of a tone file, every third cut short and the others with four bits
// flipped, on the page. Returns how many copies the page refused with "File Format
// Error", or -1 when it showed any other box.
inline int openMutatedCopies(nuv::velk::gui::ToneEditorWidgetForPublish &page,
                             const QString &file, const QString &folder, QRandomGenerator &random,
                             int rounds = 12)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray original = source.readAll();
    if (original.isEmpty())
        return -1;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes = original;
        if (round % 3 == 0) {
            bytes.truncate(int(random.bounded(quint32(bytes.size()))));
        } else {
            for (int flip = 0; flip < 4; ++flip) {
                const int at = int(random.bounded(quint32(bytes.size())));
                bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8)));
            }
        }
        const QString mutated = QDir(folder).filePath(QStringLiteral("MUTATED.")
                                                      + QFileInfo(file).suffix());
        nuv::test::writeFile(mutated, bytes);
        page.openToneFile(mutated);
        if (!QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000)) {
            QTest::qFail("the Open's file work did not end", __FILE__, __LINE__);
            return -1;
        }
        const QStringList texts = boxTexts(&page);
        closeBoxes(&page);
        if (!texts.isEmpty() && texts != QStringList {QStringLiteral("File Format Error")})
            return -1;
        refused += texts.size();
    }
    return refused;
}

// Base of a page test: its session, and the page helpers bound to the session's folders.
class PageTest : public QObject
{
protected:
    using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

    PageSession m_session;

    QString wave(const QString &name, quint32 seed)
    {
        return fixtureWave(m_session.waves.path(), name, seed);
    }
    static void clearStore() { clearLastEditStore(); }
    static QList<WaveArea *> areas(Page &page) { return waveAreas(page); }
    static void choose(Page &page, QRadioButton *type) { chooseType(page, type); }
    void drumPage(Page &page) { drumPageOn36And38(page, m_session.waves.path()); }
    void melodyPage(Page &page) { melodyPageOfTwoWaves(page, m_session.waves.path()); }
    QString convert(Page &page, const QString &name)
    {
        return convertTone(page, name, m_session.data.path());
    }
    static QStringList open(Page &page, const QString &path) { return openTone(page, path); }
};

} // namespace tonebuilder
