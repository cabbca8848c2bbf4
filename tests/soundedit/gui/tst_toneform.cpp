/*
 * Checks the form class of the tone editor page by setting it up on a plain QWidget subclass and
 * looking at the result: object names and classes, property values, item texts, stacking, style
 * sheets, pictures, connections by name and right-button scrolling. setupUi() runs on the shared
 * page once, in initTestCase. QtTest runs the tests in the order of declaration, and this matters:
 * those reading initial values come before slotsConnectByName, which changes some of them. A test
 * that alters the form earlier has to put it back, as pageFrame does with the melody and drum
 * buttons.
 */
#include "ui_ToneEditorWidgetForPublish.h"

#include "SyntheticInput.h"

#include <QHash>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QtTest>

namespace {

// A page with a few of the window's slots, to see when the connection by name reaches
// them.
class Page : public QWidget
{
    Q_OBJECT
public:
    int calls = 0;
public Q_SLOTS:
    // QMetaObject::connectSlotsByName() looks for slots named on_, the object name, an underscore
    // and the signal name, with matching arguments; a renamed control or an altered signature
    // leaves the slot unconnected.
    void on_melodyPanPositionComboBox_currentIndexChanged(int) { ++calls; }
    void on_waveVolumeSpinBox_valueChanged(int) { ++calls; }
    void on_lfoPitchFormComboBox_currentIndexChanged(int) { ++calls; }
    void on_stereoRadioButton_clicked() { ++calls; }
};

QStringList itemTexts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Lists the direct child widgets only; layouts and grandchildren are left out. The order is that
// of QObject::children(), which follows creation until a widget is raised or lowered, and so gives
// the stacking with the lowest first.
QStringList childNames(const QObject *parent)
{
    QStringList out;
    for (const QObject *child : parent->children())
        if (child->isWidgetType())
            out << child->objectName();
    return out;
}

} // namespace

class TestToneForm : public QObject
{
    Q_OBJECT

    Page page;
    Ui_ToneEditorWidgetForPublish ui;

    template<typename T>
    T *find(const char *name)
    {
        T *object = page.findChild<T *>(QString::fromLatin1(name));
        if (!object)
            qWarning("no object %s", name);
        return object;
    }

    // Sends a right-button drag from (50, 300) in viewport coordinates, dy pixels down or, if
    // negative, up; -80 ends at y = 220. The cursor is moved along with the events, so code that
    // reads QCursor::pos() and code that reads the event see the same path.
    void rightDrag(QAbstractScrollArea *area, int dy)
    {
        QWidget *vp = area->viewport();
        const QPoint at = vp->mapToGlobal(QPoint(50, 300));
        QCursor::setPos(at);
        SyntheticInput::press(vp, QPointF(50, 300), Qt::RightButton);
        QCursor::setPos(at + QPoint(0, dy));
        SyntheticInput::move(vp, QPointF(50, 300 + dy), Qt::RightButton);
        SyntheticInput::release(vp, QPointF(50, 300 + dy), Qt::RightButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui.setupUi(&page);
    }

    void pageFrame()
    {
        QCOMPARE(page.objectName(), QString("ToneEditorWidgetForPublish"));
        QCOMPARE(page.size(), QSize(1520, 4670));
        // setupUi() sets values, such as the wave volume of 128, that emit change signals; a count
        // of 0 means that the connections by name are made after those.
        QCOMPARE(page.calls, 0);

        QWidget named;
        named.setObjectName("toneEditor");
        Ui_ToneEditorWidgetForPublish second;
        second.setupUi(&named);
        QCOMPARE(named.objectName(), QString("toneEditor"));

        QCOMPARE(ui.tabWidget->count(), 4);
        const QStringList titles {"Wave", " Tone ", " DSP ", " LFO "};
        const QList<QWidget *> pages {ui.tabWave, ui.tabTone, ui.tabDSP, ui.tabLFO};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(ui.tabWidget->tabText(i), titles.at(i));
            QCOMPARE(ui.tabWidget->widget(i), pages.at(i));
        }
        QCOMPARE(ui.tabWidget->currentIndex(), 0);
        QCOMPARE(ui.tabWidget->property("ID").toString(), QString("ToneEdit"));
        QCOMPARE(ui.freeSpaceLabel->text(), QString("268,435,456 Byte"));
        QCOMPARE(ui.dataSizeLabel->text(), QString("0 Byte"));
        QCOMPARE(ui.toneFileNameLineEdit->text(), QString("NEW_TONE"));
        QVERIFY(ui.melodyRadioButton->isChecked());
        // Checking one button of the pair must uncheck the other; the melody button is then
        // checked again because later tests use the same page.
        ui.drumRadioButton->setChecked(true);
        QVERIFY(!ui.melodyRadioButton->isChecked());
        ui.melodyRadioButton->setChecked(true);

        // The spacers are record members without object names.
        for (QSpacerItem *spacer : {ui.horizontalSpacer, ui.horizontalSpacer_2, ui.horizontalSpacer_3})
            QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(ui.verticalSpacer->sizeHint(), QSize(20, 337));
        QCOMPARE(ui.verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }

    // Counts the named objects below the page by their exact meta-object class name, so a promoted
    // widget is counted under its own class and not its base. Layouts are counted as well as
    // widgets; spacers are not QObjects and do not appear.
    void objectsByClass()
    {
        QHash<QString, int> counts;
        QSet<QString> names;
        for (QObject *object : page.findChildren<QObject *>()) {
            const QString name = object->objectName();
            // The tab bar's scroll buttons are Qt's own.
            if (name.isEmpty() || name.startsWith("qt_") || qobject_cast<QTabBar *>(object->parent()))
                continue;
            // Names must be unique, since facts() finds its objects by name alone and findChild()
            // would return just one of two.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            ++counts[QString::fromLatin1(object->metaObject()->className())];
        }
        const QHash<QString, int> expected {
            {"QLabel", 76}, {"QSpinBox", 60}, {"QDial", 42}, {"QComboBox", 26},
            {"QGroupBox", 18}, {"QWidget", 16}, {"QGridLayout", 11}, {"QPushButton", 10},
            {"QRadioButton", 5}, {"GraphicalEnvelopeAdjuster", 3}, {"QFrame", 3},
            {"nuv::velk::gui::GrabbableScrollArea", 2}, {"QScrollArea", 2}, {"QSlider", 1},
            {"nuv::lodge::gui::DetachableTabWidget", 1}, {"WaveLayout", 1}, {"QLineEdit", 1},
            {"QFormLayout", 1}};
        // value() returns 0 for a class that is not in the table, so an unexpected class fails
        // here. An expected class that is absent has no entry in counts and shows only in the size
        // comparison after the loop.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(expected.value(it.key()) == it.value(),
                     qPrintable(QString("%1: %2").arg(it.key()).arg(it.value())));
        QCOMPARE(counts.size(), expected.size());
    }

