#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace nuv::test {

// Takes every message while it lives, in place of the handler that was installed, and
// puts that handler back at the end. What the offscreen platform says about window
// operations it cannot do is not kept: a desktop does them.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(record);
    }
    ~MessageRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    QStringList containing(const QString &text) const { return messages().filter(text); }
    // One message a line: a comparison with an empty text names what was said.
    QString text() const { return messages().join(QLatin1Char('\n')); }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (!s_current || message.startsWith(QLatin1String("This plugin does not support")))
            return;
        QMutexLocker lock(&s_current->m_mutex);
        s_current->m_messages << message;
    }

    static inline MessageRecorder *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

} // namespace nuv::test
