/*
 * Keeps the editor's settings in memory as one map from key to value, backed by two INI files: a
 * shared one for folders, lists and counts of each category, and a user one for the global keys
 * and the remaining category values. Loading reads both files whole and then takes the known keys
 * from them, with a default for each key not stored. Saving copies the values out and hands them
 * to the common settings' writer, so a load has to come after writes still pending there. The key
 * tables at the top decide what is loaded and saved, and where.
 */
#include "Settings.h"

#include "../../wend/source/etc/Settings.h"
#include "DirectoryManager.h"
#include "PsUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRect>

namespace nuv::velk::data {

using nuv::lodge::sysex::PS::CategoryInfo;
using nuv::lodge::sysex::PS::PsUtility;

// Null until initialize() has run; outputFolder() allows for that and then uses its default.
Settings *Settings::s_current = nullptr;

namespace {

// Indexed by the kind's enum value, so the order must follow the enum. The names are part of the
// stored keys: after a rename, values saved under the old name are no longer found.
const char *const kindNames[]
        = {"Directory", "PresetList",     "UserList",        "Preset2List",   "WorkList",
           "DwlList",   "PresetNumber",   "UserNumber",      "Preset2Number", "WorkNumber",
           "DwlNumber", "GenerateSource", "ConstPresetData", "WindowGeometry"};

// Kinds kept in the shared file, in the order they are read and written.
const Settings::PsDataType::E sharedKinds[]
        = {Settings::PsDataType::Directory,     Settings::PsDataType::PresetList,
           Settings::PsDataType::UserList,      Settings::PsDataType::WorkList,
           Settings::PsDataType::Preset2List,   Settings::PsDataType::DwlList,
           Settings::PsDataType::PresetNumber,  Settings::PsDataType::UserNumber,
           Settings::PsDataType::Preset2Number, Settings::PsDataType::WorkNumber,
           Settings::PsDataType::DwlNumber};
// Kinds kept in the user file. A kind belongs in one of the two lists, or it is neither loaded nor
// saved.
const Settings::PsDataType::E userKinds[]
        = {Settings::PsDataType::GenerateSource, Settings::PsDataType::ConstPresetData,
           Settings::PsDataType::WindowGeometry};

QVariant kindDefault(const CategoryInfo &info, Settings::PsDataType::E kind)
{
    using T = Settings::PsDataType;
    switch (kind) {
    case T::Directory:
        return QStringLiteral("Data");
    case T::PresetList:
        return QStringLiteral("List/Preset") + info.name + QStringLiteral(".lst");
    case T::UserList:
        return QStringLiteral("List/User") + info.name + QStringLiteral(".lst");
    case T::Preset2List:
        return QStringLiteral("List/Preset2") + info.name + QStringLiteral(".lst");
    case T::WorkList:
        return QStringLiteral("List/Work") + info.name + QStringLiteral(".lst");
    case T::DwlList:
        return QStringLiteral("List/Dwl") + info.name + QStringLiteral(".lst");
    case T::PresetNumber:
    case T::UserNumber:
    case T::Preset2Number:
    case T::WorkNumber:
    case T::DwlNumber:
        // Relies on the five number kinds being consecutive and in the order of areaCount:
        // UserNumber comes right after PresetNumber and so picks entry 1.
        return unsigned(info.areaCount[kind - T::PresetNumber]);
    case T::GenerateSource:
    case T::ConstPresetData:
        return true;
    case T::WindowGeometry:
        return QRect(-1, -1, -1, -1);
    }
    return QVariant();
}

// A global key of the user file. The flags work independently: loaded makes take() fill the value,
// saved makes save() write it, so PlsListPath is read but a change to it in memory is not written.
struct GlobalKey
{
    const char *key;
    bool loaded;
    bool saved;
};

// In the order they are read and written.
const GlobalKey globalKeys[] = {
        {"SourceOutputPath", true, true},  {"LfoWaveListPath", true, true},
        {"TableListPath", true, true},     {"FilterTableListPath", false, true},
        {"DspListPath", true, true},       {"StretchTuneListPath", true, true},
        {"PlsListPath", true, false},      {"MidiInDevice", true, true},
        {"MidiOutDevice", true, true},     {"ToneSyncPart", true, true},
        {"MidiThru", true, true},          {"LogSentMidiMessages", true, true},
        {"WaveDataOffsetAdr", true, true}, {"DWLWaveDataOutputPath", true, true},
        {"DWLWaveListPath", true, true},   {"PSDirFilePath", true, true},
};

QVariant globalDefault(const QString &key)
{
    const QString list = Settings::sharedListFolder();
    if (key == QLatin1String("LfoWaveListPath"))
        return list + QStringLiteral("lfowave.lst");
    if (key == QLatin1String("TableListPath"))
        return list + QStringLiteral("table.lst");
    if (key == QLatin1String("DspListPath"))
        return list + QStringLiteral("dsp.lst");
    if (key == QLatin1String("StretchTuneListPath"))
        return list + QStringLiteral("StretchTune.lst");
    if (key == QLatin1String("PlsListPath"))
        return list + QStringLiteral("Pls/");
    if (key == QLatin1String("ToneSyncPart") || key == QLatin1String("WaveDataOffsetAdr"))
        return 0;
    if (key == QLatin1String("DWLWaveDataOutputPath"))
        return list + QStringLiteral("DWL/WaveData/");
    if (key == QLatin1String("DWLWaveListPath"))
        return list + QStringLiteral("DWL/WaveList.lst");
    // Keys without a branch above start as an empty string. For SourceOutputPath, outputFolder()
    // takes that as unset.
    return QString();
}

} // namespace

// Ends in a slash because globalDefault() appends file names to it directly.
QString Settings::sharedListFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("List")) + '/';
}

