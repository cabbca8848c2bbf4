/*
 * Builds the tone editor form once into a shared page and compares what came out with written-down
 * values: object names and counts, geometry, ranges, item lists, stacking order, styles and
 * behaviour. The data-driven tests look up a widget by its object name and read its properties,
 * while the others go through the form's own member pointers. The page is never rebuilt, so the
 * tests depend on running in the order they are declared: those that read start values come first,
 * then the one that fills the envelope adjusters, then those that change values, resize the page
 * and show it. Small helpers turn item lists, child lists and the style sheet into plain strings
 * and lists that can be compared whole.
 */
#include "ui_ToneEditorWidgetForPublish.h"

#include "SyntheticInput.h"
#include "ToneFormCorners.h"

#include <QHash>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QtTest>
#include "TestMain.h"

namespace {

// A page with a few of the window's slots, to see when the connection by name reaches
// them.
class Page : public QWidget
{
    Q_OBJECT
public:
    // One counter for all the slots: a test sees how many calls arrived in total, not which slot
    // received them.
    int calls = 0;
public Q_SLOTS:
    // The connection by name splits a slot name into on_, the object name and the signal, and the
    // argument list must match too. Renaming a control in the form, or changing the int here,
    // would leave the slot unconnected and the count in slotsConnectByName short.
    void on_melodyPanPositionComboBox_currentIndexChanged(int) { ++calls; }
    void on_waveVolumeSpinBox_valueChanged(int) { ++calls; }
    void on_lfoPitchFormComboBox_currentIndexChanged(int) { ++calls; }
    // Reacts to clicked(), which a click emits but setChecked() does not, so tests may switch
    // radio buttons with setChecked() without raising the count.
    void on_stereoRadioButton_clicked() { ++calls; }
    void on_instCutoffSpinBox_valueChanged(int) { ++calls; }
    void on_layer3SelectRadioButton_clicked() { ++calls; }
    void on_hexModeComboBox_currentIndexChanged(int) { ++calls; }
};

// Item texts in index order, so one comparison covers the number, wording and order of the items.
// A box without items gives an empty list.
QStringList itemTexts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The form's control styles live in one sheet the tab widget carries (set on the editing
// part when it is first shown), each rule scoped to the controls it styles by their
// object names. The rules naming `name` first (and with an empty name, the rules naming
// no control), as "selector{body}" in sheet order.
QString styleOf(const QString &sheet, const QString &name)
{
    // The parsed rules are kept between calls because regionStartValuesAndStyles asks once for
    // each widget with the same sheet. A different sheet text clears the table and fills it again.
    // An empty sheet on the first call equals the empty start value, so nothing is parsed and each
    // lookup gives an empty string.
    static QHash<QString, QString> byName;
    static QString parsed;
    if (parsed != sheet) {
        byName.clear();
        // Takes the text before a brace as the selector list and the text up to the closing brace
        // as the body. Bodies with braces inside them would not be matched as one rule.
        static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
        // An optional type name, then the object name after the hash. "QGroupBox#melodyWaveGroup"
        // and "#waveLayout" both match and give the bare name, a state or sub-control after a
        // colon is left off, and plain "QSpinBox" does not match.
        static const QRegularExpression scope(QStringLiteral("^\\w*#(\\w+)"));
        for (auto it = rule.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A rule with several selectors is filed once for each of them with its own copy of
            // the body: "A, B{x}" becomes "A{x}" and "B{x}".
            for (const QString &selector : m.captured(1).split(QLatin1Char(','))) {
                // The part before the first space decides where the rule is filed. So
                // "#dspAlgorithmComboBox QAbstractItemView" counts as a style of the combo box,
                // although it styles the list inside it.
                const QString first = selector.trimmed().section(QLatin1Char(' '), 0, 0);
                const QRegularExpressionMatch named = scope.match(first);
                // Appending keeps the rules of one control in sheet order, which the startsWith()
                // checks rely on. Selectors without an object name collect under the empty key.
                byName[named.hasMatch() ? named.captured(1) : QString()] +=
                        selector.trimmed() + QLatin1Char('{') + m.captured(2) + QLatin1Char('}');
            }
        }
        parsed = sheet;
    }
    // value() gives an empty string for a name without rules and adds no entry, so callers can
    // test isEmpty() for "not styled".
    return byName.value(name);
}

// Names of the direct child widgets in the order of children(), which for widgets is also the
// stacking order, lowest first. Layouts are children too but are left out, and a widget without a
// name appears as an empty string.
QStringList childNames(const QObject *parent)
{
    QStringList out;
    for (const QObject *child : parent->children())
        if (child->isWidgetType())
            out << child->objectName();
    return out;
}

// The named widgets of a region of the form, its roots included.
QList<QWidget *> regionWidgets(const QWidget *page, const QStringList &roots)
{
    QList<QWidget *> out;
    for (const QString &root : roots) {
        QWidget *top = page->findChild<QWidget *>(root);
        // A missing root gives a warning and the search goes on, so the caller fails later on a
        // count that is too small. The warning then tells which root was lost.
        if (!top) {
            qWarning("no region root %s", qPrintable(root));
            continue;
        }
        out << top;
        // The search goes through all levels below the root. Unnamed widgets and those with the
        // qt_ prefix, such as the line edit inside a spin box, are made by Qt and would spoil the
        // counts.
        for (QWidget *w : top->findChildren<QWidget *>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
                out << w;
    }
    return out;
}

// The roots of these three lists are siblings in widget_3, as typeGroupRows checks, so the lists
// can be joined without visiting a widget twice.
const QStringList drumRegion {"instGroupBox", "instGeneralGroupBox"};
const QStringList layerRegion {"layerSelectWidget", "layerGroupBox"};
const QStringList hexRegion {"layerGeneralGroupBox"};

} // namespace

// QtTest calls the private slots in declaration order, takes the rows for a test from the slot of
// the same name with _data added, and uses one object throughout. Whatever a test changes on the
// page is therefore seen by the tests after it, so a new test has to be placed with that in mind.
class TestToneForm : public QObject
{
    Q_OBJECT

    Page page;
    // Holds plain pointers to the widgets. The widgets themselves are children of the page and are
    // deleted with it.
    Ui_ToneEditorWidgetForPublish ui;
    // Lives as long as the test object, so it carries over from one data row of adjusterCorners to
    // the next.
    bool cornersAdded = false;

