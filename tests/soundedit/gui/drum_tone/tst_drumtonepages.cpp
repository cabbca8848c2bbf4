/*
 * Tests the drum and tone editor pages on two levels. The bare forms are built on a plain widget
 * and checked for object counts, names and captions. The page tests open a page on a data
 * container, edit through its controls or through the container, and compare what the controls
 * show, what the container stores and what the simulated keyboard received. The inherited m_page
 * and m_container hold the page under test and its data, while several tone tests share one page
 * that lives until the end of the run. Where messages are counted, resetLog() comes after the
 * set-up and before the edit, so that sentCount() starts from there.
 */
#include "DrumEditorWidget.h"
#include "DspEditorWidget.h"
#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "KeyboardSimulator.h"
#include "LFOWaveSelectWidget.h"
#include "LookupComboBox.h"
#include "PageTestSupport.h"
#include "PsDataContainer.h"
#include "PsDataList.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Settings.h"
#include "SimpleFader.h"
#include "ToneEditorWidget.h"
#include "ToneEditorWidgetSub.h"
#include "ToneParameterNameDelegate.h"
#include "VelkSession.h"
#include "ui_DrumEditorWidget.h"
#include "ui_ToneEditorWidget.h"
#include "ToneEditorWidgetSubForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
using nuv::velk::data::Settings;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;

// QTest::addColumn and QFETCH pass values through QVariant, so the memory type must be a
// registered metatype. The macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(PS::MemType)

