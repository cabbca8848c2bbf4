/*
 * Reads, edits and writes a zip package whose control file lists categories of numbered slots.
 * Reading goes from load through the control file's bytes, the header check and the category lines
 * to the slot checks, and only then replaces categories. Slot sizes come later, when
 * updateFileSizeInfoFromZip inflates the members. Edits put local files into slots in memory. save
 * then reloads the old package from filePath, copies its members and the local files into a new
 * archive, and puts that in place as its last step.
 */
#include "PackageFile.h"

#include "FileReplacement.h"
#include "KeyboardInfo.h"
#include "RegularFile.h"
#include "ZipHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>
#include <QVector>

#include <algorithm>

#include <zip.h>

namespace nuv::lodge::file {

using etc::ZipHandler;

const QString PackageFile::controlFileName = QStringLiteral("package.dat");
const QString PackageFile::magic = QStringLiteral("KAVRO NUV QUILLOMATIC PACKAGE FILE");

namespace {

// The control file opens with three lines: the magic, VERSION:1, and MODELNAME: followed by the
// model's name. getControlFileByteArray writes them and checkHeader compares them exactly, so the
// two must change together.
const QString versionKey = QStringLiteral("VERSION");
const QString modelNameKey = QStringLiteral("MODELNAME");
const QString version = QStringLiteral("1");
const QString lineEnd = QStringLiteral("\n");

// The constant exists for the call's effect at program start: queued signals can carry a
// PackageFile once its type is registered with Qt.
const int registered = qRegisterMetaType<PackageFile>("nuv::lodge::file::PackageFile");

// A category holds at most one slot per user area of the package's model; a package of a
// model this program does not know is held to the largest count of any model it knows.
int slotLimit(const QString &modelName, const QString &categoryName)
{
    data::KeyboardInfo *named = data::KeyboardInfo::fromName(modelName);
    const QList<data::KeyboardInfo *> models
            = named ? QList<data::KeyboardInfo *> {named} : data::KeyboardInfo::keyboardInfoList();
    // A category that none of the chosen models lists leaves the limit at 0, so slotsValid refuses
    // it if it has even one slot.
    int limit = 0;
    for (const data::KeyboardInfo *model : models) {
        for (const auto &pair : model->getCategoryNameAndAreaNumList()) {
            if (pair.first == categoryName)
                limit = qMax(limit, pair.second);
        }
    }
    return limit;
}

// Slots beyond the model's areas, or two slots naming one member (names match with
// letter case ignored, as in the archive), make no package: saving it again would
// write the member once per slot.
bool slotsValid(const QMap<QString, PackageFileDataCategory> &categories,
                const QString &modelName)
{
    // One set serves all categories, so a clash between two of them is caught too: 0.wav in one
    // and 0.WAV in another give the same key.
    QSet<QString> members;
    for (const PackageFileDataCategory &category : categories) {
        if (category.elements.size() > slotLimit(modelName, category.name))
            return false;
        for (const PackageFileElement &element : category.elements) {
            // Empty slots have no member name to compare, but they have already counted toward the
            // slot limit above.
            if (element.archiveFileName.isEmpty())
                continue;
            const QString key = element.archiveFileName.toLower();
            if (members.contains(key))
                return false;
            members.insert(key);
        }
    }
    return true;
}

// Entries of one stored stream would inflate it once each; the package's members (its
// control file with them) must each store their data in bytes of their own. Names that
// match with letter case ignored are one member.
bool storedApart(etc::ZipArchive &zip, const QMap<QString, PackageFileDataCategory> &categories)
{
    // The key is the lower-case name, so a slot naming the control file in other letter case
    // shares its entry and is not reported as overlapping it.
    QMap<QString, QString> members {{PackageFile::controlFileName, PackageFile::controlFileName}};
    for (const PackageFileDataCategory &category : categories) {
        for (const PackageFileElement &element : category.elements)
            members.insert(element.archiveFileName.toLower(), element.archiveFileName);
    }
    QVector<QPair<quint64, quint64>> ranges;
    for (const QString &member : qAsConst(members)) {
        quint64 offset = 0;
        quint64 size = 0;
        // A member of size 0 occupies no bytes, so it may share an offset with another and is left
        // out.
        if (zip.locate(member) && ZipHandler::storedRange(zip.handle(), offset, size) && size > 0)
            ranges.append({offset, size});
    }
    std::sort(ranges.begin(), ranges.end());
    // After sorting by offset, comparing neighbours is enough: a range that reaches into a later
    // one also reaches into the next. {100, 50} and {120, 10} give 20 < 50 and are refused; {100,
    // 50} and {150, 10} give 50 < 50, which is false, so they pass.
    for (int i = 1; i < ranges.size(); ++i) {
        if (ranges.at(i).first - ranges.at(i - 1).first < ranges.at(i - 1).second)
            return false;
    }
    return true;
}

} // namespace

// Category lines.

QString PackageFileDataCategory::toString() const
{
    // Each slot adds two fields, its member name and the display name as hex of its UTF-8. Hex
    // keeps colons and line breaks out of the line. An empty slot adds two empty fields, so later
    // slots keep their numbers: slot 0 empty and slot 1 holding the local file a.wav give
    // NAME:::1.wav:612e776176.
    QString line = name;
    for (int i = 0; i < elements.size(); ++i) {
        line += QLatin1Char(':') + getFileNameForArchive(i) + QLatin1Char(':')
                + QString::fromLatin1(elements.at(i).displayFileName.toUtf8().toHex());
    }
    return line;
}

// Reads what toString writes. A name plus two fields per slot makes an odd number of parts, so an
// even count is refused before the object is touched. A name alone is a category without slots.
bool PackageFileDataCategory::fromString(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() % 2 == 0)
        return false;
    name = parts.first();
    elements.clear();
    // New elements keep their defaults, inArchive true and fileSize -1, so a parsed slot refers to
    // the archive and counts as unoccupied until it is measured.
    for (int i = 1; i + 1 < parts.size(); i += 2) {
        PackageFileElement element;
        element.archiveFileName = parts.at(i);
        const QByteArray bytes = QByteArray::fromHex(parts.at(i + 1).toLatin1());
        // The display name ends at the first zero byte: hex 61620063 yields ab.
        const int end = bytes.indexOf('\0');
        element.displayFileName = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
        elements.append(element);
    }
    return true;
}

