#include "FileCalls.h"
#include "FileChooser.h"
#include "FolderListingDialog.h"
#include "PortalStandIn.h"
#include "SampleFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDBusArgument>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include "TestMain.h"

using nuv::lodge::gui::FileChooser;
using nuv::lodge::gui::FolderListingDialog;
using nuv::velk::data::SampleFile::guiThreadCalls;

namespace {

const QString ToneFilter = QStringLiteral("Tone files (*.ztn *.zdr *.zlt)");

// A check inside a helper ends only the helper: each says whether it went, for its
// caller's check.
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("tone") == 4;
}

// The portal's filters as the request carried them: "name: globs" each.
QStringList filterTexts(const QVariant &value)
{
    QStringList texts;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sa(us))"))
        return {QStringLiteral("signature ") + argument.currentSignature()};
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name;
        QStringList globs;
        argument.beginStructure();
        argument >> name;
        argument.beginArray();
        while (!argument.atEnd()) {
            uint kind = 0;
            QString glob;
            argument.beginStructure();
            argument >> kind >> glob;
            argument.endStructure();
            globs << QStringLiteral("%1%2").arg(kind).arg(glob);
        }
        argument.endArray();
        argument.endStructure();
        texts << name + QStringLiteral(": ") + globs.join(QLatin1Char(' '));
    }
    argument.endArray();
    return texts;
}

