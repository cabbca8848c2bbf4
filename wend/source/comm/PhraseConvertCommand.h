#pragma once

#include "AbstractCommand.h"
#include "CommandResults.h"
#include "PhraseConverterParameter.h"

#include <QString>

namespace nuv::lodge::comm {

// Converts one Standard MIDI File into one phrase data file on the communication
// thread. Needs no keyboard: it is built without a device handler.
class PhraseConvertCommand : public AbstractCommand
{
    Q_OBJECT

public:
    explicit PhraseConvertCommand(QObject *parent);

    void mainProcess() override;
    QVariant result() override;
    bool isRequiredClearMidiIn() override { return false; }

    QString midiFilePath;
    // Folder, base name and complete suffix of the phrase file wanted; the file is
    // saved under the first free name made from them.
    QString phraseFilePath;
    etc::PhraseConverterParameter parameter;

private:
    // Throws {code, file name} on failure.
    void mainProcess2();

    CommandErrorCode::T m_resultCode = CommandErrorCode::NoError;
    QString m_resultFileName;
    bool m_ran = false;
};

} // namespace nuv::lodge::comm
