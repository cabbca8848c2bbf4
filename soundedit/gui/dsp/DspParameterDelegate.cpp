/*
 * Answers what one element of the 7-bit DSP parameter array stands for: its value names, its
 * values and its default. initialize() works these out for the whole algorithm list and stores
 * them in hashes keyed by algorithm display name and element index. setMode() then derives the
 * current key from a container, and the getters look that key up, so their answers hold only until
 * the next setMode(). The tone variant differs just in which parameter holds the algorithm.
 */
#include "DspParameterDelegate.h"

#include "DspAlgorithm.h"
#include "DspParameterType.h"
#include "PsDataContainer.h"

namespace nuv::velk::gui {

using data::DspAlgorithm;
using data::DspAlgorithmList;
using data::DspParameter;
using data::PsDataContainer;

DspParameterDelegate::~DspParameterDelegate() = default;

void DspParameterDelegate::initialize(const DspAlgorithmList *list)
{
    mode = 0;
    stringLists.clear();
    psValueLists.clear();
    rangedPsValueLists.clear();
    specialDefaultValues.clear();
    if (!list)
        return;
    for (const DspAlgorithm &algorithm : list->algorithms) {
        for (int j = 0; j < algorithm.parameters.size(); ++j) {
            const DspParameter &parameter = algorithm.parameters.at(j);
            const Key key(algorithm.displayName, unsigned(j));
            // A parameter without a type gets no entries, yet j still advances, so later keys keep
            // matching their array elements.
            if (!parameter.type)
                continue;
            // Stored before the enumeration test, so that parameters without value names have a
            // default too.
            specialDefaultValues.insert(key,
                                        unsigned(parameter.type->defaultPsValue(parameter.defaultValue)));
            if (!parameter.type->isEnumerated())
                continue;
            QStringList names;
            QList<unsigned int> values;
            QList<QPair<unsigned int, unsigned int>> ranges;
            // Both ends count: min 2 and max 5 run i from 0 to 3 and give four entries. The three
            // lists stay parallel, one position describing one choice.
            for (int i = 0; i <= parameter.max - parameter.min; ++i) {
                const int value = parameter.type->indexToPsValue(i);
                const QPair<int, int> range = parameter.type->midiValueRange(value);
                names << parameter.type->getString(i);
                values << unsigned(value);
                ranges << qMakePair(unsigned(range.first), unsigned(range.second));
            }
            stringLists.insert(key, names);
            psValueLists.insert(key, values);
            rangedPsValueLists.insert(key, ranges);
        }
    }
}

void DspParameterDelegate::setMode(const PsDataContainer *container, QVector<unsigned short>,
                                   int index)
{
    QString algorithm;
    if (container) {
        algorithm = container->getData(algorithmId(), {}, 0);
        // With no algorithm stored, the parameter's default names the key.
        if (algorithm.isEmpty())
            algorithm = container->defaultPsString(container->getKey(algorithmId(), {}, 0));
    }
    currentKey.first = algorithm;
    // In other modes the element chosen earlier stays and only the algorithm changes.
    if (mode == 0)
        currentKey.second = unsigned(index);
}

QStringList DspParameterDelegate::getStringList() const
{
    return mode > 1 ? QStringList() : stringLists.value(currentKey);
}

QList<unsigned int> DspParameterDelegate::getPsValueList() const
{
    return mode > 1 ? QList<unsigned int>() : psValueLists.value(currentKey);
}

QList<QPair<unsigned int, unsigned int>> DspParameterDelegate::getRangedPsValueList() const
{
    return mode > 1 ? QList<QPair<unsigned int, unsigned int>>()
                    : rangedPsValueLists.value(currentKey);
}

bool DspParameterDelegate::hasSpecialDefaultValue() const
{
    return mode == 0;
}

unsigned int DspParameterDelegate::specialDefaultValue() const
{
    return specialDefaultValues.value(currentKey, 0);
}

unsigned int DspParameterDelegate::algorithmId() const
{
    return 2; // DSP_DSP_ALGORITHM
}

unsigned int ToneDspParameterDelegate::algorithmId() const
{
    return 78; // TONE_TONE_DSP_ALGORITHM
}

} // namespace nuv::velk::gui
