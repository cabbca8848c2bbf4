/*
 * Fills two package trees: a folder listing narrowed to package files, and a two-column view of
 * one package's occupied slots. The contents view is rebuilt from scratch on each reload, going
 * from the package's model name to a KeyboardInfo, then through that keyboard's categories to the
 * stored elements. Folding would be lost with the old items, so it is stored before the model is
 * cleared and recalled once the new root is in place. Right-button drags are passed to the
 * grab-scrolling mixin.
 */
#include "DataPackageTreeViews.h"

#include "DataCategory.h"
#include "IconProvider.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "PackageFile.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace nuv::lodge::gui {

using data::KeyboardInfo;

DataPackageFileTreeView::DataPackageFileTreeView(QWidget *parent)
    : PcTreeView(parent)
    , packageIcon(QStringLiteral(":/images/package.png"))
{ }

void DataPackageFileTreeView::reload()
{
    QHash<QString, QIcon> icons;
    icons.insert(QString(), packageIcon);
    listFolder({QStringLiteral("*.ZPK")}, icons);
}

QPixmap DataPackageFileTreeView::getDragPixmap(QList<QModelIndex>)
{
    return etc::AlphaPixmapCreator::execute(packageIcon.pixmap(QSize(24, 24)), 1, 0.5);
}

DataPackageAllContentsTreeView::DataPackageAllContentsTreeView(QWidget *parent)
    : QTreeView(parent)
    , GrabbableScrollAreaMixin(this)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    header()->setSectionsMovable(false);
    setIconSize(QSize(26, 26));
}

void DataPackageAllContentsTreeView::reload(QVariant value)
{
    // A value that holds no package empties and disables the view; the other overload enables it
    // again. Folding is not stored on this path, so the next package opens fully expanded.
    if (!value.canConvert<file::PackageFile>()) {
        m_model->clear();
        setEnabled(false);
        return;
    }
    file::PackageFile package = value.value<file::PackageFile>();
    reload(package);
}

void DataPackageAllContentsTreeView::reload(file::PackageFile &package)
{
    // Must come before clear(), since the state is read from the items that clear() deletes.
    storeTreeState();
    m_model->clear();
    setEnabled(true);
    // The lookup comes before any item is made, so an unknown model name leaves an empty tree and
    // nothing to free.
    KeyboardInfo *model = KeyboardInfo::fromName(package.modelName);
    if (!model) {
        MessageDialog::request(MessageDialog::Type::FileFormatError, package.filePath);
        return;
    }
    auto *top = new QStandardItem(QIcon(model->keyboardImagePath()), package.modelName);
    top->setEditable(false);
    m_model->setColumnCount(2);
    for (const data::KeyboardDataCategoryInfo &info : model->dataCategoryInfoList()) {
        const data::DataCategory *category = info.category;
        if (!category)
            continue;
        const file::PackageFileDataCategory *stored = package.getCategoryData(category->keyName());
        if (!stored)
            continue;
        QStandardItem *row = nullptr;
        for (int i = 0; i < stored->elements.size(); ++i) {
            const file::PackageFileElement &e = stored->elements.at(i);
            if (!e.isOccupied())
                continue;
            // The category row is made at its first occupied slot, so a category with none gets no
            // row. With three elements and only index 2 occupied, one row appears with a single
            // child, labelled from area 2.
            if (!row) {
                row = new QStandardItem(category->displayName());
                row->setEditable(false);
                auto *empty = new QStandardItem();
                empty->setEditable(false);
                top->appendRow({row, empty});
            }
            auto *area = new QStandardItem(
                    model->areaNumberToUiString(category->psCategory(), sysex::PS::User, i));
            area->setEditable(false);
            auto *name = new QStandardItem(category->icon(), e.displayFileName);
            name->setEditable(false);
            row->appendRow({area, name});
        }
    }
    m_model->setItem(0, 0, top);
    setModel(m_model);
    // clear() dropped the labels and columns too, so both are set again on each rebuild; the
    // resize modes below need sections 0 and 1 to exist.
    m_model->setHorizontalHeaderLabels({tr("Area"), tr("File Name")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    recallTreeState();
}

void DataPackageAllContentsTreeView::storeTreeState()
{
    // Starts from the defaults, so storing an empty tree means everything expanded.
    collapsedCategoryNames.clear();
    rootExpanded = true;
    QStandardItem *top = m_model->item(0, 0);
    if (!top)
        return;
    rootExpanded = isExpanded(top->index());
    for (int i = 0; i < top->rowCount(); ++i) {
        QStandardItem *row = top->child(i, 0);
        if (row && !isExpanded(row->index()))
            collapsedCategoryNames.append(row->text());
    }
}

void DataPackageAllContentsTreeView::recallTreeState()
{
    QStandardItem *top = m_model->item(0, 0);
    if (!top)
        return;
    setExpanded(top->index(), rootExpanded);
    for (int i = 0; i < top->rowCount(); ++i) {
        QStandardItem *row = top->child(i, 0);
        // Matched by displayed text, not position, so categories may come and go between reloads;
        // one not seen before opens expanded.
        if (row)
            setExpanded(row->index(), !collapsedCategoryNames.contains(row->text()));
    }
}

void DataPackageAllContentsTreeView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    // Equality, not a bit test: with another button also held, no grab starts.
    if (event->buttons() == Qt::RightButton)
        startGrab();
}

void DataPackageAllContentsTreeView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    if (event->buttons() == Qt::RightButton)
        grabbing();
}

void DataPackageAllContentsTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    // On release, buttons() no longer includes the button let go, so button() is tested instead.
    if (event->button() == Qt::RightButton)
        endGrab();
}

void DataPackageAllContentsTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    event->accept();
}

void DataPackageAllContentsTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // Refuses every position, so a drag whose entry was accepted still cannot be dropped here.
    event->ignore();
}

void DataPackageAllContentsTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->ignore();
}

} // namespace nuv::lodge::gui
