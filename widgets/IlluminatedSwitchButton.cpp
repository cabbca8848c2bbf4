/*
 * Keeps an on/off state and shows it through palettes or a style sheet. A press toggles at once,
 * without waiting for the release, and state changes go through setOnOff, which stores the state,
 * updates the look and then emits. The button starts in style sheet mode, where the colour setters
 * store nothing, so colours have to be set after that mode is switched off.
 */
#include "IlluminatedSwitchButton.h"

#include <QStyle>
#include <QStyleFactory>

namespace nuv {

const char *const IlluminatedSwitchButton::styleSheetText
        = "QToolButton {     border: 1px solid gray;     border-radius: 1px;     "
          "background-color: #C8D5FF;     color: black;}QToolButton::hover {     border: 1px "
          "solid gray;     border-radius: 1px;     background-color: #D8E5FF;     color: black;  "
          "   font: bold;}";

IlluminatedSwitchButton::IlluminatedSwitchButton(QWidget *parent)
    : QToolButton(parent)
{
    setPalette(QPalette());
    // The widget does not own a style it is given; parenting it ties its life to ours.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("fusion"))) {
        style->setParent(this);
        setStyle(style);
    }
    m_offPalette = palette();
    setOnColor(QColor(0, 255, 255));
    // In a constructor this runs the version below, not a subclass's override.
    setOnOff(false);
    connect(this, SIGNAL(pressed()), this, SLOT(toggle()));
}

void IlluminatedSwitchButton::setOnOff(bool on)
{
    const bool previous = m_on;
    m_on = on;
    // Inverse swaps the looks: on with inverse set is unlit, off with inverse set is lit.
    const bool lit = on != m_inverse;
    if (!m_styleSheetMode)
        setPalette(lit ? m_onPalette : m_offPalette);
    else if (!lit)
        setStyleSheet(QString::fromLatin1(styleSheetText));
    // Sent even if the state is unchanged, as when a colour setter reapplies it, so previous may
    // equal the new state.
    Q_EMIT stateChanged(on);
    Q_EMIT stateChanged(this, previous);
}

void IlluminatedSwitchButton::setOnColor(const QColor &color)
{
    if (!m_styleSheetMode)
        m_onPalette = QPalette(color);
    if (m_on)
        setOnOff(true);
}

void IlluminatedSwitchButton::setOffColor(const QColor &color)
{
    if (!m_styleSheetMode)
        m_offPalette = QPalette(color);
    if (!m_on)
        setOnOff(false);
}

void IlluminatedSwitchButton::setStyleSheetMode(bool on)
{
    m_styleSheetMode = on;
    // A sheet left in place would override the palettes, which the next setOnOff applies.
    if (!on)
        setStyleSheet(QString());
}

void IlluminatedSwitchButton::toggle()
{
    // Goes through the virtual setOnOff, so a subclass's override sees presses too.
    setOnOff(!m_on);
}

void IlluminatedSwitchButton::focusInEvent(QFocusEvent *event)
{
    QToolButton::focusInEvent(event);
}

void IlluminatedSwitchButton::focusOutEvent(QFocusEvent *event)
{
    QToolButton::focusOutEvent(event);
}

void IlluminatedSwitchButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
}

} // namespace nuv
