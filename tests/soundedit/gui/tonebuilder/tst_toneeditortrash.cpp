#include "../../../../wend/source/etc/Settings.h"
#include "FatStick.h"
#include "FileCalls.h"
#include "FileReplacement.h"
#include "FileSizeLimit.h"
#include "LingeringWorkers.h"
#include "ModalAnswerer.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneFixtures.h"
#include "ToneLoadSimulation.h"
#include "Trash.h"
#include "TrashFixtures.h"
#include "VelkSession.h"
#include "Watchdog.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>
#include "TestMain.h"

using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;

QString untrashedQuestionFor(const QString &name)
{
    return QStringLiteral("\"") + name
            + QStringLiteral("\" cannot be moved to the Trash.\nReplace it for good,\nSure?");
}

const QString untrashedQuestion = untrashedQuestionFor(QStringLiteral("Piano.ztn"));

const QString convertedText = QStringLiteral(
        "The procedure completed successfully.\nLoad the file into HVK by using USB Flash drive.");

// When the first modal box opened, in milliseconds from the start, and whether `held`
// still held then.
class FirstModalBox : public QObject
{
public:
    explicit FirstModalBox(std::function<bool()> held = [] { return false; })
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this, held] {
            if (m_openedAfter < 0 && qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_openedAfter = m_clock.elapsed();
                m_openedWhileHeld = held();
            }
        });
        m_timer.start(5);
    }
    qint64 openedAfter() const { return m_openedAfter; }
    bool openedWhileHeld() const { return m_openedWhileHeld; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_openedAfter = -1;
    bool m_openedWhileHeld = false;
};


// Once the new tone is whole on disk, files may grow no further than a Trash record
// needs: the volume has room for the tone, none for the record. Lifted once a box asks.
class RoomForTheToneOnly : public nuv::lodge::etc::FileSystemCalls
{
public:
    explicit RoomForTheToneOnly(const QString &folder)
        : m_folder(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/'))
    {
        set(this);
        m_lift.callOnTimeout([this] {
            if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                m_limit.reset();
        });
        m_lift.start(5);
    }
    ~RoomForTheToneOnly() override { set(nullptr); }

    bool struck() const { return m_struck; }

    int fsync(int fd) override
    {
        const int synced = FileSystemCalls::fsync(fd);
        if (!m_struck
            && QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)).startsWith(m_folder)) {
            m_limit = std::make_unique<nuv::test::FileSizeLimit>(40);
            m_struck = true;
        }
        return synced;
    }

private:
    QString m_folder;
    QTimer m_lift;
    std::unique_ptr<nuv::test::FileSizeLimit> m_limit;
    bool m_struck = false;
};

// In the folder given, the new tone's rename onto "Piano.ztn" or the folder's sync after
// it fails, as on a volume that stops taking writes: after the older file went to the
// Trash.
class FailingAfterTheTrash : public nuv::lodge::etc::FileSystemCalls
{
public:
    FailingAfterTheTrash(const QString &folder, const QString &failing)
        : m_folder(QFileInfo(folder).canonicalFilePath())
        , m_failing(failing)
    {
        set(this);
    }
    ~FailingAfterTheTrash() override { set(nullptr); }

    bool struck() const { return m_struck; }

    int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                  unsigned int flags) override
    {
        if (m_failing == QLatin1String("rename") && qstrcmp(to, "Piano.ztn") == 0)
            return strike();
        return FileSystemCalls::renameat2(fromFolder, from, toFolder, to, flags);
    }
    int renameat(int fromFolder, const char *from, int toFolder, const char *to) override
    {
        if (m_failing == QLatin1String("rename") && qstrcmp(to, "Piano.ztn") == 0)
            return strike();
        return FileSystemCalls::renameat(fromFolder, from, toFolder, to);
    }
    int fsync(int fd) override
    {
        struct stat info {};
        if (m_failing == QLatin1String("sync") && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)
            && QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)) == m_folder)
            return strike();
        return FileSystemCalls::fsync(fd);
    }

private:
    int strike()
    {
        m_struck = true;
        errno = EIO;
        return -1;
    }

    QString m_folder;
    QString m_failing;
    bool m_struck = false;
};

} // namespace

// Convert over a tone file already at the name (or at the one the file system takes for
// it): the older file goes to the Trash, where the Trash takes it, else the user is asked.
class TestToneEditorTrash : public tonebuilder::PageTest
{
    Q_OBJECT