namespace {

// Unscoped, so a value converts to the int column of the data tables; the tests cast it back with
// Form(form).
enum Form { Drum, Tone, Lower };

// Totals of one walk through a form. The names list gets one entry for each counted object, so its
// size equals objects, and the difference between objects and widgets is the number of layouts.
struct FormCount
{
    int objects = 0; // widgets and layouts below the page
    int widgets = 0;
    int parts = 0;
    QStringList names;
};

// Walks the form's own objects: the insides of controls and of the scroll area are not
// the form's.
void countForm(QObject *object, FormCount &count)
{
    for (QObject *child : object->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // Other children, such as actions or button groups, are neither counted nor entered.
        if (!widget && !qobject_cast<QLayout *>(child))
            continue;
        // Qt gives its own helper children names with this prefix, for example the viewport of a
        // scroll area.
        if (child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ++count.objects;
        count.names << child->objectName();
        if (widget)
            ++count.widgets;
        // A cross-cast from QObject to the mixin, which qobject_cast cannot do for a class that is
        // not a QObject. A part is also a widget here, so it adds to both counts.
        if (dynamic_cast<EditorPartsMixin *>(child))
            ++count.parts;
        // These controls are counted themselves but not entered; otherwise the popup view of a
        // combo box or the inside of a composite part would change the totals.
        const bool opaque = dynamic_cast<EditorPartsMixin *>(child) || qobject_cast<QComboBox *>(child)
                || qobject_cast<QAbstractButton *>(child) || qobject_cast<QLineEdit *>(child);
        // The content widget is a child of the viewport, not a direct child of the area, so it is
        // fetched through widget(). It must be counted by hand, because the recursive call counts
        // what lies below its argument and not the argument itself.
        if (auto *area = qobject_cast<QScrollArea *>(child)) {
            if (area->widget()) {
                ++count.objects;
                ++count.widgets;
                count.names << area->widget()->objectName();
                countForm(area->widget(), count);
            }
        } else if (!opaque) {
            countForm(child, count);
        }
    }
}

// The bare form on a plain widget, as the page's constructor sets it up.
struct BareForm
{
    // Sets up one of the three forms on the page. The members of the other two structs stay
    // value-initialized, so a test may use just the one that matches the form it asked for.
    explicit BareForm(Form form)
    {
        switch (form) {
        case Drum:
            drum.setupUi(&page);
            break;
        case Tone:
            tone.setupUi(&page);
            break;
        case Lower:
            lower.setupUi(&page);
            break;
        }
    }
    // Valid just for a BareForm built with Drum, since the other cases never fill the drum struct.
    void retranslate()
    {
        drum.retranslateUi(&page);
    }
    // The widgets made by setupUi are children of this page and are deleted with it; the structs
    // hold plain pointers to them.
    QWidget page;
    Ui_DrumEditorWidget drum {};
    Ui_ToneEditorWidget tone {};
    Ui_ToneEditorWidgetSub lower {};
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once for each
// row of its _data partner. The order matters little to tests that open their own page, but those
// on the shared tone page inherit the values left by earlier rows.
class TstDrumTonePages : public nuv::test::PageTest
{
    Q_OBJECT
public:
    // The test object is constructed before initTestCase() runs, so this call comes before the
    // keyboard and the session are started.
    TstDrumTonePages() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void formsHoldTheirObjects_data();
    void formsHoldTheirObjects();
    void captionsKeepTheirBlanks_data();
    void captionsKeepTheirBlanks();
    void secondRetranslateKeepsTexts();

    void drumKeySwitchRebindsAndStoresNothing();
    void drumPitchFaders_data();
    void drumPitchFaders();
    void drumCopyAndPasteAnotherKey();
    void drumListsAndPitchWindow();

    void toneEchoesToWork_data();
    void toneEchoesToWork();
    void toneSyncPart_data();
    void toneSyncPart();
    void toneAnnouncesChanges();
    void timbreNumberDelegates();
    void toneEnvelopeButtons();

    void lowerPanelDepthsSwitchesAndDsp();

private:
    // Makes a fresh page of the given type on the chosen set and returns it, with ownership in
    // m_page. The prepare callback receives the container, so a test can store values for the page
    // to show.
    template<typename Page>
    Page *open(PS::MemType memType = PS::Work, int number = 0, const Prepare &prepare = {})
    {
        m_page.reset(); // the old page goes before the new one is made
        return openAt(new Page, memType, number, prepare);
    }

    // One page for the table tests that only change the set's memory type and number.
    ToneEditorWidget *sharedTonePage(PS::MemType memType, int number)
    {
        // The first call builds the page through open() and then releases it from m_page, so that
        // the clean-up after each row no longer reaches it. Container and page are remembered as a
        // pair.
        if (!m_sharedTone) {
            open<ToneEditorWidget>();
            m_sharedTone.reset(static_cast<ToneEditorWidget *>(m_page.release()));
            m_sharedContainer = m_container;
            m_container = nullptr;
        }
        // Later calls keep the page and point its container at another set. Control values, check
        // boxes and combo box choices survive from the previous row, so a test must set whatever
        // it depends on.
        m_sharedContainer->setPsRelationship(memType, number);
        // Done on each call, because a test in between may have opened a page of its own and left
        // m_container pointing elsewhere or null.
        m_container = m_sharedContainer;
        return m_sharedTone.get();
    }

    // Stays null until a test first asks for the shared page.
    std::unique_ptr<ToneEditorWidget> m_sharedTone;
    // The container that belongs to m_sharedTone; kept apart from m_container, which follows the
    // page of the current test.
    PsDataContainer *m_sharedContainer = nullptr;
};

void TstDrumTonePages::initTestCase()
{
    // If this check fails, Qt Test skips the test functions, since none of them can work without
    // the keyboard.
    QVERIFY(startKeyboard());
    // Disabled: the tests write no settings file.
    startSession(QStringLiteral("tst_drumtonepages"));
}

void TstDrumTonePages::cleanupTestCase()
{
    // The shared page is outside the reach of cleanup(), so it is deleted here, while the keyboard
    // is still running.
    m_sharedTone.reset();
    stopKeyboard();
}

void TstDrumTonePages::cleanup()
{
    // Qt Test calls cleanup() after each row even when a failed check made the test return early,
    // so the next row does not start with a left-over page.
    closePage();
}

// ---- forms -------------------------------------------------------------------

void TstDrumTonePages::formsHoldTheirObjects_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("objects");
    QTest::addColumn<int>("widgets");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("pageName");
    // The drum form: 253 objects below the page (254 with it), 54 parts and the
    // "Pitch Env" button.
    QTest::newRow("drum") << int(Drum) << 253 << 179 << 54 << "DrumEditorWidget";
    // Objects are written as widgets plus layouts: 92 + 34 = 126 here and 226 + 89 = 315 for the
    // lower panel. The drum row's 253 objects and 179 widgets leave 74 layouts.
    QTest::newRow("tone") << int(Tone) << 92 + 34 << 92 << 22 << "ToneEditorWidget";
    QTest::newRow("lower panel") << int(Lower) << 226 + 89 << 226 << 68 << "ToneEditorWidgetSub";
}

void TstDrumTonePages::formsHoldTheirObjects()
{
    QFETCH(int, form);
    QFETCH(int, objects);
    QFETCH(int, widgets);
    QFETCH(int, parts);
    QFETCH(QString, pageName);
    BareForm bare {Form(form)};
    QCOMPARE(bare.page.objectName(), pageName);
    QCOMPARE(bare.page.windowTitle(), QStringLiteral("Form"));
    FormCount count;
    countForm(&bare.page, count);
    QCOMPARE(count.widgets, widgets);
    QCOMPARE(count.parts, parts);
    // Compared after the widgets, so a mismatch here comes from the layouts alone.
    QCOMPARE(count.objects, objects);
    // Names must be unique and, as checked below, not empty; a lookup with findChild by name would
    // otherwise be ambiguous.
    QStringList unique = count.names;
    unique.removeDuplicates();
    QCOMPARE(unique.size(), count.names.size());
    QVERIFY(!count.names.contains(QString()));

    // A name set before stays.
    QWidget named;
    // setupUi names the page only if it has no name yet, so a name given by the owner survives.
    named.setObjectName(QStringLiteral("kept"));
    Ui_ToneEditorWidgetSub other;
    other.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("kept"));
}

void TstDrumTonePages::captionsKeepTheirBlanks_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("caption");
    // The blanks around the line break and at the start of a caption belong to the text. They are
    // compared exactly, so trimming a caption in the form breaks its row.
    QTest::newRow("drum TVF init") << int(Drum) << "label_38" << "Init\n Level";
    QTest::newRow("drum TVA init") << int(Drum) << "label_45" << "Init\n Level";
    QTest::newRow("drum reverb") << int(Drum) << "label_4" << "Reverb\nSend";
    QTest::newRow("tone selector legend") << int(Tone) << "label_2" << "      0: Off 1: On 2: Both";
    QTest::newRow("tone noise") << int(Tone) << "sysFxOverrideLabel_8" << "Noise \nEnable";
    QTest::newRow("tone sync") << int(Tone) << "label_50" << "Sync\nPart";
    QTest::newRow("lower key-on resonance") << int(Lower) << "label_66" << "Reso\nnance";
    QTest::newRow("lower key-off resonance") << int(Lower) << "label_92" << "Resonance";
}

