#include "Owner.h"

#include <QList>
#include <QMetaObject>

namespace nuv::lodge::etc {

class Owner::Life : public QObject
{
public:
    Life()
        : state(std::make_shared<Ticket::State>())
    {
        state->context = this;
    }

    void end()
    {
        state->ended.store(true);
        {
            // A worker's post is queued before this or not at all: what is queued goes
            // with the context.
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->context = nullptr;
        }
        // A cancel may end more requests, even ask anew: each runs once, from a copy.
        const QList<std::function<void()>> pending = cancels.values();
        cancels.clear();
        for (const std::function<void()> &cancel : pending)
            cancel();
    }

    const std::shared_ptr<Ticket::State> state;
    QHash<quint64, std::function<void()>> cancels;
    quint64 lastRequest = 0;
};

void Owner::Ticket::cancelOnEnd(std::function<void()> cancel) const
{
    if (!cancel)
        return;
    auto *life = static_cast<Life *>(m_life.data());
    if (!life || !alive()) {
        cancel();
        return;
    }
    // Each part of a request its own cancel (its reads, its asker's wait), in order.
    std::function<void()> &all = life->cancels[m_request];
    if (!all) {
        all = std::move(cancel);
        return;
    }
    all = [first = std::move(all), then = std::move(cancel)] {
        first();
        then();
    };
}

void Owner::Ticket::answered() const
{
    if (auto *life = static_cast<Life *>(m_life.data()))
        life->cancels.remove(m_request);
}

bool Owner::Ticket::send(std::function<void()> call) const
{
    if (!m_state)
        return false;
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->context)
        return false;
    QMetaObject::invokeMethod(m_state->context, std::move(call), Qt::QueuedConnection);
    return true;
}

Owner::Owner()
    : m_life(new Life)
{ }

Owner::~Owner()
{
    m_life->end();
    delete m_life;
}

Owner::Ticket Owner::ticket()
{
    Ticket ticket;
    ticket.m_state = m_life->state;
    ticket.m_life = m_life;
    ticket.m_request = ++m_life->lastRequest;
    return ticket;
}

void Owner::end()
{
    // The next life first: a cancel that asks again asks for it.
    Life *ending = m_life;
    m_life = new Life;
    ++m_ends;
    ending->end();
    // Qt drops what is queued for the ended life's context with it.
    delete ending;
}

} // namespace nuv::lodge::etc
