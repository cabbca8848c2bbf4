/*
 * Drives the layer tone page and its six oscillator units through their widgets, then reads the
 * result from three places: the controls, the strings in the data container and the values held by
 * a keyboard simulator. Session, simulator and model are set up once, while most tests build their
 * own page with open() and leave it to cleanup() to close. Parameters are addressed by a numeric
 * id plus a block that starts with the oscillator index. Tests that count messages clear the log
 * first, so their preparation is not counted. Form, list and converter checks work without a page
 * where they can.
 */
#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsRadioGroup.h"
#include "IlluminatedSwitchButton.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "LayerToneEditorWidget.h"
#include "LayerToneEnvelopeEditors.h"
#include "LayerToneOscUnitWidget.h"
#include "LookupComboBox.h"
#include "MessageDialog.h"
#include "PageTestSupport.h"
#include "PartsSyncButton.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "ShardedTestMain.h"
#include "VelkSession.h"
#include "ui_LayerToneEditorWidget.h"
#include "ui_LayerToneOscUnitWidget.h"

#include <QBuffer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTest>

#include <memory>

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;

namespace {

// Builds the container key for one value. The block is {oscillator} for a plain parameter and
// {oscillator, step} for an envelope step, both counted from 0: key(24, {3}) is the filter cutoff
// of the fourth oscillator, key(20, {0, 1}) the pitch level of step 1 of the first.
QString key(unsigned id, Block block)
{
    return PsDataContainer::getKey(PS::LAYERTONE, id, block, 0);
}

} // namespace

class TstLayerTonePage : public nuv::test::PageTest
{
    Q_OBJECT
public:
    // Called from the constructor so that it has run before Qt Test enters initTestCase().
    TstLayerTonePage() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void formsHoldTheirObjects_data();
    void formsHoldTheirObjects();
    void captions();
    void secondRetranslateKeepsTexts();

    void bindings_data();
    void bindings();
    void dialRangesSyncAndPreferential();
    void keyFolding_data();
    void keyFolding();

    void conversions();
    void envelopeData();
    void rateToTime_data();
    void rateToTime();
    void rangesSnapBack();
    void keyFollowBases();

    void splitAssignment();
    void splitAssignmentDecayRule();
    void splitList();
    void initByWaveSwitch();
    void pasteKeepsSwitch();
    void envelopeSectionsFoldTogether();
    void unitListAndFocus();
    void envelopeEditors();
    void publishedSplitChoice();

private:
    // Tag of the newest row made by bindings_data(). Qt Test makes the rows before it runs them,
    // so during the run this holds the final tag, "osc5-68", by which cleanup() knows when to drop
    // the shared page.
    QByteArray m_lastBindingRow;

    // The old page goes before the new one is made.
    LayerToneEditorWidget *open()
    {
        m_page.reset();
        return PageTest::open(new LayerToneEditorWidget);
    }
    // Null when no page is open. The cast is unchecked and relies on open() being what fills
    // m_page.
    LayerToneEditorWidget *page() const
    {
        return static_cast<LayerToneEditorWidget *>(m_page.get());
    }
    // Takes the oscillator index 0 to 5 and needs an opened page: the unit list of a widget that
    // has only been constructed is empty, and at() does not accept an index outside the list.
    LayerToneOscUnitWidget *unit(int o) const
    {
        return static_cast<LayerToneOscUnitWidget *>(page()->editorUnitList().at(o));
    }
};

void TstLayerTonePage::initTestCase()
{
    // A failed QVERIFY returns at once, so without the simulator no session is started and Qt Test
    // skips the test functions.
    QVERIFY(startKeyboard());
    startSession(QStringLiteral("tst_layertonepage"));
    useOwnModel();
}

void TstLayerTonePage::cleanupTestCase()
{
    stopKeyboard();
}

void TstLayerTonePage::cleanup()
{
    // The binding rows read one page: a page takes half a second to build under the
    // sanitizers, and the rows are many.
    if (QByteArray(QTest::currentTestFunction()) == "bindings" && !QTest::currentTestFailed()
        && QByteArray(QTest::currentDataTag()) != m_lastBindingRow)
        return;
    // Reached after every other test, after the last binding row and after a failed binding row.
    // In the last case bindings() finds no page and opens a new one, so a failure does not carry
    // its page into the next row.
    closePage();
}

// ---- forms -------------------------------------------------------------------

namespace {

// Tally of one form. The names keep their duplicates on purpose, because the test finds a clash by
// counting how often a name occurs.
struct Census
{
    QMap<QString, int> classes;
    QStringList names;
    int spacers = 0;
};

// Walks the QObject children recursively and adds to the tally, leaving out the object it is
// called with. The form itself is therefore not among the counted QWidgets.
void census(QObject *object, Census &c)
{
    for (QObject *child : object->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // The tab widget's stack and the scroll area's viewport belong to Qt.
        if (child->objectName().startsWith(QLatin1String("qt_"))) {
            // Qt's own containers are not counted but are still entered, since the tab pages and
            // the scrolled contents hang below them. Stopping here would lose most of the page
            // form.
            if (widget && !qobject_cast<QScrollBar *>(widget))
                census(child, c);
            continue;
        }
        // Widgets placed in a layout are children of the widget that owns the layout, so the outer
        // loop still meets them. Only the layout's name and its direct spacer items have to be
        // taken here.
        if (auto *layout = qobject_cast<QLayout *>(child)) {
            c.names << layout->objectName();
            for (int i = 0; i < layout->count(); ++i)
                if (layout->itemAt(i)->spacerItem())
                    ++c.spacers;
            continue;
        }
        if (!widget)
            continue;
        c.names << child->objectName();
        // The meta object gives the class of the actual object, so a subclass with its own
        // Q_OBJECT is tallied under its own name and not under its base.
        ++c.classes[QString::fromLatin1(child->metaObject()->className())];
        // Editor parts, combo boxes and buttons count as one control each. Whatever they build
        // inside themselves is not part of the form and would upset the totals.
        const bool opaque = dynamic_cast<EditorPartsMixin *>(child)
                || qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractButton *>(child);
        if (!opaque)
            census(child, c);
    }
}

} // namespace

