// Opens one page of the application by name, on the virtual MIDI backend with the
// simulated keyboard plugged in, to look at under a display server:
//   gallery --list
//   gallery <name> [arguments...] [--ps <file>] [--click <objectName>]...
//           [--screenshot <file.png>]   (every visible window: file.png, file-1.png, ...)
//   gallery --all          (opens, reloads and closes every entry; fails on an
//                           error-log record; run by CTest)
//   gallery --texts        (the same, and fails for each cut text and each combo list
//                           whose current item cannot be read; run by CTest)

#include "GalleryRegistry.h"

#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "PageChecks.h"
#include "EditorWidgetBase.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "Settings.h"
#include "Styles.h"

#include <QAbstractButton>
#include <QFileInfo>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace nuv::gallery {

// Shows registered pages one at a time, or all in turn, against a simulated keyboard. Static
// constructors in the page files fill the entry list before main starts; main sorts it, installs
// the message handler, and brings up the virtual MIDI service, keyboard, communicator, settings
// and string table before any page opens. A page built through openPage gets a filled container
// that it then owns. The walk over all entries shares openEntry and errorLogRecords with the
// message handler, so a logged failure is judged against the entry open at that moment.
QList<Entry> &entries()
{
    static QList<Entry> all;
    return all;
}

QHash<QString, QStringList> &expectedErrorLog()
{
    // Built on the first call, like the entry list, so static constructors in other files can
    // append whatever order they run in.
    static QHash<QString, QStringList> records;
    return records;
}

QString &psFile()
{
    // Set by main only when a single entry is opened, so --all and --texts show the sample values.
    static QString file;
    return file;
}

QWidget *openPage(nuv::lodge::sysex::PS::Category category, const Samples &samples,
                  const PageFactory &factory)
{
    // Has no parent yet, so every way out before setParent must delete it.
    auto *container = new nuv::velk::data::PsDataContainer(category);
    container->setPsRelationship(nuv::lodge::sysex::PS::Work, 0);
    if (!psFile().isEmpty()) {
        container->load(psFile(), QFileInfo(psFile()).baseName(), nuv::lodge::sysex::PS::Work, 0);
        // Set again after loading, so the container ends as Work number 0 whatever the load did to
        // it.
        container->setPsRelationship(nuv::lodge::sysex::PS::Work, 0);
    }
    // Locks are counted, so this loops until none is left; setUpPage relies on starting from zero.
    while (container->lockCount() > 0)
        container->unlock();
    // Samples go in before the factory runs, so the page is bound to a container that already
    // holds them. A loaded file replaces them altogether.
    if (psFile().isEmpty())
        for (const auto &sample : samples)
            container->setData(sample.first, sample.second);
    QWidget *page = factory(container);
    if (!page) {
        delete container;
        return nullptr;
    }
    // From here the page owns the container, and deleting the page deletes both.
    container->setParent(page);
    return page;
}

void setUpPage(nuv::velk::gui::EditorWidgetBase *page, nuv::velk::data::PsDataContainer *container)
{
    // Takes the count from the zero left by openPage to one, so the single unlock below frees the
    // container again.
    container->lock();
    page->setPsData(container);
    page->reloadListItems();
    page->initialize();
    container->unlock();
    page->reload();
}

} // namespace nuv::gallery

namespace {

// Counts over the whole run, start-up included, and is reported once at the end of the walk.
int errorLogRecords = 0;
QtMessageHandler previousHandler = nullptr;
// Name of the entry being exercised; empty outside the walk, so no record is excused then.
QString openEntry;

bool expected(const QString &message)
{
    // An entry without expected records yields an empty list, and nothing is added to the hash. A
    // record matches when its text occurs anywhere in the message.
    for (const QString &record : nuv::gallery::expectedErrorLog().value(openEntry))
        if (message.contains(record))
            return true;
    return false;
}

// Error-log records go to the debug stream; --all counts them.
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("Failed to")) && !expected(message))
        ++errorLogRecords;
    // Each message is passed on, counted or not, so expected records still show in the output.
    if (previousHandler)
        previousHandler(type, context, message);
}

// Cuts the first occurrence of the option and its value out of the list. An absent option gives an
// empty string and leaves the flag alone; the flag is never cleared, so one flag can serve several
// calls.
QString takeOption(QStringList &arguments, const QString &name, bool *missing)
{
    const int at = arguments.indexOf(name);
    if (at < 0)
        return QString();
    const QString value = arguments.value(at + 1);
    if (value.isEmpty())
        *missing = true;
    // The end is capped for an option that stands last: at position 2 of 3 words, it erases from 2
    // to 3 rather than to 4.
    arguments.erase(arguments.begin() + at, arguments.begin() + qMin(at + 2, arguments.size()));
    return value;
}

bool saveWindows(const QString &path)
{
    const QFileInfo info(path);
    // With out/page.png and three visible windows the files are out/page.png, out/page-1.png and
    // out/page-2.png.
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    int n = 0;
    bool ok = true;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        const QString name = n == 0 ? path : QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(suffix);
        // The save stands before the old result, so the remaining windows are still written after
        // one fails.
        ok = w->grab().save(name) && ok;
        ++n;
    }
    // Having no visible window counts as a failure.
    return ok && n > 0;
}

using nuv::gallery::Entry;

// Handling one event can queue others, as showing and laying out a page does, so the queue is run
// several times before the caller goes on.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

int usage()
{
    std::fprintf(stderr, "usage: gallery --list | --all | <name> [arguments] "
                         "[--ps <file>] [--click <objectName>]... [--screenshot <file.png>]\n");
    // Status 2 stands for a wrong command line, also for an unknown entry or button; 1 is for a
    // run that failed.
    return 2;
}

