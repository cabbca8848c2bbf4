/*
 * Shows a folder as a list and lets the user settle on a path, reading the disk on a worker pool
 * and filling the window from posted answers. Navigation goes through goTo(), which puts up a
 * placeholder and starts the work; listed() then shows the bare names, and detailed() adds sizes,
 * dates and links as they come in. Accepting does not close the dialog: it emits choiceMade(), and
 * the owner replies with take() or by moving the dialog elsewhere. m_status tells whether the
 * placeholder or the entries are on show, and m_select, which goTo() clears, names the row to
 * select once it is listed.
 */
#include "FolderListingDialog.h"

#include "MessageDialog.h"
#include "OwnedWork.h"
#include "SampleFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include <dirent.h>

namespace nuv::lodge::gui {

namespace {

enum Column { NameColumn, SizeColumn, DateColumn };
// The entry's path, on its item; none on the list's placeholder.
constexpr int PathRole = Qt::UserRole + 1;
// Whether the row was listed as a folder; unset on the placeholder, where it reads as false.
constexpr int FolderRole = Qt::UserRole + 2;

// Folders first, then files, each by name whatever its case.
bool listedBefore(const FolderListingDialog::Entry &a, const FolderListingDialog::Entry &b)
{
    if (a.folder != b.folder)
        return a.folder;
    const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
    // Names that differ in case alone, such as "Kit" and "kit", are told apart here, so the order
    // does not depend on how the entries arrived. detailed() matches rows by this order.
    return byName != 0 ? byName < 0 : a.name < b.name;
}

// The folder above `path`, by its name alone; empty above the root.
QString parentOf(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return QString();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // "/home/a" has its last slash at 5 and gives "/home"; "/home" has it at 0 and gives "/". A
    // name without a slash (-1) gives "/" too, so climbing step by step ends at the root.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// An absolute name replaces the folder, a relative one is resolved in it: "/a/b" with "../c" gives
// "/a/c". Cleaning also removes the doubled slash that the root would bring.
QString joined(const QString &folder, const QString &name)
{
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// The patterns cover the whole name, whatever its case: "*.ztn" takes "A.ZTN" but not "a.ztn.bak".
// A filter without globs gives an empty list, which listable() takes as no restriction.
QVector<QRegularExpression> patternsOf(const QString &filter)
{
    QVector<QRegularExpression> patterns;
    for (const QString &glob : FolderListingDialog::filterGlobs(filter))
        patterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                           QRegularExpression::CaseInsensitiveOption));
    return patterns;
}

const QRegularExpression &filterForm()
{
    // The first group is greedy and the second holds no parentheses, so the last pair is the one
    // with the globs: "Tone (old) (*.ztn *.zdr)" splits into "Tone (old) " and "*.ztn *.zdr".
    static const QRegularExpression form(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    return form;
}

} // namespace

const char *const FolderListingDialog::waitText = QT_TRANSLATE_NOOP("FolderListingDialog",
                                                                    "Please Wait ...");

QString FolderListingDialog::filterName(const QString &filter)
{
    const QRegularExpressionMatch match = filterForm().match(filter);
    return match.hasMatch() ? match.captured(1).trimmed() : filter;
}

QStringList FolderListingDialog::filterGlobs(const QString &filter)
{
    const QRegularExpressionMatch match = filterForm().match(filter);
    // Without parentheses the whole text is taken as globs, so a bare "*.ztn *.zdr" works as a
    // filter. Runs of spaces give no empty globs.
    return (match.hasMatch() ? match.captured(2) : filter)
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The pool belongs to the caller and has to outlast the dialog; FileChooser deletes the dialog
// before it hands its pool on.
FolderListingDialog::FolderListingDialog(QWidget *parent, Mode mode, const QString &title,
                                         const QStringList &nameFilters, QThreadPool &pool)
    : QDialog(parent)
    , m_mode(mode)
    , m_nameFilters(nameFilters)
    , m_pool(pool)
{
    const QFileIconProvider icons;
    m_folderIcon = icons.icon(QFileIconProvider::Folder);
    m_fileIcon = icons.icon(QFileIconProvider::File);
    setWindowTitle(!title.isEmpty()       ? title
                           : mode == SaveFile     ? tr("Save As")
                           : mode == ChooseFolder ? tr("Find Directory")
                                                  : tr("Open"));
    setSizeGripEnabled(true);
    resize(640, 400);

    auto *layout = new QGridLayout(this);
    auto *lookInLabel = new QLabel(tr("Look in:"), this);
    m_lookIn = new QComboBox(this);
    m_lookIn->setEditable(true);
    // A typed path is not added to the box: its rows are the folder and its ancestors, rebuilt by
    // goTo().
    m_lookIn->setInsertPolicy(QComboBox::NoInsert);
    m_lookIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A path typed or picked here is gone to; the worker finds whether it is a folder.
    connect(m_lookIn, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const QString picked = m_lookIn->itemText(index);
        if (!picked.isEmpty() && picked != m_folder)
            goTo(picked, true);
    });
    // Enter there goes to the path typed, and is not the default button's as well
    // (eventFilter).
    m_lookIn->lineEdit()->installEventFilter(this);
    lookInLabel->setBuddy(m_lookIn);
    const auto toolButton = [this](QStyle::StandardPixmap icon, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setIcon(style()->standardIcon(icon, nullptr, this));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        return button;
    };
    m_back = toolButton(QStyle::SP_ArrowBack, tr("Back"));
    m_up = toolButton(QStyle::SP_FileDialogToParent, tr("Parent Directory"));
    m_home = toolButton(QStyle::SP_DirHomeIcon, tr("Home"));
    connect(m_back, &QToolButton::clicked, this, [this] {
        // Taken out of the history and not remembered again: otherwise the folder left would be
        // appended and Back would swap between the same two folders.
        if (!m_history.isEmpty())
            goTo(m_history.takeLast(), false);
    });
    connect(m_up, &QToolButton::clicked, this, [this] {
        const QString up = parentOf(m_folder);
        if (!up.isEmpty()) {
            // Copied before goTo() overwrites m_folder, and stored in m_select only after it, as
            // goTo() clears that. The rows come with a later answer, so the selection is still in
            // time.
            const QString left = m_folder;
            goTo(up, true);
            m_select = left;
        }
    });
    connect(m_home, &QToolButton::clicked, this, [this] { goTo(QDir::homePath(), true); });
    auto *top = new QHBoxLayout;
    top->addWidget(m_lookIn);
    top->addWidget(m_back);
    top->addWidget(m_up);
    top->addWidget(m_home);
    if (mode != OpenFile) {
        m_newFolder = new QPushButton(tr("New Folder"), this);
        // A push button in a dialog is an auto-default by default and would take Enter over from
        // the accept button while it has the focus.
        m_newFolder->setAutoDefault(false);
        connect(m_newFolder, &QPushButton::clicked, this, &FolderListingDialog::askNewFolder);
        top->addWidget(m_newFolder);
    }
    layout->addWidget(lookInLabel, 0, 0);
    layout->addLayout(top, 0, 1, 1, 2);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({tr("Name"), tr("Size"), tr("Date Modified")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(SizeColumn, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(DateColumn, QHeaderView::ResizeToContents);
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { activated(item); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            &FolderListingDialog::selectionChanged);
    layout->addWidget(m_list, 1, 0, 1, 3);

    auto *nameLabel = new QLabel(mode == ChooseFolder ? tr("Directory:") : tr("File &name:"),
                                 this);
    m_nameEdit = new QLineEdit(this);
    nameLabel->setBuddy(m_nameEdit);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &FolderListingDialog::updateButtons);
    layout->addWidget(nameLabel, 2, 0);
    layout->addWidget(m_nameEdit, 2, 1);

    m_buttons = new QDialogButtonBox(this);
    m_buttons->setOrientation(Qt::Vertical);
    // acceptButton() finds this button again by the same choice of Save or Open, so the two must
    // stay in step. The folder mode keeps the Open button and changes just its text.
    QPushButton *acceptButton = m_buttons->addButton(mode == SaveFile ? QDialogButtonBox::Save
                                                                      : QDialogButtonBox::Open);
    if (mode == ChooseFolder)
        acceptButton->setText(tr("&Choose"));
    acceptButton->setDefault(true);
    m_buttons->addButton(QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &FolderListingDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &FolderListingDialog::reject);
    layout->addWidget(m_buttons, 2, 2, 2, 1);

    // The folder mode lists no files, so a filter would have nothing to act on. m_filterBox is
    // tested before use for that reason.
    if (!nameFilters.isEmpty() && mode != ChooseFolder) {
        auto *filterLabel = new QLabel(tr("Files of type:"), this);
        m_filterBox = new QComboBox(this);
        m_filterBox->addItems(nameFilters);
        filterLabel->setBuddy(m_filterBox);
        // Connected after the items are added, so that filling the box does not call showEntries()
        // while the dialog is still being built.
        connect(m_filterBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &FolderListingDialog::showEntries);
        layout->addWidget(filterLabel, 3, 0);
        layout->addWidget(m_filterBox, 3, 1);
    }
    setTabOrder(m_nameEdit, m_list);
    updateButtons();
}

FolderListingDialog::~FolderListingDialog()
{
    // The answers on their way call into this dialog, so both kinds of work are ended before its
    // members go.
    m_listing.end();
    m_making.end();
}

QPushButton *FolderListingDialog::acceptButton() const
{
    return m_buttons->button(m_mode == SaveFile ? QDialogButtonBox::Save : QDialogButtonBox::Open);
}

void FolderListingDialog::setFolder(const QString &folder)
{
    // Both arguments are worked out before goTo() changes m_folder. The folder already shown is
    // listed anew without a step in the history, and the first folder has none before it to
    // remember.
    goTo(QDir::cleanPath(folder), m_folder != QDir::cleanPath(folder) && !m_folder.isEmpty());
}

void FolderListingDialog::forgetChoice()
{
    // FileChooser calls this after setFolder(), which may just have put the last use's folder into
    // the history; clearing it afterwards makes Back start out disabled.
    m_history.clear();
    m_back->setEnabled(false);
    m_list->clearSelection();
    m_nameEdit->clear();
    // A folder the last use asked for says nothing to this one.
    m_making.end();
    // Clearing a name box that was already empty signals no change, so the button is brought up to
    // date here.
    updateButtons();
}

void FolderListingDialog::setName(const QString &name)
{
    m_nameEdit->setText(name);
}

QString FolderListingDialog::name() const
{
    return m_nameEdit->text();
}

void FolderListingDialog::take(const QString &path)
{
    Q_EMIT taken(path);
    // The base class's accept() closes the dialog. The override would emit choiceMade() again and
    // start another check of the same path.
    QDialog::accept();
}

QStringList FolderListingDialog::listedNames() const
{
    QStringList names;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = m_list->topLevelItem(row);
        // The placeholder carries no path and is left out, so the result is empty while a status
        // is shown.
        if (!item->data(NameColumn, PathRole).toString().isEmpty())
            names << item->text(NameColumn);
    }
    return names;
}

void FolderListingDialog::goTo(const QString &folder, bool remember)
{
    if (remember && !m_folder.isEmpty() && folder != m_folder)
        m_history.append(m_folder);
    // Set before anything is known of the folder: the path is shown and joined to names at once,
    // and an unreadable folder remains the current one with a status in the list.
    m_folder = folder;
    m_select.clear();
    // The folder's ancestors, by their names: none is looked at.
    {
        const QSignalBlocker block(m_lookIn);
        m_lookIn->clear();
        // "/home/a" fills the box with "/home/a", "/home" and "/", so row 0 is the folder itself.
        for (QString at = m_folder; !at.isEmpty(); at = parentOf(at))
            m_lookIn->addItem(m_lookIn->style()->standardIcon(QStyle::SP_DirIcon), at);
        m_lookIn->setCurrentIndex(0);
    }
    m_back->setEnabled(!m_history.isEmpty());
    m_up->setEnabled(!parentOf(m_folder).isEmpty());
    m_entries.clear();
    // This also sets m_status, which keeps showEntries() from drawing if the filter is changed
    // before the names have come.
    showStatus(tr(waitText));
    m_list->setCursor(Qt::WaitCursor);
    // What a worker still lists of the folder left is dropped with it.
    m_listing.end();
    // Taken after end(), so that it stands for this visit and not for the one just ended.
    const etc::Owner::Ticket ticket = m_listing.ticket();
    // Up to three answers come back: the names, then the files' details, then the complete
    // listing. The worker uses its own copy of the folder and hands `this` on to the posted calls,
    // as the widgets may be touched on the GUI thread alone.
    etc::runOwnedWork(
            ticket, m_pool,
            [folder, ticket, this] {
                velk::data::SampleFile::aboutToTouch(folder);
                Listing listing = listNames(folder);
                // An unread listing goes straight to the final answer, where detailed() passes it
                // to listed() for the message.
                if (!listing.read)
                    return listing;
                // The names are shown at once: a look at an entry can wait on another
                // disk (a silent share's mount point, a link into it). Files are looked
                // at first, as their sizes are what a choice needs; folders and links
                // after them, each answer shown once its kind is done.
                ticket.post([this, listing] { listed(listing); });
                // A folder left is looked at no further: a slow share's entries would
                // hold one of the chooser's few workers long after.
                const auto look = [&folder, &ticket](Entry &entry) {
                    if (!ticket.alive())
                        return;
                    const QFileInfo info(joined(folder, entry.name));
                    // An entry that has gone since it was read, or a dangling link, stays without
                    // details, and its row keeps size and date blank.
                    if (!info.exists())
                        return;
                    entry.size = info.size();
                    entry.modified = info.lastModified();
                    entry.detailed = true;
                };
                for (Entry &entry : listing.entries)
                    if (!entry.folder)
                        look(entry);
                // The posted call holds its own copy of the listing, so the looks that follow here
                // do not alter what the GUI thread reads.
                ticket.post([this, listing] { detailed(listing); });
                for (Entry &entry : listing.entries)
                    if (entry.folder)
                        look(entry);
                // What readdir did not type (a link, a file system that types nothing)
                // is a folder or a file only once looked at; anything else is left out,
                // as a listing of folders and files leaves it.
                for (const QString &name : qAsConst(listing.untyped)) {
                    if (!ticket.alive())
                        break;
                    // QFileInfo follows links: a link to a folder counts as a folder, and one
                    // whose target is gone is neither kind and is dropped.
                    const QFileInfo info(joined(folder, name));
                    if (info.isDir() || info.isFile())
                        listing.entries.append(
                                {name, info.isDir(), info.size(), info.lastModified(), true});
                }
                listing.untyped.clear();
                // Tells the last answer from the earlier ones, so that the busy cursor is taken
                // off.
                listing.complete = true;
                return listing;
            },
            [this](const Listing &listing) { detailed(listing); });
}

// Names and kinds as the folder's own entries give them, with no look at an entry:
// hidden ones, system files and "." and ".." left out.
FolderListingDialog::Listing FolderListingDialog::listNames(const QString &folder)
{
    Listing listing;
    const QFileInfo at(folder);
    // Without the execute permission a folder's names could be read but its entries not looked at,
    // so it counts as unreadable.
    if (!at.isDir() || !at.isReadable() || !at.isExecutable())
        return listing;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return listing;
    // Set once the folder is open: an empty folder is then shown as an empty list, not as one that
    // cannot be read.
    listing.read = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1Char('.')))
            continue;
        switch (entry->d_type) {
        case DT_DIR:
        case DT_REG: {
            Entry named;
            named.name = name;
            named.folder = entry->d_type == DT_DIR;
            listing.entries.append(named);
            break;
        }
        case DT_LNK:
        case DT_UNKNOWN:
            listing.untyped.append(name);
            break;
        // Sockets, pipes and devices end here.
        default:
            break;
        }
    }
    ::closedir(dir);
    return listing;
}

