#include "../../wend/source/etc/Settings.h"
#include "DetachableTabWidget.h"
#include "KeyboardSimulator.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "StartedWindow.h"
#include "ModalAnswerer.h"
#include "Styles.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QtTest>

#include <memory>
#include "TestMain.h"

using nuv::lodge::gui::DetachableTabWidget;
using nuv::lodge::gui::MainWindow;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) ? QString::fromUtf8(process.readAllStandardOutput())
                                          : QString();
}

// The top-level windows as the display stacks them, bottom first: the window manager's
// list where one runs, else the root window's children, which are then this process's
// windows themselves (without a window manager a new window starts on top, and only a
// raise moves it).
QList<WId> stackingOrder()
{
    QCoreApplication::processEvents();
    QList<WId> order;
    const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    const QString managed = run(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("-notype"),
                                 QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (managed.contains(QLatin1String("window id"))) {
        auto it = id.globalMatch(managed);
        while (it.hasNext())
            order.append(WId(it.next().captured().toULongLong(nullptr, 16)));
        return order;
    }
    // Listed top first.
    const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "),
                                   QRegularExpression::MultilineOption);
    auto it = child.globalMatch(run(QStringLiteral("xwininfo"),
                                    {QStringLiteral("-root"), QStringLiteral("-children")}));
    while (it.hasNext())
        order.prepend(WId(it.next().captured(1).toULongLong(nullptr, 16)));
    return order;
}

bool above(QWidget *upper, QWidget *lower)
{
    const QList<WId> order = stackingOrder();
    const int up = order.indexOf(upper->winId());
    const int low = order.indexOf(lower->winId());
    return up >= 0 && low >= 0 && up > low;
}

} // namespace

// The tone builder's tabs torn off when the application last ended come back with the
// next start: after the main window and above it, on every tone type; their tabs bring
// them forward. Stacking is asked of the X server, where one runs.
class TestDetachedWindows : public QObject
{
    Q_OBJECT

    static Page *builder(MainWindow &window) { return window.findChild<Page *>(); }

    // The window started and shown, and its tone builder once its last edit is restored;
    // none when any of it did not come.
    static Page *shownBuilder(MainWindow &window)
    {
        if (!nuv::test::waitStarted(window))
            return nullptr;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        Page *page = builder(window);
        return page && QTest::qWaitFor([page] { return page->lastEditRestored(); }) ? page
                                                                                    : nullptr;
    }