    template<typename T>
    T *find(const char *name)
    {
        T *object = page.findChild<T *>(QString::fromLatin1(name));
        if (!object)
            qWarning("no object %s", name);
        return object;
    }

    // Has to run before the first fact() of a data function. The column names and types must agree
    // with the QFETCH lines in checkFact().
    static void factColumns()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
    }
    // Tags the row as "object.property", so a failure names the widget and the property at once.
    // The value keeps the type it is written with: a string literal becomes a QString and 8.0 a
    // double, and checkFact() compares in that type.
    static void fact(const char *object, const char *property, const QVariant &value)
    {
        QTest::addRow("%s.%s", object, property) << object << property << value;
    }
    void checkFact()
    {
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        // Searches below the page at any depth. This is unambiguous because objectsByClass makes
        // sure that no two of the form's objects share a name.
        QObject *o = page.findChild<QObject *>(object);
        QVERIFY2(o, qPrintable(object));
        // A property name that does not exist gives an invalid variant here, which then fails the
        // comparison with the expected value.
        QVariant actual = o->property(qPrintable(property));
        // Converts the actual value to the type of the expected one. Enum properties such as
        // orientation may come back as their enum type while the rows hold an int, and would
        // otherwise not compare as equal. A double read against an int would lose its fraction
        // here, which is why the notch targets are written as 8.0 and not 8.
        if (actual.type() != value.type() && actual.canConvert(value.type()))
            actual.convert(value.type());
        QCOMPARE(actual, value);
    }

    // Presses the right button at (50, 300) in the viewport, moves by dy and releases there. The
    // real cursor is moved along with the event positions, so code that reads either of them sees
    // the same distance. A dy of -80 goes from y 300 up to y 220.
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
    // Runs once before the other tests and builds the page they share.
    void initTestCase()
    {
        // The widgets have to exist before the connection by name, which searches the page's
        // children for the names in the slots. Values set while the form is built reach no slot,
        // as nothing is connected yet; pageFrame checks that the count is still 0.
        ui.setupUi(&page);
        // The form is made without its by-name pass, which the tone builder makes itself.
        QMetaObject::connectSlotsByName(&page);
    }

    void pageFrame()
    {
        // The page had no object name, so setupUi() gave it the form's. The block with the second
        // form below checks the opposite case, where a name set beforehand is kept.
        QCOMPARE(page.objectName(), QString("ToneEditorWidgetForPublish"));
        // The size as built. This holds only until rightDragScrollsWaveAndLfoPagesOnly resizes the
        // page.
        QCOMPARE(page.size(), QSize(1520, 4670));
        QCOMPARE(page.calls, 0);

        // A separate widget with its own form, so the shared page is not touched. Its children go
        // away with it at the end of the test.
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
        // The two buttons exclude each other: checking one must uncheck the other. Melody is
        // checked again afterwards because later tests use the same page.
        ui.drumRadioButton->setChecked(true);
        QVERIFY(!ui.melodyRadioButton->isChecked());
        ui.melodyRadioButton->setChecked(true);

        // The spacers are record members without object names.
        for (QSpacerItem *spacer : {ui.horizontalSpacer, ui.horizontalSpacer_2, ui.horizontalSpacer_3})
            QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(ui.verticalSpacer->sizeHint(), QSize(20, 337));
        QCOMPARE(ui.verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }

    void objectsByClass()
    {
        QHash<QString, int> counts;
        QSet<QString> names;
        // The page itself is not among its children and is not counted. Layouts are, because they
        // are objects as well.
        for (QObject *object : page.findChildren<QObject *>()) {
            const QString name = object->objectName();
            // The tab bar's scroll buttons are Qt's own.
            if (name.isEmpty() || name.startsWith("qt_") || qobject_cast<QTabBar *>(object->parent()))
                continue;
            // Unique names are what findChild() relies on in the other tests; with a duplicate, a
            // row could check the wrong widget.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            // Counts by the exact class name, so a derived class is counted under its own name and
            // not under that of its base.
            ++counts[QString::fromLatin1(object->metaObject()->className())];
        }
        const QHash<QString, int> expected {
            {"QLabel", 195}, {"QSpinBox", 151}, {"QDial", 88}, {"QComboBox", 64},
            {"QGroupBox", 48}, {"QWidget", 17}, {"QGridLayout", 11}, {"QPushButton", 12},
            {"QRadioButton", 11}, {"GraphicalEnvelopeAdjuster", 9}, {"QFrame", 3},
            {"nuv::velk::gui::GrabbableScrollArea", 2}, {"QScrollArea", 2}, {"QSlider", 2},
            {"nuv::lodge::gui::DetachableTabWidget", 1}, {"WaveLayout", 1}, {"QLineEdit", 1},
            {"QFormLayout", 1}};
        // Reports the class and its count when a number is off. A class missing from the expected
        // table gives 0 there and fails as well.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(expected.value(it.key()) == it.value(),
                     qPrintable(QString("%1: %2").arg(it.key()).arg(it.value())));
        // The loop above walks the classes that were found and would miss an expected class that
        // did not occur. Equal sizes close that gap.
        QCOMPARE(counts.size(), expected.size());
        // With the four spacers, which are no objects.
        QCOMPARE(names.size() + 4, 623);
    }

