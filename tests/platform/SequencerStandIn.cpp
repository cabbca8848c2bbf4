/*
 * Implements snd_seq_* calls in memory, over one World of clients, ports and subscriptions shared
 * by the process. Most calls go through request(), which finds the handle's client and holds its
 * lock while the work runs; reading, polling and dropping input skip that lock. Locks nest in one
 * order: the client's, then the destination port's subscription lock, then the tables' mutex. A
 * drain waits on drainMutex with the first two still held but the tables' mutex released, so other
 * clients can go on meanwhile. Events travel from announceLocked() or deviceSends() through
 * queueInput() to a client's queue and eventfd, and leave through snd_seq_event_input().
 */
#include "SequencerStandIn.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The handle holds just a number, looked up anew by each call that needs its client, so a call
// after the close finds no client instead of a dead one.
struct _snd_seq
{
    int client;
};

namespace {

using Address = std::pair<int, int>; // client, port

// Held by shared pointer, so a call under way keeps its client alive when a close takes it out of
// the table. The input queue is guarded by World::mutex, not by the lock here.
struct Client
{
    std::string name;
    std::map<int, unsigned int> ports; // port -> capabilities
    std::mutex lock; // the kernel's lock of the client
    // An eventfd for a client made by open(). It stays -1 for the device, which has no reader, and
    // a client with -1 is skipped when events are queued.
    int fd = -1; // readable while input is queued
    std::deque<snd_seq_event_t> input;
    // The event last read. snd_seq_event_input() hands out a pointer to it, so the next read of
    // the same client overwrites what the caller was given.
    snd_seq_event_t taken {};
};

struct World
{
    std::mutex mutex; // the tables below, for a moment at a time
    std::map<int, std::shared_ptr<Client>> clients;
    // Being a set, it holds a pair of addresses once; subscribe() tells a duplicate by the failed
    // insertion.
    std::set<std::pair<Address, Address>> subscriptions; // sender, destination
    // A closed handle stays here too, so its pointer remains valid and a second close returns
    // -EBADFD.
    std::vector<std::unique_ptr<_snd_seq>> handles; // kept: a quitting service leaves its own
    // Counts up without reuse: the number in a closed handle cannot come to mean a later client.
    int nextClient = 128;
    // The data of the messages sent, which the queued events point into.
    std::set<std::string> payloads;

    // The subscription lock of each port as a destination (the kernel's list lock of
    // the port's c_dest group): a subscription and an unsubscription of the port hold
    // it, and the drain on the last unsubscription runs under it, so a new subscription
    // to a draining port waits for the drain, in the subscriber's call and so under its
    // client's lock. The port as a source has a lock of its own, which no drain holds.
    std::map<Address, std::shared_ptr<std::mutex>> subscriptionLocks;

    // Guards the flag and the two counters below. It is apart from `mutex` so that a held drain
    // blocks no lookup in the tables.
    std::mutex drainMutex;
    std::condition_variable drainChanged;
    bool holdDrains = false;
    // Counted when a drain starts, not when it ends, and not reset: a test notes the value first
    // and then waits for a greater one.
    int drains = 0;
    int waitingSubscriptions = 0; // subscriptions that met a port's subscription lock held

