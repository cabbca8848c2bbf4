#include "../etc/Settings.h"
#include "BoundedRun.h"
#include "DataCategory.h"
#include "DataPackageContentsTreeView.h"
#include "FileCalls.h"
#include "FileSizeLimit.h"
#include "KeyboardInfo.h"
#include "MimeData.h"
#include "ModalAnswerer.h"
#include "UserDataFixtures.h"
#include "WaitingNotifierWindow.h"
#include "Watchdog.h"
#include "WaveFixtures.h"
#include "ZipHandler.h"

#include <QDate>
#include "FolderListingDialog.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "TestMain.h"

using namespace nuv::lodge;
using data::KeyboardInfo;
using gui::DataPackageContentsTreeView;
using gui::MessageDialog;

namespace {

// Answers the next file dialog with `path` (empty: cancels; Proposal: takes what it
// proposes), records its proposal, then runs `afterChoice` before the caller goes on. The
// dialog's own question (to replace a file) is answered Yes.
class DialogAnswerer : public QObject
{
public:
    static inline const QString Proposal = QStringLiteral("<proposal>");

    explicit DialogAnswerer(QString path, std::function<void()> afterChoice = {})
        : m_path(std::move(path))
        , m_afterChoice(std::move(afterChoice))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<nuv::lodge::gui::FolderListingDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            {
                const nuv::test::fileCalls::TestsOwnCalls own;
                proposed = dialog->chosenPath();
            }
            if (m_path.isEmpty()) {
                answered = true;
                dialog->reject();
                return;
            }
            if (m_path != Proposal)
                dialog->nameEdit()->setText(m_path);
            // Chosen, not yet read: the view reads once the dialog has ended.
            if (m_afterChoice)
                connect(dialog, &nuv::lodge::gui::FolderListingDialog::taken, this, [this] { m_afterChoice(); });
            answered = true;
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_timer.start(20);
        // The question opens inside the accept above: a timer of its own answers it.
        connect(&m_questions, &QTimer::timeout, this, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && qobject_cast<nuv::lodge::gui::FolderListingDialog *>(box->parentWidget())
                && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
        });
        m_questions.start(20);
    }
    QString proposed;
    bool answered = false;

private:
    QString m_path;
    std::function<void()> m_afterChoice;
    QTimer m_timer;
    QTimer m_questions;
};

// The view's question and dialogs are shown, not waited in: what they end in, once answered
// (empty when nothing answered within the bound).
std::optional<bool> proceeds(DataPackageContentsTreeView &view)
{
    auto result = std::make_shared<std::optional<bool>>();
    view.confirmModifiedPackageSave([result](bool go) { *result = go; });
    if (!QTest::qWaitFor([result] { return result->has_value(); }, 10000))
        return std::nullopt;
    return *result;
}

bool saved(DataPackageContentsTreeView &view)
{
    auto result = std::make_shared<std::optional<bool>>();
    view.saveThen([result](bool written) { *result = written; });
    return QTest::qWaitFor([result] { return result->has_value(); }, 10000) && **result;
}

// The package read on the view's worker: whether it loaded, once landed (false when it did
// not land within the bound).
bool opened(DataPackageContentsTreeView &view, const QString &path)
{
    auto result = std::make_shared<std::optional<bool>>();
    view.openSpecifiedFile(path, [result](bool loaded) { *result = loaded; });
    return QTest::qWaitFor([result] { return result->has_value(); }, 10000) && **result;
}

// Open with the dialog answered `path`; true once the package's read has ended.
bool openedThroughTheDialog(DataPackageContentsTreeView &view, const QString &path,
                            std::function<void()> afterChoice = {})
{
    QSignalSpy work(&view, &DataPackageContentsTreeView::fileWorkRunning);
    DialogAnswerer dialog {path, std::move(afterChoice)};
    view.openFileWithConfirm();
    return QTest::qWaitFor(
            [&] {
                return dialog.answered && !work.isEmpty() && !work.last().first().toBool()
                        && !view.isFileWorkRunning();
            },
            10000);
}

} // namespace

class TestPackageContentsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void drops();
    void dropsThatDoNothing();
    void phraseMemory();
    void sizesShownAreTheOnesRead();
    void refusedPackageLeavesNothing_data();
    void refusedPackageLeavesNothing();
    void lookUpsOfOneOpen_data();
    void lookUpsOfOneOpen();
    void saveAfterAFailedOpen_data();
    void saveAfterAFailedOpen();
    void memberPastTheBoundRefusedAtTheAdd();
    void onlyRegularFilesAreMembers_data();
    void onlyRegularFilesAreMembers();
    void privateCopyNotWritten_data();
    void privateCopyNotWritten();
    void nameShownCutAt20_data();
    void nameShownCutAt20();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void openAndSaveOnASilentDataFolder();
    void dropAndReloadOnASilentDataFolder();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString phrase(const QString &name, int size = 60)
    {
        fixtures::writeFile(path(name), fixtures::phraseImage(size));
        return path(name);
    }
    void showNewPackage(DataPackageContentsTreeView &view);
    void drop(DataPackageContentsTreeView &view, int row, const QStringList &paths);
    QStringList names(DataPackageContentsTreeView &view) const;

    QTemporaryDir m_dir;
    fixtures::MessageRecorder m_messages;
};

void TestPackageContentsView::initTestCase()
{
    KeyboardInfo::keyboardInfoList();
    KeyboardInfo::sm_nowKeyboard = data::qorv517Info();
    m_messages.install();
    gui::WaitingNotifierWindow::setSuppression(true);
    etc::Settings::get()->m_mainDataDirectory = m_dir.filePath("data");
    QVERIFY(QDir().mkpath(m_dir.filePath("data")));
}

void TestPackageContentsView::init()
{
    MessageDialog::setEnabled(false);
    m_messages.clear();
}

void TestPackageContentsView::showNewPackage(DataPackageContentsTreeView &view)
{
    view.initialize();
    view.reload(data::phraseDataCategory());
}

void TestPackageContentsView::drop(DataPackageContentsTreeView &view, int row,
                                   const QStringList &paths)
{
    data::MimeData mime(nullptr);
    mime.filePaths = paths;
    QSignalSpy work(&view, &DataPackageContentsTreeView::fileWorkRunning);
    view.dropEventProc(view.itemModel()->index(row, 1), &mime);
    // The files are read on the worker; a drop refused at once starts nothing.
    QVERIFY(work.isEmpty()
            || QTest::qWaitFor([&] { return !view.isFileWorkRunning(); }, 30000));
}

QStringList TestPackageContentsView::names(DataPackageContentsTreeView &view) const
{
    QStringList list;
    for (int r = 0; r < view.itemModel()->rowCount(); ++r)
        if (!view.itemModel()->item(r, 1)->text().isEmpty())
            list << QStringLiteral("%1:%2").arg(r).arg(view.itemModel()->item(r, 1)->text());
    return list;
}

void TestPackageContentsView::drops()
{
    DataPackageContentsTreeView view;
    showNewPackage(view);
    QCOMPARE(view.itemModel()->rowCount(), 1000);
    drop(view, 998, {phrase("a.ZPH"), phrase("b.ZPH"), phrase("c.ZPH")});
    QCOMPARE(names(view), (QStringList {"998:a.ZPH", "999:b.ZPH"}));
    QCOMPARE(m_messages.types.size(), 0);
    QVERIFY(view.modified);
    // The second file fails: the first stays, the message names the second.
    fixtures::writeFile(path("bad.ZPH"), "not a phrase");
    drop(view, 5, {phrase("d.ZPH"), path("bad.ZPH"), phrase("e.ZPH")});
    QCOMPARE(names(view), (QStringList {"5:d.ZPH", "998:a.ZPH", "999:b.ZPH"}));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileFormatError});
    QCOMPARE(m_messages.details.first().toString(), QStringLiteral("bad.ZPH"));
    // Emptied rows stay in the package as empty slots; the file on disk stays.
    view.selectionModel()->select(view.itemModel()->index(5, 1), QItemSelectionModel::Select);
    view.sendToTrash();
    QCOMPARE(names(view), (QStringList {"998:a.ZPH", "999:b.ZPH"}));
    QVERIFY(QFile::exists(path("d.ZPH")));
    // A dropped file deleted from the disk is an empty row at the next reload.
    QFile::remove(path("b.ZPH"));
    view.reload();
    QTRY_COMPARE_WITH_TIMEOUT(names(view), QStringList {"998:a.ZPH"}, 30000);
}

