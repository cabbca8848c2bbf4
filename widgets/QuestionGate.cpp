#include "QuestionGate.h"

#include <QTimer>

QuestionGate::Hold::Hold(QuestionGate &gate)
    : m_gate(&gate)
{
    ++gate.m_holds;
}

QuestionGate::Hold::~Hold()
{
    if (m_gate)
        m_gate->release();
}

void QuestionGate::release()
{
    if (--m_holds > 0 || m_waiting.isEmpty())
        return;
    // Not here: the asker is still inside its handler.
    QTimer::singleShot(0, this, [this] { applyWaiting(); });
}

void QuestionGate::post(QObject *context, std::function<void()> apply)
{
    m_waiting.append({context, std::move(apply)});
    if (isHeld() || m_applying)
        return;
    if (m_waiting.size() == 1)
        applyWaiting();
    else
        QTimer::singleShot(0, this, [this] { applyWaiting(); });
}

bool QuestionGate::deferred(QObject *context, std::function<void()> again)
{
    // What is applied in turn runs now: those after it wait for it.
    if (!isHeld() && (m_applying || m_waiting.isEmpty()))
        return false;
    m_waiting.append({context, std::move(again)});
    if (!isHeld())
        QTimer::singleShot(0, this, [this] { applyWaiting(); });
    return true;
}

void QuestionGate::applyWaiting()
{
    if (m_applying)
        return;
    m_applying = true;
    // One applied may itself ask: the rest wait for that question's end.
    while (!isHeld() && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        if (next.context)
            next.apply();
    }
    m_applying = false;
}
