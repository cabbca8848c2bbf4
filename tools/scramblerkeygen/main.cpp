// Writes the scrambler key table source to the given path.
#include "ScramblerKeyGenerator.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: brimlet_scramblerkeygen <ScramblerKeyTable.cpp>\n";
        return 2;
    }
    const QByteArray source = nuv::tools::scramblerKeyTableSource();
    QSaveFile file(args[1]);
    // The order matters: commit() comes last and replaces the target only after every byte was
    // accepted. On a failure before that, an existing table keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.commit()) {
        err << "cannot write " << args[1] << "\n";
        return 1;
    }
    return 0;
}
