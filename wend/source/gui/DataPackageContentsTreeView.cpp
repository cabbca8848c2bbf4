#include "DataPackageContentsTreeView.h"

#include "../etc/Settings.h"
#include "DataCategory.h"
#include "DirectoryManager.h"
#include "IconProvider.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "SendDataChecker.h"
#include "WaitingNotifierWindow.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>

#include <set>

namespace nuv::lodge::gui {

using data::DataCategory;
using data::KeyboardInfo;
using file::AbstractFile;
namespace PS = sysex::PS;

DataPackageContentsTreeView::DataPackageContentsTreeView(QWidget *parent)
    : RemoteTreeView(parent)
    , m_items(new QStandardItemModel(this))
{
    setModel(m_items);
}

QString DataPackageContentsTreeView::packageFilter()
{
    static const QString filter = tr("Package Files (*.ZPK)");
    return filter;
}

const KeyboardInfo *DataPackageContentsTreeView::packageModel()
{
    return KeyboardInfo::fromName(package.modelName.trimmed());
}

void DataPackageContentsTreeView::showPackageFormatError()
{
    MessageDialog::request(AbstractFile::Error::FormatError,
                           QVariant(QFileInfo(packageFilePath).fileName()));
}

// Rows.

void DataPackageContentsTreeView::reload(const DataCategory *category)
{
    previousCategory = currentCategory;
    currentCategory = category;
    reload();
}

void DataPackageContentsTreeView::reload()
{
    if (currentCategory != previousCategory)
        scrollToTop();
    previousCategory = currentCategory;
    storeCurrentVisualStatus();
    Q_EMIT notifyPackageFileName(QStringLiteral("Package File"));
    m_items->clear();
    if (!currentCategory || !package.getCategoryData(currentCategory->keyName())) {
        setEnabled(false);
        Q_EMIT reloaded(QVariant());
        return;
    }
    setEnabled(true);
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return;
    }
    const QString key = currentCategory->keyName();
    const int slotCount = package.getCategoryData(key)->elements.size();
    for (int i = 0; i < slotCount; ++i) {
        const file::PackageFileElement element = package.getCategoryData(key)->elements.at(i);
        if (!element.inArchive && !QFileInfo::exists(element.localFilePath))
            setLocalFileDataToPackage(currentCategory, i, QString());
        const file::PackageFileElement shown = package.getCategoryData(key)->elements.at(i);
        const bool filled = shown.fileSize >= 0;
        auto *area = new QStandardItem(
                model->areaNumberToUiString(currentCategory->psCategory(), PS::User, i));
        area->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *name = new QStandardItem(filled ? currentCategory->icon() : dummyCategoryIcon(),
                                       shown.displayFileName);
        auto *size = new QStandardItem(
                filled ? dataSizeString(static_cast<unsigned long long>(shown.fileSize)) : QString());
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_items->appendRow({area, name, size});
    }
    if (m_items->rowCount() > 0)
        m_items->item(0, 0)->setSizeHint(iconSize());
    setUnselectableToNotDragDropInterfaceColumn(m_items);
    setModel(m_items);
    setHeaderTitles({tr("Area"), tr("File Name"), tr("Size")});
    reloadMemoryBar(currentCategory);
    Q_EMIT reloaded(QVariant::fromValue(package));
    QString name = QFileInfo(packageFilePath).fileName();
    if (!name.isEmpty()) {
        if (name.size() > 20)
            name = name.left(20) + QStringLiteral("...");
        Q_EMIT notifyPackageFileName(name);
    }
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    recallPreviousVisualStatus();
}

// Files.

void DataPackageContentsTreeView::reload(QString filePath)
{
    openSpecifiedFile(filePath);
}

bool DataPackageContentsTreeView::openSpecifiedFile(QString filePath)
{
    WaitingNotifierWindow wait(nullptr);
    wait.display();
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly)) {
        MessageDialog::request(AbstractFile::Error::ReadError,
                               QVariant(QFileInfo(filePath).fileName()));
        return false;
    }
    const QByteArray bytes = source.readAll();
    source.close();
    // The package is read from a private copy, so the user's file may be saved over. The
    // package shown reads its members from the copy before, which stays until this one is
    // written whole: a copy that cannot be written leaves that package as it was.
    auto copy = std::make_unique<QTemporaryFile>();
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush()) {
        MessageDialog::request(AbstractFile::Error::WriteError,
                               QVariant(QFileInfo(filePath).fileName()));
        return false;
    }
    packageCopy = std::move(copy);
    packageFilePath = filePath;
    const QString copyPath = QDir(etc::Settings::get()->mainDataDirectory())
                                     .absoluteFilePath(packageCopy->fileName());
    // A package whose members cannot be read within bounds is no package: nothing of it
    // stays, its name neither, so that no Save proposes to write over it.
    const bool loaded = package.load(copyPath)
            && package.updateFileSizeInfoFromZip() != file::PackageFile::Sizes::Refused;
    if (!loaded) {
        initialize();
        MessageDialog::request(AbstractFile::Error::FormatError,
                               QVariant(QFileInfo(filePath).fileName()));
    }
    dataSizeCache.clear();
    reload();
    Q_EMIT allReloadRequired();
    return loaded;
}

