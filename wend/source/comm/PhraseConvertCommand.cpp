/*
 * Runs one conversion from MIDI file to phrase file and keeps its outcome for result(). The data
 * passes from the converter into a temporary file, from there into memory, then through a phrase
 * object that builds the final image, which is written under a free name. A step that fails throws
 * a code with a file name, and mainProcess() turns that into the stored result. The outcome fields
 * are filled before finish(), so a result read after the end is complete.
 */
#include "PhraseConvertCommand.h"

#include "AbstractFile.h"
#include "DataCategory.h"
#include "DirectoryManager.h"
#include "ErrorConverter.h"
#include "PhraseConverter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <utility>

namespace nuv::lodge::comm {

namespace {

using Failure = std::pair<CommandErrorCode::T, QString>;

} // namespace

PhraseConvertCommand::PhraseConvertCommand(QObject *parent)
    : AbstractCommand(nullptr, parent)
{ }

void PhraseConvertCommand::mainProcess()
{
    // Set before any work, so that result() can tell a conversion that failed from one that never
    // started.
    m_ran = true;
    m_resultCode = CommandErrorCode::NoError;
    m_resultFileName.clear();
    try {
        mainProcess2();
    } catch (const Failure &failure) {
        // The code is kept twice: errorCode() serves the base command, while the stored copy
        // travels with the file name in result().
        setErrorCode(failure.first);
        m_resultCode = failure.first;
        m_resultFileName = failure.second;
    }
    finish();
}

QVariant PhraseConvertCommand::result()
{
    // Canceled before its turn: the file was never converted.
    if (!m_ran) {
        // An error already set wins over Canceled; with errorCode() at 0 the answer is Canceled
        // and the MIDI file's name.
        const int code = errorCode() != 0 ? errorCode() : int(CommandErrorCode::Canceled);
        return QVariant::fromValue(PhraseConvertCommandResult {
                CommandErrorCode::T(code), QFileInfo(midiFilePath).fileName()});
    }
    return QVariant::fromValue(PhraseConvertCommandResult {m_resultCode, m_resultFileName});
}

void PhraseConvertCommand::mainProcess2()
{
    const QString midiName = QFileInfo(midiFilePath).fileName();
    const QFileInfo phraseInfo(phraseFilePath);
    const QString phraseName = phraseInfo.fileName();

    // Opening creates the file and gives it a name; it is closed again because the converter takes
    // a path. The object must outlive the read below, since its destructor removes the file.
    QTemporaryFile temporary;
    if (!temporary.open())
        throw Failure(CommandErrorCode::FileWriteError, midiName);
    temporary.close();

    etc::PhraseConverter converter(nullptr);
    // Direct: the command lives on the GUI thread, so a queued relay would reach it late,
    // after its result, or after it is gone.
    connect(&converter, &etc::PhraseConverter::progress, this, &AbstractCommand::progress,
            Qt::DirectConnection);
    // Each failure names the MIDI file, even a failed write of the temporary, whose own name would
    // mean nothing to the user. An unlisted code counts as a conversion error.
    switch (converter.execute(&parameter, midiFilePath, temporary.fileName())) {
    case 0:
        break;
    case 1:
        throw Failure(CommandErrorCode::FileReadError, midiName);
    case 2:
        throw Failure(CommandErrorCode::PhraseConvertError, midiName);
    case 3:
        throw Failure(CommandErrorCode::FileTooLarge, midiName);
    case 4:
        throw Failure(CommandErrorCode::FileFormatError, midiName);
    case 5:
        throw Failure(CommandErrorCode::FileWriteError, midiName);
    default:
        throw Failure(CommandErrorCode::PhraseConvertError, midiName);
    }

    QFile converted(temporary.fileName());
    if (!converted.open(QIODevice::ReadOnly))
        throw Failure(CommandErrorCode::FileReadError, midiName);
    const QByteArray body = converted.readAll();
    converted.close();
    if (body.isEmpty())
        throw Failure(CommandErrorCode::FileReadError, midiName);

    // The converted bytes are only the body; save() builds the complete file image around it in
    // memory, so nothing reaches the target folder if that fails.
    file::AbstractFilePtr phrase = data::phraseDataCategory()->createFile();
    phrase->setBody(body);
    QByteArray image;
    file::AbstractFile::Error::E error = phrase->save(image);
    // Created exclusively under its free name, so a link planted there only takes that name.
    if (error == file::AbstractFile::Error::NoError
        && etc::DirectoryManager(phraseInfo.absoluteDir())
                   .writeUniqueFile(phraseInfo.baseName(),
                                    QLatin1Char('.') + phraseInfo.completeSuffix(), image)
                   .isEmpty())
        error = file::AbstractFile::Error::WriteError;
    // From here on the phrase file is the one named, as the conversion itself has succeeded.
    if (error != file::AbstractFile::Error::NoError)
        throw Failure(etc::ErrorConverter::AbstractFileErrorToCommandErrorCode(error), phraseName);
}

} // namespace nuv::lodge::comm
