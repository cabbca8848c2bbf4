#include "PortalStandIn.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include "FolderListingDialog.h"
#include <QLineEdit>
#include <QtTest>
#include "TestMain.h"

using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

// Open where the session runs a desktop portal: the desktop's chooser, not Qt's dialog.
class TestToneEditorPortal : public tonebuilder::PageTest
{
    Q_OBJECT

    nuv::test::PortalStandIn m_portal;
    QString m_drumTone;

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything here uses the session bus.
        QVERIFY(m_portal.start());
        QVERIFY(m_session.start());
        clearStore();
        Page page;
        drumPage(page);
        m_drumTone = convert(page, QStringLiteral("Portal"));
        tonebuilder::closeBoxes(&page);
        QVERIFY(QFileInfo::exists(m_drumTone));
    }

    void cleanupTestCase()
    {
        m_session.stop();
        m_portal.stop();
    }

    // The page stays blocked under the desktop's chooser, as under Qt's dialog, asked on
    // the data folder; a cancel leaves the tone shown as it was, a file chosen is opened.
    void openThroughThePortal_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("cancelled") << false;
        QTest::newRow("file chosen") << true;
    }

    void openThroughThePortal()
    {
        QFETCH(bool, chosen);
        clearStore();
        Page page;
        page.show();
        page.onAppInitializeFinished();
        // Melody, unlike the file on offer, so the type alone shows the outcome: still Melody
        // after a cancel, Drum after a choice.
        melodyPage(page);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("Shown"));
        const int requests = m_portal.calls.size();

        page.form()->loadToneFileButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_portal.calls.size(), requests + 1, 30000);
        // The portal takes the folder as a byte array ending in a null byte, hence the one
        // appended to the encoded path.
        QCOMPARE(
                m_portal.calls.last().options.value(QStringLiteral("current_folder")).toByteArray(),
                QFile::encodeName(m_session.data.path()) + '\0');
        QVERIFY(QApplication::activeModalWidget());
        QVERIFY(!page.findChild<nuv::lodge::gui::FolderListingDialog *>());
        // In the portal's protocol response 0 means a choice was made and 1 a cancel, which here
        // carries no file.
        QVERIFY(m_portal.respond(chosen ? 0 : 1,
                                 chosen ? QStringList {QUrl::fromLocalFile(m_drumTone).toString()}
                                        : QStringList()));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        QCOMPARE(tonebuilder::boxTexts(&page), QStringList());
        QCOMPARE(page.form()->waveLayout->getTimbreType(),
                 chosen ? WaveLayout::Drum : WaveLayout::Melody);
        QCOMPARE(areas(page).size(), 2);
        QCOMPARE(page.form()->toneFileNameLineEdit->text(),
                 chosen ? QStringLiteral("Portal") : QStringLiteral("Shown"));
    }
};

BRIMLET_TEST_MAIN(TestToneEditorPortal)
#include "tst_toneeditorportal.moc"