void DataPackageContentsTreeView::initialize()
{
    packageFilePath.clear();
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    package = model ? file::PackageFile::createInitialData(model->getCategoryNameAndAreaNumList(),
                                                            model->modelName().trimmed())
                    : file::PackageFile();
    modified = false;
    dataSizeCache.clear();
    Q_EMIT allReloadRequired();
}

void DataPackageContentsTreeView::initializeWithConfirm()
{
    confirmModifiedPackageSave([this](bool go) {
        if (go)
            initialize();
    });
}

void DataPackageContentsTreeView::openFile()
{
    // Shown, not waited in: the package is opened once chosen.
    MessageDialog::openFileDialog(this, tr("Open Package File"),
                                  QDir(etc::Settings::get()->mainDataDirectory()).absolutePath(),
                                  packageFilter(), QFileDialog::ExistingFile,
                                  QFileDialog::AcceptOpen, [this](const QString &path) {
                                      if (!path.isEmpty() && openSpecifiedFile(path))
                                          modified = false;
                                  });
}

void DataPackageContentsTreeView::openFileWithConfirm()
{
    confirmModifiedPackageSave([this](bool go) {
        if (go)
            openFile();
    });
}

void DataPackageContentsTreeView::save()
{
    saveThen({});
}

QString DataPackageContentsTreeView::proposedSavePath() const
{
    const QDir folder(etc::Settings::get()->mainDataDirectory());
    if (!packageFilePath.isEmpty())
        return folder.absoluteFilePath(packageFilePath);
    const QString base = package.modelName + QLatin1Char('_')
            + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    return etc::DirectoryManager(folder).getUniqueFilePath(base, QStringLiteral(".ZPK"), false);
}

void DataPackageContentsTreeView::saveThen(std::function<void(bool)> saved)
{
    MessageDialog::openFileDialog(this, tr("Save Package File"), proposedSavePath(),
                                  packageFilter(), QFileDialog::AnyFile, QFileDialog::AcceptSave,
                                  [this, saved](const QString &path) {
                                      const bool written = !path.isEmpty() && saveTo(path);
                                      if (saved)
                                          saved(written);
                                  });
}

bool DataPackageContentsTreeView::saveTo(const QString &path)
{
    package.cleanInvalidLocalFile();
    file::PackageFile::SaveError why;
    if (!package.save(path, &why)) {
        MessageDialog::request(why.error,
                               why.fileName.isEmpty() ? QVariant() : QVariant(why.fileName));
        return false;
    }
    if (openSpecifiedFile(path))
        modified = false;
    return true;
}

void DataPackageContentsTreeView::confirmModifiedPackageSave(std::function<void(bool)> proceed)
{
    if (!hasUnsavedChanges()) {
        proceed(true);
        return;
    }
    MessageDialog::confirmModifiedPackageSave(
            this, [this, proceed](QMessageBox::StandardButton answer) {
                if (answer == QMessageBox::Yes)
                    saveThen(proceed);
                else
                    proceed(answer == QMessageBox::No);
            });
}