    World()
    {
        auto device = std::make_shared<Client>();
        device->name = "KAVRO USB-MIDI";
        device->ports[0] = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        clients[nuv::test::sequencer::DeviceClient] = device;
    }
};

World &world()
{
    // Allocated and not destroyed, so that a thread still in a call while the program exits finds
    // the tables and locks in place.
    static World *const w = new World;
    return *w;
}

// Copies the shared pointer under the tables' lock and lets that lock go before returning. Null
// means that the handle has been closed.
std::shared_ptr<Client> clientOf(snd_seq_t *seq)
{
    World &w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    const auto it = w.clients.find(seq->client);
    return it == w.clients.end() ? nullptr : it->second;
}

// Runs `call` as one request of the handle's client: under the client's lock.
template <typename Call>
int request(snd_seq_t *seq, Call call)
{
    // The tables' lock is already released when the client's is taken. Waiting for a client in the
    // middle of a drain with the tables locked would stop every other client as well.
    const std::shared_ptr<Client> client = clientOf(seq);
    if (!client)
        return -EBADFD;
    std::lock_guard<std::mutex> lock(client->lock);
    return call(*client);
}

// True when all the needed bits are set: a port with READ but without SUBS_READ fails a check for
// both.
bool has(unsigned int caps, unsigned int need)
{
    return (caps & need) == need;
}

// The kernel's rule: a client that is neither end may connect or disconnect only ports
// that are exported and allow subscription.
int permitted(int issuer, const Address &sender, const Address &dest)
{
    // The caller holds the tables' lock, as the port maps of both clients are read here.
    World &w = world();
    const auto portCaps = [&w](const Address &a, unsigned int *caps) {
        const auto client = w.clients.find(a.first);
        if (client == w.clients.end())
            return false;
        const auto port = client->second->ports.find(a.second);
        if (port == client->second->ports.end())
            return false;
        *caps = port->second;
        return true;
    };
    unsigned int senderCaps = 0;
    unsigned int destCaps = 0;
    // A missing end is reported before any question of permission, so a port that is gone gives
    // -EINVAL and not -EPERM.
    if (!portCaps(sender, &senderCaps) || !portCaps(dest, &destCaps))
        return -EINVAL;
    if (issuer != sender.first && issuer != dest.first
        && ((senderCaps | destCaps) & SND_SEQ_PORT_CAP_NO_EXPORT))
        return -EPERM;
    // An issuer needs no capabilities on its own end. A client connecting its port to the device
    // skips this check, and the next one asks the device's port for WRITE and SUBS_WRITE.
    if (issuer != sender.first
        && !has(senderCaps, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ))
        return -EPERM;
    if (issuer != dest.first
        && !has(destCaps, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE))
        return -EPERM;
    return 0;
}

// Makes the port's lock on first use and leaves it in the table, so a port removed and added again
// under its number keeps the same lock. The caller locks it after the tables' lock is released.
std::shared_ptr<std::mutex> subscriptionLock(const Address &dest)
{
    World &w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    std::shared_ptr<std::mutex> &slot = w.subscriptionLocks[dest];
    if (!slot)
        slot = std::make_shared<std::mutex>();
    return slot;
}

// Takes the destination's subscription lock; a subscription that has to wait for it
// is counted first, so that a test can tell it is waiting.
std::unique_lock<std::mutex> lockSubscriptions(const std::shared_ptr<std::mutex> &mutex,
                                               bool subscribing)
{
    // Tries without blocking first, since that is what tells a subscription that must wait from
    // one that goes straight through.
    std::unique_lock<std::mutex> lock(*mutex, std::try_to_lock);
    if (lock.owns_lock())
        return lock;
    if (subscribing) {
        World &w = world();
        // Held for the count alone. Were it still held at the blocking lock below, a drain waiting
        // on drainChanged could not take drainMutex back to finish, and neither side would go on.
        std::lock_guard<std::mutex> drain(w.drainMutex);
        ++w.waitingSubscriptions;
        w.drainChanged.notify_all();
    }
    lock.lock();
    return lock;
}

int subscribe(int issuer, const Address &sender, const Address &dest)
{
    World &w = world();
    // Declared before the lock that uses it, so the mutex outlives its unlocking.
    const std::shared_ptr<std::mutex> mutex = subscriptionLock(dest);
    const std::unique_lock<std::mutex> subscriptions = lockSubscriptions(mutex, true);
    // Taken after the wait for the port's lock, so permission is judged on the tables as they are
    // then: a port removed during the wait gives -EINVAL.
    std::lock_guard<std::mutex> lock(w.mutex);
    if (const int err = permitted(issuer, sender, dest))
        return err;
    return w.subscriptions.insert({sender, dest}).second ? 0 : -EBUSY;
}

// The device's output closes with its last subscriber: the kernel drains what it was
// sent first, with the caller's lock and the port's subscription lock held.
void drainIfLast(const Address &dest)
{
    World &w = world();
    if (dest.first != nuv::test::sequencer::DeviceClient)
        return;
    {
        // In a scope of its own: the tables must be free again before the wait below. With two
        // subscribers on the port, the first to leave finds the other here and returns; the second
        // goes on to drain.
        std::lock_guard<std::mutex> lock(w.mutex);
        for (const auto &s : w.subscriptions)
            if (s.second == dest)
                return;
    }
    std::unique_lock<std::mutex> lock(w.drainMutex);
    // Raised and notified before the wait, so waitForDrain() returns while the drain is still
    // held.
    ++w.drains;
    w.drainChanged.notify_all();
    // With no hold set the condition is met at once and the drain ends here. Otherwise the wait
    // gives up drainMutex but not the caller's other locks.
    w.drainChanged.wait(lock, [&w] { return !w.holdDrains; });
}

int unsubscribe(int issuer, const Address &sender, const Address &dest)
{
    World &w = world();
    const std::shared_ptr<std::mutex> mutex = subscriptionLock(dest);
    const std::unique_lock<std::mutex> subscriptions = lockSubscriptions(mutex, false);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (const int err = permitted(issuer, sender, dest))
            return err;
        // A subscription that does not exist ends the call here, without a drain.
        if (w.subscriptions.erase({sender, dest}) == 0)
            return -ENOENT;
    }
    // The entry is already erased, so the search for remaining subscribers does not count it. The
    // port's subscription lock is still held, which is what makes a new subscription wait.
    drainIfLast(dest);
    return 0;
}