void TstDrumTonePages::captionsKeepTheirBlanks()
{
    QFETCH(int, form);
    QFETCH(QString, object);
    QFETCH(QString, caption);
    BareForm bare {Form(form)};
    // Returns null if the name is missing or belongs to something other than a QLabel; the check
    // below stops before the pointer is used.
    auto *label = bare.page.findChild<QLabel *>(object);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
}

void TstDrumTonePages::secondRetranslateKeepsTexts()
{
    BareForm drum(Drum);
    // The key list is empty on the bare form. Its 128 entries are there once a page is opened, as
    // drumKeySwitchRebindsAndStoresNothing() checks.
    QCOMPARE(drum.drum.assignKeySelect->count(), 0);
    QCOMPARE(drum.drum.assignKeySelect->currentIndex(), -1);
    // setupUi has already set the texts once, so this is the second pass.
    drum.retranslate();
    QCOMPARE(drum.drum.groupBox_4->title(), QString());
    QCOMPARE(drum.drum.groupBox->title(), QString());
    QCOMPARE(drum.drum.splitGroupBox3_2->title(), QStringLiteral("Inst 4"));

    BareForm tone(Tone);
    // The echo to Work is on by default in the form itself, before a page has done anything.
    QVERIFY(tone.tone.sendDataToWork->isChecked());
    QCOMPARE(tone.tone.syncPartCombobox->count(), 0);
    // Just an empty host here; on a page it becomes the parent of the lower panel.
    QVERIFY(tone.tone.publishWidget->children().isEmpty());
    const QStringList row {tone.tone.kffEnvButton->text(), tone.tone.tvaEnvButton->text(),
                           tone.tone.pitchEnvButton->text(), tone.tone.tvfEnvButton->text()};
    QCOMPARE(row, (QStringList {"KFF", "TVA", "Pitch", "TVF"}));

    BareForm lower(Lower);
    auto *stretch = lower.lower.stretchTuning;
    // Picks the second entry so that the effect on the selection shows. Retranslating fills the
    // list anew: the choice falls back to the first entry, "Direct", and the list still has two
    // entries after two more passes, not four or six.
    stretch->setCurrentIndex(1);
    lower.lower.retranslateUi(&lower.page);
    lower.lower.retranslateUi(&lower.page);
    QCOMPARE(stretch->currentText(), QStringLiteral("Direct"));
    QCOMPARE(stretch->count(), 2);
    QCOMPARE(stretch->itemText(0), QStringLiteral("Direct"));
    QCOMPARE(stretch->itemText(1), QStringLiteral("DSP"));
}

// ---- drum page ----------------------------------------------------------------