void TstLayerTonePage::formsHoldTheirObjects_data()
{
    QTest::addColumn<bool>("unitForm");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("spacers");
    // className=count; the radio group is counted apart from the group boxes.
    QTest::newRow("page") << false
                          << "QGroupBox=8 QLabel=23 nuv::velk::gui::EditorPartsDial2=19 "
                             "nuv::velk::gui::EditorPartsIlluminatedSwitchButton=4 "
                             "nuv::velk::gui::GrabbableScrollArea=1 "
                             "nuv::lodge::gui::DetachableTabWidget=1"
                          << 1;
    QTest::newRow("unit") << true
                          << "QGroupBox=18 QLabel=69 QWidget=75 "
                             "nuv::velk::gui::EditorPartsDial2=56 "
                             "nuv::velk::gui::LookupComboBox=8 nuv::velk::gui::PsLookupComboBox=2 "
                             "nuv::velk::gui::EditorPartsIlluminatedSwitchButton=2 "
                             "nuv::velk::gui::EditorPartsRadioGroup=1 nuv::IlluminatedSwitchButton=3"
                          << 6;
}

void TstLayerTonePage::formsHoldTheirObjects()
{
    QFETCH(bool, unitForm);
    QFETCH(QString, counts);
    QFETCH(int, spacers);
    // Both form structs are value-initialised because only one of them is set up per row; the
    // other keeps null pointers and must not be touched.
    QWidget form;
    Ui_LayerToneEditorWidget page {};
    Ui_LayerToneOscUnitWidget osc {};
    if (unitForm) {
        osc.setupUi(&form);
        QCOMPARE(form.size(), QSize(210, 3135));
        // The widget had no name before, so setupUi() gave it the form's name. The end of this
        // test covers a widget that already has one.
        QCOMPARE(form.objectName(), QStringLiteral("LayerToneOscUnitWidget"));
        QCOMPARE(osc.pitchEnvelopeButton->isChecked(), false);
        QCOMPARE(osc.pitchEnvelopeButton->icon().availableSizes(QIcon::Normal, QIcon::Off).size(), 1);
        QVERIFY(!osc.ampEnvelopeButton->icon().pixmap(15, 15, QIcon::Normal, QIcon::On).isNull());
    } else {
        page.setupUi(&form);
        QCOMPARE(page.tabWidget->count(), 3);
        QCOMPARE(page.tabWidget->currentIndex(), 0);
        QCOMPARE(page.tabWidget->property("ID").toString(), QStringLiteral("LayerToneEdit"));
    }
    Census c;
    census(&form, c);
    // Each pair reads className=count. Only the listed classes are compared, so a class missing
    // from the string is not noticed, while a listed one that is absent from the form counts as 0
    // and fails.
    for (const QString &pair : counts.split(' ')) {
        const QStringList kv = pair.split('=');
        QVERIFY2(c.classes.value(kv[0]) == kv[1].toInt(),
                 qPrintable(kv[0] + " " + QString::number(c.classes.value(kv[0]))));
    }
    QCOMPARE(c.spacers, spacers);
    // Holds each name once; a non-empty name that occurs more than once in the full list fails the
    // test and is printed.
    QStringList dups = c.names;
    dups.removeDuplicates();
    for (const QString &n : dups)
        QVERIFY2(n.isEmpty() || c.names.count(n) == 1, qPrintable(n)); // Qt inner parts are unnamed

    // setupUi() only names a widget whose name is empty, so a name given by the owner survives.
    QWidget named;
    named.setObjectName(QStringLiteral("kept"));
    Ui_LayerToneOscUnitWidget other {};
    other.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("kept"));
}

