#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace nuv::lodge::etc {

// Whom an asynchronous request is made for: the tone being edited, the keyboard
// connection, a wave area. A request takes a ticket of the owner's present life and gets
// its answer only through the ticket's deliver(). The owner's end (a New, an Open, a
// disconnection) cancels what its life asked and drops, with no word, every answer still
// to come for it: what comes late never lands on whatever the asker shows by then, and no
// handler checks for itself whom an answer was for.
// GUI thread, but for Ticket::alive() and Ticket::post(), which a worker may call.
class Owner
{
public:
    class Ticket
    {
    public:
        // Of no life: never alive.
        Ticket() = default;

        bool alive() const { return m_state && !m_state->ended.load(); }
        // The context of Qt's own deliveries (a connection, a queued call, a read's
        // answer): deleted at the life's end, so Qt drops whatever is still queued for
        // it. Null once the life has ended.
        QObject *context() const { return m_life.data(); }
        // Runs once, at the life's end, unless the request's answer was delivered before;
        // at once when the life has ended already. A request may take several.
        void cancelOnEnd(std::function<void()> cancel) const;
        // `apply` as the request's answer: it runs with what came while the life lasts,
        // and the request is over (its cancel forgotten); after the end it never runs.
        template<typename Apply>
        auto deliver(Apply apply) const
        {
            return [ticket = *this, apply = std::move(apply)](auto &&...answer) mutable {
                if (!ticket.alive())
                    return;
                ticket.answered();
                apply(std::forward<decltype(answer)>(answer)...);
            };
        }
        // The one way back to the owner's thread: every answer a worker brings comes
        // through it. `apply` runs later, from the owner's event loop, as the request's
        // answer (as deliver() gives it), and is dropped without running once the life
        // has ended (the owner gone, or the question replaced), before it is posted or
        // after: no handler checks again on arrival whom it was for or whether its asker
        // is still there. Any thread; true when it was queued.
        template<typename Apply>
        bool post(Apply apply) const
        {
            return send(deliver(std::move(apply)));
        }

    private:
        friend class Owner;
        struct State
        {
            std::atomic_bool ended {false};
            // The life's context while it lasts, for the workers' posts.
            std::mutex mutex;
            QObject *context = nullptr;
        };
        void answered() const;
        bool send(std::function<void()> call) const;

        std::shared_ptr<State> m_state;
        QPointer<QObject> m_life;
        quint64 m_request = 0;
    };

    Owner();
    // Ends the present life.
    ~Owner();
    Owner(const Owner &) = delete;
    Owner &operator=(const Owner &) = delete;

    // A new request's ticket, of the present life.
    Ticket ticket();
    // Ends the present life and begins the next one.
    void end();
    // Lives ended so far.
    quint64 ended() const { return m_ends; }

private:
    class Life;
    Life *m_life = nullptr;
    quint64 m_ends = 0;
};

} // namespace nuv::lodge::etc
