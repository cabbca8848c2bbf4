#include "FirTableFile.h"

namespace nuv::velk::data {

FirTableFile FirTableFile::parse(QIODevice &device, int digits)
{
    FirTableFile file;
    QString previous;
    bool inTable = false;
    int tableCount = 0;
    while (!device.atEnd()) {
        const QString line = QString::fromUtf8(device.readLine());
        // An empty read or a NUL at the start ends the file as the C reader would see it.
        if (line.isEmpty() || line.at(0) == QChar(0))
            break;
        const int comment = line.indexOf(QLatin1String("//"));
        const QString code = comment < 0 ? line : line.left(comment);
        const bool opens = code.contains(QLatin1Char('{'));
        if (opens) {
            const QStringList pieces = previous.split(QLatin1String("//"));
            if (pieces.size() > 1)
                file.names.append({tableCount, pieces.at(1).trimmed()});
            ++tableCount;
            inTable = true;
        } else if (code.contains(QLatin1Char('}'))) {
            inTable = false;
            previous = line;
            continue;
        }
        if (!inTable) {
            previous = line;
            continue;
        }
        // A value line: the field ahead of the first comma, comment or not.
        const int comma = line.indexOf(QLatin1Char(','));
        const QString field = (comma < 0 ? line : line.left(comma)).trimmed();
        previous = field;
        if (comma < 0 || field.isEmpty())
            continue;
        file.values.append(field.right(digits).toUpper());
    }
    return file;
}

} // namespace nuv::velk::data
