#pragma once

#include <QPalette>
#include <QToolButton>

namespace nuv {

// An on/off tool button shown lit or unlit, by two palettes or by the shared style sheet.
class IlluminatedSwitchButton : public QToolButton
{
    Q_OBJECT
public:
    explicit IlluminatedSwitchButton(QWidget *parent = nullptr);

    static const char *const styleSheetText;

    virtual void setOnOff(bool on);
    bool isOn() const { return m_on; }
    bool isOff() const { return !m_on; }
    void setOnColor(const QColor &color);
    void setOffColor(const QColor &color);
    void setStyleSheetMode(bool on);
    bool isStyleSheetMode() const { return m_styleSheetMode; }
    void setInverse(bool inverse) { m_inverse = inverse; }
    bool isInverse() const { return m_inverse; }
    QPalette onPalette() const { return m_onPalette; }
    QPalette offPalette() const { return m_offPalette; }

public Q_SLOTS:
    void toggle();

Q_SIGNALS:
    void stateChanged(bool on);
    // The second argument is the state before the change.
    void stateChanged(QWidget *button, bool previous);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    bool m_on = false;

private:
    bool m_inverse = false;
    QPalette m_offPalette;
    QPalette m_onPalette;
    bool m_styleSheetMode = true;
};

} // namespace nuv
