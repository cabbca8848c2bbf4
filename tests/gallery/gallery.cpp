// Opens one page of the application by name, on the virtual MIDI backend with the
// simulated keyboard plugged in, to look at under a display server:
//   gallery --list
//   gallery <name> [arguments...] [--screenshot <file.png>]
//   gallery --all          (opens and closes every entry; run by CTest)

#include "GalleryRegistry.h"

#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "PsItemStringTable.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace nuv::gallery {

QList<Entry> &entries()
{
    static QList<Entry> all;
    return all;
}

} // namespace nuv::gallery

namespace {

using nuv::gallery::Entry;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

int usage()
{
    std::fprintf(stderr, "usage: gallery --list | --all | <name> [arguments] "
                         "[--screenshot <file.png>]\n");
    return 2;
}

const Entry *find(const QString &name)
{
    const QList<Entry> &all = nuv::gallery::entries();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const Entry &e) { return e.name == name; });
    return it == all.end() ? nullptr : &*it;
}

} // namespace

int main(int argc, char *argv[])
{
    std::sort(nuv::gallery::entries().begin(), nuv::gallery::entries().end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    // Listing needs no display.
    if (argc > 1 && qstrcmp(argv[1], "--list") == 0) {
        for (const Entry &e : nuv::gallery::entries())
            std::printf("%-16s %s\n", qPrintable(e.name), qPrintable(e.description));
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setWheelScrollLines(1);
    QStringList arguments = app.arguments().mid(1);

    nuv::test::virtualMidiService();
    nuv::lodge::gui::MessageDialog::initialize();
    nuv::lodge::gui::MessageDialog::setEnabled(false);
    nuv::test::KeyboardSimulator keyboard;
    keyboard.plug();
    keyboard.setModelName(QStringLiteral("HVK-7000"));
    std::unique_ptr<nuv::velk::comm::KeyboardCommunicatorVelk> communicator(
            nuv::velk::comm::KeyboardCommunicatorVelk::instance());
    if (!communicator->isConnected()) {
        std::fprintf(stderr, "gallery: the simulated keyboard was not found\n");
        return 1;
    }
    nuv::velk::data::PsItemStringTable::s_instance.initialize();

    if (arguments.value(0) == QLatin1String("--all")) {
        int failed = 0;
        for (const Entry &e : nuv::gallery::entries()) {
            std::unique_ptr<QWidget> page(e.open({}));
            if (!page) {
                std::fprintf(stderr, "gallery: %s could not be opened\n", qPrintable(e.name));
                ++failed;
                continue;
            }
            page->show();
            settle();
            page->close();
            settle();
            std::printf("opened and closed %s\n", qPrintable(e.name));
        }
        return failed ? 1 : 0;
    }

    QString screenshot;
    const int at = arguments.indexOf(QStringLiteral("--screenshot"));
    if (at >= 0) {
        screenshot = arguments.value(at + 1);
        if (screenshot.isEmpty())
            return usage();
        arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
    }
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
    if (screenshot.isEmpty())
        return QApplication::exec();
    settle();
    return page->grab().save(screenshot) ? 0 : 1;
}