void TestPackageContentsView::dropsThatDoNothing()
{
    DataPackageContentsTreeView view;
    showNewPackage(view);
    QSignalSpy reloaded(&view, SIGNAL(reloaded(QVariant)));
    data::MimeData mime(nullptr);
    mime.filePaths = QStringList {phrase("x.ZPH")};
    view.dropEventProc(QModelIndex(), &mime);
    data::MimeData areas(nullptr);
    areas.areas = {1, 2};
    view.dropEventProc(view.itemModel()->index(3, 1), &areas);
    QCOMPARE(reloaded.size(), 0);
    QVERIFY(names(view).isEmpty());
    QVERIFY(!view.modified);
    // Only filled rows are dragged.
    QVERIFY(!view.createMimeData({view.itemModel()->index(0, 1)}));
}

void TestPackageContentsView::phraseMemory()
{
    DataPackageContentsTreeView view;
    view.initialize();
    QSignalSpy current(&view, SIGNAL(notifyCategoryCurrentMemory(int)));
    view.reload(data::phraseDataCategory());
    QCOMPARE(view.getCurrentMemory(data::phraseDataCategory()), 44000);
    QCOMPARE(current.last().first().toInt(), 0);
    // 1 044 572 bytes in all: 1 000 572 above the empty package.
    drop(view, 0, {phrase("small.ZPH", 100)});
    QCOMPARE(view.getCurrentMemory(data::phraseDataCategory()), 44000 - 44 + 100);
    QCOMPARE(current.last().first().toInt(), 1);
    // Largest phrases until the package is full: the one past the limit is refused.
    m_messages.clear();
    const QString large = phrase("large.ZPH", 8226);
    drop(view, 1, QVector<QString>(200, large).toList());
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::MemoryFull});
    const int placed = names(view).size() - 1;
    QCOMPARE(placed, (1044572 - (44000 - 44 + 100)) / (8226 - 44));
}

// A member whose central directory announces 60 MB but holds a phrase of a few bytes:
// the view shows no size for it (it cannot be read whole), never the announced one; the
// member beside it shows the size read.
void TestPackageContentsView::sizesShownAreTheOnesRead()
{
    file::PackageFile package = file::PackageFile::createInitialData(
            KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(), "QJ-7T");
    const QString good = phrase("good.ZPH", 60);
    package.setLocalFileData(QStringLiteral("PHRASE"), 0, good);
    package.setLocalFileData(QStringLiteral("PHRASE"), 1, phrase("forged.ZPH", 60));
    const QString zpk = path("announced.ZPK");
    QVERIFY(package.save(zpk));
    QFile archive(zpk);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QByteArray bytes = archive.readAll();
    archive.close();
    const QByteArray central("PK\x01\x02", 4);
    int record = -1;
    for (int at = bytes.indexOf(central); at >= 0; at = bytes.indexOf(central, at + 1)) {
        if (bytes.mid(at + 46, 5) == "1.ZPH")
            record = at;
    }
    QVERIFY(record > 0);
    const quint32 announced = 60u * 1024u * 1024u;
    for (int i = 0; i < 4; ++i)
        bytes[record + 24 + i] = char((announced >> (8 * i)) & 0xFF);
    QVERIFY(fixtures::writeFile(zpk, bytes));

    DataPackageContentsTreeView view;
    QVERIFY(opened(view, zpk));
    view.reload(data::phraseDataCategory());
    QCOMPARE(view.itemModel()->item(0, 1)->text(), QStringLiteral("good.ZPH"));
    QCOMPARE(view.itemModel()->item(0, 2)->text(),
             view.dataSizeString(quint64(QFileInfo(good).size())));
    QCOMPARE(view.itemModel()->item(1, 1)->text(), QStringLiteral("forged.ZPH"));
    QCOMPARE(view.itemModel()->item(1, 2)->text(), QString());
    QVERIFY(view.itemModel()->item(1, 2)->text() != view.dataSizeString(announced));
}

void TestPackageContentsView::refusedPackageLeavesNothing_data()
{
    QTest::addColumn<bool>("sharedData");
    QTest::newRow("entries sharing their data") << true;
    QTest::newRow("members past the bound in all") << false;
}

// The format error names the file, and the view shows a new package: none of the refused
// one's rows.
void TestPackageContentsView::refusedPackageLeavesNothing()
{
    QFETCH(bool, sharedData);
    const QString zpk = path("refused.ZPK");
    QVERIFY(fixtures::writeRefusedPackage(zpk, sharedData));
    DataPackageContentsTreeView view;
    QVERIFY(!opened(view, zpk));
    view.reload(data::phraseDataCategory());
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileFormatError});
    QCOMPARE(m_messages.details.first().toString(), QStringLiteral("refused.ZPK"));
    QCOMPARE(view.itemModel()->rowCount(), 1000);
    QCOMPARE(names(view), QStringList());
    view.reload(data::songDataCategory());
    QCOMPARE(names(view), QStringList());
}

