#pragma once

#include "PhraseConverterParameter.h"

#include <QObject>
#include <QString>

namespace nuv::lodge::etc {

// The object face of the conversion engine: one conversion at a time for the whole
// process, the engine's progress as a signal, phrase names the keyboard can show.
class PhraseConverter : public QObject
{
    Q_OBJECT

public:
    explicit PhraseConverter(QObject *parent);

    // Copies the record into the engine's settings.
    static void assignPhraseConveterParameter(const PhraseConverterParameter *parameter);
    // Waits for any running conversion, then converts; the engine's result 0..5.
    int execute(const PhraseConverterParameter *parameter, QString midiPath, QString outputPath);
    void emitProgress(int done, int total);

    // Given to the engine; public for their tests.
    static void progressFunction(int done, int total);
    // length -1: up to the terminating NUL.
    static void nameFunction(char *name, int length);

Q_SIGNALS:
    void progress(int done, int total);
};

} // namespace nuv::lodge::etc