void TstLayerTonePage::captions()
{
    QWidget form;
    Ui_LayerToneOscUnitWidget osc {};
    osc.setupUi(&form);
    // Returns the text of the first label among the control's siblings. This works because each
    // control shares a small parent widget with its own caption; with two captions under one
    // parent the first created would win. No label gives an empty string, which fails the
    // comparison.
    auto captionOf = [](QWidget *control) {
        for (QObject *o : control->parentWidget()->children())
            if (auto *l = qobject_cast<QLabel *>(o))
                return l->text();
        return QString();
    };
    QCOMPARE(captionOf(osc.pitchDecayTime), QStringLiteral("Decay\nTime"));
    QCOMPARE(captionOf(osc.pitchReleaseLevel), QStringLiteral("Release\nLevel"));
    QCOMPARE(captionOf(osc.filterDecay1Level), QStringLiteral("Decay1\nLevel"));
    QCOMPARE(captionOf(osc.ampRelease2Time), QStringLiteral("Release2\nTime"));
    QCOMPARE(captionOf(osc.chorusSend), QStringLiteral("Cho\nSend"));
    QCOMPARE(osc.filterKeyFollowBaseLabel->text(), QStringLiteral("Low Key\nFollow\nBase"));
    QCOMPARE(osc.pronounciationKeyOffLabel->text(), QStringLiteral("0: KeyOff 1:KeyOn"));
    // These are the texts of the bare form. An opened page replaces some of them: this title
    // becomes "Osc 1" and so on, and the empty title below becomes "Start Trigger".
    QCOMPARE(osc.oscBase->title(), QStringLiteral("OSC"));
    QVERIFY(osc.pronounciationKeyOff->title().isEmpty());
    QVERIFY(osc.onoff->text().isEmpty());
    QCOMPARE(osc.filterEnvelopeButton->text(), QStringLiteral("  Envelope"));
    // The amp section ends with its second release time.
    QCOMPARE(osc.ampEnvelopeWidget->layout()->itemAt(osc.ampEnvelopeWidget->layout()->count() - 1)
                     ->widget()->findChild<EditorPartsDial2 *>(),
             osc.ampRelease2Time);
}

void TstLayerTonePage::secondRetranslateKeepsTexts()
{
    QWidget form;
    Ui_LayerToneEditorWidget page {};
    page.setupUi(&form);
    // Texts are spoiled first, so that the comparisons can only hold if retranslateUi() writes
    // them again, including a title that is meant to be empty.
    page.label_33->setText(QStringLiteral("x"));
    page.generalGroupBox->setTitle(QStringLiteral("x"));
    page.tabWidget->setTabText(2, QStringLiteral("x"));
    page.retranslateUi(&form);
    QCOMPARE(page.label_33->text(), QStringLiteral("Mod.\nDepth"));
    QCOMPARE(page.generalGroupBox->title(), QString());
    QCOMPARE(page.tabWidget->tabText(2), QStringLiteral(" LFO "));
    QCOMPARE(page.tabWidget->tabText(0), QStringLiteral(" LayerTone "));
    QCOMPARE(page.lfoAmpGroupBox->title(), QStringLiteral("Filter Amp LFO"));
}

// ---- bindings ----------------------------------------------------------------

void TstLayerTonePage::bindings_data()
{
    // The position counts from 1 and is the place in the unit's partsList(), so a control inserted
    // into or removed from that list shifts every row behind it.
    QTest::addColumn<int>("osc");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("step"); // -1: oscillator block only
    const struct
    {
        int position;
        const char *name;
        int id;
        int step;
    } rows[] = {
            {1, "pitchKey", 15, -1},          {2, "pitchCent", 16, -1},
            {5, "ampLFODepth", 14, -1},       {6, "onoff", 0, -1},
            {7, "splitUiNumber", 2, -1},      {17, "pronounciationKeyOff", 3, -1},
            {32, "dspButton", 8, -1},         {33, "pitchInitLevel", 20, 0},
            {34, "pitchAttackTime", 21, 1},   {39, "pitchReleaseLevel", 20, 3},
            {40, "filterHighKeyFollowBase", 40, -1}, {43, "ampHighKeyFollow", 41, -1},
            {44, "filterInitLevel", 30, 0},   {56, "filterRelease2Level", 30, 6},
            {57, "ampInitLevel", 37, 0},      {68, "ampRelease2Time", 38, 6},
    };
    // The first and the last oscillator stand for the rest: 16 rows each, 32 in total.
    for (int o : {0, 5})
        for (const auto &r : rows) {
            // newRow() copies the tag, so the member can be overwritten by the next row. What
            // stays in it after the loops is the last tag, which cleanup() compares against.
            m_lastBindingRow = QStringLiteral("osc%1-%2").arg(o).arg(r.position).toLatin1();
            QTest::newRow(m_lastBindingRow.constData())
                    << o << r.position << r.name << r.id << r.step;
        }
}

void TstLayerTonePage::bindings()
{
    QFETCH(int, osc);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(int, step);
    // Only the first row, or one that follows a failure, builds the page. The rows share it, so
    // this test must only read and never change a control.
    if (!m_page)
        open();
    LayerToneOscUnitWidget *u = unit(osc);
    const QList<EditorPartsMixin *> parts = u->partsList();
    QCOMPARE(parts.size(), 68);
    QWidget *w = parts.at(position - 1)->asWidget();
    QCOMPARE(w->objectName(), name);
    QCOMPARE(int(EditorWidgetBase::getPsIdFromParts(w)), id);
    // Rebuilds the expected block. For osc 5, position 68, step 6 it is {5, 6} with id 38; with
    // step -1 it is just {5}.
    Block block {static_cast<unsigned short>(osc)};
    if (step >= 0)
        block << static_cast<unsigned short>(step);
    QCOMPARE(EditorWidgetBase::getPsBlockFromParts(w), block);
    QCOMPARE(u->form()->oscBase->title(), QStringLiteral("Osc %1").arg(osc + 1));
}