bool DataPackageContentsTreeView::saveForSession()
{
    QString path;
    {
        QFileDialog dialog(this, tr("Save Package File"), proposedSavePath(), packageFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The session manager's turn: its protocol wants the answer before it goes on.
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    return !path.isEmpty() && saveTo(path);
}

// Slots.

void DataPackageContentsTreeView::extendSizeList(const DataCategory *category, int count)
{
    QList<int> &sizes = dataSizeCache[category];
    while (sizes.size() < count)
        sizes.append(-1);
}

void DataPackageContentsTreeView::setLocalFileDataToPackage(const DataCategory *category, int area,
                                                           QString localPath)
{
    if (!category)
        return;
    package.setLocalFileData(category->keyName(), area, localPath);
    extendSizeList(category, area + 1);
    dataSizeCache[category][area] = -1;
}

void DataPackageContentsTreeView::allocDataSizeList(const DataCategory *category, int count)
{
    extendSizeList(category, count);
}

void DataPackageContentsTreeView::setDataSize(const DataCategory *category, int area, int size)
{
    extendSizeList(category, area + 1);
    dataSizeCache[category][area] = size;
}

void DataPackageContentsTreeView::clearSelectedArea()
{
    for (int row : getRowsFromIndices(selectedIndexes())) {
        setLocalFileDataToPackage(currentCategory, row, QString());
        modified = true;
    }
    reload();
}

void DataPackageContentsTreeView::dropEventProc(QModelIndex index, const QMimeData *mimeData)
{
    if (!index.isValid() || !currentCategory)
        return;
    QStringList paths;
    if (const auto *mime = qobject_cast<const data::MimeData *>(mimeData))
        paths = mime->filePaths;
    else
        paths = getFilePathListFromExternalMimeData(mimeData, currentCategory->extensions());
    if (paths.isEmpty())
        return;
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return;
    }
    bool memoryFull = false;
    for (int i = 0; i < paths.size(); ++i) {
        const int area = index.row() + i;
        const QString droppedName = QFileInfo(paths.at(i)).fileName();
        // Read as the Save reads members: a FIFO or a device behind the name is refused.
        QByteArray bytes;
        AbstractFile::Error::E error = file::PackageFile::readLocalFile(paths.at(i), bytes);
        const file::AbstractFilePtr parsed = error != AbstractFile::Error::NoError
                ? file::AbstractFilePtr()
                : SendDataChecker::execute(currentCategory, package.modelName, bytes, &error);
        if (error != AbstractFile::Error::NoError || !parsed) {
            MessageDialog::request(error, QVariant(droppedName));
            break;
        }
        if (area >= m_items->rowCount())
            break;
        // A package past the bound of reading would be written and then refused.
        if (!package.fitsDataSize(currentCategory->keyName(), area, bytes.size())) {
            MessageDialog::request(AbstractFile::Error::FileTooLarge, QVariant(droppedName));
            break;
        }
        if (currentCategory->hasPackageSizeLimit()) {
            const quint32 limit = quint32(model->entireDataSizeForPackage(currentCategory));
            const quint32 total = quint32(getCurrentMemory(currentCategory)
                                          - getCurrentMemory(currentCategory, area)
                                          + parsed->body().size());
            if (limit < total) {
                memoryFull = true;
                break;
            }
        }
        setLocalFileDataToPackage(currentCategory, area, paths.at(i));
        modified = true;
    }
    reload();
    if (memoryFull)
        MessageDialog::request(int(MessageDialog::Type::MemoryFull), QVariant());
}

QMimeData *DataPackageContentsTreeView::createMimeData(QList<QModelIndex> indexes)
{
    if (!currentCategory)
        return nullptr;
    const file::PackageFileDataCategory *slotList = package.getCategoryData(currentCategory->keyName());
    std::set<int> rows;
    for (const QModelIndex &index : indexes) {
        const int row = index.row();
        if (slotList && row >= 0 && row < slotList->elements.size()
            && slotList->elements.at(row).fileSize >= 0)
            rows.insert(row);
    }
    if (rows.empty())
        return nullptr;
    auto *mime = new data::MimeData(this);
    mime->category = currentCategory;
    mime->packageFile = &package;
    for (int row : rows)
        mime->areas.append(row);
    return mime;
}

QPixmap DataPackageContentsTreeView::getDragPixmap(QList<QModelIndex>)
{
    if (!currentCategory)
        return QPixmap();
    return etc::AlphaPixmapCreator::execute(
            currentCategory->icon().pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off), 1.0, 0.5);
}

bool DataPackageContentsTreeView::isDroppableFileName(QString name)
{
    return currentCategory
            && currentCategory->extensions().contains(QLatin1Char('.')
                                                      + QFileInfo(name).suffix().toUpper());
}

// Memory.

int DataPackageContentsTreeView::getCurrentMemory(const DataCategory *category, int area)
{
    extendSizeList(category, area + 1);
    int &entry = dataSizeCache[category][area];
    if (entry < 0) {
        QByteArray data;
        if (package.getData(category->keyName(), area, data) != 0) {
            entry = category->memoryPsCategory();
        } else {
            const file::AbstractFilePtr file = category->createFile();
            if (file) {
                file->load(data);
                entry = file->body().size();
            } else {
                entry = category->memoryPsCategory();
            }
        }
    }
    return entry;
}

int DataPackageContentsTreeView::getCurrentMemory(const DataCategory *category)
{
    if (!category || !category->usesCategoryMemory())
        return 0;
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return 0;
    }
    qint32 sum = 0;
    for (int a = model->getAreaMinNum(category); a <= model->getAreaMaxNum(category); ++a)
        sum += getCurrentMemory(category, a);
    return sum;
}

void DataPackageContentsTreeView::reloadMemoryBar(const DataCategory *category)
{
    Q_EMIT notifyMemoryDisplayRequired(false);
    if (!category || !category->usesCategoryMemory())
        return;
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return;
    }
    const int n = model->getAreaCount(category);
    const int e = category->memoryPsCategory();
    qint32 total = 1;
    qint32 used = 0;
    if (category->hasPackageSizeLimit()) {
        total = model->entireDataSizeForPackage(category) - e * n;
        used = getCurrentMemory(category) - e * n;
    }
    qint32 percent = total != 0 ? qint32(qint64(used) * 100 / total) : 0;
    if (percent == 0 && used != 0)
        percent = 1;
    Q_EMIT notifyCategoryTotalMemory(100);
    Q_EMIT notifyCategoryCurrentMemory(percent);
    Q_EMIT notifyMemoryDisplayRequired(true);
}

void DataPackageContentsTreeView::onFinishCommand(QVariant result)
{
    Q_EMIT commandFinished(result);
    comm::BulkSendCommandResult record;
    if (result.canConvert<comm::BulkSendCommandResult>())
        record = result.value<comm::BulkSendCommandResult>();
    if (record.errorCode != comm::CommandErrorCode::NoError)
        Q_EMIT notifyError(record.errorCode, QString());
}

} // namespace nuv::lodge::gui