void TstDrumTonePages::drumKeySwitchRebindsAndStoresNothing()
{
    // A block of {60} addresses key 60, while the empty block of the vibrato rate addresses a
    // value shared by the whole set. That difference is what the test relies on after the key
    // switch.
    auto *page = open<DrumEditorWidget>(PS::Work, 0, [](PsDataContainer *c) {
        c->setData(QStringLiteral("101"), 9, {60}, 0, false);  // volume
        c->setData(QStringLiteral("33"), 19, {60}, 0, false);  // TVF attack time
        c->setData(QStringLiteral("1"), 2, {60}, 0, false);    // rx note-off
        c->setData(QStringLiteral("70"), 37, {}, 0, false);    // vibrato rate
    });
    auto *ui = page->form();
    QCOMPARE(ui->assignKeySelect->count(), 128);
    QCOMPARE(ui->assignKeySelect->itemText(0), QStringLiteral("C -1"));
    // The list index is the key number: 127 = 10 * 12 + 7, which is the eighth note, G, of the
    // octave numbered 10 - 1 = 9.
    QCOMPARE(ui->assignKeySelect->itemText(127), QStringLiteral("G  9"));
    QCOMPARE(ui->assignKeySelect->currentIndex(), 0);
    // The page has not been shown, so isVisible() would be false for everything; isHidden() tells
    // whether the widget itself was hidden.
    QVERIFY(ui->splitWidget->isHidden());
    QCOMPARE(ui->lfoVibRate->value(), 70);
    // The page starts at key 0, so the 101 stored for key 60 must not show yet. Without this check
    // the comparison after the switch would prove nothing.
    QVERIFY(ui->volume->value() != 101);

    resetLog();
    QSignalSpy changes(m_container, SIGNAL(changed()));
    // Switching the key gives the instrument parts a new block and loads their values. Filling the
    // controls must not count as an edit, hence the two zero counts at the end.
    ui->assignKeySelect->setCurrentIndex(60);
    QCOMPARE(ui->volume->value(), 101);
    QCOMPARE(ui->tvfAttackTime->value(), 33);
    QVERIFY(ui->rxNoteOff->isOn());
    QCOMPARE(ui->lfoVibRate->value(), 70);
    const QList<EditorPartsMixin *> parts = page->instrumentParts();
    QCOMPARE(parts.size(), 28);
    for (int i = 0; i < parts.size(); ++i) {
        const Block block = EditorWidgetBase::getPsBlockFromParts(parts[i]->asWidget());
        // value(0) yields 0 for an empty block instead of asserting, so an unbound part fails the
        // comparison with 60.
        QCOMPARE(block.value(0), 60);
        // The last four of the 28 parts carry a second index: part 24 has block {60, 0} and part
        // 27 has {60, 3}.
        if (i >= 24)
            QCOMPARE(block, (Block {60, static_cast<unsigned short>(i - 24)}));
    }
    // A value of the whole set keeps its empty block, which is why the rate still shows 70 for key
    // 60.
    QCOMPARE(EditorWidgetBase::getPsBlockFromParts(ui->lfoVibRate), Block {});
    QCOMPARE(page->pitchEnvelopeEditor()->instBlock, 60);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(sentCount(), 0);
}

void TstDrumTonePages::drumPitchFaders_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<unsigned int>("stored");
    QTest::addColumn<qulonglong>("coarse");
    QTest::addColumn<qulonglong>("fine");
    // The pitch is (coarse - 64) * 512 + (fine - 512), stored as a 16-bit two's complement number.
    // Reading 300 gives the nearest coarse step, +1, and 300 - 512 = -212, so the faders stand at
    // 65 and 300.
    QTest::newRow("0 shows 0/0") << false << 0u << 64ull << 512ull;
    QTest::newRow("cent 300 shows 1/-212") << false << 300u << 65ull << 300ull;
    QTest::newRow("1/0 stores 512") << true << 512u << 65ull << 512ull;
    // -64 * 512 + 5 = -32763, which is 65536 - 32763 = 32773 as an unsigned 16-bit number. The
    // lowest pitch, -32768, becomes 32768.
    QTest::newRow("0/+5 stores key -64 cent 5") << true << 32773u << 0ull << 517ull;
    // Shown -64 and -412: below the lowest pitch, kept at the lowest.
    QTest::newRow("-64/-412 stores the lowest") << true << 32768u << 0ull << 100ull;
    QTest::newRow("-64/-1 stores the lowest") << true << 32768u << 0ull << 511ull;
}

void TstDrumTonePages::drumPitchFaders()
{
    QFETCH(bool, store);
    QFETCH(unsigned int, stored);
    QFETCH(qulonglong, coarse);
    QFETCH(qulonglong, fine);
    constexpr unsigned int KeyCent = 5;
    auto *page = open<DrumEditorWidget>(PS::Work, 0, [&](PsDataContainer *c) {
        // The rows that only show a pitch store it for key 0, the key a new page starts with. The
        // other rows leave it unset and edit the faders instead.
        if (!store)
            c->setData(QString::number(stored), KeyCent, {0}, 0, false);
    });
    auto *ui = page->form();
    if (!store) {
        QCOMPARE(ui->dcoCoarse->value(), coarse);
        QCOMPARE(ui->dcoFine->value(), fine);
        // The faders hold raw values from 0 upwards; subtracting the display offset gives the
        // signed number shown, so raw 65 reads as +1.
        QCOMPARE(ui->dcoCoarse->displayOffset(), 64ull);
        QCOMPARE(ui->dcoFine->displayOffset(), 512ull);
        return;
    }
    resetLog();
    ui->dcoFine->setValue(fine);
    ui->dcoCoarse->setValue(coarse);
    // The container keeps the pitch as decimal text and the keyboard as a number. Both must hold
    // the combined value after the second edit.
    QCOMPARE(m_container->getData(KeyCent, {0}, 0), QString::number(stored));
    QCOMPARE(keyboardValue(PS::DRUM, KeyCent, {0}), stored);
    // One whole value per edit, never halves.
    QCOMPARE(sentCount(), 2);
}