// Names a member by its slot number and the last suffix of its source, so slot 3 holding
// tune.v2.wav becomes 3.wav. The control file and save both take names from here, which keeps the
// listed names and the written ones alike.
QString PackageFileDataCategory::getFileNameForArchive(int slot) const
{
    if (slot < 0 || slot >= elements.size())
        return QString();
    const PackageFileElement &e = elements.at(slot);
    const QString path = e.inArchive ? e.archiveFileName : e.localFilePath;
    if (path.isEmpty())
        return QString();
    return QStringLiteral("%1.%2").arg(slot).arg(QFileInfo(path).suffix());
}

// Fills any gap with empty slots before storing: assigning slot 3 in a list of one grows it to
// four, with slots 1 and 2 empty. A negative slot is ignored.
void PackageFileDataCategory::assign(int slot, const PackageFileElement &element)
{
    if (slot < 0)
        return;
    while (elements.size() <= slot)
        elements.append(PackageFileElement());
    elements[slot] = element;
}

// Reading.

etc::ZipArchive *PackageFile::archive() const
{
    // filePath is public and can change after the archive was opened, so the cached archive serves
    // only while its path still matches.
    if (!m_archive || m_archivePath != filePath) {
        m_archive = QSharedPointer<etc::ZipArchive>::create(filePath);
        m_archivePath = filePath;
    }
    if (!m_archive->handle()) {
        // Dropping the failed archive makes the next call try to open the file again.
        m_archive.reset();
        return nullptr;
    }
    // m_archive still owns the object, perhaps together with copies of this package, so a caller
    // must not delete it.
    return m_archive.data();
}