void TestPackageContentsView::lookUpsOfOneOpen_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("slotCount");
    QTest::newRow("few records, few slots") << 40 << 20;
    QTest::newRow("many records, few slots") << 2000 << 20;
    QTest::newRow("many records, a slot of every area") << 2000 << 1560;
}

// An Open and the phrases shown read each central record once and one more per look-up
// (a few per slot): linear in the package, whatever its records and slots.
void TestPackageContentsView::lookUpsOfOneOpen()
{
    QFETCH(int, records);
    QFETCH(int, slotCount);
    const QString zpk = path("many.ZPK");
    QVERIFY(fixtures::writeManyRecordsPackage(zpk, records, slotCount));
    DataPackageContentsTreeView view;
    showNewPackage(view);
    const quint64 before = etc::ZipHandler::centralRecordsRead();
    QVERIFY(openedThroughTheDialog(view, zpk));
    view.reload(data::phraseDataCategory());
    const quint64 read = etc::ZipHandler::centralRecordsRead() - before;
    QCOMPARE(m_messages.types, QList<int>());
    QCOMPARE(names(view).size(), qMin(slotCount, 1000));
    QVERIFY2(read <= quint64(records + 4 * (slotCount + 1)),
             qPrintable(QStringLiteral("%1 records read").arg(read)));
}

void TestPackageContentsView::saveAfterAFailedOpen_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("changed");
    QTest::newRow("refused package") << true << false;
    QTest::newRow("package that cannot be read") << false << false;
    QTest::newRow("package that cannot be read, over unsaved changes") << false << true;
}

// The user opens a package, then another that fails, then saves what is proposed, Yes to a
// replace question: the failed one's name is never proposed nor written. A refused package
// leaves a new package, one that cannot be read the package opened before, its path and its
// unsaved changes (No to saving them before the Open).
void TestPackageContentsView::saveAfterAFailedOpen()
{
    QFETCH(bool, readable);
    QFETCH(bool, changed);
    file::PackageFile first = file::PackageFile::createInitialData(
            KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(), "QJ-7T");
    first.setLocalFileData(QStringLiteral("PHRASE"), 3, phrase("first.ZPH"));
    const QString firstPath = path("data/first.ZPK");
    QVERIFY(first.save(firstPath));
    const QString failing = path("data/failing.ZPK");
    QVERIFY(fixtures::writeRefusedPackage(failing, true));
    const QByteArray before = nuv::test::readFile(failing);

    DataPackageContentsTreeView view;
    showNewPackage(view);
    QVERIFY(openedThroughTheDialog(view, firstPath));
    QCOMPARE(names(view), QStringList {"3:first.ZPH"});
    QStringList shown {"3:first.ZPH"};
    QTimer boxes;
    if (changed) {
        drop(view, 4, {phrase("unsaved.ZPH")});
        shown << "4:unsaved.ZPH";
        QCOMPARE(names(view), shown);
        // The question before the Open answered No (the Open goes on without a Save), the
        // message after it Ok.
        MessageDialog::setEnabled(true);
        connect(&boxes, &QTimer::timeout, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QAbstractButton *no = box->button(QMessageBox::No))
                no->click();
            else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
        });
        boxes.start(20);
    }
    m_messages.clear();
    // The file goes between its choice and its read.
    QVERIFY(openedThroughTheDialog(view, failing, [&] {
        if (!readable)
            QFile::remove(failing);
    }));
    MessageDialog::setEnabled(false);
    boxes.stop();
    QCOMPARE(m_messages.types,
             QList<int> {readable ? MessageDialog::Type::FileFormatError
                                  : MessageDialog::Type::FileReadError});
    QCOMPARE(names(view), readable ? QStringList() : shown);
    QCOMPARE(view.packageFilePath, readable ? QString() : firstPath);
    // Changes not saved are still asked about (the box, disabled here, answers Cancel).
    QCOMPARE(view.modified, changed);
    QCOMPARE(proceeds(view), std::optional<bool>(!changed));

    DialogAnswerer dialog {DialogAnswerer::Proposal};
    QVERIFY(saved(view));
    QVERIFY(dialog.proposed != failing);
    QCOMPARE(QFileInfo(dialog.proposed).dir(), QDir(path("data")));
    if (readable)
        QCOMPARE(nuv::test::readFile(failing), before);
    else
        QVERIFY(!QFileInfo::exists(failing));
}

