#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// A question of the page runs an event loop of its own, and whatever ended meanwhile (a
// conversion, a keyboard's answer) would be applied in it, under the code that asked and
// still holds the areas and lists it took before. While a hold lives, results wait here;
// they are applied in the order they came once the last hold has ended and its asker has
// returned to the event loop.
class QuestionGate : public QObject
{
public:
    class Hold
    {
    public:
        explicit Hold(QuestionGate &gate);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<QuestionGate> m_gate;
    };

    explicit QuestionGate(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // Around every question, file dialog and menu the page runs.
    [[nodiscard]] Hold hold() { return Hold(*this); }
    bool isHeld() const { return m_holds > 0; }
    int waitingCount() const { return int(m_waiting.size()); }
    // Applied now when nothing is asked and nothing waits, else in turn later; never once
    // `context` is gone.
    void post(QObject *context, std::function<void()> apply);
    // At the top of a handler reached from outside: true when it must wait, `again` (the
    // handler called anew) queued in its turn.
    bool deferred(QObject *context, std::function<void()> again);

private:
    void release();
    void applyWaiting();

    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> apply;
    };
    QList<Waiting> m_waiting;
    int m_holds = 0;
    bool m_applying = false;
};
