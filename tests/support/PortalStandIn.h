#pragma once

// A session bus of the test's own, started with a bus daemon, and on it a stand-in of the
// desktop portal's file chooser (org.freedesktop.portal.FileChooser), answering each
// request as the test says, through the request's Response signal as the desktop's
// portal does. Start it before anything in the process uses the session bus: the process's
// session bus becomes this one. Header only: its users link Qt's D-Bus module.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace nuv::test {

class PortalStandIn : public QDBusVirtualObject
{
public:
    struct Call
    {
        QString method;
        QString parentWindow;
        QString title;
        QVariantMap options;
        // The request's object path, whose Response answers it.
        QString request;
    };

    ~PortalStandIn() override { stop(); }

    // The daemon started, the process's session bus set to it and the portal's name owned.
    bool start()
    {
        if (!m_folder.isValid())
            return false;
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // No service folders: nothing of the machine's is started on this bus.
        file.write(QStringLiteral("<busconfig><type>session</type>"
                                  "<listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                  "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                                  "</busconfig>")
                           .arg(m_folder.path())
                           .toUtf8());
        file.close();
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--config-file=") + config,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (!m_daemon.waitForStarted(10000))
            return false;
        while (!m_daemon.canReadLine())
            if (!m_daemon.waitForReadyRead(10000))
                return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        m_bus = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(m_address, QStringLiteral("portal stand-in")));
        if (!m_bus->isConnected())
            return false;
        if (!m_bus->registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                          QDBusConnection::SubPath))
            return false;
        return setOwned(true);
    }

    void stop()
    {
        if (m_bus) {
            m_bus->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            QDBusConnection::disconnectFromBus(QStringLiteral("portal stand-in"));
            m_bus.reset();
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(10000);
        }
    }

    // The portal's name owned, or given up as where no portal runs.
    bool setOwned(bool owned)
    {
        const QString name = QStringLiteral("org.freedesktop.portal.Desktop");
        return owned ? m_bus->registerService(name) : m_bus->unregisterService(name);
    }

    // The last request answered: 0 with the chosen files, 1 cancelled by the user.
    bool respond(uint response, const QStringList &uris = QStringList())
    {
        if (calls.isEmpty())
            return false;
        QDBusMessage signal = QDBusMessage::createSignal(
                calls.last().request, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"));
        QVariantMap results;
        if (!uris.isEmpty())
            results.insert(QStringLiteral("uris"), uris);
        signal << response << results;
        return m_bus->send(signal);
    }

    // The requests made so far, in order, and those closed by their asker.
    QList<Call> calls;
    QStringList closed;

    QString introspect(const QString &) const override
    {
        return QStringLiteral(
                "<interface name=\"org.freedesktop.portal.FileChooser\">"
                "<method name=\"OpenFile\"><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
                "<arg type=\"o\" direction=\"out\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.portal.Request")
            && message.member() == QLatin1String("Close")) {
            closed << message.path();
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.FileChooser")
            || message.arguments().size() != 3)
            return false;
        Call call;
        call.method = message.member();
        call.parentWindow = message.arguments().at(0).toString();
        call.title = message.arguments().at(1).toString();
        call.options = qdbus_cast<QVariantMap>(message.arguments().at(2));
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        call.request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                               .arg(sender,
                                    call.options.value(QStringLiteral("handle_token")).toString());
        calls << call;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(call.request))));
        return true;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
};

} // namespace nuv::test
