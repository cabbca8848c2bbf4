#include "KeyboardSimulator.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "StartedWindow.h"
#include "Styles.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

#include <memory>
#include "TestMain.h"

using nuv::lodge::gui::MainWindow;
using nuv::lodge::gui::MessageDialog;

namespace {

// What the title bar of a window says: on X11 the window's name as the window manager
// reads it, elsewhere the title the platform window was given.
QString titleBar(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return window->windowHandle() ? window->windowHandle()->title() : QString();
    QCoreApplication::processEvents();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("(xprop did not answer)");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^_NET_WM_NAME = \"(.*)\"$")).match(out);
    return m.hasMatch() ? m.captured(1) : out;
}

} // namespace

// The titles of the application's windows as a desktop shows them: each as given, once;
// a box without a title of its own names the product. Also run on X11 when a virtual
// display server can be had.
class TestWindowTitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        nuv::lodge::gui::applyApplicationFont();
        nuv::test::virtualMidiService();
        // As the application starts.
        MessageDialog::initialize();
        MessageDialog::setUntitledBoxTitle(MainWindow::applicationTitle());
    }

    void mainWindowTitleAppearsOnce()
    {
        // No keyboard is plugged in: the window says so in its title.
        auto window = nuv::test::startedWindow();
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(titleBar(window.get()), QStringLiteral("KAVRO Brimlet for HV-K <Disconnected>"));
        QCOMPARE(window->windowTitle(), QStringLiteral("KAVRO Brimlet for HV-K <Disconnected>"));
    }

    void boxesKeepAReadableTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bar");
        QTest::newRow("without a title") << QString() << QStringLiteral("KAVRO Brimlet for HV-K");
        QTest::newRow("with its own") << QStringLiteral("Error") << QStringLiteral("Error");
    }

    void boxesKeepAReadableTitle()
    {
        QFETCH(QString, title);
        QWidget page;
        page.show();
        auto *box = new QMessageBox(QMessageBox::Information, title, QStringLiteral("Done."),
                                    QMessageBox::Ok, &page, Qt::Dialog);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTEST(titleBar(box), "bar");
        QCOMPARE(box->windowTitle(), title);
        box->close();
    }
};

BRIMLET_TEST_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
