#pragma once

#include "EditorPartsComboBox.h"

class QListView;
class QSortFilterProxyModel;

namespace nuv::velk::gui {

// A combo-box part whose edit field searches its items as the user types: the items that
// contain the typed text drop down as candidates under the field.
class LookupComboBox : public EditorPartsComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr);
    ~LookupComboBox() override;

    void showPopup() override;
    void setWidgetFont(QFont &font);
    bool isCandidateShown() const { return m_candidateShown; }
    QListView *candidateList() const { return m_candidates; }

public Q_SLOTS:
    void changeSearchText(const QString &text);
    void showCandidate();
    void decideCurrentCandidate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListView *m_candidates;
    QSortFilterProxyModel *m_filter;
    bool m_candidateShown = false;
};

// A lookup box of parameter-set names; its "Open Editor" action names the shown set's file.
class PsLookupComboBox : public LookupComboBox
{
    Q_OBJECT
public:
    explicit PsLookupComboBox(QWidget *parent = nullptr);

    void connectSlot(QObject *receiver, const char *slot);
    void disconnectSlot(QObject *receiver, const char *slot);

    // Written by the placing page right after building its form.
    int category = 0;

public Q_SLOTS:
    void onTrigger();

Q_SIGNALS:
    void psFileSpecified(int category, const QString &psFileName);
};

// A two-column list of numbered parameter-set names.
class PsListComboBox : public EditorPartsComboBox
{
    Q_OBJECT
public:
    explicit PsListComboBox(QWidget *parent = nullptr);

    void reload(const QStringList &names);
};

// The earlier form of the lookup box: Qt's own completer over the items.
class ObsoleteLookupComboBox : public EditorPartsComboBox
{
    Q_OBJECT
public:
    explicit ObsoleteLookupComboBox(QWidget *parent = nullptr);
};

} // namespace nuv::velk::gui
