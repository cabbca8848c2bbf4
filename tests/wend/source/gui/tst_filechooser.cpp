#include "FileCalls.h"
#include "FileChooser.h"
#include "PortalStandIn.h"
#include "SampleFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDBusArgument>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include "TestMain.h"

using nuv::lodge::gui::FileChooser;
using nuv::velk::data::SampleFile::guiThreadCalls;

namespace {

const QString ToneFilter = QStringLiteral("Tone files (*.ztn *.zdr *.zlt)");

void writeFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("tone");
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

// Typed into the dialog's name box and accepted, as the user does.
void typeAndAccept(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    static_cast<QDialog *>(dialog)->accept();
}

// The names the dialog's list shows, as its model has them (no look at the disk).
QStringList listed(QFileDialog *dialog)
{
    QStringList names;
    auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!view)
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    return names;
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
        writeFile(QDir(folder()).filePath(QStringLiteral("Piano.ztn")));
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

    // No portal: Qt's dialog, window-modal, on the home until the folder has answered a
    // worker, then there; a name typed is looked at on the worker, one that is not there
    // is not taken; the dialog is kept for the next time, on the folder at once.
    void withoutPortalQtsDialog()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        writeFile(QDir(folder()).filePath(QStringLiteral("Piano.ztn")));
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        QSignalSpy cancelled(&chooser, &FileChooser::cancelled);
        const int guiCallsBefore = guiThreadCalls();
        const int requestsBefore = m_portal.calls.size();

