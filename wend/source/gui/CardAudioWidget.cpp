/*
 * Pairs the computer's WAV list with the card's play-only list, a card selector, a reload button
 * and a bar of card memory use. Almost all of the work is wiring: the selector's signals make the
 * lists read, and a list that needs a refresh clicks the reload button, which has the selector
 * announce its card again. The first read runs once, at construction, first show or first reload.
 */
#include "CardAudioWidget.h"

#include "../etc/Settings.h"
#include "CardAudioTreeView.h"
#include "Styles.h"
#include "ui_CardAudioWidget.h"

namespace nuv::lodge::gui {

CardAudioWidget::CardAudioWidget(QWidget *parent, FirstLoad load)
    : QWidget(parent)
    , ui(new Ui_CardAudioWidget)
{
    ui->setupUi(this);
    SdDirSelectToolButton *selector = ui->sdDirSelectButton;
    WaveFileTreeView *computer = ui->pcWaveFileTreeView;
    CardAudioPlayOnlyTreeView *card = ui->cardAudioPlayOnlyTreeView;
    QToolButton *reloadButton = ui->audioReloadButton;
    QProgressBar *bar = ui->sdProgressBar;

    // The card list is read once the selector has looked at the card again: one listing
    // per reload, of the card that is there by then.
    connect(selector, SIGNAL(chosen(QDir)), computer, SLOT(reload()));
    connect(selector, SIGNAL(selected(QDir)), card, SLOT(reload(QDir)));
    connect(selector, SIGNAL(chosen(QDir)), this, SLOT(sdCardDirectoryChanged(QDir)));
    connect(reloadButton, SIGNAL(clicked()), computer, SLOT(reload()));
    connect(card, SIGNAL(cardLoadFailed()), bar, SLOT(hide()));
    connect(card, SIGNAL(cardLoadSucceeded()), bar, SLOT(show()));
    connect(reloadButton, SIGNAL(clicked()), selector, SLOT(selectLastSelectedItem()));
    connect(selector, SIGNAL(selected(QString)), selector, SLOT(setButtonText(QString)));
    connect(computer, SIGNAL(notifyError(nuv::lodge::comm::CommandErrorCode::T, QString)), this,
            SIGNAL(notifyError(nuv::lodge::comm::CommandErrorCode::T, QString)));
    // Taking the button's path refreshes both lists: the computer's directly, the card's through
    // the selector.
    connect(card, SIGNAL(allReloadRequired()), reloadButton, SLOT(click()));
    connect(computer, SIGNAL(allReloadRequired()), reloadButton, SLOT(click()));
    connect(card, SIGNAL(requireAudioSizeReset()), bar, SLOT(reset()));
    // Queued, so both numbers reach the bar after the direct reset. The card list emits the total
    // before the current size and that order is kept: with 800 MB of audio and 3000 MB free, the
    // maximum becomes 3800 before the value 800 is set, which a smaller maximum would refuse.
    connect(card, SIGNAL(notifyAudioSizeCurrent(int)), bar, SLOT(setValue(int)), Qt::QueuedConnection);
    connect(card, SIGNAL(notifyAudioSizeTotal(int)), bar, SLOT(setMaximum(int)), Qt::QueuedConnection);

    setFusionStyle(bar);
    m_loadPending = true;
    if (load == FirstLoad::AtOnce)
        loadStoredCard();
}

void CardAudioWidget::loadStoredCard()
{
    if (!m_loadPending)
        return;
    // Cleared first, so later shows and reloads don't select the stored card again over the user's
    // choice.
    m_loadPending = false;
    ui->pcWaveFileTreeView->reload();
    // Only a card the user takes from the menu is stored: the stored one is not again.
    ui->sdDirSelectButton->selectSpecifiedPathItem(etc::Settings::get()->m_sdCardDirectory);
}

void CardAudioWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadStoredCard();
}

CardAudioWidget::~CardAudioWidget()
{
    // Frees only the struct of pointers; the widgets are children of this one and go with it.
    delete ui;
}

void CardAudioWidget::setKeyboardCommunicator(comm::KeyboardCommunicator *communicator)
{
    // Both lists keep the bare pointer, so it must stay valid or be set to null here.
    ui->pcWaveFileTreeView->communicator = communicator;
    ui->cardAudioPlayOnlyTreeView->communicator = communicator;
}

QList<QWidget *> CardAudioWidget::commandWidgets() const
{
    return {ui->pcWaveFileTreeView, ui->cardAudioPlayOnlyTreeView};
}

void CardAudioWidget::reload()
{
    // On a page never shown, this uses up the pending first load.
    loadStoredCard();
    ui->audioReloadButton->click();
}

void CardAudioWidget::sdCardDirectoryChanged(QDir dir)
{
    // No card chosen (the card was pulled): keep the card the user chose last rather
    // than storing the current directory.
    if (CardAudioTreeView::isNoCard(dir))
        return;
    etc::Settings *settings = etc::Settings::get();
    settings->m_sdCardDirectory = dir.absolutePath();
    settings->save();
}

// Centres the mark across `column` and level with `row`; both must lie inside this widget, and
// `mark` directly in `column`, whose coordinates the move uses. A 16 pixel pixmap in a 40 pixel
// column gets x = 12, a wider one than the column 0.
void CardAudioWidget::setAudioModeArrowMarkPos(QLabel *mark, QWidget *column, QWidget *row)
{
    if (!mark || !column || !row)
        return;
    const QPixmap pixmap = mark->pixmap(Qt::ReturnByValue);
    const int width = pixmap.width();
    const int height = pixmap.height();
    const int x = std::max(0, (column->width() - width) / 2);
    const QPoint rowTop = row->mapTo(this, QPoint(0, 0));
    const int y = column->mapFrom(this, QPoint(0, rowTop.y() + (row->height() - height) / 2)).y();
    mark->move(x, y);
}

} // namespace nuv::lodge::gui
