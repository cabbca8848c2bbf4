#pragma once

#include "FolderListingDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

// Answers every modal message box, text-input dialog and file dialog that opens while it
// lives, and records what each showed. Input and file dialogs take the next of their
// answers; with none left they are cancelled.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(20);
    }

    QStringList texts;
    QStringList titles;
    // The icon each message box showed.
    QList<QPixmap> icons;
    QList<QThread *> threads;
    // Keeps each box open for this many polls before answering.
    int holdPolls = 0;
    QStringList inputAnswers;
    QStringList fileAnswers;
    // Labels of the input dialogs and name filters of the file dialogs, in order.
    QStringList inputLabels;
    QStringList fileFilters;
    // Only message boxes that ask (with a Yes button) are answered: the others stay.
    bool questionsOnly = false;
    // Answers any other modal dialog; true when it did.
    std::function<bool(QWidget *)> otherDialogs;

    // The page's questions and dialogs are shown, not waited in: the one a gesture has just
    // opened is answered now, as the user's click would, and its continuation has run when
    // this returns. False when none is open.
    bool answerShown()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered.data())
            return false;
        const int held = std::exchange(m_held, holdPolls);
        poll();
        if (m_answered.data() != modal) {
            m_held = held;
            return false;
        }
        return true;
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered.data())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal);
            box && questionsOnly && !box->button(QMessageBox::Yes))
            return;
        if (!qobject_cast<QMessageBox *>(modal) && !qobject_cast<QInputDialog *>(modal)
            && !qobject_cast<nuv::lodge::gui::FolderListingDialog *>(modal)) {
            if (otherDialogs && otherDialogs(modal))
                m_answered = modal;
            return;
        }
        if (m_held++ < holdPolls)
            return;
        m_held = 0;
        m_answered = modal;
        titles << modal->windowTitle();
        threads << modal->thread();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            texts << box->text();
            icons << box->iconPixmap();
            if (QAbstractButton *button = box->button(m_answer))
                button->click();
            else
                box->reject();
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            texts << QString();
            inputLabels << input->labelText();
            if (inputAnswers.isEmpty()) {
                input->reject();
            } else {
                input->setTextValue(inputAnswers.takeFirst());
                input->accept();
            }
        } else if (auto *files = qobject_cast<nuv::lodge::gui::FolderListingDialog *>(modal)) {
            texts << files->folder();
            fileFilters << files->nameFilters().join(";;");
            if (fileAnswers.isEmpty()) {
                files->reject();
            } else {
                choose(files, fileAnswers.takeFirst());
            }
        }
    }

public:
    // The file dialog answered with `answer`, as the user types it and accepts.
    static void choose(nuv::lodge::gui::FolderListingDialog *files, const QString &answer)
    {
        files->nameEdit()->setText(answer);
        files->accept();
    }

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
    // Boxes on the stack come back at the same address: compare a guarded pointer.
    QPointer<QWidget> m_answered;
    int m_held = 0;
};
