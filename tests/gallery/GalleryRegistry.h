#pragma once

// Pages shown by the gallery. Each area adds one file named after what it shows
// (pages_<area>.cpp) that registers its entries with GALLERY_ENTRY; the files are
// compiled into the gallery executable itself, so no registration is dropped by the linker.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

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

struct Registration
{
    Registration(const char *name, const char *description,
                 std::function<QWidget *(const QStringList &)> open)
    {
        entries().append({QString::fromLatin1(name), QString::fromLatin1(description),
                          std::move(open)});
    }
};

} // namespace nuv::gallery

#define GALLERY_CONCAT_(a, b) a##b
#define GALLERY_CONCAT(a, b) GALLERY_CONCAT_(a, b)
// GALLERY_ENTRY("name", "what it shows", [](const QStringList &args) -> QWidget * { ... });
#define GALLERY_ENTRY(name, description, open)                                                     \
    static const ::nuv::gallery::Registration GALLERY_CONCAT(galleryEntry_, __LINE__)(            \
            name, description, open)
