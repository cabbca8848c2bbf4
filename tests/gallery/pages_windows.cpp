// The developer editor window frame over a small test page, and the log window.

#include "GalleryRegistry.h"

#include "EditorFormBase.h"
#include "SystemEditor.h"
#include "PatchEditor.h"
#include "ToneEditor.h"
#include "PianoEditor.h"
#include "MelodyEditor.h"
#include "DrumEditor.h"
#include "WYPianoEditor.h"
#include "WYMelodyEditor.h"
#include "LayerToneEditor.h"
#include "SplitEditor.h"
#include "InstEditor.h"
#include "WaveParamEditor.h"
#include "StretchTuneEditor.h"
#include "ExtTblEditor.h"
#include "TableEditor.h"
#include "ToneStretchTuneEditor.h"
#include "SpecEditor.h"
#include "ResonatorEditor.h"
#include "EditorWidgetBase.h"
#include "LogForm.h"
#include "PreferenceDialog.h"
#include "PsDataContainer.h"
#include "Settings.h"
#include "PsUtility.h"
#include "UnsavedFileCheckForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::Settings;

class FramePage : public nuv::velk::gui::EditorWidgetBase
{
public:
    FramePage()
    {
        auto *box = new QVBoxLayout(this);
        box->addWidget(new QLabel(QStringLiteral("Tone page")));
        setMinimumSize(400, 300);
    }
    PS::Category category() const override { return PS::TONE; }
};

// [--locked]: the list holds a comment line, so it cannot be saved.
QWidget *openFrame(const QStringList &arguments)
{
    static QTemporaryDir folder;
    const QDir root(folder.path());
    root.mkpath("Data");
    root.mkpath("List");
    const QString list = root.filePath("List/PresetTone.lst");
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    file.write(arguments.contains("--locked") ? "# fixed\nPiano\nStrings\nOrgan\n"
                                              : "Piano\nStrings\nOrgan\n");
    file.close();
    PsDataContainer data(PS::TONE);
    for (const char *name : { "Piano", "Strings", "Organ" })
        data.save(root.filePath(QString("Data/%1.tone").arg(name)));
    QFile::setPermissions(root.filePath("Data/Organ.tone"), QFile::ReadOwner | QFile::ReadUser);

    auto &values = Settings::s_current->m_values;
    values.insert("Tone_Directory", root.filePath("Data"));
    values.insert("Tone_PresetList", list);
    values.insert("Tone_PresetNumber", 5u);

    auto *window = new nuv::velk::gui::EditorFormBase(PS::TONE);
    window->setWidget(new FramePage);
    window->initialize();
    // An edit not yet saved paints its row yellow.
    window->setPsDataToUnsavedBuffer("Strings", window->currentPsData());
    window->resize(window->sizeHint());
    return window;
}

} // namespace

GALLERY_ENTRY("editor-frame", "Developer editor window frame over a list of three files [--locked]",
              openFrame);

namespace {

// [--exclude PATTERN]: hides the lines that match.
QWidget *openLog(const QStringList &arguments)
{
    auto *log = new nuv::velk::gui::LogForm(nullptr);
    log->append(QStringLiteral("Open: KAVRO USB-MIDI"));
    log->append(QByteArray::fromHex("f041100000770c000000f7"));
    log->append(QByteArray::fromHex("903c40"));
    log->append(QByteArray::fromHex("803c00"));
    log->append(QStringLiteral("Close"));
    const int at = arguments.indexOf("--exclude");
    if (at >= 0 && at + 1 < arguments.size()) {
        auto *filter = log->findChild<QLineEdit *>("filter");
        log->findChild<QComboBox *>("filterBehavior")->setCurrentIndex(1);
        filter->setText(arguments.at(at + 1));
        log->filtering(filter->text());
    }
    log->resize(480, 300);
    return log;
}

} // namespace

GALLERY_ENTRY("log", "Log window with text and message lines [--exclude PATTERN]", openLog);

namespace {

QWidget *openPreference(const QStringList &)
{
    return new nuv::velk::gui::PreferenceDialog(nullptr);
}

} // namespace

GALLERY_ENTRY("preference", "Developer preference dialog over the simulated keyboard's endpoints",
              openPreference);

