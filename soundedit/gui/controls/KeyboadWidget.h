#pragma once

#include "EditorWidgetBase.h"

#include <QRect>

class Ui_KeyboadWidget;

namespace nuv::velk::gui {

// A keyboard of fixed-size keys: key numbers to pixels and back, one highlighted key,
// presses turned into key clicks. Only subclasses are made; they give the category.
class KeyboadWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    enum KeyType { Piano88 = 1, MidiNote128 = 2 };

    KeyboadWidget(QWidget *parent, int whiteKeyWidth, int whiteKeyHeight, int blackKeyWidth,
                  int blackKeyHeight, KeyType keyType);
    ~KeyboadWidget() override;

    void initialize() override;

    // Left edge of the key; *black tells whether it is a black key.
    int getXfromKeyNumber(int key, bool *black) const;
    // The key under a horizontal position; -1 for an invalid layout.
    int getKeyNumberfromX(int x) const;

    int whiteKeyCount() const { return m_whiteKeyCount; }
    bool isInitialized() const { return m_initialized; }
    int selectedKeyNum() const { return m_selectedKeyNum; }
    KeyType keyType() const { return m_keyType; }
    // The key's rectangle in the widget's layout.
    QRect keyRect(int key) const;
    // Position in the octave, white ordinal within it and colour, by layout.
    static bool isBlackKey(KeyType type, int key);
    static int whiteOrdinal(KeyType type, int key);

public Q_SLOTS:
    virtual void clickKey(int key);
    virtual void setSelectedKeyNum(int key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    QWidget *m_parent;
    int m_whiteKeyWidth;
    int m_whiteKeyHeight;
    int m_blackKeyWidth;
    int m_blackKeyHeight;
    KeyType m_keyType;
    // Set by initialize: nothing is painted and no key highlighted before it.
    int m_whiteKeyCount = 0;
    bool m_initialized = false;
    int m_selectedKeyNum = 0;

private:
    Ui_KeyboadWidget *ui;
};

} // namespace nuv::velk::gui