// Ends the port's subscriptions, each as an unsubscription does, then the port.
int deletePort(int client, int port)
{
    World &w = world();
    const Address self {client, port};
    // Copied first, because a subscription lock may not be awaited while the tables are locked.
    std::vector<std::pair<Address, Address>> subscribed;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        const auto c = w.clients.find(client);
        if (c == w.clients.end() || c->second->ports.count(port) == 0)
            return -ENOENT;
        for (const auto &s : w.subscriptions)
            if (s.first == self || s.second == self)
                subscribed.push_back(s);
    }
    for (const auto &s : subscribed) {
        const std::shared_ptr<std::mutex> mutex = subscriptionLock(s.second);
        const std::unique_lock<std::mutex> subscriptions = lockSubscriptions(mutex, false);
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            // Another call may have ended this subscription since the copy was made; that call
            // also saw to its drain.
            if (w.subscriptions.erase(s) == 0)
                continue;
        }
        drainIfLast(s.second);
    }
    std::lock_guard<std::mutex> lock(w.mutex);
    // Looked up again, since the tables were unlocked during the drains and the client may be
    // gone. The port stays listed until its subscriptions have ended.
    const auto c = w.clients.find(client);
    if (c != w.clients.end())
        c->second->ports.erase(port);
    return 0;
}

// Queues an event for the client's reader and wakes it; the tables' lock held.
void queueInput(Client &client, const snd_seq_event_t &ev)
{
    // The event goes in before the wake-up, and both happen under the lock the reader takes, so a
    // woken reader finds it.
    client.input.push_back(ev);
    eventfd_write(client.fd, 1);
}

// The caller has checked that the port exists, as at() throws otherwise. The name is made up from
// the client's, such as "KAVRO USB-MIDI port 0".
void fillPortInfo(snd_seq_port_info_t *info, int client, int port, const Client &c)
{
    snd_seq_port_info_set_client(info, client);
    snd_seq_port_info_set_port(info, port);
    snd_seq_port_info_set_name(info, (c.name + " port " + std::to_string(port)).c_str());
    snd_seq_port_info_set_capability(info, c.ports.at(port));
}

} // namespace

namespace nuv::test::sequencer {

int open(snd_seq_t **seq)
{
    World &w = world();
    auto client = std::make_shared<Client>();
    // Non-blocking, so that resetting a counter that is already zero returns at once instead of
    // hanging the reader with the tables locked.
    client->fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::lock_guard<std::mutex> lock(w.mutex);
    const int id = w.nextClient++;
    client->name = "Client-" + std::to_string(id);
    w.clients[id] = client;
    w.handles.push_back(std::make_unique<_snd_seq>(_snd_seq {id}));
    *seq = w.handles.back().get();
    return 0;
}

void holdDrains()
{
    std::lock_guard<std::mutex> lock(world().drainMutex);
    world().holdDrains = true;
}

void releaseDrains()
{
    World &w = world();
    std::lock_guard<std::mutex> lock(w.drainMutex);
    w.holdDrains = false;
    // Drains that are waiting look at the flag again only when notified.
    w.drainChanged.notify_all();
}

int drains()
{
    std::lock_guard<std::mutex> lock(world().drainMutex);
    return world().drains;
}

// Take `seen` from drains() before starting what drains. With 0 seen, a drain that began before
// this call has made the count 1, and the wait returns true at once. False means the time ran out.
bool waitForDrain(int seen, int timeoutMs)
{
    World &w = world();
    std::unique_lock<std::mutex> lock(w.drainMutex);
    return w.drainChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&w, seen] { return w.drains > seen; });
}