void TstLayerTonePage::dialRangesSyncAndPreferential()
{
    open();
    Ui_LayerToneOscUnitWidget *f = unit(2)->form();
    QCOMPARE(f->pitchKey->minimum(), 40);
    QCOMPARE(f->pitchKey->maximum(), 88);
    QCOMPARE(f->pitchCent->maximum(), 511);
    // The dial runs from 0 to 511 with its middle at 256, which is the position that stands for a
    // stored 0.
    QCOMPARE(f->pitchCent->displayOffset(), 256);
    QCOMPARE(f->filterLFODepth->maximum(), 127);
    QVERIFY(f->splitNumber_longStyle->isHidden());
    // Envelope sections start folded, which is done by a maximum height of 0 and not by hiding the
    // widget.
    QVERIFY(f->pitchEnvelopeWidget->maximumHeight() == 0);
    QCOMPARE(f->pronounciationKeyOff->title(), QStringLiteral("Start Trigger"));
    QVERIFY(f->pronounciationKeyOffLabel->isHidden()); // the published unit

    PartsSynchronizer *sync = page()->synchronizer();
    QVERIFY(dynamic_cast<LayerTonePartsSynchronizer *>(sync));
    // One controller per oscillator, its group named by the index "0" to "5", and none active on a
    // fresh page.
    QCOMPARE(sync->syncControllers.size(), 6);
    for (int o = 0; o < 6; ++o) {
        QCOMPARE(sync->syncControllers.at(o)->groupName(), QString::number(o));
        QVERIFY(!sync->isActive(QString::number(o)));
        QCOMPARE(unit(o)->syncButton()->parentWidget(), unit(o)->form()->syncButtonBase);
    }
    const auto preferential = nuv::velk::data::PsAllParameterHandler::s_preferentialParams;
    // Id 1 is the value that publishedSplitChoice() expects to be read back from the keyboard.
    QVERIFY(preferential.contains(qMakePair(PS::LAYERTONE, 1u)));

    // Two synced oscillators follow each other; a third, unsynced one does not.
    unit(0)->setSyncButtonState(true);
    unit(3)->setSyncButtonState(true);
    unit(0)->form()->filterCutoff->setValue(33);
    QCOMPARE(m_container->getData(key(24, {3})), QStringLiteral("33"));
    QVERIFY(m_container->getData(key(24, {1})) != QStringLiteral("33"));
}

void TstLayerTonePage::keyFolding_data()
{
    // Folding removes the oscillator, the first number of the block, so that the same control on
    // two oscillators yields one key. "2:3|..." keeps its step as "3|...", while "1|..." has
    // nothing left in the block and loses the separator too.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("folded");
    QTest::newRow("amp level") << "2:3|LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_LEVEL|0"
                               << "3|LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_LEVEL|0";
    QTest::newRow("pitch time") << "0:4|LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_TIME|0"
                                << "4|LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_TIME|0";
    QTest::newRow("depth") << "1|LAYERTONE_LAYERTONE_OSC_FILTER_ENVELOPE_DEPTH|0"
                           << "LAYERTONE_LAYERTONE_OSC_FILTER_ENVELOPE_DEPTH|0";
    QTest::newRow("decay key follow")
            << "4|LAYERTONE_LAYERTONE_OSC_ADDITIONAL_FILTER_ENV_DECAY_TIME_KEY_FOLLOW|0"
            << "LAYERTONE_LAYERTONE_OSC_ADDITIONAL_FILTER_ENV_DECAY_TIME_KEY_FOLLOW|0";
}

void TstLayerTonePage::keyFolding()
{
    QFETCH(QString, key);
    QFETCH(QString, folded);
    // No page is needed, since the folding is tested on the key text alone.
    LayerTonePartsSynchronizer sync(nullptr);
    QCOMPARE(sync.removeBlockSpecifierFromPsKey(key), folded);
}

// ---- conversions -------------------------------------------------------------

void TstLayerTonePage::conversions()
{
    open();
    Ui_LayerToneOscUnitWidget *f = unit(1)->form();
    // Pitch cent is stored as a 16-bit two's complement number and shown with 256 added: 65280 is
    // -256 and shows 0, while 255 shows 511. The LFO depth is stored at twice the dial's scale, so
    // 128 shows 64 and 255 shows 127.
    const struct
    {
        unsigned id;
        const char *stored;
        EditorPartsDial2 *dial;
        int shown;
    } reloads[] = {{16, "65280", f->pitchCent, 0},  {16, "255", f->pitchCent, 511},
                   {16, "0", f->pitchCent, 256},    {13, "128", f->filterLFODepth, 64},
                   {13, "255", f->filterLFODepth, 127}};
    for (const auto &r : reloads) {
        m_container->setData(QString::fromLatin1(r.stored), r.id, {1}, 0, false);
        unit(1)->reload();
        QCOMPARE(r.dial->value(), r.shown);
    }
    // The way back. Depths are doubled, 126 giving 252, but the top of the dial gives 255 and not
    // 254, so that the full stored range can be reached.
    const struct
    {
        EditorPartsDial2 *dial;
        unsigned id;
        int value;
        const char *stored;
    } stores[] = {{f->pitchCent, 16, 511, "255"}, {f->pitchCent, 16, 256, "0"},
                  {f->pitchCent, 16, 0, "65280"}, {f->ampLFODepth, 14, 127, "255"},
                  {f->ampLFODepth, 14, 126, "252"}, {f->ampLFODepth, 14, 1, "2"}};
    for (const auto &s : stores) {
        s.dial->setValue(s.value);
        QCOMPARE(m_container->getData(key(s.id, {1})), QString::fromLatin1(s.stored));
    }
    // The last store above, dial value 1, must have reached the simulator too and not just the
    // container.
    QCOMPARE(keyboardValue(PS::LAYERTONE, 14, {1}), 2u);

    // The level is divided by 16, rounded down, lowered by 256 and held within 0 to 511. So 8208
    // gives 513 - 256 = 257, 4111 gives 256 - 256 = 0, 4112 is the first to give 1, and 16383
    // would give 767 and is cut to 511.
    const struct
    {
        int level;
        int expected;
    } pitch[] = {{0, 0}, {8192, 256}, {8208, 257}, {4111, 0}, {4112, 1}, {12272, 511}, {16383, 511}};
    for (const auto &p : pitch)
        QCOMPARE(unit(0)->TransLayerTonePitchPsLevel(p.level), p.expected);
}

