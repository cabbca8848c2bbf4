/*
 * Turns parameter-set files into text by filling a category's template once per file, as C array
 * initialisers or as CSV rows, and separately writes enum ranges from the groups of a name list.
 * One container is loaded with a file, the placeholders' keys are looked up in it, and the filled
 * text goes to the device. The same container serves all files of a call, so a load has to replace
 * or clear what the file before it left. Template output reads its template before opening the
 * device, and every writer flushes its text stream before closing the device.
 */
#include "CSourceGenerator.h"

#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "PsDataList.h"
#include "PsUtility.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>
#include <memory>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using PS::PsUtility;

namespace {

// A category without a name and a resource that cannot be opened both give an empty array. Callers
// cannot tell this from an empty template: the files then add no values to the output.
QByteArray readTemplate(PS::Category category, const char *pattern)
{
    if (!PS::isNamedCategory(category))
        return QByteArray();
    // The category name is lower-cased because it becomes part of the resource path: a name "Abc"
    // turns "ps_%1.c.tmpl" into "ps_abc.c.tmpl".
    QFile file(QString::fromLatin1(pattern).arg(PsUtility::categoryInfo(category).name.toLower()));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString templateText(const QByteArray &bytes)
{
    // The text ends at the first NUL byte; with none, indexOf gives -1 and all bytes are decoded.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

void openForWriting(QIODevice *device)
{
    // A QString is thrown by value, so a handler for std::exception does not catch it; callers
    // need one for QString.
    if (!device->open(QIODevice::WriteOnly))
        throw device->errorString();
}

// Loads a PS file into the container; a file that does not load leaves the initial values.
void loadOrReset(PsDataContainer &container, const QString &file, PS::MemType memType, int number)
{
    try {
        container.load(file, QString(), memType, number);
    } catch (...) {
        // Without the clear, a file that fails would be written with the values of the file before
        // it. Swallowing the exception also keeps the later files at their own index.
        container.clear(false);
    }
}

// Replaces every placeholder in one pass, so that a replacement is never searched again;
// each distinct placeholder is worked out once.
QString fill(const QString &text, const QRegularExpression &pattern,
             const std::function<QString(const QString &placeholder)> &replacement)
{
    // The cache lives for one call, which means for one file, so no value carries over to the next
    // file.
    QHash<QString, QString> done;
    QString filled;
    filled.reserve(text.size());
    int from = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the plain text between the previous match and this one. For "{$$A$$, $$A$$}" the
        // pieces are "{", the value of A, ", ", the same value from the cache, and at last "}".
        filled += text.midRef(from, match.capturedStart() - from);
        // Both patterns in use are one capture group around the whole match, so the placeholder
        // still has its delimiters and the callback must strip them.
        const QString placeholder = match.captured(1);
        auto found = done.constFind(placeholder);
        if (found == done.constEnd())
            found = done.insert(placeholder, replacement(placeholder));
        filled += *found;
        from = match.capturedEnd();
    }
    // The tail after the last match; when nothing matched, from is still 0 and the whole text is
    // copied.
    filled += text.midRef(from);
    return filled;
}

QString valueText(const PsDataContainer &container, const QString &key)
{
    // An empty stored text counts as not set and is replaced by the key's default.
    const QString text = container.getData(key);
    return text.isEmpty() ? container.defaultPsString(key) : text;
}

QString rule()
{
    // Two slashes and 78 signs make a line of 80 characters.
    return QStringLiteral("//") + QString(78, QLatin1Char('='));
}

// Common body of generate and generateOne. When the device cannot be opened, the exception leaves
// before anything is written, and the unique_ptr frees the container.
void writeSource(PS::Category category, PS::MemType memType, const QStringList &files,
                 QIODevice *device, unsigned int declarationMode, bool withFrame)
{
    auto container = std::make_unique<PsDataContainer>(category);
    const QString tmpl = templateText(CSourceGenerator::getTemplateData(category));
    openForWriting(device);
    QTextStream out(device);
    out.setCodec("UTF-8");

    const QString name = PsUtility::categoryInfo(category).name;
    const QString mem = PsUtility::memTypeToString(memType);
    // Without the frame only the filled blocks are written, with no includes, array head or
    // closing brace, so the output has to be placed inside an initialiser.
    if (withFrame) {
        out << rule() << '\n'
            << QStringLiteral("// %1 Parameter Set %2 Data.").arg(name, mem) << '\n'
            << "// This file is auto-generated. Don't edit!\n"
            << rule() << "\n\n"
            << "#include \"psdir.h\"\n"
            << QStringLiteral("#include \"ps_%1.h\"").arg(name.toLower()) << "\n\n";
        const QString constant = declarationMode != 0 ? QStringLiteral("const ") : QString();
        const QString section = declarationMode != 0
                ? QStringLiteral("__attribute__ ((section (\".const_rw\")))")
                : QString();
        // The markers are filled by number, not by position, so %5 leads the text although it is
        // the fifth argument. With mode 0 both %5 and %6 become empty, which leaves two blanks
        // before the equals sign.
        const QString head
                = QStringLiteral("%5%1 %1%2Data[PS_%3_%4_NUM] %6 = {")
                          .arg(name, mem, name.toUpper(), mem.toUpper(), constant, section);
        // Both preprocessor branches open one brace, and the single "};" at the end closes
        // whichever branch is compiled.
        if (declarationMode == 1) {
            out << "#ifndef WIN32\n"
                << head << "\n#else\n"
                << QStringLiteral("%5%1 %1%2Data[PS_%3_%4_NUM] = {")
                            .arg(name, mem, name.toUpper(), mem.toUpper(), constant)
                << "\n#endif\n";
        } else {
            out << head << '\n';
        }
    }

    // The class has no dollar sign, so a match cannot run on into the next placeholder. A key with
    // a lower-case letter does not match and stays in the output as it is.
    static const QRegularExpression pattern(QStringLiteral("(\\$\\$[\\|:_0-9A-Z]+\\$\\$)"));
    for (int i = 0; i < files.size(); ++i) {
        out << QStringLiteral("// %1 %2  ").arg(name).arg(i) << QString(50, QLatin1Char('-'))
            << '\n';
        loadOrReset(*container, files.at(i), memType, i);
        out << fill(tmpl, pattern, [&](const QString &placeholder) {
            const QString key = QString(placeholder).remove(QStringLiteral("$$"));
            // Reads the stored text directly, without the fallback to defaults that valueText
            // gives the CSV table.
            QString text = container->getData(key);
            // Names and the data version are fixed in built-in data, whatever a file holds.
            if (key.contains(QLatin1String("TONE_TONE_NAME")))
                text = QStringLiteral("32");
            else if (key.contains(QLatin1String("TONE_TONE_ADDITIONAL_DATA_VERSION")))
                text = QStringLiteral("1");
            // The fixed texts take the same conversion as loaded ones, so the output is a decimal
            // number in either case.
            return QString::number(container->stringToPsValue(text, key));
        });
    }
    if (withFrame)
        out << "};\n";
    // The stream buffers its text; flushing after the close would find no open device to write to.
    out.flush();
    device->close();
}

} // namespace

QByteArray CSourceGenerator::getTemplateData(PS::Category category)
{
    return readTemplate(category, ":/tmpl/ps_%1.c.tmpl");
}

void CSourceGenerator::generate(PS::Category category, PS::MemType memType,
                                const QStringList &files, QIODevice *device,
                                unsigned int declarationMode, bool withFrame)
{
    writeSource(category, memType, files, device, declarationMode, withFrame);
}

void CSourceGenerator::generateOne(PS::Category category, PS::MemType memType, const QString &file,
                                   QIODevice *device, unsigned int declarationMode)
{
    // As the only file of its list it gets index 0, both in the separator line and in the load.
    writeSource(category, memType, QStringList {file}, device, declarationMode, false);
}

void CSourceGenerator::generateGroupHeader(PS::Category category, PS::MemType memType,
                                           const PsDataList &list, QIODevice *device)
{
    // Returns before the device is opened, so an empty group list leaves the target untouched.
    if (list.groups.isEmpty())
        return;
    const QString name = PsUtility::categoryInfo(category).name;
    const QString mem = PsUtility::memTypeToString(memType);
    const QString guard = QStringLiteral("PS_%1_%2_GROUP").arg(name, mem);
    openForWriting(device);
    QTextStream out(device);
    out.setCodec("UTF-8");
    out << rule() << '\n'
        << QStringLiteral("// %1 Parameter Set %2 Group Indices.").arg(name, mem) << '\n'
        << "// This file is auto-generated. Don't edit!\n"
        << rule() << "\n\nenum {\n";
    for (int k = 0; k < list.groups.size(); ++k) {
        const auto &group = list.groups.at(k);
        const bool last = k + 1 == list.groups.size();
        // A group ends just before the next one starts, and the last ends at the final name. With
        // starts 0 and 16 and 40 names the ranges are 0 to 15 and 16 to 39. This relies on the
        // groups being in ascending order.
        const int end = last ? list.names.size() - 1 : list.groups.at(k + 1).first - 1;
        // Upper-casing works on the finished line, so the group name is changed too. Nothing else
        // in it is replaced, so it must consist of characters that an identifier may hold.
        out << QStringLiteral("    %1_%2_BEGIN = %3,")
                        .arg(guard, group.second)
                        .arg(group.first)
                        .toUpper()
            << '\n'
            << QStringLiteral("    %1_%2_END = %3%4")
                        .arg(guard, group.second)
                        .arg(end)
                        .arg(last ? QString() : QStringLiteral(","))
                        .toUpper()
            << '\n';
    }
    out << "};\n\n";
    out.flush();
    device->close();
}

QByteArray ParameterListGenerator::getTemplateData(PS::Category category)
{
    return readTemplate(category, ":/tmpl/ParameterList_%1.csv.tmpl");
}

QString ParameterListGenerator::csvField(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\\r\\n]"));
    if (!text.contains(special))
        return text;
    // For example a,"b" becomes "a,""b""": the inner quotes are doubled first and the outer pair
    // is added afterwards, or the outer pair would be doubled too.
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
}

