/*
 * Tests a stretch-tune editor: a piano keyboard strip, a graph of tuning per key, and the pages
 * that join them to a parameter container. The geometry tests build a bare keyboard or a locally
 * bound page and compare positions, keys and pixels with fixed numbers. The page tests bind a page
 * to a container, operate its form widgets, then check both the container and the messages that
 * reached a simulated keyboard. That simulator is connected once and shared by the whole run, so a
 * test that counts messages depends on the log having been cleared first. Page and container are
 * built anew for each layered test.
 */
#include "KeyboadWidget.h"
#include "KeyboardSimulator.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "StretchTuneEditorWidget.h"
#include "StretchTuneKeyUnitWidget.h"
#include "ToneStretchTuneEditorWidget.h"
#include "SentParameters.h"
#include "ui_AbstractStretchTuneEditorWidget.h"
#include "ui_StretchTuneLayerSplitWidget.h"

#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;
using Sent = nuv::test::SentParameter;
using Block = QVector<unsigned short>;

namespace {

// Makes the keyboard widget usable without a page: it supplies a category and records the keys
// reported through the virtual clickKey().
class TestKeyboard : public KeyboadWidget
{
public:
    // White keys are 16 by 60 pixels and black keys 10 by 40; the expected coordinates in the
    // geometry tests all follow from these sizes.
    TestKeyboard(KeyType type)
        : KeyboadWidget(nullptr, 16, 60, 10, 40, type)
    { }
    PS::Category category() const override { return PS::SYSTEM; }
    void clickKey(int key) override
    {
        // Recorded before the base class acts, and the base call must stay: presses() also checks
        // the selection that results from it.
        clicked << key;
        KeyboadWidget::clickKey(key);
    }
    QList<int> clicked;
};

// Locks are counted, so one unlock() would not be enough after nested lock() calls. The loop runs
// until the count is zero and does nothing on an unlocked container.
PsDataContainer *unlocked(PsDataContainer *container)
{
    while (container->lockCount() > 0)
        container->unlock();
    return container;
}

// Takes a page from constructed to ready for use. The page keeps working with the container passed
// here, so the container has to outlive it.
template<typename Page>
void bind(Page *page, PsDataContainer *container)
{
    page->setPsData(container);
    page->reloadListItems();
    page->initialize();
    // Any lock taken by the caller, as in openLayered(), holds through initialize() and is fully
    // released here, so the reload below runs on an unlocked container.
    unlocked(container);
    page->reload();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and cleanup() after each test
// function or data row. Only the simulator connection survives from one test to the next.
class TstStretchTune : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void keyPositions_data();
    void keyPositions();
    void keyUnderX_data();
    void keyUnderX();
    void presses_data();
    void presses();
    void beforeInitialize();
    void highlight();
    void graphRows_data();
    void graphRows();
    void stripMarkerAndClicks();
    void layeredPageAfterInitialize();
    void layerAndSplitMoveTheTuning();
    void bothLayers();
    void copies();
    void rangeModes_data();
    void rangeModes();
    void editMode();
    void tonePage();

private:
    QList<Sent> sent(int category) { return nuv::test::sentParameters(*m_keyboard, category); }
    void resetLog()
    {
        // Settling comes before clearing; otherwise messages still under way from earlier steps
        // could land in the emptied log and upset the exact counts.
        nuv::test::settleVelk();
        m_keyboard->clearLog();
    }
    // Opens a layered page with two stored values: 300 at layer 1, split 2, key 5, and 700 at
    // layer 0, split 0, key 0, all counted from zero. Later expectations rely on every other key
    // being unset. It returns with an empty message log.
    StretchTuneEditorWidget *openLayered()
    {
        m_data = std::make_unique<PsDataContainer>(PS::STRETCHTUNE);
        unlocked(m_data.get());
        m_data->setData(QStringLiteral("300"), 0, {1, 2}, 5, false);
        m_data->setData(QStringLiteral("700"), 0, {0, 0}, 0, false);
        m_data->lock();
        m_page = std::make_unique<StretchTuneEditorWidget>();
        bind(m_page.get(), m_data.get());
        resetLog();
        return static_cast<StretchTuneEditorWidget *>(m_page.get());
    }
    Ui_AbstractStretchTuneEditorWidget *form() const { return m_page->form(); }
    // The cast is unchecked, so this and selector() are valid only after openLayered(). In
    // tonePage() the same pointer holds a different page type.
    StretchTuneEditorWidget *layered() const
    {
        return static_cast<StretchTuneEditorWidget *>(m_page.get());
    }
    Ui_StretchTuneLayerSplitWidget *selector() const { return layered()->layerSplit()->form(); }

    std::unique_ptr<KeyboardSimulator> m_keyboard;
    std::unique_ptr<AbstractStretchTuneEditorWidget> m_page;
    std::unique_ptr<PsDataContainer> m_data;
};

// A failed QVERIFY here makes Qt Test skip the test functions, so none of them needs to check the
// connection again.
void TstStretchTune::initTestCase()
{
    m_keyboard = std::make_unique<KeyboardSimulator>();
    QVERIFY(nuv::test::connectVelk(*m_keyboard));
    PsItemStringTable::s_instance.initialize();
}

void TstStretchTune::cleanup()
{
    // The page goes first because it was given a raw pointer to the container in bind().
    m_page.reset();
    m_data.reset();
}

void TstStretchTune::cleanupTestCase()
{
    // The communicator is deleted while the simulator it was connected to still exists; the order
    // of these two lines matters.
    delete KeyboardCommunicatorVelk::instance();
    m_keyboard.reset();
}

// White keys start at 16 times their white index, and a black key starts 5 pixels before the
// border it straddles. C8 is white key 51, so 51 * 16 = 816; A#0 is at 16 - 5 = 11. In the 128-key
// layout, key 60 follows 35 white keys, so 35 * 16 = 560.
void TstStretchTune::keyPositions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("black");
    QTest::newRow("A0") << 1 << 0 << 0 << false;
    QTest::newRow("A#0") << 1 << 1 << 11 << true;
    QTest::newRow("C1") << 1 << 3 << 32 << false;
    QTest::newRow("C#1") << 1 << 4 << 43 << true;
    QTest::newRow("C8") << 1 << 87 << 816 << false;
    QTest::newRow("C4 of 128") << 2 << 60 << 560 << false;
    QTest::newRow("D#-1 of 128") << 2 << 3 << 27 << true;
    QTest::newRow("G9 of 128") << 2 << 127 << 1184 << false;
}

