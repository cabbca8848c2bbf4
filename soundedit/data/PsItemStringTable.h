/*
 * Maps a category and parameter id to a delegate that supplies the parameter's item names and,
 * where these differ from the positions, the values behind them. The assign functions fill the
 * table, and the lookups and conversions between text and value work on what is stored under the
 * key. A delegate can carry a mode, taken from a container's value, that decides what it answers,
 * so setting the mode and reading the list belong under one Hold.
 */
#pragma once

#include "PsDataList.h"
#include "PsTypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <mutex>

namespace nuv::velk::data {

class PsDataContainer;

// Item names of list parameters, by (category, parameter id).
class PsItemStringTable
{
public:
    using Key = QPair<nuv::lodge::sysex::PS::Category, unsigned int>;

    // Source of one parameter's items. Names and values must be supplied by each concrete
    // delegate; the other functions have defaults that suit a fixed list.
    class Delegate
    {
    public:
        // The table keeps delegates by pointers to this base class, so the destructor must be
        // virtual for a derived delegate's own lists to be released.
        virtual ~Delegate() = default;
        virtual QStringList getStringList() const = 0;
        // Empty: an item's value is its position.
        virtual QList<unsigned int> getPsValueList() const = 0;
        virtual QList<QPair<unsigned int, unsigned int>> getRangedPsValueList() const { return {}; }
        // Does nothing by default, so a mode can be set without knowing whether the delegate has
        // one. An override changes state that other users of the table see too.
        virtual void setMode(const PsDataContainer *container, QVector<unsigned short> block,
                             int index)
        {
            Q_UNUSED(container)
            Q_UNUSED(block)
            Q_UNUSED(index)
        }
        // To be asked before specialDefaultValue(): the 0 returned there by default could also be
        // a real value, and only this flag tells the two apart.
        virtual bool hasSpecialDefaultValue() const { return false; }
        virtual unsigned int specialDefaultValue() const { return 0; }
    };

    class NormalDelegate : public Delegate
    {
    public:
        NormalDelegate(const QStringList &names = {}, const QList<unsigned int> &values = {})
            : m_names(names)
            , m_values(values)
        { }
        QStringList getStringList() const override { return m_names; }
        QList<unsigned int> getPsValueList() const override { return m_values; }
        // Replaces names and values together because they are matched by position. With an empty
        // value list the position counts again, so the third name then has the value 2.
        virtual void setList(const QStringList &names, const QList<unsigned int> &values)
        {
            m_names = names;
            m_values = values;
        }

    private:
        QStringList m_names;
        QList<unsigned int> m_values;
    };

    static PsItemStringTable s_instance;

    // The table and its delegates are shared by the GUI thread and the workers that build
    // sets (an Open, a restore): each of its calls holds the table, and a caller that sets
    // a delegate's mode and then converts holds it across both, so that no other thread's
    // mode comes between them.
    class Hold
    {
    public:
        Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        // Released when the Hold is destroyed, so a caller needs a named variable: a temporary
        // would let go at the end of its own statement. The mutex is recursive because a thread
        // that holds the table goes on to call functions that hold it again.
        std::lock_guard<std::recursive_mutex> m_lock;
    };

    void initialize();
    void assign(const Key &key, const QStringList &names, const QList<unsigned int> &values);
    void assign(const Key &key, const QStringList &names);
    // Takes ownership.
    void assignDelegate(const Key &key, Delegate *delegate);
    void assignPsList(const Key &key, nuv::lodge::sysex::PS::Category category);
    void assignMultiPsList(const Key &key,
                           const QList<nuv::lodge::sysex::PS::Category> &categories);
    void assignMultiPsList(const Key &key, nuv::lodge::sysex::PS::Category category,
                           const QList<nuv::lodge::sysex::PS::MemType> &memTypes);
    void assignTableList(const Key &key);
    void assignFilterTableList(const Key &key);
    void assignLfoWaveList(const Key &key);
    void assignStretchTuneList(const Key &key);
    static QStringList loadStringListFromFile(const QString &path);

    static PsDataList getPsList(nuv::lodge::sysex::PS::Category category,
                                nuv::lodge::sysex::PS::MemType memType);
    static PsDataList getPresetPsList(nuv::lodge::sysex::PS::Category category);
    static PsDataList getUserPsList(nuv::lodge::sysex::PS::Category category);
    static PsDataList getPreset2PsList(nuv::lodge::sysex::PS::Category category);
    static PsDataList getWorkPsList(nuv::lodge::sysex::PS::Category category);
    static PsDataList getDwlPsList(nuv::lodge::sysex::PS::Category category);
    static unsigned int getMemTop(nuv::lodge::sysex::PS::Category category,
                                  nuv::lodge::sysex::PS::MemType memType);

    bool isValid(const Key &key) const;
    bool existDelegate(const Key &key) const;
    QStringList getList(const Key &key) const;
    // The list in the mode of `container`'s value at `block` and `index`, set and read
    // under one hold.
    QStringList getList(const Key &key, const PsDataContainer *container,
                        const QVector<unsigned short> &block, int index);
    QList<unsigned int> getPsValueList(const Key &key) const;
    QList<QPair<unsigned int, unsigned int>> getRangedPsValueList(const Key &key) const;
    bool existPsValueList(const Key &key) const;
    bool hasDelegateSpecialDefaultValue(const Key &key) const;
    unsigned int delegateSpecialDefaultValue(const Key &key) const;
    void setDelegateMode(const Key &key, const PsDataContainer *container,
                         const QVector<unsigned short> &block, int index);

    unsigned int psValue(const Key &key, const QString &text, bool *ok) const;
    QString psValueToString(const Key &key, unsigned int value, bool *ok) const;

private:
    void assignListFile(const Key &key, const char *settingsKey, const QString &builtIn,
                        bool explicitValues);

    QHash<Key, QSharedPointer<Delegate>> m_delegates;
};

} // namespace nuv::velk::data