int waitingSubscriptions()
{
    std::lock_guard<std::mutex> lock(world().drainMutex);
    return world().waitingSubscriptions;
}

bool waitForWaitingSubscription(int seen, int timeoutMs)
{
    World &w = world();
    std::unique_lock<std::mutex> lock(w.drainMutex);
    // Shares its condition variable with the drains, so a drain may wake it too; the condition
    // sends it back to waiting.
    return w.drainChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&w, seen] { return w.waitingSubscriptions > seen; });
}

// Queues an announcement of `type` about the address for every client; the tables'
// lock held. A client of -1 announces each client's own start.
void announceLocked(snd_seq_event_type_t type, int aboutClient, int aboutPort)
{
    for (auto &[id, client] : world().clients) {
        if (client->fd < 0)
            continue;
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        ev.type = type;
        ev.source.client = SND_SEQ_CLIENT_SYSTEM;
        ev.source.port = SND_SEQ_PORT_SYSTEM_ANNOUNCE;
        // With -1 and clients 128 and 129 open, 128 is told of the start of 128, and 129 of 129.
        ev.data.addr.client = static_cast<unsigned char>(aboutClient < 0 ? id : aboutClient);
        ev.data.addr.port = static_cast<unsigned char>(aboutPort);
        queueInput(*client, ev);
    }
}

int deviceSends(const std::string &message)
{
    World &w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    // The event carries a pointer, not the bytes. Entries of a set stay where they are and none is
    // erased, so the pointer holds however late the event is read; an equal message shares the
    // entry.
    const std::string &data = *w.payloads.insert(message).first;
    const Address device {DeviceClient, 0};
    int reached = 0;
    // Goes by subscription, not by client: a client with two subscribed ports gets two events,
    // told apart by the destination port, and counts twice.
    for (const auto &s : w.subscriptions) {
        if (s.first != device)
            continue;
        const auto client = w.clients.find(s.second.first);
        if (client == w.clients.end() || client->second->fd < 0)
            continue;
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_sysex(&ev, unsigned(data.size()), const_cast<char *>(data.data()));
        ev.source.client = static_cast<unsigned char>(device.first);
        ev.source.port = static_cast<unsigned char>(device.second);
        ev.dest.client = static_cast<unsigned char>(s.second.first);
        ev.dest.port = static_cast<unsigned char>(s.second.second);
        queueInput(*client->second, ev);
        ++reached;
    }
    return reached;
}

void announce()
{
    std::lock_guard<std::mutex> lock(world().mutex);
    announceLocked(SND_SEQ_EVENT_CLIENT_START, -1, 0);
}

int removePort(int client, int port)
{
    if (const int err = deletePort(client, port))
        return err;
    // deletePort() takes this same non-recursive lock, so it is taken here only afterwards. The
    // port is out of the table before its exit is queued, so a reader acting on the news does not
    // find the old one.
    std::lock_guard<std::mutex> lock(world().mutex);
    announceLocked(SND_SEQ_EVENT_PORT_EXIT, client, port);
    return 0;
}

void addPort(int client, int port, unsigned int caps)
{
    World &w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    const auto c = w.clients.find(client);
    if (c == w.clients.end())
        return;
    // Replaces the capabilities if the port exists. No subscription is restored: a port back after
    // removePort() starts with none.
    c->second->ports[port] = caps;
    announceLocked(SND_SEQ_EVENT_PORT_START, client, port);
}

} // namespace nuv::test::sequencer

int snd_seq_close(snd_seq_t *seq)
{
    const std::shared_ptr<Client> client = clientOf(seq);
    if (!client)
        return -EBADFD;
    std::vector<int> ports;
    {
        // Held over all the drains, so closing the last subscriber of the device lasts as long as
        // its drain, and other requests of this client wait.
        std::lock_guard<std::mutex> lock(client->lock);
        for (const auto &port : client->ports)
            ports.push_back(port.first);
        // Runs over a copy, because deletePort() erases from the map of ports.
        for (int port : ports)
            deletePort(seq->client, port);
    }
    World &w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    // Erased and closed under one hold of the tables' lock, so no event is written to a descriptor
    // that is closed and perhaps reused.
    w.clients.erase(seq->client);
    ::close(client->fd);
    return 0;
}