void TstStretchTune::keyPositions()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(int, x);
    QFETCH(bool, black);
    TestKeyboard keyboard {KeyboadWidget::KeyType(type)};
    keyboard.initialize();
    // Starts as the opposite of the expected value, so the comparison fails if the call leaves the
    // flag untouched.
    bool isBlack = !black;
    QCOMPARE(keyboard.getXfromKeyNumber(key, &isBlack), x);
    QCOMPARE(isBlack, black);
}

// In this lookup a left edge still belongs to the key before it: A#0 is drawn from 11 but answers
// for 12 to 21, and x = 32, where C1 starts, still gives key 2. Positions beyond either end clamp
// to the first or last key, and an unknown layout gives -1.
void TstStretchTune::keyUnderX_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("key");
    QTest::newRow("11") << 1 << 11 << 0;
    QTest::newRow("12 black") << 1 << 12 << 1;
    QTest::newRow("21 black") << 1 << 21 << 1;
    QTest::newRow("22") << 1 << 22 << 2;
    QTest::newRow("0") << 1 << 0 << 0;
    QTest::newRow("negative") << 1 << -40 << 0;
    QTest::newRow("824") << 1 << 824 << 87;
    QTest::newRow("5000") << 1 << 5000 << 87;
    QTest::newRow("B-C border") << 1 << 32 << 2;
    QTest::newRow("128: 1192") << 2 << 1192 << 127;
    QTest::newRow("128: C#-1") << 2 << 20 << 1;
    QTest::newRow("128: E-F border") << 2 << 48 << 4;
    QTest::newRow("invalid layout") << 0 << 100 << -1;
}

void TstStretchTune::keyUnderX()
{
    QFETCH(int, type);
    QFETCH(int, x);
    QFETCH(int, key);
    TestKeyboard keyboard {KeyboadWidget::KeyType(type)};
    keyboard.initialize();
    QCOMPARE(keyboard.getKeyNumberfromX(x), key);
}

