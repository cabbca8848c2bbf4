// Regenerates the initial parameter-set images:
//   brimlet_bintempgen <resources folder>/bintemp
#include "BintempGenerator.h"

#include <QCoreApplication>
#include <QTextStream>

// Exit code 2 means a wrong argument count, 1 a failed write and 0 success, so a calling script
// can tell them apart.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: brimlet_bintempgen <output folder>\n";
        return 2;
    }
    if (!nuv::tools::writeBintempImages(QString::fromLocal8Bit(argv[1]))) {
        err << "could not write the images\n";
        return 1;
    }
    return 0;
}
