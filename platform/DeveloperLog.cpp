/*
 * Filters Qt's log messages: a warning about a slot in a fixed set is dropped, and the rest goes
 * to the handler found at installation.
 */
#include "DeveloperLog.h"

#include <QSet>
#include <QString>

#include <cstring>

namespace nuv::platform {

namespace {

QtMessageHandler s_previousHandler = nullptr;

const QSet<QString> &handWiredSlots()
{
    static const QSet<QString> names = [] {
        QSet<QString> s {
                QStringLiteral("on_reset_clicked()"),
                QStringLiteral("on_receiveAll_clicked()"),
                QStringLiteral("on_undo_clicked()"),
                QStringLiteral("on_redo_clicked()"),
                QStringLiteral("on_waveLayout_selectionChanged()"),
                QStringLiteral("on_mediaPlayer_stateChanged(QMediaPlayer::State)"),
        };
        // Adds on_dspParameter1_changed(int) through on_dspParameter16_changed(int). Entries must
        // match Qt's signature text exactly, since the filter looks up everything after the
        // prefix.
        for (int n = 1; n <= 16; ++n)
            s.insert(QStringLiteral("on_dspParameter%1_changed(int)").arg(n));
        return s;
    }();
    return names;
}

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QString prefix =
            QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for ");
    // The category is tested for null before strcmp, which must not receive a null pointer.
    if (type == QtWarningMsg && context.category && std::strcmp(context.category, "default") == 0
        && message.startsWith(prefix) && handWiredSlots().contains(message.mid(prefix.size())))
        return;
    s_previousHandler(type, context, message);
}

} // namespace

void dropHandWiredSlotWarnings()
{
    handWiredSlots();
    // Back to the default for a moment, so that no message meets the filter before it
    // knows where to pass it on.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // On a repeated call the handler in place is the filter itself; storing it would make the
    // filter call itself without end, so the earlier one is kept.
    if (previous != filter)
        s_previousHandler = previous;
    qInstallMessageHandler(filter);
}

} // namespace nuv::platform
