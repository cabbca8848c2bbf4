/*
 * Drives the opening of tone files on the tone builder page, mostly as round trips: a page is
 * filled, converted to a file and changed, then a page opens that file, and form, wave areas and
 * tone model are compared with what was written. The fixture's helpers forward to the shared
 * tonebuilder functions and supply its temporary directories. One simulated keyboard with a tone
 * editor installed on it is connected for the whole run, while the last-edit store is emptied
 * before each test.
 */
#include "../../../wend/source/etc/Settings.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneLoadSimulation.h"
#include "VelkSession.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::ToneEditDelegate;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

using tonebuilder::areaOnKey;
using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;
using tonebuilder::drumValue;
using tonebuilder::toneValue;

} // namespace

// "Open" on the tone builder page: written tone files of each type come back for editing,
// and broken ones are refused without losing the last edit.
class TestToneEditorFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    QTemporaryDir m_data;
    QTemporaryDir m_waves;
    KeyboardSimulator m_keyboard;
    // Declared after m_keyboard, on which it is installed, so it is destroyed first.
    nuv::test::SimulatedToneEditor m_editor;

    QString wave(const QString &name, quint32 seed)
    {
        return tonebuilder::fixtureWave(m_waves.path(), name, seed);
    }

    static void clearStore() { tonebuilder::clearLastEditStore(); }
    static QList<WaveArea *> areas(Page &page) { return tonebuilder::waveAreas(page); }

    static void choose(Page &page, QRadioButton *type) { tonebuilder::chooseType(page, type); }

    void drumPage(Page &page) { tonebuilder::drumPageOn36And38(page, m_waves.path()); }

    // Switches to the melody type before adding the areas. Two areas split the keyboard between
    // keys 59 and 60 and together cover 0..127 at full velocity range; their seeds also name the
    // files, Melody1.wav and Melody2.wav.
    void melodyPage(Page &page)
    {
        choose(page, page.form()->melodyRadioButton);
        const struct { int low, high; quint32 seed; } ranges[] = {{0, 59, 1}, {60, 127, 2}};
        for (const auto &r : ranges) {
            WaveArea::KeyVelocityRange range {r.low, r.high, 0, 127};
            QUrl url = QUrl::fromLocalFile(wave(QStringLiteral("Melody%1.wav").arg(r.seed), r.seed));
            // QVERIFY returns from this helper only, so after a failure here the calling test runs
            // on with the failure already recorded.
            QVERIFY(page.form()->waveLayout->addWaveArea(range, url));
        }
    }

    // Returns the path of the written tone file, which the tests open later.
    QString convert(Page &page, const QString &name)
    {
        return tonebuilder::convertTone(page, name, m_data.path());
    }

    // Returns the texts of the message boxes met while opening: empty for a load without complaint
    // and also for a file with a foreign suffix.
    static QStringList open(Page &page, const QString &path) { return tonebuilder::openTone(page, path); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the connection is made, so that runtime and configuration paths looked up
        // from then on lie in the temporary directories.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = m_data.path();
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_editor.install(m_keyboard);
        m_editor.setSizes(4000000, 1000000, 3000000);
    }

    void cleanupTestCase()
    {
        clearStore();
        // A pending wait for a load is cancelled before the communicator itself goes.
        nuv::velk::comm::KeyboardCommunicatorVelk::instance()->cancelToWaitLoadCompleted();
        delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    }

    // QtTest calls init() before each test function and each data row, so an edit stored by one
    // case cannot come back in the next.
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

            // Another tone edited meanwhile is what the store keeps.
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
            // Form and store part here: the form has 17 from the file, the store still -5 from the
            // edit made before opening.
            QCOMPARE(page.store().value(QStringLiteral("melodyCutoff")).toInt(), -5);
            // The parameter map is keyed by area pointer, so the areas present after opening must
            // be found in it.
            for (WaveArea *area : areas(page))
                QVERIFY(page.waveParameters().contains(area));

            // Capitals are the same suffix; another suffix is no tone file.
            const QString capitals = QDir(m_data.path()).filePath(QStringLiteral("CAPS.ZTN"));
            QVERIFY(QFile::copy(file, capitals));
            // Moves the form off 17 first; otherwise the value left by the previous open would
            // pass the check below.
            page.form()->melodyCutoffSpinBox->setValue(0);
            QCOMPARE(open(page, capitals), QStringList());
            QCOMPARE(page.form()->melodyCutoffSpinBox->value(), 17);
            QCOMPARE(page.form()->toneFileNameLineEdit->text(), QStringLiteral("CAPS"));
            // 9 differs from the 17 in the tone files, so finding 9 afterwards shows that the WAV
            // file left the form alone.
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
            // A second page, set to melody, takes the file, so the drum type and the values cannot
            // be leftovers in the widgets of the page that wrote it.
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
            // The expected value fits 128 + 2 × cutoff: 21 gives 170.
            QCOMPARE(drumValue(other, 6, {36}), 170u);
            QCOMPARE(other.form()->drumReverbSendSpinBox->value(), 55);
            // The instrument controls show the selected area, so key 36 alone is selected before
            // its cutoff is read.
            other.form()->waveLayout->scene()->clearSelection();
            areaOnKey(other, 36)->setSelected(true);
            QCOMPARE(other.form()->instCutoffSpinBox->value(), 21);
        }
    }

    void failedLoadGoesBackToTheLastEdit_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("garbage") << QByteArray("garbage");
        QTest::newRow("unknown algorithm") << QByteArray("algorithm");
    }

    // Puts a recognisable edit on the page, opens the bad file and expects one message box, after
    // which type, form value, tone model and area count are those of the edit again. Both rows
    // share these checks; only the making of the file differs.
    void failedLoadGoesBackToTheLastEdit()
    {
        QFETCH(QByteArray, how);
        QString broken;
        if (how == "garbage") {
            broken = QDir(m_data.path()).filePath(QStringLiteral("BROKEN.zdr"));
            nuv::test::writeFile(broken, QByteArray(300, '\x5a'));
        } else {
            // The writer stores what the tone holds: an algorithm the page cannot show.
            Page writer;
            melodyPage(writer);
            // Goes straight to the tone model, past the combo box.
            writer.toneModel().setParameter(25, PS::TONE, 0, 78);
            broken = convert(writer, QStringLiteral("ALGO"));
            QVERIFY(QFileInfo::exists(broken));
        }
        Page page;
        melodyPage(page);
        page.form()->melodyCutoffSpinBox->setValue(20);
        QCOMPARE(open(page, broken), QStringList {QStringLiteral("File Format Error")});
        QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Melody);
        QCOMPARE(page.form()->melodyCutoffSpinBox->value(), 20);
        // The model must be back as well as the form: 128 + 2 × 20 = 168.
        QCOMPARE(toneValue(page, 12), 168u);
        QCOMPARE(areas(page).size(), 2);
    }

    void mutatedFilesNeitherCrashNorHang()
    {
        QString files[2];
        {
            Page page;
            melodyPage(page);
            files[0] = convert(page, QStringLiteral("SOURCE"));
        }
        {
            Page page;
            drumPage(page);
            files[1] = convert(page, QStringLiteral("SOURCE"));
        }
        // One page opens the mutated copies of both files in turn, so a refused load must leave it
        // fit for the next one.
        Page page;
        choose(page, page.form()->melodyRadioButton);
        // The fixed seed gives the same random numbers in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        int refused = 0;
        for (const QString &file : files) {
            const int count = tonebuilder::openMutatedCopies(page, file, m_data.path(), random);
            // A negative count stands for a failed run over the copies; otherwise it is the number
            // refused.
            QVERIFY2(count >= 0, qPrintable(file));
            refused += count;
        }
        // At least one copy has to be refused, or the mutations would not have reached any check
        // on the content.
        QVERIFY(refused > 0);
    }
};

QTEST_MAIN(TestToneEditorFiles)
#include "tst_toneeditorfiles.moc"
