/*
 * Pins the catalogue of effect algorithms and the value types their parameters use. A
 * DspAlgorithmList is empty until initialize() fills it with 21 algorithms, each with a list of
 * user parameters and a list of hidden ones. A user parameter points to a value type in a shared
 * registry that is built on first use. The tests start with that registry, go on to lookups and
 * single records, and end by checking that types and ranges agree.
 */
#include "DspAlgorithm.h"
#include "DspParameterType.h"

#include <QTest>

#include <thread>
#include <vector>
#include "TestMain.h"

using namespace nuv::velk::data;

namespace {

// Counts texts from 0 up to the first empty one, so a plain numeric type gives 0 and a gap in the
// texts would end the count early. The loop relies on getString() returning an empty string past
// the end.
int itemCount(const DspParameterType *type)
{
    int n = 0;
    while (!type->getString(n).isEmpty())
        ++n;
    return n;
}

// Keeps the list order, so one comparison checks both the default values and the order of the
// parameters.
QList<int> defaults(const QList<DspParameter> &parameters)
{
    QList<int> values;
    for (const DspParameter &p : parameters)
        values << p.defaultValue;
    return values;
}

} // namespace

// Qt Test runs the slots in the order they are declared here, so moving a declaration changes what
// has already run before it. A slot ending in _data fills the rows for the slot of the same name.
class TstDspCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First on purpose: the registry is still unbuilt when the threads race for it.
    void firstUseFromSeveralThreads();
    void valueTypes_data();
    void valueTypes();
    void unknownTypeNames();
    void algorithms_data();
    void algorithms();
    void searches();
    void initializeTwiceAndNull();
    void recordInvariants();
    void oddRows();
    void defaultVectors();
    void userDefaultsFitAndEnumerationsCoverTheRange();
};

void TstDspCatalogue::firstUseFromSeveralThreads()
{
    const QStringList names = {"00_7F", "RotaryVibCho", "EqGain", "LidType2"};
    // The outer vector has its eight elements before a thread starts and does not grow afterwards,
    // so the references held by the threads stay valid. Each thread appends only to its own
    // element and needs no lock.
    std::vector<std::vector<const DspParameterType *>> seen(8);
    std::vector<std::thread> threads;
    for (auto &out : seen)
        threads.emplace_back([&names, &out] {
            for (const QString &name : names)
                out.push_back(DspParameterTypeContainer::get(name));
        });
    // The results are read after the joins, so the checks below need no lock and run on the test's
    // own thread. Equal pointers there show that the threads ended up with one registry.
    for (auto &t : threads)
        t.join();
    for (const auto &out : seen) {
        QCOMPARE(int(out.size()), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(out[size_t(i)]);
            QCOMPARE(out[size_t(i)], seen[0][size_t(i)]);
        }
    }
}