// Unlike the lookup by x alone, a press includes the left and top edges and excludes the right and
// bottom ones. The black key A#0 takes x 11 to 20 and y 0 to 39, so (11, 40) falls through to the
// white key below. The strip ends at 52 * 16 = 832; a key of -1 means that no click is expected.
void TstStretchTune::presses_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("key");
    QTest::newRow("black lower edge") << 1 << QPoint(11, 39) << 1;
    QTest::newRow("under the black key") << 1 << QPoint(11, 40) << 0;
    QTest::newRow("right of the black key") << 1 << QPoint(21, 0) << 2;
    QTest::newRow("last key top") << 1 << QPoint(830, 0) << 87;
    QTest::newRow("last key bottom") << 1 << QPoint(830, 59) << 87;
    QTest::newRow("right of the keys") << 1 << QPoint(832, 10) << -1;
    QTest::newRow("below") << 1 << QPoint(5, 60) << -1;
    QTest::newRow("above") << 1 << QPoint(5, -1) << -1;
    // The 88-key hit test whatever the layout.
    QTest::newRow("128 layout, 88-key hit") << 2 << QPoint(11, 39) << 1;
}

void TstStretchTune::presses()
{
    QFETCH(int, type);
    QFETCH(QPoint, at);
    QFETCH(int, key);
    TestKeyboard keyboard {KeyboadWidget::KeyType(type)};
    // Larger than the key area in both directions, so the points to the right of and below the
    // keys still lie inside the widget.
    keyboard.resize(1300, 80);
    keyboard.initialize();
    QTest::mousePress(&keyboard, Qt::RightButton, Qt::NoModifier, at);
    QCOMPARE(keyboard.clicked, key < 0 ? QList<int>() : QList<int> {key});
    // A miss must neither report a click nor move the selection, which stays at its initial 0.
    QCOMPARE(keyboard.selectedKeyNum(), key < 0 ? 0 : key);
}

void TstStretchTune::beforeInitialize()
{
    TestKeyboard keyboard(KeyboadWidget::Piano88);
    QCOMPARE(keyboard.whiteKeyCount(), 0);
    QVERIFY(!keyboard.isInitialized());
    QCOMPARE(keyboard.selectedKeyNum(), 0);
    QCOMPARE(keyboard.objectName(), QStringLiteral("KeyboadWidget"));
    QCOMPARE(keyboard.windowTitle(), QStringLiteral("Form"));
    keyboard.resize(200, 80);
    const QImage before = keyboard.grab().toImage();
    // The point lies inside the first white key, so seeing the window colour there proves that no
    // keys are painted before initialize().
    QCOMPARE(before.pixelColor(8, 50), keyboard.palette().color(QPalette::Window));
    keyboard.initialize();
    QCOMPARE(keyboard.whiteKeyCount(), 52);
    TestKeyboard midi(KeyboadWidget::MidiNote128);
    midi.initialize();
    // Ten full octaves give 70 white keys, and the final C to G adds 5.
    QCOMPARE(midi.whiteKeyCount(), 75);
}

void TstStretchTune::highlight()
{
    TestKeyboard keyboard(KeyboadWidget::Piano88);
    keyboard.resize(840, 60);
    keyboard.initialize();
    keyboard.setSelectedKeyNum(2);
    QImage image = keyboard.grab().toImage();
    // B0: yellow below the black keys, the A#0 black key drawn over its top left.
    QCOMPARE(image.pixelColor(24, 50), QColor(Qt::yellow));
    // B0 covers x 16 to 31 and A#0 covers 11 to 20, so x = 18 is in both; above y = 40 the black
    // key must win even though B0 is selected.
    QCOMPARE(image.pixelColor(18, 20), QColor(Qt::black));
    QCOMPARE(image.pixelColor(8, 50), QColor(Qt::white));
    keyboard.setSelectedKeyNum(4);
    image = keyboard.grab().toImage();
    // C#1 starts at 43 and D#1 at 59; adding 5 samples the middle of each. Only the selected black
    // key turns yellow, and C1 beside it stays white.
    QCOMPARE(image.pixelColor(43 + 5, 20), QColor(Qt::yellow));
    QCOMPARE(image.pixelColor(59 + 5, 20), QColor(Qt::black));
    QCOMPARE(image.pixelColor(40, 50), QColor(Qt::white));
}

// The rows fit y = 60 - (value - 512) * 120 / rate, cut toward zero. The rate is the span of
// values shown around 512: at 512, value 768 gives 60 - 60 = 0. Values outside the span are not
// clamped, so 1023 gives 60 - 119.77, which becomes -59.
void TstStretchTune::graphRows_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("y");
    QTest::newRow("full 512") << 1024 << 512 << 60;
    QTest::newRow("full 0") << 1024 << 0 << 120;
    QTest::newRow("full 1023") << 1024 << 1023 << 0;
    QTest::newRow("50% 768") << 512 << 768 << 0;
    QTest::newRow("50% 256") << 512 << 256 << 120;
    QTest::newRow("50% 1023 above") << 512 << 1023 << -59;
    QTest::newRow("25% 640") << 256 << 640 << 0;
    QTest::newRow("25% 384") << 256 << 384 << 120;
}