// unzipCurrent reads the entry that locate has just selected, so no other use of the same archive
// may come between the two.
bool PackageFile::readMember(const QString &memberName, QByteArray &data) const
{
    etc::ZipArchive *zip = archive();
    return zip && zip->locate(memberName) && ZipHandler::unzipCurrent(zip->handle(), data);
}

// An empty result can mean a failed read or an empty member; load takes both as no package.
QByteArray PackageFile::loadPackageControllerBinary(etc::ZipArchive &archive)
{
    // Read under the control file's own cap, whatever size the archive announces.
    QByteArray data;
    if (!archive.locate(controlFileName)
        || !ZipHandler::unzipCurrent(archive.handle(), data, unsigned(MaxControlFileSize)))
        return QByteArray();
    return data;
}

QByteArray PackageFile::loadPackageControllerBinary(const QString &path)
{
    etc::ZipArchive archive(path);
    return loadPackageControllerBinary(archive);
}

bool PackageFile::load(const QString &path)
{
    // A new archive is opened even when path equals filePath, so a file replaced since the last
    // load is read afresh. The old path and archive stay until the control file has been read.
    const auto opened = QSharedPointer<etc::ZipArchive>::create(path);
    const QByteArray bytes = loadPackageControllerBinary(*opened);
    if (bytes.isEmpty())
        return false;
    filePath = path;
    m_archive = opened;
    m_archivePath = path;
    return loadController(bytes);
}

// Decodes with the locale's codec, the counterpart of toLocal8Bit in getControlFileByteArray. The
// first empty line ends the list, and text after it is ignored.
QStringList PackageFile::byteArrayToStringList(const QByteArray &text)
{
    QStringList lines;
    QTextStream stream(text);
    stream.setCodec(QTextCodec::codecForLocale());
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty())
            break;
        lines.append(line);
    }
    return lines;
}

// Sets modelName when the three lines match. The version is compared as text, so VERSION:01 fails,
// and a model name containing a colon makes three parts and is refused.
bool PackageFile::checkHeader(const QStringList &firstThreeLines)
{
    if (firstThreeLines.size() < 3 || firstThreeLines.at(0) != magic)
        return false;
    const QStringList versionParts = firstThreeLines.at(1).split(QLatin1Char(':'));
    if (versionParts != QStringList {versionKey, version})
        return false;
    const QStringList modelParts = firstThreeLines.at(2).split(QLatin1Char(':'));
    if (modelParts.size() != 2 || modelParts.at(0) != modelNameKey || modelParts.at(1).isEmpty())
        return false;
    modelName = modelParts.at(1);
    return true;
}

// Parses into a separate map that replaces categories at the end, so a refused text leaves
// categories and modelName as they were.
bool PackageFile::loadController(const QByteArray &text)
{
    if (text.size() > MaxControlFileSize)
        return false;
    const QStringList lines = byteArrayToStringList(text);
    const QString oldModelName = modelName;
    if (lines.size() < 3 || !checkHeader(lines.mid(0, 3)))
        return false;
    QMap<QString, PackageFileDataCategory> read;
    for (int i = 3; i < lines.size(); ++i) {
        PackageFileDataCategory category;
        // A line that does not parse is skipped without failing the load. When two lines have the
        // same category name, the later one replaces the earlier.
        if (category.fromString(lines.at(i)))
            read.insert(category.name, category);
    }
    // The slot limit depends on the new model name, so checkHeader has to run first and its change
    // is undone here on refusal.
    if (!slotsValid(read, modelName)) {
        modelName = oldModelName;
        return false;
    }
    categories = read;
    return true;
}