    // One row per object and property. Rows are named after both, such as
    // waveFineTuneSpinBox.minimum, so a single fact can be run or found by name.
    void facts_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        auto row = [](const char *object, const char *property, const QVariant &value) {
            QTest::addRow("%s.%s", object, property) << object << property << value;
        };
        row("outputEditedToneFileButton", "enabled", false);
        row("toneFileNameLineEdit", "maxLength", 12);
        row("toneTimbreSelectWidget", "geometry", QRect(0, 0, 271, 141));
        row("timberSelectOKPushButton", "geometry", QRect(180, 100, 75, 23));
        row("releaseWavePushButton", "enabled", false);
        // 16777215 is Qt's QWIDGETSIZE_MAX, meaning no limit: the button is held to a width of 156
        // but free in height.
        row("releaseWavePushButton", "maximumSize", QSize(156, 16777215));
        row("outputEditTargetToneFileButton", "enabled", true);
        row("stereoRadioButton", "checked", true);
        row("monauralRadioButton", "checked", false);
        row("stereoRadioButton", "geometry", QRect(20, 30, 86, 21));
        // Minimum and maximum width are both 231, which fixes the width and leaves the height
        // open.
        row("melodyWaveGroup", "minimumSize", QSize(231, 0));
        row("melodyWaveGroup", "maximumSize", QSize(231, 16777215));
        row("widget_3", "geometry", QRect(0, -10, 911, 4071));
        row("widget", "minimumSize", QSize(923, 2460));
        row("waveFineTuneSpinBox", "minimum", -99);
        row("waveFineTuneSpinBox", "maximum", 99);
        row("waveFineTuneSpinBox", "suffix", " cent");
        row("waveFineTuneDial", "minimum", -100);
        row("waveFineTuneDial", "maximum", 100);
        row("waveFineTuneDial", "notchTarget", 190.0);
        row("waveVolumeSpinBox", "value", 128);
        row("waveVolumeVerticalSlider", "value", 128);
        // Enum values are given as int here; facts() converts the property when its type differs.
        row("waveVolumeVerticalSlider", "orientation", int(Qt::Vertical));
        row("waveLayout", "minimumSize", QSize(514, 557));
        row("waveLayout", "maximumSize", QSize(514, 557));
        row("waveLayout", "sceneRect", QRectF(0, 0, 512, 556));
        row("waveLayout", "frameShape", int(QFrame::Box));
        row("keyScalePlusPushButton", "maximumSize", QSize(31, 31));
        row("widget_2", "minimumSize", QSize(1021, 671));
        row("melodyOctaveShiftSpinBox", "minimum", -2);
        row("melodyOctaveShiftDial", "notchTarget", 8.0);
        row("melodyCutoffDial", "notchTarget", 120.0);
        row("melodyReverbSendDial", "notchTarget", 127.0);
        row("melodyAmpVolumeSpinBox", "maximum", 127);
        row("melodyFilterVelocitySenceSpinBox", "minimum", -64);
        row("melodyAmpEnvReleaseTimeSpinBox", "geometry", QRect(250, 80, 51, 22));
        row("melodyPitchEnvReleaseLevelSpinBox", "geometry", QRect(190, 50, 51, 22));
        row("melodyPitchGraphicalEnvelopeAdjuster", "geometry", QRect(450, 20, 50, 50));
        row("melodyAmpGraphicalEnvelopeAdjuster", "geometry", QRect(460, 20, 50, 50));
        row("label_35", "wordWrap", true);
        row("ampGroupBox", "geometry", QRect(0, 500, 1001, 171));
        row("groupBox_9", "geometry", QRect(770, 0, 231, 131));
        row("dspAlgorithmComboBox", "maximumSize", QSize(131, 31));
        row("dspParameterGroupBox", "minimumSize", QSize(621, 431));
        row("dspParameter1Label", "text", "1");
        row("dspParameter16Label", "text", "16");
        row("dspParameter6Dial", "geometry", QRect(170, 140, 50, 64));
        row("dspParameter6ComboBox", "geometry", QRect(170, 150, 131, 22));
        row("dspParameter16SpinBox", "geometry", QRect(470, 400, 51, 22));
        row("dspParameter16Label", "geometry", QRect(470, 330, 131, 16));
        row("dspParameter16ComboBox", "currentIndex", -1);
        // Qt reads a single & in a title as a shortcut marker; the doubled one displays as one &.
        row("groupBox_3", "title", "Filter && Amp");
        row("groupBox_3", "minimumSize", QSize(341, 421));
        row("groupBox_5", "geometry", QRect(180, 150, 151, 261));
        row("lfoAmpModDepthDial", "geometry", QRect(80, 170, 50, 64));
        row("lfoAmpModDepthSpinBox", "geometry", QRect(80, 230, 51, 22));
        row("lfoPitchRateSpinBox", "minimum", -64);
        row("label_24", "geometry", QRect(80, 250, 81, 31));
        row("label_24", "wordWrap", true);
        row("label_8", "wordWrap", false);
    }
    void facts()
    {
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QObject *o = page.findChild<QObject *>(object);
        QVERIFY2(o, qPrintable(object));
        // A property name the object does not know gives an invalid QVariant, which fails the
        // comparison instead of passing unnoticed.
        QVariant actual = o->property(qPrintable(property));
        // Converting to the expected type lets an enum or another number type match the plain
        // value in the row; matching types are compared as they are.
        if (actual.type() != value.type() && actual.canConvert(value.type()))
            actual.convert(value.type());
        QCOMPARE(actual, value);
    }

    void comboItemsAndOrder()
    {
        const QStringList waves {"Sine", "Triangle", "Saw Up", "Saw Down", "Puls 1:3", "Puls 2:2", "Puls 3:1"};
        QCOMPARE(itemTexts(ui.lfoPitchFormComboBox), waves);
        QCOMPARE(itemTexts(ui.lfoFilterAmpFormComboBox), waves);
        QCOMPARE(ui.waveOriginalKeyOctaveComboBox->itemText(10), QString("9"));
        QCOMPARE(ui.waveOriginalKeyNameComboBox->count(), 12);
        QCOMPARE(itemTexts(ui.melodyStretchTuneComboBox).last(), QString("E. Piano 2"));
        for (QComboBox *box : {ui.melodyPanPositionComboBox, ui.melodyDynamicPanningComboBox,
                               ui.melodyPortamentoModeComboBox, ui.melodyPitchBendModeComboBox,
                               ui.melodyStretchTuneComboBox, ui.lfoPitchFormComboBox})
            QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(ui.melodyPanPositionComboBox->currentText(), QString("Pre DSP"));

        // Stacking of the wave page's right-hand controls, lowest first.
        QCOMPARE(childNames(ui.waveWidget),
                 (QStringList {"wavesNotAssignableLabel", "widget_3", "outputEditTargetToneFileButton",
                               "releaseWavePushButton", "formatGroup", "loadPresetPushButton",
                               "melodyWaveGroup"}));
        // Creation order inside the DSP group: slot 1 apart, dials last.
        const QStringList dsp = childNames(ui.dspParameterGroupBox);
        QCOMPARE(dsp.mid(0, 6), (QStringList {"dspParameter1Label", "dspParameter1ComboBox",
                                              "dspParameter1SpinBox", "dspParameter2ComboBox",
                                              "dspParameter2SpinBox", "dspParameter2Label"}));
        // Sixteen slots of label, combo box and spin box make 16 × 3 = 48 widgets at 0 to 47, so
        // the first dial is at 48.
        QCOMPARE(dsp.at(48), QString("dspParameter1Dial"));
        QCOMPARE(childNames(ui.groupBox_3).last(), QString("lfoFilterAmpRateDial"));

        QCOMPARE(ui.formLayout->rowCount(), 3);
        QCOMPARE(ui.formLayout->itemAt(2, QFormLayout::SpanningRole)->widget(), ui.waveLayout);
        QCOMPARE(ui.formLayout->itemAt(1, QFormLayout::FieldRole)->widget(), ui.keyScalePlusPushButton);
    }

    void stylesAndPictures()
    {
        QVERIFY(ui.waveFineTuneSpinBox->styleSheet().contains("url(:/images/HVK_arrow_up.png)"));
        QVERIFY(ui.dspAlgorithmComboBox->styleSheet().contains("QAbstractItemView"));
        QVERIFY(ui.melodyWaveGroup->styleSheet().startsWith("QGroupBox"));
        // styleSheet() returns only the widget's own sheet, not what it inherits, so empty means
        // that none was set on this widget.
        QVERIFY(ui.waveParameterGroup->styleSheet().isEmpty());
        QVERIFY(ui.groupBox_21->styleSheet().isEmpty());
        QVERIFY(ui.melodyListenButton->styleSheet().startsWith("QPushButton"));
        QVERIFY(ui.createNewToneButton->styleSheet().isEmpty());
        QVERIFY(ui.scrollAreaWidgetContents_3->styleSheet().startsWith("#scrollAreaWidgetContents_3"));
        QVERIFY(ui.waveLayout->styleSheet().startsWith("#waveLayout"));
        QVERIFY(!ui.tabWidget->styleSheet().contains("image"));
        for (QPushButton *b : {ui.createNewToneButton, ui.loadToneFileButton, ui.outputEditedToneFileButton})
            QVERIFY(!b->icon().isNull());
        // A missing resource gives a null pixmap of size 0 by 0, so the size check also proves
        // that the picture can be loaded.
        for (const char *name : {"new", "package_open", "save"})
            QCOMPARE(QPixmap(QString(":/images/%1.png").arg(name)).size(), QSize(24, 24));
        for (const char *name : {"HVK_arrow_up", "HVK_arrow_down"})
            QCOMPARE(QPixmap(QString(":/images/%1.png").arg(name)).size(), QSize(5, 3));
    }

    void slotsConnectByName()
    {
        QCOMPARE(page.calls, 0);
        // Spin and combo boxes signal only a real change, so the new values differ from the
        // present ones: 128 to 100, 0 to 1 and 0 to 4. click() emits clicked() even though the
        // stereo button is already checked.
        ui.waveVolumeSpinBox->setValue(100);
        ui.melodyPanPositionComboBox->setCurrentIndex(1);
        ui.lfoPitchFormComboBox->setCurrentIndex(4);
        ui.stereoRadioButton->click();
        // One call per control: fewer means a slot was not connected, more means one was connected
        // twice.
        QCOMPARE(page.calls, 4);
    }

    // Tabs 0 and 3 follow the drag and 1 and 2 do not, which fits the two GrabbableScrollArea and
    // two QScrollArea objects counted in objectsByClass.
    void rightDragScrollsWaveAndLfoPagesOnly_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("wave") << 0 << true;
        QTest::newRow("tone") << 1 << false;
        QTest::newRow("dsp") << 2 << false;
        QTest::newRow("lfo") << 3 << true;
    }
    void rightDragScrollsWaveAndLfoPagesOnly()
    {
        QFETCH(int, tab);
        QFETCH(bool, scrolls);
        page.resize(900, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ui.tabWidget->setCurrentIndex(tab);
        QAbstractScrollArea *area = QList<QAbstractScrollArea *> {
            ui.scrollArea, ui.scrollArea_2, ui.scrollArea_3, ui.scrollArea_4}.at(tab);
        // The scroll range may settle only once events have been handled, hence the retry. More
        // than 100 leaves room for the 80 pixels of the drag without hitting the end.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 100);
        area->verticalScrollBar()->setValue(0);
        // Dragging up by 80 moves the contents up, so the bar goes from 0 to 80 where the drag
        // takes effect and stays at 0 elsewhere.
        rightDrag(area, -80);
        QCOMPARE(area->verticalScrollBar()->value(), scrolls ? 80 : 0);
    }
};

QTEST_MAIN(TestToneForm)
#include "tst_toneform.moc"