void TstStretchTune::graphRows()
{
    QFETCH(int, rate);
    QFETCH(int, value);
    QFETCH(int, y);
    PsDataContainer data(PS::TONESTRETCHTUNE);
    ToneStretchTuneEditorWidget page;
    bind(&page, &data);
    StretchTuneGraphWidget *graph = page.keyUnit()->graph();
    QCOMPARE(graph->graphHeight(), 120);
    QCOMPARE(graph->graphWidth(), 832);
    QCOMPARE(graph->valueToY(value, rate), y);
}

void TstStretchTune::stripMarkerAndClicks()
{
    PsDataContainer data(PS::TONESTRETCHTUNE);
    ToneStretchTuneEditorWidget page;
    bind(&page, &data);
    StretchTuneGraphWidget *graph = page.keyUnit()->graph();
    QCOMPARE(graph->keyCentreX(0), 8);
    // The centre of a black key is the border between its white neighbours, here 11 + 5 = 16, so
    // centres are not evenly spaced: 8, 16, 24, then 40.
    QCOMPARE(graph->keyCentreX(1), 16);
    QCOMPARE(graph->keyCentreX(2), 24);
    QCOMPARE(graph->keyCentreX(3), 40);
    QCOMPARE(graph->keyCentreX(87), 824);
    graph->resize(832, 120);
    QImage image = graph->grab().toImage();
    // Key 0 selected: the red marker on the green curve at 512, mid-height.
    // (the next key's segment runs through its centre)
    QCOMPARE(image.pixelColor(5, 60), QColor(Qt::red));
    QCOMPARE(image.pixelColor(8, 57), QColor(Qt::red));
    QCOMPARE(image.pixelColor(300, 60), QColor(Qt::green));
    QCOMPARE(image.pixelColor(300, 30), QColor(Qt::white));

    // A click on the keyboard selects the key on the page and on the keyboard; the key
    // list moves along.
    StretchTuneKeyWidget *keyboard = page.keyUnit()->keyboard();
    bool black = false;
    const int x = keyboard->getXfromKeyNumber(40, &black);
    QVERIFY(black);
    // Four pixels in and 20 down is inside the 10 by 40 black key; below y = 40 the press would
    // select a white neighbour.
    QTest::mousePress(keyboard, Qt::LeftButton, Qt::NoModifier, QPoint(x + 4, 20));
    QCOMPARE(page.stretchTuneKeyNum(), 40);
    QCOMPARE(keyboard->selectedKeyNum(), 40);
    QCOMPARE(page.form()->keyNumber->currentIndex(), 40);
    // Choosing in the list moves the marker, not the keyboard's highlight.
    page.form()->keyNumber->setCurrentIndex(10);
    QCOMPARE(page.stretchTuneKeyNum(), 10);
    QCOMPARE(keyboard->selectedKeyNum(), 40);
}

void TstStretchTune::layeredPageAfterInitialize()
{
    openLayered();
    // A block is the pair of layer and split, both from zero, and the index is the key number. The
    // form's single Tuning control is moved between these addresses.
    QCOMPARE(EditorPartsMixin::psBlockOf(form()->Tuning), (Block {0, 0}));
    QCOMPARE(EditorPartsMixin::psIndexOf(form()->Tuning), 0u);
    QCOMPARE(form()->Tuning->value(), 700ull);
    QCOMPARE(form()->keyNumber->count(), 88);
    QCOMPARE(form()->keyNumber->currentText(), QStringLiteral("A  0"));
    QCOMPARE(form()->rangeMode->count(), 3);
    QCOMPARE(m_page->rateSize(), 1024);
    QCOMPARE(layered()->layer(), 0);
    QCOMPARE(layered()->split(), 0);
    QVERIFY(!layered()->layer1and2());
    QVERIFY(selector()->layer1->isChecked());
    QVERIFY(selector()->split1->isChecked());
    QVERIFY(!form()->enableEditMode->isChecked());
    // Copy lists offer two layers and four splits, the dimensions that copies() loops over.
    QCOMPARE(selector()->copyLayer1->count(), 2);
    QCOMPARE(selector()->copySplit3->count(), 4);
    QCOMPARE(m_page->size(), QSize(918, 430));
    // Key 1 has no stored value: the default.
    form()->keyNumber->setCurrentIndex(1);
    QCOMPARE(form()->Tuning->value(), 512ull);
}

