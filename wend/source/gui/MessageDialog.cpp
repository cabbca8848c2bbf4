/*
 * Shows error boxes and asks questions for the rest of the program through one shared instance. An
 * error request from whichever thread becomes a queued signal on that instance, and its slots,
 * running in the instance's thread, turn the kind into text and open a box without waiting.
 * Questions open a box in the GUI thread and pass the button to a continuation; confirmReplace
 * instead lets a worker sleep until the GUI thread has stored an answer, and askForSession runs a
 * nested loop. initialize has to run first, in the GUI thread, because requests made before it are
 * dropped. One disabled flag suppresses the error boxes and makes questions answer at once.
 */
#include "MessageDialog.h"

#include "ErrorConverter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include <memory>
#include <utility>

namespace nuv {
namespace lodge {
namespace gui {

using comm::CommandErrorCode;

// Null until initialize runs; request and confirmReplace test for that.
QSharedPointer<MessageDialog> MessageDialog::s_instance;
// Holds the inverse of what setEnabled is given, so boxes are enabled from the start.
bool MessageDialog::s_disabled = false;

namespace {

const char *const errorTitle = "Error";
const char *const confirmTitle = "Confirmation";

// Only Yes counts as true: No, a close without a button and the NoButton given while boxes are
// disabled all arrive as false. No is the default button, so a stray Enter does not confirm.
void askYesNo(QObject *context, const QString &text, std::function<void(bool)> answered)
{
    MessageDialog::ask(context, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                       [answered = std::move(answered)](QMessageBox::StandardButton answer) {
                           answered(answer == QMessageBox::Yes);
                       });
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
    // Installed on the application, so it sees events of many objects and has to sort out message
    // boxes itself. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *box = qobject_cast<QMessageBox *>(watched);
            // A box with a title of its own is left alone. The text goes to the native window and
            // not to the box, so windowTitle() stays empty and the box still counts as untitled
            // the next time it is shown.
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
    // The application owns the filter, and the QPointer turns null when it is deleted. A second
    // call therefore changes the title of the installed filter and does not stack another one;
    // boxes already open keep their title.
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
    // Queued signals copy their arguments into an event, which needs these types registered under
    // the names used in the SIGNAL and SLOT strings.
    qRegisterMetaType<QVariant>("QVariant");
    qRegisterMetaType<QMessageBox::StandardButton>("QMessageBox::StandardButton");
    // The instance belongs to the thread that calls this, and queued slots run there. It has no
    // parent because the shared pointer owns it; calling again deletes the earlier instance
    // together with its connections.
    s_instance.reset(new MessageDialog(nullptr));
    MessageDialog *d = s_instance.data();
    // Queued even when the request comes from the GUI thread itself, so a box opens from the main
    // loop and not inside the code that reported the error.
    connect(d, SIGNAL(requested(int)), d, SLOT(show(int)), Qt::QueuedConnection);
    connect(d, SIGNAL(requested(int, QVariant)), d, SLOT(show(int, QVariant)),
            Qt::QueuedConnection);
}

void MessageDialog::setEnabled(bool enabled)
{
    s_disabled = !enabled;
}

// Takes SIGNAL and SLOT strings. It needs the instance to exist, and a disconnect must name the
// same signal, receiver and method as the connect it undoes.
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
    // The two signals are separate: a receiver hooked up to one through setConnection does not
    // hear the other. For the box it makes no difference, as show(int) passes on an empty detail.
    if (detail.isNull())
        Q_EMIT s_instance->requested(type);
    else
        Q_EMIT s_instance->requested(type, detail);
}

// Several codes may share a kind, as CommunicationError and RetryExhausted do. A code without a
// case, NotExecuted among them, gives None, which request(code) takes as nothing to show.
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
    // A detail is dropped here for kinds that take none, so MemoryFull with a file name attached
    // is sent without it.
    if (type != Type::None)
        request(int(type), withDetail ? detail : QVariant());
}

void MessageDialog::requestForAction(CommandErrorCode::T code, QVariant detail)
{
    // Caught before request(code), because typeOf has no case for this code and would show
    // nothing. The detail is not used.
    if (code == CommandErrorCode::NotExecuted)
        request(int(Type::KeyboardBusy));
    else
        request(code, detail);
}

void MessageDialog::request(file::AbstractFile::Error::E error, QVariant detail)
{
    // The detail goes along unfiltered; errorText leaves it out for the kinds that do not show
    // one.
    request(etc::ErrorConverter::AbstractFileErrorToMessageDialogType(error), detail);
}

// FileReadError with the detail "a.mid" gives "File Read Error", a line break and "a.mid"; an
// empty detail adds no line. A kind without a case gives an empty string, and openError then opens
// no box, so a new kind needs its text here.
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
    // The kind travels through the signal as a plain int, which Qt can queue without registering a
    // type, and becomes the enum again here.
    showErrorStatic(Type::E(type), QVariant());
}

void MessageDialog::show(int type, QVariant detail)
{
    showErrorStatic(Type::E(type), detail);
}

void MessageDialog::showErrorStatic(Type::E type, QVariant detail)
{
    openError(type, detail);
}

// Creates a widget, so it must run in the GUI thread; other threads go through request.
QMessageBox *MessageDialog::openError(Type::E type, const QVariant &detail)
{
    if (s_disabled || type == Type::None)
        return nullptr;
    // One Communication Error at a time: the reads that fail together tell one thing.
    static QPointer<QMessageBox> communication;
    // The pointer clears itself when the box is deleted after closing, so the next failure can
    // show a box again.
    if (type == Type::CommunicationError && communication)
        return nullptr;
    const QString text = errorText(type, detail);
    if (text.isEmpty())
        return nullptr;
    // Shown, not waited in: an error often comes from work nobody is waiting for, and
    // whatever else ends meanwhile is applied by the main loop, not inside this call.
    QMessageBox *box
            = openBox(nullptr, QMessageBox::Warning, QString::fromLatin1(errorTitle), text);
    if (type == Type::CommunicationError)
        communication = box;
    return box;
}

// Does not look at the disabled flag; openError tests it before coming here, while openAboutQt
// shows its box regardless.
QMessageBox *MessageDialog::openBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons,
                                    std::function<void(QMessageBox::StandardButton)> answered)
{
    auto *box = new QMessageBox(icon, title, text, buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The connection is tied to the parent when there is one, so a continuation that uses the
    // parent is not called after it is gone.
    if (answered) {
        // Reached from the box's own end, in the main loop: no handler is under it.
        QObject::connect(box, &QDialog::finished, parent ? static_cast<QObject *>(parent) : box,
                         [box, answered = std::move(answered)] {
                             QAbstractButton *clicked = box->clickedButton();
                             answered(clicked ? box->standardButton(clicked)
                                              : QMessageBox::NoButton);
                         });
    }
    // open() makes the box modal to the parent's window. Without a parent there is no such window,
    // so the box blocks the whole application's input instead.
    if (parent) {
        box->open();
    } else {
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    }
    return box;
}

FileChooser *MessageDialog::openFileDialog(QWidget *parent, const QString &caption,
                                           const QString &directory, const QString &filter,
                                           FileChooser::Mode mode,
                                           std::function<void(const QString &)> chosen)
{
    auto *chooser = new FileChooser(parent, mode, caption,
                                    filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    // Shared because two connections need the one continuation: whichever signal comes, the same
    // function is called, with a path or with an empty string.
    auto told = std::make_shared<std::function<void(const QString &)>>(std::move(chosen));
    QObject::connect(chooser, &FileChooser::chosen, chooser, [chooser, told](const QString &path) {
        // Deletion waits for the event loop, so the chooser is still valid while the continuation
        // runs.
        chooser->deleteLater();
        (*told)(path);
    });
    QObject::connect(chooser, &FileChooser::cancelled, chooser, [chooser, told] {
        chooser->deleteLater();
        (*told)(QString());
    });
    // Opened after both signals are connected, so no outcome can be missed.
    chooser->open(directory);
    return chooser;
}

QMessageBox *MessageDialog::openAboutQt(QWidget *parent)
{
    // The toolkit's own box waits in a loop of its own; this one says the same, shown.
    const QString text = QStringLiteral("<h3>About Qt</h3><p>This program uses Qt version %1.</p>")
                                 .arg(QLatin1String(qVersion()));
    QMessageBox *box = openBox(parent, QMessageBox::NoIcon, QStringLiteral("About Qt"), text);
    box->setInformativeText(QStringLiteral(
            "<p>Qt is a C++ toolkit for cross-platform application development.</p>"
            "<p>Qt is available under multiple licensing options, among them the GNU LGPL "
            "version 3 and the GNU GPL version 2 or 3. See "
            "<a href=\"https://www.qt.io/licensing/\">qt.io/licensing</a> for an overview "
            "of Qt licensing.</p>"
            "<p>Copyright (C) The Qt Company Ltd. and other contributors.</p>"
            "<p>Qt and the Qt logo are trademarks of The Qt Company Ltd.</p>"
            "<p>See <a href=\"https://www.qt.io/\">qt.io</a> for more information.</p>"));
    // If the resource is not there the pixmap is null and the box simply keeps no icon.
    const QPixmap logo(QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    if (!logo.isNull())
        box->setIconPixmap(logo);
    return box;
}

void MessageDialog::showCommunicationErrorStatic()
{
    openError(Type::CommunicationError, QVariant());
}

QMessageBox *MessageDialog::ask(QObject *context, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                std::function<void(QMessageBox::StandardButton)> answered)
{
    // The answer comes before this call returns, so a caller must have its own state ready before
    // asking, and must expect a null box.
    if (s_disabled) {
        answered(QMessageBox::NoButton);
        return nullptr;
    }
    auto *box = new QMessageBox(QMessageBox::Question, QString::fromLatin1(confirmTitle), text,
                                buttons);
    box->setDefaultButton(defaultButton);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // One answer however the box ends, while `context` lives: a close without a button
    // answers NoButton.
    QObject::connect(box, &QDialog::finished, context, [box, answered = std::move(answered)] {
        QAbstractButton *clicked = box->clickedButton();
        answered(clicked ? box->standardButton(clicked) : QMessageBox::NoButton);
    });
    // The box has no parent to delete it. When the context dies the answer connection goes with
    // it, and the box is removed unanswered.
    QObject::connect(context, &QObject::destroyed, box, &QObject::deleteLater);
    box->show();
    return box;
}

void MessageDialog::confirmPackageSend(QObject *context, const QString &name,
                                       std::function<void(bool)> answered)
{
    askYesNo(context, QStringLiteral("Send Package \"") + name + QStringLiteral("\",\nSure?"),
             std::move(answered));
}

void MessageDialog::confirmMidiOutCalibrate(QObject *context, std::function<void(bool)> answered)
{
    askYesNo(context, QStringLiteral("Calibrate MIDI OUT Interval,\nSure?"), std::move(answered));
}

void MessageDialog::confirmCurrentDataReset(QObject *context, std::function<void(bool)> answered)
{
    askYesNo(context, QStringLiteral("Reset Current Data,\nSure?"), std::move(answered));
}

void MessageDialog::confirmExitAppOnProcessing(QObject *context,
                                               std::function<void(bool)> answered)
{
    askYesNo(context, exitQuestion(), std::move(answered));
}

QString MessageDialog::exitQuestion()
{
    return QStringLiteral("Exit?");
}

// Kept apart from confirmModifiedPackageSave so that the same words can also be passed to
// askForSession.
QString MessageDialog::packageSaveQuestion()
{
    return QStringLiteral("Package Data has Changed.\nSave Changes?");
}

// Events keep being delivered while exec() runs, so the program's state may have changed by the
// time it returns. NoButton is passed through as it is; unlike in confirmModifiedPackageSave it is
// not turned into Cancel.
QMessageBox::StandardButton MessageDialog::askForSession(const QString &text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton)
{
    if (s_disabled)
        return QMessageBox::NoButton;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(confirmTitle), text, buttons);
    box.setDefaultButton(defaultButton);
    // The session manager's turn: its protocol wants the answer before it goes on.
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

// The signal is a SIGNAL string of the sender, which is also the context: if the sender is
// destroyed, the box goes without an answer.
void MessageDialog::confirmCancel(QObject *sender, const char *signal,
                                  std::function<void(bool)> answered)
{
    QMessageBox *box = ask(sender, QStringLiteral("Cancel?"), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No,
                           [answered = std::move(answered)](QMessageBox::StandardButton answer) {
                               answered(answer == QMessageBox::Yes);
                           });
    // The work it asks about ended meanwhile: nothing is left to cancel.
    if (box)
        QObject::connect(sender, signal, box, SLOT(reject()));
}

void MessageDialog::confirmModifiedPackageSave(
        QObject *context, std::function<void(QMessageBox::StandardButton)> answered)
{
    // While boxes are disabled ask gives NoButton, so the caller gets Cancel then too.
    ask(context, packageSaveQuestion(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
        [answered = std::move(answered)](QMessageBox::StandardButton answer) {
            // Closing the box without a button is no decision.
            answered(answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer);
        });
}

// Returns one of the four buttons, not NoButton. YesToAll and NoToAll are passed back but not
// remembered here, so applying them to later files is up to the caller.
QMessageBox::StandardButton MessageDialog::confirmReplace(const QString &text)
{
    // Nobody would answer: the waiting thread gets the default answer at once. Nor can the
    // GUI thread wait here, but in a loop of its own: it is asked nothing.
    if (s_disabled || !s_instance || QThread::currentThread() == s_instance->thread())
        return QMessageBox::No;
    MessageDialog *d = s_instance.data();
    // Emitted from the worker, this signal is queued to the GUI thread, where the box opens. The
    // result signal is emitted in the GUI thread and stores the answer directly.
    connect(d, SIGNAL(requestedConfirmReplace(QString)), d, SLOT(confirmReplaceEntity(QString)));
    connect(d, SIGNAL(confirmReplaceFinished(QMessageBox::StandardButton)), d,
            SLOT(setConfirmReplaceResult(QMessageBox::StandardButton)));
    // NoButton stands for no answer yet. It is set before the question is sent, or an answer left
    // from an earlier call would end the wait at once.
    d->confirmReplaceResult = QMessageBox::NoButton;
    Q_EMIT d->requestedConfirmReplace(text);
    // Looks for the answer about every 10 ms. The GUI thread has to keep running its event loop
    // meanwhile, or the question is not even shown.
    while (d->confirmReplaceResult == QMessageBox::NoButton) {
        QThread::msleep(10);
        Q_EMIT d->waitRequired();
    }
    // Undone after each question; otherwise the next call would connect a second time and one
    // question would open two boxes.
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

QMessageBox *MessageDialog::openReplaceUntrashed(QWidget *parent, const QString &fileName,
                                                 std::function<void(bool)> answer)
{
    // Refusing is the default: with nobody to ask, the file is not replaced.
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
    // The one signal that comes when the box is deleted while still open, for example with its
    // parent. The answer may then run during the parent's destruction and should not rely on it.
    QObject::connect(box, &QObject::destroyed, [give] { give(false); });
    box->open();
    return box;
}

// With the drive "/media/stick" and the file "a.mid" the note reads: The earlier "a.mid" is in the
// Trash of the drive /media/stick.
QString MessageDialog::trashedNote(const QString &fileName, const QString &drive)
{
    const QString file = QStringLiteral("The earlier \"") + fileName + QStringLiteral("\"");
    return drive.isEmpty() ? file + QStringLiteral(" is in the Trash of your home folder.")
                           : file + QStringLiteral(" is in the Trash of the drive ") + drive
                    + QStringLiteral(".");
}

void MessageDialog::confirmReplaceEntity(QString text)
{
    // The worker waits for the answer; this thread does not.
    ask(this, QStringLiteral("Replace ") + text + QStringLiteral(",\nSure?"),
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll,
        QMessageBox::No, [this](QMessageBox::StandardButton answer) {
            // NoButton must not be passed on: the worker's loop reads it as still unanswered and
            // would wait forever.
            Q_EMIT confirmReplaceFinished(answer == QMessageBox::NoButton ? QMessageBox::No
                                                                         : answer);
        });
}

void MessageDialog::setConfirmReplaceResult(QMessageBox::StandardButton button)
{
    // Written in the GUI thread while the worker reads it, which is why the field is atomic. This
    // store is what ends the loop in confirmReplace.
    confirmReplaceResult = button;
}

} // namespace gui
} // namespace lodge
} // namespace nuv