int snd_seq_client_id(snd_seq_t *seq)
{
    return seq->client;
}

int snd_seq_set_client_name(snd_seq_t *seq, const char *name)
{
    return request(seq, [name](Client &c) {
        // Other clients' queries read the name under the tables' lock, so the client's own lock
        // would not be enough.
        std::lock_guard<std::mutex> lock(world().mutex);
        c.name = name;
        return 0;
    });
}

int snd_seq_set_client_pool_input(snd_seq_t *seq, size_t)
{
    // Changes nothing, but as a request it still waits for a drain in another call of this client.
    return request(seq, [](Client &) { return 0; });
}

int snd_seq_set_input_buffer_size(snd_seq_t *, size_t)
{
    return 0; // alsa-lib's own buffer: no request
}

int snd_seq_create_simple_port(snd_seq_t *seq, const char *, unsigned int caps, unsigned int)
{
    return request(seq, [caps](Client &c) {
        std::lock_guard<std::mutex> lock(world().mutex);
        int port = 0;
        // Finds the lowest free number: with ports 0, 1 and 3 it gives 2. A deleted port's number
        // is thus used again.
        while (c.ports.count(port))
            ++port;
        c.ports[port] = caps;
        return port;
    });
}

int snd_seq_delete_simple_port(snd_seq_t *seq, int port)
{
    // Announces nothing, unlike removePort().
    return request(seq, [seq, port](Client &) { return deletePort(seq->client, port); });
}

int snd_seq_connect_from(snd_seq_t *seq, int myPort, int srcClient, int srcPort)
{
    return request(seq, [=](Client &) {
        // The destination is the client's own port, so this does not wait for a drain of the
        // device, which holds the device port's lock.
        return subscribe(seq->client, {srcClient, srcPort}, {seq->client, myPort});
    });
}

int snd_seq_connect_to(snd_seq_t *seq, int myPort, int destClient, int destPort)
{
    return request(seq, [=](Client &) {
        // The destination is the other port: if that is the device and it is draining, the wait
        // happens here, with this client's lock held.
        return subscribe(seq->client, {seq->client, myPort}, {destClient, destPort});
    });
}

int snd_seq_disconnect_from(snd_seq_t *seq, int myPort, int srcClient, int srcPort)
{
    return request(seq, [=](Client &) {
        return unsubscribe(seq->client, {srcClient, srcPort}, {seq->client, myPort});
    });
}

int snd_seq_disconnect_to(snd_seq_t *seq, int myPort, int destClient, int destPort)
{
    return request(seq, [=](Client &) {
        // Drains the device when this was its last subscription, and returns when the drain ends.
        return unsubscribe(seq->client, {seq->client, myPort}, {destClient, destPort});
    });
}

int snd_seq_subscribe_port(snd_seq_t *seq, snd_seq_port_subscribe_t *sub)
{
    const snd_seq_addr_t *sender = snd_seq_port_subscribe_get_sender(sub);
    const snd_seq_addr_t *dest = snd_seq_port_subscribe_get_dest(sub);
    return request(seq, [=](Client &) {
        // Neither end has to belong to the issuer, so this is where the rules for a third client
        // in permitted() can apply.
        return subscribe(seq->client, {sender->client, sender->port}, {dest->client, dest->port});
    });
}

int snd_seq_unsubscribe_port(snd_seq_t *seq, snd_seq_port_subscribe_t *sub)
{
    const snd_seq_addr_t *sender = snd_seq_port_subscribe_get_sender(sub);
    const snd_seq_addr_t *dest = snd_seq_port_subscribe_get_dest(sub);
    return request(seq, [=](Client &) {
        return unsubscribe(seq->client, {sender->client, sender->port},
                           {dest->client, dest->port});
    });
}

