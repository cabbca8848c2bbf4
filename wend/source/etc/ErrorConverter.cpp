/*
 * Translates a file error into a dialog number or a command outcome, with one switch each and no
 * state. The two switches do not single out the same errors, so a new error has to be considered
 * in both.
 */
#include "ErrorConverter.h"

namespace nuv {
namespace lodge {
namespace etc {

using comm::CommandErrorCode;
using file::AbstractFile;

int ErrorConverter::AbstractFileErrorToMessageDialogType(AbstractFile::Error::E error)
{
    // These numbers have to match MessageDialog::Type::E by hand, as no type ties them together.
    switch (error) {
    case AbstractFile::Error::ReadError:
        return 2;
    case AbstractFile::Error::WriteError:
        return 3;
    case AbstractFile::Error::FormatError:
        return 4;
    case AbstractFile::Error::ModelNameMismatch:
        return 7;
    case AbstractFile::Error::FileTooLarge:
        return 8;
    default:
        // NoError ends here too.
        return 0;
    }
}

CommandErrorCode::T
ErrorConverter::AbstractFileErrorToCommandErrorCode(AbstractFile::Error::E error)
{
    switch (error) {
    case AbstractFile::Error::NoError:
        return CommandErrorCode::NoError;
    case AbstractFile::Error::ReadError:
        return CommandErrorCode::FileReadError;
    case AbstractFile::Error::WriteError:
        return CommandErrorCode::FileWriteError;
    case AbstractFile::Error::FormatError:
        return CommandErrorCode::FileFormatError;
    // Reported as "other", the user would be shown nothing at all.
    case AbstractFile::Error::FileTooLarge:
        return CommandErrorCode::FileTooLarge;
    // ModelNameMismatch lands here: it has a dialog of its own but no command outcome.
    default:
        return CommandErrorCode::OtherFileError;
    }
}

} // namespace etc
} // namespace lodge
} // namespace nuv
