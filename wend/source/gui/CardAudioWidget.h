#pragma once

#include "CommandResults.h"

#include <QDir>
#include <QList>
#include <QWidget>

class QLabel;
class Ui_CardAudioWidget;

namespace nuv::lodge::comm {
class KeyboardCommunicator;
}

namespace nuv::lodge::gui {

// The audio page: the computer's WAV files beside the play-only audio of the chosen
// memory card, its memory bar, a reload button and a trash. The page only wires
// its parts and remembers the chosen card in the settings.
class CardAudioWidget : public QWidget
{
    Q_OBJECT

public:
    // When the stored card's lists are first read: at once, or when the page first shows
    // or is reloaded (a page built behind others costs nothing at start-up).
    enum class FirstLoad { AtOnce, WhenShown };
    explicit CardAudioWidget(QWidget *parent = nullptr, FirstLoad load = FirstLoad::AtOnce);
    ~CardAudioWidget() override;

    // Without one, drops on either list start nothing.
    void setKeyboardCommunicator(comm::KeyboardCommunicator *communicator);
    // The computer list, then the card list: the sources of the command signals.
    QList<QWidget *> commandWidgets() const;

    void setAudioModeArrowMarkPos(QLabel *mark, QWidget *column, QWidget *row);

    Ui_CardAudioWidget *form() const { return ui; }

Q_SIGNALS:
    void notifyError(nuv::lodge::comm::CommandErrorCode::T code, QString detail);

public Q_SLOTS:
    void setAudioModeArrowMarkPos() { }
    void reload();

protected:
    void resizeEvent(QResizeEvent *) override { }
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void cardLoadSucceed() { }
    void cardLoadFailed() { }
    void sdCardDirectoryChanged(QDir dir);

private:
    void loadStoredCard();

    Ui_CardAudioWidget *ui;
    bool m_loadPending = false;
};

} // namespace nuv::lodge::gui