FolderListingDialog *shownDialog(const FileChooser &chooser)
{
    FolderListingDialog *dialog = chooser.dialog();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

QTreeWidgetItem *itemNamed(FolderListingDialog *dialog, const QString &name)
{
    const QList<QTreeWidgetItem *> items = dialog->list()->findItems(name, Qt::MatchExactly, 0);
    return items.isEmpty() ? nullptr : items.first();
}

// Double-clicked in the list, as the user does.
bool doubleClick(FolderListingDialog *dialog, const QString &name)
{
    QTreeWidgetItem *item = itemNamed(dialog, name);
    if (!item) {
        qWarning("%s is not listed: %s", qPrintable(name),
                 qPrintable(dialog->listedNames().join(QLatin1Char(' '))));
        return false;
    }
    const QPoint at = dialog->list()->visualItemRect(item).center();
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(dialog->list()->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// A home with a folder where a share would be mounted, which the test makes silent.
bool makeHomeWithShare(const QTemporaryDir &home, QString *mountPoint)
{
    *mountPoint = home.filePath(QStringLiteral("share"));
    return home.isValid() && QDir().mkpath(*mountPoint);
}

// Typed into the name box and taken with Enter, as the user does.
void typeAndEnter(FolderListingDialog *dialog, const QString &name)
{
    dialog->nameEdit()->setFocus();
    dialog->nameEdit()->setText(name);
    QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
}

} // namespace

class TestFileChooser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    nuv::test::PortalStandIn m_portal;
    // Started with no session bus at all (the test environment names none that runs).
    const bool m_noBus = qEnvironmentVariableIsSet("BRIMLET_TEST_NO_BUS");

    QString folder() const { return m_root.filePath(QStringLiteral("data")); }
    // The portal's name on the bus taken or given up; with no bus, there is none.
    bool setPortalOwned(bool owned) { return m_noBus || m_portal.setOwned(owned); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir().mkpath(folder()));
        if (!m_noBus)
            QVERIFY(m_portal.start());
    }

    // The desktop's chooser, over the asker's window: the window is blocked until the
    // portal's answer, which is looked at on a worker before it is told. A cancel tells
    // nothing chosen, nor does a file gone by the time it is looked at.
    void portalAnswers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("response");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("taken");
        QTest::newRow("file chosen") << int(FileChooser::OpenFile) << 0u << "Piano.ztn" << true;
        QTest::newRow("cancelled") << int(FileChooser::OpenFile) << 1u << QString() << false;
        QTest::newRow("ended otherwise") << int(FileChooser::OpenFile) << 2u << QString() << false;
        QTest::newRow("file gone since") << int(FileChooser::OpenFile) << 0u << "Gone.ztn" << false;
        QTest::newRow("folder chosen") << int(FileChooser::ChooseFolder) << 0u << "." << true;
        // The desktop's chooser asks before a file is replaced.
        QTest::newRow("saved under a new name") << int(FileChooser::SaveFile) << 0u << "New.ztn" << true;
        QTest::newRow("saved over a file") << int(FileChooser::SaveFile) << 0u << "Piano.ztn" << true;
        QTest::newRow("save cancelled") << int(FileChooser::SaveFile) << 1u << QString() << false;
        QTest::newRow("saved as a folder") << int(FileChooser::SaveFile) << 0u << "." << false;
    }

    void portalAnswers()
    {
        if (m_noBus)
            QSKIP("no session bus");
        QFETCH(int, mode);
        QFETCH(uint, response);
        QFETCH(QString, answer);
        QFETCH(bool, taken);
        QVERIFY(writeFile(QDir(folder()).filePath(QStringLiteral("Piano.ztn"))));
        const QString path
                = answer.isEmpty() ? QString() : QDir::cleanPath(QDir(folder()).filePath(answer));
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::Mode(mode), QStringLiteral("Open"), {ToneFilter});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        QSignalSpy cancelled(&chooser, &FileChooser::cancelled);
        const int callsBefore = m_portal.calls.size();
        const int guiCallsBefore = guiThreadCalls();

        chooser.open(folder(), QStringLiteral("Proposed.ztn"));
        QTRY_COMPARE_WITH_TIMEOUT(m_portal.calls.size(), callsBefore + 1, 30000);
        const nuv::test::PortalStandIn::Call call = m_portal.calls.last();
        const bool saving = mode == FileChooser::SaveFile;
        QCOMPARE(call.method, saving ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
        QCOMPARE(call.options.value(QStringLiteral("current_name")).toString(),
                 saving ? QStringLiteral("Proposed.ztn") : QString());
        QCOMPARE(call.title, QStringLiteral("Open"));
        QCOMPARE(call.options.value(QStringLiteral("modal")).toBool(), true);
        QCOMPARE(call.options.value(QStringLiteral("directory")).toBool(),
                 mode == FileChooser::ChooseFolder);
        QCOMPARE(call.options.value(QStringLiteral("current_folder")).toByteArray(),
                 QFile::encodeName(folder()) + '\0');
        QCOMPARE(filterTexts(call.options.value(QStringLiteral("filters"))),
                 QStringList {QStringLiteral("Tone files: 0*.ztn 0*.zdr 0*.zlt")});
        // Window-modal as Qt's dialog is: the asker takes no input meanwhile.
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        QCOMPARE(modal->windowModality(), Qt::WindowModal);
        QCOMPARE(modal->parentWidget(), &asker);
        QVERIFY(!chooser.dialog());
        QVERIFY(chooser.isOpen());
        // Asked again while up: no second request.
        chooser.open(folder());

        QVERIFY(m_portal.respond(response,
                                 path.isEmpty()
                                         ? QStringList()
                                         : QStringList {QUrl::fromLocalFile(path).toString()}));
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(m_portal.calls.size(), callsBefore + 1);
        QCOMPARE(chosen.size(), taken ? 1 : 0);
        QCOMPARE(cancelled.size(), taken ? 0 : 1);
        if (taken)
            QCOMPARE(chosen.first().first().toString(), path);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!chooser.dialog());
        QCOMPARE(guiThreadCalls(), guiCallsBefore);
    }

    // An asker that goes while the desktop's chooser is up closes it, and waits for nothing.
    void portalRequestClosedWithTheAsker()
    {
        if (m_noBus)
            QSKIP("no session bus");
        auto asker = std::make_unique<QWidget>();
        asker->show();
        auto *chooser = new FileChooser(asker.get(), FileChooser::OpenFile);
        const int callsBefore = m_portal.calls.size();
        chooser->open(folder());
        QTRY_COMPARE_WITH_TIMEOUT(m_portal.calls.size(), callsBefore + 1, 30000);
        QVERIFY(QApplication::activeModalWidget());
        asker.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_portal.closed, QStringList {m_portal.calls.last().request},
                                  30000);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // No portal: the dialog of its own, window-modal, on the home until the folder has
    // answered a worker, then there. Its whole use (listed, a folder gone into, Up, a name
    // typed and looked at, accepted, cancelled, opened again) makes no file-system call
    // from the GUI thread, on the home, on the data folder or on a silent share.
    void withoutPortalOwnDialog()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        const QString open = m_root.filePath(QStringLiteral("open"));
        const QString kit = QDir(open).filePath(QStringLiteral("Drums/Kit.zdr"));
        {
            const nuv::test::fileCalls::TestsOwnCalls own;
            QVERIFY(QDir().mkpath(QFileInfo(kit).path()));
            QVERIFY(writeFile(kit));
            for (const char *name : {"Piano.ztn", "Bass.ZDR", "notes.txt", ".hidden.ztn"})
                QVERIFY(writeFile(QDir(open).filePath(QLatin1String(name))));
            QVERIFY(QDir().mkpath(QDir(open).filePath(QStringLiteral("Archive"))));
        }
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::OpenFile, QStringLiteral("Open Tone"),
                            {ToneFilter, QStringLiteral("All files (*)")});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        QSignalSpy cancelled(&chooser, &FileChooser::cancelled);
        const int guiCallsBefore = guiThreadCalls();
        const int requestsBefore = m_portal.calls.size();

        // Qt's own calls are counted too.
        nuv::test::fileCalls::Watched home(QDir::homePath());
        nuv::test::fileCalls::Watched silent(open);
        silent.silence();
        chooser.open(open);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        QPointer<FolderListingDialog> dialog = chooser.dialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Tone"));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        QCOMPARE(dialog->folder(), QDir::homePath());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->statusText().isEmpty(), 30000);
        silent.answer();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), open, 30000);
        // Folders first, then the files the filter takes, by name; no hidden entry.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(),
                                  QStringList({"Archive", "Drums", "Bass.ZDR", "Piano.ztn"}),
                                  30000);
        dialog->filterBox()->setCurrentIndex(1);
        QCOMPARE(dialog->listedNames(),
                 QStringList({"Archive", "Drums", "Bass.ZDR", "notes.txt", "Piano.ztn"}));
        QCOMPARE(dialog->lookIn()->itemText(1), QFileInfo(open).path());

        // Into a folder and Up again, the folder left selected.
        QVERIFY(doubleClick(dialog, QStringLiteral("Drums")));
        QCOMPARE(dialog->folder(), QFileInfo(kit).path());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(), QStringList {"Kit.zdr"}, 30000);
        dialog->upButton()->click();
        QCOMPARE(dialog->folder(), open);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->list()->currentItem()
                                         && dialog->list()->currentItem()->text(0) == "Drums",
                                 30000);
        // Enter on the folder selected goes into it, and only that.
        QTest::keyClick(dialog->list(), Qt::Key_Return);
        QCOMPARE(dialog->folder(), QFileInfo(kit).path());
        QVERIFY(dialog->isVisible());
        dialog->backButton()->click();
        QCOMPARE(dialog->folder(), open);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->statusText().isEmpty(), 30000);

        // A name that is not there: the dialog comes back, nothing is chosen.
        typeAndEnter(dialog, QStringLiteral("Missing.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible() && !chooser.isChecking(), 30000);
        QCOMPARE(chosen.size(), 0);
        QVERIFY(chooser.isOpen());
        // A folder typed is gone into.
        typeAndEnter(dialog, QStringLiteral("Archive"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), QDir(open).filePath("Archive"), 30000);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->name(), QString());
        // Typed relative to the folder shown while the share is silent: looked at on the
        // worker, the window answers.
        dialog->upButton()->click();
        silent.silence();
        typeAndEnter(dialog, QStringLiteral("Drums/Kit.zdr"));
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0 && chooser.isChecking(), 30000);
        QVERIFY(!dialog->isVisible());
        silent.answer();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), kit);
        QVERIFY(!QApplication::activeModalWidget());

        // Kept, and listing the folder as it is now: a tone saved there since is shown.
        {
            const nuv::test::fileCalls::TestsOwnCalls own;
            QVERIFY(writeFile(QDir(open).filePath(QStringLiteral("Late.ztn"))));
        }
        chooser.open(open);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        QCOMPARE(chooser.dialog(), dialog.data());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), open, 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->listedNames().contains(QStringLiteral("Late.ztn")),
                                  qPrintable(dialog->listedNames().join(QLatin1Char(' '))),
                                  30000);
        QCOMPARE(dialog->name(), QString());
        // A file double-clicked is taken.
        QVERIFY(doubleClick(dialog, QStringLiteral("Late.ztn")));
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last().first().toString(), QDir(open).filePath(QStringLiteral("Late.ztn")));

        // Home, then Cancel.
        chooser.open(open);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), open, 30000);
        dialog->homeButton()->click();
        QCOMPARE(dialog->folder(), QDir::homePath());
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!chooser.isOpen());
        QCOMPARE(cancelled.size(), 1);
        // Opened on a share gone quiet: the home until it answers. Cancelled meanwhile, and
        // opened on the home: the late answer was for the Open before, not this one.
        silent.silence();
        chooser.open(open);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        QCOMPARE(dialog->folder(), QDir::homePath());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(cancelled.size(), 2);
        chooser.open(QDir::homePath());
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        silent.answer();
        QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 0, 30000);
        // Its answer is in once the workers are idle and what they posted has been handled.
        QVERIFY(chooser.awaitWorkersIdle(30000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(dialog->folder(), QDir::homePath());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(cancelled.size(), 3);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(m_portal.calls.size(), requestsBefore);
        QVERIFY2(silent.guiThreadCalls() == 0, qPrintable(silent.guiThreadLog()));
        QVERIFY2(home.guiThreadCalls() == 0, qPrintable(home.guiThreadLog()));
        QCOMPARE(guiThreadCalls(), guiCallsBefore);
    }

    // A listing that answers once the user has gone elsewhere is dropped; a folder that
    // cannot be listed says so, and the user goes on from there.
    void withoutPortalListingLeftOrUnreadable()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        const QString at = m_root.filePath(QStringLiteral("listing"));
        const QString slow = QDir(at).filePath(QStringLiteral("Slow"));
        const QString gone = QDir(at).filePath(QStringLiteral("Gone"));
        {
            const nuv::test::fileCalls::TestsOwnCalls own;
            QVERIFY(QDir().mkpath(slow));
            QVERIFY(QDir().mkpath(gone));
            QVERIFY(writeFile(QDir(slow).filePath(QStringLiteral("Inner.ztn"))));
            QVERIFY(writeFile(QDir(at).filePath(QStringLiteral("Outer.ztn"))));
        }
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        nuv::test::fileCalls::Watched share(slow);
        nuv::test::fileCalls::Watched watched(at);
        chooser.open(at);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        FolderListingDialog *dialog = chooser.dialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(),
                                  QStringList({"Gone", "Slow", "Outer.ztn"}), 30000);

        // Its listing held; a look at it from the folder above still answers.
        share.silence(nuv::test::fileCalls::Open | nuv::test::fileCalls::List);
        QVERIFY(doubleClick(dialog, QStringLiteral("Slow")));
        QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
        // Waiting, and saying so; the way back still works.
        QCOMPARE(dialog->statusText(), QStringLiteral("Please Wait ..."));
        QCOMPARE(dialog->list()->cursor().shape(), Qt::WaitCursor);
        dialog->backButton()->click();
        QCOMPARE(dialog->folder(), at);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(),
                                  QStringList({"Gone", "Slow", "Outer.ztn"}), 30000);
        // Once its entries have been looked at.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->list()->cursor().shape(), Qt::ArrowCursor, 30000);
        share.answer();
        QTRY_COMPARE_WITH_TIMEOUT(share.held(), 0, 30000);
        QVERIFY(chooser.awaitWorkersIdle(30000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(dialog->listedNames(), QStringList({"Gone", "Slow", "Outer.ztn"}));
        QCOMPARE(dialog->folder(), at);

        // Removed since it was listed: words in the dialog, and the user goes elsewhere.
        {
            const nuv::test::fileCalls::TestsOwnCalls own;
            QVERIFY(QDir(gone).removeRecursively());
        }
        QVERIFY(doubleClick(dialog, QStringLiteral("Gone")));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->statusText(),
                                  QStringLiteral("The folder cannot be read."), 30000);
        QCOMPARE(dialog->listedNames(), QStringList());
        QCOMPARE(dialog->list()->cursor().shape(), Qt::ArrowCursor);
        dialog->upButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(), QStringList({"Slow", "Outer.ztn"}),
                                  30000);
        QVERIFY(dialog->statusText().isEmpty());
        dialog->reject();
        QVERIFY2(watched.guiThreadCalls() == 0, qPrintable(watched.guiThreadLog()));
    }

    // The folder mode lists folders only and takes the folder selected, or the one shown;
    // a new folder is made on the worker, one that cannot be made says why.
    void withoutPortalChooseFolder()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        const QString at = m_root.filePath(QStringLiteral("folders"));
        {
            const nuv::test::fileCalls::TestsOwnCalls own;
            QVERIFY(QDir().mkpath(QDir(at).filePath(QStringLiteral("Kits"))));
            QVERIFY(writeFile(QDir(at).filePath(QStringLiteral("Piano.ztn"))));
        }
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::ChooseFolder, QStringLiteral("Data Folder"));
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        nuv::test::fileCalls::Watched watched(at);
        chooser.open(at);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        FolderListingDialog *dialog = chooser.dialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), at, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(), QStringList {"Kits"}, 30000);

        // A name taken already: the folder is not made, and the dialog says so.
        const auto makeFolder = [&](const QString &name) {
            dialog->newFolderButton()->click();
            auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!ask)
                return false;
            ask->setTextValue(name);
            ask->accept();
            return true;
        };
        QVERIFY(makeFolder(QStringLiteral("Kits")));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()),
                                 30000);
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QCOMPARE(box->text(), QStringLiteral("The folder \"Kits\" cannot be made."));
        box->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(dialog));

        QVERIFY(makeFolder(QStringLiteral("Live Set")));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(), QStringList({"Kits", "Live Set"}), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->list()->currentItem()
                                         && dialog->list()->currentItem()->text(0) == "Live Set",
                                 30000);
        QCOMPARE(dialog->name(), QStringLiteral("Live Set"));
        dialog->acceptButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.last().first().toString(), QDir(at).filePath(QStringLiteral("Live Set")));

        // Nothing selected nor typed: the folder shown.
        chooser.open(at);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), at, 30000);
        dialog->acceptButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last().first().toString(), at);
        QVERIFY2(watched.guiThreadCalls() == 0, qPrintable(watched.guiThreadLog()));
    }

    // No portal, a Save: the dialog proposes the name, whole path and all until the folder
    // has answered; a name typed is looked at on the worker, a file there replaced only
    // after a Yes to the question, asked over the dialog; a new name is taken as it is.
    void withoutPortalSaveAsksBeforeReplacing()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        const QString piano = QDir(folder()).filePath(QStringLiteral("Piano.ztn"));
        QVERIFY(writeFile(piano));
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::SaveFile, QStringLiteral("Save"), {ToneFilter});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        QSignalSpy cancelled(&chooser, &FileChooser::cancelled);
        nuv::test::fileCalls::Watched silent(folder());
        silent.silence();
        chooser.open(folder(), QStringLiteral("Piano.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        FolderListingDialog *dialog = chooser.dialog();
        QVERIFY(dialog->newFolderButton());
        QCOMPARE(dialog->name(), piano);

        // Accepted as proposed, the folder still silent: looked at on the worker.
        dialog->acceptButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(chooser.isChecking() && silent.held() > 0, 30000);
        QVERIFY2(silent.guiThreadCalls() == 0, qPrintable(silent.guiThreadLog()));
        silent.answer();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()),
                                 30000);
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QCOMPARE(question->text(),
                 QStringLiteral("Piano.ztn already exists.\nDo you want to replace it?"));
        QCOMPARE(question->parentWidget(), static_cast<QWidget *>(dialog));
        question->button(QMessageBox::No)->click();
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(dialog));
        QCOMPARE(chosen.size(), 0);
        QVERIFY(chooser.isOpen());

        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), QDir(folder()).absolutePath(), 30000);
        typeAndEnter(dialog, QStringLiteral("Piano.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()),
                                 30000);
        qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                ->button(QMessageBox::Yes)
                ->click();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), piano);
        QVERIFY(!dialog->isVisible());

        const QString fresh = QDir(folder()).filePath(QStringLiteral("Fresh.ztn"));
        chooser.open(folder(), QStringLiteral("Fresh.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        typeAndEnter(dialog, fresh);
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last().first().toString(), fresh);
        QCOMPARE(cancelled.size(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Enter in "Look in" goes to the folder typed there, and takes no name: in the save
    // mode the proposed name would be saved in the folder left.
    void withoutPortalEnterInLookInOnlyGoesThere()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        const QString kits = QDir(folder()).filePath(QStringLiteral("Kits"));
        QVERIFY(QDir().mkpath(kits));
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::SaveFile, QStringLiteral("Save"), {ToneFilter});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        chooser.open(folder(), QStringLiteral("Piano.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        FolderListingDialog *dialog = chooser.dialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), QDir(folder()).absolutePath(), 30000);
        QLineEdit *path = dialog->lookIn()->lineEdit();
        path->setFocus();
        path->selectAll();
        QTest::keyClicks(path, kits);
        QTest::keyClick(path, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), QDir(kits).absolutePath(), 30000);
        QVERIFY(!chooser.isChecking());
        QVERIFY(dialog->isVisible());
        QCOMPARE(chosen.size(), 0);
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 0);
    }

    // A chooser's first dialog, after another's was on a folder now silent, makes no call
    // there from the GUI thread.
    void withoutPortalNewDialogDoesNotLookWhereTheLastWasLeft()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        QWidget asker;
        asker.show();
        FileChooser first(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        first.open(folder());
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(first), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(first.dialog()->folder(), QDir(folder()).absolutePath(), 30000);
        first.dialog()->reject();
        QTRY_VERIFY(!first.isOpen());

        nuv::test::fileCalls::Watched silent(folder());
        silent.silence();
        FileChooser second(&asker, FileChooser::SaveFile, QString(), {ToneFilter});
        second.open(folder(), QStringLiteral("New.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(second), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        QCOMPARE(second.dialog()->folder(), QDir::homePath());
        QVERIFY2(silent.guiThreadCalls() == 0, qPrintable(silent.guiThreadLog()));
        second.dialog()->reject();
        silent.answer();
    }

    // No portal, an Open from a folder that holds a silent share's mount point: the
    // folder is listed at once, the file with its size; the look at the mount point,
    // stuck, holds neither the choice, the close nor the window.
    void withoutPortalClosesBesideASilentMountPoint()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        QTemporaryDir home;
        QString mountPoint;
        QVERIFY(makeHomeWithShare(home, &mountPoint));
        const QString local = home.filePath(QStringLiteral("Local.ztn"));
        QVERIFY(writeFile(local));
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        nuv::test::fileCalls::Watched share(mountPoint);
        share.silence();

        chooser.open(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        FolderListingDialog *dialog = chooser.dialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), QDir(home.path()).absolutePath(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
                dialog->listedNames(),
                QStringList({QStringLiteral("share"), QStringLiteral("Local.ztn")}), 30000);
        QVERIFY(dialog->statusText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!itemNamed(dialog, QStringLiteral("Local.ztn"))->text(1).isEmpty(),
                                 30000);
        QVERIFY(itemNamed(dialog, QStringLiteral("share"))->text(2).isEmpty());
        QCOMPARE(dialog->list()->cursor().shape(), Qt::BusyCursor);
        typeAndEnter(dialog, local);
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), local);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(share.held() > 0);
        QVERIFY2(share.guiThreadCalls() == 0, qPrintable(share.guiThreadLog()));
        share.answer();
    }

    // A folder left while its entries are looked at is looked at no further: on a slow
    // share the rest would hold one of the chooser's workers.
    void withoutPortalFolderLeftIsLookedAtNoFurther()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString slow = home.filePath(QStringLiteral("Slow"));
        QVERIFY(QDir().mkpath(slow));
        const QStringList names {QStringLiteral("A.ztn"), QStringLiteral("B.ztn"),
                                 QStringLiteral("C.ztn")};
        std::vector<std::unique_ptr<nuv::test::fileCalls::Watched>> files;
        for (const QString &name : names) {
            QVERIFY(writeFile(QDir(slow).filePath(name)));
            files.push_back(
                    std::make_unique<nuv::test::fileCalls::Watched>(QDir(slow).filePath(name)));
            files.back()->silence(nuv::test::fileCalls::Look);
        }
        const auto answered = qScopeGuard([&files] {
            for (const auto &file : files)
                file->answer();
        });
        const auto heldFile = [&files]() -> nuv::test::fileCalls::Watched * {
            for (const auto &file : files)
                if (file->held() > 0)
                    return file.get();
            return nullptr;
        };
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        chooser.open(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        FolderListingDialog *dialog = chooser.dialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(), QStringList {QStringLiteral("Slow")},
                                  30000);
        QVERIFY(doubleClick(dialog, QStringLiteral("Slow")));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->listedNames() == names && heldFile(), 30000);

        dialog->backButton()->click();
        heldFile()->answer();
        QVERIFY(chooser.awaitWorkersIdle(30000));
        QVERIFY(!heldFile());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listedNames(), QStringList {QStringLiteral("Slow")},
                                  30000);
        dialog->reject();
    }

    // The details come in without touching what the user picked meanwhile: the mount
    // point's date once the share answers, and a link into the share in its place.
    void withoutPortalDetailsComeUnderTheUsersPick()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        QTemporaryDir home;
        QString mountPoint;
        QVERIFY(makeHomeWithShare(home, &mountPoint));
        QVERIFY(QFile::link(mountPoint, home.filePath(QStringLiteral("link"))));
        QVERIFY(writeFile(home.filePath(QStringLiteral("Local.ztn"))));
        QVERIFY(writeFile(home.filePath(QStringLiteral("Other.ztn"))));
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        nuv::test::fileCalls::Watched share(mountPoint);
        share.silence();

        chooser.open(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(chooser), 30000);
        FolderListingDialog *dialog = chooser.dialog();
        QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0 && itemNamed(dialog, QStringLiteral("Other.ztn")),
                                 30000);
        QVERIFY(!itemNamed(dialog, QStringLiteral("link")));
        QTreeWidgetItem *other = itemNamed(dialog, QStringLiteral("Other.ztn"));
        const QPoint at = dialog->list()->visualItemRect(other).center();
        QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(dialog->nameEdit()->text(), QStringLiteral("Other.ztn"));

        share.answer();
        QTRY_VERIFY_WITH_TIMEOUT(!itemNamed(dialog, QStringLiteral("share"))->text(2).isEmpty(),
                                 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
                dialog->listedNames(),
                QStringList({QStringLiteral("link"), QStringLiteral("share"),
                             QStringLiteral("Local.ztn"), QStringLiteral("Other.ztn")}),
                30000);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->list()->cursor().shape(), Qt::ArrowCursor, 30000);
        QCOMPARE(itemNamed(dialog, QStringLiteral("link"))->text(1), QString());
        QCOMPARE(dialog->list()->selectedItems(),
                 QList<QTreeWidgetItem *>({itemNamed(dialog, QStringLiteral("Other.ztn"))}));
        QCOMPARE(dialog->nameEdit()->text(), QStringLiteral("Other.ztn"));
        QVERIFY2(share.guiThreadCalls() == 0, qPrintable(share.guiThreadLog()));

        // Through the link and back up: the link is selected once it is known again.
        QVERIFY(doubleClick(dialog, QStringLiteral("link")));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), home.filePath(QStringLiteral("link")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->statusText().isEmpty(), 30000);
        dialog->upButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(
                dialog->list()->selectedItems(),
                QList<QTreeWidgetItem *>({itemNamed(dialog, QStringLiteral("link"))}), 30000);
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
    }
};

BRIMLET_TEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