void TstStretchTune::layerAndSplitMoveTheTuning()
{
    openLayered();
    form()->keyNumber->setCurrentIndex(5);
    selector()->layer2->click();
    selector()->split3->click();
    QCOMPARE(EditorPartsMixin::psBlockOf(form()->Tuning), (Block {1, 2}));
    QCOMPARE(EditorPartsMixin::psIndexOf(form()->Tuning), 5u);
    QCOMPARE(form()->Tuning->value(), 300ull);
    int values[2] = {0, 0};
    // Both layers are read at the current split. Layer 0 has nothing stored at split 2, key 5, so
    // it yields the default 512; the result 1 goes with the second layer being selected.
    QCOMPARE(layered()->getStretchTuningfromKey(5, values), 1);
    QCOMPARE(values[0], 512);
    QCOMPARE(values[1], 300);
    // The store-back of a change of block goes to the current layer only.
    const QList<Sent> written = sent(PS::STRETCHTUNE);
    QVERIFY(!written.isEmpty());
    for (const Sent &s : written)
        QVERIFY(s.block0 == 1 || (s.block0 == 0 && s.block1 == 0));
}

void TstStretchTune::bothLayers()
{
    openLayered();
    selector()->split2->click();
    form()->keyNumber->setCurrentIndex(39);
    selector()->layer1and2->setChecked(true);
    QVERIFY(layered()->layer1and2());
    // isHidden() reads the widget's own state. isVisible() would be false anyway, because the test
    // never shows the page.
    QVERIFY(selector()->layer1->isHidden());
    QVERIFY(selector()->layer2->isHidden());
    QVERIFY(selector()->copy_to_one_widget->isHidden());
    resetLog();
    // One edit must produce two writes, layer 0 first, with the same split, key and value, while
    // the control itself stays addressed to layer 0.
    form()->Tuning->setValue(600);
    const QList<Sent> written = sent(PS::STRETCHTUNE);
    QCOMPARE(written.size(), 2);
    for (unsigned int layer = 0; layer < 2; ++layer) {
        QCOMPARE(written.at(int(layer)).block0, layer);
        QCOMPARE(written.at(int(layer)).block1, 1u);
        QCOMPARE(written.at(int(layer)).index, 39u);
        QCOMPARE(written.at(int(layer)).value, 600u);
        QCOMPARE(m_data->getData(0, {quint16(layer), 1}, 39), QStringLiteral("600"));
    }
    QCOMPARE(EditorPartsMixin::psBlockOf(form()->Tuning), (Block {0, 1}));
    selector()->layer1and2->setChecked(false);
    QVERIFY(!selector()->copy_to_one_widget->isHidden());
    QVERIFY(!layered()->layer1and2());
}

void TstStretchTune::copies()
{
    openLayered();
    // Written straight to the container, not through the form. Together with the 700 at key 0 it
    // marks both ends of the 88-key range, so a copy that stops one key short is noticed.
    m_data->setData(QStringLiteral("444"), 0, {0, 0}, 87, false);
    selector()->copyLayer1->setCurrentIndex(0);
    selector()->copySplit1->setCurrentIndex(0);
    resetLog();
    selector()->copybutton1->click();
    // 7 blocks of 88, then the reload's store-back at the current block and key.
    QList<Sent> written = sent(PS::STRETCHTUNE);
    // 7 * 88 + 1 = 617. The source has only two stored values, so the count also shows that unset
    // keys are sent too.
    QCOMPARE(written.size(), 617);
    QCOMPARE(written.last().block0, 0u);
    QCOMPARE(written.last().index, 0u);
    QCOMPARE(written.last().value, 700u);
    for (int layer = 0; layer < 2; ++layer)
        for (int split = 0; split < 4; ++split) {
            QCOMPARE(m_data->getData(0, {quint16(layer), quint16(split)}, 0),
                     QStringLiteral("700"));
            QCOMPARE(m_data->getData(0, {quint16(layer), quint16(split)}, 87),
                     QStringLiteral("444"));
        }
    int sourceMessages = 0;
    // Stops at 616 because the last message is the store-back, which does address the source
    // block.
    for (int i = 0; i < 616; ++i)
        if (written.at(i).block0 == 0 && written.at(i).block1 == 0)
            ++sourceMessages;
    QCOMPARE(sourceMessages, 0);

    // Copy to one with equal ends: only the store-back.
    selector()->copyLayer2->setCurrentIndex(1);
    selector()->copySplit2->setCurrentIndex(3);
    selector()->copyLayer3->setCurrentIndex(1);
    selector()->copySplit3->setCurrentIndex(3);
    resetLog();
    selector()->copybutton2->click();
    QCOMPARE(sent(PS::STRETCHTUNE).size(), 1);
    // Different ends: 88 more.
    m_data->setData(QStringLiteral("1000"), 0, {1, 3}, 3, false);
    // The source stays at layer 1, split 3 and the target becomes layer 1, split 1, so a full
    // block is copied: 88 + 1 = 89.
    selector()->copySplit3->setCurrentIndex(1);
    resetLog();
    selector()->copybutton2->click();
    QCOMPARE(sent(PS::STRETCHTUNE).size(), 89);
    QCOMPARE(m_data->getData(0, {1, 1}, 3), QStringLiteral("1000"));
}

