// Regenerates the parameter-set templates and bit-placement tables:
//   psdatagen <resources folder>
#include "PsDataGenerator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: psdatagen <resources folder>\n";
        return 2;
    }
    const QStringList notes = nuv::tools::generatePsData(QString::fromLocal8Bit(argv[1]));
    for (const QString &note : notes)
        err << note << '\n';
    return 0;
}