void FolderListingDialog::listed(const Listing &listing)
{
    m_list->unsetCursor();
    if (!listing.read) {
        showStatus(tr("The folder cannot be read."));
        return;
    }
    m_entries = listing.entries;
    std::sort(m_entries.begin(), m_entries.end(), listedBefore);
    // Cleared before showEntries(), which draws nothing while a status stands.
    m_status.clear();
    showEntries();
    // Still looking at the entries.
    if (!listing.complete)
        m_list->setCursor(Qt::BusyCursor);
}

void FolderListingDialog::detailed(const Listing &listing)
{
    // While a placeholder stands there are no entry rows to update, so the list is built from
    // scratch; a failed read goes the same way to its message.
    if (!listing.read || !m_status.isEmpty()) {
        listed(listing);
        return;
    }
    // Each entry keeps the kind it was first shown with, so that it keeps its row.
    QHash<QString, bool> shownKinds;
    for (const Entry &entry : qAsConst(m_entries))
        shownKinds.insert(entry.name, entry.folder);
    m_entries = listing.entries;
    // A name not shown before keeps the kind the worker found. Were a known entry to turn from
    // file to folder here, it would sort above the files and the matching by row below would lose
    // its place.
    for (Entry &entry : m_entries)
        entry.folder = shownKinds.value(entry.name, entry.folder);
    std::sort(m_entries.begin(), m_entries.end(), listedBefore);
    if (listing.complete)
        m_list->unsetCursor();
    // The same filter as in showEntries(), so that the entries skipped below are those that have
    // no row.
    QVector<QRegularExpression> patterns;
    if (m_filterBox && m_mode != ChooseFolder)
        patterns = patternsOf(m_filterBox->currentText());
    // The rows shown are the listed ones in the same order: an entry new to the list
    // goes where its row is missing.
    int row = 0;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (!listable(entry, patterns))
            continue;
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        // With rows "alpha" and "kit" and entries alpha, beta and kit, all folders, row 1 reads
        // "kit" when beta is due: beta is inserted there, kit moves to row 2 and matches next.
        // Updating in place keeps the user's selection and scroll position, which a rebuild would
        // lose.
        const bool added = !item || item->text(NameColumn) != entry.name;
        if (added) {
            item = new QTreeWidgetItem;
            m_list->insertTopLevelItem(row, item);
        }
        fillItem(item, entry);
        // The folder left by Up, a link: selected once it is known, unless the user has
        // picked something meanwhile.
        if (added && item->data(NameColumn, PathRole).toString() == m_select
            && m_list->selectedItems().isEmpty()) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
        }
        ++row;
    }
}

