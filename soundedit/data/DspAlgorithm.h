#pragma once

#include <QList>
#include <QString>

namespace nuv::velk::data {

class DspParameterType;

// One parameter of a DSP algorithm. A user parameter's list position is its element in the
// 7-bit parameter array; a hidden coefficient's is its element in the 16-bit array.
struct DspParameter
{
    QString key;
    QString displayName; // the key for hidden parameters
    int min = 0;
    int max = 0;
    int center = 0; // shown as zero
    int defaultValue = 0;
    const DspParameterType *type = nullptr; // shared; null for hidden parameters
    bool hidden = false;

    // An unregistered name leaves the type null.
    void setType(const QString &typeName);
};

struct DspAlgorithm
{
    int id = 0;
    QString name;
    QString displayName;
    QList<DspParameter> parameters;
    QList<DspParameter> hiddenParameters;

    static DspAlgorithm createNull();
};

// The keyboard's 21 DSP algorithms, in id order after initialize(). Pointers handed out by
// the searches stay valid until the list is rebuilt or destroyed.
class DspAlgorithmList
{
public:
    QList<DspAlgorithm> algorithms;

    void initialize();
    const DspAlgorithm *searchById(int id) const;
    // Compares the shown name ("Early Reflection"), not the identifier.
    const DspAlgorithm *searchByName(const QString &name) const;
};

} // namespace nuv::velk::data