void TstDrumTonePages::drumCopyAndPasteAnotherKey()
{
    auto *page = open<DrumEditorWidget>(PS::Work, 0, [](PsDataContainer *c) {
        c->setData(QStringLiteral("90"), 9, {36}, 0, false);      // volume
        // Split values have a two-part block of key and split number; splits 0 and 15 are the two
        // ends checked after the paste.
        c->setData(QStringLiteral("77"), 32, {36, 0}, 0, false);  // split 0 volume
        c->setData(QStringLiteral("20"), 33, {36, 15}, 0, false); // split 15 pan
        c->setData(QStringLiteral("50"), 16, {36, 1}, 0, false);  // pitch envelope level
    });
    auto *ui = page->form();
    ui->assignKeySelect->setCurrentIndex(36);
    // The slot is called by name through the meta-object, and invokeMethod returns false if the
    // page has no such slot.
    QVERIFY(QMetaObject::invokeMethod(page, "copyCurrentInstBlock"));
    ui->assignKeySelect->setCurrentIndex(38);
    // Makes sure that key 38 does not have the copied volume beforehand, so that the 90 found
    // later must come from the paste.
    QVERIFY(ui->volume->value() != 90);
    resetLog();
    QVERIFY(QMetaObject::invokeMethod(page, "pasteCurrentInstBlock"));
    QCOMPARE(m_container->getData(9, {38}, 0), QStringLiteral("90"));
    QCOMPARE(m_container->getData(32, {38, 0}, 0), QStringLiteral("77"));
    QCOMPARE(m_container->getData(33, {38, 15}, 0), QStringLiteral("20"));
    // The copied block covers the instrument and its splits but leaves the pitch envelope of the
    // target key alone.
    QVERIFY(m_container->getData(16, {38, 1}, 0) != QStringLiteral("50"));
    QCOMPARE(ui->volume->value(), 90);
    // Pasting is a real edit: the values go to the keyboard as well as into the container.
    QCOMPARE(keyboardValue(PS::DRUM, 33, {38, 15}), 20u);
}

void TstDrumTonePages::drumListsAndPitchWindow()
{
    auto *page = open<DrumEditorWidget>();
    auto *ui = page->form();
    QCOMPARE(ui->assignGroup->count(), 16);
    QCOMPARE(ui->assignGroup->itemText(0), QStringLiteral("OFF"));
    QCOMPARE(ui->assignGroup->itemText(15), QStringLiteral("15"));
    QCOMPARE(ui->lineSelect->count(), 3);
    for (QWidget *host : {ui->lfoVibWave, ui->lfoAmpWave}) {
        auto *selector = host->findChild<LFOWaveSelectWidget *>();
        // The form supplies an empty host; the selector must be in its layout, at index 0, and not
        // merely be a child of it. The null checks come first, so a missing layout fails the test
        // instead of crashing it.
        QVERIFY(selector && host->layout() && host->layout()->indexOf(selector) == 0);
        QCOMPARE(selector->findChild<QComboBox *>()->count(), 7);
    }
    QCOMPARE(ui->splitUiNumber0->category, int(PS::SPLIT));
    QSignalSpy requests(page, SIGNAL(otherEditorRequired(int, QString)));
    // Emitted by hand to stand for the user's request. The page must pass it on once, with the
    // category of the combo box.
    emit ui->splitUiNumber2->psFileSpecified(ui->splitUiNumber2->category, QStringLiteral("s"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), int(PS::SPLIT));

    auto *editor = page->pitchEnvelopeEditor();
    QVERIFY(editor->isWindow() && editor->isHidden());
    QCOMPARE(editor->windowTitle(), QStringLiteral("DrumPitchEnvelopeEditor"));
    page->show();
    // The button is disabled while its window is open and enabled again by closing it, so a second
    // click cannot ask for the window again.
    ui->pitchEnvButton->click();
    QVERIFY(editor->isVisible());
    QVERIFY(!ui->pitchEnvButton->isEnabled());
    editor->close();
    QVERIFY(ui->pitchEnvButton->isEnabled());

    // Publishing hides the chorus send and the line selection together with their labels; the
    // volume stands for the controls that stay.
    page->setupForPublish();
    QVERIFY(ui->chorusSend->isHidden() && ui->chorusSendLabel->isHidden());
    QVERIFY(ui->lineSelect->isHidden() && ui->lineSelectLabel->isHidden());
    QVERIFY(!ui->volume->isHidden());
}

// ---- tone page ----------------------------------------------------------------

