#include "../../../../wend/source/etc/Settings.h"
#include "ModalAnswerer.h"
#include "DetachableTabWidget.h"
#include "DeveloperLog.h"
#include "DspParameterType.h"
#include "GraphicalEnvelopeAdjuster.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "MessageRecorder.h"
#include "ShardedTestMain.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "TimbreEditDelegate.h"
#include "ToneLoadSimulation.h"
#include "VelkSession.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::lodge::gui::DetachableTabWidget;
using nuv::velk::data::ToneEditDelegate;
using nuv::velk::gui::ToneEditorWidgetForPublish;
using Page = ToneEditorWidgetForPublish;

namespace {

QStringList s_unmatched;

void catchUnmatched(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QString marker = QStringLiteral("No matching signal for ");
    const int at = message.indexOf(marker);
    if (at >= 0)
        s_unmatched << message.mid(at + marker.size());
}

using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;

// Last edits that a fresh form already shows (0, the first entry) but the tone's defaults
// are not: the restart has to write them into the tone all the same.
const struct
{
    const char *tag;
    const char *control;
    int value;
    ushort psId;
    uint held;
} formValueEdits[] = {
        {"reverb send 0 (tone 40)", "melodyReverbSendSpinBox", 0, 50, 0},
        {"pan position 0 (tone 1)", "melodyPanPositionComboBox", 0, 76, 0},
        {"filter velocity sense 0 (tone 63)", "melodyFilterVelocitySenceSpinBox", 0, 4, 64},
};

void setControl(QWidget *control, int value)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(value);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentIndex(value);
    else
        qFatal("not a spin or combo box");
}

int shownValue(QWidget *control)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    return qobject_cast<QComboBox *>(control)->currentIndex();
}

} // namespace

// The tone builder page against the simulated keyboard: construction, the unit rules,
// the set-up of each tone type, the sizes, the last edit status and the user's road
// from an empty store to live editing and back at the next start.
class TestToneEditorPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    QTemporaryDir m_dataHome;
    QTemporaryDir m_config;
    QTemporaryDir m_data;
    QTemporaryDir m_waves;
    KeyboardSimulator m_keyboard;
    nuv::test::SimulatedToneEditor m_editor;
    QMutex m_mutex;
    QList<QVector<unsigned>> m_editorData;
    QList<QPair<int, unsigned>> m_cutoffWrites;
    std::unique_ptr<Page> m_restarted;

    QString wave(const QString &name, quint32 seed)
    {
        const QString path = QDir(m_waves.path()).filePath(name);
        nuv::test::writeFile(path, nuv::test::wavFile(nuv::test::noise16(8000, seed)));
        return path;
    }

    static void clearStore() { tonebuilder::clearLastEditStore(); }
    // Large enough for the wave page's groups to be seen.
    static bool shownLarge(Page &page)
    {
        page.resize(1200, 900);
        page.show();
        return QTest::qWaitForWindowExposed(&page);
    }
    static QList<WaveArea *> areas(Page &page) { return tonebuilder::waveAreas(page); }

    QList<QVector<unsigned>> editorData()
    {
        QMutexLocker lock(&m_mutex);
        return m_editorData;
    }

    // Editor data [0, tone type 0] went to the keyboard (the simulator keeps ten elements).
    bool lockWritten()
    {
        for (const QVector<unsigned> &v : editorData())
            if (v.size() >= 2 && v[0] == 0 && v[1] == 0)
                return m_editor.commands().contains(0);
        return false;
    }

    void clearLogs()
    {
        nuv::test::settleVelk();
        QMutexLocker lock(&m_mutex);
        m_editorData.clear();
        m_cutoffWrites.clear();
        m_editor.clearCommands();
    }