void TstLayerTonePage::envelopeData()
{
    open();
    m_container->setData(QStringLiteral("256"), 20, {0, 1}, 0, false);
    m_container->setData(QStringLiteral("77"), 38, {0, 6}, 0, false);
    m_container->setData(QStringLiteral("90"), 37, {0, 6}, 0, false);
    LayerToneOscUnitWidget *u = unit(0);
    // The arguments are the step, the envelope (0 pitch, 1 filter, 2 amp) and whether the level or
    // the time is wanted. The pitch level 256 set above comes back as 64, a quarter of it.
    QCOMPARE(u->getEnvelopeData(1, 0, true), 64);
    // The amp envelope has no level dial for step 6, so the answer is 0 although the container
    // holds 90. The time of the same step has a dial and gives its 77.
    QCOMPARE(u->getEnvelopeData(6, 2, true), 0); // no control for it
    QCOMPARE(u->getEnvelopeData(6, 2, false), 77);
    QCOMPARE(u->getEnvelopeData(0, 1, false), 0);
    // A step beyond the envelope gives 256 for the pitch level instead of failing.
    QCOMPARE(u->getEnvelopeData(9, 0, true), 256);
}

void TstLayerTonePage::rateToTime_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("time");
    // Times fall from 127 to 0 as the rate rises. Neighbours such as 41 and 42, 95 and 96 or 864
    // and 865 sit on either side of a step in the curve, so a bound that is off by one shows up.
    const int rows[][2] = {{0, 127},  {41, 127}, {42, 126}, {95, 109}, {96, 108}, {447, 21},
                           {448, 20}, {512, 14}, {607, 9},  {608, 8},  {736, 4},  {864, 2},
                           {865, 1},  {900, 1},  {929, 0},  {1023, 0}};
    for (const auto &r : rows)
        QTest::addRow("%d", r[0]) << r[0] << r[1];
}

void TstLayerTonePage::rateToTime()
{
    QFETCH(int, rate);
    QFETCH(int, time);
    QCOMPARE(LayerToneOscUnitWidget::rateToTime(rate), time);
}

void TstLayerTonePage::rangesSnapBack()
{
    open();
    Ui_LayerToneOscUnitWidget *f = unit(0)->form();
    // The upper bound goes first so that the lower one has something to run into. A low key of 70
    // then stops at 60, and a high key of 50 is raised back to 60. Both the combo box and the
    // stored value must show the corrected number.
    f->keyRangeHigh->setCurrentIndex(60);
    f->keyRangeLow->setCurrentIndex(70);
    QCOMPARE(f->keyRangeLow->currentIndex(), 60);
    QCOMPARE(m_container->getDataAsPsValue(key(4, {0})), 60u);
    f->keyRangeHigh->setCurrentIndex(50);
    QCOMPARE(f->keyRangeHigh->currentIndex(), 60);
    QCOMPARE(m_container->getDataAsPsValue(key(5, {0})), 60u);

    f->velocityRangeHigh->setValue(90);
    f->velocityRangeLow->setValue(100);
    QCOMPARE(f->velocityRangeLow->value(), 90);
    QCOMPARE(m_container->getData(key(6, {0})), QStringLiteral("90"));
    f->velocityRangeLow->setValue(90); // equal bounds stay
    QCOMPARE(m_container->getData(key(6, {0})), QStringLiteral("90"));
}

void TstLayerTonePage::keyFollowBases()
{
    for (bool high : {true, false}) {
        std::unique_ptr<KeyboardInfo> model;
        if (!high)
            model = std::make_unique<nuv::lodge::data::Qorv517v0100Info>(nullptr);
        KeyboardInfo::sm_nowKeyboard = high ? m_model.get() : model.get();
        open();
        Ui_LayerToneOscUnitWidget *f = unit(0)->form();
        f->ampKeyFollowBase->setCurrentIndex(60);
        f->ampHighKeyFollowBase->setCurrentIndex(50);
        // Where the model has a separate high key follow, its base may not lie below the low base,
        // so 50 is raised to 60. Without it the control is hidden and the 50 is left alone.
        QCOMPARE(f->ampHighKeyFollowBase->currentIndex(), high ? 60 : 50);
        QCOMPARE(m_container->getDataAsPsValue(key(42, {0})), high ? 60u : 50u);
        QCOMPARE(f->ampHighKeyFollowWidget->isHidden(), !high);
        QCOMPARE(f->filterKeyFollowLabel->text(),
                 high ? QStringLiteral("Low\nKeyFollow") : QStringLiteral("Key Follow"));
        QCOMPARE(f->ampKeyFollowBaseLabel->text(),
                 high ? QStringLiteral("Low Key\nFollow\nBase") : QStringLiteral("KeyFollow\nBase"));
        // The unused controls are hidden but stay in the list, so the positions used by the
        // bindings hold for both models.
        QCOMPARE(unit(0)->partsList().size(), 68);
        closePage();
    }
}

