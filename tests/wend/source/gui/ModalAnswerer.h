#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

// Answers every message box that opens while it lives, and records what each showed.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    explicit ModalAnswerer(QMessageBox::StandardButton answer)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start(20);
    }

    QStringList texts;
    QStringList titles;
    QList<QThread *> threads;
    // Keeps each box open for this many polls before answering.
    int holdPolls = 0;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_answered.data())
            return;
        if (m_held++ < holdPolls)
            return;
        m_held = 0;
        m_answered = box;
        texts << box->text();
        titles << box->windowTitle();
        threads << box->thread();
        if (QAbstractButton *button = box->button(m_answer))
            button->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
    // Boxes on the stack come back at the same address: compare a guarded pointer.
    QPointer<QMessageBox> m_answered;
    int m_held = 0;
};