private Q_SLOTS:
    void initTestCase()
    {
        tonebuilder::restorePagesWhenBuilt();
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        // The home on the temporary folders' volume: a tone file that Convert replaces
        // goes to the home's Trash (under XDG_DATA_HOME), wherever the build is.
        qputenv("HOME", m_dataHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = m_data.path();
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_editor.install(m_keyboard);
        m_editor.setSizes(4000000, 1000000, 3000000);
        m_keyboard.setWriteHook(PS::SYSTEM, 207,
                                [this](const KeyboardSimulator::Address &,
                                       const QVector<unsigned> &v) {
                                    QMutexLocker lock(&m_mutex);
                                    m_editorData << v;
                                });
        m_keyboard.setWriteHook(PS::TONE, 12,
                                [this](const KeyboardSimulator::Address &a,
                                       const QVector<unsigned> &v) {
                                    QMutexLocker lock(&m_mutex);
                                    m_cutoffWrites << qMakePair(a.memType, v.value(0));
                                });
    }

    void cleanupTestCase()
    {
        m_restarted.reset();
        nuv::velk::comm::KeyboardCommunicatorVelk::instance()->cancelToWaitLoadCompleted();
        delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    }

    void init() { clearStore(); }

    void theRoad()
    {
        // The road says nothing on the terminal.
        const nuv::test::MessageRecorder recorder;
        nuv::platform::dropHandWiredSlotWarnings();
        // A keyboard with the standard user area: the tone catalogue keeps the layout the
        // simulated load places the tone by.
        m_editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
        const QString low = wave("Low.wav", 11);
        const QString high = wave("High.wav", 12);
        std::unique_ptr<Page> page(new Page);
        QVERIFY(!page->form()->toneTimbreSelectWidget->isHidden());
        page->form()->timberSelectOKPushButton->click();
        page->onAppInitializeFinished();

        WaveLayout *layout = page->form()->waveLayout;
        QVERIFY(nuv::test::dropWave(layout, low, 30, 64));
        WaveArea::KeyVelocityRange left {0, 59, 0, 127};
        areas(*page).first()->setArea(left);
        QVERIFY(nuv::test::dropWave(layout, high, 90, 64));
        QCOMPARE(areas(*page).size(), 2);
        QVERIFY(page->form()->dataSizeLabel->text() != QLatin1String("- Byte"));

        // The second area is selected by its drop: the Wave group shows it.
        QVERIFY(page->form()->melodyWaveGroup->isEnabled());
        QCOMPARE(page->form()->melodyWaveFileNameLabel->text(), QStringLiteral("High.wav"));
        QCOMPARE(page->form()->waveOriginalKeyOctaveComboBox->currentIndex(), 8); // C 7
        page->form()->waveVolumeSpinBox->setValue(100);
        WaveArea *highArea = areas(*page).last();
        const QRectF beforeConvert = highArea->sceneBoundingRect();

        clearLogs();
        page->form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
        const QString file = QDir(m_data.path()).filePath(QStringLiteral("NEW_TONE.ztn"));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(boxTexts(page.get()),
                 QStringList {"The procedure completed successfully.\nLoad the file into HVK by "
                              "using USB Flash drive."});
        // The note blocks nothing: the user goes on working while the load is awaited.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        for (QMessageBox *box : page->findChildren<QMessageBox *>())
            QCOMPARE(box->windowModality(), Qt::NonModal);
        closeBoxes(page.get());
        nuv::test::settleVelk();
        QTRY_VERIFY(lockWritten());
        QVERIFY(m_editor.commands().contains(0));
        QVERIFY(!layout->acceptDrops());
        QVERIFY(!page->form()->outputEditTargetToneFileButton->isEnabled());
        QVERIFY(page->form()->releaseWavePushButton->isEnabled());
        QCOMPARE(page->toneModel().getWaitLoadStatus(), 1);

        // The keyboard loads the file.
        QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY));
        const QString invalid = QStringLiteral("Load the correct target Tone file to HVK.");
        QTRY_VERIFY(page->form()->outputEditedToneFileButton->isEnabled()
                    || boxTexts(page.get()).contains(invalid));
        QVERIFY(!boxTexts(page.get()).contains(invalid));
        QVERIFY(page->form()->outputEditedToneFileButton->isEnabled());
        QCOMPARE(page->toneModel().getEditMode(), ToneEditDelegate::EditWithKeyboard);

        clearLogs();
        page->form()->melodyCutoffSpinBox->setValue(5);
        nuv::test::settleVelk();
        {
            QMutexLocker lock(&m_mutex);
            QVERIFY(!m_cutoffWrites.isEmpty());
            for (const auto &w : m_cutoffWrites)
                QCOMPARE(w.second, 138u);
        }

        page->form()->outputEditedToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
        // The converted file the save replaced is in the Trash, and the box says so once
        // the keyboard's store went out.
        QTRY_COMPARE(boxTexts(page.get()),
                     QStringList {"The procedure completed successfully.\nThe earlier "
                                  "\"NEW_TONE.ztn\" is in the Trash of your home folder."});
        closeBoxes(page.get());
        nuv::test::settleVelk();
        QVERIFY(m_editor.commands().contains(1));

        // A lost connection releases the keyboard and the layout, put back as it was.
        page->onFailMidiDeviceConnection();
        QVERIFY(layout->acceptDrops());
        QCOMPARE(page->toneModel().getEditMode(), ToneEditDelegate::EditLocal);
        QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
        QCOMPARE(highArea->sceneBoundingRect(), beforeConvert);

        // Written again, the tone waits for the keyboard.
        page->form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
        closeBoxes(page.get());
        QCOMPARE(page->toneModel().getWaitLoadStatus(), 1);

        // The wait ended with the keyboard gone; when it comes back it is locked again.
        page->toneModel().cancelToWaitLoadCompleted();
        clearLogs();
        page->onSuccessMidiDeviceConnection();
        QCOMPARE(page->toneModel().getWaitLoadStatus(), 1);
        // Reads are refused during the wait, so the sends cannot be settled by one.
        QTRY_VERIFY(lockWritten());

        // A file of another CRC is not the one written: the page says so and stays local.
        QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY, {}, 1));
        QTRY_COMPARE(boxTexts(page.get()),
                     QStringList {QStringLiteral("Wrong file is loaded in the keyboard.")});
        closeBoxes(page.get());
        QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
        QCOMPARE(page->toneModel().getEditMode(), ToneEditDelegate::EditLocal);
        // The keyboard is locked again for the right file.
        QCOMPARE(page->toneModel().getWaitLoadStatus(), 1);
        page->toneModel().cancelToWaitLoadCompleted();
        page->form()->toneFileNameLineEdit->setText(QStringLiteral("BELLS"));

        // The next start finds the tone again.
        page.reset();
        Page next;
        next.onAppInitializeFinished();
        QCOMPARE(next.form()->toneFileNameLineEdit->text(), QStringLiteral("BELLS"));
        QVERIFY(next.form()->toneTimbreSelectWidget->isHidden());
        const QList<WaveArea *> restored = areas(next);
        QCOMPARE(restored.size(), 2);
        QCOMPARE(restored.last()->DataPath(), QUrl::fromLocalFile(high));
        QCOMPARE(next.waveParameters().value(restored.last()).volume, qint16(100));
        QCOMPARE(next.form()->melodyCutoffSpinBox->value(), 5);
        uint v = 0;
        QVERIFY(next.toneModel().getParameter(v, PS::TONE, 0, 12, false));
        QCOMPARE(v, 138u);
        QDir(m_data.path()).remove(QStringLiteral("NEW_TONE.ztn"));
        QDir(m_data.path()).remove(QStringLiteral("BELLS.ztn"));
        m_editor.setSizes(4000000, 1000000, 3000000);
        QCOMPARE(recorder.text(), QString());
    }

    void formValuesSurviveARestart_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("psId");
        QTest::addColumn<uint>("held");
        for (const auto &edit : formValueEdits)
            QTest::newRow(edit.tag) << edit.control << edit.value << int(edit.psId) << edit.held;
    }

    void formValuesSurviveARestart()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(int, psId);
        QFETCH(uint, held);
        // One restart for the table: building a page takes seconds under the sanitizers.
        if (!m_restarted) {
            {
                Page page;
                page.form()->timberSelectOKPushButton->click();
                for (const auto &edit : formValueEdits)
                    setControl(page.findChild<QWidget *>(QLatin1String(edit.control)), edit.value);
            }
            m_restarted.reset(new Page);
        }
        QCOMPARE(shownValue(m_restarted->findChild<QWidget *>(control)), value);
        uint v = 0xdead;
        QVERIFY(m_restarted->toneModel().getParameter(v, PS::TONE, 0, ushort(psId), false));
        QCOMPARE(v, held);
        if (QByteArray(QTest::currentDataTag()) == std::end(formValueEdits)[-1].tag)
            m_restarted.reset();
    }

    void constructionConnectsEverySlotButTheHandWiredOnes()
    {
        s_unmatched.clear();
        const QtMessageHandler previous = qInstallMessageHandler(catchUnmatched);
        {
            Page page;
        }
        qInstallMessageHandler(previous);
        QStringList expected = {QStringLiteral("on_waveLayout_selectionChanged()"),
                                QStringLiteral("on_mediaPlayer_stateChanged(QMediaPlayer::State)")};
        for (int n = 1; n <= 16; ++n)
            expected << QStringLiteral("on_dspParameter%1_changed(int)").arg(n);
        s_unmatched.sort();
        expected.sort();
        QCOMPARE(s_unmatched, expected);
    }

    void storeVersionDecidesTheStart_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("timbreType"); // -1: key absent
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("layoutType");
        QTest::newRow("empty store") << QString() << -1 << false << "NEW_TONE" << 0;
        QTest::newRow("current, no type") << "1.1.0.0" << -1 << false << "PIANO" << 0;
        QTest::newRow("current, melody") << "1.1.0.0" << 0 << true << "PIANO" << 0;
        QTest::newRow("older, drum") << "1.0.0.0" << 1 << false << "NEW_TONE" << 1;
    }

    void storeVersionDecidesTheStart()
    {
        QFETCH(QString, version);
        QFETCH(int, timbreType);
        {
            QSettings store(QSettings::IniFormat, QSettings::UserScope,
                            QStringLiteral("KAVRO/ZIB/BrimletHVK"),
                            QStringLiteral("last_edit_status"));
            if (!version.isEmpty())
                store.setValue(QStringLiteral("version"), version);
            store.setValue(QStringLiteral("toneFileName"), QStringLiteral("PIANO"));
            if (timbreType >= 0)
                store.setValue(QStringLiteral("timbreType"), timbreType);
            store.sync();
        }
        Page page;
        QTEST(page.form()->toneTimbreSelectWidget->isHidden(), "editing");
        // The editing part carries its rules exactly when it starts shown.
        QTEST(!page.form()->toneEditWidget->styleSheet().isEmpty(), "editing");
        QTEST(page.form()->toneFileNameLineEdit->text(), "name");
        QTEST(int(page.form()->waveLayout->getTimbreType()), "layoutType");
        QTEST(page.form()->createNewToneButton->isEnabled(), "editing");
        QVERIFY(!page.form()->keyScaleMinusPushButton->isEnabled());
    }

    // The editing part is styled when a tone type is first chosen, with the page's, the
    // panel's and the controls' rules in one sheet; a torn-off page takes the page's and
    // the controls' rules along.
    void editingPartStyledWhenFirstShown()
    {
        const QString panel = QStringLiteral("QGroupBox { color: rgb(1, 2, 3); }");
        const QString host = QStringLiteral("QLabel#freeSpaceLabel { color: rgb(4, 5, 6); }");
        Page page(nullptr, panel, host);
        QVERIFY(shownLarge(page));
        const Ui_ToneEditorWidgetForPublish *form = page.form();
        const auto colour = [](QWidget *w) { return w->palette().color(QPalette::WindowText); };
        QVERIFY(form->toneEditWidget->styleSheet().isEmpty());
        QVERIFY(colour(form->waveParameterGroup) != QColor(1, 2, 3));
        QVERIFY(colour(form->freeSpaceLabel) != QColor(4, 5, 6));

        form->timberSelectOKPushButton->click();
        const QString controls = form->tabWidget->property("controlStyleSheet").toString();
        QVERIFY(controls.startsWith(QLatin1String("QSpinBox")));
        QCOMPARE(form->toneEditWidget->styleSheet(), host + '\n' + panel + '\n' + controls);
        QVERIFY(form->tabWidget->styleSheet().isEmpty());
        QCOMPARE(colour(form->waveParameterGroup), QColor(1, 2, 3));
        QCOMPARE(colour(form->freeSpaceLabel), QColor(4, 5, 6));

        // "New" and a second choice style nothing again.
        {
            ModalAnswerer yes(QMessageBox::Yes);
            form->createNewToneButton->click();
            yes.answerShown();
        }
        form->timberSelectOKPushButton->click();
        QCOMPARE(form->toneEditWidget->styleSheet(), host + '\n' + panel + '\n' + controls);

        form->tabWidget->detachTab(1, false);
        QWidget *window = form->melodyCutoffSpinBox->window();
        QVERIFY(window != page.window());
        QVERIFY(window->styleSheet().endsWith(host + '\n' + controls));
        form->tabWidget->closeAllDetachedWindows();
    }

    void everyPageStyledBeforeItIsSeen_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("melody") << "melodyRadioButton";
        QTest::newRow("drum") << "drumRadioButton";
        QTest::newRow("hex layer") << "hexLayerRadioButton";
    }

    // The pages behind other tabs may take their rules late, but never after they can be
    // seen or torn off: each is checked before the event loop runs once.
    void everyPageStyledBeforeItIsSeen()
    {
        QFETCH(QString, type);
        Page page(nullptr, QStringLiteral("QGroupBox { color: rgb(1, 2, 3); }"), QString());
        QVERIFY(shownLarge(page));
        const Ui_ToneEditorWidgetForPublish *form = page.form();
        DetachableTabWidget *tabs = form->tabWidget;
        QHash<QWidget *, QList<QGroupBox *>> groupsOf;
        for (int i = 0; i < tabs->count(); ++i)
            groupsOf.insert(tabs->widget(i), tabs->widget(i)->findChildren<QGroupBox *>());
        page.findChild<QRadioButton *>(type)->click();
        form->timberSelectOKPushButton->click();

        const int last = tabs->count() - 1;
        QVERIFY(tabs->widget(last) != tabs->currentWidget());
        const QList<QGroupBox *> tornOff = groupsOf.value(tabs->widget(last));
        QVERIFY(!tornOff.isEmpty());
        tabs->detachTab(last, false);
        QVERIFY(tornOff.first()->window() != page.window());

        for (int i = 0; i < last; ++i) {
            tabs->setCurrentIndex(i);
            int seen = 0;
            for (QGroupBox *group : groupsOf.value(tabs->widget(i))) {
                if (!group->isVisible())
                    continue;
                ++seen;
                QCOMPARE(group->palette().color(QPalette::WindowText), QColor(1, 2, 3));
            }
            QVERIFY2(seen > 0, qPrintable(tabs->tabText(i)));
        }
        tabs->closeAllDetachedWindows();
    }

    void typeGroupsComeBackStyledInTheirRows_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("groups");
        const QStringList drum {"instGroupBox", "instGeneralGroupBox"};
        const QStringList hex {"layerSelectWidget", "layerGroupBox", "layerGeneralGroupBox"};
        QTest::newRow("melody, then drum") << "melodyRadioButton" << "drumRadioButton" << drum;
        QTest::newRow("drum, then hex layer") << "drumRadioButton" << "hexLayerRadioButton" << hex;
        QTest::newRow("hex layer, then drum") << "hexLayerRadioButton" << "drumRadioButton" << drum;
    }

    // The wave page's groups of one type wait outside the editing part while another type
    // is shown, and come back to their rows, styled, when their type is chosen.
    void typeGroupsComeBackStyledInTheirRows()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, groups);
        Page page(nullptr, QStringLiteral("QGroupBox { color: rgb(1, 2, 3); }"), QString());
        QVERIFY(shownLarge(page));
        const Ui_ToneEditorWidgetForPublish *form = page.form();
        const auto rowOf = [form](QWidget *group) {
            int row = -1;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->formLayout->getWidgetPosition(group, &row, &role);
            return role == QFormLayout::SpanningRole ? row : -1;
        };
        QHash<QString, int> rows;
        for (const QString &name : groups) {
            rows.insert(name, rowOf(page.findChild<QWidget *>(name)));
            QVERIFY(rows.value(name) >= 0);
        }
        const auto choose = [&page, form](const QString &radio) {
            page.findChild<QRadioButton *>(radio)->click();
            form->timberSelectOKPushButton->click();
        };
        choose(first);
        {
            ModalAnswerer yes(QMessageBox::Yes);
            form->createNewToneButton->click();
            yes.answerShown();
        }
        choose(second);
        for (const QString &name : groups) {
            auto *group = page.findChild<QWidget *>(name);
            QVERIFY2(group->isVisible(), qPrintable(name));
            QCOMPARE(rowOf(group), rows.value(name));
            QList<QGroupBox *> boxes = group->findChildren<QGroupBox *>();
            if (auto *box = qobject_cast<QGroupBox *>(group))
                boxes << box;
            for (QGroupBox *box : boxes)
                QCOMPARE(box->palette().color(QPalette::WindowText), QColor(1, 2, 3));
        }
    }

    // A combo box styled with the editing part builds its pop-up when first opened, under
    // the page's rules.
    void comboPopUpBuiltUnderTheRulesWhenFirstOpened()
    {
        Page page(nullptr, QStringLiteral("QComboBox QAbstractItemView { color: rgb(7, 8, 9); }"),
                  QString());
        QVERIFY(shownLarge(page));
        const Ui_ToneEditorWidgetForPublish *form = page.form();
        form->timberSelectOKPushButton->click();
        QComboBox *box = nullptr;
        for (QComboBox *candidate : form->tabWave->findChildren<QComboBox *>())
            if (candidate->isVisible() && !candidate->parentWidget()->layout()) {
                box = candidate;
                break;
            }
        QVERIFY(box);
        QVERIFY(!box->findChild<QAbstractItemView *>());
        box->showPopup();
        QAbstractItemView *view = box->view();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->palette().color(QPalette::Text), QColor(7, 8, 9));
        box->hidePopup();
    }

    void timeRuleRoundTripsEveryControlValue()
    {
        for (int v = -64; v <= 63; ++v)
            QCOMPARE(Page::timeControl(Page::timeValue(v)), v);
        QCOMPARE(Page::timeValue(0), 512u);
        QCOMPARE(Page::timeValue(-64), 1023u);
        QCOMPARE(Page::timeValue(-63), 944u);
        QCOMPARE(Page::timeValue(-1), 533u);
        QCOMPARE(Page::timeValue(1), 491u);
        QCOMPARE(Page::timeValue(63), 80u);
        QCOMPARE(Page::timeControl(511), 0);
        QCOMPARE(Page::timeControl(513), -1);
        QCOMPARE(Page::timeControl(400), 26);
        QCOMPARE(Page::timeControl(600), -20);
        // Stored times the control cannot show come out as 64, clamped to 63 by the box.
        for (unsigned s = 0; s <= 47; ++s)
            QCOMPARE(Page::timeControl(s), 64);
    }

    void unitRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("level 63") << "level" << 63 << 255;
        QTest::newRow("level 62") << "level" << 62 << 252;
        QTest::newRow("level -64") << "level" << -64 << 0;
        QTest::newRow("level 10") << "level" << 10 << 148;
        QTest::newRow("back 255") << "back" << 255 << 63;
        QTest::newRow("back 254") << "back" << 254 << 63;
        QTest::newRow("back 1") << "back" << 1 << -63;
        QTest::newRow("back 0") << "back" << 0 << -64;
        QTest::newRow("fine 1") << "fine" << 1 << 6;
        QTest::newRow("fine 10") << "fine" << 10 << 52;
        QTest::newRow("fine 25") << "fine" << 25 << 128;
        QTest::newRow("fine 50") << "fine" << 50 << 256;
        QTest::newRow("fine -99") << "fine" << -99 << -507;
        QTest::newRow("fine 100") << "fine" << 100 << 511;
        QTest::newRow("fine -37") << "fine" << -37 << -190;
        QTest::newRow("cent 511") << "cent" << 511 << 99;
        QTest::newRow("cent -190 pattern") << "cent" << int(quint16(qint16(-190))) << -37;
        QTest::newRow("cent -32768") << "cent" << -32768 << 0;
        QTest::newRow("key 0..127") << "key" << (0 << 8 | 127) << 60;
        QTest::newRow("key 36..47") << "key" << (36 << 8 | 47) << 36;
        QTest::newRow("key 66..77") << "key" << (66 << 8 | 77) << 72;
        QTest::newRow("key 40..45") << "key" << (40 << 8 | 45) << 45;
        QTest::newRow("key 50..52") << "key" << (50 << 8 | 52) << 50;
        QTest::newRow("key 127") << "key" << (127 << 8 | 127) << 127;
    }

    void unitRules()
    {
        QFETCH(QString, rule);
        QFETCH(int, in);
        int out = 0;
        if (rule == QLatin1String("level"))
            out = int(Page::centredLevelValue(in));
        else if (rule == QLatin1String("back"))
            out = Page::centredLevelControl(unsigned(in));
        else if (rule == QLatin1String("fine"))
            out = Page::TGFineTune(in);
        else if (rule == QLatin1String("cent"))
            out = Page::Cent(in);
        else
            out = Page::OriginalKey(in >> 8, in & 0xff);
        QTEST(out, "out");
    }

    void fineTuneRoundTrips()
    {
        for (int c = -99; c <= 99; ++c)
            QCOMPARE(Page::Cent(Page::TGFineTune(c)), c);
    }

    void setUpPerToneType_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("sceneHeight");
        QTest::addColumn<bool>("melodyGroups");
        QTest::addColumn<bool>("drumGroups");
        QTest::addColumn<bool>("layerGroups");
        QTest::addColumn<int>("rateMinimum");
        QTest::addColumn<int>("depthMinimum");
        QTest::addColumn<QSize>("minimumSize");
        QTest::newRow("melody") << "melodyRadioButton"
                                << QStringList {"Wave", " Tone ", " DSP ", " LFO "} << 560 << true
                                << false << false << -64 << -64 << QSize(773, 700);
        QTest::newRow("drum") << "drumRadioButton" << QStringList {"Tone", " DSP "} << 96 << false
                              << true << false << -64 << -64 << QSize(923, 1180);
        QTest::newRow("hex layer") << "hexLayerRadioButton"
                                   << QStringList {"Tone", " DSP ", " LFO "} << 96 << false << false
                                   << true << 0 << -128 << QSize(923, 2840);
    }

    void setUpPerToneType()
    {
        QFETCH(QString, radio);
        QFETCH(QStringList, tabs);
        QFETCH(int, sceneHeight);
        Page page;
        page.findChild<QRadioButton *>(radio)->setChecked(true);
        page.form()->timberSelectOKPushButton->click();
        QStringList shown;
        for (int i = 0; i < page.form()->tabWidget->count(); ++i)
            shown << page.form()->tabWidget->tabText(i);
        QCOMPARE(shown, tabs);
        QCOMPARE(page.form()->waveLayout->scene()->sceneRect(), QRectF(0, 0, 512, sceneHeight));
        QCOMPARE(page.form()->waveLayout->height(), sceneHeight + 2);
        QTEST(!page.form()->formatGroup->isHidden(), "melodyGroups");
        QTEST(!page.form()->melodyWaveGroup->isHidden(), "melodyGroups");
        QTEST(!page.findChild<QWidget *>(QStringLiteral("instGroupBox"))->isHidden(), "drumGroups");
        QTEST(!page.findChild<QWidget *>(QStringLiteral("layerGroupBox"))->isHidden(), "layerGroups");
        QTEST(page.form()->lfoPitchRateSpinBox->minimum(), "rateMinimum");
        QTEST(page.form()->lfoPitchRateDial->minimum(), "rateMinimum");
        QTEST(page.form()->lfoAmpDepthSpinBox->minimum(), "depthMinimum");
        QTEST(page.form()->widget->minimumSize(), "minimumSize");
        QVERIFY(page.form()->loadPresetPushButton->isHidden());
        QVERIFY(page.form()->createNewToneButton->isEnabled());

        // "New", answered Yes, brings the type choice back with all four tabs.
        {
            ModalAnswerer yes(QMessageBox::Yes);
            page.form()->createNewToneButton->click();
            yes.answerShown();
        }
        QVERIFY(page.form()->toneEditWidget->isHidden());
        QCOMPARE(page.form()->tabWidget->count(), 4);
        QVERIFY(!page.form()->createNewToneButton->isEnabled());
    }

    void sizesFollowTheLayoutAndTheDownloadArea()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        QTRY_COMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("3000000 Byte"));
        QTRY_COMPARE(page.downloadAreaMaxSize(), 3000000);
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, wave("a.wav", 1), 30, 64));
        const QString shown = page.form()->dataSizeLabel->text();
        QVERIFY2(shown.endsWith(QLatin1String(" Byte")) && shown != QLatin1String("0 Byte"),
                 qPrintable(shown));
        QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
        QVERIFY(page.form()->wavesNotAssignableLabel->text().isEmpty());

        // One byte over the download area turns the size red.
        const int size = page.form()->dataSizeLabel->text().section(' ', 0, 0).toInt();
        m_editor.setSizes(4000000, 1000000, unsigned(size));
        page.onSuccessMidiDeviceConnection();
        QTRY_COMPARE(page.downloadAreaMaxSize(), size);
        page.checkDataSize();
        QCOMPARE(page.form()->dataSizeLabel->palette().color(QPalette::WindowText), QColor("#000000"));
        QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
        m_editor.setSizes(4000000, 1000000, unsigned(size - 1));
        page.onSuccessMidiDeviceConnection();
        QTRY_COMPARE(page.downloadAreaMaxSize(), size - 1);
        page.checkDataSize();
        QCOMPARE(page.form()->dataSizeLabel->palette().color(QPalette::WindowText), QColor("#FF0000"));
        QCOMPARE(page.form()->wavesNotAssignableLabel->text(), QStringLiteral("Not Available."));
        QVERIFY(!page.form()->outputEditTargetToneFileButton->isEnabled());
        m_editor.setSizes(4000000, 1000000, 3000000);
        page.onSuccessMidiDeviceConnection();
        QTRY_COMPARE(page.downloadAreaMaxSize(), 3000000);

        // Behind a long command the sizes wait their turn, holding nobody: the label and
        // the download area's size keep their values until the keyboard answers, with no
        // box. They used to give up half a second on, asking nothing.
        m_editor.setSizes(4000000, 2000000, 1000);
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        comm->registerWaitCommand(1500, nuv::lodge::comm::CommandQueue::Normal);
        const int waits = nuv::lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
        page.updateFreeSize();
        page.updateDwlAreaSize();
        QCOMPARE(nuv::lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
        QTest::qWait(1000);
        QCOMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("3000000 Byte"));
        QCOMPARE(page.downloadAreaMaxSize(), 3000000);
        QTRY_COMPARE_WITH_TIMEOUT(page.form()->freeSpaceLabel->text(),
                                  QStringLiteral("2000000 Byte"), 30000);
        QTRY_COMPARE(page.downloadAreaMaxSize(), 1000);
        QCOMPARE(boxTexts(&page), QStringList());
        m_editor.setSizes(4000000, 1000000, 3000000);
    }

    // The last edit restored at the start, its tone against the keyboard's download area:
    // the area's size comes after the page has weighed the tone, which used to stay black
    // with Convert on, though it would not fit. It is weighed again when the size comes,
    // and again when a reconnection brings another. Until the keyboard's answer comes
    // Convert stays off: a click then wrote the tone too large and called it a success.
    void restoredToneMeetsTheDownloadArea_data()
    {
        QTest::addColumn<int>("overBy"); // the tone's bytes past the download area
        QTest::addColumn<int>("replyMs");
        QTest::newRow("a byte too large") << 1 << 0;
        QTest::newRow("a byte too large, answered late") << 1 << 300;
        QTest::newRow("fits exactly") << 0 << 0;
    }
    void restoredToneMeetsTheDownloadArea()
    {
        QFETCH(int, overBy);
        QFETCH(int, replyMs);
        int size = 0;
        {
            Page first;
            first.form()->timberSelectOKPushButton->click();
            QVERIFY(nuv::test::dropWave(first.form()->waveLayout, wave("restored.wav", 21), 30,
                                        64));
            size = first.form()->dataSizeLabel->text().section(' ', 0, 0).toInt();
            QVERIFY(size > 0);
        }
        m_editor.setSizes(4000000, 1000000, unsigned(size - overBy));
        const auto sizes = qScopeGuard([this] { m_editor.setSizes(4000000, 1000000, 3000000); });
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, replyMs});
        const auto prompt = qScopeGuard([this] { m_keyboard.setPersistentFault({}); });
        Page page;
        page.onAppInitializeFinished();
        QCOMPARE(areas(page).size(), 1);
        // Weighed once its wave has been read, off the GUI thread.
        QTRY_COMPARE(page.form()->dataSizeLabel->text(), QString::number(size) + " Byte");
        if (replyMs > 0) {
            const QStringList written = QDir(m_data.path()).entryList(QDir::Files);
            page.form()->outputEditTargetToneFileButton->click();
            QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
            QCOMPARE(QDir(m_data.path()).entryList(QDir::Files), written);
            QCOMPARE(boxTexts(&page), QStringList());
            QVERIFY(page.form()->waveLayout->acceptDrops());
        }
        QTRY_COMPARE(page.downloadAreaMaxSize(), size - overBy);
        const auto colour = [&page] {
            return page.form()->dataSizeLabel->palette().color(QPalette::WindowText);
        };
        QCOMPARE(colour(), QColor(overBy > 0 ? "#FF0000" : "#000000"));
        QCOMPARE(page.form()->wavesNotAssignableLabel->text(),
                 overBy > 0 ? QStringLiteral("Not Available.") : QString());
        QCOMPARE(page.form()->outputEditTargetToneFileButton->isEnabled(), overBy == 0);
        if (overBy == 0)
            return;
        // The keyboard back with room for it.
        m_editor.setSizes(4000000, 1000000, 3000000);
        page.onSuccessMidiDeviceConnection();
        QTRY_COMPARE(page.downloadAreaMaxSize(), 3000000);
        QCOMPARE(colour(), QColor("#000000"));
        QVERIFY(page.form()->wavesNotAssignableLabel->text().isEmpty());
        QVERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
        QCOMPARE(boxTexts(&page), QStringList());
    }

    // The keyboard back, while the page waits for its load, with a download area smaller
    // than the tone written (another keyboard, or the same one replugged): Release turned
    // Convert on under the red "Not Available.", and Convert wrote a tone the keyboard
    // cannot take.
    void releaseWeighsTheToneAgainstTheAreaBack()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        QTRY_COMPARE(page.downloadAreaMaxSize(), 3000000);
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, wave("Shrunk.wav", 51), 60, 64));
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("SHRUNK"));
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        closeBoxes(&page);
        const QString file = QDir(m_data.path()).filePath(QStringLiteral("SHRUNK.ztn"));
        QVERIFY(QFileInfo::exists(file));
        const auto removeFile = qScopeGuard([file] { QFile::remove(file); });

        // As the main window tells the page of a replug.
        page.onFailMidiDeviceConnection();
        m_editor.setSizes(4000000, 1000000, 1000);
        const auto sizes = qScopeGuard([this] { m_editor.setSizes(4000000, 1000000, 3000000); });
        page.onSuccessMidiDeviceConnection();
        QTRY_COMPARE(page.downloadAreaMaxSize(), 1000);
        QCOMPARE(page.form()->wavesNotAssignableLabel->text(), QStringLiteral("Not Available."));
        page.form()->releaseWavePushButton->click();
        QVERIFY(page.form()->waveLayout->acceptDrops());
        QVERIFY(!page.form()->outputEditTargetToneFileButton->isEnabled());
        QCOMPARE(page.form()->dataSizeLabel->palette().color(QPalette::WindowText),
                 QColor("#FF0000"));
        QCOMPARE(boxTexts(&page), QStringList());
    }

    // A keyboard that stops answering: the sizes read after a connection used to wait the
    // reply time-out each, one after the other, on the window. They are asked through the
    // queue now, returning at once, and refreshes asked while one waits are not stacked
    // behind it. Once the keyboard answers again, the next refresh shows its size.
    void silentKeyboardHoldsNoSizeRead()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        QTRY_COMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("3000000 Byte"));
        QTRY_COMPARE(page.downloadAreaMaxSize(), 3000000);
        // Only the refreshes asked here.
        for (QTimer *timer : page.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->interval() == 4000)
                timer->stop();
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        QTRY_VERIFY(!comm->isBusy());
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
        const auto answering = qScopeGuard([this] { m_keyboard.setPersistentFault({}); });
        const int asked = m_keyboard.receivedCount(nuv::lodge::sysex::IPR);
        const int waits = nuv::lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
        page.onSuccessMidiDeviceConnection();
        for (int i = 0; i < 5; ++i)
            page.updateFreeSize();
        QCOMPARE(nuv::lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
        QTRY_COMPARE_WITH_TIMEOUT(page.form()->freeSpaceLabel->text(), QStringLiteral("- Byte"),
                                  30000);
        QTRY_VERIFY_WITH_TIMEOUT(!comm->isBusy(), 30000);
        // The free size's first read and the download area's: one refresh waited.
        QCOMPARE(m_keyboard.receivedCount(nuv::lodge::sysex::IPR), asked + 2);
        QTRY_COMPARE(page.downloadAreaMaxSize(), 0);

        m_keyboard.setPersistentFault({});
        m_editor.setSizes(4000000, 2000000, 1000);
        page.updateFreeSize();
        QTRY_COMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("2000000 Byte"));
        m_editor.setSizes(4000000, 1000000, 3000000);
        page.onSuccessMidiDeviceConnection();
        QTRY_COMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("3000000 Byte"));
        QTRY_COMPARE(page.downloadAreaMaxSize(), 3000000);
        QCOMPARE(boxTexts(&page), QStringList());
    }

    // The keyboard's load report is checked through the queue: the file's CRC, then one
    // read per keyboard number of the tone (136 for a drum). With each answer 300 ms late,
    // or other work queued ahead, the check used to hold the window for seconds, and past
    // 2 s of work it gave up with "Keyboard is Busy" though the keyboard had loaded the
    // file. No read waits on the window's thread, and the page goes live once the answers are in,
    // bound to the keyboard's own numbers.
    void loadReportHoldsNothing_data()
    {
        QTest::addColumn<bool>("drum");
        QTest::addColumn<int>("lateReplies"); // each 300 ms late
        QTest::addColumn<int>("queuedMs"); // other work ahead of the check
        QTest::newRow("melody, answers late") << false << 8 << 0;
        QTest::newRow("drum, answers late") << true << 8 << 0;
        QTest::newRow("melody, work queued") << false << 0 << 2600;
        QTest::newRow("drum, work queued") << true << 0 << 2600;
    }
    void loadReportHoldsNothing()
    {
        QFETCH(bool, drum);
        QFETCH(int, lateReplies);
        QFETCH(int, queuedMs);
        // The standard user area keeps the tone catalogue's layout the load is placed by.
        m_editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
        const auto sizes = qScopeGuard([this] { m_editor.setSizes(4000000, 1000000, 3000000); });
        Page page;
        (drum ? page.form()->drumRadioButton : page.form()->melodyRadioButton)->setChecked(true);
        page.form()->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        WaveLayout *layout = page.form()->waveLayout;
        if (drum) {
            QVERIFY(nuv::test::dropWave(layout, wave("Kick.wav", 31), 36, 120));
            QVERIFY(nuv::test::dropWave(layout, wave("Snare.wav", 32), 38, 120));
        } else {
            QVERIFY(nuv::test::dropWave(layout, wave("Late.wav", 33), 60, 64));
        }
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("LATE"));
        // Once the keyboard has told its download area.
        QTRY_VERIFY(page.form()->outputEditTargetToneFileButton->isEnabled());
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        closeBoxes(&page);
        const QString file = QDir(m_data.path())
                                     .filePath(drum ? QStringLiteral("LATE.zdr")
                                                    : QStringLiteral("LATE.ztn"));
        QVERIFY(QFileInfo::exists(file));
        const auto removeFile = qScopeGuard([file] { QFile::remove(file); });
        // The wait drops a report that comes before it has started.
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        QTRY_VERIFY(comm->isWaitingLoadCompleted()
                    && comm->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal));
        QTest::qWait(20);

        if (queuedMs > 0)
            comm->registerWaitCommand(unsigned(queuedMs), nuv::lodge::comm::CommandQueue::Normal);
        // The report, then the check's first reads.
        if (lateReplies > 0)
            m_keyboard.injectFault({KeyboardSimulator::Fault::Delay, 300}, lateReplies + 1);
        const PS::Category timbre = drum ? PS::DRUM : PS::MELODY;
        const PS::Category parts = drum ? PS::INST : PS::SPLIT;
        nuv::test::toneload::Placed where;
        QVERIFY(nuv::test::toneload::simulateToneLoad(
                m_keyboard, file, timbre,
                {{PS::TONE, 6}, {timbre, 2}, {parts, 5}, {PS::WAVEPARAM, 9}}, &where));
        // The check's reads go through the queue: none waits on this thread, however busy
        // the machine (bench_loadcheck times the window's gaps).
        const int waits = nuv::lodge::comm::BaseKeyboardCommunicator::guiThreadWaits();
        nuv::test::SimulatedToneEditor::reportLoaded(m_keyboard,
                                                     nuv::test::toneload::fileCrc(file));
        QTRY_VERIFY_WITH_TIMEOUT(page.form()->outputEditedToneFileButton->isEnabled(), 30000);
        QCOMPARE(nuv::lodge::comm::BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
        QCOMPARE(page.toneModel().getEditMode(), ToneEditDelegate::EditWithKeyboard);
        QCOMPARE(boxTexts(&page), QStringList());
        for (PS::Category c : {PS::TONE, timbre, parts, PS::WAVEPARAM}) {
            // In the keyboard's key order, which need not be the file's.
            QVector<int> bound;
            for (unsigned short n : page.toneModel().strategy()->psNumbers(c))
                bound << int(n);
            QVector<int> placed = where.serials.value(int(c));
            std::sort(bound.begin(), bound.end());
            std::sort(placed.begin(), placed.end());
            const auto text = [](const QVector<int> &numbers) {
                QStringList out;
                for (int n : numbers)
                    out << QString::number(n);
                return out.join(',');
            };
            QVERIFY2(bound == placed,
                     qPrintable(QString::number(int(c)) + ": " + text(bound) + " / "
                                + text(placed)));
        }
    }

    // The keyboard pulled out and back while the page waits for its load report, the
    // wait still queued behind other work: the reconnection's reopen drops it, and the
    // page hears the connection back before it hears of the dropped wait. The page used
    // to take the wait it still counted for a live one and lock nothing; the dropped
    // wait's report then ended its wait, and the keyboard's load went unheard.
    void reconnectionLocksAgainWhenItsWaitWasDropped()
    {
        m_editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
        const auto sizes = qScopeGuard([this] { m_editor.setSizes(4000000, 1000000, 3000000); });
        Page page;
        page.form()->timberSelectOKPushButton->click();
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, wave("Replug.wav", 41), 60, 64));
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("REPLUG"));
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        QTRY_VERIFY(!comm->isBusy());
        // Other keyboard work holds the worker until the test lets it go: the tone's lock
        // and its wait are queued behind it. Nothing here blocks on the keyboard meanwhile.
        tonebuilder::HeldKeyboardWork held;
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        closeBoxes(&page);
        const QString file = QDir(m_data.path()).filePath(QStringLiteral("REPLUG.ztn"));
        QVERIFY(QFileInfo::exists(file));
        const auto removeFile = qScopeGuard([file] { QFile::remove(file); });
        QCOMPARE(page.toneModel().getWaitLoadStatus(), 1);
        QVERIFY(comm->isWaitingLoadCompleted());

        // As from the MIDI service's thread; the window reopens the keyboard and tells
        // the page, with no turn of the event loop between.
        std::thread([this] { m_keyboard.unplug(); }).join();
        std::thread([this] { m_keyboard.plugBack(); }).join();
        QVERIFY(comm->reopenDevice());
        QVERIFY(!comm->isWaitingLoadCompleted());
        {
            QMutexLocker lock(&m_mutex);
            m_editorData.clear();
        }
        m_editor.clearCommands();
        page.onSuccessMidiDeviceConnection();
        // Still waiting for the load: it asks the keyboard which file it holds, then locks.
        QCOMPARE(page.toneModel().getWaitLoadStatus(), 1);
        held.letGo();

        QTRY_VERIFY_WITH_TIMEOUT(lockWritten(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(comm->isWaitingLoadCompleted()
                                         && comm->commandQueue().isEmpty(
                                                 nuv::lodge::comm::CommandQueue::Normal),
                                 30000);
        QTest::qWait(20);
        QVERIFY(nuv::test::toneload::keyboardLoads(m_keyboard, file, PS::MELODY));
        QTRY_VERIFY_WITH_TIMEOUT(page.form()->outputEditedToneFileButton->isEnabled(), 30000);
        QCOMPARE(page.toneModel().getEditMode(), ToneEditDelegate::EditWithKeyboard);
        QCOMPARE(boxTexts(&page), QStringList());
        page.form()->releaseWavePushButton->click();
    }

    // A refresh the queue dropped unstarted (a reconnection clears it) keeps the label's
    // value and lets the next refresh ask: one waiting at a time must not mean none ever.
    void droppedRefreshIsAskedAgain()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        QTRY_COMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("3000000 Byte"));
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        QTRY_VERIFY(!comm->isBusy());
        m_editor.setSizes(4000000, 2000000, 1000);
        const auto sizes = qScopeGuard([this] { m_editor.setSizes(4000000, 1000000, 3000000); });
        comm->registerWaitCommand(300, nuv::lodge::comm::CommandQueue::Normal);
        page.updateFreeSize();
        comm->commandQueue().clearPriority(nuv::lodge::comm::CommandQueue::Normal);
        QTest::qWait(400);
        QCOMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("3000000 Byte"));
        page.updateFreeSize();
        QTRY_COMPARE(page.form()->freeSpaceLabel->text(), QStringLiteral("2000000 Byte"));
    }

    void startUpRunsOneRefreshTimer()
    {
        Page page;
        page.onAppInitializeFinished();
        page.onAppInitializeFinished();
        int timers = 0;
        for (QTimer *timer : page.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->isActive() && timer->interval() == 4000)
                ++timers;
        QCOMPARE(timers, 1);
    }

    void saveWithTheTypeChoiceKeepsTwoKeys()
    {
        {
            Page page;
            page.form()->toneFileNameLineEdit->setText(QStringLiteral("ORGAN"));
        }
        QSettings store(QSettings::IniFormat, QSettings::UserScope,
                        QStringLiteral("KAVRO/ZIB/BrimletHVK"), QStringLiteral("last_edit_status"));
        QStringList keys = store.allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"toneFileName", "version"}));
        QCOMPARE(store.value("toneFileName").toString(), QStringLiteral("ORGAN"));
    }

    void monoStereoKeepsTheControlsAndTheListChoice()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        page.form()->melodyCutoffSpinBox->setValue(-20);
        page.form()->melodyFilterEnvDecayTimeSpinBox->setValue(15);
        page.form()->melodyPortamentoModeComboBox->setCurrentIndex(2);
        page.form()->lfoPitchRateSpinBox->setValue(30);
        // An algorithm with a list-type parameter.
        int algorithm = -1;
        int listSlot = -1;
        nuv::velk::data::DspAlgorithmList list;
        list.initialize();
        for (int a = 0; a < list.algorithms.size() && algorithm < 0; ++a)
            for (int j = 0; j < list.algorithms[a].parameters.size(); ++j)
                if (list.algorithms[a].parameters[j].type
                    && list.algorithms[a].parameters[j].type->isEnumerated()
                    && !list.algorithms[a].parameters[j].type->getString(1).isEmpty()) {
                    algorithm = a;
                    listSlot = j;
                    break;
                }
        QVERIFY(algorithm > 0);
        page.form()->dspAlgorithmComboBox->setCurrentIndex(algorithm);
        auto *combo = page.findChild<QComboBox *>(
                QStringLiteral("dspParameter%1ComboBox").arg(listSlot + 1));
        combo->setCurrentIndex(1);

        page.form()->monauralRadioButton->click();
        QCOMPARE(page.toneModel().getChannelMode(), ToneEditDelegate::ChannelMono);
        page.form()->stereoRadioButton->click();
        QCOMPARE(page.toneModel().getChannelMode(), ToneEditDelegate::ChannelStereo);

        QCOMPARE(page.form()->melodyCutoffSpinBox->value(), -20);
        uint v = 0;
        QVERIFY(page.toneModel().getParameter(v, PS::TONE, 0, 12, false));
        QCOMPARE(v, 88u);
        QVERIFY(page.toneModel().getParameter(v, PS::TONE, 0, 16, ToneEditDelegate::Block {4}, false));
        QCOMPARE(v, Page::timeValue(15));
        QVERIFY(page.toneModel().getParameter(v, PS::TONE, 0, 94, false));
        QCOMPARE(v, 2u);
        QVERIFY(page.toneModel().getParameter(v, PS::TONE, 0, 53, false));
        QCOMPARE(v, 94u);
        QVERIFY(page.toneModel().getParameter(v, PS::TONE, 0, 78, false));
        QCOMPARE(int(v), algorithm);
        // The list choice is in the tone and on the box, so the next save keeps it.
        QVERIFY(page.toneModel().getParameter(v, PS::TONE, 0, 79, uchar(listSlot), false));
        QCOMPARE(v, 1u);
        QCOMPARE(combo->currentIndex(), 1);
        page.saveLastEditStatus();
        QCOMPARE(page.store().value(QStringLiteral("dspParameterComboBox%1").arg(listSlot + 1)).toInt(), 1);
    }

    void theNameFieldCannotLeaveTheDataFolder()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, wave("n.wav", 3), 30, 64));
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("../../x"));
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        closeBoxes(&page);
        QDir data(m_data.path());
        const QStringList written = data.entryList({QStringLiteral("*.ztn")}, QDir::Files);
        QCOMPARE(written.size(), 1);
        QVERIFY(!QFileInfo::exists(data.absoluteFilePath(QStringLiteral("../../x.ztn"))));
        page.form()->releaseWavePushButton->click();
        for (const QString &f : written)
            data.remove(f);
    }

    void listeningNeedsNoSoundCard()
    {
        Page page;
        page.form()->timberSelectOKPushButton->click();
        const QString path = wave("listen.wav", 5);
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 30, 64));
        page.form()->melodyListenButton->click();
        QTRY_COMPARE(page.player().media().request().url(), QUrl::fromLocalFile(path));
        page.on_mediaPlayer_stateChanged(QMediaPlayer::PlayingState);
        QCOMPARE(page.form()->melodyListenButton->text(), QStringLiteral("Stop"));
        page.on_mediaPlayer_stateChanged(QMediaPlayer::StoppedState);
        QCOMPARE(page.form()->melodyListenButton->text(), QStringLiteral("Listen"));
        page.form()->waveLayout->scene()->clearSelection();
        QCOMPARE(page.player().state(), QMediaPlayer::StoppedState);
        QVERIFY(boxTexts(&page).isEmpty());
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestToneEditorPage)
#include "tst_toneeditorpage.moc"