int snd_seq_query_next_client(snd_seq_t *seq, snd_seq_client_info_t *info)
{
    return request(seq, [info](Client &) {
        World &w = world();
        std::lock_guard<std::mutex> lock(w.mutex);
        // The first number above the one given: with clients 24 and 128, starting from -1 gives
        // 24, then 128, then -ENOENT.
        const auto next = w.clients.upper_bound(snd_seq_client_info_get_client(info));
        if (next == w.clients.end())
            return -ENOENT;
        snd_seq_client_info_set_client(info, next->first);
        snd_seq_client_info_set_name(info, next->second->name.c_str());
        return 0;
    });
}

int snd_seq_query_next_port(snd_seq_t *seq, snd_seq_port_info_t *info)
{
    return request(seq, [info](Client &) {
        World &w = world();
        std::lock_guard<std::mutex> lock(w.mutex);
        const int client = snd_seq_port_info_get_client(info);
        const auto c = w.clients.find(client);
        if (c == w.clients.end())
            return -ENOENT;
        // The port is a byte: -1 to start from wraps to 0, as in the kernel.
        const auto next = c->second->ports.lower_bound((snd_seq_port_info_get_port(info) + 1) & 0xFF);
        // The search takes the first port at or above the wanted number, so gaps are skipped: with
        // ports 0 and 7, asking after 0 looks from 1 and finds 7.
        if (next == c->second->ports.end())
            return -ENOENT;
        fillPortInfo(info, client, next->first, *c->second);
        return 0;
    });
}

int snd_seq_get_any_port_info(snd_seq_t *seq, int client, int port, snd_seq_port_info_t *info)
{
    return request(seq, [=](Client &) {
        World &w = world();
        std::lock_guard<std::mutex> lock(w.mutex);
        const auto c = w.clients.find(client);
        if (c == w.clients.end() || !c->second->ports.count(port))
            return -ENOENT;
        fillPortInfo(info, client, port, *c->second);
        return 0;
    });
}

int snd_seq_poll_descriptors_count(snd_seq_t *, short)
{
    return 1;
}

int snd_seq_poll_descriptors(snd_seq_t *seq, struct pollfd *pfds, unsigned int space, short events)
{
    const std::shared_ptr<Client> client = clientOf(seq);
    // Returns the number of entries filled, so a closed handle or an array without room gives 0
    // and not an error code.
    if (!client || space < 1)
        return 0;
    pfds[0] = {client->fd, events, 0};
    return 1;
}

// Reading takes no client lock in the kernel.
int snd_seq_event_input(snd_seq_t *seq, snd_seq_event_t **ev)
{
    const std::shared_ptr<Client> client = clientOf(seq);
    if (!client)
        return -EBADFD;
    std::lock_guard<std::mutex> lock(world().mutex);
    if (client->input.empty()) {
        eventfd_t count;
        // Events dropped by snd_seq_drop_input() leave the counter set. Without this reset the
        // descriptor would stay readable and a polling reader would spin.
        eventfd_read(client->fd, &count);
        return -EAGAIN;
    }
    // Copied out before the pop, so that the pointer given to the caller does not refer to a
    // removed element.
    client->taken = client->input.front();
    client->input.pop_front();
    // Reset only once the queue is empty. Two queued events make the counter 2: the first read
    // leaves it and returns 1, so poll() still reports input; the second sets it to 0 and returns
    // 0.
    if (client->input.empty()) {
        eventfd_t count;
        eventfd_read(client->fd, &count);
    }
    *ev = &client->taken;
    return int(client->input.size());
}

int snd_seq_drop_input(snd_seq_t *seq)
{
    const std::shared_ptr<Client> client = clientOf(seq);
    if (!client)
        return -EBADFD;
    std::lock_guard<std::mutex> lock(world().mutex);
    // The descriptor stays readable; the next read finds the queue empty, resets it and returns
    // -EAGAIN.
    client->input.clear();
    return 0;
}

int snd_seq_event_output_direct(snd_seq_t *seq, snd_seq_event_t *ev)
{
    return request(seq, [ev](Client &) {
        // The device takes messages only while its output is open: while subscribed.
        World &w = world();
        std::lock_guard<std::mutex> lock(w.mutex);
        const Address dest {ev->dest.client, ev->dest.port};
        // A subscription from any sender will do, not just the caller's. The message itself is not
        // kept, and success returns the size of the event structure, not of its data.
        for (const auto &s : w.subscriptions)
            if (s.second == dest)
                return int(sizeof *ev);
        return -ENODEV;
    });
}