void FolderListingDialog::showEntries()
{
    if (!m_status.isEmpty())
        return;
    QVector<QRegularExpression> patterns;
    if (m_filterBox && m_mode != ChooseFolder)
        patterns = patternsOf(m_filterBox->currentText());
    // Called for the first names and on a change of filter, so the rows are built anew from
    // m_entries without going back to the disk.
    m_list->clear();
    QTreeWidgetItem *selected = nullptr;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (!listable(entry, patterns))
            continue;
        auto *item = new QTreeWidgetItem(m_list);
        fillItem(item, entry);
        // An empty m_select matches no row, as an entry's path is not empty.
        if (item->data(NameColumn, PathRole).toString() == m_select)
            selected = item;
    }
    if (selected) {
        // Making the row current also selects it, which runs selectionChanged(): in the folder
        // mode the folder just left or just made thereby lands in the name box.
        m_list->setCurrentItem(selected);
        m_list->scrollToItem(selected);
    }
}

bool FolderListingDialog::listable(const Entry &entry,
                                   const QVector<QRegularExpression> &patterns) const
{
    // Folders pass whatever the filter says, or the user could not walk through them to the files.
    if (entry.folder)
        return true;
    if (m_mode == ChooseFolder)
        return false;
    return patterns.isEmpty()
            || std::any_of(patterns.cbegin(), patterns.cend(),
                           [&](const QRegularExpression &pattern) {
                               return pattern.match(entry.name).hasMatch();
                           });
}