        // Qt's own calls on the folder are counted too.
        nuv::test::fileCalls::Watched silent(folder());
        silent.silence();
        chooser.open(folder());
        QTRY_VERIFY_WITH_TIMEOUT(chooser.dialog() && chooser.dialog()->isVisible(), 30000);
        QPointer<QFileDialog> dialog = chooser.dialog();
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        QCOMPARE(dialog->directory().absolutePath(), QDir::home().absolutePath());
        QVERIFY2(silent.guiThreadCalls() == 0, qPrintable(silent.guiThreadLog()));
        silent.answer();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->directory().absolutePath(), QDir(folder()).absolutePath(),
                                  30000);
        // Put there right after the worker's answer, Qt's dialog looks at the folder itself
        // on this thread, twice (whether the model's new root is there, and whether the
        // dialog's way up is): that much, and nothing more (no watch of the folder), is
        // left to it.
        const QString folderLook = QStringLiteral("look ") + silent.path();
        QCOMPARE(silent.guiThreadLog(), folderLook + QLatin1Char('\n') + folderLook);
        const int atTheFolder = silent.guiThreadCalls();

        // A name that is not there: the dialog comes back, nothing is chosen.
        typeAndAccept(dialog, QDir(folder()).filePath(QStringLiteral("Missing.ztn")));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QCOMPARE(chosen.size(), 0);
        QVERIFY(chooser.isOpen());
        // Typed while the folder is silent, in a folder the dialog never listed: looked at
        // on the worker, the window answers.
        const QString kit = QDir(folder()).filePath(QStringLiteral("Drums/Kit.zdr"));
        {
            const nuv::test::fileCalls::TestsOwnCalls own;
            QVERIFY(QDir().mkpath(QFileInfo(kit).path()));
            writeFile(kit);
        }
        silent.silence();
        typeAndAccept(dialog, kit);
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        QVERIFY(chooser.isChecking());
        QVERIFY(!dialog->isVisible());
        silent.answer();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), kit);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(silent.guiThreadCalls() == atTheFolder, qPrintable(silent.guiThreadLog()));

        // Kept, on the folder once it has answered again, and listing it as it is now: a
        // tone saved there since it was put away is shown.
        {
            const nuv::test::fileCalls::TestsOwnCalls own;
            writeFile(QDir(folder()).filePath(QStringLiteral("Late.ztn")));
        }
        chooser.open(folder());
        QTRY_VERIFY_WITH_TIMEOUT(dialog && dialog->isVisible(), 30000);
        QCOMPARE(chooser.dialog(), dialog.data());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->directory().absolutePath(), QDir(folder()).absolutePath(),
                                  30000);
        QTRY_VERIFY2_WITH_TIMEOUT(listed(dialog).contains(QStringLiteral("Late.ztn")),
                                  qPrintable(listed(dialog).join(QLatin1Char(' '))), 30000);
        QVERIFY(listed(dialog).contains(QStringLiteral("Piano.ztn")));
        // Left on the home, which has a new tone by the next Open: listed as it is now.
        dialog->setDirectory(QDir::homePath());
        QTRY_VERIFY_WITH_TIMEOUT(!listed(dialog).isEmpty(), 30000);
        dialog->reject();
        const QString atHome = QDir::home().filePath(QStringLiteral("Home.ztn"));
        writeFile(atHome);
        const auto removed = qScopeGuard([&] { QFile::remove(atHome); });
        chooser.open(QDir::homePath());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(listed(dialog).contains(QStringLiteral("Home.ztn")),
                                  qPrintable(listed(dialog).join(QLatin1Char(' '))), 30000);
        // The folder gone quiet by the next Open: the home until it answers.
        dialog->reject();
        QVERIFY(!chooser.isOpen());
        QCOMPARE(cancelled.size(), 2);
        QCOMPARE(chosen.size(), 1);
        QVERIFY(dialog);
        silent.silence();
        const int beforeSilentOpen = silent.guiThreadCalls();
        chooser.open(folder());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        QCOMPARE(dialog->directory().absolutePath(), QDir::home().absolutePath());
        QVERIFY2(silent.guiThreadCalls() == beforeSilentOpen, qPrintable(silent.guiThreadLog()));
        silent.answer();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->directory().absolutePath(), QDir(folder()).absolutePath(),
                                  30000);
        dialog->reject();
        QCOMPARE(cancelled.size(), 3);
        QCOMPARE(m_portal.calls.size(), requestsBefore);
        QCOMPARE(guiThreadCalls(), guiCallsBefore);
    }

    // No portal, a Save: the dialog proposes the name, whole path and all until the folder
    // has answered; a name typed is looked at on the worker, a file there replaced only
    // after a Yes to Qt's own question, asked over the dialog; a new name is taken as it is.
    void withoutPortalSaveAsksBeforeReplacing()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        const QString piano = QDir(folder()).filePath(QStringLiteral("Piano.ztn"));
        writeFile(piano);
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::SaveFile, QStringLiteral("Save"), {ToneFilter});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        QSignalSpy cancelled(&chooser, &FileChooser::cancelled);
        nuv::test::fileCalls::Watched silent(folder());
        silent.silence();
        chooser.open(folder(), QStringLiteral("Piano.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(chooser.dialog() && chooser.dialog()->isVisible(), 30000);
        QFileDialog *dialog = chooser.dialog();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), piano);

        // Accepted as proposed, the folder still silent: looked at on the worker.
        static_cast<QDialog *>(dialog)->accept();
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

        typeAndAccept(dialog, piano);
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
        typeAndAccept(dialog, fresh);
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last().first().toString(), fresh);
        QCOMPARE(cancelled.size(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Qt's dialogs share the folder the last one was left on, and a new one looks there
    // first: a chooser's first dialog, after another's was on a folder now silent, makes
    // no call there from the GUI thread.
    void withoutPortalNewDialogDoesNotLookWhereTheLastWasLeft()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        QWidget asker;
        asker.show();
        FileChooser first(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        first.open(folder());
        QTRY_VERIFY_WITH_TIMEOUT(first.dialog() && first.dialog()->isVisible(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(first.dialog()->directory().absolutePath(),
                                  QDir(folder()).absolutePath(), 30000);
        first.dialog()->reject();
        QTRY_VERIFY(!first.isOpen());

        nuv::test::fileCalls::Watched silent(folder());
        silent.silence();
        FileChooser second(&asker, FileChooser::SaveFile, QString(), {ToneFilter});
        second.open(folder(), QStringLiteral("New.ztn"));
        QTRY_VERIFY_WITH_TIMEOUT(second.dialog() && second.dialog()->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
        QCOMPARE(second.dialog()->directory().absolutePath(), QDir::home().absolutePath());
        QVERIFY2(silent.guiThreadCalls() == 0, qPrintable(silent.guiThreadLog()));
        second.dialog()->reject();
        silent.answer();
    }

    // No portal, an Open from a folder that holds a silent share's mount point: the
    // dialog's model, stuck on it, holds neither the close nor the window.
    void withoutPortalClosesBesideASilentMountPoint()
    {
        QVERIFY(setPortalOwned(false));
        const auto owned = qScopeGuard([this] { setPortalOwned(true); });
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString mountPoint = home.filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(mountPoint));
        const QString local = home.filePath(QStringLiteral("Local.ztn"));
        writeFile(local);
        QWidget asker;
        asker.show();
        FileChooser chooser(&asker, FileChooser::OpenFile, QString(), {ToneFilter});
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        nuv::test::fileCalls::Watched share(mountPoint);
        share.silence();

        chooser.open(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(chooser.dialog() && chooser.dialog()->isVisible(), 30000);
        QFileDialog *dialog = chooser.dialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->directory().absolutePath(),
                                  QDir(home.path()).absolutePath(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(share.held() > 0, 30000);
        typeAndAccept(dialog, local);
        QTRY_VERIFY_WITH_TIMEOUT(!chooser.isOpen(), 30000);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), local);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(share.held() > 0);
        QVERIFY2(share.guiThreadCalls() == 0, qPrintable(share.guiThreadLog()));
        share.answer();
    }
};

BRIMLET_TEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