void TstDrumTonePages::toneEchoesToWork_data()
{
    QTest::addColumn<PS::MemType>("memType");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<int>("messages");
    // Two messages mean the edit plus its copy to Work number 0, and an edit of Work itself also
    // gives two. For User the ticked box adds nothing, and without the tick just the edit is sent.
    QTest::newRow("preset") << PS::Preset << true << 2;
    QTest::newRow("preset2") << PS::Preset2 << true << 2;
    QTest::newRow("work") << PS::Work << true << 2;
    QTest::newRow("user") << PS::User << true << 1;
    QTest::newRow("unchecked") << PS::Preset << false << 1;
}

void TstDrumTonePages::toneEchoesToWork()
{
    QFETCH(PS::MemType, memType);
    QFETCH(bool, echo);
    QFETCH(int, messages);
    constexpr unsigned int Level = 41;
    // Number 3 keeps the edited set apart from Work number 0, the target of the echo.
    auto *page = sharedTonePage(memType, memType == PS::Work ? 0 : 3);
    page->form()->sendDataToWork->setChecked(echo);
    // Clears the value that an earlier row may have echoed, so that 0 afterwards means that
    // nothing reached Work.
    m_keyboard->setParameter({PS::TONE, PS::Work, 0, {{0, 0, 0, 0}}, Level}, {0});
    resetLog();
    auto *dial = page->lowerPanel()->form()->level;
    // The shared page may still show the value of the last row. Choosing between 90 and 91
    // guarantees a real change, and neither can be mistaken for the 0 set above.
    dial->setValue(dial->value() == 90 ? 91 : 90);
    const unsigned int value = unsigned(dial->value());
    QCOMPARE(sentCount(), messages);
    QCOMPARE(keyboardValue(PS::TONE, Level, {}, PS::Work, 0), messages == 2 || memType == PS::Work
                     ? value : 0u);
}

void TstDrumTonePages::toneSyncPart_data()
{
    QTest::addColumn<PS::MemType>("memType");
    QTest::addColumn<int>("toneNumber"); // -1: nothing sent
    // The test uses set number 5, and each expected tone number is a start for the memory type
    // plus 5: Work 1830, Preset2 1820, Preset 0 and User 1170. Dwl has no tone number to send.
    QTest::newRow("work") << PS::Work << 1835;
    QTest::newRow("preset2") << PS::Preset2 << 1825;
    QTest::newRow("preset") << PS::Preset << 5;
    QTest::newRow("user") << PS::User << 1175;
    QTest::newRow("dwl") << PS::Dwl << -1;
}

void TstDrumTonePages::toneSyncPart()
{
    QFETCH(PS::MemType, memType);
    QFETCH(int, toneNumber);
    constexpr unsigned int PartToneNum = 228;
    auto *page = sharedTonePage(memType, 5);
    // Moves away from "3" first. The shared page keeps its choice between rows while the setting
    // is removed at the end, so choosing "3" again would otherwise be no change and store nothing.
    page->form()->syncPartCombobox->setCurrentIndex(0);
    QCOMPARE(page->form()->syncPartCombobox->count(), 48);
    page->form()->syncPartCombobox->setCurrentText(QStringLiteral("3"));
    // The list counts parts from 1 and the setting from 0, so "3" is stored as 2, the same index
    // as in the block of the part's address below.
    QCOMPARE(Settings::s_current->m_values.value("ToneSyncPart").toInt(), 2);
    const KeyboardSimulator::Address part {PS::PATCH, PS::Work, 0, {{2, 0, 0, 0}}, PartToneNum};
    // 7 is none of the expected tone numbers, so finding it unchanged in the Dwl row shows that
    // nothing was written.
    m_keyboard->setParameter(part, {7});
    resetLog();
    page->reload();
    if (toneNumber < 0) {
        QCOMPARE(sentCount(), 0);
        QCOMPARE(keyboardValue(PS::PATCH, PartToneNum, {2}), 7u);
    } else {
        QCOMPARE(sentCount(), 1);
        QCOMPARE(keyboardValue(PS::PATCH, PartToneNum, {2}), unsigned(toneNumber));
    }
    // Holds for Dwl as well, although nothing is sent there.
    QCOMPARE(m_container->getData(74, {}, 0), QStringLiteral("1"));
    // The settings outlive the page. toneEnvelopeButtons() later expects part 1 because nothing is
    // stored.
    Settings::s_current->m_values.remove("ToneSyncPart");
}

void TstDrumTonePages::toneAnnouncesChanges()
{
    auto *page = sharedTonePage(PS::Work, 0);
    QSignalSpy line(page, SIGNAL(dspLineSelectChanged(bool)));
    QSignalSpy other(page, SIGNAL(parameterChanged(unsigned int, QString)));
    // Parameter 40 has its own signal with a bool and must not appear in parameterChanged as well;
    // parameter 41 stands for the others, reported by id and text.
    m_container->setData(1u, 40, {}, 0, false);
    m_container->setData(0u, 40, {}, 0, false);
    QCOMPARE(line.count(), 2);
    QCOMPARE(line.at(0).at(0).toBool(), true);
    QCOMPARE(line.at(1).at(0).toBool(), false);
    QCOMPARE(other.count(), 0);
    m_container->setData(QStringLiteral("77"), 41, {}, 0, false);
    QCOMPARE(other.count(), 1);
    QCOMPARE(other.at(0).at(0).toUInt(), 41u);
    QCOMPARE(other.at(0).at(1).toString(), QStringLiteral("77"));
}

