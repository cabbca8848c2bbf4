#include "BintempGenerator.h"

#include "ParameterAttrib.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"

#include <QDir>
#include <QSaveFile>

namespace nuv::tools {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsDataSpecifier;

namespace {

// Every key of the category at the default of its attribute record (not a delegate's).
void fillDefaults(PsDataContainer &set)
{
    for (const QString &key : PsAllParameterHandler::makeAllKeyList(set.category())) {
        PsDataSpecifier s;
        if (!set.extractPsInfoFromKey(key, s))
            continue;
        set.setData(PsGetParameterAttrib(set.category(), s.id).defaultValue, s.id, s.block, s.index,
                    false);
    }
}

QByteArray image(PS::Category category, void (*adjust)(PsDataContainer &))
{
    PsDataContainer set(category);
    set.unlock();
    fillDefaults(set);
    if (adjust)
        adjust(set);
    return PsAllParameterHandler::psDataToBinary(&set);
}

void drum(PsDataContainer &set)
{
    for (ushort key = 0; key < 128; ++key) {
        set.setData(0u, 29, {key, 0}, 0, false); // DRUM_DRUM_INSTRUMENTS_SPLITS_NUMBER
        set.setData(0u, 9, {key}, 0, false); // DRUM_DRUM_INSTRUMENTS_VOLUME
    }
}

void layerTone(PsDataContainer &set)
{
    for (ushort layer = 0; layer < 6; ++layer) {
        set.setData(0u, 0, {layer}, 0, false); // LAYERTONE_LAYERTONE_OSC_ONOFF
        set.setData(0u, 1, {layer}, 0, false); // LAYERTONE_LAYERTONE_OSC_SPLIT_NUMBER
        set.setData(0u, 4, {layer}, 0, false); // key range low
        set.setData(127u, 5, {layer}, 0, false); // key range high
        set.setData(0u, 6, {layer}, 0, false); // velocity range low
        set.setData(127u, 7, {layer}, 0, false); // velocity range high
    }
}

void melody(PsDataContainer &set)
{
    set.setData(0u, 1, {}, 0, false); // MELODY_DCO_NUMBER
}

// The DSP values a choice of the image's algorithm (Through, which has no parameters)
// leaves: a tone never switched holds what one switched to Through and back holds.
void tone(PsDataContainer &set)
{
    for (uint e = 0; e < 32; ++e)
        set.setData(0u, 79, {}, e, false); // TONE_TONE_DSP_PARAMETER7
    for (uint e = 0; e < 16; ++e)
        set.setData(0u, 80, {}, e, false); // TONE_TONE_DSP_PARAMETER16
}

void split(PsDataContainer &set)
{
    set.setData(64u, 25, {}, 0, false); // SPLIT_PAN
}

} // namespace

QMap<QString, QByteArray> bintempImages()
{
    QMap<QString, QByteArray> out;
    out.insert(QStringLiteral("Tone.bin"), image(PS::TONE, tone));
    out.insert(QStringLiteral("Melody.bin"), image(PS::MELODY, melody));
    out.insert(QStringLiteral("Split.bin"), image(PS::SPLIT, split));
    out.insert(QStringLiteral("Inst.bin"), image(PS::INST, nullptr));
    out.insert(QStringLiteral("Drum.bin"), image(PS::DRUM, drum));
    out.insert(QStringLiteral("HexLayer.bin"), image(PS::LAYERTONE, layerTone));
    return out;
}

bool writeBintempImages(const QString &directory)
{
    const QDir dir(directory);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    const QMap<QString, QByteArray> images = bintempImages();
    for (auto it = images.constBegin(); it != images.constEnd(); ++it) {
        QSaveFile file(dir.filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()
            || !file.commit())
            return false;
    }
    return true;
}

} // namespace nuv::tools
