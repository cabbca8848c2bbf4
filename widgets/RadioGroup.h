/*
 * Offers a list of choices addressed by position or by text, with -1 for no selection or no match.
 * Positions follow m_buttons, which has the same order as the layout.
 */
#pragma once

#include <QGroupBox>
#include <QList>

class QRadioButton;

namespace nuv {

// A framed stack of radio buttons built from texts; each change of the checked button is
// announced exactly once.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    void append(const QString &text);
    void append(const QStringList &texts);
    void remove(int index);
    // Removes the first button with this text; an unknown text changes nothing.
    void remove(const QString &text);
    void remove(const QStringList &texts);
    void clear();

    int count() const { return m_buttons.count(); }
    bool invalid(int index) const { return index < 0 || index >= m_buttons.count(); }
    QString text(int index) const;
    int currentIndex() const;
    QString currentIndexText() const;
    int indexOf(const QString &text) const;
    void setCurrentIndex(int index);
    void setCurrentIndexByText(const QString &text);

public Q_SLOTS:
    void onSelect();

Q_SIGNALS:
    void currentChanged(int index);
    void currentChanged(const QString &text);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void uncheckAll();

    // The group is their Qt parent and deletes those still present when it goes.
    QList<QRadioButton *> m_buttons;
    // The button last announced. It may already be deleted when onSelect runs after a removal, so
    // it is only compared, never dereferenced.
    QRadioButton *m_lastCurrent = nullptr;
};

} // namespace nuv