void TstDspCatalogue::valueTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enumerated");
    QTest::addColumn<int>("items");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("texts");

    // A row gives the item count and some values with their texts. A last value equal to the
    // count, such as 2 for the two items of DelayFeedbackType, checks that the text past the end
    // is empty. Types that are not enumerated have no text even for a value in range, like 64 in
    // 00_7F.
    auto row = [](const char *name, bool enumerated, int items, QList<int> values,
                  QStringList texts) {
        QTest::newRow(name) << QString(name) << enumerated << items << values << texts;
    };
    row("00_7F", false, 0, {0, 64, 127}, {"", "", ""});
    row("40Center", false, 0, {64}, {""});
    row("DelayFeedbackType", true, 2, {0, 1, 2}, {"Stereo", "Cross", ""});
    row("DelayTempoSync", true, 7, {0, 6, 7}, {"Off", "3/4", ""});
    // This is a type of its own with 11 items: 7 has a text here but lies past the end of
    // DelayTempoSync.
    row("DelayTempoSyncDummy", true, 11, {7, 10, 11}, {"1", "2", ""});
    row("DistortionRouting", true, 4, {2, 3}, {"Wah-Dist", "Dist-Wah"});
    row("DistortionSpeaker", true, 17, {0, 13, 16, 17}, {"Bypass", "EV Stack", "Bass Stack", ""});
    row("DistortionWahType", true, 6, {1, 5}, {"C-Wah", "Heavy Wah"});
    row("EqFrequency", true, 20, {0, 10, 11, 19, 20}, {"100Hz", "1.0kHz", "1.3kHz", "8.0kHz", ""});
    row("EqGain", false, 0, {52, 76}, {"", ""});
    row("LfoWaveformSinTri", true, 2, {1, 2}, {"Tri", ""});
    row("LfoWaveformSinTriRnd", true, 3, {2}, {"Random"});
    row("LfoWaveformSinTriTra", true, 3, {2}, {"Tra"});
    row("LidType", true, 3, {1, 2, 3}, {"Semi Opened", "Full Opened", ""});
    row("LidType2", true, 4, {3, 4}, {"Removed", ""});
    row("OnOff", true, 2, {0, 1}, {"Off", "On"});
    row("PitchShifterFineTune", false, 0, {64}, {""});
    row("PitchShifterPitch", false, 0, {78}, {""});
    row("PlusMinus", true, 2, {0, 1}, {"-", "+"});
    row("RotaryBrake", true, 2, {0, 1}, {"Rotate", "Stop"});
    row("RotarySpeed", true, 2, {0, 1}, {"Slow", "Fast"});
    row("RotaryVibCho", true, 7, {0, 1, 6, 7}, {"Off", "V1", "C3", ""});
}

void TstDspCatalogue::valueTypes()
{
    QFETCH(QString, name);
    QFETCH(bool, enumerated);
    QFETCH(int, items);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, texts);

    const DspParameterType *type = DspParameterTypeContainer::get(name);
    QVERIFY(type);
    // The same name must give the same object, because oddRows() and defaultVectors() compare
    // types by pointer.
    QCOMPARE(DspParameterTypeContainer::get(name), type);
    QCOMPARE(type->isEnumerated(), enumerated);
    QCOMPARE(itemCount(type), items);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(type->getString(values[i]), texts[i]);
    // A negative value has no text either. The conversions below hand the value back unchanged and
    // do not clamp it: -5 gives the range -5 to -5.
    QCOMPARE(type->getString(-1), QString());
    QCOMPARE(type->midiValueRange(-5), qMakePair(-5, -5));
    QCOMPARE(type->midiValueRange(127), qMakePair(127, 127));
    QCOMPARE(type->defaultPsValue(101), 101);
    QCOMPARE(type->indexToPsValue(3), 3);
}

void TstDspCatalogue::unknownTypeNames()
{
    // The lookup is exact: case and a trailing space count, an algorithm name such as Through is
    // not a type, and a miss returns null.
    for (const char *name : {"00_7f", "", "Through", "rotaryVibCho", "00_7F "})
        QVERIFY2(!DspParameterTypeContainer::get(name), name);
}

void TstDspCatalogue::algorithms_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<int>("users");
    QTest::addColumn<int>("hidden");
    const struct
    {
        const char *name, *displayName;
        int users, hidden;
    } rows[] = {
            {"Through", "Through", 0, 0},
            {"Equalizer", "Equalizer", 9, 0},
            {"Compressor", "Compressor", 5, 5},
            {"Limiter", "Limiter", 5, 5},
            {"Enhancer", "Enhancer", 7, 3},
            {"Reflection", "Early Reflection", 5, 0},
            {"Phaser", "Phaser", 8, 1},
            {"Chorus", "Chorus", 8, 2},
            {"Flanger", "Flanger", 7, 3},
            {"Tremolo", "Tremolo", 5, 0},
            {"AutoPan", "Auto Pan", 6, 0},
            {"Rotary", "Rotary", 9, 10},
            {"RotaryDrive", "Drive Rotary", 11, 7},
            {"LfoWah", "LFO Wah", 8, 0},
            {"AutoWah", "Auto Wah", 6, 2},
            {"Distortion", "Distortion", 11, 0},
            {"PitchShifter", "Pitch Shifter", 7, 0},
            {"MultiChorus", "Multi Chorus", 4, 0},
            {"RingModulator", "Ring Modulator", 6, 0},
            {"Delay", "Delay", 12, 0},
            {"PianoFx", "Piano Effect", 5, 0},
    };
    // Ids come from the row order, so a row must stand where the catalogue puts its algorithm:
    // Through is 0 and PianoFx is 20.
    int id = 0;
    for (const auto &r : rows) {
        QTest::newRow(r.name) << id << QString(r.name) << QString(r.displayName) << r.users
                              << r.hidden;
        ++id;
    }
}