QString Settings::outputFolder()
{
    QString folder;
    if (s_current)
        folder = s_current->m_values.value(QStringLiteral("SourceOutputPath")).toString();
    // Unset, the outputs go to a folder of this user's own, not one under whatever the
    // current directory is (a shared one, perhaps); a relative value (an earlier default
    // stored "Source") counts from that same folder, an absolute one stays as it is.
    const QDir local = lodge::etc::DirectoryManager::getLocalDataDirectory();
    if (folder.isEmpty())
        return local.absoluteFilePath(QStringLiteral("Source"));
    // cleanPath also resolves dots, so a stored "Tones/../Source" gives the same folder as
    // "Source".
    return QDir::cleanPath(local.absoluteFilePath(folder));
}

// Picks the two file paths, then loads and saves. A disabled instance gets no paths and leaves the
// files alone, as load() and save() return at once for it.
Settings::Settings(const QString &name, bool enabled)
    : m_enabled(enabled)
{
    if (!enabled)
        return;
    const QFileInfo named(name);
    if (!name.isEmpty() && named.exists()) {
        m_iniPath = named.absoluteFilePath();
        // The user file's name is cut at the first dot, while the shared file keeps its full name:
        // "tone.v2.ini" is paired with "tone.user.ini" in the same folder.
        m_userIniPath = named.absoluteDir().filePath(
                named.fileName().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".user.ini"));
    } else {
        // An empty name, or one that does not exist, falls back to files beside the executable
        // named after the program: "edit.exe" gives "edit.ini" and "edit.user.ini".
        const QString program = QCoreApplication::arguments().value(0);
        const QString base = QFileInfo(program).fileName().section(QLatin1Char('.'), 0, 0);
        const QDir folder(QCoreApplication::applicationDirPath());
        m_iniPath = folder.filePath(base + QStringLiteral(".ini"));
        m_userIniPath = folder.filePath(base + QStringLiteral(".user.ini"));
    }
    // Must come before save(), which writes what the map holds: the other way round, stored values
    // would be overwritten before they were read. Saving afterwards puts the defaults of missing
    // keys into the files.
    load();
    save();
}

// For a category named "Voice", UserList gives "Voice_UserList". A kind outside the enum's range
// is not looked up in kindNames and leaves just "Voice_".
QString Settings::generatePsDataKey(nuv::lodge::sysex::PS::Category category, PsDataType::E kind)
{
    QString key = PsUtility::categoryInfo(category).name + QLatin1Char('_');
    if (kind >= PsDataType::Directory && kind <= PsDataType::WindowGeometry)
        key += QLatin1String(kindNames[kind]);
    return key;
}

