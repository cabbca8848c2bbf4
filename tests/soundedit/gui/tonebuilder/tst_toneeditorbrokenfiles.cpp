/*
 * Feeds the tone builder page tone files it must not accept and checks what is left of the edit
 * afterwards. Pages of the test itself write the real tones through convert(), and open() then
 * loads a damaged or unsuitable file and returns the message texts. One simulated session serves
 * the whole class, while the store is emptied before each test.
 */
#include "../../../../wend/source/etc/Settings.h"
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
#include "TestMain.h"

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

// "Open" of broken tone files on the tone builder page: each is refused with a clear
// message, and the page goes back to the last edit; mutated files neither crash nor hang.
class TestToneEditorBrokenFiles : public tonebuilder::PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start());
    }

    void cleanupTestCase()
    {
        m_session.stop();
    }

    // Qt Test runs this before each data row too, so the second row does not start from what the
    // first one stored.
    void init() { clearStore(); }

    // Only "garbage" is compared by name below; a row with another value takes the branch that
    // writes a tone.
    void failedLoadGoesBackToTheLastEdit_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("garbage") << QByteArray("garbage");
        QTest::newRow("unknown algorithm") << QByteArray("algorithm");
    }

    void failedLoadGoesBackToTheLastEdit()
    {
        QFETCH(QByteArray, how);
        QString broken;
        if (how == "garbage") {
            broken = QDir(m_session.data.path()).filePath(QStringLiteral("BROKEN.zdr"));
            nuv::test::writeFile(broken, QByteArray(300, '\x5a'));
        } else {
            // The writer stores what the tone holds: an algorithm the page cannot show.
            Page writer;
            melodyPage(writer);
            // Set in the model, past the combo box: 25 goes into parameter 78, which reads 3 below
            // when the box stands at index 3.
            writer.toneModel().setParameter(25, PS::TONE, 0, 78);
            broken = convert(writer, QStringLiteral("ALGO"));
            QVERIFY(QFileInfo::exists(broken));
        }
        Page page;
        melodyPage(page);
        page.form()->melodyCutoffSpinBox->setValue(20);
        page.form()->dspAlgorithmComboBox->setCurrentIndex(3);
        QCOMPARE(open(page, broken), QStringList {QStringLiteral("File Format Error")});
        QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Melody);
        QCOMPARE(page.form()->melodyCutoffSpinBox->value(), 20);
        // The spin box shows 20 where the tone holds 168, so controls and tone data are checked
        // separately.
        QCOMPARE(toneValue(page, 12), 168u);
        // The box still shows the algorithm: the fresh tone gets it all the same.
        QCOMPARE(page.form()->dspAlgorithmComboBox->currentIndex(), 3);
        QCOMPARE(toneValue(page, 78), 3u);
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
        Page page;
        choose(page, page.form()->melodyRadioButton);
        // A fixed seed repeats the same mutations on each run. Both files draw from this one
        // generator, so their order matters as well.
        QRandomGenerator random(7);
        int refused = 0;
        for (const QString &file : files) {
            const int count = tonebuilder::openMutatedCopies(page, file, m_session.data.path(), random);
            // A negative count is a failure and names the file; otherwise it adds to the refusals.
            QVERIFY2(count >= 0, qPrintable(file));
            refused += count;
        }
        // A mutated copy may still open, so one refusal over both files is enough.
        QVERIFY(refused > 0);
    }
};

BRIMLET_TEST_MAIN(TestToneEditorBrokenFiles)
#include "tst_toneeditorbrokenfiles.moc"