// A drop that would take the package past what reading it back accepts is refused as a file
// too large, so that no Save writes a package the program then refuses; a drop in place of
// a member counts that member no more.
void TestPackageContentsView::memberPastTheBoundRefusedAtTheAdd()
{
    const auto song = [&](const QString &name, int fileSize) {
        QByteArray image = fixtures::zarnImage<file::ZarnSongDataFile>(fileSize);
        image = fixtures::zarnImage<file::ZarnSongDataFile>(2 * fileSize - image.size());
        fixtures::writeFile(path(name), image);
        return path(name);
    };
    const int half = int(file::PackageFile::MaxDataSize / 2);
    const QString big = song("big.ZSQ", half);
    QCOMPARE(QFileInfo(big).size(), qint64(half));
    const QString small = song("small.ZSQ", 100);

    DataPackageContentsTreeView view;
    showNewPackage(view);
    view.reload(data::songDataCategory());
    drop(view, 0, {big, big, small});
    QCOMPARE(names(view), (QStringList {"0:big.ZSQ", "1:big.ZSQ"}));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileTooLarge});
    QCOMPARE(
            MessageDialog::errorText(MessageDialog::Type::FileTooLarge, m_messages.details.first()),
            QStringLiteral("File Too Large\nsmall.ZSQ"));
    m_messages.clear();
    drop(view, 1, {small});
    QCOMPARE(names(view), (QStringList {"0:big.ZSQ", "1:small.ZSQ"}));
    QCOMPARE(m_messages.types, QList<int>());

    // What was written opens again whole.
    const QString zpk = path("data/songs.ZPK");
    {
        DialogAnswerer dialog {zpk};
        QVERIFY(saved(view));
    }
    QCOMPARE(m_messages.types, QList<int>());
    QCOMPARE(view.packageFilePath, zpk);
    QCOMPARE(names(view), (QStringList {"0:big.ZSQ", "1:small.ZSQ"}));
}

void TestPackageContentsView::onlyRegularFilesAreMembers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("atSave");
    QTest::addColumn<QList<int>>("messages");
    const QList<int> taken;
    const QList<int> notRead {MessageDialog::Type::FileReadError};
    const QList<int> tooLarge {MessageDialog::Type::FileTooLarge};
    for (const bool atSave : {false, true}) {
        const char *when = atSave ? "in place of a dropped member before the Save" : "dropped";
        QTest::addRow("regular file %s", when) << "regular" << atSave << taken;
        QTest::addRow("FIFO %s", when) << "fifo" << atSave << notRead;
        QTest::addRow("link to /dev/zero %s", when) << "zero" << atSave << notRead;
        QTest::addRow("sparse file past the bound %s", when) << "sparse" << atSave << tooLarge;
    }
}

