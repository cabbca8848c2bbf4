/*
 * Runs phrase conversions through the Phraseconv functions, whose settings and callbacks are
 * global to the process. execute() therefore holds one mutex from setup to result, so conversions
 * run one after another whichever converter asks. While one runs, s_running points to the
 * converter that the static progress callback reports to.
 */
#include "PhraseConverter.h"

#include "AvailableFileName.h"
#include "Phraseconv.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cstring>
#include <mutex>

namespace nuv::lodge::etc {

namespace {

std::mutex &conversionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<PhraseConverter *> s_running {nullptr};

} // namespace

PhraseConverter::PhraseConverter(QObject *parent)
    : QObject(parent)
{
    Phraseconv_setphrasenamereplacer(&PhraseConverter::nameFunction);
    Phraseconv_setprogressnotifier(&PhraseConverter::progressFunction);
}

void PhraseConverter::assignPhraseConveterParameter(const PhraseConverterParameter *parameter)
{
    Phraseconv_Settings &s = Phraseconv_settings;
    const QSet<PhraseConvertEvents::E> &blocked = parameter->blockingEvents;
    s.channel = parameter->channel;
    // Seen as unsigned, a negative start becomes a very large number, so -1 and 4 both fall back
    // to 0.
    s.startKind = unsigned(parameter->start) <= 3u ? int(parameter->start) : 0;
    s.endKind = parameter->end == PhraseConverterParameter::SelectedMeasureEnd ? 2
            : parameter->end == PhraseConverterParameter::LastEvent       ? 1
                                                                          : 0;
    s.fromMeasure = parameter->fromMeasure;
    s.toMeasure = parameter->toMeasure;
    s.notePass = blocked.contains(PhraseConvertEvents::Note) ? 0 : 1;
    s.pitchBendPass = blocked.contains(PhraseConvertEvents::PitchBend) ? 0 : 1;
    // Controller c is event c + 2, as Note and PitchBend come first: controller 7 is looked up as
    // event 9.
    for (int c = 0; c < Phraseconv_ControllerCount; ++c)
        s.controllerPass[c] = blocked.contains(PhraseConvertEvents::E(c + 2)) ? 0 : 1;
}

int PhraseConverter::execute(const PhraseConverterParameter *parameter, QString midiPath,
                             QString outputPath)
{
    std::lock_guard<std::mutex> lock(conversionMutex());
    Phraseconv_initialize();
    assignPhraseConveterParameter(parameter);
    // The names the file system knows the files by.
    const QByteArray input = QFile::encodeName(midiPath);
    // The settings receive bare pointers into these two arrays, so both must live until
    // Phraseconv_execute() has returned.
    const QByteArray output = QFile::encodeName(outputPath);
    Phraseconv_settings.inputPath = input.constData();
    Phraseconv_settings.outputPath = output.constData();
    s_running.store(this);
    const int result = Phraseconv_execute();
    s_running.store(nullptr);
    // Results 0 to 5 pass unchanged; anything else, such as -1 or 6, is reported as 1.
    return result >= 0 && result < 6 ? result : 1;
}

void PhraseConverter::emitProgress(int done, int total)
{
    Q_EMIT progress(done, total);
}

void PhraseConverter::progressFunction(int done, int total)
{
    if (PhraseConverter *converter = s_running.load())
        converter->emitProgress(done, total);
}

void PhraseConverter::nameFunction(char *name, int length)
{
    if (length < 0)
        length = int(std::strlen(name));
    const QString text = QString::fromLatin1(name, length);
    const QByteArray answer = AvailableFileName::toAvailableDataName(text).toLatin1();
    // Spaces first, then the answer over them, cut to the field: a 5-byte answer in a field of 8
    // leaves 3 trailing spaces, and no terminator is added.
    std::memset(name, ' ', size_t(length));
    std::memcpy(name, answer.constData(), size_t(qMin(length, answer.size())));
}

} // namespace nuv::lodge::etc
