#pragma once

#include "Owner.h"
#include "PsTypes.h"

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>

namespace nuv::velk::data {

// Settings of the sound-editing side, kept in two INI files (shared and per user). A
// disabled object reads and writes nothing.
class Settings
{
public:
    struct PsDataType
    {
        enum E {
            Directory = 0,
            PresetList,
            UserList,
            Preset2List,
            WorkList,
            DwlList,
            PresetNumber,
            UserNumber,
            Preset2Number,
            WorkNumber,
            DwlNumber,
            GenerateSource,
            ConstPresetData,
            WindowGeometry
        };
    };

    Settings(const QString &name, bool enabled);

    // Reads both files, after the writes still on the settings' writer.
    void load();
    // As load(), the files read on the settings' writer after its writes: `apply` runs on
    // the GUI thread once the values are in m_values, while `ticket`'s life lasts. A save()
    // asked meanwhile is read back in turn: the file is read again after its writes.
    void loadLater(const nuv::lodge::etc::Owner::Ticket &ticket, std::function<void()> apply);
    // Every value, written on the common settings' writer (lodge::etc::Settings), off the
    // calling thread and in order with the writes asked before it.
    void save();
    static QString generatePsDataKey(nuv::lodge::sysex::PS::Category category, PsDataType::E kind);
    static void initialize(const QString &name);

    // The folder the list-file defaults are taken from.
    static QString sharedListFolder();
    // Where the developer editors write their generated files ("SourceOutputPath"; while
    // none is set, "Source" in the application's local data folder; a relative value
    // counts from that folder, never from the current directory), as an absolute path.
    static QString outputFolder();

    QHash<QString, QVariant> m_values;
    QString m_iniPath;
    QString m_userIniPath;
    const bool m_enabled;

    static Settings *s_current;

private:
    // What the two files hold, key by key.
    struct Stored
    {
        QHash<QString, QVariant> shared;
        QHash<QString, QVariant> user;
    };
    static Stored read(const QString &sharedPath, const QString &userPath);
    // The loaded keys from `stored`, their defaults where it lacks them.
    void take(const Stored &stored);

    // Saves asked so far: a read that one came after is out of date.
    quint64 m_saves = 0;
};

} // namespace nuv::velk::data