// ---- split assignment ---------------------------------------------------------

void TstLayerTonePage::splitAssignment()
{
    open();
    Ui_LayerToneOscUnitWidget *f = unit(2)->form();
    // Pan and volume are moved away from the expected 64 and 100, so that the final checks cannot
    // pass on values that were there before.
    f->pan->setValue(10);
    f->volume->setValue(20);
    PsDataContainer split(PS::SPLIT);
    split.unlock();
    --split.m_sendCounter;
    // Clears what the two dials above have sent, so the 43 counts the assignment alone.
    resetLog();
    unit(2)->assignSplitEnvelope(&split);
    QCOMPARE(sentCount(), 43);
    // The split was left as created, so these are its initial values after conversion. Steps 0 and
    // 6 are included to cover both ends of the envelopes.
    const struct
    {
        unsigned id;
        Block block;
        const char *value;
    } expected[] = {{24, {2}, "127"},     {25, {2}, "0"},       {15, {2}, "64"},
                    {16, {2}, "0"},       {33, {2}, "64"},      {32, {2}, "100"},
                    {20, {2, 0}, "256"},  {21, {2, 0}, "14"},   {20, {2, 2}, "256"},
                    {21, {2, 2}, "14"},   {21, {2, 3}, "14"},   {30, {2, 6}, "0"},
                    {31, {2, 0}, "14"},   {38, {2, 6}, "14"},   {37, {2, 6}, "0"}};
    for (const auto &e : expected)
        QCOMPARE(m_container->getData(key(e.id, e.block)), QString::fromLatin1(e.value));
    QCOMPARE(keyboardValue(PS::LAYERTONE, 33, {2}), 64u);
    QCOMPARE(keyboardValue(PS::LAYERTONE, 21, {2, 3}), 14u);
    QCOMPARE(f->pan->value(), 64);
    QCOMPARE(f->volume->value(), 100);
}

void TstLayerTonePage::splitAssignmentDecayRule()
{
    open();
    // The second pitch level is once equal to the first and once different, because equal levels
    // are treated as one decay. Both 9000: step 2 repeats the 306 and 57 of step 1. With 8192 it
    // gets its own level, 8192 / 16 - 256 = 256, and time 0. Step 3 follows the level of step 2 in
    // both cases.
    for (int second : {9000, 8192}) {
        PsDataContainer split(PS::SPLIT);
        split.unlock();
        --split.m_sendCounter;
        split.setData(QStringLiteral("9000"), 3, {1}, 0, false);
        split.setData(QString::number(second), 3, {2}, 0, false);
        split.setData(QStringLiteral("300"), 4, {1}, 0, false);
        // Filter and amp values are divided by 128 and rounded down: 16383 gives 127, 128 gives 1,
        // and the 20000 below gives 156.
        split.setData(QStringLiteral("16383"), 45, {0, 4}, 0, false);
        split.setData(QStringLiteral("128"), 47, {0, 4}, 0, false);
        split.setData(QStringLiteral("20000"), 14, {}, 0, false);
        unit(4)->assignSplitEnvelope(&split);
        const bool same = second == 9000;
        QCOMPARE(m_container->getData(key(20, {4, 1})), QStringLiteral("306"));
        QCOMPARE(m_container->getData(key(21, {4, 1})), QStringLiteral("57"));
        QCOMPARE(m_container->getData(key(20, {4, 2})), same ? QStringLiteral("306") : QStringLiteral("256"));
        QCOMPARE(m_container->getData(key(21, {4, 2})), same ? QStringLiteral("57") : QStringLiteral("0"));
        QCOMPARE(m_container->getData(key(20, {4, 3})), same ? QStringLiteral("306") : QStringLiteral("256"));
        QCOMPARE(m_container->getData(key(30, {4, 4})), QStringLiteral("127"));
        QCOMPARE(m_container->getData(key(37, {4, 4})), QStringLiteral("1"));
        QCOMPARE(m_container->getData(key(25, {4})), QStringLiteral("156"));
    }
}

void TstLayerTonePage::splitList()
{
    QBuffer buffer;
    // Covers a blank line, a line with too few columns, a carriage return and spaces around the
    // numbers. The first two are dropped, numbers tolerate the spaces, and the name keeps its
    // trailing ones.
    buffer.setData("5\tBright\t12\n\n7\tDark\t3\r\nshort\tline\n  9\tWide  \t4  \n");
    buffer.open(QIODevice::ReadOnly);
    const QList<LayerToneSplitEntry> entries = parseLayerToneSplitList(&buffer);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].uiNumber, 5u);
    QCOMPARE(entries[0].name, QStringLiteral("Bright"));
    QCOMPARE(entries[0].actualNumber, 12u);
    QCOMPARE(entries[1].name, QStringLiteral("Dark"));
    QCOMPARE(entries[1].actualNumber, 3u);
    QCOMPARE(entries[2].name, QStringLiteral("Wide  "));

    // Two pages and an explicit reload must cause a single read. The result is shared by the
    // pages, and an empty table does not count as unread.
    open();
    closePage();
    open();
    page()->reloadListItems();
    QCOMPARE(LayerToneEditorWidget::splitResourceReads(), 1);
    QVERIFY(LayerToneEditorWidget::s_layerSplitActualNumbers.isEmpty());
    QCOMPARE(unit(0)->form()->splitUiNumber->count(), 0);
    // One entry for each MIDI note, 0 to 127.
    QCOMPARE(unit(0)->form()->keyRangeLow->count(), 128);
    QCOMPARE(InitByWave::loadFromResource(0).isValid(), false);
}