// A FIFO behind a dropped name would hold the window in its open, a device or a sparse file
// fill its memory: at the drop and at the Save only a regular file within the package's
// bound is read, anything else refused at once with the read's or the bound's words.
void TestPackageContentsView::onlyRegularFilesAreMembers()
{
    QFETCH(QString, kind);
    QFETCH(bool, atSave);
    QFETCH(QList<int>, messages);
    const QString member = path("member.ZPH");
    // What a row before left there (a FIFO) would hold the writing of the file to drop.
    QFile::remove(member);
    const auto makeMember = [&] {
        QFile::remove(member);
        if (kind == QLatin1String("regular"))
            return fixtures::writeFile(member, fixtures::phraseImage(90));
        if (kind == QLatin1String("fifo"))
            return ::mkfifo(QFile::encodeName(member).constData(), 0644) == 0;
        if (kind == QLatin1String("zero"))
            return QFile::link(QStringLiteral("/dev/zero"), member);
        QFile sparse(member);
        return sparse.open(QIODevice::WriteOnly)
                && sparse.resize(qint64(file::PackageFile::MaxDataSize) + 1);
    };
    const bool refused = !messages.isEmpty();
    const qint64 ceilingKiB = 512 * 1024;
    const qint64 boundKiB = qint64(file::PackageFile::MaxDataSize / 1024);

    DataPackageContentsTreeView view;
    showNewPackage(view);
    // Should the read wait for a FIFO's writer, one comes and goes at last, and the read
    // ends only after it.
    std::optional<nuv::test::Watchdog> writer;
    if (kind == QLatin1String("fifo"))
        writer.emplace([member] {
            const int fd = ::open(QFile::encodeName(member).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    nuv::test::BoundedRun run;
    if (!atSave) {
        QVERIFY(makeMember());
        run = nuv::test::runBounded("the drop", ceilingKiB, [&] { drop(view, 0, {member}); });
        QCOMPARE(names(view), refused ? QStringList() : QStringList {"0:member.ZPH"});
    } else {
        drop(view, 0, {phrase("member.ZPH")});
        QCOMPARE(names(view), QStringList {"0:member.ZPH"});
        QVERIFY(makeMember());
        m_messages.clear();
        const QString zpk = path("data/members.ZPK");
        QFile::remove(zpk);
        bool written = false;
        run = nuv::test::runBounded("the Save", ceilingKiB, [&] {
            DialogAnswerer dialog {zpk};
            written = ::saved(view);
        });
        QCOMPARE(written, !refused);
        QCOMPARE(QFileInfo::exists(zpk), !refused);
    }
    if (writer)
        QVERIFY2(!writer->fired(), "the read waited for a writer");
    QCOMPARE(m_messages.types, messages);
    if (refused)
        QCOMPARE(m_messages.details.first().toString(), QStringLiteral("member.ZPH"));
    QVERIFY2(run.growthKiB < boundKiB, qPrintable(QStringLiteral("%1 KiB").arg(run.growthKiB)));
}

void TestPackageContentsView::privateCopyNotWritten_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("temporary folder usable") << "usable" << QList<int>();
    QTest::newRow("temporary folder full")
            << "full" << QList<int> {MessageDialog::Type::FileWriteError};
    QTest::newRow("temporary folder that takes no file")
            << "closed" << QList<int> {MessageDialog::Type::FileWriteError};
}

// The view reads a package from a private copy in the temporary folder: a copy that cannot
// be written is a write error, not a format error of a good package, and leaves the package
// shown as it was, its unsaved changes and the members of its own copy, which a Save still
// reads; once the folder takes the copy, the package opens.
void TestPackageContentsView::privateCopyNotWritten()
{
    QFETCH(QString, folder);
    QFETCH(QList<int>, messages);
    const auto package = [&](const QString &name, int slot, const QString &member) {
        file::PackageFile made = file::PackageFile::createInitialData(
                KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(), "QJ-7T");
        made.setLocalFileData(QStringLiteral("PHRASE"), slot, phrase(member, 3000));
        return made.save(path(name)) ? path(name) : QString();
    };
    const QString first = package("data/first.ZPK", 3, "first.ZPH");
    const QString good = package("data/good.ZPK", 5, "good.ZPH");
    QVERIFY(!first.isEmpty() && !good.isEmpty());

    DataPackageContentsTreeView view;
    QVERIFY(opened(view, first));
    view.reload(data::phraseDataCategory());
    drop(view, 2, {phrase("unsaved.ZPH")});
    const QStringList before {"2:unsaved.ZPH", "3:first.ZPH"};
    QCOMPARE(names(view), before);
    m_messages.clear();
    bool opened = false;
    {
        const auto restoreTemporary = qScopeGuard(
                [set = qEnvironmentVariableIsSet("TMPDIR"), value = qgetenv("TMPDIR")] {
                    if (set)
                        qputenv("TMPDIR", value);
                    else
                        qunsetenv("TMPDIR");
                });
        // A folder's mode binds no root, and a missing one is no temporary folder to the
        // toolkit: /proc takes no file from anyone.
        if (folder == QLatin1String("closed"))
            qputenv("TMPDIR", "/proc");
        std::optional<nuv::test::FileSizeLimit> full;
        if (folder == QLatin1String("full")) {
            full.emplace(64);
            QVERIFY(full->isSet());
        }
        opened = ::opened(view, good);
    }
    view.reload(data::phraseDataCategory());
    QCOMPARE(m_messages.types, messages);
    QCOMPARE(opened, messages.isEmpty());
    if (!opened) {
        QCOMPARE(MessageDialog::errorText(MessageDialog::Type::FileWriteError,
                                          m_messages.details.first()),
                 QStringLiteral("File Write Error\ngood.ZPK"));
        QCOMPARE(names(view), before);
        QVERIFY(view.modified);
        QCOMPARE(view.packageFilePath, first);
        m_messages.clear();
        DialogAnswerer dialog {DialogAnswerer::Proposal};
        QVERIFY(saved(view));
        QCOMPARE(dialog.proposed, first);
        QCOMPARE(m_messages.types, QList<int>());
        QCOMPARE(names(view), before);
        QVERIFY(::opened(view, good));
        view.reload(data::phraseDataCategory());
    }
    QCOMPARE(m_messages.types, QList<int>());
    QCOMPARE(names(view), QStringList {"5:good.ZPH"});
}

void TestPackageContentsView::nameShownCutAt20_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("20") << "abcdefghijklmnop.ZPK" << "abcdefghijklmnop.ZPK";
    QTest::newRow("21") << "abcdefghijklmnopq.ZPK" << "abcdefghijklmnopq.ZP...";
}

void TestPackageContentsView::nameShownCutAt20()
{
    QFETCH(QString, file);
    QFETCH(QString, shown);
    file::PackageFile package = file::PackageFile::createInitialData(
            KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(), "QJ-7T");
    QVERIFY(package.save(path(file)));
    DataPackageContentsTreeView view;
    QSignalSpy label(&view, SIGNAL(notifyPackageFileName(QString)));
    QVERIFY(opened(view, path(file)));
    view.reload(data::phraseDataCategory());
    QCOMPARE(label.last().first().toString(), shown);
    // A new package keeps the plain label.
    view.initialize();
    view.reload();
    QCOMPARE(label.last().first().toString(), QStringLiteral("Package File"));
}

void TestPackageContentsView::unsavedChangesQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("proceed");
    QTest::newRow("no") << int(QMessageBox::No) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    QTest::newRow("yes, save cancelled") << int(QMessageBox::Yes) << false;
}

