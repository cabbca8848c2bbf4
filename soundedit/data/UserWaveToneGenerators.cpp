/*
 * Supplies the format-specific parts of the user wave tone writers: which set categories a tone
 * file holds, and which parameters link one category to the next. Each category list runs from the
 * referring set to the set referred to, and rewriting a category renumbers its references from the
 * first user serial of the category after it. TONE goes to rewriteTimbreNumber in each writer,
 * while WAVEPARAM ends the chain and has nothing to rewrite. The drum and layer writers also
 * follow these links when loading, so a link's parameter number must agree in rewritePsNumber,
 * loadSplitLayer and setSplitList.
 */
#include "UserWaveToneGenerators.h"

#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"

#include <QIODevice>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;

namespace {

using Blocks = std::vector<QVector<unsigned short>>;

// One single-index block per split or layer: counting(3) gives {0}, {1}, {2}, and a count of 0
// gives an empty list.
Blocks counting(int count)
{
    Blocks blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back({ushort(i)});
    return blocks;
}

// Pairs each of the 128 keys with split 0, so the blocks run {0, 0}, {1, 0} and so on to {127, 0}.
Blocks firstSplitOfEachKey()
{
    Blocks blocks;
    for (int key = 0; key < 128; ++key)
        blocks.push_back({ushort(key), 0});
    return blocks;
}

using Generator = UserWaveToneGenerator;

// Both melody writers: the timbre, then the splits (MELODY_MELODY_SPLITS_NUMBER, eight
// splits), then the waves of the splits (SPLIT_WAVE_SPLITS_WAVE_NUMBER, sixteen).
std::vector<PS::Category> melodyCategories()
{
    return {PS::TONE, PS::MELODY, PS::SPLIT, PS::WAVEPARAM};
}

// Handles the two middle links only; a category that matches neither test leaves the list as it
// was.
void rewriteMelodyNumbers(Generator::ContainerList &list, PS::Category category)
{
    if (category == PS::MELODY)
        Generator::rewriteReferences(list, {4}, counting(8), Generator::firstUserSerial(PS::SPLIT),
                                     false);
    else if (category == PS::SPLIT)
        Generator::rewriteReferences(list, {31}, counting(16),
                                     Generator::firstUserSerial(PS::WAVEPARAM), true);
}

} // namespace

void UserWaveZtnGenerator::setCategoryList()
{
    m_categoryList = melodyCategories();
}

// The category named here has to be the one that follows TONE in the category list.
unsigned int UserWaveZtnGenerator::getTimbreUserTopNumber()
{
    return firstUserSerial(PS::MELODY);
}

void UserWaveZtnGenerator::rewritePsNumber(ContainerList &list, const Category &category)
{
    if (category == PS::TONE)
        rewriteTimbreNumber(list);
    else
        rewriteMelodyNumbers(list, category);
}

void UserWaveStereoZtnGenerator::setCategoryList()
{
    m_categoryList = melodyCategories();
}

unsigned int UserWaveStereoZtnGenerator::getTimbreUserTopNumber()
{
    return firstUserSerial(PS::MELODY);
}

void UserWaveStereoZtnGenerator::rewritePsNumber(ContainerList &list, const Category &category)
{
    if (category == PS::TONE)
        rewriteTimbreNumber(list);
    else
        rewriteMelodyNumbers(list, category);
}

UserWaveZdrGenerator::~UserWaveZdrGenerator() = default;

void UserWaveZdrGenerator::setCategoryList()
{
    m_categoryList = {PS::TONE, PS::DRUM, PS::INST, PS::WAVEPARAM};
}

unsigned int UserWaveZdrGenerator::getTimbreUserTopNumber()
{
    return firstUserSerial(PS::DRUM);
}

