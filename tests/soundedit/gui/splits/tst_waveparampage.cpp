/*
 * Checks the wave parameter page: how raw container values appear in its controls and what an edit
 * stores and sends. Start and loop parameters exist once per block, and a selector for each picks
 * the block that the controls show and edit. Some controls share one stored number, namely the two
 * header parts and the coarse and fine pitch, so the tests look at splitting on display and
 * joining on writing. Values are handed to openPage before the page opens, and spies are attached
 * afterwards so that opening does not count as a write.
 */
#include "PageTestSupport.h"

#include "EditorPartsComboBox.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "WaveParamEditorWidget.h"
#include "ui_WaveParamEditorWidget.h"

#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::gui::SimpleFader;
using nuv::velk::gui::WaveParamEditorWidget;

using Values = QList<QPair<QString, QString>>;

namespace {

enum : unsigned int {
    SamplingRate = 0,
    Pitch = 1,
    LoopTuneLevel = 2,
    LoopTuneRate = 3,
    StartPoint = 7,
    StartPreAmp = 8,
    StartHeader = 12,
    LoopTop = 13,
    LoopHeader = 20,
};

// Builds the container key with element 0. The block stays empty for parameters that exist once,
// such as the pitch, and holds one number for start and loop parameters.
QString key(unsigned int id, QVector<unsigned short> block = {})
{
    return PsDataContainer::getKey(PS::WAVEPARAM, id, block, 0);
}

// Gives the number a user would read. Both sides are cast to signed before subtracting, since a
// fader below its offset has to yield a negative result.
long long shown(const SimpleFader *fader)
{
    return (long long)fader->value() - (long long)fader->displayOffset();
}

} // namespace

class TestWaveParamPage : public nuv::test::PageTest
{
    Q_OBJECT

    WaveParamEditorWidget *page = nullptr;
    Ui_WaveParamEditorWidget *ui = nullptr;

