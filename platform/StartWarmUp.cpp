#include "StartWarmUp.h"

#include <QDir>
#include <QLibraryInfo>

#include <dlfcn.h>

namespace nuv::platform {

std::unique_ptr<QThread> startWarmUp()
{
    const QString plugins = QLibraryInfo::location(QLibraryInfo::PluginsPath);
    std::unique_ptr<QThread> thread(QThread::create([plugins] {
        // A library loaded here and again by the toolkit is one and the same: the
        // toolkit's load only counts it. Each stays loaded, as the toolkit keeps its own.
        if (void *fonts = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL)) {
            using Init = int (*)();
            if (auto init = reinterpret_cast<Init>(::dlsym(fonts, "FcInit")))
                init();
        }
        // Every image plugin, as the first icon read looks at each; of the icon engines,
        // only the vector one the icons are drawn with.
        const struct
        {
            const char *folder;
            const char *names;
        } kinds[] = {{"imageformats", "*.so"}, {"iconengines", "*svg*.so"}};
        for (const auto &kind : kinds) {
            const QDir folder(plugins + QLatin1Char('/') + QLatin1String(kind.folder));
            for (const QString &name :
                 folder.entryList({QLatin1String(kind.names)}, QDir::Files | QDir::Readable))
                ::dlopen(QFile::encodeName(folder.filePath(name)).constData(),
                         RTLD_NOW | RTLD_LOCAL);
        }
    }));
    thread->start(QThread::HighPriority);
    return thread;
}

} // namespace nuv::platform
