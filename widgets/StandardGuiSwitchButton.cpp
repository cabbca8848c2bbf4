/*
 * Turns three tool buttons into one two-sided switch. A click, by hand or through setState, emits
 * side1Pushed or side2Pushed, and these signals drive setStateByButton, which reads the buttons
 * back into m_state and emits stateChanged. The orientation picks which of the two side-2 buttons
 * is shown and clicked.
 */
#include "StandardGuiSwitchButton.h"
#include "ui_StandardGuiSwitchButton.h"

namespace nuv {

StandardGuiSwitchButton::StandardGuiSwitchButton(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::StandardGuiSwitchButton)
{
    m_ui->setupUi(this);
    connect(m_ui->upper, SIGNAL(clicked()), this, SIGNAL(side1Pushed()));
    connect(m_ui->under, SIGNAL(clicked()), this, SIGNAL(side2Pushed()));
    connect(m_ui->right, SIGNAL(clicked()), this, SIGNAL(side2Pushed()));
    // Connected before a caller can connect its own slots, so with direct connections state() is
    // already new when a caller's slot for a pushed signal runs.
    connect(this, SIGNAL(side1Pushed()), this, SLOT(setStateByButton()));
    connect(this, SIGNAL(side2Pushed()), this, SLOT(setStateByButton()));
    placeButtons(false);
    setOrientation(m_orientation);
    m_ui->upper->click();
}

StandardGuiSwitchButton::~StandardGuiSwitchButton()
{
    delete m_ui;
}

void StandardGuiSwitchButton::placeButtons(bool reverse)
{
    QGridLayout *grid = m_ui->gridLayout;
    for (QWidget *button :
         {static_cast<QWidget *>(m_ui->upper), static_cast<QWidget *>(m_ui->under),
          static_cast<QWidget *>(m_ui->right)})
        grid->removeWidget(button);
    // The "right" button shares the row of "upper" in both orders, while "under" takes the other
    // row of column 0.
    grid->addWidget(m_ui->upper, reverse ? 1 : 0, 0);
    grid->addWidget(m_ui->under, reverse ? 0 : 1, 0);
    grid->addWidget(m_ui->right, reverse ? 1 : 0, 1);
}

void StandardGuiSwitchButton::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    if (orientation == Qt::Vertical) {
        // Side 2 is carried over to the button now shown. setChecked emits no clicked signal, so
        // this leaves m_state alone and sends no stateChanged.
        const bool side2 = m_ui->right->isChecked();
        m_ui->under->show();
        m_ui->right->hide();
        if (side2)
            m_ui->under->setChecked(true);
    } else if (orientation == Qt::Horizontal) {
        const bool side2 = m_ui->under->isChecked();
        m_ui->right->show();
        m_ui->under->hide();
        if (side2)
            m_ui->right->setChecked(true);
    }
}

void StandardGuiSwitchButton::setReverse(bool reverse)
{
    placeButtons(reverse);
    setOrientation(m_orientation);
}

void StandardGuiSwitchButton::setState(SwitchButton::State state)
{
    // Goes through click() so that the whole signal chain runs, even when that side is already
    // set.
    if (state == SwitchButton::Side1) {
        m_ui->upper->click();
    } else if (state == SwitchButton::Side2) {
        if (m_orientation == Qt::Vertical)
            m_ui->under->click();
        else if (m_orientation == Qt::Horizontal)
            m_ui->right->click();
    }
}

void StandardGuiSwitchButton::setStateByButton()
{
    m_state = m_ui->upper->isChecked() ? SwitchButton::Side1 : SwitchButton::Side2;
    Q_EMIT stateChanged(m_state);
}

void StandardGuiSwitchButton::setDisplayText(const QString &side1, const QString &side2)
{
    m_ui->upper->setText(side1);
    m_ui->under->setText(side2);
    m_ui->right->setText(side2);
}

} // namespace nuv