    QString m_trash;
    QTemporaryDir m_working;

    // A melody tone of one wave of its own: two seeds make two different tone files.
    void oneWaveTone(Page &page, quint32 seed)
    {
        choose(page, page.form()->melodyRadioButton);
        WaveArea::KeyVelocityRange range {0, 127, 0, 127};
        QUrl url = QUrl::fromLocalFile(wave(QStringLiteral("One%1.wav").arg(seed), seed));
        page.form()->waveLayout->addWaveArea(range, url);
    }

    // Convert under `name` into `folder`, the questions answered with `answer`; the texts
    // of the questions, and in `boxes` those of the boxes the page showed after.
    QStringList convertInto(const QString &folder, const QString &name, quint32 seed,
                            QMessageBox::StandardButton answer = QMessageBox::Cancel,
                            QStringList *boxes = nullptr)
    {
        auto *settings = nuv::lodge::etc::Settings::get();
        settings->m_mainDataDirectory = folder;
        ModalAnswerer answerer(answer);
        // The outcome's box is the page's to show, and the caller's to read.
        answerer.questionsOnly = true;
        Page page;
        oneWaveTone(page, seed);
        page.form()->toneFileNameLineEdit->setText(name);
        page.form()->outputEditTargetToneFileButton->click();
        if (!QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000))
            QTest::qFail("the Convert's file work did not end", __FILE__, __LINE__);
        if (boxes)
            *boxes = boxTexts(&page);
        closeBoxes(&page);
        page.toneModel().cancelToWaitLoadCompleted();
        settings->m_mainDataDirectory = m_session.data.path();
        return answerer.texts;
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                      | QDir::NoDotAndDotDot);
    }

    void clearTrash()
    {
        QFile::remove(m_trash);
        QDir(m_trash).removeRecursively();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The session puts the home and the data folder on one volume: the Trash is the
        // home's, under $XDG_DATA_HOME.
        // The standard user area keeps the tone catalogue's layout, which the simulated
        // load places the tone by.
        QVERIFY(m_session.start(nuv::test::SimulatedToneEditor::StandardUserArea));
        m_trash = QDir(m_session.dataHome.path()).filePath(QStringLiteral("Trash"));
        // Where a Trash that cannot be used would put its files instead.
        QVERIFY(QDir::setCurrent(m_working.path()));
    }

    void cleanupTestCase() { m_session.stop(); }

    void init()
    {
        clearStore();
        clearTrash();
        const QDir data(m_session.data.path());
        for (const QString &name : data.entryList(QDir::Files | QDir::Hidden | QDir::System))
            QVERIFY(QFile::remove(data.filePath(name)));
    }

    // Two Converts under one name, asking nothing: the second at the name, the first in
    // the Trash with what a file manager needs to put it back. On FAT the keyboard's
    // upper-case name is the same name.
    void secondConvertPutsTheFirstInTheTrash_data()
    {
        QTest::addColumn<bool>("onFat");
        QTest::newRow("same name") << false;
        QTest::newRow("FAT stick, older name in upper case") << true;
    }
    void secondConvertPutsTheFirstInTheTrash()
    {
        QFETCH(bool, onFat);
        std::unique_ptr<nuv::test::FatStick> stick;
        if (onFat) {
            stick = std::make_unique<nuv::test::FatStick>();
            if (!stick->unavailable.isEmpty())
                QSKIP(qPrintable(stick->unavailable));
            QVERIFY2(stick->failure.isEmpty(), qPrintable(stick->failure));
        }
        const QString folder = onFat ? stick->mountPoint : m_session.data.path();
        const QString older = onFat ? QStringLiteral("PIANO.ZTN") : QStringLiteral("Piano.ztn");

        QCOMPARE(convertInto(folder, onFat ? QStringLiteral("PIANO") : QStringLiteral("Piano"), 1),
                 QStringList());
        const QString first = QDir(folder).filePath(onFat ? QStringLiteral("PIANO.ztn") : older);
        const QByteArray firstBytes = nuv::test::tone::readAll(first);
        QVERIFY(firstBytes.size() > 1000);
        // Named as the keyboard names it; made anew, as fusefat's rename of a name to
        // another case loses all but the first cluster of the file.
        if (onFat) {
            QVERIFY(QFile::remove(first));
            QVERIFY(nuv::test::writeFile(QDir(folder).filePath(older), firstBytes));
        }

        QStringList boxes;
        QCOMPARE(convertInto(folder, QStringLiteral("Piano"), 2, QMessageBox::Cancel, &boxes),
                 QStringList());
        // Which Trash holds it: the drive's, by the drive's top.
        const QString where = onFat
                ? QStringLiteral("the drive ") + QFileInfo(folder).canonicalFilePath()
                : QStringLiteral("your home folder");
        QCOMPARE(boxes, QStringList {convertedText + QStringLiteral("\nThe earlier \"") + older
                                     + QStringLiteral("\" is in the Trash of ") + where
                                     + QStringLiteral(".")});
        const QByteArray secondBytes
                = nuv::test::tone::readAll(QDir(folder).filePath(QStringLiteral("Piano.ztn")));
        QVERIFY(secondBytes.size() > 1000);
        QVERIFY(secondBytes != firstBytes);

        // A removable drive's Trash is its own, and names the file from the drive's top.
        const QString trash = onFat ? QDir(folder).filePath(
                                      QStringLiteral(".Trash-%1").arg(::geteuid()))
                                    : m_trash;
        const QStringList visible = QDir(folder).entryList(QDir::Files);
        QCOMPARE(visible, QStringList {QStringLiteral("Piano.ztn")});
        QCOMPARE(nuv::test::tone::readAll(QDir(trash).filePath(QStringLiteral("files/") + older)),
                 firstBytes);
        QCOMPARE(entries(QDir(trash).filePath(QStringLiteral("files"))), QStringList {older});
        const QString info = QString::fromUtf8(nuv::test::tone::readAll(
                QDir(trash).filePath(QStringLiteral("info/") + older + QStringLiteral(".trashinfo"))));
        const QString path = onFat ? older : QDir(folder).filePath(older);
        const QRegularExpression form(
                QStringLiteral("^\\[Trash Info\\]\nPath=%1\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT"
                               "\\d\\d:\\d\\d:\\d\\d\n$")
                        .arg(QRegularExpression::escape(path)));
        QVERIFY2(form.match(info).hasMatch(), qPrintable(info));
        QCOMPARE(entries(m_working.path()), QStringList());
    }

    // A Trash that cannot take the older file: Convert asks at once, naming it; Cancel
    // writes nothing and leaves the older file, Yes replaces it for good. No Trash of its
    // own is made in the working folder.
    void convertAsksWhereTheTrashCannotTakeTheFile_data()
    {
        QTest::addColumn<QString>("plainFile");
        QTest::addColumn<bool>("replace");
        QTest::newRow("Trash a plain file, Cancel") << "" << false;
        QTest::newRow("info a plain file, Cancel") << "info" << false;
        QTest::newRow("info a plain file, Yes") << "info" << true;
    }
    void convertAsksWhereTheTrashCannotTakeTheFile()
    {
        QFETCH(QString, plainFile);
        QFETCH(bool, replace);
        const auto restore = qScopeGuard([this] { clearTrash(); });
        QVERIFY(QDir().mkpath(plainFile.isEmpty() ? m_session.dataHome.path() : m_trash));
        QVERIFY(nuv::test::writeFile(
                plainFile.isEmpty() ? m_trash : QDir(m_trash).filePath(plainFile), "not a folder"));
        const QDir data(m_session.data.path());
        const QString target = data.filePath(QStringLiteral("Piano.ztn"));
        QVERIFY(nuv::test::writeFile(target, "older tone"));
        const QStringList before = entries(data.path());

        auto *settings = nuv::lodge::etc::Settings::get();
        settings->m_mainDataDirectory = data.path();
        ModalAnswerer answerer(replace ? QMessageBox::Yes : QMessageBox::Cancel);
        answerer.holdPolls = 2;
        answerer.questionsOnly = true;
        Page page;
        oneWaveTone(page, 3);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("Piano"));
        int movesBegun = 0;
        nuv::lodge::etc::TrashMove::setHook([&movesBegun](bool moved) {
            if (!moved)
                ++movesBegun;
        });
        const auto unhook = qScopeGuard([] { nuv::lodge::etc::TrashMove::setHook({}); });
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));

        QCOMPARE(answerer.texts, QStringList {untrashedQuestion});
        // Refused before anything was moved: nothing held the question.
        QCOMPARE(movesBegun, 0);
        QCOMPARE(entries(data.path()), before);
        QCOMPARE(entries(m_working.path()), QStringList());
        if (replace) {
            QCOMPARE(boxTexts(&page), QStringList {convertedText});
            QVERIFY(nuv::test::tone::readAll(target).size() > 1000);
        } else {
            QCOMPARE(boxTexts(&page), QStringList());
            QCOMPARE(nuv::test::tone::readAll(target), QByteArray("older tone"));
            QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
        }
        closeBoxes(&page);
        page.toneModel().cancelToWaitLoadCompleted();
    }


    // The question over the page while its save waits for the answer: the window goes
    // on, and a page that ends meanwhile (a quit) replaces nothing and leaves nothing.
    void pageEndedWhileTheTrashAsksWritesNothing()
    {
        const auto restore = qScopeGuard([this] { clearTrash(); });
        QVERIFY(QDir().mkpath(m_session.dataHome.path()));
        QVERIFY(nuv::test::writeFile(m_trash, "not a folder"));
        const QDir data(m_session.data.path());
        const QString target = data.filePath(QStringLiteral("Piano.ztn"));
        QVERIFY(nuv::test::writeFile(target, "older tone"));
        const QStringList before = entries(data.path());
        auto page = std::make_unique<Page>();
        oneWaveTone(*page, 8);
        page->form()->toneFileNameLineEdit->setText(QStringLiteral("Piano"));
        // Should the question be waited for in the click, its box is closed in time.
        nuv::test::Watchdog watchdog([] {
            QMetaObject::invokeMethod(qApp, [] {
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            });
        });
        page->form()->outputEditTargetToneFileButton->click();
        QMessageBox *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                                         && question->text() == untrashedQuestion,
                                 30000);
        QVERIFY(!watchdog.fired());
        watchdog.stop();
        QCOMPARE(question->windowModality(), Qt::WindowModal);
        QVERIFY(page->toneFileWorkRunning());
        page.reset();
        QTRY_VERIFY_WITH_TIMEOUT(nuv::lodge::etc::LingeringWorkers::awaitAll(QDeadlineTimer(0)),
                                 30000);
        QCOMPARE(entries(data.path()), before);
        QCOMPARE(nuv::test::tone::readAll(target), QByteArray("older tone"));
    }

    // A Trash that would lose or misplace a file: its files or its info a link to a folder
    // of the user's, an earlier file at the name the move takes whose record is gone (on
    // FAT, under the name in another case), no room for the record. Convert asks before
    // anything is replaced; Cancel leaves the data folder, the Trash and the folder
    // beyond the link as they were.
    void convertAsksWhereTheTrashWouldLoseAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("onFat");
        QTest::newRow("files a link") << "files a link" << false;
        QTest::newRow("files a link, name recorded") << "files a link, name recorded" << false;
        QTest::newRow("info a link") << "info a link" << false;
        QTest::newRow("loose Piano.ztn") << "loose entry" << false;
        QTest::newRow("FAT stick, loose piano.ztn") << "loose entry in another case" << true;
        QTest::newRow("no room for the record") << "no room" << false;
    }
    void convertAsksWhereTheTrashWouldLoseAFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, onFat);
        const auto restore = qScopeGuard([this] { clearTrash(); });
        std::unique_ptr<nuv::test::FatStick> stick;
        if (onFat) {
            stick = std::make_unique<nuv::test::FatStick>();
            if (!stick->unavailable.isEmpty())
                QSKIP(qPrintable(stick->unavailable));
            QVERIFY2(stick->failure.isEmpty(), qPrintable(stick->failure));
        }
        const QString folder = onFat ? stick->mountPoint : m_session.data.path();
        const QString older = onFat ? QStringLiteral("PIANO.ZTN") : QStringLiteral("Piano.ztn");
        const QString trash = onFat ? QDir(folder).filePath(
                                      QStringLiteral(".Trash-%1").arg(::geteuid()))
                                    : m_trash;
        QTemporaryDir outside;
        // An earlier file in the Trash, with its record.
        QVERIFY(nuv::test::breakTrash(trash, kind == "no room" ? "loose entry" : kind,
                                      outside.path(), older));
        if (kind == "no room")
            QVERIFY(nuv::test::writeFile(QDir(trash).filePath("info/" + older + ".trashinfo"),
                                         "[Trash Info]\nPath=/Piano.ztn\n"
                                         "DeletionDate=2026-01-02T03:04:05\n"));
        QVERIFY(nuv::test::writeFile(QDir(folder).filePath(older), "older tone"));
        const auto folderBefore = nuv::test::folderTree(folder);
        const auto trashBefore = nuv::test::folderTree(trash);
        const auto outsideBefore = nuv::test::folderTree(outside.path());

        std::unique_ptr<RoomForTheToneOnly> room;
        if (kind == "no room")
            room = std::make_unique<RoomForTheToneOnly>(folder);
        QStringList boxes;
        const QStringList asked
                = convertInto(folder, QStringLiteral("Piano"), 6, QMessageBox::Cancel, &boxes);
        // Lifted before anything is reported: a report to a file would be cut short.
        const bool struck = room && room->struck();
        room.reset();
        QCOMPARE(asked, QStringList {untrashedQuestionFor(older)});
        QCOMPARE(struck, kind == "no room");
        QCOMPARE(boxes, QStringList());
        QCOMPARE(nuv::test::folderTree(folder), folderBefore);
        QCOMPARE(nuv::test::folderTree(trash), trashBefore);
        QCOMPARE(nuv::test::folderTree(outside.path()), outsideBefore);
        QCOMPARE(entries(m_working.path()), QStringList());
    }

    // A Convert that fails once the older file is in the Trash, at the new file's rename
    // onto the name or at the folder's sync after it, says where the older file is.
    void failureAfterTheTrashNamesIt_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("the rename onto the name") << "rename";
        QTest::newRow("the folder's sync") << "sync";
    }
    void failureAfterTheTrashNamesIt()
    {
        QFETCH(QString, failing);
        const auto restore = qScopeGuard([this] { clearTrash(); });
        const QDir data(m_session.data.path());
        QVERIFY(nuv::test::writeFile(data.filePath(QStringLiteral("Piano.ztn")), "older tone"));
        QStringList boxes;
        QStringList asked;
        bool struck = false;
        {
            FailingAfterTheTrash failure(data.path(), failing);
            asked = convertInto(data.path(), QStringLiteral("Piano"), 7, QMessageBox::Cancel,
                                &boxes);
            struck = failure.struck();
        }
        QVERIFY(struck);
        QCOMPARE(asked, QStringList());
        QCOMPARE(boxes, QStringList {QStringLiteral("File Write Error\nThe earlier \"Piano.ztn\" "
                                                    "is in the Trash of your home folder.")});
        QCOMPARE(nuv::test::tone::readAll(QDir(m_trash).filePath(QStringLiteral("files/Piano.ztn"))),
                 QByteArray("older tone"));
    }

    // Save, once the keyboard has loaded the converted tone, writes the name again: the
    // converted file goes to the Trash as well, and nothing is asked.
    void saveKeepsTheConvertedToneInTheTrash()
    {
        Page page;
        oneWaveTone(page, 5);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("Piano"));
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        closeBoxes(&page);
        const QString file = QDir(m_session.data.path()).filePath(QStringLiteral("Piano.ztn"));
        const QByteArray converted = nuv::test::tone::readAll(file);
        QVERIFY(converted.size() > 1000);
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        QTRY_VERIFY(comm->isWaitingLoadCompleted()
                    && comm->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal));
        QTest::qWait(20);
        QVERIFY(nuv::test::toneload::keyboardLoads(m_session.keyboard, file,
                                                   nuv::lodge::sysex::PS::MELODY));
        QTRY_VERIFY(page.form()->outputEditedToneFileButton->isEnabled());
        page.form()->melodyCutoffSpinBox->setValue(5);
        nuv::test::settleVelk();

        ModalAnswerer answerer;
        answerer.questionsOnly = true;
        page.form()->outputEditedToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        QCOMPARE(answerer.texts, QStringList());
        // Told once the keyboard's store went out.
        QTRY_COMPARE(boxTexts(&page),
                     QStringList {QStringLiteral("The procedure completed successfully.\nThe "
                                                 "earlier \"Piano.ztn\" is in the Trash of your "
                                                 "home folder.")});
        closeBoxes(&page);
        const QByteArray saved = nuv::test::tone::readAll(file);
        QVERIFY(saved.size() > 1000);
        QVERIFY(saved != converted);
        QCOMPARE(nuv::test::tone::readAll(QDir(m_trash).filePath(QStringLiteral("files/Piano.ztn"))),
                 converted);
        page.toneModel().cancelToWaitLoadCompleted();
    }

    // A Trash on a volume that stops answering is waited for, with "Please Wait ...",
    // never taken for a refusal: nothing is asked while it is silent. Once it answers and
    // refuses the file (its files folder is another mount, a stick's), Convert asks;
    // Cancel leaves the older file, Yes replaces it.
    void convertWaitsForATrashThatHangs_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Yes") << true;
    }
    void convertWaitsForATrashThatHangs()
    {
        QFETCH(bool, replace);
        const auto restore = qScopeGuard([this] { clearTrash(); });
        QVERIFY(QDir().mkpath(QDir(m_trash).filePath(QStringLiteral("info"))));
        nuv::test::FatStick stick(QDir(m_trash).filePath(QStringLiteral("files")));
        if (!stick.unavailable.isEmpty())
            QSKIP(qPrintable(stick.unavailable));
        QVERIFY2(stick.failure.isEmpty(), qPrintable(stick.failure));
        const QDir data(m_session.data.path());
        const QString target = data.filePath(QStringLiteral("Piano.ztn"));
        QVERIFY(nuv::test::writeFile(target, "older tone"));
        const QStringList before = entries(data.path());

        ModalAnswerer answerer(replace ? QMessageBox::Yes : QMessageBox::Cancel);
        answerer.holdPolls = 2;
        answerer.questionsOnly = true;
        Page page;
        oneWaveTone(page, 4);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("Piano"));
        {
            nuv::test::fileCalls::Watched trash(m_trash);
            trash.silence();
            FirstModalBox box;
            page.form()->outputEditTargetToneFileButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(trash.held() > 0, 30000);
            // Well past the time a Trash that took it for a refusal gave it.
            QTest::qWait(1500);
            QCOMPARE(page.form()->loadCheckLabel->text(), QStringLiteral("Please Wait ..."));
            QVERIFY(page.toneFileWorkRunning());
            QCOMPARE(box.openedAfter(), -1);
            trash.answer();
            QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        }

        QCOMPARE(answerer.texts, QStringList {untrashedQuestion});
        QCOMPARE(entries(stick.mountPoint), QStringList());
        if (replace) {
            QCOMPARE(boxTexts(&page), QStringList {convertedText});
            QCOMPARE(entries(data.path()), before);
            QVERIFY(nuv::test::tone::readAll(target).size() > 1000);
        } else {
            QCOMPARE(boxTexts(&page), QStringList());
            QCOMPARE(entries(data.path()), before);
            QCOMPARE(nuv::test::tone::readAll(target), QByteArray("older tone"));
        }
        closeBoxes(&page);
    }

    // The data folder on a share slow to answer (a NAS over Wi-Fi): the older tone's move
    // to the Trash takes over a second, and Convert asks nothing: the older tone is in
    // the Trash, the new one at its name.
    void convertWaitsForASlowTrash()
    {
        const QDir data(m_session.data.path());
        QCOMPARE(convertInto(data.path(), QStringLiteral("Late Tone"), 5), QStringList());
        const QString target = data.filePath(QStringLiteral("Late Tone.ztn"));
        const QByteArray first = nuv::test::tone::readAll(target);
        QVERIFY(first.size() > 1000);
        QStringList boxes;
        {
            nuv::test::fileCalls::Watched share(data.path());
            share.slow(1100, 1300, nuv::test::fileCalls::Rename);
            QCOMPARE(convertInto(data.path(), QStringLiteral("Late Tone"), 6, QMessageBox::Cancel,
                                 &boxes),
                     QStringList());
        }
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(convertedText), qPrintable(boxes[0]));
        QCOMPARE(entries(data.path()), QStringList {QStringLiteral("Late Tone.ztn")});
        const QByteArray second = nuv::test::tone::readAll(target);
        QVERIFY(second.size() > 1000);
        QVERIFY(second != first);
        QCOMPARE(nuv::test::tone::readAll(
                         QDir(m_trash).filePath(QStringLiteral("files/Late Tone.ztn"))),
                 first);
    }
};

BRIMLET_TEST_MAIN(TestToneEditorTrash)
#include "tst_toneeditortrash.moc"
