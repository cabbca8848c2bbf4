/*
 * Builds combo boxes whose edit field finds items by typed text. In the lookup box, typing runs
 * through changeSearchText into a filter over the box's own model, and the matches appear in a
 * separate popup list. Keys that reach the list are sent back by eventFilter to keyPressEvent,
 * except those that close it or move in it. However the popup closes, its hide event restores the
 * edit text from the current item and clears the shown flag. The other boxes add an editor action,
 * numbered rows or Qt's completer.
 */
#include "LookupComboBox.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSizeGrip>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

namespace nuv::velk::gui {

LookupComboBox::LookupComboBox(QWidget *parent)
    : EditorPartsComboBox(parent)
    , m_candidates(new QListView(this))
    , m_filter(new QSortFilterProxyModel(m_candidates))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // setEditable installs Qt's own completer, so it is removed after that call; otherwise it
    // would complete the text inline while the filter searches for it.
    setCompleter(nullptr);

    m_filter->setSourceModel(model());
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_candidates->setWindowFlags(Qt::Popup);
    m_candidates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_candidates->setFocusProxy(this);
    m_candidates->setModel(m_filter);
    m_candidates->installEventFilter(this);
    m_candidates->hide();

    connect(this, SIGNAL(editTextChanged(QString)), this, SLOT(changeSearchText(QString)));
    connect(m_candidates, SIGNAL(clicked(QModelIndex)), this, SLOT(decideCurrentCandidate()));
}

LookupComboBox::~LookupComboBox()
{
    // The filter is a child of the list and is deleted with it.
    delete m_candidates;
}

void LookupComboBox::showPopup()
{
    EditorPartsComboBox::showPopup();
    m_candidates->hide();
}

void LookupComboBox::setWidgetFont(QFont &font)
{
    setFont(font);
    // The candidate list is a window of its own and does not inherit the box's font.
    m_candidates->setFont(font);
    if (lineEdit())
        lineEdit()->setFont(font);
}

void LookupComboBox::changeSearchText(const QString &text)
{
    // Text equal to the current item's is no search, for example after an item was chosen, so it
    // opens no list. A list already open is still filtered by it.
    if (text != itemText(currentIndex()))
        showCandidate();
    if (m_candidateShown)
        m_filter->setFilterFixedString(text);
}

// The focus test keeps text set by the program from opening the list while the user is elsewhere.
// The filter is applied before row 0 is made current, so Return can take the first match; with no
// match the index is invalid and the current item stays.
void LookupComboBox::showCandidate()
{
    if (m_candidateShown || !hasFocus())
        return;
    m_filter->setFilterFixedString(currentText());
    m_candidates->setCurrentIndex(m_filter->index(0, 0));
    m_candidates->move(mapToGlobal(QPoint(0, height())));
    m_candidates->resize(width(), 100);
    m_candidateShown = true;
    m_candidates->show();
}

void LookupComboBox::decideCurrentCandidate()
{
    // Mapped to a source row before the index changes, because the new edit text filters the list
    // again and can move its rows.
    const QModelIndex item = m_filter->mapToSource(m_candidates->currentIndex());
    if (item.isValid() && item.row() >= 0)
        setCurrentIndex(item.row());
    m_candidates->hide();
}

void LookupComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_candidateShown) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            decideCurrentCandidate();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            QApplication::sendEvent(m_candidates, event);
            return;
        default:
            break;
        }
    }
    EditorPartsComboBox::keyPressEvent(event);
}

bool LookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_candidates)
        return EditorPartsComboBox::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        // Closes without choosing; the text typed so far is dropped by the hide event.
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            m_candidates->hide();
            return true;
        // Left to the list, which moves its current row. Sent to the box like the other keys, they
        // would come straight back here without end.
        case Qt::Key_Up:
        case Qt::Key_Down:
            return false;
        default: {
            // Typing goes on in the edit field while the list has the focus window.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(),
                           key->isAutoRepeat(), key->count());
            QApplication::sendEvent(this, &copy);
            return true;
        }
        }
    }
    case QEvent::MouseButtonPress:
        // A press outside the popup reaches the list itself, not its viewport.
        m_candidates->hide();
        return true;
    case QEvent::Hide:
        setCurrentIndex(currentIndex());
        m_candidateShown = false;
        return false;
    default:
        return false;
    }
}

PsLookupComboBox::PsLookupComboBox(QWidget *parent)
    : LookupComboBox(parent)
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *open = new QAction(QStringLiteral("Open Editor"), this);
    addAction(open);
    connect(open, SIGNAL(triggered()), this, SLOT(onTrigger()));
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view()->setCornerWidget(new QSizeGrip(view()));
}

// The slot is a SLOT() string. Connecting the same one twice makes it run twice per signal, and a
// single disconnectSlot removes both connections.
void PsLookupComboBox::connectSlot(QObject *receiver, const char *slot)
{
    connect(this, SIGNAL(psFileSpecified(int, QString)), receiver, slot);
}

void PsLookupComboBox::disconnectSlot(QObject *receiver, const char *slot)
{
    disconnect(this, SIGNAL(psFileSpecified(int, QString)), receiver, slot);
}

void PsLookupComboBox::onTrigger()
{
    Q_EMIT psFileSpecified(category, currentText());
}

PsListComboBox::PsListComboBox(QWidget *parent)
    : EditorPartsComboBox(parent)
{
    auto *list = new QTreeView;
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    setView(list);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The edit field and currentText use the name column, not the number in column 0.
    setModelColumn(1);
    auto *completer = new QCompleter(model(), this);
    completer->setCompletionColumn(1);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
}

// Row index and position in the names are the same, so the name at 7 is labelled "   7:". The cast
// relies on the standard item model that a combo box creates for itself.
void PsListComboBox::reload(const QStringList &names)
{
    setUpdatesEnabled(false);
    auto *items = qobject_cast<QStandardItemModel *>(model());
    items->removeRows(0, items->rowCount());
    items->setColumnCount(2);
    for (int i = 0; i < names.count(); ++i) {
        auto *number = new QStandardItem(QString::asprintf("%4d:", i));
        number->setFlags(number->flags() & ~Qt::ItemIsSelectable);
        items->appendRow({number, new QStandardItem(names.at(i))});
    }
    if (auto *list = qobject_cast<QTreeView *>(view()))
        list->resizeColumnToContents(0);
    setUpdatesEnabled(true);
}

// The completer keeps its default of matching from the start of an item, whereas LookupComboBox
// finds the text anywhere in it.
ObsoleteLookupComboBox::ObsoleteLookupComboBox(QWidget *parent)
    : EditorPartsComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    auto *completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
}

} // namespace nuv::velk::gui