    void openPage(const Values &values)
    {
        page = open(new WaveParamEditorWidget, values);
        ui = page->form();
    }
    // What the framework does once a fader has been edited.
    void edit(SimpleFader *fader, unsigned long long value)
    {
        // This call alone only moves the fader. The next one writes to the container, and it reads
        // the value back from the fader, so a number above the maximum is stored in its limited
        // form.
        fader->setValueInternal(value);
        page->setPsDataValueFromParts(fader, QString::number(fader->value()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        nuv::velk::data::PsItemStringTable::s_instance.initialize();
        QVERIFY(startKeyboard());
    }
    void cleanupTestCase() { stopKeyboard(); }
    void cleanup() { closePage(); }

    void startBlockOnlyChangesTheView()
    {
        // Header values are high part * 256 + low part: 2560 is 10 and 0, and 5121 is 20 and 1.
        openPage({ { key(StartPoint, { 0 }), "100" },
                   { key(StartPoint, { 2 }), "222" },
                   { key(StartHeader, { 0 }), "2560" },
                   { key(StartHeader, { 2 }), "5121" },
                   { key(StartPreAmp, { 2 }), "7" },
                   { key(LoopTop, { 0 }), "9" } });
        QCOMPARE(ui->startAddressWidget->value(), 100ull);
        QCOMPARE(ui->startInitHeaderWidget->value(), 10ull);
        QSignalSpy writes(m_container, QOverload<QString>::of(&PsDataContainer::changed));
        QSignalSpy sends(m_container, &PsDataContainer::sent);
        ui->startTypeWidget->setCurrentIndex(2);
        QCOMPARE(ui->startAddressWidget->value(), 222ull);
        QCOMPARE(ui->startInitHeaderWidget->value(), 20ull);
        QCOMPARE(ui->startInitHeaderDecWidget->value(), 1ull);
        QCOMPARE(ui->startInitPreAmpWidget->value(), 7ull);
        // The loop selector is separate and still at block 0, so the loop address must not follow
        // the start selector.
        QCOMPARE(ui->loopTopWidget->value(), 9ull);
        QCOMPARE(writes.count(), 0);
        QCOMPARE(sends.count(), 0);
        QCOMPARE(m_container->getData(key(StartHeader, { 0 })), QString("2560"));
        QCOMPARE(m_container->getData(key(StartPoint, { 2 })), QString("222"));
        // Edits then go to the selected block.
        edit(ui->startAddressWidget, 333);
        QCOMPARE(stored(StartPoint, { 2 }), 333u);
        QCOMPARE(stored(StartPoint, { 0 }), 100u);
        QCOMPARE(sent(StartPoint, { 2 }), 333u);
    }

    void loopBlockSwitchesLoopTune()
    {
        openPage({ { key(LoopTuneLevel, { 1 }), "8200" },
                   { key(LoopTuneRate, { 1 }), "700" },
                   { key(LoopTop, { 1 }), "4000000000" },
                   { key(SamplingRate), "44100" },
                   { key(StartPoint, { 0 }), "5" } });
        QCOMPARE(shown(ui->loopTuneCoarseFineWidget), 0ll);
        ui->loopTypeWidget->setCurrentIndex(1);
        // Block 1 stores 8200 and the fader shows 8, which is 8192 less. The neutral position thus
        // lies at 8192 and not at zero.
        QCOMPARE(shown(ui->loopTuneCoarseFineWidget), 8ll);
        QCOMPARE(ui->loopTuneRateWidget->value(), 700ull);
        QCOMPARE(ui->loopTopWidget->value(), 4000000000ull);
        // Sampling rate and start address do not depend on the loop block, so the switch has to
        // leave them as loaded.
        QCOMPARE(ui->samplingRateWidget->value(), 44100ull);
        QCOMPARE(ui->startAddressWidget->value(), 5ull);
    }

    void header()
    {
        // 305419896 is 0x12345678, shown as 0x123456 and 0x78. Writing FF to the low part gives
        // 0x123456FF, which is 305420031.
        openPage({ { key(StartHeader, { 0 }), "305419896" }, { key(LoopHeader, { 1 }), "511" } });
        QCOMPARE(ui->startInitHeaderWidget->value(), 1193046ull);
        QCOMPARE(ui->startInitHeaderDecWidget->value(), 0x78ull);
        QCOMPARE(ui->startInitHeaderDecWidget->displayedText(), QString("78"));
        edit(ui->startInitHeaderDecWidget, 0xFF);
        QCOMPARE(stored(StartHeader, { 0 }), 305420031u);
        QCOMPARE(sent(StartHeader, { 0 }), 305420031u);

        // The high part stops where the joined value would leave 32 bits.
        QCOMPARE(ui->startInitHeaderWidget->maximum(), 16777215ull);
        QCOMPARE(ui->loopInitHeaderWidget->maximum(), 16777215ull);
        // The request exceeds the maximum, so 16777215 is taken. Joined with the FF still in the
        // low part it gives 16777215 * 256 + 255 = 4294967295.
        edit(ui->startInitHeaderWidget, 20000000);
        QCOMPARE(stored(StartHeader, { 0 }), 4294967295u);

        ui->loopTypeWidget->setCurrentIndex(1);
        QCOMPARE(ui->loopInitHeaderWidget->value(), 1ull);
        QCOMPARE(ui->loopInitHeaderDecWidget->displayedText(), QString("FF"));
        // Block 1 held 511, which is 1 * 256 + 255. Raising the high part to 2 keeps the low part,
        // so 2 * 256 + 255 = 767 is stored.
        edit(ui->loopInitHeaderWidget, 2);
        QCOMPARE(stored(LoopHeader, { 1 }), 767u);
        QCOMPARE(stored(StartHeader, { 0 }), 4294967295u);
    }

    void pitchShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("fine");
        QTest::newRow("0") << "0" << 0 << 0;
        // Just past half of the 512 steps to a key, the next key is shown: 257 becomes 1 and 257 -
        // 512 = -255. Exactly 256 still stays with key 0.
        QTest::newRow("257") << "257" << 1 << -255;
        QTest::newRow("256") << "256" << 0 << 256;
        // The 400 is past the half, but coarse ends at 127 - 64 = 63 and cannot go one higher, so
        // the remainder is shown unchanged.
        QTest::newRow("63 and 400") << QString::number(63 * 512 + 400) << 63 << 400;
        QTest::newRow("32768") << "32768" << -63 << -512;
        QTest::newRow("65535") << "65535" << 0 << -1;
        QTest::newRow("not a number") << "x1" << 0 << 0;
    }
    void pitchShown()
    {
        QFETCH(QString, stored);
        QFETCH(int, coarse);
        QFETCH(int, fine);
        openPage({ { key(Pitch), stored } });
        QCOMPARE(shown(ui->coarseWidget), (long long)coarse);
        QCOMPARE(shown(ui->fineWidget), (long long)fine);
    }

    void pitchWritten()
    {
        openPage({});
        QCOMPARE(ui->coarseWidget->minimum(), 0ull);
        QCOMPARE(ui->coarseWidget->maximum(), 127ull);
        QCOMPARE(ui->fineWidget->maximum(), 1023ull);
        ui->fineWidget->setValueInternal(0);
        edit(ui->coarseWidget, 0);
        // Coarse shows -64 and fine -512, together -64 * 512 - 512 = -33280. Kept to 16 bits this
        // is 65536 - 33280 = 32256.
        QCOMPARE(stored(Pitch, {}), 32256u);
        QCOMPARE(sent(Pitch), 32256u);
        edit(ui->fineWidget, 512 + 100);
        edit(ui->coarseWidget, 64 + 2);
        QCOMPARE(stored(Pitch, {}), 2u * 512 + 100);
    }

    void outOfRangeAddressShowsZero()
    {
        openPage({});
        // 4294967296 is 2 to the power of 32, the first number that does not fit 32 bits. It must
        // show as 0 rather than as the maximum.
        m_container->setData(key(StartPoint, { 0 }), QString("4294967296"));
        page->reloadWidget(ui->startAddressWidget);
        QCOMPARE(ui->startAddressWidget->value(), 0ull);
    }

    void copyStartBlock()
    {
        openPage({ { key(StartPoint, { 1 }), "11" },
                   { key(StartHeader, { 1 }), "4660" },
                   { key(StartPoint, { 3 }), "33" },
                   { key(LoopTop, { 1 }), "77" } });
        ui->startTypeWidget->setCurrentIndex(1);
        page->copyCurrentStartBlock();
        ui->startTypeWidget->setCurrentIndex(3);
        QCOMPARE(ui->startAddressWidget->value(), 33ull);
        page->pasteCurrentStartBlock();
        QCOMPARE(stored(StartPoint, { 3 }), 11u);
        QCOMPARE(stored(StartHeader, { 3 }), 4660u);
        QCOMPARE(sent(StartPoint, { 3 }), 11u);
        QCOMPARE(ui->startAddressWidget->value(), 11ull);
        // 4660 is 0x1234, so the high part shows 0x12, which is 18. The controls must follow the
        // paste without the block being chosen again.
        QCOMPARE(ui->startInitHeaderWidget->value(), 18ull);
        QCOMPARE(stored(LoopTop, { 1 }), 77u);
        QCOMPARE(stored(LoopTop, { 0 }), 0u);

        // Nothing copied under the loop key: nothing written.
        QSignalSpy writes(m_container, QOverload<QString>::of(&PsDataContainer::changed));
        page->pasteCurrentLoopBlock();
        QCOMPARE(writes.count(), 0);
    }

    void addressBitShift_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("shifted");
        QTest::newRow("PCM") << "PCM" << true;
        QTest::newRow("PCM Reverse") << "PCM Reverse" << true;
        // "EDPCM" contains "PCM" and must not count, and lower case "pcm" must not either, so
        // neither a substring search nor a case-blind comparison would do.
        QTest::newRow("EDPCM") << "EDPCM" << false;
        QTest::newRow("Lossless") << "Lossless" << false;
        QTest::newRow("Store") << "Store" << false;
        QTest::newRow("pcm") << "pcm" << false;
    }
    void addressBitShift()
    {
        QFETCH(QString, format);
        QFETCH(bool, shifted);
        openPage({});
        QStringList items;
        for (int i = 0; i < ui->waveFormatWidget->count(); ++i)
            items << ui->waveFormatWidget->itemText(i);
        QCOMPARE(items, (QStringList { "EDPCM", "Lossless", "PCM", "Store" }));
        // Keeps the box from signalling while an entry is added and selected, so the check sees
        // only what the page derives from the current text.
        const QSignalBlocker quiet(ui->waveFormatWidget);
        if (!items.contains(format))
            ui->waveFormatWidget->addItem(format);
        ui->waveFormatWidget->setCurrentText(format);
        QCOMPARE(page->addressBitShiftRequired(), shifted);
    }
};

BRIMLET_TEST_MAIN(TestWaveParamPage)
#include "tst_waveparampage.moc"