void UserWaveZdrGenerator::rewritePsNumber(ContainerList &list, const Category &category)
{
    if (category == PS::TONE)
        rewriteTimbreNumber(list);
    else if (category == PS::DRUM) // DRUM_DRUM_INSTRUMENTS_SPLITS_NUMBER
        rewriteReferences(list, {29}, firstSplitOfEachKey(), firstUserSerial(PS::INST), false);
    else if (category == PS::INST) // INST_WAVE_NUMBER
        rewriteReferences(list, {1}, {{}}, firstUserSerial(PS::WAVEPARAM), true);
}

// Keeps the container until outputExtendData writes it; as long as it is null, hasExtendData
// returns false.
void UserWaveZdrGenerator::setExtendData(const ContainerPtr &container)
{
    m_baseDrum = container;
}

void UserWaveZdrGenerator::setUINumber(ContainerPtr &) { }

// The order is part of the file layout: the binary image of the base drum first, then the wave
// file names.
void UserWaveZdrGenerator::outputExtendData(QIODevice &file)
{
    writeChecked(file, PsAllParameterHandler::psDataToBinary(m_baseDrum.data()));
    output_wave_file_names(file);
}

void UserWaveZltGenerator::setCategoryList()
{
    m_categoryList = {PS::TONE, PS::LAYERTONE, PS::SPLIT, PS::WAVEPARAM};
}

unsigned int UserWaveZltGenerator::getTimbreUserTopNumber()
{
    return firstUserSerial(PS::LAYERTONE);
}

void UserWaveZltGenerator::rewritePsNumber(ContainerList &list, const Category &category)
{
    if (category == PS::TONE)
        rewriteTimbreNumber(list);
    else if (category == PS::LAYERTONE) // LAYERTONE_LAYERTONE_OSC_SPLIT_NUMBER, six layers
        rewriteReferences(list, {1}, counting(6), firstUserSerial(PS::SPLIT), true);
    else if (category == PS::SPLIT)
        rewriteReferences(list, {31}, counting(16), firstUserSerial(PS::WAVEPARAM), true);
}

} // namespace nuv::velk::data

namespace nuv::velk::data {

// Flattens the table of keys and splits into 128 * 16 = 2048 references, key by key, so split i of
// key e lands at position e * 16 + i.
void UserWaveZdrGenerator::loadSplitLayer(ContainerList &list, unsigned long &index,
                                          const PS::MemType &memType)
{
    QStringList references;
    for (unsigned short e = 0; e < 128; ++e)
        for (unsigned short i = 0; i < 16; ++i)
            references << list.at(index)->getData(29, {e, i}, 0);
    loadLayer(list, PS::INST, references, memType);
}

void UserWaveZdrGenerator::getWave(const unsigned long &index, const QStringList &names,
                                   ContainerList &list, QStringList &used)
{
    const QString text = list.at(index)->getData(1, {}, 0);
    // A wave outside names is skipped, and so is one met before: references A, A, B add two
    // containers, not three. Thus used and the containers added here grow in step.
    if (!names.contains(text) || used.contains(text))
        return;
    used << text;
    list.push_back(ContainerPtr(new PsDataContainer(PS::WAVEPARAM)));
}

void UserWaveZdrGenerator::setSplitList(const PS::MemType &memType)
{
    setLayerList(PS::INST, Reference(PS::DRUM, 29), memType);
}

// A layer counts only if its parameter 0 is nonzero. With layers 0 and 3 on, the list holds two
// references, so a position in it is not a layer number.
void UserWaveZltGenerator::loadSplitLayer(ContainerList &list, unsigned long &index,
                                          const PS::MemType &memType)
{
    QStringList references;
    for (unsigned short i = 0; i < 6; ++i)
        if (list.at(index)->getDataAsPsValue(0, {i}, 0) != 0)
            references << list.at(index)->getData(1, {i}, 0);
    loadLayer(list, PS::SPLIT, references, memType);
}

void UserWaveZltGenerator::setSplitList(const PS::MemType &memType)
{
    setLayerList(PS::SPLIT, Reference(PS::LAYERTONE, 1), memType);
}

} // namespace nuv::velk::data