void FolderListingDialog::fillItem(QTreeWidgetItem *item, const Entry &entry) const
{
    const QLocale locale;
    item->setText(NameColumn, entry.name);
    item->setIcon(NameColumn, entry.folder ? m_folderIcon : m_fileIcon);
    // m_folder is still the folder that was listed, since goTo() ends the work for the one before
    // when it changes it.
    item->setData(NameColumn, PathRole, joined(m_folder, entry.name));
    item->setData(NameColumn, FolderRole, entry.folder);
    // Left blank until the entry has been looked at, instead of showing a size of zero.
    if (!entry.folder && entry.detailed)
        item->setText(SizeColumn, locale.formattedDataSize(entry.size));
    item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    if (entry.detailed)
        item->setText(DateColumn, locale.toString(entry.modified, QLocale::ShortFormat));
}

void FolderListingDialog::showStatus(const QString &text)
{
    m_status = text;
    m_list->clear();
    // In the list's place, neither selectable nor chosen.
    auto *item = new QTreeWidgetItem(m_list, {text});
    item->setFlags(Qt::ItemIsEnabled);
    item->setFirstColumnSpanned(true);
}

void FolderListingDialog::activated(QTreeWidgetItem *item)
{
    // A null item and the placeholder both give an empty path and are ignored.
    const QString path = item ? item->data(NameColumn, PathRole).toString() : QString();
    if (path.isEmpty())
        return;
    if (item->data(NameColumn, FolderRole).toBool()) {
        // goTo() clears the list and deletes the item, so the path is read beforehand and the item
        // is not used afterwards.
        goTo(path, true);
        // The box may hold the name of the folder just entered. If it stayed, accepting "b" inside
        // "/a/b" would give "/a/b/b". In the other modes the name stays, so that a save's name
        // goes along from folder to folder.
        if (m_mode == ChooseFolder)
            m_nameEdit->clear();
        return;
    }
    m_nameEdit->setText(item->text(NameColumn));
    accept();
}

