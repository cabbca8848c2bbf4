#pragma once

#include "PsTypes.h"

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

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
    // Every value, written on the common settings' writer (lodge::etc::Settings), off the
    // calling thread and in order with the writes asked before it.
    void save();
    static QString generatePsDataKey(nuv::lodge::sysex::PS::Category category, PsDataType::E kind);
    void loadValue(QSettings &store, const QString &key, const QVariant &fallbackValue);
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
};

} // namespace nuv::velk::data