void TstDrumTonePages::timbreNumberDelegates()
{
    using nuv::lodge::sysex::PS::PsUtility;
    // The expected list in its fixed order: preset names, numbered preset data, then the Preset2
    // names. The order counts because a timbre's value is its position in the list.
    const QStringList drumNames = [] {
        QStringList names = PsItemStringTable::getPresetPsList(PS::DRUM).names;
        for (int i = 0; i < PsUtility::categoryInfo(PS::DRUM).areaCount[PS::Preset]; ++i)
            names << QStringLiteral("DrumPresetData%1").arg(i);
        return names + PsItemStringTable::getPreset2PsList(PS::DRUM).names;
    }();
    // Guards against an area count of zero, with which the middle section would be empty and go
    // untested.
    QVERIFY(drumNames.contains(QStringLiteral("DrumPresetData0")));

    ToneParameterNameDelegate plain;
    plain.initialize();
    QCOMPARE(plain.currentCategory(), PS::MELODY);
    // The names are case-sensitive: "Drum" is not recognized and leaves the category at MELODY,
    // while "drum" switches it.
    plain.setTimbreNumList(QStringLiteral("Drum"));
    QCOMPARE(plain.currentCategory(), PS::MELODY);
    plain.setTimbreNumList(QStringLiteral("drum"));
    QCOMPARE(plain.currentCategory(), PS::DRUM);
    QCOMPARE(plain.getStringList(), drumNames);
    QCOMPARE(plain.getPsValueList().size(), drumNames.size());
    // Values run from 0 to size - 1 across all three sections without a gap.
    QCOMPARE(plain.getPsValueList().last(), unsigned(drumNames.size() - 1));
    plain.setTimbreNumList(QStringLiteral("wymelody"));
    QCOMPARE(plain.currentCategory(), PS::WYMELODY);

    auto *page = open<ToneEditorWidget>(PS::Work, 0, [](PsDataContainer *c) {
        // Parameter 1 holds the key-on type and parameter 19 the key-off type, both as text.
        c->setData(QStringLiteral("LayerTone"), 1, {}, 0, false);
        c->setData(QStringLiteral("Piano"), 19, {}, 0, false);
    });
    auto *ui = page->form();
    QCOMPARE(ui->keyOnTimbreType->count(), 6);
    QCOMPARE(ui->keyOnTimbreType->currentText(), QStringLiteral("LayerTone"));
    QCOMPARE(ui->keyOnTimbreNumber->category, int(PS::LAYERTONE));
    QCOMPARE(ui->keyOffTimbreNumber->category, int(PS::PIANO));
    // Changing the key-on type must store the text and refill the key-on number list, while the
    // key-off side keeps PIANO.
    ui->keyOnTimbreType->setCurrentText(QStringLiteral("Drum"));
    QCOMPARE(m_container->getData(1, {}, 0), QStringLiteral("Drum"));
    QCOMPARE(ui->keyOnTimbreNumber->category, int(PS::DRUM));
    QStringList shown;
    for (int i = 0; i < ui->keyOnTimbreNumber->count(); ++i)
        shown << ui->keyOnTimbreNumber->itemText(i);
    QCOMPARE(shown, drumNames);
    QCOMPARE(ui->keyOffTimbreNumber->category, int(PS::PIANO));

    QSignalSpy requests(page, SIGNAL(otherEditorRequired(int, QString)));
    emit ui->keyOnTimbreNumber->psFileSpecified(ui->keyOnTimbreNumber->category, QStringLiteral("x"));
    emit ui->keyOffTimbreNumber->psFileSpecified(ui->keyOffTimbreNumber->category, QStringLiteral("y"));
    // Of the two signals, the one from the key-on list is passed on; the key-off list raises no
    // request.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), int(PS::DRUM));
}

