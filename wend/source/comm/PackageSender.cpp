/*
 * Checks a package file against the connected keyboard and queues its contents as bulk sends, one
 * for each area that has usable data. The file is first copied to a temporary file and loaded from
 * there; then the model and the memory limits are checked, unless skipCheck is set, and only then
 * are areas queued. Each step returns a status code, and anything but Done stops the work. Areas
 * that cannot be read or parsed do not stop it: their names are gathered in two error lists for
 * the caller to read afterwards.
 */
#include "PackageSender.h"

#include "DataCategory.h"
#include "GenericChecker.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "PackageFile.h"
#include "SendDataChecker.h"
#include "ZarnFile.h"

#include <QFile>
#include <QWidget>

namespace nuv::lodge::comm {

using data::DataCategory;
using data::KeyboardInfo;
namespace PS = sysex::PS;

namespace {

// One checker serves all sends. It has no parent and is not deleted here, so the pointer handed to
// a queued send stays valid after send() has returned.
etc::AlwaysYesChecker *packageChecker()
{
    static etc::AlwaysYesChecker *checker = new etc::AlwaysYesChecker(nullptr);
    return checker;
}

QString connectedModelName()
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    return model ? model->modelName().trimmed() : QString();
}

} // namespace

PackageSender::PackageSender(KeyboardCommunicator *communicator, QWidget *parent)
    : QObject(parent)
    , m_communicator(communicator)
{ }

int PackageSender::loadPackageFile(QString path, file::PackageFile &package)
{
    return readPackageFile(path, package, m_packageCopy);
}

int PackageSender::readPackageFile(const QString &path, file::PackageFile &package,
                                   QTemporaryFile &copy)
{
    // The package is loaded from the copy, so the source file can be closed before parsing starts.
    // Each load through loadPackageFile() overwrites the same temporary file that the previous
    // package was loaded from.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return ReadError;
    const QByteArray bytes = source.readAll();
    source.close();
    if (!copy.isOpen() && !copy.open())
        return ReadError;
    // The copy may still hold an earlier package. Truncating does not move the write position,
    // hence the seek, and the flush is needed because load() opens the file by name and must find
    // all the bytes on disk.
    if (!copy.resize(0) || !copy.seek(0) || copy.write(bytes) != bytes.size() || !copy.flush())
        return ReadError;
    if (!package.load(copy.fileName())
        || package.updateFileSizeInfoFromZip() == file::PackageFile::Sizes::Refused)
        return NotAPackage;
    return Done;
}

int PackageSender::checkPackageFile(QString path)
{
    file::PackageFile package;
    const int loaded = loadPackageFile(path, package);
    if (loaded != Done)
        return loaded;
    return checkPackageFile(package);
}

// Works out what the category would occupy after the send. With keyboard sizes 100, 200, 300,
// package file sizes -1, 174 and a header of 24, the total is 100 + 150 + 300 = 550: a negative
// size or a missing element leaves the area's present size in the sum. A null category sums the
// keyboard's sizes alone.
unsigned int PackageSender::categoryTotal(const file::PackageFileDataCategory *category,
                                          const QList<unsigned int> &keyboardSizes,
                                          int headerSize)
{
    quint32 total = 0;
    for (int i = 0; i < keyboardSizes.size(); ++i) {
        // What the package writes replaces what the area holds now.
        if (category && i < category->elements.size() && category->elements.at(i).fileSize >= 0)
            total += quint32(category->elements.at(i).fileSize - headerSize);
        else
            total += keyboardSizes.at(i);
    }
    return total;
}

// True means the total stays below the limit; a total equal to the limit gives false.
bool PackageSender::checkMemoryFull(const file::PackageFileDataCategory *category,
                                    QList<unsigned int> keyboardSizes, unsigned int limit,
                                    int headerSize)
{
    return categoryTotal(category, keyboardSizes, headerSize) < limit;
}