void TstDspCatalogue::algorithms()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, displayName);
    QFETCH(int, users);
    QFETCH(int, hidden);
    DspAlgorithmList list;
    list.initialize();
    QCOMPARE(list.algorithms.size(), 21);
    const DspAlgorithm &a = list.algorithms.at(id);
    QCOMPARE(a.id, id);
    QCOMPARE(a.name, name);
    QCOMPARE(a.displayName, displayName);
    QCOMPARE(a.parameters.size(), users);
    QCOMPARE(a.hiddenParameters.size(), hidden);

    // The counts in the rows add up to 144 and 38, so a change to one algorithm's parameters has
    // to be carried into these totals as well.
    int allUsers = 0, allHidden = 0;
    for (const DspAlgorithm &each : list.algorithms) {
        allUsers += each.parameters.size();
        allHidden += each.hiddenParameters.size();
    }
    QCOMPARE(allUsers, 144);
    QCOMPARE(allHidden, 38);
}

void TstDspCatalogue::searches()
{
    DspAlgorithmList list;
    // Before initialize() the list is empty, and even id 0 is not found.
    QVERIFY(!list.searchById(0));
    list.initialize();
    const DspAlgorithm *through = list.searchById(0);
    QVERIFY(through);
    QCOMPARE(through->displayName, QString("Through"));
    QVERIFY(through->parameters.isEmpty() && through->hiddenParameters.isEmpty());
    QCOMPARE(list.searchById(20)->displayName, QString("Piano Effect"));
    QVERIFY(!list.searchById(21));
    QVERIFY(!list.searchById(-1));

    QCOMPARE(list.searchByName("Through")->id, 0);
    QCOMPARE(list.searchByName("Early Reflection")->id, 5);
    // The search goes by displayName, not name: Reflection and RotaryDrive are names whose
    // displayed forms are Early Reflection and Drive Rotary. Case counts too.
    QVERIFY(!list.searchByName("Reflection"));
    QCOMPARE(list.searchByName("Drive Rotary")->id, 12);
    QVERIFY(!list.searchByName("RotaryDrive"));
    QVERIFY(!list.searchByName("auto pan"));
    QVERIFY(!list.searchByName(""));
    // The pointers are views into the list itself.
    QCOMPARE(list.searchByName("Delay"), &list.algorithms.at(19));
}

void TstDspCatalogue::initializeTwiceAndNull()
{
    DspAlgorithmList list;
    list.initialize();
    // A second call must leave 21 entries rather than 42, with ids still equal to positions.
    list.initialize();
    QCOMPARE(list.algorithms.size(), 21);
    for (int i = 0; i < list.algorithms.size(); ++i)
        QCOMPARE(list.algorithms.at(i).id, i);

    const DspAlgorithm null = DspAlgorithm::createNull();
    // The null record shares id 0 with Through, so the id alone does not tell them apart; the name
    // does.
    QCOMPARE(null.id, 0);
    QCOMPARE(null.name, QString("//NA"));
    QVERIFY(null.displayName.isEmpty());
    QVERIFY(null.parameters.isEmpty() && null.hiddenParameters.isEmpty());
}

void TstDspCatalogue::recordInvariants()
{
    DspAlgorithmList list;
    list.initialize();
    for (const DspAlgorithm &a : list.algorithms) {
        QVERIFY(a.parameters.size() <= 32 && a.hiddenParameters.size() <= 16);
        QSet<QString> keys;
        for (const DspParameter &p : a.parameters) {
            // A user parameter has a type, while a hidden one has none and uses its key as display
            // name. Code that follows type must therefore know which list the record came from;
            // the last test can skip a null check because it visits user parameters only.
            QVERIFY2(p.type && !p.hidden, qPrintable(a.name + " " + p.key));
            keys.insert(p.key);
        }
        for (const DspParameter &p : a.hiddenParameters) {
            QVERIFY2(!p.type && p.hidden && p.displayName == p.key,
                     qPrintable(a.name + " " + p.key));
            keys.insert(p.key);
        }
        // a key names one parameter of its algorithm over both lists
        QCOMPARE(keys.size(), a.parameters.size() + a.hiddenParameters.size());
    }
}