void TestPackageContentsView::unsavedChangesQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, proceed);
    DataPackageContentsTreeView view;
    showNewPackage(view);
    // Unmodified: nothing asked.
    QCOMPARE(proceeds(view), std::optional<bool>(true));
    drop(view, 0, {phrase("q.ZPH")});
    MessageDialog::setEnabled(true);
    ModalAnswerer box {QMessageBox::StandardButton(answer)};
    DialogAnswerer dialog {QString()};
    QCOMPARE(proceeds(view), std::optional<bool>(proceed));
    QCOMPARE(box.texts.first(), QStringLiteral("Package Data has Changed.\nSave Changes?"));
    // Emptied again: an empty package is left without a question.
    view.selectionModel()->select(view.itemModel()->index(0, 1), QItemSelectionModel::Select);
    view.clearSelectedArea();
    const int asked = box.texts.size();
    QCOMPARE(proceeds(view), std::optional<bool>(true));
    QCOMPARE(box.texts.size(), asked);
}

// The data folder on a share gone silent: Save's proposal, its dialog's check of the name
// and the write, and Open's check and read make no call there from the GUI thread, not even
// Qt's. While the package file is looked at, read or written the page is locked and says
// so; once the share answers, the package lands.
void TestPackageContentsView::openAndSaveOnASilentDataFolder()
{
    using namespace nuv::test::fileCalls;
    const QString written = path("data/written.ZPK");
    const QString other = path("data/other.ZPK");
    {
        file::PackageFile made = file::PackageFile::createInitialData(
                KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(), "QJ-7T");
        made.setLocalFileData(QStringLiteral("PHRASE"), 9, phrase("other.ZPH"));
        QVERIFY(made.save(other));
        QFile::remove(written);
    }

    QPushButton control;
    DataPackageContentsTreeView view;
    view.setPageControls({&control});
    showNewPackage(view);
    drop(view, 7, {phrase("silent.ZPH")});
    QSignalSpy label(&view, SIGNAL(notifyPackageFileName(QString)));
    const auto locked = [&] {
        return view.isFileWorkRunning() && !control.isEnabled() && !view.isEnabled()
                && control.cursor().shape() == Qt::WaitCursor && !label.isEmpty()
                && label.last().first().toString() == QStringLiteral("Please Wait ...");
    };
    Watched share(path("data"));
    // Put on the folder once it has answered, Qt's dialog looks at it (its root's stat):
    // that much, and nothing more, is left to it.
    const auto calls = [&share] {
        QStringList made = share.guiThreadLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        made.removeAll(QStringLiteral("look ") + share.path());
        return made.join(QLatin1Char('\n'));
    };
    share.silence();
    auto result = std::make_shared<std::optional<bool>>();
    {
        DialogAnswerer dialog {written};
        view.saveThen([result](bool saved) { *result = saved; });
        // A new package's name, looked for in the folder: held.
        QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
        QVERIFY(locked());
        // Refused meanwhile, as the page refuses it.
        drop(view, 0, {phrase("meanwhile.ZPH")});
        QVERIFY2(calls().isEmpty(), qPrintable(calls()));
        // The looks pass, the write is held.
        share.answer();
        share.silence(Open | Write | Sync | Rename);
        QTRY_VERIFY(dialog.answered);
        QTRY_VERIFY_WITH_TIMEOUT(view.isFileWorkRunning() && share.held() > 0, 30000);
        QVERIFY(locked());
        QVERIFY(!result->has_value());
        share.answer();
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 30000);
    }
    QVERIFY(**result);
    QVERIFY(!view.isFileWorkRunning());
    QVERIFY(control.isEnabled());
    QCOMPARE(control.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(view.packageFilePath, written);
    QVERIFY(!view.modified);
    QCOMPARE(names(view), QStringList {"7:silent.ZPH"});
    QCOMPARE(label.last().first().toString(), QStringLiteral("written.ZPK"));

    share.silence();
    {
        DialogAnswerer dialog {other};
        view.openFileWithConfirm();
        QTRY_VERIFY(dialog.answered);
        // The name's check, held.
        QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0 && view.openChooser()->isChecking(), 30000);
        QVERIFY2(calls().isEmpty(), qPrintable(calls()));
        // Its look passes, the read is held.
        share.answer();
        share.silence(Open | Read);
        QTRY_VERIFY_WITH_TIMEOUT(view.isFileWorkRunning() && share.held() > 0, 30000);
        QVERIFY(locked());
        share.answer();
        QTRY_VERIFY_WITH_TIMEOUT(!view.isFileWorkRunning(), 30000);
    }
    QVERIFY(control.isEnabled());
    view.reload(data::phraseDataCategory());
    QCOMPARE(names(view), QStringList {"9:other.ZPH"});
    QCOMPARE(view.packageFilePath, other);
    QCOMPARE(m_messages.types, QList<int>());
    QVERIFY2(calls().isEmpty(), qPrintable(calls()));
}