// Works only on the paths it is given and touches no member, which lets loadLater() call it from
// the writer's callback.
Settings::Stored Settings::read(const QString &sharedPath, const QString &userPath)
{
    const auto all = [](const QString &path) {
        QHash<QString, QVariant> values;
        const QSettings store(path, QSettings::IniFormat);
        for (const QString &key : store.allKeys())
            values.insert(key, store.value(key));
        return values;
    };
    return {all(sharedPath), all(userPath)};
}

void Settings::take(const Stored &stored)
{
    const auto take = [this](const QHash<QString, QVariant> &from, const QString &key,
                             const QVariant &fallbackValue) {
        const auto found = from.constFind(key);
        // Overwrites what memory held, so a change not yet saved is lost. A number or flag read
        // from an INI file comes back as a string, while a default keeps its own type, so readers
        // should convert with toInt() or toBool().
        m_values[key] = found != from.cend() ? found.value() : fallbackValue;
    };
    for (const GlobalKey &global : globalKeys) {
        if (global.loaded)
            take(stored.user, QLatin1String(global.key), globalDefault(QLatin1String(global.key)));
    }
    for (const CategoryInfo &info : PsUtility::categoryList()) {
        for (PsDataType::E kind : sharedKinds)
            take(stored.shared, generatePsDataKey(info.category, kind), kindDefault(info, kind));
        for (PsDataType::E kind : userKinds)
            take(stored.user, generatePsDataKey(info.category, kind), kindDefault(info, kind));
    }
}

void Settings::load()
{
    if (!m_enabled)
        return;
    // A save still on the writer would be read back as the values before it.
    lodge::etc::Settings::get()->finishWrites();
    take(read(m_iniPath, m_userIniPath));
}

// Does the work of load() without waiting for the writer, then runs `apply` once the new values
// are in the map.
void Settings::loadLater(const lodge::etc::Owner::Ticket &ticket, std::function<void()> apply)
{
    // With nothing to read, `apply` is still handed through the ticket within this call, so a
    // caller need not treat disabled settings differently.
    if (!m_enabled) {
        ticket.deliver(std::move(apply))();
        return;
    }
    const quint64 saves = m_saves;
    // The paths are captured as copies, so the callback reads no member; `this` is only passed on
    // to the posted function.
    lodge::etc::Settings::get()->afterWrites([this, ticket, saves, apply = std::move(apply),
                                              shared = m_iniPath, user = m_userIniPath]() mutable {
        // The capture `stored` is evaluated here, so the files are read in the writer's callback,
        // and the posted function only moves the result into the map.
        ticket.post([this, ticket, saves, apply = std::move(apply),
                     stored = read(shared, user)]() mutable {
            // Read before that save's writes: what memory holds is newer than the file was.
            if (m_saves != saves) {
                // Starts over with the new count of saves and takes `apply` along, so it is not
                // run for the outdated read. This repeats until no save falls between request and
                // delivery.
                loadLater(ticket, std::move(apply));
                return;
            }
            take(stored);
            apply();
        });
    });
}

void Settings::save()
{
    if (!m_enabled)
        return;
    // Counted before the writes are handed over, so a loadLater() still under way notices this
    // save and reads again.
    ++m_saves;
    // The values as they are now, written on the common settings' writer: a window that
    // closes never waits on the disk, and the quit waits for them.
    QList<QPair<QString, QVariant>> shared;
    QList<QPair<QString, QVariant>> user;
    const auto add = [this](QList<QPair<QString, QVariant>> &to, const QString &key) {
        // Copies the value, so changes made to the map after save() returns do not reach this
        // write.
        to.append({key, m_values.value(key)});
    };
    for (const GlobalKey &global : globalKeys) {
        if (global.saved)
            add(user, QLatin1String(global.key));
    }
    for (const CategoryInfo &info : PsUtility::categoryList()) {
        for (PsDataType::E kind : sharedKinds)
            add(shared, generatePsDataKey(info.category, kind));
        for (PsDataType::E kind : userKinds)
            add(user, generatePsDataKey(info.category, kind));
    }
    lodge::etc::Settings *writer = lodge::etc::Settings::get();
    writer->writeFile(m_iniPath, shared);
    writer->writeFile(m_userIniPath, user);
}

void Settings::initialize(const QString &name)
{
    // The constructor loads the files and hands over the first save before s_current is set, so
    // code reached from it does not yet see these settings as current.
    s_current = new Settings(name, true);
}

} // namespace nuv::velk::data