void FolderListingDialog::selectionChanged()
{
    const QList<QTreeWidgetItem *> items = m_list->selectedItems();
    // Losing the selection leaves the name box as it is, so a typed name is not wiped when the
    // list is cleared.
    if (items.isEmpty())
        return;
    QTreeWidgetItem *item = items.last();
    if (item->data(NameColumn, PathRole).toString().isEmpty())
        return;
    // As the name box names a file picked; in the folder mode, the folder picked.
    if (item->data(NameColumn, FolderRole).toBool() == (m_mode == ChooseFolder))
        m_nameEdit->setText(item->text(NameColumn));
}

void FolderListingDialog::askNewFolder()
{
    // Opened without waiting, it deletes itself once closed. The name comes by signal on
    // acceptance, and a blank one makes nothing.
    auto *ask = new QInputDialog(this);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(tr("New Folder"));
    ask->setLabelText(tr("Name of the new folder:"));
    ask->setTextValue(tr("New Folder"));
    connect(ask, &QInputDialog::textValueSelected, this, [this](const QString &name) {
        if (!name.trimmed().isEmpty())
            makeFolder(name.trimmed());
    });
    ask->open();
}

void FolderListingDialog::makeFolder(const QString &name)
{
    // Kept for the answer: the user may have moved on by then, and the new folder must neither
    // pull the dialog back nor be made somewhere else.
    const QString in = m_folder;
    const QString path = joined(in, name);
    etc::runOwnedWork(
            m_making.ticket(), m_pool,
            [path] {
                velk::data::SampleFile::aboutToTouch(path);
                // Makes one level only: a name such as "x/y" fails if "x" is not there, and the
                // user is told.
                return QDir().mkdir(path);
            },
            [this, in, path, name](bool made) {
                if (!made) {
                    MessageDialog::openBox(this, QMessageBox::Warning, windowTitle(),
                                           tr("The folder \"%1\" cannot be made.").arg(name));
                    return;
                }
                // Listed anew with the folder in it, while the dialog is still there.
                if (m_folder == in) {
                    goTo(in, false);
                    // Set after goTo(), which clears it; the new folder is then selected when its
                    // row appears.
                    m_select = path;
                }
            });
}