    static void forgetLastEdit()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope,
                  QStringLiteral("KAVRO/ZIB/BrimletHVK"), QStringLiteral("last_edit_status"))
                .clear();
    }

    // No tone type, no tab torn off.
    static void firstRun()
    {
        forgetLastEdit();
        QSettings *settings = nuv::lodge::etc::Settings::get()->m_settings;
        settings->remove(QStringLiteral("DetachableTab"));
        settings->sync();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        nuv::lodge::gui::applyApplicationFont();
        nuv::test::virtualMidiService();
        nuv::lodge::gui::MessageDialog::initialize();
        // The first window's close must leave the application running for the next one.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void restoredAboveTheWindowAndRaisedByTheirTab_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("type choice") << QString();
        QTest::newRow("melody") << "melodyRadioButton";
        QTest::newRow("drum") << "drumRadioButton";
        QTest::newRow("hex layer") << "hexLayerRadioButton";
    }
    void restoredAboveTheWindowAndRaisedByTheirTab()
    {
        QFETCH(QString, type);
        {
            // The last session: a first run, its type chosen from the type choice, and the
            // DSP tab, which every type has, torn off at its end.
            forgetLastEdit();
            MainWindow window;
            Page *page = shownBuilder(window);
            QVERIFY(page);
            if (!type.isEmpty()) {
                page->findChild<QRadioButton *>(type)->setChecked(true);
                page->form()->timberSelectOKPushButton->click();
            }
            DetachableTabWidget *tabs = page->form()->tabWidget;
            const int dsp = tabs->indexOf(page->form()->tabDSP);
            QVERIFY(dsp >= 0);
            tabs->detachTab(dsp, true);
            QVERIFY(tabs->isDetached(dsp));
            window.closeWithoutQuestions();
        }

        MainWindow window;
        QVERIFY(nuv::test::waitStarted(window));
        Page *page = builder(window);
        DetachableTabWidget *tabs = page->form()->tabWidget;
        int dsp = tabs->indexOf(page->form()->tabDSP);
        QVERIFY(tabs->isDetached(dsp));
        QWidget *detached = tabs->getWidget(dsp);
        QVERIFY2(!detached->isVisible(), "shown before the main window");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The last edit, restored once the window has shown, takes away the tabs its type
        // has not.
        QTRY_VERIFY(page->lastEditRestored());
        dsp = tabs->indexOf(page->form()->tabDSP);
        QVERIFY(tabs->isDetached(dsp));
        QCOMPARE(tabs->getWidget(dsp), detached);
        QTRY_VERIFY(detached->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(detached));
        if (onX11())
            QTRY_VERIFY(above(detached, &window));

        if (!type.isEmpty()) {
            window.raise();
            window.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &window);
            if (onX11())
                QTRY_VERIFY(above(&window, detached));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(dsp).center());
            QTRY_COMPARE(QApplication::activeWindow(), detached);
            if (onX11())
                QTRY_VERIFY(above(detached, &window));
        }
        window.closeWithoutQuestions();
    }

    // A torn-off tab comes back where it was last put, whatever its title then: the LFO
    // tab is " LFO " on a form just built and "LFO" once a drum tone took it away.
    void tornOffTabComesBackWhereItWasLastPut()
    {
        firstRun();
        const QRect first(120, 140, 430, 330);
        const QRect second(360, 260, 470, 350);
        const auto lfoWindow = [](Page *page) -> QWidget * {
            DetachableTabWidget *tabs = page->form()->tabWidget;
            const int lfo = tabs->indexOf(page->form()->tabLFO);
            return lfo >= 0 && tabs->isDetached(lfo) ? tabs->getWidget(lfo) : nullptr;
        };
        const auto tearOffLfo = [](Page *page, const QRect &place) {
            DetachableTabWidget *tabs = page->form()->tabWidget;
            tabs->detachTab(tabs->indexOf(page->form()->tabLFO), true);
            tabs->getWidget(tabs->indexOf(page->form()->tabLFO))->setGeometry(place);
        };
        const auto choose = [](Page *page, QRadioButton *type) {
            type->setChecked(true);
            page->form()->timberSelectOKPushButton->click();
        };
        {
            MainWindow window;
            Page *page = shownBuilder(window);
            QVERIFY(page);
            choose(page, page->form()->melodyRadioButton);
            tearOffLfo(page, first);
            window.closeWithoutQuestions();
        }
        {
            MainWindow window;
            Page *page = shownBuilder(window);
            QVERIFY(page);
            QVERIFY(lfoWindow(page));
            QCOMPARE(lfoWindow(page)->geometry(), first);
            ModalAnswerer discard(QMessageBox::Yes);
            page->form()->createNewToneButton->click();
            discard.answerShown();
            choose(page, page->form()->drumRadioButton);
            page->form()->createNewToneButton->click();
            discard.answerShown();
            choose(page, page->form()->hexLayerRadioButton);
            QCOMPARE(discard.texts.size(), 2);
            QVERIFY(!lfoWindow(page));
            tearOffLfo(page, second);
            window.closeWithoutQuestions();
        }
        MainWindow window;
        Page *page = shownBuilder(window);
        QVERIFY(page);
        QCOMPARE(page->form()->waveLayout->getTimbreType(), WaveLayout::HexLayer);
        QVERIFY(lfoWindow(page));
        QCOMPARE(lfoWindow(page)->geometry(), second);
        window.closeWithoutQuestions();
    }

    // A tab torn off that a tone type then takes out closes its window: the next start
    // does not show it torn off, not even while the last edit is still to come.
    void aTabATypeTookOutComesBackInThePage()
    {
        firstRun();
        const auto lfoDetached = [](Page *page) {
            DetachableTabWidget *tabs = page->form()->tabWidget;
            const int lfo = tabs->indexOf(page->form()->tabLFO);
            return lfo >= 0 && tabs->isDetached(lfo);
        };
        {
            MainWindow window;
            QVERIFY(nuv::test::waitStarted(window));
            window.show();
            Page *page = builder(window);
            QTRY_VERIFY(page->lastEditRestored());
            page->form()->melodyRadioButton->setChecked(true);
            page->form()->timberSelectOKPushButton->click();
            DetachableTabWidget *tabs = page->form()->tabWidget;
            tabs->detachTab(tabs->indexOf(page->form()->tabLFO), true);
            QVERIFY(lfoDetached(page));
            window.closeWithoutQuestions();
        }
        {
            MainWindow window;
            QVERIFY(nuv::test::waitStarted(window));
            Page *page = builder(window);
            QVERIFY(lfoDetached(page));
            window.show();
            QTRY_VERIFY(page->lastEditRestored());
            ModalAnswerer discard(QMessageBox::Yes);
            page->form()->createNewToneButton->click();
            discard.answerShown();
            page->form()->drumRadioButton->setChecked(true);
            page->form()->timberSelectOKPushButton->click();
            QCOMPARE(page->form()->tabWidget->indexOf(page->form()->tabLFO), -1);
            window.closeWithoutQuestions();
        }
        MainWindow window;
        QVERIFY(nuv::test::waitStarted(window));
        Page *page = builder(window);
        QVERIFY(page->form()->tabWidget->indexOf(page->form()->tabLFO) >= 0);
        QVERIFY(!lfoDetached(page));
        window.show();
        QTRY_VERIFY(page->lastEditRestored());
        window.closeWithoutQuestions();
    }

    // A quit closes the torn-off windows with the main window, and none outlives it: no
    // event loop runs after the quit's close to delete them later.
    void tornOffWindowEndsWithTheQuit()
    {
        QPointer<QWidget> tornOff;
        QPointer<QWidget> control;
        {
            MainWindow window;
            Page *page = shownBuilder(window);
            QVERIFY(page);
            DetachableTabWidget *tabs = page->form()->tabWidget;
            const int dsp = tabs->indexOf(page->form()->tabDSP);
            if (!tabs->isDetached(dsp))
                tabs->detachTab(dsp, true);
            tornOff = tabs->getWidget(dsp);
            control = page->form()->dspAlgorithmComboBox;
            QTRY_VERIFY(tornOff->isVisible());
            QCOMPARE(control->window(), tornOff.data());
            window.closeWithoutQuestions();
        }
        QVERIFY(!tornOff);
        QVERIFY(!control);
    }
};

BRIMLET_TEST_MAIN(TestDetachedWindows)
#include "tst_detachedwindows.moc"
