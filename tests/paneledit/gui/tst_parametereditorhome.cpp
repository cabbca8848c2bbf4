/*
 * Checks the editor's home screen without a keyboard: which tab numbers its buttons ask for
 * through a signal, and which zone rows and fixed texts it has once initialize has run. Each test
 * builds its own home widget on the stack, so no state passes between them.
 */
#include "ParameterEditorHomeWidget.h"
#include "ParameterEditorHomeZoneWidget.h"
#include "ui_ParameterEditorHomeWidget.h"
#include "ui_ParameterEditorHomeZoneWidget.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

using nuv::rula::gui::ParameterEditorHomeWidget;
using nuv::rula::gui::ParameterEditorHomeZoneWidget;

class TestParameterEditorHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with buttonsAskForTabs by the _data suffix and runs that test once per
    // row. An empty list means the click must emit nothing.
    void buttonsAskForTabs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<uint>>("tabs");
        QTest::newRow("mixer") << "mixerButton" << QList<uint> {5};
        QTest::newRow("setting") << "settingButton" << QList<uint> {6};
        QTest::newRow("zone edit") << "zoneEditButton" << QList<uint> {};
        QTest::newRow("system effect") << "systemEffectButton" << QList<uint> {};
        QTest::newRow("master effect") << "masterEffectButton" << QList<uint> {};
    }
    void buttonsAskForTabs()
    {
        QFETCH(QString, button);
        QFETCH(QList<uint>, tabs);
        ParameterEditorHomeWidget home;
        QSignalSpy spy(&home, &ParameterEditorHomeWidget::emitEditorTab);
        auto *pushButton = home.findChild<QPushButton *>(button);
        // Stops the test here when no button has that name, before the pointer is used.
        QVERIFY(pushButton);
        pushButton->click();
        QList<uint> emitted;
        // Each spy entry holds the arguments of one emission, so the mixer row has to give exactly
        // {5}; a second emission would fail too.
        for (const QList<QVariant> &arguments : spy)
            emitted.append(arguments.at(0).toUInt());
        QCOMPARE(emitted, tabs);
    }

    void initializeAddsFourZoneRows()
    {
        ParameterEditorHomeWidget home;
        QCOMPARE(home.objectName(), QStringLiteral("ParameterEditorHomeWidget"));
        // No rows exist before initialize, so the four found afterwards are its work.
        QVERIFY(home.findChildren<ParameterEditorHomeZoneWidget *>().isEmpty());
        home.initialize();
        const auto zones = home.findChildren<ParameterEditorHomeZoneWidget *>();
        QCOMPARE(zones.size(), 4);
        // Checked first because the next line dereferences the layout.
        QVERIFY(home.ui->zoneWidget->layout());
        QCOMPARE(home.ui->zoneWidget->layout()->count(), 4);
        // A default QMargins is zero on all four sides.
        QCOMPARE(home.ui->zoneWidget->contentsMargins(), QMargins());
        for (ParameterEditorHomeZoneWidget *zone : zones) {
            QCOMPARE(zone->parentWidget(), home.ui->zoneWidget);
            // The leading space is part of the expected title.
            QCOMPARE(zone->ui->groupBox->title(), QStringLiteral(" Zone"));
            QCOMPARE(zone->ui->pushButton_5->text(), QStringLiteral("Tone"));
            QCOMPARE(zone->ui->pushButton->text(), QStringLiteral("DSP"));
        }
        QCOMPARE(home.ui->groupBox_6->title(), QStringLiteral("Stage Setting"));
        QCOMPARE(home.ui->zoneWidget->minimumSize(), QSize(500, 200));
    }
};

BRIMLET_TEST_MAIN(TestParameterEditorHome)
#include "tst_parametereditorhome.moc"