void TstStretchTune::rangeModes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rate");
    QTest::newRow("50%") << 1 << 512;
    QTest::newRow("25%") << 2 << 256;
    QTest::newRow("full") << 0 << 1024;
}

void TstStretchTune::rangeModes()
{
    QFETCH(int, index);
    QFETCH(int, rate);
    openLayered();
    // A combo box signals only a real change of index. For the "full" row this goes to entry 2
    // first, so that returning to entry 0 is a change and the rate is set again.
    form()->rangeMode->setCurrentIndex(2 - index);
    form()->rangeMode->setCurrentIndex(index);
    QCOMPARE(m_page->rateSize(), rate);
    QCOMPARE(m_page->keyUnit()->getRateSize(), rate);
}

void TstStretchTune::editMode()
{
    openLayered();
    form()->enableEditMode->setChecked(true);
    form()->enableEditMode->setChecked(false);
    const QList<Sent> system = sent(PS::SYSTEM);
    QCOMPARE(system.size(), 2);
    QCOMPARE(system.at(0).id, 76u);
    QCOMPARE(system.at(0).value, 1u);
    QCOMPARE(system.at(1).id, 76u);
    QCOMPARE(system.at(1).value, 0u);
    QVERIFY(sent(PS::STRETCHTUNE).isEmpty());
    // Straight to the Work memory, not into the set.
    const QList<QByteArray> messages = m_keyboard->receivedMessages();
    // The cast keeps a byte of 0x80 or more from turning negative where char is signed.
    QCOMPARE(static_cast<unsigned char>(messages.first().at(7)), PS::Work);
    // The two values are those stored by openLayered(); switching the edit mode on and off must
    // add none.
    QCOMPARE(m_data->values().size(), 2);
}

// The tone page has no layers or splits: its block is empty and only the key number addresses a
// value. Its category() still answers STRETCHTUNE, while its data and messages use
// TONESTRETCHTUNE.
void TstStretchTune::tonePage()
{
    m_data = std::make_unique<PsDataContainer>(PS::TONESTRETCHTUNE);
    m_page = std::make_unique<ToneStretchTuneEditorWidget>();
    bind(m_page.get(), m_data.get());
    QCOMPARE(m_page->category(), PS::STRETCHTUNE);
    int values[2] = {0, 0};
    // With no layers the result is -1 and the tuning is in the first element: 512 while unset, and
    // the stored 700 for key 10 further down.
    QCOMPARE(m_page->getStretchTuningfromKey(3, values), -1);
    QCOMPARE(values[0], 512);
    form()->keyNumber->setCurrentIndex(10);
    resetLog();
    form()->Tuning->setValue(700);
    QCOMPARE(m_data->getData(0, {}, 10), QStringLiteral("700"));
    QVERIFY(m_data->existData(QStringLiteral("|TONESTRETCHTUNE_KEYTUNE|10")));
    const QList<Sent> written = sent(PS::TONESTRETCHTUNE);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().index, 10u);
    QCOMPARE(written.first().value, 700u);
    QCOMPARE(m_page->getStretchTuningfromKey(10, values), -1);
    QCOMPARE(values[0], 700);
}

// The moc include has to follow, because the Q_OBJECT class is defined in this source file and not
// in a header.
BRIMLET_TEST_MAIN(TstStretchTune)
#include "tst_stretchtune.moc"