void FolderListingDialog::updateButtons()
{
    // The folder mode needs no name, because chosenPath() falls back on the folder selected or
    // shown. Elsewhere a name of blanks counts as none.
    if (QPushButton *button = acceptButton())
        button->setEnabled(m_mode == ChooseFolder || !m_nameEdit->text().trimmed().isEmpty());
}

// A typed name goes before the selection: in "/home/a", "../b" gives "/home/b" and "/tmp/x" stays
// as typed. Whether the result exists is not looked at here.
QString FolderListingDialog::chosenPath() const
{
    const QString typed = m_nameEdit->text().trimmed();
    if (!typed.isEmpty())
        return joined(m_folder, typed);
    // In the file modes an empty result makes accept() do nothing.
    if (m_mode != ChooseFolder)
        return QString();
    // The folder selected in the list, or the one shown.
    for (QTreeWidgetItem *item : m_list->selectedItems())
        if (item->data(NameColumn, FolderRole).toBool())
            return item->data(NameColumn, PathRole).toString();
    return m_folder;
}

// The accept button and an activated file both end here. The dialog stays open until the owner has
// looked at the path and calls take(), so a wrong name can still be corrected.
void FolderListingDialog::accept()
{
    const QString path = chosenPath();
    if (!path.isEmpty())
        Q_EMIT choiceMade(path);
}

bool FolderListingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lookIn->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString typed = m_lookIn->currentText().trimmed();
            // A relative path is taken from the folder shown: "sub" in "/a" goes to "/a/sub".
            // Typing the folder already shown does not list it again.
            if (!typed.isEmpty() && QDir::cleanPath(typed) != m_folder)
                goTo(joined(m_folder, typed), true);
            // Consumed even when there is nowhere to go, as the key would otherwise reach the
            // dialog and press its default button.
            return true;
        }
    }
    // Enter on the list is the entry's, not the dialog's default button's as well.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The current row is treated as if double-clicked. Without one, Enter accepts what the
            // name box holds or, in the folder mode, the folder shown.
            if (QTreeWidgetItem *item = m_list->currentItem())
                activated(item);
            else
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace nuv::lodge::gui