    void facts_data()
    {
        factColumns();
        // A short name for the row helper. A plain function pointer is enough because fact() is
        // static.
        const auto row = &fact;
        row("outputEditedToneFileButton", "enabled", false);
        row("toneTimbreSelectWidget", "geometry", QRect(0, 0, 271, 141));
        row("timberSelectOKPushButton", "geometry", QRect(180, 100, 75, 23));
        row("releaseWavePushButton", "enabled", false);
        row("releaseWavePushButton", "maximumSize", QSize(156, 16777215));
        row("outputEditTargetToneFileButton", "enabled", true);
        row("stereoRadioButton", "checked", true);
        row("monauralRadioButton", "checked", false);
        row("stereoRadioButton", "geometry", QRect(20, 30, 86, 21));
        row("melodyWaveGroup", "minimumSize", QSize(231, 0));
        row("melodyWaveGroup", "maximumSize", QSize(231, 16777215));
        row("widget_3", "geometry", QRect(0, -10, 911, 4071));
        row("widget", "minimumSize", QSize(923, 2460));
        row("waveFineTuneSpinBox", "minimum", -99);
        row("waveFineTuneSpinBox", "maximum", 99);
        row("waveFineTuneSpinBox", "suffix", " cent");
        row("waveFineTuneDial", "minimum", -100);
        // The dial goes one step further than its spin box at both ends, -100 to 100 against -99
        // to 99. The same pair on the layer is the one exception to the equal ranges in
        // regionStartValuesAndStyles.
        row("waveFineTuneDial", "maximum", 100);
        row("waveFineTuneDial", "notchTarget", 190.0);
        row("waveVolumeSpinBox", "value", 128);
        row("waveVolumeVerticalSlider", "value", 128);
        // Enum values are cast to int so that the row holds a plain number, to which checkFact()
        // converts the property.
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
        // The melody adjusters keep their built size of 50 by 50, as adjusterCorners adds corners
        // to the drum and layer ones only. So the whole geometry can be checked here, not just the
        // position.
        row("melodyPitchGraphicalEnvelopeAdjuster", "geometry", QRect(450, 20, 50, 50));
        row("melodyAmpGraphicalEnvelopeAdjuster", "geometry", QRect(460, 20, 50, 50));
        row("label_35", "wordWrap", true);
        row("ampGroupBox", "geometry", QRect(0, 500, 1001, 171));
        row("groupBox_9", "geometry", QRect(770, 0, 231, 131));
        row("dspAlgorithmComboBox", "maximumSize", QSize(131, 31));
        row("dspParameterGroupBox", "minimumSize", QSize(621, 431));
        row("dspParameter1Label", "text", "1");
        row("dspParameter16Label", "text", "16");
        // The editors of one slot share the same spot: this dial covers y 140 to 203, and the
        // combo box in the next row covers y 150 to 171 from the same x. Moving one without the
        // other would pull the slot apart.
        row("dspParameter6Dial", "geometry", QRect(170, 140, 50, 64));
        row("dspParameter6ComboBox", "geometry", QRect(170, 150, 131, 22));
        row("dspParameter16SpinBox", "geometry", QRect(470, 400, 51, 22));
        row("dspParameter16Label", "geometry", QRect(470, 330, 131, 16));
        // -1 means that no item is current, which is what a combo box without items reports. The
        // boxes in the drum and layer regions start at 0 instead.
        row("dspParameter16ComboBox", "currentIndex", -1);
        // In a group box title a single ampersand marks a shortcut key, so a visible one is
        // written twice. The property gives back the text as stored, with both.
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
    void facts() { checkFact(); }

    void comboItemsAndOrder()
    {
        const QStringList waves {"Sine", "Triangle", "Saw Up", "Saw Down", "Puls 1:3", "Puls 2:2", "Puls 3:1"};
        QCOMPARE(itemTexts(ui.lfoPitchFormComboBox), waves);
        QCOMPARE(itemTexts(ui.lfoFilterAmpFormComboBox), waves);
        // The text is one less than the index, as in a list that starts at octave -1: index 0 is
        // "-1" and index 10 is "9".
        QCOMPARE(ui.waveOriginalKeyOctaveComboBox->itemText(10), QString("9"));
        QCOMPARE(ui.waveOriginalKeyNameComboBox->count(), 12);
        QCOMPARE(itemTexts(ui.melodyStretchTuneComboBox).last(), QString("E. Piano 2"));
        // Start values again: slotsConnectByName later sets two of these boxes, the pan position
        // and the pitch form, to other items.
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
        QCOMPARE(dsp.at(48), QString("dspParameter1Dial"));
        QCOMPARE(childNames(ui.groupBox_3).last(), QString("lfoFilterAmpRateDial"));

        // waveLayout takes the whole width of row 2, while the button sits in the field column of
        // row 1. The rows from 3 on are checked in typeGroupRows.
        QCOMPARE(ui.formLayout->itemAt(2, QFormLayout::SpanningRole)->widget(), ui.waveLayout);
        QCOMPARE(ui.formLayout->itemAt(1, QFormLayout::FieldRole)->widget(), ui.keyScalePlusPushButton);
    }

    void typeGroupRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("minimumHeight");
        QTest::newRow("inst") << 3 << "instGroupBox" << 714;
        QTest::newRow("inst general") << 4 << "instGeneralGroupBox" << 174;
        // An empty widget name marks a row that must exist but hold nothing.
        QTest::newRow("empty") << 5 << QString() << 0;
        QTest::newRow("layer select") << 6 << "layerSelectWidget" << 41;
        // The height has to hold the sections placed inside: the amp section from layerFacts ends
        // at y 1590 + 431 = 2021, within the 2033 given here. Making a section taller or moving it
        // down means raising this minimum too.
        QTest::newRow("layer") << 7 << "layerGroupBox" << 2033;
        QTest::newRow("layer general") << 8 << "layerGeneralGroupBox" << 439;
    }
    void typeGroupRows()
    {
        QFETCH(int, row);
        QFETCH(QString, widget);
        QFETCH(int, minimumHeight);
        // Rows 0 to 8. A row put in or taken out would shift the rows listed in the data.
        QCOMPARE(ui.formLayout->rowCount(), 9);
        QLayoutItem *spanning = ui.formLayout->itemAt(row, QFormLayout::SpanningRole);
        if (widget.isEmpty()) {
            // itemAt() returns null for a cell without an item. All three roles are asked, since a
            // row can hold one spanning item or a label and a field.
            QVERIFY(!spanning);
            QVERIFY(!ui.formLayout->itemAt(row, QFormLayout::LabelRole));
            QVERIFY(!ui.formLayout->itemAt(row, QFormLayout::FieldRole));
            return;
        }
        QVERIFY(spanning && spanning->widget());
        QCOMPARE(spanning->widget()->objectName(), widget);
        QCOMPARE(spanning->widget()->parentWidget(), ui.widget_3);
        // The minimum width is 0, so these groups fix their height only.
        QCOMPARE(spanning->widget()->minimumSize(), QSize(0, minimumHeight));
    }

