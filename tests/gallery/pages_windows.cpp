// The developer editor window frame over a small test page, and the log window.

#include "GalleryRegistry.h"

#include "EditorFormBase.h"
#include "EditorWidgetBase.h"
#include "LogForm.h"
#include "PreferenceDialog.h"
#include "PsDataContainer.h"
#include "Settings.h"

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

// Takes the place of a real editor page: the window frame gets a widget with a category and a
// minimum size, but no controls that edit data.
class FramePage : public nuv::velk::gui::EditorWidgetBase
{
public:
    FramePage()
    {
        auto *box = new QVBoxLayout(this);
        box->addWidget(new QLabel(QStringLiteral("Tone page")));
        setMinimumSize(400, 300);
    }
    // Has to agree with the category that openFrame() gives to the window and to the saved files,
    // PS::TONE in each case.
    PS::Category category() const override { return PS::TONE; }
};

// [--locked]: the list holds a comment line, so it cannot be saved.
QWidget *openFrame(const QStringList &arguments)
{
    // Static because QTemporaryDir deletes its folder when destroyed, and the window still needs
    // the files after this function returns.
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
    // Closing writes out the buffered text, so the list is complete on disk before the window is
    // built.
    file.close();
    PsDataContainer data(PS::TONE);
    // The three files hold the same data and differ only in name; the names match the lines of the
    // list.
    for (const char *name : { "Piano", "Strings", "Organ" })
        data.save(root.filePath(QString("Data/%1.tone").arg(name)));
    // Leaves the file without write permission, so the window has one entry that can be read but
    // not written.
    QFile::setPermissions(root.filePath("Data/Organ.tone"), QFile::ReadOwner | QFile::ReadUser);

    // Filled in before the window is built and initialized, so that both steps find the temporary
    // folder and list.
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
    // A trailing --exclude without a pattern is ignored: as the only argument it has index 0, and
    // 0 + 1 is not below the size of 1. Without the option, indexOf() gives -1.
    if (at >= 0 && at + 1 < arguments.size()) {
        auto *filter = log->findChild<QLineEdit *>("filter");
        // findChild() returns null for an unknown object name, so the names used here must stay
        // the ones LogForm gives its children.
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
