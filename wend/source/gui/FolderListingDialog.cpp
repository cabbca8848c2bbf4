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

namespace nuv::lodge::gui {

namespace {

enum Column { NameColumn, SizeColumn, DateColumn };
// The entry's path, on its item; none on the list's placeholder.
constexpr int PathRole = Qt::UserRole + 1;
constexpr int FolderRole = Qt::UserRole + 2;

// The folder above `path`, by its name alone; empty above the root.
QString parentOf(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return QString();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString &folder, const QString &name)
{
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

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
    return (match.hasMatch() ? match.captured(2) : filter)
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

FolderListingDialog::FolderListingDialog(QWidget *parent, Mode mode, const QString &title,
                                         const QStringList &nameFilters, QThreadPool &pool)
    : QDialog(parent)
    , m_mode(mode)
    , m_nameFilters(nameFilters)
    , m_pool(pool)
{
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
        if (!m_history.isEmpty())
            goTo(m_history.takeLast(), false);
    });
    connect(m_up, &QToolButton::clicked, this, [this] {
        const QString up = parentOf(m_folder);
        if (!up.isEmpty()) {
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
    QPushButton *acceptButton = m_buttons->addButton(mode == SaveFile ? QDialogButtonBox::Save
                                                                      : QDialogButtonBox::Open);
    if (mode == ChooseFolder)
        acceptButton->setText(tr("&Choose"));
    acceptButton->setDefault(true);
    m_buttons->addButton(QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &FolderListingDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &FolderListingDialog::reject);
    layout->addWidget(m_buttons, 2, 2, 2, 1);

    if (!nameFilters.isEmpty() && mode != ChooseFolder) {
        auto *filterLabel = new QLabel(tr("Files of type:"), this);
        m_filterBox = new QComboBox(this);
        m_filterBox->addItems(nameFilters);
        filterLabel->setBuddy(m_filterBox);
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
    m_listing.end();
    m_making.end();
}

QPushButton *FolderListingDialog::acceptButton() const
{
    return m_buttons->button(m_mode == SaveFile ? QDialogButtonBox::Save : QDialogButtonBox::Open);
}

void FolderListingDialog::setFolder(const QString &folder)
{
    goTo(QDir::cleanPath(folder), m_folder != QDir::cleanPath(folder) && !m_folder.isEmpty());
}

void FolderListingDialog::forgetChoice()
{
    m_history.clear();
    m_back->setEnabled(false);
    m_list->clearSelection();
    m_nameEdit->clear();
    // A folder the last use asked for says nothing to this one.
    m_making.end();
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
    QDialog::accept();
}

QStringList FolderListingDialog::listedNames() const
{
    QStringList names;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = m_list->topLevelItem(row);
        if (!item->data(NameColumn, PathRole).toString().isEmpty())
            names << item->text(NameColumn);
    }
    return names;
}

void FolderListingDialog::goTo(const QString &folder, bool remember)
{
    if (remember && !m_folder.isEmpty() && folder != m_folder)
        m_history.append(m_folder);
    m_folder = folder;
    m_select.clear();
    // The folder's ancestors, by their names: none is looked at.
    {
        const QSignalBlocker block(m_lookIn);
        m_lookIn->clear();
        for (QString at = m_folder; !at.isEmpty(); at = parentOf(at))
            m_lookIn->addItem(m_lookIn->style()->standardIcon(QStyle::SP_DirIcon), at);
        m_lookIn->setCurrentIndex(0);
    }
    m_back->setEnabled(!m_history.isEmpty());
    m_up->setEnabled(!parentOf(m_folder).isEmpty());
    m_entries.clear();
    showStatus(tr(waitText));
    m_list->setCursor(Qt::WaitCursor);
    // What a worker still lists of the folder left is dropped with it.
    m_listing.end();
    etc::runOwnedWork(
            m_listing.ticket(), m_pool,
            [folder] {
                velk::data::SampleFile::aboutToTouch(folder);
                Listing listing;
                const QFileInfo at(folder);
                if (!at.isDir() || !at.isReadable() || !at.isExecutable())
                    return listing;
                QDir dir(folder);
                dir.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
                dir.setSorting(QDir::NoSort);
                listing.read = dir.exists();
                for (const QFileInfo &info : dir.entryInfoList())
                    listing.entries.append(
                            {info.fileName(), info.isDir(), info.size(), info.lastModified()});
                return listing;
            },
            [this](const Listing &listing) { listed(listing); });
}

void FolderListingDialog::listed(const Listing &listing)
{
    m_list->unsetCursor();
    if (!listing.read) {
        showStatus(tr("The folder cannot be read."));
        return;
    }
    m_entries = listing.entries;
    // Folders first, then files, each by name whatever its case.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        if (a.folder != b.folder)
            return a.folder;
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.name < b.name;
    });
    m_status.clear();
    showEntries();
}

void FolderListingDialog::showEntries()
{
    if (!m_status.isEmpty())
        return;
    QVector<QRegularExpression> patterns;
    if (m_filterBox && m_mode != ChooseFolder)
        patterns = patternsOf(m_filterBox->currentText());
    // The type's icons, never a file's: a file's own icon is a look at it.
    const QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    const QIcon fileIcon = icons.icon(QFileIconProvider::File);
    const QLocale locale;
    m_list->clear();
    QTreeWidgetItem *selected = nullptr;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (!entry.folder) {
            if (m_mode == ChooseFolder)
                continue;
            if (!patterns.isEmpty()
                && std::none_of(patterns.cbegin(), patterns.cend(),
                                [&](const QRegularExpression &pattern) {
                                    return pattern.match(entry.name).hasMatch();
                                }))
                continue;
        }
        auto *item = new QTreeWidgetItem(m_list);
        const QString path = joined(m_folder, entry.name);
        item->setText(NameColumn, entry.name);
        item->setIcon(NameColumn, entry.folder ? folderIcon : fileIcon);
        item->setData(NameColumn, PathRole, path);
        item->setData(NameColumn, FolderRole, entry.folder);
        if (!entry.folder)
            item->setText(SizeColumn, locale.formattedDataSize(entry.size));
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(DateColumn, locale.toString(entry.modified, QLocale::ShortFormat));
        if (path == m_select)
            selected = item;
    }
    if (selected) {
        m_list->setCurrentItem(selected);
        m_list->scrollToItem(selected);
    }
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
    const QString path = item ? item->data(NameColumn, PathRole).toString() : QString();
    if (path.isEmpty())
        return;
    if (item->data(NameColumn, FolderRole).toBool()) {
        goTo(path, true);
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
    const QString in = m_folder;
    const QString path = joined(in, name);
    etc::runOwnedWork(
            m_making.ticket(), m_pool,
            [path] {
                velk::data::SampleFile::aboutToTouch(path);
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
                    m_select = path;
                }
            });
}

void FolderListingDialog::updateButtons()
{
    if (QPushButton *button = acceptButton())
        button->setEnabled(m_mode == ChooseFolder || !m_nameEdit->text().trimmed().isEmpty());
}

QString FolderListingDialog::chosenPath() const
{
    const QString typed = m_nameEdit->text().trimmed();
    if (!typed.isEmpty())
        return joined(m_folder, typed);
    if (m_mode != ChooseFolder)
        return QString();
    // The folder selected in the list, or the one shown.
    for (QTreeWidgetItem *item : m_list->selectedItems())
        if (item->data(NameColumn, FolderRole).toBool())
            return item->data(NameColumn, PathRole).toString();
    return m_folder;
}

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
            if (!typed.isEmpty() && QDir::cleanPath(typed) != m_folder)
                goTo(joined(m_folder, typed), true);
            return true;
        }
    }
    // Enter on the list is the entry's, not the dialog's default button's as well.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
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