// Files dragged from the data folder on a share gone silent: read on the worker with the page
// locked and saying so, placed once the share answers; a file deleted since is found gone by
// the worker at the next reload, the rows shown meanwhile. The GUI thread asks the share
// nothing, not even for the memory bar.
void TestPackageContentsView::dropAndReloadOnASilentDataFolder()
{
    using namespace nuv::test::fileCalls;
    const QString kept = path("data/kept.ZPH");
    const QString gone = path("data/gone.ZPH");
    QVERIFY(fixtures::writeFile(kept, fixtures::phraseImage(100)));
    QVERIFY(fixtures::writeFile(gone, fixtures::phraseImage(60)));

    QPushButton control;
    DataPackageContentsTreeView view;
    view.setPageControls({&control});
    showNewPackage(view);
    QSignalSpy label(&view, SIGNAL(notifyPackageFileName(QString)));
    Watched share(path("data"));
    share.silence();
    data::MimeData mime(nullptr);
    mime.filePaths = QStringList {kept, gone};
    view.dropEventProc(view.itemModel()->index(3, 1), &mime);
    QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
    QVERIFY(view.isFileWorkRunning() && !control.isEnabled() && !view.isEnabled());
    QCOMPARE(label.last().first().toString(), QStringLiteral("Please Wait ..."));
    QVERIFY(names(view).isEmpty());
    share.answer();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isFileWorkRunning(), 30000);
    QCOMPARE(names(view), (QStringList {"3:kept.ZPH", "4:gone.ZPH"}));
    QVERIFY(view.modified && control.isEnabled());
    QCOMPARE(view.getCurrentMemory(data::phraseDataCategory()), 44000 - 2 * 44 + 100 + 60);
    QVERIFY2(share.guiThreadCalls() == 0, qPrintable(share.guiThreadLog()));

    {
        const TestsOwnCalls own;
        QVERIFY(QFile::remove(gone));
    }
    share.silence();
    view.reload();
    QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(names(view), (QStringList {"3:kept.ZPH", "4:gone.ZPH"}));
    share.answer();
    QTRY_COMPARE_WITH_TIMEOUT(names(view), QStringList {"3:kept.ZPH"}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(view.viewport()->cursor().shape(), Qt::ArrowCursor, 30000);
    QCOMPARE(view.getCurrentMemory(data::phraseDataCategory()), 44000 - 44 + 100);
    QVERIFY2(share.guiThreadCalls() == 0, qPrintable(share.guiThreadLog()));
    QCOMPARE(m_messages.types, QList<int>());
}

BRIMLET_TEST_MAIN(TestPackageContentsView)
#include "tst_packagecontentsview.moc"