int PackageSender::checkPackageFile(file::PackageFile &package)
{
    if (!m_communicator)
        return NoCommunicator;
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!model || !package.isModelMatched(connectedModelName()))
        return ModelMismatch;
    for (const data::KeyboardDataCategoryInfo &info : model->dataCategoryInfoList()) {
        const DataCategory *category = info.category;
        if (!category || !category->hasPackageSizeLimit())
            continue;
        // This read blocks, once for each category with a size limit, so the check belongs on the
        // GUI thread like the other blocking queries.
        const QList<unsigned int> sizes = m_communicator->getDataSizes(category->psCategory());
        // There must be one size per area, or the sum would be too low. A different count means
        // the read failed, and the communicator tells whether it was carried out at all.
        if (sizes.size() != model->getAreaCount(category))
            return m_communicator->lastReadNotExecuted() ? NotExecuted : NoSizeAnswer;
        const file::AbstractFilePtr empty = category->createFile();
        // Package sizes include the file header, which takes no room in the keyboard's total, so
        // its length is taken from an empty file of the category.
        const int headerSize = empty ? empty->headerSize() : 0;
        const unsigned int total
                = categoryTotal(package.getCategoryData(category->keyName()), sizes, headerSize);
        if (total >= unsigned(model->entireDataSizeForPackage(category)))
            return MemoryFull;
    }
    return Done;
}

int PackageSender::send(QString path)
{
    file::PackageFile package;
    const int loaded = loadPackageFile(path, package);
    if (loaded != Done)
        return loaded;
    return send(package);
}

int PackageSender::send(file::PackageFile &package)
{
    if (!m_communicator)
        return NoCommunicator;
    if (!skipCheck) {
        const int checked = checkPackageFile(package);
        if (checked != Done)
            return checked;
    }
    // Reached only once the check has passed or been skipped; after a refusal the lists keep the
    // names from the send before.
    m_readErrorFileNames.clear();
    m_checkErrorFileNames.clear();
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!model)
        return Done;
    const QString modelName = connectedModelName();
    for (const data::KeyboardDataCategoryInfo &info :
         model->dataCategoryInfoList().getSendingOrderGroupSorted()) {
        const DataCategory *category = info.category;
        if (!category)
            continue;
        const QString key = category->keyName();
        for (int j = 0; j < info.areaCount; ++j) {
            QByteArray data;
            const int got = package.getData(key, j, data);
            // 1 passes over the area without recording a name, while any other nonzero value
            // counts as a read error.
            if (got == 1)
                continue;
            const QString displayName = package.getDisplayFileName(key, j);
            if (got != 0) {
                m_readErrorFileNames.append(displayName);
                continue;
            }
            const QString title = QStringLiteral("Sending \"%1\" to ").arg(displayName)
                    + category->displayName() + QLatin1Char(' ')
                    + model->areaNumberToUiString(category->psCategory(), PS::User, j);
            file::AbstractFile::Error::E error = file::AbstractFile::Error::NoError;
            const file::AbstractFilePtr parsed
                    = gui::SendDataChecker::execute(category, modelName, data, &error);
            // The cast also gives null when nothing was parsed, so one test covers both cases. The
            // pointer is valid only while parsed lives, that is, within this pass of the loop.
            const auto *zarn = dynamic_cast<const file::ZarnFile *>(parsed.data());
            if (error != file::AbstractFile::Error::NoError || !zarn) {
                m_checkErrorFileNames.append(displayName);
                continue;
            }
            UserDataCompareInfo compare;
            // The package counts areas from 0 but the keyboard from areaMinNum: with a minimum of
            // 5, element 2 goes to area 7.
            m_communicator->beginBulkSend(
                    category->zarnFileToBulkDumpDataList(*zarn, info.areaMinNum + j), title,
                    packageChecker(), compare, QStringLiteral(":/lcd/loading.lcd"), m_asker);
            Q_EMIT newCommandRegistered();
        }
    }
    // Done means the areas have been gone through and queued, not that the transfers have ended or
    // that both error lists are empty.
    return Done;
}

} // namespace nuv::lodge::comm
