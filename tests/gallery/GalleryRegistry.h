#pragma once

// Pages shown by the gallery. Each area adds one file named after what it shows
// (pages_<area>.cpp) that registers its entries with GALLERY_ENTRY; the files are
// compiled into the gallery executable itself, so no registration is dropped by the linker.

#include "PsTypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace nuv::velk::data {
class PsDataContainer;
}
namespace nuv::velk::gui {
class EditorWidgetBase;
}

namespace nuv::gallery {

struct Entry
{
    QString name;
    QString description;
    // Builds the page (the gallery owns and deletes it); arguments follow the name on
    // the command line. Null with a message on stderr when the arguments are wrong.
    std::function<QWidget *(const QStringList &arguments)> open;
};

QList<Entry> &entries();

// Error-log records an entry is known to make (a text each record holds), by entry name;
// --all lets them pass for that entry only.
QHash<QString, QStringList> &expectedErrorLog();
struct ExpectedErrorLog
{
    ExpectedErrorLog(const char *entry, const QStringList &records)
    {
        expectedErrorLog()[QString::fromLatin1(entry)] << records;
    }
};

// A page on a parameter set: the gallery makes an unlocked container of the category
// (Work, number 0) holding the set given with --ps, else the sample values (PS key and
// value text), and the factory returns the widget to show.
using Samples = QList<QPair<QString, QString>>;
using PageFactory = std::function<QWidget *(nuv::velk::data::PsDataContainer *container)>;
QWidget *openPage(nuv::lodge::sysex::PS::Category category, const Samples &samples,
                  const PageFactory &factory);

// The usual set-up of a page by its window: bound on the locked container, which is
// unlocked once afterwards (binding an unlocked one would write and send every default).
void setUpPage(nuv::velk::gui::EditorWidgetBase *page, nuv::velk::data::PsDataContainer *container);

// The parameter-set file given with --ps, empty without one.
QString &psFile();

struct Registration
{
    Registration(const char *name, const char *description,
                 std::function<QWidget *(const QStringList &)> open)
    {
        entries().append({QString::fromLatin1(name), QString::fromLatin1(description),
                          std::move(open)});
    }

    Registration(const char *name, const char *description,
                 nuv::lodge::sysex::PS::Category category, PageFactory factory,
                 Samples samples = {})
        : Registration(name, description, [=](const QStringList &) {
            return openPage(category, samples, factory);
        })
    { }
};

} // namespace nuv::gallery

#define GALLERY_CONCAT_(a, b) a##b
#define GALLERY_CONCAT(a, b) GALLERY_CONCAT_(a, b)
// GALLERY_ENTRY("name", "what it shows", [](const QStringList &args) -> QWidget * { ... });
#define GALLERY_ENTRY(name, description, open)                                                     \
    static const ::nuv::gallery::Registration GALLERY_CONCAT(galleryEntry_, __LINE__)(            \
            name, description, open)
// GALLERY_PAGE("name", "what it shows", category, [](PsDataContainer *c) -> QWidget * {...},
//              samples);
#define GALLERY_PAGE(name, description, ...)                                                       \
    static const ::nuv::gallery::Registration GALLERY_CONCAT(galleryPage_, __LINE__)(             \
            name, description, __VA_ARGS__)