    void regionObjectsByClass_data()
    {
        // The roots are handed to regionWidgets(), which includes them in its result, so the
        // counts do too: the single QWidget of the layers row is layerSelectWidget itself.
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("wrapped");
        QTest::newRow("drum") << drumRegion
                              << "QLabel 33 QSpinBox 25 QDial 13 QGroupBox 12 QComboBox 5 "
                                 "GraphicalEnvelopeAdjuster 3 QPushButton 1"
                              << 9;
        QTest::newRow("layers") << layerRegion
                                << "QLabel 67 QSpinBox 60 QDial 27 QComboBox 21 QGroupBox 13 "
                                   "QRadioButton 6 GraphicalEnvelopeAdjuster 3 QWidget 1 "
                                   "QPushButton 1 QSlider 1"
                                << 27;
        QTest::newRow("hex general") << hexRegion
                                     << "QLabel 18 QComboBox 12 QSpinBox 6 QDial 6 QGroupBox 5" << 8;
    }
    void regionObjectsByClass()
    {
        QFETCH(QStringList, roots);
        QFETCH(QString, counts);
        QFETCH(int, wrapped);
        QHash<QString, int> expected;
        const QStringList words = counts.split(' ');
        // The words are read in pairs of class name and number; the bound i + 1 keeps an odd last
        // word from being read past the end.
        for (int i = 0; i + 1 < words.size(); i += 2)
            expected.insert(words.at(i), words.at(i + 1).toInt());
        QHash<QString, int> actual;
        int wraps = 0;
        for (QWidget *w : regionWidgets(&page, roots)) {
            ++actual[QString::fromLatin1(w->metaObject()->className())];
            // wordWrap() adds 1 for a label that wraps and 0 for one that does not.
            if (auto *label = qobject_cast<QLabel *>(w))
                wraps += label->wordWrap();
        }
        // Compares the whole tables, so a class that is extra, missing or differently counted
        // fails.
        QCOMPARE(actual, expected);
        QCOMPARE(wraps, wrapped);
    }