void TstDspCatalogue::oddRows()
{
    DspAlgorithmList list;
    list.initialize();
    // Both helpers return a copy of the record. They follow the searchById() pointer unchecked, so
    // the id must be one that the list holds.
    auto hidden = [&](int id, int k) { return list.searchById(id)->hiddenParameters.at(k); };
    auto user = [&](int id, int j) { return list.searchById(id)->parameters.at(j); };

    const DspParameter lowPhase = hidden(4, 0);
    QCOMPARE(lowPhase.key, QString("LowPhase"));
    // The default 589824 lies above the maximum 524288, so a hidden record need not have its
    // default in range. The last test checks that rule for user parameters only.
    QCOMPARE(QList<int>({lowPhase.min, lowPhase.max, lowPhase.center, lowPhase.defaultValue}),
             QList<int>({32769, 524288, 524288, 589824}));
    const DspParameter fixedDrive = hidden(11, 8);
    QCOMPARE(fixedDrive.key, QString("FixedDrive"));
    QCOMPARE(QList<int>({fixedDrive.min, fixedDrive.max, fixedDrive.center, fixedDrive.defaultValue}),
             QList<int>({0, 0, 0, 0}));
    const DspParameter polarity = hidden(8, 2);
    // Minimum, maximum and default are the same number, which leaves this parameter a single
    // value.
    QCOMPARE(polarity.key, QString("Polarity"));
    QCOMPARE(QList<int>({polarity.min, polarity.max, polarity.defaultValue}),
             QList<int>({524289, 524289, 524289}));
    QCOMPARE(hidden(7, 0).min, 513);
    QCOMPARE(hidden(7, 1).min, 1537);
    QCOMPARE(hidden(8, 0).max, 1023);
    QCOMPARE(hidden(8, 1).max, 2047);
    for (int id : {11, 12}) {
        const DspParameter manual = hidden(id, 1);
        QCOMPARE(manual.key, QString("PhaserManual"));
        QCOMPARE(QList<int>({manual.min, manual.max, manual.center, manual.defaultValue}),
                 QList<int>({1, 1048575, 524288, 466944}));
    }
    QCOMPARE(hidden(6, 0).min, 262143);
    QCOMPARE(user(9, 0).key, QString("Rate"));
    QCOMPARE(user(10, 1).displayName, QString("LFO Depth"));
    QCOMPARE(user(15, 8).key, QString("Speaker"));
    // Key and displayed text are independent: what is keyed Speaker is shown as Amp.
    QCOMPARE(user(15, 8).displayName, QString("Amp"));
    QCOMPARE(user(15, 0).displayName, QString("Dist Gain"));
    QCOMPARE(user(19, 10).key, QString("DryLevel"));
    QCOMPARE(user(19, 11).key, QString("WetLevel"));
    const DspParameter pitch = user(16, 0);
    // The range reaches 24 to each side of the center 64, yet the default is 78, which is 14 above
    // it.
    QCOMPARE(QList<int>({pitch.min, pitch.max, pitch.center, pitch.defaultValue}),
             QList<int>({40, 88, 64, 78}));
    QCOMPARE(pitch.type, DspParameterTypeContainer::get("PitchShifterPitch"));
    QCOMPARE(user(16, 6).key, QString("Fine"));
    QCOMPARE(user(16, 6).min, 14);
    QCOMPARE(user(16, 6).max, 114);
    QCOMPARE(user(19, 8).type, DspParameterTypeContainer::get("DelayTempoSync"));
    QCOMPARE(user(1, 1).type, DspParameterTypeContainer::get("EqGain"));
    QCOMPARE(user(1, 1).min, 52);
}

