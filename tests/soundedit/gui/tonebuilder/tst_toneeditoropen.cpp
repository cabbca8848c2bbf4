#include "DetachableTabWidget.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

#include <memory>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::gui::DetachableTabWidget;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

constexpr int Types = 3;
const char *const typeNames[Types] = {"melody", "drum", "hex layer"};

QRadioButton *typeChoice(Page &page, int type)
{
    return type == WaveLayout::Drum        ? page.form()->drumRadioButton
            : type == WaveLayout::HexLayer ? page.form()->hexLayerRadioButton
                                           : page.form()->melodyRadioButton;
}

// The roots under which the user sees the page's controls: each tab's page, or its own
// window when torn off, and the page itself for what lies outside the tabs.
QList<QWidget *> controlRoots(Page &page)
{
    DetachableTabWidget *tabs = page.form()->tabWidget;
    QList<QWidget *> roots;
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        // A tab's controls wait outside it until it is first chosen.
        tabs->setCurrentIndex(i);
        roots << tabs->getWidget(i);
    }
    tabs->setCurrentIndex(current);
    roots << &page;
    return roots;
}

bool isValueControl(QWidget *w)
{
    if (qobject_cast<QScrollBar *>(w))
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->isCheckable();
    return qobject_cast<QSpinBox *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractSlider *>(w);
}

// Every value control the user sees for the shown tone type, wherever its tab is, by
// name: what it shows and the range it takes, or that it takes no input.
QMap<QString, QString> shownControls(Page &page)
{
    QMap<QString, QString> shown;
    QWidget *tabs = page.form()->tabWidget;
    for (QWidget *root : controlRoots(page)) {
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if ((root == &page && tabs->isAncestorOf(w)) || !w->isVisibleTo(root)
                || !isValueControl(w) || w->objectName().isEmpty())
                continue;
            QString value;
            // A group without its wave or instrument chosen shows none of the tone's values.
            if (!w->isEnabledTo(root))
                value = QStringLiteral("disabled");
            else if (auto *spin = qobject_cast<QSpinBox *>(w))
                value = QStringLiteral("%1 in %2..%3")
                                .arg(spin->value())
                                .arg(spin->minimum())
                                .arg(spin->maximum());
            else if (auto *combo = qobject_cast<QComboBox *>(w))
                value = QStringLiteral("%1 %2 of %3")
                                .arg(combo->currentIndex())
                                .arg(combo->currentText())
                                .arg(combo->count());
            else if (auto *slider = qobject_cast<QAbstractSlider *>(w))
                value = QStringLiteral("%1 in %2..%3")
                                .arg(slider->value())
                                .arg(slider->minimum())
                                .arg(slider->maximum());
            else
                value = qobject_cast<QAbstractButton *>(w)->isChecked() ? QStringLiteral("on")
                                                                        : QStringLiteral("off");
            QString name = w->objectName();
            while (shown.contains(name))
                name += QLatin1Char('+');
            shown.insert(name, value);
        }
    }
    return shown;
}

// The last edit status; a wave by its file's name, as each Open writes the waves anew.
QMap<QString, QString> storeOf(Page &page)
{
    QMap<QString, QString> values;
    for (const QString &key : page.store().allKeys()) {
        const QVariant value = page.store().value(key);
        values.insert(key,
                      key.endsWith(QLatin1String("DataPath")) ? value.toUrl().fileName()
                                                              : value.toString());
    }
    return values;
}

QStringList differences(const QMap<QString, QString> &got, const QMap<QString, QString> &expected)
{
    QStringList lines;
    QStringList keys = got.keys() + expected.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &key : qAsConst(keys))
        if (got.value(key, QStringLiteral("(none)"))
            != expected.value(key, QStringLiteral("(none)")))
            lines << QStringLiteral("%1: %2, first opened %3")
                             .arg(key, got.value(key, QStringLiteral("(none)")),
                                  expected.value(key, QStringLiteral("(none)")));
    return lines;
}

// A value of the tone's own in every control the user sees: the fixture decides where in
// its range a control's value lies, the name moves it a little, so no two fixtures agree
// on a box they share.
void setEveryControl(Page &page, int fixture)
{
    const double at = (fixture + 1) / 7.0;
    const auto pick = [at](const QString &name, int low, int high) {
        const int span = high - low;
        const int wobble = span >= 8 ? int(qHash(name) % 3) : 0;
        return qBound(low, low + int(at * span) + wobble, high);
    };
    QComboBox *algorithm = page.form()->dspAlgorithmComboBox;
    // The algorithm first: its choice shows the parameters' defaults.
    algorithm->setCurrentIndex(pick(algorithm->objectName(), 0, algorithm->count() - 1));
    for (QWidget *root : controlRoots(page)) {
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (w == algorithm || !w->isVisibleTo(root))
                continue;
            if (auto *spin = qobject_cast<QSpinBox *>(w))
                spin->setValue(pick(w->objectName(), spin->minimum(), spin->maximum()));
            else if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->count() > 0)
                combo->setCurrentIndex(pick(w->objectName(), 0, combo->count() - 1));
        }
    }
}

struct Snapshot
{
    QMap<QString, QString> controls;
    QMap<QString, QString> store;
};

} // namespace

