#include "MessageDialog.h"

#include "ErrorConverter.h"

#include <QApplication>
#include <QEvent>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include <memory>
#include <utility>

namespace nuv {
namespace lodge {
namespace gui {

using comm::CommandErrorCode;

QSharedPointer<MessageDialog> MessageDialog::s_instance;
bool MessageDialog::s_disabled = false;

namespace {

const char *const errorTitle = "Error";
const char *const confirmTitle = "Confirmation";

QMessageBox::StandardButton ask(const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(confirmTitle), text, buttons);
    box.setDefaultButton(defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

bool askYesNo(const QString &text)
{
    if (!MessageDialog::isEnabled())
        return false;
    return ask(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// Gives a box its title bar text as it opens: the window exists by then, the title
// bar is not drawn yet. The toolkit's own fallback, the application's display name, is
// appended by desktop platforms to every window's title not ending with it.
class UntitledBoxTitle : public QObject
{
public:
    UntitledBoxTitle(const QString &title, QObject *parent)
        : QObject(parent)
        , m_title(title)
    { }
    void setTitle(const QString &title) { m_title = title; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *box = qobject_cast<QMessageBox *>(watched);
            if (box && box->isWindow() && box->windowTitle().isEmpty() && box->windowHandle())
                box->windowHandle()->setTitle(m_title);
        }
        return false;
    }

private:
    QString m_title;
};

} // namespace

void MessageDialog::setUntitledBoxTitle(const QString &title)
{
    static QPointer<UntitledBoxTitle> filter;
    if (filter) {
        filter->setTitle(title);
        return;
    }
    filter = new UntitledBoxTitle(title, qApp);
    qApp->installEventFilter(filter);
}

MessageDialog::MessageDialog(QObject *parent)
    : QObject(parent)
{ }

void MessageDialog::initialize()
{
    qRegisterMetaType<QVariant>("QVariant");
    qRegisterMetaType<QMessageBox::StandardButton>("QMessageBox::StandardButton");
    s_instance.reset(new MessageDialog(nullptr));
    MessageDialog *d = s_instance.data();
    connect(d, SIGNAL(requested(int)), d, SLOT(show(int)), Qt::QueuedConnection);
    connect(d, SIGNAL(requested(int, QVariant)), d, SLOT(show(int, QVariant)),
            Qt::QueuedConnection);
}

void MessageDialog::setEnabled(bool enabled)
{
    s_disabled = !enabled;
}

void MessageDialog::setConnection(bool connect, const char *signal, QObject *receiver,
                                  const char *method)
{
    if (connect)
        QObject::connect(s_instance.data(), signal, receiver, method);
    else
        QObject::disconnect(s_instance.data(), signal, receiver, method);
}

void MessageDialog::request(int type, QVariant detail)
{
    if (!s_instance)
        return;
    if (detail.isNull())
        Q_EMIT s_instance->requested(type);
    else
        Q_EMIT s_instance->requested(type, detail);
}

MessageDialog::Type::E MessageDialog::typeOf(CommandErrorCode::T code, bool *withDetail)
{
    bool detail = false;
    Type::E type = Type::None;
    switch (code) {
    case CommandErrorCode::CommunicationError:
    case CommandErrorCode::RetryExhausted:
        type = Type::CommunicationError;
        break;
    case CommandErrorCode::MemoryFull:
        type = Type::MemoryFull;
        break;
    case CommandErrorCode::FileFormatError:
        type = Type::FileFormatError;
        detail = true;
        break;
    case CommandErrorCode::FileReadError:
        type = Type::FileReadError;
        detail = true;
        break;
    case CommandErrorCode::FileWriteError:
        type = Type::FileWriteError;
        detail = true;
        break;
    case CommandErrorCode::PianoDataDifferent:
        type = Type::PianoDataDifferent;
        break;
    case CommandErrorCode::PhraseConvertError:
        type = Type::PhraseConvertError;
        detail = true;
        break;
    case CommandErrorCode::FileTooLarge:
        type = Type::FileTooLarge;
        detail = true;
        break;
    case CommandErrorCode::BulkDumpDisabled:
        type = Type::BulkDumpDisabled;
        break;
    default:
        break;
    }
    if (withDetail)
        *withDetail = detail;
    return type;
}

void MessageDialog::request(CommandErrorCode::T code, QVariant detail)
{
    bool withDetail = false;
    const Type::E type = typeOf(code, &withDetail);
    if (type != Type::None)
        request(int(type), withDetail ? detail : QVariant());
}

void MessageDialog::requestForAction(CommandErrorCode::T code, QVariant detail)
{
    if (code == CommandErrorCode::NotExecuted)
        request(int(Type::KeyboardBusy));
    else
        request(code, detail);
}

void MessageDialog::request(file::AbstractFile::Error::E error, QVariant detail)
{
    request(etc::ErrorConverter::AbstractFileErrorToMessageDialogType(error), detail);
}

QString MessageDialog::errorText(Type::E type, const QVariant &detail)
{
    QString text;
    bool withDetail = true;
    switch (type) {
    case Type::CommunicationError:
        return QStringLiteral("Communication Error");
    case Type::FileReadError:
        text = QStringLiteral("File Read Error");
        break;
    case Type::FileWriteError:
        text = QStringLiteral("File Write Error");
        break;
    case Type::FileFormatError:
        text = QStringLiteral("File Format Error");
        break;
    case Type::AlreadyRunning:
        text = QStringLiteral("Already Running");
        withDetail = false;
        break;
    case Type::MemoryFull:
        text = QStringLiteral("Memory Full");
        withDetail = false;
        break;
    case Type::ModelNameMismatch:
        text = QStringLiteral("Model Name Mismatch");
        break;
    case Type::FileTooLarge:
        text = QStringLiteral("File Too Large");
        break;
    case Type::PianoDataDifferent:
        text = QStringLiteral("Piano Data is Different");
        withDetail = false;
        break;
    case Type::PhraseConvertError:
        text = QStringLiteral("Phrase Convert Error");
        break;
    case Type::BulkDumpDisabled:
        text = QStringLiteral("Bulk Dump is Disabled");
        withDetail = false;
        break;
    case Type::KeyboardBusy:
        text = QStringLiteral("Keyboard is Busy\nTry again once its other work is done.");
        withDetail = false;
        break;
    case Type::DataFolderMissing:
        text = QStringLiteral("File Write Error:\nData File Folder Path does not exist.");
        withDetail = false;
        break;
    default:
        return QString();
    }
    const QString extra = detail.toString();
    if (withDetail && !extra.isEmpty())
        text += QLatin1Char('\n') + extra;
    return text;
}

void MessageDialog::show(int type)
{
    showErrorStatic(Type::E(type), QVariant());
}

void MessageDialog::show(int type, QVariant detail)
{
    showErrorStatic(Type::E(type), detail);
}

void MessageDialog::showErrorStatic(Type::E type, QVariant detail)
{
    if (s_disabled || type == Type::None)
        return;
    if (type == Type::CommunicationError) {
        showCommunicationErrorStatic();
        return;
    }
    const QString text = errorText(type, detail);
    if (!text.isEmpty())
        QMessageBox::warning(nullptr, QString::fromLatin1(errorTitle), text, QMessageBox::Ok);
}

void MessageDialog::showCommunicationErrorStatic()
{
    if (s_disabled)
        return;
    // A request delivered while the box's own event loop runs must not open a second one.
    static QMutex mutex;
    if (!mutex.tryLock())
        return;
    QMessageBox::warning(nullptr, QString::fromLatin1(errorTitle),
                         QStringLiteral("Communication Error"), QMessageBox::Ok);
    mutex.unlock();
}

bool MessageDialog::confirm(const QString &text)
{
    return askYesNo(text);
}

bool MessageDialog::confirmPackageSend(const QString &name)
{
    return askYesNo(QStringLiteral("Send Package \"") + name + QStringLiteral("\",\nSure?"));
}

bool MessageDialog::confirmBackupSend(const QString &name)
{
    return askYesNo(QStringLiteral("Restore from \"") + name + QStringLiteral("\",\nSure?"));
}

bool MessageDialog::confirmMidiOutCalibrate()
{
    return askYesNo(QStringLiteral("Calibrate MIDI OUT Interval,\nSure?"));
}

bool MessageDialog::confirmCurrentDataReset()
{
    return askYesNo(QStringLiteral("Reset Current Data,\nSure?"));
}

bool MessageDialog::confirmExitAppOnProcessing()
{
    return askYesNo(QStringLiteral("Exit?"));
}

bool MessageDialog::confirmCancel(QObject *sender, const char *signal)
{
    if (s_disabled)
        return false;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(confirmTitle),
                    QStringLiteral("Cancel?"), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    QObject::connect(sender, signal, &box, SLOT(reject()));
    box.exec();
    QObject::disconnect(sender, signal, &box, SLOT(reject()));
    return box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

QMessageBox::StandardButton MessageDialog::confirmModifiedDataSave(const QString &text)
{
    if (s_disabled)
        return QMessageBox::Cancel;
    const QMessageBox::StandardButton answer = ask(
            text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    // Closing the box without a button is no decision.
    return answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer;
}

QMessageBox::StandardButton MessageDialog::confirmModifiedPackageSave()
{
    return confirmModifiedDataSave(QStringLiteral("Package Data has Changed.\nSave Changes?"));
}

QMessageBox::StandardButton MessageDialog::confirmModifiedZwtSave()
{
    return confirmModifiedDataSave(
            QStringLiteral("User Wave Tone Data has Changed.\nSave Changes?"));
}

QMessageBox::StandardButton MessageDialog::confirmReplace(const QString &text)
{
    // Nobody would answer: the waiting thread gets the default answer at once.
    if (s_disabled || !s_instance)
        return QMessageBox::No;
    MessageDialog *d = s_instance.data();
    connect(d, SIGNAL(requestedConfirmReplace(QString)), d, SLOT(confirmReplaceEntity(QString)));
    connect(d, SIGNAL(confirmReplaceFinished(QMessageBox::StandardButton)), d,
            SLOT(setConfirmReplaceResult(QMessageBox::StandardButton)));
    d->confirmReplaceResult = QMessageBox::NoButton;
    Q_EMIT d->requestedConfirmReplace(text);
    while (d->confirmReplaceResult == QMessageBox::NoButton) {
        QThread::msleep(10);
        Q_EMIT d->waitRequired();
    }
    disconnect(d, SIGNAL(requestedConfirmReplace(QString)), d, SLOT(confirmReplaceEntity(QString)));
    disconnect(d, SIGNAL(confirmReplaceFinished(QMessageBox::StandardButton)), d,
               SLOT(setConfirmReplaceResult(QMessageBox::StandardButton)));
    return QMessageBox::StandardButton(d->confirmReplaceResult.load());
}

namespace {

QString replaceUntrashedText(const QString &fileName)
{
    return QStringLiteral("\"") + fileName
            + QStringLiteral("\" cannot be moved to the Trash.\nReplace it for good,\nSure?");
}

} // namespace

bool MessageDialog::confirmReplaceUntrashed(const QString &fileName)
{
    if (s_disabled)
        return false;
    return ask(replaceUntrashedText(fileName), QMessageBox::Yes | QMessageBox::Cancel,
               QMessageBox::Cancel)
        == QMessageBox::Yes;
}

QMessageBox *MessageDialog::openReplaceUntrashed(QWidget *parent, const QString &fileName,
                                                 std::function<void(bool)> answer)
{
    if (s_disabled) {
        answer(false);
        return nullptr;
    }
    auto *box = new QMessageBox(QMessageBox::Question, QString::fromLatin1(confirmTitle),
                                replaceUntrashedText(fileName),
                                QMessageBox::Yes | QMessageBox::Cancel, parent);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // One answer however the box ends: a click, a close, or its window's end.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(answer));
    const auto give = [once](bool replace) {
        if (*once)
            std::exchange(*once, {})(replace);
    };
    QObject::connect(box, &QMessageBox::finished, box, [box, give] {
        give(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    QObject::connect(box, &QObject::destroyed, [give] { give(false); });
    box->open();
    return box;
}

QString MessageDialog::trashedNote(const QString &fileName, const QString &drive)
{
    const QString file = QStringLiteral("The earlier \"") + fileName + QStringLiteral("\"");
    return drive.isEmpty() ? file + QStringLiteral(" is in the Trash of your home folder.")
                           : file + QStringLiteral(" is in the Trash of the drive ") + drive
                    + QStringLiteral(".");
}

void MessageDialog::confirmReplaceEntity(QString text)
{
    QMessageBox::StandardButton answer = QMessageBox::No;
    if (!s_disabled) {
        answer = ask(QStringLiteral("Replace ") + text + QStringLiteral(",\nSure?"),
                     QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No
                             | QMessageBox::NoToAll,
                     QMessageBox::No);
        if (answer == QMessageBox::NoButton)
            answer = QMessageBox::No;
    }
    Q_EMIT confirmReplaceFinished(answer);
}

void MessageDialog::setConfirmReplaceResult(QMessageBox::StandardButton button)
{
    confirmReplaceResult = button;
}

bool MultiYesNoMessageBox::show(const QString &title, const QString &text)
{
    if (yesToAll)
        return true;
    if (noToAll)
        return false;
    const QMessageBox::StandardButton answer = QMessageBox::question(
            m_parent, title, text,
            QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll,
            QMessageBox::No);
    if (answer == QMessageBox::NoToAll) {
        noToAll = true;
        return false;
    }
    if (answer == QMessageBox::YesToAll) {
        yesToAll = true;
        return true;
    }
    return answer == QMessageBox::Yes;
}

} // namespace gui
} // namespace lodge
} // namespace nuv