void TstLayerTonePage::initByWaveSwitch()
{
    open();
    page()->show();
    auto *sw = page()->form()->overrideFromSplit;
    resetLog();
    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(page()->isCheckOverride());
    QCOMPARE(keyboardValue(PS::SPEC, 58), 1u);
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(keyboardValue(PS::SPEC, 58), 0u);
    QCOMPARE(sentCount(), 2);
    resetLog();
    // Setting the switch from code changes only the widget. A click is what sends, one message
    // each time.
    page()->setCheckOverride(true);
    QVERIFY(page()->isCheckOverride());
    QCOMPARE(sentCount(), 0);

    page()->form()->tabWidget->setCurrentIndex(2);
    page()->resetWidgetTabPosition();
    QCOMPARE(page()->form()->tabWidget->currentIndex(), 0);
}

void TstLayerTonePage::pasteKeepsSwitch()
{
    open();
    // One plain value and two envelope steps, so the paste has to replace the oscillator in both
    // kinds of block: {0} becomes {3} and {0, 5} becomes {3, 5}.
    m_container->setData(QStringLiteral("99"), 24, {0}, 0, false);
    m_container->setData(QStringLiteral("55"), 37, {0, 5}, 0, false);
    m_container->setData(QStringLiteral("300"), 20, {0, 3}, 0, false);
    page()->setCheckOverride(true);
    unit(0)->copyOscBlock();
    resetLog();
    unit(3)->pasteOscBlock();
    QVERIFY(page()->isCheckOverride());
    QCOMPARE(m_container->getData(key(24, {3})), QStringLiteral("99"));
    QCOMPARE(m_container->getData(key(37, {3, 5})), QStringLiteral("55"));
    QCOMPARE(m_container->getData(key(20, {3, 3})), QStringLiteral("300"));
    QCOMPARE(unit(3)->form()->filterCutoff->value(), 99);
    QCOMPARE(keyboardValue(PS::LAYERTONE, 37, {3, 5}), 55u);
    QVERIFY(sentCount() >= 3);
}

void TstLayerTonePage::envelopeSectionsFoldTogether()
{
    open();
    page()->show();
    auto *button = unit(1)->form()->filterEnvelopeButton;
    QTest::mouseClick(button, Qt::LeftButton);
    // A click in one unit unfolds the same section in all six, which keeps their rows side by
    // side. The other sections stay as they were, and the widget that holds the units has to grow
    // along.
    for (int o = 0; o < 6; ++o) {
        QCOMPARE(unit(o)->form()->filterEnvelopeWidget->minimumHeight(), 620);
        QVERIFY(unit(o)->form()->filterEnvelopeButton->isChecked());
        QCOMPARE(unit(o)->form()->pitchEnvelopeWidget->maximumHeight(), 0);
    }
    QVERIFY(page()->form()->testWidget->minimumHeight() > 620);
    QTest::mouseClick(button, Qt::LeftButton);
    for (int o = 0; o < 6; ++o) {
        QCOMPARE(unit(o)->form()->filterEnvelopeWidget->maximumHeight(), 0);
        QVERIFY(!unit(o)->form()->filterEnvelopeButton->isChecked());
    }
}

void TstLayerTonePage::unitListAndFocus()
{
    // The units are made when the page is opened, not by its constructor.
    LayerToneEditorWidget fresh;
    QVERIFY(fresh.editorUnitList().isEmpty());
    open();
    page()->show();
    // Focus can only be checked on a window that is shown and active, hence the wait here and the
    // activation below.
    QVERIFY(QTest::qWaitForWindowExposed(page()));
    const QList<EditorWidgetBase *> units = page()->editorUnitList();
    QCOMPARE(units.size(), 6);
    for (int o = 0; o < 6; ++o)
        QCOMPARE(static_cast<LayerToneOscUnitWidget *>(units[o])->oscillator(), o);
    page()->activateWindow();
    unit(4)->form()->filterCutoff->setFocus();
    // Moves the focus to the same control of the neighbouring unit, here from unit 4 to 5. At
    // either end the focus stays put and does not wrap round.
    page()->setEditorUnitNext();
    QCOMPARE(QApplication::focusWidget(), unit(5)->form()->filterCutoff);
    page()->setEditorUnitNext();
    QCOMPARE(QApplication::focusWidget(), unit(5)->form()->filterCutoff);
    unit(0)->form()->filterCutoff->setFocus();
    page()->setEditorUnitPrev();
    QCOMPARE(QApplication::focusWidget(), unit(0)->form()->filterCutoff);
}

