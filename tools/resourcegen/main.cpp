// Writes the generated resources into the given resources folder.
#include "ResourceGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: brimlet_resourcegen <resources folder>\n";
        return 2;
    }
    const QDir root(args[1]);
    const QMap<QString, QByteArray> files = nuv::tools::generatedResources();
    // Keys can contain subfolders, and QSaveFile doesn't create them, so each parent path is made
    // first. The first failure ends the run, while files committed before it stay written.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = root.absoluteFilePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        // Data goes to a temporary file that only commit() puts under the real name, so a failed
        // write keeps the old file.
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()
            || !file.commit()) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
