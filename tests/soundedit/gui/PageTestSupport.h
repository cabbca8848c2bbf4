#pragma once

// Shared by the tests of the developer pages: binding a page as its editor window does,
// reading what reached the simulated keyboard, and the copy-and-paste groups a page
// registers (the framework hands every request the one shared action, so the groups are
// caught as they are written onto it).

#include "EditorWidgetBase.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Settings.h"
#include "VelkSession.h"

#include <QAction>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <QDynamicPropertyChangeEvent>
#include <QSet>

namespace nuv::test {

// Locked while the page is built, opened once afterwards.
template<typename Page>
Page *bindPage(Page *page, velk::data::PsDataContainer *container)
{
    page->setPsData(container);
    page->reloadListItems();
    page->initialize();
    container->unlock();
    page->reload();
    return page;
}

inline unsigned int keyboardValue(KeyboardSimulator &keyboard, int category, unsigned int id,
                                  const QVector<unsigned short> &block,
                                  lodge::sysex::PS::MemType memType = lodge::sysex::PS::Work,
                                  unsigned int number = 0);

// The message kinds the pages ask for, in order.
class MessageCounter : public QObject
{
    Q_OBJECT
public:
    QList<int> types;
public Q_SLOTS:
    void take(int type) { types << type; }
};

// The simulated keyboard and the one page under test with its container. No slots of its
// own: the test classes deriving from it run their cases.
class PageTest : public QObject
{
protected:
    using Prepare = std::function<void(velk::data::PsDataContainer *)>;

    bool startKeyboard()
    {
        m_keyboard = std::make_unique<KeyboardSimulator>();
        return connectVelk(*m_keyboard);
    }
    // What the pages ask of the application around them: settings that write no file, the
    // item lists, and message boxes that never open.
    void startSession(const QString &settingsName)
    {
        m_settings = std::make_unique<velk::data::Settings>(settingsName, false);
        velk::data::Settings::s_current = m_settings.get();
        velk::data::PsItemStringTable::s_instance.initialize();
        lodge::gui::MessageDialog::initialize();
        lodge::gui::MessageDialog::setEnabled(false);
    }
    // A model of the test's own, made current again whenever a page is closed, so a case
    // that swaps the model leaves none behind.
    void useOwnModel()
    {
        m_model = std::make_unique<lodge::data::Qorv517Info>(nullptr);
        lodge::data::KeyboardInfo::sm_nowKeyboard = m_model.get();
    }
    void stopKeyboard()
    {
        m_page.reset();
        if (m_model)
            lodge::data::KeyboardInfo::sm_nowKeyboard = nullptr;
        delete velk::comm::KeyboardCommunicatorVelk::instance();
        m_keyboard.reset();
        if (m_settings)
            velk::data::Settings::s_current = nullptr;
    }
    void closePage()
    {
        m_page.reset();
        m_container = nullptr;
        if (m_model)
            lodge::data::KeyboardInfo::sm_nowKeyboard = m_model.get();
    }
    // As the editor windows do it: a fresh container of the page's category for the given
    // set, prepared while open, locked while the page takes it, fills its lists and binds,
    // and unlocked once afterwards; the values then show.
    template<typename Page>
    Page *openAt(Page *page, lodge::sysex::PS::MemType memType, int number,
                 const Prepare &prepare = {})
    {
        m_page.reset(page);
        m_container = new velk::data::PsDataContainer(page->category(), page);
        m_container->setPsRelationship(memType, number);
        if (prepare) {
            m_container->unlock();
            prepare(m_container);
            m_container->lock();
        }
        return bindPage(page, m_container);
    }
    // Bound on a container holding the given values (key, value text).
    template<typename Page>
    Page *open(Page *page, const QList<QPair<QString, QString>> &values = {})
    {
        return openAt(page, lodge::sysex::PS::Work, 0,
                      [&values](velk::data::PsDataContainer *container) {
                          for (const auto &v : values)
                              container->setData(v.first, v.second);
                      });
    }
    // The parameter messages the keyboard has taken, once every queued send has gone out.
    int sentCount()
    {
        settleVelk();
        return m_keyboard->receivedCount(lodge::sysex::IPS);
    }
    void resetLog()
    {
        settleVelk();
        m_keyboard->clearLog();
    }
    unsigned int keyboardValue(int category, unsigned int id,
                               const QVector<unsigned short> &block = {},
                               lodge::sysex::PS::MemType memType = lodge::sysex::PS::Work,
                               unsigned int number = 0)
    {
        return nuv::test::keyboardValue(*m_keyboard, category, id, block, memType, number);
    }
    // As the keyboard holds it once every queued send has gone out.
    unsigned int sent(unsigned int id, const QVector<unsigned short> &block = {})
    {
        return nuv::test::keyboardValue(*m_keyboard, m_container->category(), id, block);
    }
    unsigned int stored(unsigned int id, const QVector<unsigned short> &block)
    {
        return m_container->getDataAsUInt(id, block, 0);
    }