namespace {

// A category's window over a list of two files in a folder of its own.
template <typename Window>
QWidget *openWindow(PS::Category category)
{
    static QTemporaryDir folder;
    const QString name = PS::PsUtility::categoryInfo(category).name;
    const QDir root(folder.path() + "/" + name);
    root.mkpath("Data");
    root.mkpath("List");
    const QString list = root.filePath("List/Preset.lst");
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    file.write("First\nSecond\n");
    file.close();
    for (const char *base : { "First", "Second" }) {
        PsDataContainer data(category);
        data.save(root.filePath("Data/" + PsDataContainer::baseNameToFileName(category, base)));
    }
    auto &values = Settings::s_current->m_values;
    values.insert(name + "_Directory", root.filePath("Data"));
    values.insert(name + "_PresetList", list);
    values.insert(name + "_PresetNumber", 2u);

    auto *window = new Window(nullptr);
    window->initialize();
    window->unlockPsData();
    window->resize(window->sizeHint());
    return window;
}

} // namespace

GALLERY_ENTRY("window-System", "The System editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::SystemEditor>(PS::SYSTEM); });
GALLERY_ENTRY("window-Patch", "The Patch editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::PatchEditor>(PS::PATCH); });
GALLERY_ENTRY("window-Tone", "The Tone editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::ToneEditor>(PS::TONE); });
GALLERY_ENTRY("window-Piano", "The Piano editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::PianoEditor>(PS::PIANO); });
GALLERY_ENTRY("window-Melody", "The Melody editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::MelodyEditor>(PS::MELODY); });
GALLERY_ENTRY("window-Drum", "The Drum editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::DrumEditor>(PS::DRUM); });
GALLERY_ENTRY("window-WYPiano", "The WYPiano editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::WYPianoEditor>(PS::WYPIANO); });
GALLERY_ENTRY("window-WYMelody", "The WYMelody editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::WYMelodyEditor>(PS::WYMELODY); });
GALLERY_ENTRY("window-LayerTone", "The LayerTone editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::LayerToneEditor>(PS::LAYERTONE); });
GALLERY_ENTRY("window-Split", "The Split editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::SplitEditor>(PS::SPLIT); });
GALLERY_ENTRY("window-Inst", "The Inst editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::InstEditor>(PS::INST); });
GALLERY_ENTRY("window-WaveParam", "The WaveParam editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::WaveParamEditor>(PS::WAVEPARAM); });
GALLERY_ENTRY("window-StretchTune", "The StretchTune editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::StretchTuneEditor>(PS::STRETCHTUNE); });
GALLERY_ENTRY("window-ExtTbl", "The ExtTbl editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::ExtTblEditor>(PS::EXTTBL); });
GALLERY_ENTRY("window-Table", "The Table editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::TableEditor>(PS::TABLE); });
GALLERY_ENTRY("window-ToneStretchTune", "The ToneStretchTune editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::ToneStretchTuneEditor>(PS::TONESTRETCHTUNE); });
GALLERY_ENTRY("window-Spec", "The Spec editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::SpecEditor>(PS::SPEC); });
GALLERY_ENTRY("window-Resonator", "The Resonator editor window over a list of two files",
              [](const QStringList &) { return openWindow<nuv::velk::gui::ResonatorEditor>(PS::RESONATOR); });

namespace {

QWidget *openUnsaved(const QStringList &)
{
    auto *dialog = new nuv::velk::gui::UnsavedFileCheckForm(nullptr);
    dialog->setFileList({ { "MyTone", PS::TONE }, { "Grand", PS::PIANO }, { "Hall", PS::SPEC } });
    return dialog;
}

} // namespace

GALLERY_ENTRY("unsaved-files", "Unsaved-files dialog over three files", openUnsaved);

// Known to the pages themselves: the drum page's "Inst Select" boxes get no item list, and
// the patch page's reverb type list lacks the default value of a new patch.
static const nuv::gallery::ExpectedErrorLog drumWindow(
        "window-Drum", {"0:0|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0",
                        "0:1|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0",
                        "0:2|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0",
                        "0:3|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0"});
static const nuv::gallery::ExpectedErrorLog patchWindow("window-Patch", {"|PATCH_SYS_REV_TYPE|0"});