void TstDspCatalogue::defaultVectors()
{
    DspAlgorithmList list;
    list.initialize();
    QCOMPARE(defaults(list.searchById(19)->parameters),
             QList<int>({96, 48, 64, 112, 112, 0, 64, 112, 0, 112, 112, 127}));
    QVERIFY(list.searchById(19)->hiddenParameters.isEmpty());
    // These are Rotary's defaults. Drive Rotary is expected to put two parameters of its own, 80
    // and 33, in front of the nine user values and to keep only the first seven of the ten hidden
    // ones.
    const QList<int> rotaryUser = {1, 0, 10, 18, 16, 110, 0, 100, 0};
    const QList<int> rotaryHidden = {16384, 466944, 2304, 524287, 180224,
                                     393216, 196608, 262144, 0, 131072};
    QCOMPARE(defaults(list.searchById(11)->parameters), rotaryUser);
    QCOMPARE(defaults(list.searchById(11)->hiddenParameters), rotaryHidden);
    QCOMPARE(defaults(list.searchById(12)->parameters), QList<int>({80, 33}) + rotaryUser);
    QCOMPARE(defaults(list.searchById(12)->hiddenParameters), rotaryHidden.mid(0, 7));
    // Drive Rotary repeats Rotary's records, not only its defaults.
    for (int j = 0; j < 9; ++j) {
        const DspParameter a = list.searchById(11)->parameters.at(j);
        // The offset skips the two leading parameters, so Rotary's record 0 is compared with Drive
        // Rotary's record 2.
        const DspParameter b = list.searchById(12)->parameters.at(j + 2);
        QCOMPARE(b.key, a.key);
        QCOMPARE(b.displayName, a.displayName);
        QCOMPARE(b.type, a.type);
        QCOMPARE(b.max, a.max);
    }
    QCOMPARE(defaults(list.searchById(4)->hiddenParameters), QList<int>({589824, 458752, 491520}));
    QCOMPARE(defaults(list.searchById(4)->parameters), QList<int>({40, 45, 25, 98, 120, 120, 0}));
}

void TstDspCatalogue::userDefaultsFitAndEnumerationsCoverTheRange()
{
    DspAlgorithmList list;
    list.initialize();
    QHash<QString, int> countByKey;
    for (const DspAlgorithm &a : list.algorithms) {
        for (const DspParameter &p : a.parameters) {
            const QString what = a.name + " " + p.key;
            QVERIFY2(p.min <= p.defaultValue && p.defaultValue <= p.max, qPrintable(what));
            if (!p.type->isEnumerated())
                continue;
            QCOMPARE(p.min, 0);
            // The texts must cover the range exactly, with no value lacking one and none left
            // over: a maximum of 19 needs 20 texts, as for Eq2Frequency.
            QVERIFY2(itemCount(p.type) == p.max + 1, qPrintable(what));
            QVERIFY2(!p.type->getString(p.defaultValue).isEmpty(), qPrintable(what));
            countByKey.insert(a.name + "." + p.key, p.max + 1);
        }
    }
    // Entries are stored under the algorithm's name, not its displayName, plus the parameter key.
    // An absent entry gives 0, so these lines also fail when the parameter is missing or no longer
    // enumerated.
    QCOMPARE(countByKey.value("Equalizer.Eq2Frequency"), 20);
    QCOMPARE(countByKey.value("Distortion.Speaker"), 17);
    QCOMPARE(countByKey.value("Delay.TempoSync"), 7);
    // The same parameter key can have different types: LfoWaveform offers two items in Chorus and
    // three in Flanger.
    QCOMPARE(countByKey.value("Chorus.LfoWaveform"), 2);
    QCOMPARE(countByKey.value("Flanger.LfoWaveform"), 3);
    QCOMPARE(list.searchById(20)->parameters.at(0).type->getString(1), QString("Semi Opened"));
    QCOMPARE(list.searchById(15)->parameters.at(7).type->getString(3), QString("Dist-Wah"));
    QCOMPARE(list.searchById(11)->parameters.at(0).type->getString(1), QString("Fast"));
}

BRIMLET_TEST_GUILESS_MAIN(TstDspCatalogue)
#include "tst_dspcatalogue.moc"