const Entry *find(const QString &name)
{
    const QList<Entry> &all = nuv::gallery::entries();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const Entry &e) { return e.name == name; });
    // Points into the list itself, so it holds only as long as no entry is added or moved.
    return it == all.end() ? nullptr : &*it;
}

} // namespace

int main(int argc, char *argv[])
{
    // Registration order across files is not defined; sorting gives --list and --all a steady
    // order.
    std::sort(nuv::gallery::entries().begin(), nuv::gallery::entries().end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    // Listing needs no display.
    if (argc > 1 && qstrcmp(argv[1], "--list") == 0) {
        for (const Entry &e : nuv::gallery::entries())
            std::printf("%-16s %s\n", qPrintable(e.name), qPrintable(e.description));
        return 0;
    }

    // Installed before the application object, so records made during start-up count too.
    previousHandler = qInstallMessageHandler(watchMessages);
    QApplication app(argc, argv);
    nuv::lodge::gui::applyApplicationFont();
    QApplication::setWheelScrollLines(1);
    // Read from the application object, which has already taken out Qt's own options such as
    // -platform.
    QStringList arguments = app.arguments().mid(1);

    nuv::test::virtualMidiService();
    nuv::lodge::gui::MessageDialog::initialize();
    nuv::lodge::gui::MessageDialog::setEnabled(false);
    nuv::test::KeyboardSimulator keyboard;
    // Plugged in before the communicator is first asked for; the connection check below depends on
    // it.
    keyboard.plug();
    keyboard.setModelName(QStringLiteral("HVK-7000"));
    // Declared after the keyboard and the application, so it is destroyed before both.
    std::unique_ptr<nuv::velk::comm::KeyboardCommunicatorVelk> communicator(
            nuv::velk::comm::KeyboardCommunicatorVelk::instance());
    if (!communicator->isConnected()) {
        std::fprintf(stderr, "gallery: the simulated keyboard was not found\n");
        return 1;
    }
    // The tone editors' settings, kept in memory only: the gallery leaves the user's alone.
    static nuv::velk::data::Settings settings(QStringLiteral("gallery"), false);
    // Settings already in place are kept. The static object outlives main's local objects, so the
    // pointer stays good while they are torn down.
    if (!nuv::velk::data::Settings::s_current)
        nuv::velk::data::Settings::s_current = &settings;
    nuv::velk::data::PsItemStringTable::s_instance.initialize();

    const bool checkTexts = arguments.value(0) == QLatin1String("--texts");
    if (arguments.value(0) == QLatin1String("--all") || checkTexts) {
        int failed = 0;
        for (const Entry &e : nuv::gallery::entries()) {
            // Set before opening, so records made while the page is being built are matched to
            // this entry.
            openEntry = e.name;
            // Each entry must open without arguments. The page is deleted at the end of its round,
            // while openEntry still names it.
            std::unique_ptr<QWidget> page(e.open({}));
            if (!page) {
                std::fprintf(stderr, "gallery: %s could not be opened\n", qPrintable(e.name));
                ++failed;
                continue;
            }
            page->show();
            settle();
            if (auto *editor = qobject_cast<nuv::velk::gui::EditorWidgetBase *>(page.get()))
                editor->reload();
            settle();
            if (checkTexts) {
                // The editor windows' number column is as wide as its digits, its title cut.
                const QStringList faults =
                        nuv::test::cutTexts(page.get(), e.name, {"psTreeWidget/QHeaderView"})
                        + nuv::test::unreadableComboLists(page.get(), e.name);
                for (const QString &fault : faults)
                    std::fprintf(stderr, "%s\n", qPrintable(fault));
                // Each text fault adds one, while the error-log records together add one at the
                // end.
                failed += faults.size();
            }
            page->close();
            settle();
            std::printf("opened and closed %s\n", qPrintable(e.name));
        }
        openEntry.clear();
        if (errorLogRecords) {
            std::fprintf(stderr, "gallery: %d error-log records\n", errorLogRecords);
            ++failed;
        }
        return failed ? 1 : 0;
    }

    bool missing = false;
    // Options are cut out before the entry name is read, so they may stand before or after it.
    const QString screenshot = takeOption(arguments, QStringLiteral("--screenshot"), &missing);
    // Must be set before the entry opens, since openPage reads it.
    nuv::gallery::psFile() = takeOption(arguments, QStringLiteral("--ps"), &missing);
    QStringList clicks;
    // Each round removes one pair, which ends the loop and keeps the clicks in the order given.
    while (arguments.contains(QStringLiteral("--click")))
        clicks << takeOption(arguments, QStringLiteral("--click"), &missing);
    if (missing)
        return usage();
    if (arguments.isEmpty())
        return usage();
    const Entry *entry = find(arguments.first());
    if (!entry) {
        std::fprintf(stderr, "gallery: no entry \"%s\" (see --list)\n",
                     qPrintable(arguments.first()));
        return 2;
    }
    std::unique_ptr<QWidget> page(entry->open(arguments.mid(1)));
    if (!page)
        return 1;
    page->setWindowTitle(QStringLiteral("gallery: ") + entry->name);
    page->show();
    settle();
    for (const QString &name : clicks) {
        // Looked up only when its turn comes, so a click may name a button that an earlier click
        // created inside the page.
        auto *button = page->findChild<QAbstractButton *>(name);
        if (!button) {
            std::fprintf(stderr, "gallery: no button \"%s\"\n", qPrintable(name));
            return 2;
        }
        button->click();
        settle();
    }
    if (screenshot.isEmpty())
        return QApplication::exec();
    settle();
    return saveWindows(screenshot) ? 0 : 1;
}