    // Labels are aligned left and top, except these.
    void labelAlignment()
    {
        const QSet<QString> plain {"instWaveFileNameLabel", "layerWaveFileNameLabel", "label_88",
                                   "label_116", "label_133", "label_167", "label_168", "label_169",
                                   "label_170", "label_172", "label_173", "label_174"};
        int plainSeen = 0;
        for (QWidget *w : regionWidgets(&page, drumRegion + layerRegion + hexRegion)) {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label)
                continue;
            const bool isPlain = plain.contains(label->objectName());
            plainSeen += isPlain;
            // Left and vertically centred is what a QLabel has when nothing is set, so the labels
            // in the list are those that keep Qt's default.
            const Qt::Alignment want = isPlain ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                               : Qt::Alignment(Qt::AlignLeft | Qt::AlignTop);
            QVERIFY2(label->alignment() == want, qPrintable(label->objectName()));
            // The stored number itself: left is 1 and top is 32, together 33.
            if (!isPlain)
                QCOMPARE(int(label->alignment()), 33);
        }
        // Makes sure that all 12 names in the list were met. Without it, a label that was renamed
        // or removed could stay in the list unnoticed.
        QCOMPARE(plainSeen, plain.size());
    }

    // Right after the form is built: every number at 0 (the wave volume at its 128), every
    // combo box at its first item, layer 1 chosen, the adjusters empty.
    void regionStartValuesAndStyles()
    {
        // Group boxes that must have no rule of their own in the sheet; the other group boxes of
        // the three regions must have one.
        const QSet<QString> unstyledBoxes {"groupBox_22", "groupBox_24", "groupBox_25", "groupBox_16",
                                           "groupBox_19", "groupBox_27", "groupBox_28", "groupBox_29"};
        for (QWidget *w : regionWidgets(&page, drumRegion + layerRegion + hexRegion)) {
            const QString name = w->objectName();
            // Styles belong in the one sheet on the tab widget, so a sheet set on a single control
            // is an error here.
            QVERIFY2(w->styleSheet().isEmpty(), qPrintable(name));
            // The sheet is read from a property of the tab widget, so its rules can be checked
            // before the page has been shown.
            const QString style = styleOf(ui.tabWidget->property("controlStyleSheet").toString(), name);
            // Keeps the bytes alive for the messages below. Taking constData() straight from the
            // temporary would leave n pointing at freed memory.
            const QByteArray latin = name.toLatin1();
            const char *n = latin.constData();
            if (auto *spin = qobject_cast<QSpinBox *>(w)) {
                QVERIFY2(spin->value() == (name == "layerWaveVolumeSpinBox" ? 128 : 0), n);
                QVERIFY2(style.startsWith("QSpinBox") && style.contains("HVK_arrow_up"), n);
                QVERIFY2(spin->prefix().isEmpty(), n);
                // Both sides are true or both are false: the fine tune spin box must have a
                // suffix, and the other spin boxes must have none.
                QVERIFY2(spin->suffix().isEmpty() == (name != "layerWaveFineTuneSpinBox"), n);
            } else if (auto *slider = qobject_cast<QAbstractSlider *>(w)) {
                QVERIFY2(slider->value() == (name == "layerWaveVolumeVerticalSlider" ? 128 : 0), n);
                QVERIFY2(style.isEmpty(), n);
                if (auto *dial = qobject_cast<QDial *>(w)) {
                    QVERIFY2(!dial->wrapping() && dial->notchesVisible(), n);
                    QCOMPARE(dial->size(), QSize(50, 64));
                    // The partner is found by name: "instCutoffDial" loses its last four letters
                    // and becomes "instCutoffSpinBox". A dial in these regions therefore needs a
                    // spin box with the same stem.
                    const auto *twin = page.findChild<QSpinBox *>(name.chopped(4) + "SpinBox");
                    QVERIFY2(twin, n);
                    // The two ranges must agree, except for the fine tune dial, which runs from
                    // -100 to 100 while its spin box stops at 99 on either side.
                    if (name != "layerWaveFineTuneDial")
                        QVERIFY2(twin->minimum() == dial->minimum() && twin->maximum() == dial->maximum(), n);
                }
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                QVERIFY2(combo->currentIndex() == 0, n);
                QVERIFY2(style.startsWith("QComboBox"), n);
            } else if (qobject_cast<QGroupBox *>(w)) {
                // The inequality works as an exclusive or: a box either has its rule or is in the
                // list, and being both or neither fails.
                QVERIFY2(style.startsWith("QGroupBox") != unstyledBoxes.contains(name), n);
            } else if (auto *button = qobject_cast<QPushButton *>(w)) {
                QCOMPARE(button->text(), QString("Listen"));
                QVERIFY2(style.startsWith("QPushButton"), n);
            } else if (auto *adjuster = qobject_cast<GraphicalEnvelopeAdjuster *>(w)) {
                QCOMPARE(adjuster->size(), QSize(50, 50));
                // Holds only until adjusterCorners has run, which fills these adjusters and makes
                // them grow.
                QVERIFY2(adjuster->cornerItems().isEmpty(), n);
            } else {
                // What is left are labels, radio buttons and the plain widget, and the sheet has
                // no rule for them.
                QVERIFY2(style.isEmpty(), n);
            }
            QVERIFY2(w->isEnabled(), n);
        }
        QCOMPARE(ui.instWaveFileNameLabel->text(), QString("Not Selected"));
        QCOMPARE(ui.layerWaveFileNameLabel->text(), QString("Not Selected"));
    }

    void layerSelectorIsExclusive()
    {
        const QList<QRadioButton *> buttons = ui.layerSelectWidget->findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 6);
        // Collects the texts of all the checked buttons, so a list with a single entry shows both
        // that the right one is on and that the others are off.
        auto checked = [&] {
            QStringList out;
            for (QRadioButton *b : buttons)
                if (b->isChecked())
                    out << b->text();
            return out;
        };
        QCOMPARE(checked(), QStringList {"1"});
        ui.layer5SelectRadioButton->setChecked(true);
        QCOMPARE(checked(), QStringList {"5"});
        ui.layer2SelectRadioButton->setChecked(true);
        QCOMPARE(checked(), QStringList {"2"});
        // Back to layer 1, the state in which the form was built.
        ui.layer1SelectRadioButton->setChecked(true);
        QCOMPARE(checked(), QStringList {"1"});
    }

    void regionItems_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QStringList>("items");
        // "Off" comes first, so the index of an item equals its group number: "15" is at index 15
        // of 16 items.
        QStringList groups {"Off"};
        for (int i = 1; i <= 15; ++i)
            groups << QString::number(i);
        const QStringList keyNames {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        // The list starts at -1, so octave n is at index n + 1; "9" is at index 10.
        const QStringList octaves {"-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        QTest::newRow("assign group") << "instAssignGroupComboBox" << groups;
        QTest::newRow("note off") << "instNoteOffModeComboBox" << QStringList {"Off", "On"};
        QTest::newRow("drum pan") << "drumPanPositionComboBox" << QStringList {"Pre DSP", "Post DSP"};
        QTest::newRow("filter type") << "layerFilterTypeComboBox"
                                     << QStringList {"LPF1", "LPF2", "LPF3", "BPF", "HPF"};
        QTest::newRow("start trigger") << "layerStartTriggerComboBox" << QStringList {"Key On", "Key Off"};
        QTest::newRow("import channel") << "layerWaveImportChannelComboBox"
                                        << QStringList {"L(Mono)", "R(Mono)", "L+R(Mono)"};
        // Each of these stems stands for a pair of boxes, one for the key name and one for the
        // octave: "layerKeyRangeLow" gives "layerKeyRangeLowNameComboBox" and
        // "layerKeyRangeLowOctaveComboBox". The 8 stems make 16 rows.
        for (const char *stem : {"layerKeyRangeLow", "layerKeyRangeHigh", "layerPitchKeyFollowBase",
                                 "layerFilterLowKeyFollowBase", "layerFilterHighKeyFollowBase",
                                 "layerAmpLowKeyFollowBase", "layerAmpHighKeyFollowBase",
                                 "layerWaveOriginalKey"}) {
            QTest::addRow("%s name", stem) << QString("%1NameComboBox").arg(stem) << keyNames;
            QTest::addRow("%s octave", stem) << QString("%1OctaveComboBox").arg(stem) << octaves;
        }
        QTest::newRow("hex mode") << "hexModeComboBox" << QStringList {"Normal", "Mono", "Bass Synthesizer"};
        QTest::newRow("key off velocity") << "hexKeyOffVelocityModeComboBox"
                                          << QStringList {"Key Off", "Key On", "Both"};
        QTest::newRow("bend") << "hexPitchBendModeComboBox" << QStringList {"All", "Key"};
        QTest::newRow("stretch") << "hexStretchTuneComboBox"
                                 << QStringList {"Off", "Piano 1", "Piano 2", "Piano 3", "Piano 4",
                                                 "Piano 5", "E. Piano 1", "E. Piano 2"};
        QTest::newRow("portamento") << "hexPortamentoModeComboBox" << QStringList {"Off", "On", "Legato"};
        QTest::newRow("lock 5&6") << "hexPitchLockLayer56ComboBox" << QStringList {"Off", "On"};
    }
    void regionItems()
    {
        QFETCH(QString, combo);
        QFETCH(QStringList, items);
        auto *box = page.findChild<QComboBox *>(combo);
        QVERIFY(box);
        QCOMPARE(itemTexts(box), items);
        // The first item is the current one after the build. The row's list must not be empty, as
        // first() needs an item. slotsConnectByName later moves the hex mode box away from it.
        QCOMPARE(box->currentText(), items.first());
    }

    void drumFacts_data()
    {
        factColumns();
        fact("instGroupBox", "title", "Inst");
        fact("instGeneralGroupBox", "title", "General");
        fact("groupBox_8", "geometry", QRect(20, 30, 171, 131));
        fact("groupBox_6", "geometry", QRect(450, 30, 421, 131));
        fact("instAmpGroupBox", "geometry", QRect(20, 530, 851, 171));
        fact("instCoarseTuneSpinBox", "minimum", -24);
        fact("instCoarseTuneSpinBox", "maximum", 24);
        fact("instCoarseTuneDial", "notchTarget", 8.0);
        // The range is not symmetric: -256 to 255 makes 512 values with 0 among them. The layer's
        // pitch envelope uses the same ends.
        fact("instFineTuneSpinBox", "minimum", -256);
        fact("instFineTuneSpinBox", "maximum", 255);
        fact("instFineTuneDial", "notchTarget", 256.0);
        fact("instCutoffSpinBox", "minimum", -64);
        fact("instCutoffDial", "notchTarget", 120.0);
        fact("instFilterEnvDepthSpinBox", "minimum", 0);
        fact("instAmpPanSpinBox", "minimum", -64);
        fact("instPitchEnvAttackTimeSpinBox", "geometry", QRect(130, 80, 51, 22));
        fact("instFilterEnvDecayLevelSpinBox", "minimum", -64);
        fact("instAmpEnvDecayTimeSpinBox", "geometry", QRect(190, 80, 51, 22));
        fact("label_51", "geometry", QRect(70, 30, 51, 16));
        fact("label_56", "geometry", QRect(70, 30, 41, 16));
        fact("label_83", "text", "Note Off Mode");
        fact("label_37", "geometry", QRect(130, 30, 61, 41));
        // Below the file name, which for a converted wave says what it was made from and
        // how many of its samples were bad.
        fact("instListenButton", "geometry", QRect(20, 80, 131, 23));
        fact("drumPanPositionComboBox", "sizeAdjustPolicy", int(QComboBox::AdjustToContentsOnFirstShow));
        fact("drumPanPositionComboBox", "geometry", QRect(20, 70, 101, 22));
        fact("drumDelaySendDial", "geometry", QRect(140, 40, 50, 64));
        // The position and not the whole geometry, because these adjusters change size once they
        // get corners while their top-left corners stay where they are.
        fact("instPitchGraphicalEnvelopeAdjuster", "pos", QPoint(340, 20));
        fact("instFilterGraphicalEnvelopeAdjuster", "pos", QPoint(470, 20));
        fact("instAmpGraphicalEnvelopeAdjuster", "pos", QPoint(400, 20));
    }
    void drumFacts() { checkFact(); }

    void layerFacts_data()
    {
        factColumns();
        fact("layerGroupBox", "title", "Layer");
        fact("layerWaveGroupBox", "geometry", QRect(20, 30, 481, 271));
        fact("layerWaveParameterGroup", "title", "Parameter");
        fact("layerWaveConvertSettingGroupBox", "geometry", QRect(20, 90, 231, 171));
        fact("groupBox_16", "title", "Key Range");
        fact("instPitchGroupBox_2", "geometry", QRect(20, 450, 851, 691));
        fact("instFilterGroupBox_2", "geometry", QRect(20, 1150, 851, 431));
        fact("instAmpGroupBox_2", "geometry", QRect(20, 1590, 851, 431));
        fact("groupBox_27", "geometry", QRect(20, 160, 311, 111));
        fact("label_88", "geometry", QRect(0, 0, 50, 16));
        fact("layer6SelectRadioButton", "geometry", QRect(200, 20, 31, 21));
        fact("layer6SelectRadioButton", "text", "6");
        fact("layerWaveVolumeSpinBox", "maximum", 128);
        fact("layerWaveVolumeVerticalSlider", "maximum", 128);
        // The handle position is a property apart from the value, so it is checked on its own: the
        // handle too must stand at the top value of 128.
        fact("layerWaveVolumeVerticalSlider", "sliderPosition", 128);
        fact("layerWaveVolumeVerticalSlider", "orientation", int(Qt::Vertical));
        fact("layerWaveVolumeVerticalSlider", "tickPosition", int(QSlider::NoTicks));
        fact("layerWaveFineTuneSpinBox", "minimum", -99);
        fact("layerWaveFineTuneSpinBox", "maximum", 99);
        fact("layerWaveFineTuneSpinBox", "suffix", " cent");
        fact("layerWaveFineTuneDial", "minimum", -100);
        fact("layerWaveFineTuneDial", "maximum", 100);
        fact("layerWaveFineTuneDial", "geometry", QRect(90, 110, 50, 64));
        fact("layerCoarseTuneDial", "notchTarget", 24.0);
        fact("layerOctaveShiftSpinBox", "minimum", -2);
        fact("layerPitchSplitShiftSpinBox", "minimum", -12);
        fact("layerPitchSplitShiftSpinBox", "maximum", 12);
        fact("layerPitchSplitShiftDial", "notchTarget", 23.0);
        fact("layerPitchKeyFollowSpinBox", "minimum", -128);
        fact("layerFilterVelocitySenceDial", "minimum", -64);
        fact("layerPitchEnvInitialLevelSpinBox", "minimum", -256);
        fact("layerPitchEnvReleaseLevelSpinBox", "maximum", 255);
        fact("layerPitchEnvReleaseTimeSpinBox", "minimum", 0);
        fact("layerPitchEnvReleaseTimeSpinBox", "geometry", QRect(250, 80, 51, 22));
        // The envelope columns are 60 pixels apart: the attack time of the inst pitch envelope is
        // at x 130, and 130 + 5 * 60 = 430. The level is at y 50 and the time at y 80.
        fact("layerFilterEnvRelease2LevelSpinBox", "geometry", QRect(430, 50, 51, 22));
        fact("layerAmpEnvRelease2TimeSpinBox", "geometry", QRect(430, 80, 51, 22));
        fact("layerAmpEnvDecay3LevelSpinBox", "maximum", 127);
        fact("label_156", "geometry", QRect(70, 30, 41, 16));
        fact("label_165", "text", "Release 2");
        fact("label_137", "text", "Velocity Sence");
        fact("label_105", "geometry", QRect(730, 250, 71, 16));
        fact("layerStartTriggerComboBox", "geometry", QRect(730, 270, 69, 22));
        fact("layerWaveImportChannelComboBox", "geometry", QRect(20, 50, 111, 22));
        fact("layerKeyRangeHighOctaveComboBox", "geometry", QRect(210, 50, 51, 22));
        fact("layerFilterHighKeyFollowBaseOctaveComboBox", "geometry", QRect(720, 80, 51, 22));
        fact("layerPitchGraphicalEnvelopeAdjuster", "pos", QPoint(340, 150));
        fact("layerFilterGraphicalEnvelopeAdjuster", "pos", QPoint(20, 280));
        fact("layerAmpGraphicalEnvelopeAdjuster", "pos", QPoint(20, 280));
    }
    void layerFacts()
    {
        // A failed check inside checkFact() leaves that helper only, so the checks below still
        // run. They do not depend on the row and are repeated for each one.
        checkFact();
        // The amp envelope's last step has no level.
        QVERIFY(!page.findChild<QObject *>("layerAmpEnvRelease2LevelSpinBox"));
        // The counts go through all levels below each box. groupBox_29 has one spin box less than
        // groupBox_28, 12 against 13, in line with the level that the amp envelope lacks.
        QCOMPARE(ui.groupBox_27->findChildren<QSpinBox *>().size(), 7);
        QCOMPARE(ui.groupBox_28->findChildren<QSpinBox *>().size(), 13);
        QCOMPARE(ui.groupBox_29->findChildren<QSpinBox *>().size(), 12);
    }

    void hexFacts_data()
    {
        factColumns();
        fact("layerGeneralGroupBox", "title", "General");
        fact("groupBox_10", "geometry", QRect(10, 160, 861, 131));
        fact("groupBox_12", "geometry", QRect(510, 20, 361, 131));
        fact("groupBox_18", "geometry", QRect(10, 300, 441, 131));
        fact("groupBox_15", "geometry", QRect(460, 300, 411, 131));
        fact("hexDetuneSpinBox", "minimum", 0);
        fact("hexDetuneSpinBox", "maximum", 31);
        fact("hexDetuneDial", "maximum", 31);
        fact("hexDetuneDial", "notchTarget", 61.0);
        fact("hexVolumeSpinBox", "geometry", QRect(130, 100, 51, 22));
        fact("hexPortamentoModeComboBox", "geometry", QRect(20, 60, 81, 22));
        fact("hexStretchTuneComboBox", "geometry", QRect(320, 70, 101, 22));
        fact("hexPanPositionComboBox", "sizeAdjustPolicy", int(QComboBox::AdjustToContentsOnFirstShow));
        fact("label_91", "text", "Key Off Velocity Mode");
        fact("label_91", "geometry", QRect(190, 30, 91, 41));
        fact("label_101", "text", "Pitch Lock Layer 1&2");
        fact("label_98", "wordWrap", true);
        fact("label_112", "wordWrap", false);
    }
    void hexFacts() { checkFact(); }

    // Where a dial overlaps the top of its spin box, the later-created one lies above.
    void dialAndSpinBoxStacking_data()
    {
        // The points lie in the narrow strip that a dial and its spin box share. A dial at y 170
        // with a height of 64, for example, reaches down to y 233, while its spin box starts at y
        // 230. The hex volume spin box starts at y 100, and its point is at y 102.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("top");
        // Follows from the child order checked in creationOrder: the coarse spin box is made
        // before its dial, so the dial is on top, while the fine dial is made before its spin box,
        // so there the spin box is on top. Reordering the creation in the form changes which of
        // them gets the mouse in that strip.
        QTest::newRow("inst coarse") << "instPitchGroupBox" << QPoint(45, 122) << "instCoarseTuneDial";
        QTest::newRow("inst fine") << "instPitchGroupBox" << QPoint(105, 122) << "instFineTuneSpinBox";
        QTest::newRow("inst cutoff") << "instFilterGroupBox" << QPoint(45, 122) << "instCutoffDial";
        QTest::newRow("layer octave") << "instPitchGroupBox_2" << QPoint(45, 122) << "layerOctaveShiftSpinBox";
        QTest::newRow("layer coarse") << "instPitchGroupBox_2" << QPoint(105, 122) << "layerCoarseTuneDial";
        QTest::newRow("layer amp sense") << "instAmpGroupBox_2" << QPoint(165, 122)
                                         << "layerAmpVelocitySenceSpinBox";
        QTest::newRow("velocity low") << "groupBox_19" << QPoint(45, 102) << "layerVelocityRangeLowDial";
        QTest::newRow("hex volume") << "layerGeneralGroupBox" << QPoint(155, 102) << "hexVolumeSpinBox";
        QTest::newRow("hex detune") << "groupBox_10" << QPoint(45, 102) << "hexDetuneDial";
    }
    void dialAndSpinBoxStacking()
    {
        QFETCH(QString, parent);
        QFETCH(QPoint, at);
        QFETCH(QString, top);
        QWidget *container = page.findChild<QWidget *>(parent);
        QVERIFY(container);
        // The topmost sibling under the point (childAt would also need the container's
        // own size, which a layout gives only once shown).
        QString hit;
        const QObjectList children = container->children();
        // Walks from the last child, which is the topmost, and stops at the first named widget
        // whose geometry holds the point. Geometry is in the parent's coordinates, as are the
        // points. Layouts among the children fail the cast and are passed over.
        for (auto it = children.crbegin(); it != children.crend() && hit.isEmpty(); ++it)
            if (auto *w = qobject_cast<QWidget *>(*it); w && w->geometry().contains(at))
                hit = w->objectName();
        QCOMPARE(hit, top);
    }

    void creationOrder()
    {
        // Pins the creation order, and with it the stacking that dialAndSpinBoxStacking looks at
        // from the other side.
        QCOMPARE(childNames(ui.instPitchGroupBox),
                 (QStringList {"label_49", "instCoarseTuneSpinBox", "groupBox_22",
                               "instPitchGraphicalEnvelopeAdjuster", "instCoarseTuneDial",
                               "instFineTuneDial", "label_50", "instFineTuneSpinBox"}));
        QCOMPARE(childNames(ui.layerGroupBox),
                 (QStringList {"label_104", "layerOnComboBox", "layerStartTriggerComboBox", "label_105",
                               "groupBox_11", "instAmpGroupBox_2", "instPitchGroupBox_2",
                               "instFilterGroupBox_2", "layerWaveGroupBox", "groupBox_16", "groupBox_19"}));
        QCOMPARE(childNames(ui.groupBox_24).mid(0, 2),
                 (QStringList {"instFilterEnvAttackTimeSpinBox", "instFilterEnvInitialLevelSpinBox"}));
        QCOMPARE(childNames(ui.layerWaveParameterGroup).last(), QString("layerWaveFineTuneDial"));
        QCOMPARE(childNames(ui.layerSelectWidget).last(), QString("label_88"));
        // Leaves out the first three children and checks the order of the rest, in which
        // waveLayout comes before the groups for the other tone types.
        QCOMPARE(childNames(ui.widget_3).mid(3),
                 (QStringList {"waveLayout", "instGroupBox", "instGeneralGroupBox", "layerSelectWidget",
                               "layerGroupBox", "layerGeneralGroupBox"}));
    }

    // With the corners the window gives them, the adjusters grow from their top-left
    // corners and stay inside their sections.
    void adjusterCorners_data()
    {
        // The size is the one after the corners were added, up from 50 by 50. The layer amp
        // adjuster, for one, reaches x 20 + 764 = 784 and y 280 + 129 = 409, and its section has
        // to be at least that large.
        QTest::addColumn<QString>("adjuster");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("corners");
        QTest::newRow("inst pitch") << "instPitchGraphicalEnvelopeAdjuster" << QRect(340, 20, 257, 129) << 4;
        QTest::newRow("inst filter") << "instFilterGraphicalEnvelopeAdjuster" << QRect(470, 20, 320, 129) << 4;
        QTest::newRow("inst amp") << "instAmpGraphicalEnvelopeAdjuster" << QRect(400, 20, 320, 129) << 4;
        QTest::newRow("layer pitch") << "layerPitchGraphicalEnvelopeAdjuster" << QRect(340, 150, 383, 513) << 4;
        QTest::newRow("layer filter") << "layerFilterGraphicalEnvelopeAdjuster" << QRect(20, 280, 764, 129) << 7;
        QTest::newRow("layer amp") << "layerAmpGraphicalEnvelopeAdjuster" << QRect(20, 280, 764, 129) << 7;
    }
    void adjusterCorners()
    {
        QFETCH(QString, adjuster);
        QFETCH(QRect, geometry);
        QFETCH(int, corners);
        // Once, on the shared page: the tests before this one see the adjusters empty.
        if (!cornersAdded) {
            // Adding the corners again for each row would pile them up and break the corner
            // counts. The drum and layer adjusters are filled together, so any single row also
            // works when run by itself.
            ToneFormCorners::add(ToneFormCorners::drum(ui) + ToneFormCorners::layer(ui));
            cornersAdded = true;
        }
        auto *a = page.findChild<GraphicalEnvelopeAdjuster *>(adjuster);
        QVERIFY(a);
        QCOMPARE(a->cornerItems().size(), corners);
        QCOMPARE(a->geometry(), geometry);
        // The parent's rect() starts at (0, 0), in the same coordinates as the child's geometry.
        // An adjuster reaching beyond it would be cut off.
        QVERIFY(a->parentWidget()->rect().contains(a->geometry()));
    }

    void stylesAndPictures()
    {
        const QString sheet = ui.tabWidget->property("controlStyleSheet").toString();
        const auto style = [&sheet](QWidget *w) { return styleOf(sheet, w->objectName()); };
        QVERIFY(style(ui.waveFineTuneSpinBox).contains("url(:/images/HVK_arrow_up.png)"));
        // The rule for the popup list names the combo box first, so styleOf() files it with the
        // box. Without the box's name in front, the rule would reach other lists as well.
        QVERIFY(style(ui.dspAlgorithmComboBox)
                        .contains("#dspAlgorithmComboBox QAbstractItemView{"));
        QVERIFY(style(ui.melodyWaveGroup).startsWith("QGroupBox#melodyWaveGroup{"));
        QVERIFY(style(ui.melodyWaveGroup).contains("#melodyWaveGroup QGroupBox::title{"));
        // These two group boxes and the new-tone button below have no rule of their own, so the
        // lookup must come back empty.
        QVERIFY(style(ui.waveParameterGroup).isEmpty());
        QVERIFY(style(ui.groupBox_21).isEmpty());
        QVERIFY(style(ui.melodyListenButton).startsWith("QPushButton#melodyListenButton{"));
        QVERIFY(style(ui.createNewToneButton).isEmpty());
        // A rule that names the object without a type in front, which the pattern in styleOf()
        // accepts too.
        QVERIFY(style(ui.scrollAreaWidgetContents_3).startsWith("#scrollAreaWidgetContents_3{"));
        QVERIFY(style(ui.waveLayout).startsWith("#waveLayout{"));
        // The rules that name no control carry no arrow image.
        QVERIFY(styleOf(sheet, QString()).startsWith("QSpinBox{"));
        QVERIFY(!styleOf(sheet, QString()).contains("image"));
        const QList<QWidget *> controls{ui.waveFineTuneSpinBox, ui.melodyWaveGroup, ui.waveLayout,
                                        ui.scrollAreaWidgetContents_3};
        for (QWidget *w : controls)
            QVERIFY(w->styleSheet().isEmpty());
        // A picture that cannot be loaded gives a null pixmap of size 0 by 0, so the size also
        // shows that the resource is there.
        for (const char *name : {"new", "package_open", "save"})
            QCOMPARE(QPixmap(QString(":/images/%1.png").arg(name)).size(), QSize(24, 24));
        for (const char *name : {"HVK_arrow_up", "HVK_arrow_down"})
            QCOMPARE(QPixmap(QString(":/images/%1.png").arg(name)).size(), QSize(5, 3));
    }

    void slotsConnectByName()
    {
        // The tests before this one must not have set off any of the page's slots; if one did, the
        // count would start too high.
        QCOMPARE(page.calls, 0);
        // Setting a value that a control already has emits nothing, so each new value differs from
        // the start value: 128 to 100 here, and 0 to something else for the others. These changes
        // stay on the page, so tests of start values have to come earlier.
        ui.waveVolumeSpinBox->setValue(100);
        ui.melodyPanPositionComboBox->setCurrentIndex(1);
        ui.lfoPitchFormComboBox->setCurrentIndex(4);
        // This button is checked already, but click() emits clicked() all the same.
        ui.stereoRadioButton->click();
        ui.instCutoffSpinBox->setValue(5);
        ui.layer3SelectRadioButton->click();
        ui.hexModeComboBox->setCurrentIndex(2);
        // One call for each of the seven changes. If the connection by name were made twice, each
        // slot would run twice and the count would be 14.
        QCOMPARE(page.calls, 7);
    }

    void rightDragScrollsWaveAndLfoPagesOnly_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("scrolls");
        // Tabs 0 and 3 answer to the right drag, tabs 1 and 2 do not. This agrees with
        // objectsByClass, which finds two GrabbableScrollArea objects and two plain QScrollArea
        // ones.
        QTest::newRow("wave") << 0 << true;
        QTest::newRow("tone") << 1 << false;
        QTest::newRow("dsp") << 2 << false;
        QTest::newRow("lfo") << 3 << true;
    }
    void rightDragScrollsWaveAndLfoPagesOnly()
    {
        QFETCH(int, tab);
        QFETCH(bool, scrolls);
        // Much smaller than the 1520 by 4670 the form is built with, so that the pages do not fit
        // and their scroll bars get a range.
        page.resize(900, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ui.tabWidget->setCurrentIndex(tab);
        // The list is in tab order, so the tab number picks the scroll area of that page.
        QAbstractScrollArea *area = QList<QAbstractScrollArea *> {
            ui.scrollArea, ui.scrollArea_2, ui.scrollArea_3, ui.scrollArea_4}.at(tab);
        // The scroll range comes from the layout, which may settle a little after the tab is
        // switched, so the check is repeated for a while. More than 100 is needed so that a scroll
        // by 80 does not stop at the end of the range.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 100);
        area->verticalScrollBar()->setValue(0);
        rightDrag(area, -80);
        // The content follows the cursor: dragging up by 80 moves the bar from 0 to 80. On the
        // other two pages the bar has the same room to move but must stay at 0.
        QCOMPARE(area->verticalScrollBar()->value(), scrolls ? 80 : 0);
    }
};

// The .moc file is included after this because the classes with Q_OBJECT are defined in a source
// file and not in a header; their generated code needs to see the class definitions above it.
BRIMLET_TEST_MAIN(TestToneForm)
#include "tst_toneform.moc"