void TstDrumTonePages::toneEnvelopeButtons()
{
    // The rows follow the order of envelopeEditors(), because index i picks both the button and
    // its window. Pitch envelopes have three steps, the others seven.
    const struct
    {
        const char *button;
        const char *title;
        int steps;
    } windows[] = {
            {"kffEnvButton", "ToneKffEnvelopeEditor", 7},
            {"tvaEnvButton", "ToneTvaEnvelopeEditor", 7},
            {"tvfEnvButton", "ToneTvfEnvelopeEditor", 7},
            {"pitchEnvButton", "TonePitchEnvelopeEditor", 3},
            {"keyOffKffEnvButton", "ToneKeyOffKffEnvelopeEditor", 7},
            {"keyOffTvaEnvButton", "ToneKeyOffTvaEnvelopeEditor", 7},
            {"keyOffTvfEnvButton", "ToneKeyOffTvfEnvelopeEditor", 7},
            {"keyOffPitchEnvButton", "ToneKeyOffPitchEnvelopeEditor", 3},
    };
    auto *page = open<ToneEditorWidget>();
    page->show();
    // Nothing stored: the first part.
    QCOMPARE(page->form()->syncPartCombobox->currentText(), QStringLiteral("1"));
    // Checked before the loop, which uses eight indexes into this list.
    QCOMPARE(page->envelopeEditors().size(), 8);
    for (int i = 0; i < 8; ++i) {
        const QString what = QString::fromLatin1(windows[i].button);
        auto *push = page->findChild<QAbstractButton *>(what);
        QVERIFY2(push, qPrintable(what));
        EnvelopeEditorWidget *window = page->envelopeEditors().at(i);
        QVERIFY2(window->isHidden(), qPrintable(what));
        QCOMPARE(window->windowTitle(), QString::fromLatin1(windows[i].title));
        QCOMPARE(window->stepRows().size(), windows[i].steps);
        push->click();
        QVERIFY2(window->isVisible() && window->isWindow(), qPrintable(what));
        QVERIFY2(!push->isEnabled(), qPrintable(what));
        // Opening a window must not open another. Each pass closes its window again, so the next
        // one starts with none visible.
        for (EnvelopeEditorWidget *other : page->envelopeEditors())
            QCOMPARE(other->isVisible(), other == window);
        window->close();
        QVERIFY2(push->isEnabled(), qPrintable(what));
    }
}

// ---- lower panel --------------------------------------------------------------

void TstDrumTonePages::lowerPanelDepthsSwitchesAndDsp()
{
    auto *page = open<ToneEditorWidget>(PS::Work, 0, [](PsDataContainer *c) {
        // The same 64 is stored for three depths to show that the dials read it differently: two
        // show 64, while the KFF depth is centred and shows 64 - 64 = 0.
        for (unsigned int id : {43u, 45u, 47u})
            c->setData(QStringLiteral("64"), id, {}, 0, false);
        c->setData(QStringLiteral("1"), 75, {}, 0, false);
        c->setData(QStringLiteral("0"), 76, {}, 0, false);
    });
    page->show();
    ToneEditorWidgetSub *panel = page->lowerPanel();
    auto *ui = panel->form();
    // The panel lives in the host widget that the bare form leaves empty.
    QCOMPARE(panel->parentWidget(), page->form()->publishWidget);
    const struct
    {
        EditorPartsDial *dial;
        int shown;
    } depths[] = {{ui->tvfKeyOffDepth, 64}, {ui->tvaKeyOffDepth, 64}, {ui->kffKeyOffDepth, 0}};
    for (const auto &d : depths)
        QCOMPARE(d.dial->value() - d.dial->displayOffset(), d.shown);

    QVERIFY(ui->groupBoxPanMode->isHidden());
    QVERIFY(ui->dynamicPan->isOn());
    QVERIFY(!ui->postDSP->isOn());
    // Both values are swapped, so a switch bound to the other's parameter would fail either before
    // or after the change.
    m_container->setData(QStringLiteral("1"), 76, {}, 0, false);
    m_container->setData(QStringLiteral("0"), 75, {}, 0, false);
    panel->reload();
    QVERIFY(ui->postDSP->isOn());
    QVERIFY(!ui->dynamicPan->isOn());
    QCOMPARE(ui->kffKeyOffTouchTable->count(), ui->tvaKeyOffTouchTable->count());
    QVERIFY(ui->kffKeyOffTouchTable->count() > 100);
    for (QWidget *host : {ui->lfoVibWave, ui->lfoAmpWave})
        QCOMPARE(host->findChild<LFOWaveSelectWidget *>()->findChild<QComboBox *>()->count(), 7);

    DspEditorWidget *dsp = panel->dspEditor();
    QVERIFY(dsp->isWindow() && dsp->isHidden());
    // The very same container, not a copy of the data: an edit in the DSP window acts on the set
    // that the page shows.
    QCOMPARE(dsp->psData(), m_container);
    // Follows the same rule as the envelope windows: the button stays disabled until its window is
    // closed.
    ui->dspEditButton->click();
    QVERIFY(dsp->isVisible());
    QVERIFY(!ui->dspEditButton->isEnabled());
    dsp->close();
    QVERIFY(ui->dspEditButton->isEnabled());
}

// The .moc include below is needed because a Q_OBJECT class declared in a .cpp must have its
// meta-object code compiled with it.
BRIMLET_TEST_MAIN(TstDrumTonePages)
#include "tst_drumtonepages.moc"
