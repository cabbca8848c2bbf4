/*
 * Opens the editor windows one by one from a table and checks the frame they share: class names,
 * hosted page, title, file list, and the unsaved files over closing and showing again. For each
 * row, prepare() writes a small set of files and points the settings at them; it has to run before
 * the window's initialize(), which fills the file list from them. Settings::s_current points to
 * the fixture's own settings during the run. A second test watches the file list while Preset2
 * source is written.
 */
#include "DrumEditor.h"
#include "EditorWidgetBase.h"
#include "ExtTblEditor.h"
#include "InstEditor.h"
#include "LayerToneEditor.h"
#include "MelodyEditor.h"
#include "PatchEditor.h"
#include "PianoEditor.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "ResonatorEditor.h"
#include "Settings.h"
#include "SpecEditor.h"
#include "SplitEditor.h"
#include "StretchTuneEditor.h"
#include "SystemEditor.h"
#include "TableEditor.h"
#include "ToneEditor.h"
#include "ToneStretchTuneEditor.h"
#include "WYMelodyEditor.h"
#include "WYPianoEditor.h"
#include "WaveParamEditor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::Settings;
using namespace nuv::velk::gui;

namespace {

using Factory = std::function<EditorFormBase *()>;

// Wraps the constructor of T in a common signature so the table can hold different window classes.
// The window is created without a parent, so the caller owns it; both tests put it in a
// unique_ptr.
template <typename T>
Factory make()
{
    return [] { return new T(nullptr); };
}

// Class names are kept without their namespace; windows() puts nuv::velk::gui:: in front before
// comparing.
struct Row
{
    const char *windowClass;
    PS::Category category;
    const char *pageClass;
    Factory factory;
};

const QList<Row> &rows()
{
    // Static, so references to rows stay valid. Positions are used by number in
    // preset2Reload_data, where 2, 3 and 8 mean ToneEditor, PianoEditor and LayerToneEditor; a row
    // inserted before these shifts them.
    static const QList<Row> all {
        { "SystemEditor", PS::SYSTEM, "SystemEditorWidget", make<SystemEditor>() },
        { "PatchEditor", PS::PATCH, "PatchEditorWidget", make<PatchEditor>() },
        { "ToneEditor", PS::TONE, "ToneEditorWidget", make<ToneEditor>() },
        { "PianoEditor", PS::PIANO, "PianoEditorWidget", make<PianoEditor>() },
        { "MelodyEditor", PS::MELODY, "MelodyEditorWidget", make<MelodyEditor>() },
        { "DrumEditor", PS::DRUM, "DrumEditorWidget", make<DrumEditor>() },
        { "WYPianoEditor", PS::WYPIANO, "WYPianoEditorWidget", make<WYPianoEditor>() },
        { "WYMelodyEditor", PS::WYMELODY, "WYMelodyEditorWidget", make<WYMelodyEditor>() },
        { "LayerToneEditor", PS::LAYERTONE, "LayerToneEditorWidget", make<LayerToneEditor>() },
        { "SplitEditor", PS::SPLIT, "SplitEditorWidget", make<SplitEditor>() },
        { "InstEditor", PS::INST, "InstEditorWidget", make<InstEditor>() },
        { "WaveParamEditor", PS::WAVEPARAM, "WaveParamEditorWidget", make<WaveParamEditor>() },
        { "StretchTuneEditor", PS::STRETCHTUNE, "StretchTuneEditorWidget", make<StretchTuneEditor>() },
        { "ExtTblEditor", PS::EXTTBL, "ExtTblEditorWidget", make<ExtTblEditor>() },
        { "TableEditor", PS::TABLE, "TableEditorWidget", make<TableEditor>() },
        { "ToneStretchTuneEditor", PS::TONESTRETCHTUNE, "ToneStretchTuneEditorWidget",
          make<ToneStretchTuneEditor>() },
        { "SpecEditor", PS::SPEC, "SpecEditorWidget", make<SpecEditor>() },
        { "ResonatorEditor", PS::RESONATOR, "ResonatorEditorWidget", make<ResonatorEditor>() },
    };
    return all;
}

} // namespace

class TestEditorWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Not owned: the pointer found at the start, put back in cleanupTestCase before m_settings
    // deletes the test's settings.
    Settings *m_before = nullptr;
    QScopedPointer<Settings> m_settings;

    // Two files on the preset list, under keys that start with the category's name only.
    void prepare(PS::Category category)
    {
        const QString name = PS::PsUtility::categoryInfo(category).name;
        const QDir root(m_dir.path());
        root.mkpath(name + "/Data");
        root.mkpath(name + "/List");
        const QString list = root.filePath(name + "/List/Preset.lst");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("First\nSecond\n");
        file.close();
        // The list holds bare base names; the file on disk gets its name from baseNameToFileName()
        // for the category.
        for (const char *base : { "First", "Second" }) {
            PsDataContainer data(category);
            data.save(root.filePath(name + "/Data/"
                                    + PsDataContainer::baseNameToFileName(category, base)));
        }
        auto &v = m_settings->m_values;
        // Keys of the previous row must go, as one m_settings serves all rows.
        v.clear();
        v.insert(name + "_Directory", root.filePath(name + "/Data"));
        v.insert(name + "_PresetList", list);
        // Three places for two listed names, so the window's list ends with one NA entry.
        v.insert(name + "_PresetNumber", 3u);
        v.insert("SourceOutputPath", root.filePath("Source"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_before = Settings::s_current;
        m_settings.reset(new Settings("editorwindows", false));
        Settings::s_current = m_settings.data();
    }
    void cleanupTestCase() { Settings::s_current = m_before; }

    void windows_data()
    {
        QTest::addColumn<int>("index");
        // The row's index is passed and not the Row, because a QtTest column needs a type known to
        // Qt's meta-type system.
        for (int i = 0; i < rows().size(); ++i)
            QTest::newRow(rows().at(i).windowClass) << i;
    }
    void windows()
    {
        QFETCH(int, index);
        const Row &row = rows().at(index);
        prepare(row.category);
        const QString name = PS::PsUtility::categoryInfo(row.category).name;

        std::unique_ptr<EditorFormBase> window(row.factory());
        QCOMPARE(window->metaObject()->className(),
                 QByteArray("nuv::velk::gui::") + row.windowClass);
        QCOMPARE(window->metaObject()->superClass(), &EditorFormBase::staticMetaObject);
        // methodCount() includes inherited methods, so equal counts mean that the window class
        // declares no signals, slots or invokable methods of its own.
        QCOMPARE(window->metaObject()->methodCount(),
                 EditorFormBase::staticMetaObject.methodCount());
        QCOMPARE(window->category(), row.category);
        QVERIFY(window->hostedWidget());
        QCOMPARE(window->hostedWidget()->metaObject()->className(),
                 QByteArray("nuv::velk::gui::") + row.pageClass);
        QCOMPARE(window->hostedWidget()->parentWidget() != nullptr, true);
        QVERIFY(window->isAncestorOf(window->hostedWidget()));
        // Before initialize() the title is still a plain Form and the file list is empty; both
        // change below.
        QCOMPARE(window->windowTitle(), QString("Form"));
        QVERIFY(window->getBaseNameList().isEmpty());

        window->initialize();
        QCOMPARE(window->windowTitle(), name + " Editor");
        QCOMPARE(window->getBaseNameList(), (QStringList { "First", "Second", "//NA" }));
        QCOMPARE(window->getCurrentPsName(), QString("First"));
        // Building the page and loading a file leave nothing unsaved.
        QCOMPARE(window->unsavedFileList(), QStringList());

        // Closing only hides: the unsaved edit and the list survive showing again.
        window->show();
        // Puts the data of the current file, First, into the unsaved buffer under the name Second.
        window->setPsDataToUnsavedBuffer("Second", window->currentPsData());
        QStringList unsaved = window->unsavedFileList();
        // Both lists are sorted, so the comparison does not depend on the order in which names are
        // returned.
        unsaved.sort();
        QVERIFY(unsaved.contains("Second"));
        // close() returns true only if the close was accepted, so a window that held out because
        // of the unsaved edit would fail here.
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        window->show();
        QStringList after = window->unsavedFileList();
        after.sort();
        QCOMPARE(after, unsaved);
        QCOMPARE(window->getBaseNameList(), (QStringList { "First", "Second", "//NA" }));
        window->close();
    }

    // Writing the Preset2 source of a tone category first reads its Preset2 list.
    void preset2Reload_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("names");
        // Four places and two names leave 4 - 2 = 2 NA entries.
        const QStringList preset2 { "Alpha", "Beta", "//NA", "//NA" };
        QTest::newRow("ToneEditor") << 2 << preset2;
        QTest::newRow("LayerToneEditor") << 8 << preset2;
        // Contrast case: the piano window gets a Preset2 list as well, yet must keep showing the
        // names of its Preset list.
        QTest::newRow("PianoEditor") << 3 << QStringList { "First", "Second", "//NA" };
    }
    void preset2Reload()
    {
        QFETCH(int, index);
        QFETCH(QStringList, names);
        const Row &row = rows().at(index);
        prepare(row.category);
        const QString name = PS::PsUtility::categoryInfo(row.category).name;
        const QString list = m_dir.filePath(name + "/List/Preset2.lst");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Alpha\nBeta\n");
        file.close();
        // Added after prepare(), which clears all settings.
        m_settings->m_values.insert(name + "_Preset2List", list);
        m_settings->m_values.insert(name + "_Preset2Number", 4u);

        std::unique_ptr<EditorFormBase> window(row.factory());
        // Loads the Preset list, First and Second, so Alpha and Beta can appear only through
        // outputCSource().
        window->initialize();
        window->outputCSource("Preset2", false);
        QCOMPARE(window->getBaseNameList(), names);
    }
};

BRIMLET_TEST_MAIN(TestEditorWindows)
#include "tst_editorwindows.moc"
