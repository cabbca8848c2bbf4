/*
 * Checks a patch editor page against a simulated keyboard: which parameter keys it reports as
 * useless, and what filling and reloading it does to the tone number list, the data and the
 * traffic. initTestCase connects the simulator and then installs settings, the string table and
 * the keyboard model. Settings and model are reached through static pointers while the fixture's
 * unique_ptr members own the objects, so cleanupTestCase resets those pointers before the members
 * are destroyed.
 */
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "PatchEditorWidgetForPublish.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "SentParameters.h"
#include "Settings.h"
#include "VelkSession.h"

#include <QTest>

#include <memory>

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
using nuv::velk::data::Settings;
namespace PS = nuv::lodge::sysex::PS;

class TstPublishedPatch : public QObject
{
    Q_OBJECT
public:
    TstPublishedPatch() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void uselessKeys();
    void toneNumbersAndChangedMark();

private:
    std::unique_ptr<KeyboardSimulator> m_keyboard;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<KeyboardInfo> m_model;
};

void TstPublishedPatch::initTestCase()
{
    m_keyboard = std::make_unique<KeyboardSimulator>();
    QVERIFY(nuv::test::connectVelk(*m_keyboard));
    m_settings = std::make_unique<Settings>(QStringLiteral("tst_publishedpatch"), false);
    Settings::s_current = m_settings.get();
    PsItemStringTable::s_instance.initialize();
    nuv::lodge::gui::MessageDialog::initialize();
    nuv::lodge::gui::MessageDialog::setEnabled(false);
    m_model = std::make_unique<nuv::lodge::data::Qorv517Info>(nullptr);
    KeyboardInfo::sm_nowKeyboard = m_model.get();
}

void TstPublishedPatch::cleanupTestCase()
{
    KeyboardInfo::sm_nowKeyboard = nullptr;
    // The communicator goes while the simulator it was connected to still exists; m_keyboard is
    // reset only afterwards.
    delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    m_keyboard.reset();
    Settings::s_current = nullptr;
}

void TstPublishedPatch::uselessKeys()
{
    PatchEditorWidgetForPublish page;
    const QSet<QString> useless = page.uselessKeys();
    int embedded = 0;
    for (const QString &key : PsAllParameterHandler::makeAllKeyList(PS::PATCH)) {
        // The second field of a key, split at '|', is the parameter name; section() counts from 0.
        const QString name = key.section(QLatin1Char('|'), 1, 1);
        const bool isEmbedded = name.startsWith(QLatin1String("PATCH_TONE_"))
                || name.startsWith(QLatin1String("PATCH_DRUM_"))
                || name.startsWith(QLatin1String("PATCH_LAYERTONE_"));
        embedded += isEmbedded;
        QCOMPARE(useless.contains(key), isEmbedded);
    }
    QVERIFY(embedded > 0);
    // The loop covers only keys from makeAllKeyList; equal sizes also rule out useless keys
    // outside that list.
    QCOMPARE(useless.size(), embedded);
    QCOMPARE(page.uselessKeys(), useless);
}

void TstPublishedPatch::toneNumbersAndChangedMark()
{
    auto *page = new PatchEditorWidgetForPublish;
    auto *c = new PsDataContainer(PS::PATCH, page);
    page->setPsData(c);
    page->reloadListItems();
    page->initialize();
    c->unlock();

    const PS::CategoryInfo &tone = PS::PsUtility::categoryInfo(PS::TONE, false);
    const int n = tone.areaCount[PS::Preset] + tone.areaCount[PS::User]
            + tone.areaCount[PS::Preset2] + tone.areaCount[PS::Work];
    const QStringList names = PsItemStringTable::s_instance.getList({PS::PATCH, 228});
    // The four area counts add up to n, and the names run from 0: with n = 3 they would be 0, 1,
    // 2, hence n - 1 at the end.
    QCOMPARE(names.size(), n);
    QCOMPARE(names.first(), QStringLiteral("0"));
    QCOMPARE(names.last(), QString::number(n - 1));

    nuv::test::settleVelk();
    // Traffic from the connection and the setup is dropped, so the log checked below holds only
    // what follows.
    m_keyboard->clearLog();
    page->reload();
    // Parameter 254 becomes 1 in the container, yet must not be sent to the keyboard.
    QCOMPARE(c->getData(254, {}, 0), QStringLiteral("1"));
    for (const auto &p : nuv::test::sentParameters(*m_keyboard, PS::PATCH))
        QVERIFY(p.id != 254);
    delete page;
}

QTEST_MAIN(TstPublishedPatch)
#include "tst_publishedpatch.moc"
