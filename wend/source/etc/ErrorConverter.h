#pragma once

#include "AbstractFile.h"
#include "CommandResults.h"

namespace nuv {
namespace lodge {
namespace etc {

class ErrorConverter
{
public:
    // The message kind (MessageDialog::Type::E) that shows a file error; 0 shows none.
    static int AbstractFileErrorToMessageDialogType(file::AbstractFile::Error::E error);
    // The outcome under which a file command reports a file error.
    static comm::CommandErrorCode::T
    AbstractFileErrorToCommandErrorCode(file::AbstractFile::Error::E error);
};

} // namespace etc
} // namespace lodge
} // namespace nuv