bool PackageFile::loadController(const QString &controlFilePath)
{
    QFile file(controlFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return loadController(file.readAll());
}

// Measures into a copy of the categories, so a refusal halfway leaves no mix of old and new sizes.
// NotAllRead still stores the sizes that were read, and a slot that failed keeps its earlier one.
PackageFile::Sizes PackageFile::updateFileSizeInfoFromZip()
{
    etc::ZipArchive *zip = archive();
    if (!zip)
        return Sizes::NotAllRead;
    QMap<QString, PackageFileDataCategory> measured = categories;
    // Tested before anything is inflated; on a refusal the loop below does not start.
    Sizes result = storedApart(*zip, measured) ? Sizes::AllRead : Sizes::Refused;
    // One budget spans all categories: three members of 30 MiB come to 90 against a bound of 64,
    // though none passes it alone.
    ZipHandler::Budget budget {MaxDataSize};
    for (auto category = measured.begin(); category != measured.end() && result != Sizes::Refused;
         ++category) {
        for (PackageFileElement &element : category->elements) {
            // The size shown is the one read, never the one the archive announces.
            const qint64 size = zip->locate(element.archiveFileName)
                    ? ZipHandler::measureCurrent(zip->handle(), ZipHandler::MaxMemberSize, &budget)
                    : -1;
            if (size >= 0) {
                element.fileSize = int(size);
            } else if (budget.exceeded) {
                // A spent budget refuses the whole package, while a member that cannot be read
                // merely lowers the result. The break leaves this category, and the outer loop's
                // condition stops the rest.
                result = Sizes::Refused;
                break;
            } else {
                result = Sizes::NotAllRead;
            }
        }
    }
    if (result != Sizes::Refused)
        categories = measured;
    return result;
}

// Writing.

QByteArray PackageFile::getControlFileByteArray() const
{
    QString text = magic + lineEnd;
    text += versionKey + QLatin1Char(':') + version + lineEnd;
    text += modelNameKey + QLatin1Char(':') + modelName + lineEnd;
    // Categories come out in the map's key order, whatever order they were read or added in.
    for (const PackageFileDataCategory &category : categories)
        text += category.toString() + lineEnd;
    return text.toLocal8Bit();
}

AbstractFile::Error::E PackageFile::readLocalFile(const QString &path, QByteArray &data)
{
    // NotRead leaves the switch and shares the final return, which also covers a value outside the
    // three cases.
    switch (etc::RegularFile::read(path, qint64(MaxDataSize), data)) {
    case etc::RegularFile::Result::Read:
        return AbstractFile::Error::NoError;
    case etc::RegularFile::Result::TooLarge:
        return AbstractFile::Error::FileTooLarge;
    case etc::RegularFile::Result::NotRead:
        break;
    }
    return AbstractFile::Error::ReadError;
}

bool PackageFile::appendFileToZip(void *zip, const QString &memberName, const QByteArray &data)
{
    zip_fileinfo info = {};
    if (zipOpenNewFileInZip(zip, QFile::encodeName(memberName).constData(), &info, nullptr, 0,
                            nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION)
        != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
    // Closing is a statement of its own so that it happens after a failed write too; inside the &&
    // below it would be skipped.
    const bool closed = zipCloseFileInZip(zip) == ZIP_OK;
    return written && closed;
}

bool PackageFile::appendFileToZip(void *zip, const QString &memberName,
                                  const QString &localFile) const
{
    QByteArray data;
    return readLocalFile(localFile, data) == AbstractFile::Error::NoError
            && appendFileToZip(zip, memberName, data);
}

// Pairs names and files by index and stops at the first failure. Entries added before it stay in
// the zip, so a caller has to discard the archive on false.
bool PackageFile::appendFilesToZip(void *zip, const QStringList &memberNames,
                                   const QStringList &localFiles) const
{
    if (memberNames.size() != localFiles.size())
        return false;
    for (int i = 0; i < memberNames.size(); ++i) {
        if (!appendFileToZip(zip, memberNames.at(i), localFiles.at(i)))
            return false;
    }
    return true;
}

// Rebuilds the whole archive instead of changing entries in place. The object itself is not
// changed: filePath and the slots stay as they were.
bool PackageFile::save(const QString &path, SaveError *why)
{
    SaveError failure {AbstractFile::Error::WriteError, QString()};
    // Captures failure by reference, so an error assigned inside the loops is the one reported; an
    // exit that assigns none reports WriteError.
    const auto failed = [&] {
        if (why)
            *why = failure;
        return false;
    };
    // A separate object reads the old package, because the slots of this one may have been edited
    // since. An old package that cannot be loaded ends the save before anything is written.
    PackageFile old;
    if (!filePath.isEmpty() && !old.load(filePath))
        return failed();

    // The archive is built next to its destination, so that the finished file can
    // replace the old one in a single rename, with the old one's mode.
    etc::FileReplacement replacement(path);
    if (!replacement.open())
        return failed();
    zipFile zip = zipOpen(QFile::encodeName(replacement.writerPath()).constData(),
                          APPEND_STATUS_CREATE);
    if (!zip)
        return failed();

    bool complete = appendFileToZip(zip, controlFileName, getControlFileByteArray());
    // A file refused as a member, or the bound passed, ends the save at once.
    bool refused = false;
    quint64 total = 0;
    for (auto it = categories.cbegin(); it != categories.cend() && !refused; ++it) {
        const PackageFileDataCategory &category = it.value();
        for (int i = 0; i < category.elements.size(); ++i) {
            const PackageFileElement &e = category.elements.at(i);
            if (e.displayFileName.isEmpty())
                continue;
            QByteArray content;
            if (e.inArchive) {
                if (e.archiveFileName.isEmpty())
                    continue;
                // The source is found by position, under the name the old package lists for this
                // category and slot; it goes in under the name the slot gives it now.
                const PackageFileElement source = getSamePosElement(&old, it.key(), i);
                if (source.archiveFileName.isEmpty())
                    continue;
                if (!old.readMember(source.archiveFileName, content))
                    complete = false;
            } else {
                if (e.localFilePath.isEmpty())
                    continue;
                const AbstractFile::Error::E error = readLocalFile(e.localFilePath, content);
                if (error != AbstractFile::Error::NoError) {
                    failure = {error, e.displayFileName};
                    refused = true;
                    break;
                }
            }
            // Past the bound of reading, the package written would not open.
            total += quint64(content.size());
            if (total > MaxDataSize) {
                failure = {AbstractFile::Error::FileTooLarge, e.displayFileName};
                refused = true;
                break;
            }
            // The loop goes on after a failed member, but complete stays false and keeps the
            // commit below from running.
            if (!appendFileToZip(zip, category.getFileNameForArchive(i), content))
                complete = false;
        }
    }
    // The zip is closed after a refusal too, to release its handle. On success this must precede
    // commit: closing writes the zip's central directory, and a file renamed earlier would lack
    // it.
    if (zipClose(zip, nullptr) != ZIP_OK)
        complete = false;
    if (refused || !complete || !replacement.commit())
        return failed();
    return true;
}

// Leaves out the slot's present content, since the new file replaces it. With 60 MiB in other
// slots and 3 MiB in this one, a new file of 4 MiB gives 64 and fits; one byte more does not.
// Unmeasured slots add nothing, so sizes should be read first.
bool PackageFile::fitsDataSize(const QString &categoryName, int slot, qint64 size) const
{
    quint64 total = quint64(qMax<qint64>(size, 0));
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        for (int i = 0; i < it->elements.size(); ++i) {
            const PackageFileElement &e = it->elements.at(i);
            if (e.isOccupied() && !(it.key() == categoryName && i == slot))
                total += quint64(e.fileSize);
        }
    }
    return total <= MaxDataSize;
}

// The model in memory.

PackageFile PackageFile::createInitialData(const QList<QPair<QString, int>> &categoryAreaCounts,
                                           const QString &modelName)
{
    PackageFile package;
    package.modelName = modelName;
    for (const auto &pair : categoryAreaCounts) {
        // An area count of 0 or less gives no category at all, not an empty one.
        if (pair.second <= 0)
            continue;
        PackageFileDataCategory category;
        category.name = pair.first;
        for (int i = 0; i < pair.second; ++i)
            category.elements.append(PackageFileElement());
        package.categories.insert(category.name, category);
    }
    return package;
}

// An empty path or a missing file clears the slot. Clearing does nothing for an unknown category,
// whereas storing a file creates it in the overload below.
void PackageFile::setLocalFileData(const QString &categoryName, int slot,
                                   const QString &filePathOnComputer)
{
    const QFileInfo info(filePathOnComputer);
    if (!filePathOnComputer.isEmpty() && info.exists())
        setLocalFileData(categoryName, slot, filePathOnComputer, info.size());
    else if (PackageFileDataCategory *category = getCategoryData(categoryName))
        category->assign(slot, PackageFileElement());
}

void PackageFile::setLocalFileData(const QString &categoryName, int slot,
                                   const QString &filePathOnComputer, qint64 size)
{
    PackageFileElement element;
    element.localFilePath = filePathOnComputer;
    element.inArchive = false;
    element.displayFileName = QFileInfo(filePathOnComputer).fileName();
    // fileSize is an int, so a larger size is held at INT_MAX; a wrapped, negative value would
    // make the slot count as empty.
    element.fileSize = int(qMin<qint64>(size, INT_MAX));
    if (!categories.contains(categoryName)) {
        PackageFileDataCategory category;
        category.name = categoryName;
        categories.insert(categoryName, category);
    }
    categories[categoryName].assign(slot, element);
}

// Clears slots whose local file has gone. An element is replaced in place, so the map and the list
// lengths stay the same and the iteration remains valid.
void PackageFile::cleanInvalidLocalFile()
{
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        for (int i = 0; i < it->elements.size(); ++i) {
            const PackageFileElement &e = it->elements.at(i);
            if (!e.inArchive && !QFileInfo::exists(e.localFilePath))
                setLocalFileData(it.key(), i, QString());
        }
    }
}