QString ParameterListGenerator::nameText(const PsDataContainer &container, const QString &key)
{
    // Cuts the four letters of TEXT, so "X|TEXT" leaves "X|", and the loop reads "X|0", "X|1" and
    // so on up to the element count.
    const QString stem = key.left(key.size() - 4);
    const unsigned int id = container.extractPsIdFromKey(key);
    const unsigned int count = PsGetParameterAttrib(container.category(), id).elementCount;
    QString text;
    for (unsigned int e = 0; e < count; ++e) {
        bool ok = false;
        // Only the low eight bits count: 321 becomes 65, the letter A. Text that is no number
        // clears ok, and the element is skipped.
        const unsigned int code = valueText(container, stem + QString::number(e)).toUInt(&ok) % 256;
        if (ok && code != 0)
            text += QChar(code);
    }
    return text;
}

void ParameterListGenerator::generate(PS::Category category, PS::MemType memType,
                                      const QStringList &files, QIODevice *device)
{
    auto container = std::make_unique<PsDataContainer>(category);
    const QString tmpl = templateText(getTemplateData(category));
    openForWriting(device);
    QTextStream out(device);
    out.setCodec("UTF-8");

    static const QRegularExpression pattern(QStringLiteral("(<[\\|:\\-#_0-9A-Z]+>)"));
    for (int j = 0; j < files.size(); ++j) {
        // A fresh copy per file, because the title lines are cut from it for the second file
        // onwards.
        QString text = tmpl;
        if (j > 0) {
            // The three title lines head the table once.
            for (int line = 0; line < 3; ++line) {
                // A template with fewer than three line breaks loses only the lines that end in
                // one; the rest stays.
                const int end = text.indexOf(QLatin1Char('\n'));
                if (end >= 0)
                    text.remove(0, end + 1);
            }
        }
        loadOrReset(*container, files.at(j), memType, j);
        out << fill(text, pattern, [&](const QString &placeholder) {
            const QString key = placeholder.mid(1, placeholder.size() - 2);
            // The file keys are answered before the container is asked, since their values come
            // from the file list. The number counts from 0.
            if (key.contains(QLatin1String("FILE-#")))
                return QString::number(j);
            if (key.contains(QLatin1String("FILE-NAME")))
                return csvField(QFileInfo(files.at(j)).fileName());
            if (key.endsWith(QLatin1String("TEXT")))
                return csvField(nameText(*container, key));
            return csvField(valueText(*container, key));
        });
    }
    out.flush();
    device->close();
}

} // namespace nuv::velk::data
