#pragma once

#include "ParameterAttrib.h"
#include "PsTypes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

namespace nuv::velk::comm {
class KeyboardCommunicatorVelk;
}

namespace nuv::velk::data {

// The parsed form of a PS key.
struct PsDataSpecifier
{
    unsigned int id = 0;
    QVector<unsigned short> block;
    unsigned int index = 0;
};

// The values of one parameter set as texts under PS keys ("block|NAME|index"). Storing a
// value sends it to the keyboard and announces it, unless the container is locked, loading,
// or its counters say otherwise.
class PsDataContainer : public QObject
{
    Q_OBJECT
public:
    using Category = nuv::lodge::sysex::PS::Category;
    using MemType = nuv::lodge::sysex::PS::MemType;
    using Block = QVector<unsigned short>;

    PsDataContainer(Category category, QObject *parent = nullptr);

    Category category() const { return m_category; }

    // Keys.
    static QString getKey(Category category, unsigned int id, const Block &block,
                          unsigned int index);
    static QString blockToString(const Block &block);
    QString getKey(unsigned int id, const Block &block, unsigned int index) const;
    // False (and zeroed results) for a key with fewer than three fields or whose name is
    // no parameter of the category.
    bool extractPsInfoFromKey(const QString &key, unsigned int &id, Block &block,
                              unsigned int &index) const;
    bool extractPsInfoFromKey(const QString &key, PsDataSpecifier &specifier) const;
    // The same for a key of `category`, on any thread.
    static bool extractPsInfoFromKey(Category category, const QString &key,
                                     PsDataSpecifier &specifier);
    unsigned int extractPsIdFromKey(const QString &key) const;

    // Conversions.
    QString psValueToString(Category category, unsigned int id, unsigned int value,
                            const Block &block, unsigned int index) const;
    QString psValueToString(Category category, const QString &key, unsigned int value) const;
    unsigned int stringToPsValue(const QString &text, int id, const Block &block,
                                 unsigned int index) const;
    unsigned int stringToPsValue(const QString &text, const QString &key) const;
    unsigned int defaultPsValue(const QString &key) const;
    QString defaultPsString(const QString &key) const;

    // Storing.
    void setData(const QString &value, unsigned int id, const Block &block, unsigned int index,
                 bool send);
    void setData(const QString &key, const QString &value);
    void setData(unsigned int psValue, const QString &key);
    void setData(unsigned int psValue, unsigned int id, const Block &block, unsigned int index,
                 bool send);
    void assign(const QList<QPair<QString, QString>> &pairs);
    void assign(const PsDataContainer *other);
    void clear(bool emitChanged);
    void clearCompetely(bool emitChanged);
    // The whole value table at once: no signal, nothing sent.
    void replaceValues(const QMap<QString, QString> &values) { m_values = values; }
    void setDumpedDataWithChangedSignal(const QMap<QString, QString> &values);

    // Reading.
    QString getData(const QString &key) const;
    QString getData(unsigned int id, const Block &block, unsigned int index) const;
    unsigned int getDataAsPsValue(const QString &key) const;
    unsigned int getDataAsPsValue(unsigned int id, const Block &block, unsigned int index) const;
    unsigned int getDataAsUInt(unsigned int id, const Block &block, unsigned int index) const;
    bool existData(const QString &key) const;
    bool existData(unsigned int id, const Block &block, unsigned int index) const;
    QList<QPair<QString, QString>> searchLine(const QString &pattern) const;
    QString about() const;
    const QMap<QString, QString> &values() const { return m_values; }

    // Keyboard.
    void sendData(const QString &value, unsigned int id, const Block &block, unsigned int index);
    void sendData(const QString &key, const QString &value);
    void sendCurrentData(const QString &key);
    void sendCurrentData(unsigned int id, const Block &block, unsigned int index);
    // False when the keyboard gave no answer; the stored value is then kept.
    bool setDataFromKeyboard(unsigned int id, MemType memType, unsigned int psNumber,
                             const Block &block, unsigned int index);
    bool setDataFromKeyboard(const QString &key, MemType memType, unsigned int psNumber);
    static nuv::velk::comm::KeyboardCommunicatorVelk *keyComm();

    // State.
    void lock();
    void unlock();
    bool isLocked() const;
    void setPsRelationship(MemType memType, int psNumber);
    // Containers that repeat every value this one is given, each under its own lock.
    void appendLinkedContainer(PsDataContainer *container);
    void clearLinkedContainers();
    QList<PsDataContainer *> linkedContainers() const;
    MemType memType() const { return m_memType; }
    int psNumber() const { return m_psNumber; }
    QString psName() const { return m_psName; }
    bool isLoading() const { return m_loading; }
    int lockCount() const { return m_lockCount; }
    void changeLoadingState(bool loading);

    // Files. Both throw a QFileDevice::FileError value: ReadError, WriteError.
    void load(const QString &filePath, const QString &name, MemType memType, int psNumber);
    void save(const QString &filePath) const;
    void setInitialData(const QString &filePath);
    // The values now held become what clear() returns to.
    void takeValuesAsInitialData() { m_initialValues = m_values; }
    static QString baseNameToFileName(Category category, const QString &baseName);

    static void setSpecialAttribute(const QString &key,
                                    const nuv::lodge::sysex::PS::ParameterAttrib &attribute);
    static const nuv::lodge::sysex::PS::ParameterAttrib *specialAttribute(const QString &key);

    // Set and reset directly by the pages and handlers that need them.
    bool m_lockOverride = false;
    int m_sendCounter = 0; // sends only while >= 0
    int m_signalCounter = 0; // no change signal while > 0
    QSet<QString> m_uselessKeys;

    static QHash<QString, nuv::lodge::sysex::PS::ParameterAttrib> s_specialAttribute;

Q_SIGNALS:
    void loaded();
    void sent(nuv::lodge::sysex::PS::Category category, uint, nuv::lodge::sysex::BlockNumber block,
              uint);
    void changed();
    void changed(QString);
    void changed(nuv::lodge::sysex::PS::Category category, uint,
                 nuv::lodge::sysex::BlockNumber block, uint);
    void changed(nuv::velk::data::PsDataContainer *, QString key);

private:
    // Its whole-set assignment stores keys it has made once for every set of the category.
    friend class PsAllParameterHandler;

    void emitChangedSignals(unsigned int id, const Block &block, unsigned int index);
    void emitChangedSignals(unsigned int id, const Block &block, unsigned int index,
                            const QString &key);
    // `key` parsed into (id, block, index) already.
    unsigned int defaultPsValue(const QString &key, unsigned int id, const Block &block,
                                unsigned int index) const;
    // setData's store; `madeKey`, when given, is the key getKey makes of (id, block, index).
    void store(const QString *madeKey, const QString &value, unsigned int id, const Block &block,
               unsigned int index, bool send);
    // Parses a key for a store or a send; a key that names no parameter is reported.
    bool parseForUse(const QString &key, unsigned int &id, Block &block, unsigned int &index) const;

    const Category m_category;
    QMap<QString, QString> m_values;
    bool m_loading = false;
    QString m_psName;
    MemType m_memType = nuv::lodge::sysex::PS::Work;
    int m_psNumber = 0;
    int m_lockCount = 1;
    QMap<QString, QString> m_initialValues;
    QList<QPointer<PsDataContainer>> m_linked;
};

bool operator==(const PsDataContainer &a, const PsDataContainer &b);
bool operator!=(const PsDataContainer &a, const PsDataContainer &b);

} // namespace nuv::velk::data

Q_DECLARE_METATYPE(nuv::velk::data::PsDataContainer *)
