/*
 * Vets user data before it goes to a keyboard, and asks the user before an area is overwritten.
 * Both ways in make an empty file from the category, fill it from disk or from memory, and hand it
 * with the load result to one shared series of tests, where the first failure sets the error and
 * yields a null file. The overwrite question stands apart: its last answer is kept behind a mutex,
 * and an answer given for all areas settles later calls without a dialog.
 */
#include "SendDataChecker.h"

#include "CommandResults.h"
#include "DataCategory.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"

#include <QMessageBox>
#include <QMutexLocker>

namespace nuv::lodge::gui {

using data::DataCategory;
using data::KeyboardInfo;
using file::AbstractFile;
using file::AbstractFilePtr;

AbstractFilePtr SendDataChecker::execute(const DataCategory *category, QString modelName,
                                         QString filePath, AbstractFile::Error::E *error)
{
    AbstractFilePtr file = category ? category->createFile() : AbstractFilePtr();
    // A null category and one that makes no file both end here, before the path is read.
    if (!file) {
        *error = AbstractFile::Error::FormatError;
        return {};
    }
    const AbstractFile::Error::E loadError = file->loadFromFile(filePath);
    return executeInternal(category, loadError, file, modelName, error);
}

AbstractFilePtr SendDataChecker::execute(const DataCategory *category, QString modelName,
                                         QByteArray data, AbstractFile::Error::E *error)
{
    AbstractFilePtr file = category ? category->createFile() : AbstractFilePtr();
    if (!file) {
        *error = AbstractFile::Error::FormatError;
        return {};
    }
    const AbstractFile::Error::E loadError = file->load(data);
    return executeInternal(category, loadError, file, modelName, error);
}

AbstractFilePtr SendDataChecker::executeInternal(const DataCategory *category,
                                                 AbstractFile::Error::E loadError,
                                                 AbstractFilePtr file, QString modelName,
                                                 AbstractFile::Error::E *error)
{
    // The load result comes first, so verifyData() and the size test only see a file that loaded.
    if (loadError != AbstractFile::Error::NoError) {
        *error = loadError;
        return {};
    }
    // Callers name a registered model; one that none is cannot take the data.
    const KeyboardInfo *model = KeyboardInfo::fromName(modelName.trimmed());
    if (!model) {
        *error = AbstractFile::Error::ModelNameMismatch;
        return {};
    }
    if (!file->verifyData()) {
        *error = AbstractFile::Error::FormatError;
        return {};
    }
    // A limit below 1 turns the size test off. The body may fill the area exactly: with a limit of
    // 1000, 1000 bytes pass and 1001 give FileTooLarge.
    const int limit = model->areaSizeLimit(category);
    if (limit >= 1 && file->body().size() > limit) {
        *error = AbstractFile::Error::FileTooLarge;
        return {};
    }
    *error = AbstractFile::Error::NoError;
    return file;
}

bool DataReplaceUserConfirmChecker::execute(QVariant info)
{
    // Held until the answer is stored, so a call from another thread waits through the question
    // and then sees its result.
    QMutexLocker locker(&m_mutex);
    if (m_lastSelected == QMessageBox::YesToAll)
        return true;
    if (m_lastSelected == QMessageBox::NoToAll)
        return false;
    if (!info.canConvert<comm::BulkSendCommandResult>())
        return false;
    const auto record = info.value<comm::BulkSendCommandResult>();
    const DataCategory *category = DataCategory::fromPsId(record.category, int(record.number));
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!category || !model)
        return false;
    // Subtracting the model's lowest area number gives an index from zero: number 12 with a
    // minimum of 10 becomes 2. value() below yields 0 when the list has no entry at that position.
    const QList<int> areas = category->getUserAreaCorresponding(
            category->baseAreaIndex(), int(record.number) - model->getAreaMinNum(category));
    const int area = areas.value(category->uiAreaIndex());
    const QString text = category->displayName() + QStringLiteral(" Area ")
            + model->areaNumberToUiString(category->psCategory(), sysex::PS::User, area);
    setConnectionToConfirmDialog(true);
    const QMessageBox::StandardButton answer = MessageDialog::confirmReplace(text);
    setConnectionToConfirmDialog(false);
    // A plain Yes or No is stored too, for lastSelected(), but only the two answers for all are
    // acted on above, so the next area is asked about again.
    m_lastSelected = answer;
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
}

void DataReplaceUserConfirmChecker::setConnectionToConfirmDialog(bool connect)
{
    MessageDialog::setConnection(connect, SIGNAL(waitRequired()), this, SIGNAL(waitRequired()));
}

int DataReplaceUserConfirmChecker::lastSelected() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastSelected;
}

void DataReplaceUserConfirmChecker::clearLastSelected()
{
    QMutexLocker locker(&m_mutex);
    m_lastSelected = QMessageBox::NoButton;
}

} // namespace nuv::lodge::gui