void TstLayerTonePage::envelopeEditors()
{
    // The constructor takes the index from 0, while the title counts from 1: index 2 gives "OSC3".
    LayerTonePitchEnvelopeEditorWidget pitch(2);
    LayerToneFilterEnvelopeEditorWidget filter(0);
    LayerToneAmpEnvelopeEditorWidget amp(5);
    QCOMPARE(pitch.envelopeTitle(), QStringLiteral("OSC3 Pitch Envelope"));
    QCOMPARE(filter.envelopeTitle(), QStringLiteral("OSC1 Filter Envelope"));
    QCOMPARE(amp.envelopeTitle(), QStringLiteral("OSC6 Amp Envelope"));
    QCOMPARE(pitch.stepNames(),
             QStringList({"Initial", "Attack", "Decay", "Release"}));
    QCOMPARE(int(pitch.stepNames().size()), int(pitch.stepCount()));
    QCOMPARE(amp.stepNames().size(), 7);
    QCOMPARE(filter.stepNames().at(5), QStringLiteral("Release 1"));
    // The release index is a place in stepNames(): 3 of 4 steps for pitch, and 5 of 7 for amp,
    // which has two release steps.
    QCOMPARE(pitch.releaseStepIndex(), 3u);
    QCOMPARE(amp.releaseStepIndex(), 5u);
    QVERIFY(pitch.centerLineVisible());
    QVERIFY(!filter.centerLineVisible());
    QCOMPARE(amp.levelPsId(), 37u);
    QCOMPARE(filter.timePsId(), 31u);
    PsDataContainer c(PS::LAYERTONE);
    pitch.setPsData(&c);
    pitch.initialize();
    QCOMPARE(pitch.windowTitle(), QStringLiteral("OSC3 Pitch Envelope"));
    QCOMPARE(pitch.stepColumns().size(), 4);
}

void TstLayerTonePage::publishedSplitChoice()
{
    open();
    // Collects the types of the requested message dialogs, so the test can show that none, or
    // exactly one, was asked for.
    nuv::test::MessageCounter counter;
    nuv::lodge::gui::MessageDialog::setConnection(true, SIGNAL(requested(int)), &counter,
                                                  SLOT(take(int)));
    // The list is filled by hand because the combo box needs two entries for a choice to be a
    // change.
    PsItemStringTable::s_instance.assign({PS::LAYERTONE, 2}, {"A", "B"}, {0, 1});
    unit(1)->reloadListItems();
    auto *combo = unit(1)->form()->splitUiNumber;
    QCOMPARE(combo->count(), 2);

    KeyboardSimulator::Address at;
    at.category = PS::LAYERTONE;
    at.memType = PS::Work;
    at.id = 1;
    at.blocks[0] = 1;
    // The page's switch is set opposite to the keyboard's, and the stored split to 0 while the
    // keyboard holds 17. Both can then only be right if the choice read them back from the
    // keyboard.
    for (unsigned setting : {0u, 1u}) {
        m_keyboard->setParameter(at, {17});
        KeyboardSimulator::Address spec;
        spec.category = PS::SPEC;
        spec.memType = PS::Work;
        spec.id = 58;
        m_keyboard->setParameter(spec, {setting});
        page()->setCheckOverride(!setting);
        m_container->setData(QStringLiteral("0"), 1, {1}, 0, false);
        m_container->setData(QStringLiteral("5"), 24, {1}, 0, false);
        resetLog();
        // Picks the other entry each time, since setting the current index again would emit no
        // change.
        combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
        QCOMPARE(m_container->getDataAsPsValue(key(1, {1})), 17u);
        QCOMPARE(page()->isCheckOverride(), setting != 0);
        QCOMPARE(sentCount(), 1); // the UI number only
        QCOMPARE(m_container->getData(key(24, {1})), QStringLiteral("5")); // no row: nothing
        QCOMPARE(m_container->m_sendCounter, 0);
    }
    QVERIFY(counter.types.isEmpty());

    // Behind other keyboard work longer than a read waits, the choice, which has gone out,
    // takes the keyboard's split once the keyboard is free.
    m_keyboard->setParameter(at, {23});
    auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    comm->registerWaitCommand(1200, nuv::lodge::comm::CommandQueue::Normal);
    combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
    QCOMPARE(m_container->getDataAsPsValue(key(1, {1})), 23u);
    QVERIFY(counter.types.isEmpty());
    // Lets the queue run empty, so that the failure below comes from the silent keyboard and not
    // from the waiting command.
    QTRY_VERIFY_WITH_TIMEOUT(!comm->isBusy(), 30000);

    m_keyboard->setPersistentFault({KeyboardSimulator::Fault::Silence});
    page()->setCheckOverride(true);
    combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
    // Removed before the checks, because a failed QCOMPARE returns at once and would leave the
    // keyboard silent for later tests.
    m_keyboard->setPersistentFault({});
    // An unanswered read asks for one dialog, leaves the switch as it was and still brings the
    // send counter back to 0.
    QCOMPARE(counter.types, QList<int>({1}));
    QCOMPARE(m_container->m_sendCounter, 0);
    QVERIFY(page()->isCheckOverride());

    // The converter: the smallest UI number of an actual split, none as -1.
    auto &table = LayerToneEditorWidget::s_layerSplitActualNumbers;
    // The table maps UI number to actual split. Split 4 is found under 9 and 3, so the answer is
    // 3; split 2 has only 5, and 7 is not there.
    table = {{9, 4}, {3, 4}, {5, 2}};
    QCOMPARE(LayerToneOscUnitWidgetForPublish::splitUiNumberOf(4), 3);
    QCOMPARE(LayerToneOscUnitWidgetForPublish::splitUiNumberOf(2), 5);
    QCOMPARE(LayerToneOscUnitWidgetForPublish::splitUiNumberOf(7), -1);
    // The table is static and outlives the page, so it is emptied for whatever runs next.
    table.clear();
}

// The test class is declared in a .cpp with Q_OBJECT, so its moc output has to be included after
// the class, here at the end.
BRIMLET_SHARDED_TEST_MAIN(TstLayerTonePage)
#include "tst_layertonepage.moc"