// "Open" puts on the page and in the last edit status what the file holds, whatever tone
// the page showed before: each ordered pair of tone files, of the three types and of one
// type twice, ends as the second file opened first on a fresh page.
class TestToneEditorOpen : public tonebuilder::PageTest
{
    Q_OBJECT

    // Answers the hex-layer user-area count, which says the keyboard takes such tones.
    nuv::test::SimulatedAreas m_areas;
    // Two files of each type, each with values of its own.
    QString m_files[Types][2];
    Snapshot m_firstOpened[Types];
    std::unique_ptr<Page> m_page;

    static void showLayer(Page &page, int layer)
    {
        page.findChild<QRadioButton *>(QStringLiteral("layer%1SelectRadioButton").arg(layer + 1))
                ->click();
    }

    // The page after its Open, once a write of the store that waited has run too.
    static Snapshot snapshot(Page &page)
    {
        QTest::qWait(3 * Page::storeWriteDelay());
        return {shownControls(page), storeOf(page)};
    }

    void makeFixture(int type, int variant, QString &file)
    {
        clearStore();
        Page page;
        ModalAnswerer answerer(QMessageBox::Yes);
        if (type == WaveLayout::Melody) {
            melodyPage(page);
        } else if (type == WaveLayout::Drum) {
            drumPage(page);
        } else {
            choose(page, typeChoice(page, type));
            // A wave on each of the first two layers.
            for (int layer : {1, 0}) {
                showLayer(page, layer);
                WaveArea::KeyVelocityRange range {24 * layer, 24 * layer + 40, 116, 127};
                QUrl url = QUrl::fromLocalFile(
                        wave(QStringLiteral("Layer%1.wav").arg(layer + 1), quint32(layer + 3)));
                QVERIFY2(page.form()->waveLayout->addWaveArea(range, url), "layer wave");
            }
        }
        const int fixture = 2 * type + variant;
        if (type == WaveLayout::HexLayer) {
            // Each layer's own values; the first, with its wave chosen, last.
            for (int layer = 5; layer >= 0; --layer) {
                showLayer(page, layer);
                if (layer == 0)
                    tonebuilder::selectOnly(page, {areas(page).first()});
                setEveryControl(page, (fixture + layer) % 7);
            }
            setEveryControl(page, fixture);
        } else {
            if (type == WaveLayout::Melody)
                tonebuilder::selectOnly(page, {areas(page).first()});
            setEveryControl(page, fixture);
        }
        file = convert(page, QStringLiteral("%1_%2").arg(type).arg(variant));
        tonebuilder::closeBoxes(&page);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start());
        m_areas.install(m_session.keyboard);
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
        Page::setStoreWriteDelay(20);
        for (int type = 0; type < Types; ++type)
            for (int variant = 0; variant < 2; ++variant) {
                makeFixture(type, variant, m_files[type][variant]);
                QVERIFY2(QFileInfo::exists(m_files[type][variant]), typeNames[type]);
            }
        for (int type = 0; type < Types; ++type) {
            clearStore();
            Page fresh;
            fresh.onAppInitializeFinished();
            QCOMPARE(open(fresh, m_files[type][1]), QStringList());
            QCOMPARE(int(fresh.form()->waveLayout->getTimbreType()), type);
            m_firstOpened[type] = snapshot(fresh);
        }
        clearStore();
        m_page = std::make_unique<Page>();
        m_page->onAppInitializeFinished();
    }

    void cleanupTestCase()
    {
        m_page.reset();
        m_session.stop();
    }

    void openShowsTheFileWhateverWasShownBefore_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("opened");
        for (int before = 0; before < Types; ++before)
            for (int opened = 0; opened < Types; ++opened)
                QTest::newRow(qPrintable(QStringLiteral("%1 after %2")
                                                 .arg(QLatin1String(typeNames[opened]),
                                                      QLatin1String(typeNames[before]))))
                        << before << opened;
    }
    void openShowsTheFileWhateverWasShownBefore()
    {
        QFETCH(int, before);
        QFETCH(int, opened);
        Page &page = *m_page;
        QCOMPARE(open(page, m_files[before][0]), QStringList());
        // The previous tone as the user left it: another layer shown, a wave chosen, the
        // LFO on a window of its own.
        if (before == WaveLayout::HexLayer)
            showLayer(page, 1);
        if (!areas(page).isEmpty())
            tonebuilder::selectOnly(page, {areas(page).first()});
        DetachableTabWidget *tabs = page.form()->tabWidget;
        const int lfo = tabs->indexOf(page.form()->tabLFO);
        if (lfo >= 0)
            tabs->detachTab(lfo, false);

        QCOMPARE(open(page, m_files[opened][1]), QStringList());
        QCOMPARE(int(page.form()->waveLayout->getTimbreType()), opened);
        const Snapshot now = snapshot(page);
        QVERIFY(now.controls.size() > 40);
        const QStringList shown = differences(now.controls, m_firstOpened[opened].controls);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1String("; "))));
        const QStringList stored = differences(now.store, m_firstOpened[opened].store);
        QVERIFY2(stored.isEmpty(), qPrintable(stored.join(QLatin1String("; "))));
    }
};

BRIMLET_TEST_MAIN(TestToneEditorOpen)
#include "tst_toneeditoropen.moc"
