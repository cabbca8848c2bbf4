/*
 * Checks what happens to a controller's old target when the target changes: the zones' enable
 * flags are read from the keyboard, and a control change that puts the old target at rest goes out
 * on the channel of each enabled zone. The reset is called once on a bare container with the old
 * value as an argument, and once on a page part that remembers it. Results come from the
 * simulator's log, so the tests settle and clear the log before the call and settle again before
 * reading it.
 */
#include "EditorPartsComboBox.h"
#include "EditorWidgetBase.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "PatchCommonControllerFunction.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "VelkSession.h"

#include <QTest>
#include "TestMain.h"

using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
using nuv::velk::gui::PatchCommonControllerFunction;
namespace PS = nuv::lodge::sysex::PS;

namespace {

class PatchPage : public nuv::velk::gui::EditorWidgetBase
{
public:
    using EditorWidgetBase::EditorWidgetBase;
    PS::Category category() const override { return PS::PATCH; }
};

} // namespace

class TstControllerReset : public QObject
{
    Q_OBJECT
private:
    KeyboardSimulator m_keyboard;
    unsigned int m_enable = 0;

    void settle() { nuv::test::settleVelk(); }
    // A control change is three bytes long, with 0xB in the upper half of the first and the
    // channel in the lower half. Masking keeps messages for any channel: 0xB2 & 0xF0 is 0xB0.
    QList<QByteArray> controlChanges() const
    {
        QList<QByteArray> ccs;
        for (const QByteArray &msg : m_keyboard.receivedMessages())
            if (msg.size() == 3 && (quint8(msg.at(0)) & 0xF0) == 0xB0)
                ccs << msg;
        return ccs;
    }
    // Sets the flag in the simulated keyboard and not in the container, since the reset reads it
    // from there.
    void setZoneEnabled(unsigned short zone, unsigned int value)
    {
        KeyboardSimulator::Address a;
        a.category = PS::PATCH;
        a.blocks[0] = zone;
        a.id = m_enable;
        m_keyboard.setParameter(a, {value});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_enable = PS::PsUtility::stringToId(PS::PATCH,
                                             QStringLiteral("PATCH_ETC_ZONE_KNOB1_ENABLE"));
        QCOMPARE(m_enable, 294u);
    }
    // Qt Test runs slots that return void, so this one is a helper although it stands among the
    // tests.
    QString targetKey() const
    {
        return PsDataContainer::getKey(
                PS::PATCH,
                PS::PsUtility::stringToId(PS::PATCH,
                                          QStringLiteral("PATCH_ETC_KNOB_ASSIGNABLE_PARAM")),
                {0}, 0);
    }
    void cleanupTestCase() { delete PsDataContainer::keyComm(); }

    void resets_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QByteArrayList>("expected");
        const QByteArrayList none;
        // The stored target is one above its controller number: 65 means controller 64, which is
        // 0x40. The length is given because the last byte is zero and would otherwise end the
        // text.
        QTest::newRow("hold") << "65"
                              << QByteArrayList {QByteArray("\xB0\x40\x00", 3),
                                                 QByteArray("\xB2\x40\x00", 3)};
        // Expression goes to its maximum, 0x7F, since at 0 the part would be silent.
        QTest::newRow("expression")
                << "12"
                << QByteArrayList {QByteArray("\xB0\x0B\x7F", 3), QByteArray("\xB2\x0B\x7F", 3)};
        // Volume, stored as 8, is left as it is.
        QTest::newRow("volume") << "8" << none;
    }
    void resets()
    {
        QFETCH(QString, previous);
        QFETCH(QByteArrayList, expected);
        for (unsigned short zone = 0; zone < 4; ++zone)
            setZoneEnabled(zone, zone == 0 || zone == 2 ? 1 : 0);
        PsDataContainer c(PS::PATCH);
        const QString key
                = c.getKey(PS::PsUtility::stringToId(
                                   PS::PATCH, QStringLiteral("PATCH_ETC_KNOB_ASSIGNABLE_PARAM")),
                           {0}, 0);
        settle();
        m_keyboard.clearLog();
        PatchCommonControllerFunction::resetByPrevTarget(&c, key, previous, m_enable);
        settle();
        QCOMPARE(QByteArrayList(controlChanges()), expected);
        // A full reset reads four zones, and settle() adds a read of its own, which makes 5.
        // Without a reset the read from settle() is the only one.
        QCOMPARE(m_keyboard.receivedCount(nuv::lodge::sysex::IPR), expected.isEmpty() ? 1 : 5);
    }

    void fromThePagesPart()
    {
        for (unsigned short zone = 0; zone < 4; ++zone)
            setZoneEnabled(zone, zone == 1 ? 1 : 0);
        PatchPage page;
        auto *container = new PsDataContainer(PS::PATCH, &page);
        auto *target = new nuv::velk::gui::EditorPartsComboBox(&page);
        page.setupParts(target,
                        PS::PsUtility::stringToId(
                                PS::PATCH, QStringLiteral("PATCH_ETC_KNOB_ASSIGNABLE_PARAM")),
                        {0}, 0);
        page.setPsData(container);
        // This overload takes the old target from the part's last value: 67 is controller 66, or
        // 0x42, and zone 1 puts it on 0xB1.
        target->setLastValue(QStringLiteral("67")); // sostenuto
        settle();
        m_keyboard.clearLog();
        PatchCommonControllerFunction::resetByPrevTarget(&page, target, m_enable);
        settle();
        QCOMPARE(QByteArrayList(controlChanges()), QByteArrayList {QByteArray("\xB1\x42\x00", 3)});
    }

    void failedReadStops()
    {
        for (unsigned short zone = 0; zone < 4; ++zone)
            setZoneEnabled(zone, 1);
        PsDataContainer c(PS::PATCH);
        settle();
        m_keyboard.clearLog();
        // Silence on the first zone's read ends the reset, so the other zones aren't asked and
        // nothing is sent, although their flags are set.
        m_keyboard.injectFault({KeyboardSimulator::Fault::Silence});
        PatchCommonControllerFunction::resetByPrevTarget(&c, targetKey(), QStringLiteral("65"),
                                                         m_enable);
        settle();
        QVERIFY(controlChanges().isEmpty());
        QCOMPARE(m_keyboard.receivedCount(nuv::lodge::sysex::IPR), 2); // zone 0, then settle
    }
};

BRIMLET_TEST_MAIN(TstControllerReset)
#include "tst_controllerreset.moc"