    std::unique_ptr<KeyboardSimulator> m_keyboard;
    std::unique_ptr<velk::data::Settings> m_settings;
    std::unique_ptr<lodge::data::KeyboardInfo> m_model;
    std::unique_ptr<velk::gui::EditorWidgetBase> m_page;
    velk::data::PsDataContainer *m_container = nullptr;
};

inline unsigned int keyboardValue(KeyboardSimulator &keyboard, int category, unsigned int id,
                                  const QVector<unsigned short> &block,
                                  lodge::sysex::PS::MemType memType, unsigned int number)
{
    settleVelk();
    KeyboardSimulator::Address at;
    at.category = category;
    at.memType = memType;
    at.psNumber = number;
    at.id = id;
    for (int i = 0; i < block.size() && i < 4; ++i)
        at.blocks[size_t(i)] = block[i];
    return keyboard.parameter(at).value(0);
}

// Records (name, pattern) of every copy group written onto the shared action.
class CopyGroupRecorder : public QObject
{
public:
    explicit CopyGroupRecorder(velk::gui::EditorWidgetBase *anyPage)
        : m_action(anyPage->addContextMenuItem(QString(), nullptr, nullptr))
    {
        m_action->installEventFilter(this);
    }
    ~CopyGroupRecorder() override { m_action->removeEventFilter(this); }

    QList<QPair<QString, QString>> groups;

    QString pattern(const QString &name) const
    {
        for (const auto &g : groups)
            if (g.first == name)
                return g.second;
        return QString();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_action && event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "RegExpText")
            groups.append({m_action->property("CopyDataKey").toString(),
                           m_action->property("RegExpText").toString()});
        return false;
    }

private:
    QAction *m_action;
};

// Every key of a category: each parameter over all its blocks and elements.
inline QStringList allKeys(lodge::sysex::PS::Category category, unsigned int parameterCount)
{
    QStringList keys;
    for (unsigned int id = 0; id < parameterCount; ++id) {
        const auto &attrib = PsGetParameterAttrib(category, id);
        QList<QVector<unsigned short>> blocks {{}};
        for (unsigned short dim : attrib.blockDimensions) {
            QList<QVector<unsigned short>> next;
            for (const auto &b : blocks)
                for (unsigned short i = 0; i < dim; ++i)
                    next.append(b + QVector<unsigned short> {i});
            blocks = next;
        }
        for (const auto &b : blocks)
            for (unsigned int e = 0; e < qMax<unsigned int>(1, attrib.elementCount); ++e)
                keys << velk::data::PsDataContainer::getKey(category, id, b, e);
    }
    return keys;
}

// The ids of the values a group's copy takes and its paste writes back: the container is
// filled with one valid value per key, copied, changed everywhere, and pasted.
inline QSet<unsigned int> groupCoverage(velk::gui::EditorWidgetBase *page,
                                        velk::data::PsDataContainer *container,
                                        const QStringList &keys, const QString &name,
                                        const QString &pattern)
{
    auto valueText = [container](const QString &key, int step) {
        const unsigned int id = container->extractPsIdFromKey(key);
        const auto &attrib = PsGetParameterAttrib(container->category(), id);
        const unsigned int value = qMin(attrib.minimum + unsigned(step), attrib.maximum);
        return container->psValueToString(container->category(), key, value);
    };
    auto fill = [&](int step) {
        QList<QPair<QString, QString>> pairs;
        for (const QString &key : keys)
            pairs.append({key, valueText(key, step)});
        container->assign(pairs);
    };
    // No sending and no change signals: pages that rewrite values on a change would
    // disturb what the paste wrote. Wave lists hold no names unless a list is installed,
    // so the reload after the paste reports the numbers it cannot show; those reports are
    // dropped here.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                         const QString &message) {
        if (!message.contains(QLatin1String("Failed to Set Value")) && previous)
            previous(type, context, message);
    });
    --container->m_sendCounter;
    ++container->m_signalCounter;
    fill(0);
    QAction copy, paste;
    copy.setProperty("CopyDataKey", name);
    copy.setProperty("RegExpText", pattern);
    paste.setProperty("CopyDataKey", name);
    QObject::connect(&copy, SIGNAL(triggered()), page, SLOT(copyData()));
    QObject::connect(&paste, SIGNAL(triggered()), page, SLOT(pasteData()));
    copy.trigger();
    fill(1);
    paste.trigger();
    QSet<unsigned int> covered;
    for (const QString &key : keys)
        if (container->getData(key) == valueText(key, 0) && valueText(key, 0) != valueText(key, 1))
            covered.insert(container->extractPsIdFromKey(key));
    ++container->m_sendCounter;
    --container->m_signalCounter;
    qInstallMessageHandler(previous);
    return covered;
}

// The page's direct sub units of one kind, in the order it adopted them.
template<typename Unit>
QList<Unit *> unitsOf(velk::gui::EditorWidgetBase *page)
{
    QList<Unit *> units;
    for (velk::gui::EditorWidgetBase *u : page->subUnits())
        if (auto *unit = qobject_cast<Unit *>(u))
            units.append(unit);
    return units;
}

inline QSet<unsigned int> idRange(unsigned int first, unsigned int last)
{
    QSet<unsigned int> ids;
    for (unsigned int id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

} // namespace nuv::test
