#pragma once

#include "AbstractFile.h"
#include "CommandResults.h"
#include "FileChooser.h"

#include <QMessageBox>

#include <functional>
#include <QObject>
#include <QSharedPointer>
#include <QVariant>

#include <atomic>

namespace nuv {
namespace lodge {
namespace gui {

// The one place that shows errors and asks questions. Error requests may come from any
// thread and are shown by the GUI thread; questions are asked in the GUI thread, except
// confirmReplace, which a worker thread may ask and wait for. No box is waited in: every
// answer reaches a continuation from the main loop.
class MessageDialog : public QObject
{
    Q_OBJECT

public:
    struct Type
    {
        enum E : int {
            None = 0,
            CommunicationError = 1,
            FileReadError = 2,
            FileWriteError = 3,
            FileFormatError = 4,
            AlreadyRunning = 5,
            MemoryFull = 6,
            ModelNameMismatch = 7,
            FileTooLarge = 8,
            PianoDataDifferent = 9,
            PhraseConvertError = 10,
            BulkDumpDisabled = 11,
            KeyboardBusy = 12,
            // A chosen data folder that is not there (a stick pulled out, a path gone).
            DataFolderMissing = 13
        };
    };

    explicit MessageDialog(QObject *parent = nullptr);

    static void initialize();
    // Message boxes shown without a title of their own (as most of the tone builder's)
    // carry title in their title bar; their own title stays empty, and no other window
    // gets anything added to its title.
    static void setUntitledBoxTitle(const QString &title);
    static void setEnabled(bool enabled);
    static bool isEnabled() { return !s_disabled; }
    static void setConnection(bool connect, const char *signal, QObject *receiver,
                              const char *method);

    static void request(int type, QVariant detail = QVariant());
    static void request(comm::CommandErrorCode::T code, QVariant detail = QVariant());
    static void request(file::AbstractFile::Error::E error, QVariant detail = QVariant());
    // The outcome of an action the user asked for: as request(code), but a read or
    // command the keyboard was too busy to run says so, where request(code) shows
    // nothing for it (a read nobody asked for keeps what the page shows).
    static void requestForAction(comm::CommandErrorCode::T code, QVariant detail = QVariant());

    // The message kind an outcome shows (0: none), and whether the detail goes with it.
    static Type::E typeOf(comm::CommandErrorCode::T code, bool *withDetail = nullptr);
    // The text of an error box; empty for kinds that show nothing.
    static QString errorText(Type::E type, const QVariant &detail);

    // Error boxes are shown and not waited for; the box is deleted once closed.
    static void showErrorStatic(Type::E type, QVariant detail = QVariant());
    static void showCommunicationErrorStatic();
    // The box shown, or null when none is (disabled, no text, a Communication Error up).
    static QMessageBox *openError(Type::E type, const QVariant &detail = QVariant());
    // A box over `parent`'s window (application-modal without one), shown and not waited
    // in, deleted once closed: `answered`, when given, gets the button that ended it
    // (NoButton for a close without one) while `parent` lives. The way every box that is
    // no service's own is asked.
    static QMessageBox *openBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                const QString &text,
                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                std::function<void(QMessageBox::StandardButton)> answered = {});
    // The file chooser over `parent`'s window, shown and not waited in, gone once answered:
    // `chosen` gets the path chosen, empty for a cancel, while `parent` lives. `filter` as
    // "C (*.c);;all files (*.*)".
    static FileChooser *openFileDialog(QWidget *parent, const QString &caption,
                                       const QString &directory, const QString &filter,
                                       FileChooser::Mode mode,
                                       std::function<void(const QString &)> chosen);
    // The toolkit's About box ("Powered by Qt"), opened over `parent` as openBox opens.
    static QMessageBox *openAboutQt(QWidget *parent);

    // Questions are shown, not waited in: `answered` gets the button that ended the box
    // (NoButton for a close without one; at once while boxes are disabled), while
    // `context` lives.
    static QMessageBox *ask(QObject *context, const QString &text,
                            QMessageBox::StandardButtons buttons,
                            QMessageBox::StandardButton defaultButton,
                            std::function<void(QMessageBox::StandardButton)> answered);
    // Yes or not.
    static void confirmPackageSend(QObject *context, const QString &name,
                                   std::function<void(bool)> answered);
    static void confirmMidiOutCalibrate(QObject *context, std::function<void(bool)> answered);
    static void confirmCurrentDataReset(QObject *context, std::function<void(bool)> answered);
    static void confirmExitAppOnProcessing(QObject *context, std::function<void(bool)> answered);
    // "Cancel?" about `sender`'s work: gone, not answered, when `signal` says it ended.
    static void confirmCancel(QObject *sender, const char *signal,
                              std::function<void(bool)> answered);
    // Yes, No or Cancel (a close without a button).
    static void confirmModifiedPackageSave(
            QObject *context, std::function<void(QMessageBox::StandardButton)> answered);
    static QString packageSaveQuestion();
    static QString exitQuestion();
    // Only in the session manager's interaction, which must have its answers before its
    // save request returns: the one question waited in. NoButton while boxes are disabled
    // or when the box closes without one.
    static QMessageBox::StandardButton askForSession(const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton);

    // Asked by a worker, which waits for the answer while the GUI thread shows the box; No
    // at once on the GUI thread, which cannot wait.
    static QMessageBox::StandardButton confirmReplace(const QString &text);
    // Whether a file that the Trash did not take may be replaced for good, over
    // `parent`'s window, not waited for: `answer` gets whether to
    // replace once the box ends (false for Cancel and for a box closed or destroyed
    // unanswered). Null, with `answer` given false at once, while boxes are disabled.
    static QMessageBox *openReplaceUntrashed(QWidget *parent, const QString &fileName,
                                             std::function<void(bool)> answer);
    // Where a replaced file went, for the line after a save's success: the Trash of the
    // drive at `drive`, or the home's where that is empty.
    static QString trashedNote(const QString &fileName, const QString &drive);

Q_SIGNALS:
    void requested(int type);
    void requested(int type, QVariant detail);
    void requestedConfirmReplace(QString text);
    void confirmReplaceFinished(QMessageBox::StandardButton button);
    void waitRequired();

private Q_SLOTS:
    void show(int type);
    void show(int type, QVariant detail);
    void confirmReplaceEntity(QString text);
    void setConfirmReplaceResult(QMessageBox::StandardButton button);

private:
    static QSharedPointer<MessageDialog> s_instance;
    static bool s_disabled;

    std::atomic<int> confirmReplaceResult {QMessageBox::NoButton};
};

} // namespace gui
} // namespace lodge
} // namespace nuv