// The pointer leads into the map, so it must not be kept across a change of categories.
PackageFileDataCategory *PackageFile::getCategoryData(const QString &categoryName)
{
    auto it = categories.find(categoryName);
    return it == categories.end() ? nullptr : &it.value();
}

const PackageFileDataCategory *PackageFile::getCategoryData(const QString &categoryName) const
{
    auto it = categories.constFind(categoryName);
    return it == categories.cend() ? nullptr : &it.value();
}

// Looks at other alone, not at this object's slots. A missing package, category or slot gives a
// blank element, which callers recognise by its empty archiveFileName.
PackageFileElement PackageFile::getSamePosElement(const PackageFile *other,
                                                  const QString &categoryName, int slot) const
{
    const PackageFileDataCategory *category = other ? other->getCategoryData(categoryName) : nullptr;
    if (!category || slot < 0 || slot >= category->elements.size())
        return PackageFileElement();
    return category->elements.at(slot);
}

// Returns 1 for an empty slot, leaving data untouched, and the same for an unknown category or
// slot. A local file gives 0 whether or not it could be read, so the caller has to look at data.
int PackageFile::getData(const QString &categoryName, int slot, QByteArray &data) const
{
    const PackageFileElement e = getSamePosElement(this, categoryName, slot);
    if (!e.inArchive) {
        // A file on the computer that is not read as a member gives no data.
        data.clear();
        readLocalFile(e.localFilePath, data);
        return 0;
    }
    if (e.archiveFileName.isEmpty())
        return 1;
    return readMember(e.archiveFileName, data) ? 0 : int(ZipHandler::Error::Read);
}

// An archive member gives its stored display name, a local file the path it was set with.
QString PackageFile::getDisplayFileName(const QString &categoryName, int slot) const
{
    const PackageFileDataCategory *category = getCategoryData(categoryName);
    if (!category || slot < 0 || slot >= category->elements.size())
        return QString();
    const PackageFileElement &e = category->elements.at(slot);
    return e.inArchive ? e.displayFileName : e.localFilePath;
}

bool PackageFile::isModelMatched(const QString &name) const
{
    return modelName.trimmed() == name.trimmed();
}

// A package just loaded looks empty here until updateFileSizeInfoFromZip has measured its slots.
bool PackageFile::isEmpty() const
{
    for (const PackageFileDataCategory &category : categories) {
        for (const PackageFileElement &e : category.elements) {
            if (e.isOccupied())
                return false;
        }
    }
    return true;
}

} // namespace nuv::lodge::file
