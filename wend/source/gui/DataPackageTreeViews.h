/*
 * Declares the two package trees: one lists package files in a folder, the other shows what a
 * single package holds. The second owns its item model and keeps the folding state between
 * rebuilds.
 */
#pragma once

#include "GrabbableScrollAreaMixin.h"
#include "LocalTreeView.h"

#include <QIcon>
#include <QStringList>
#include <QTreeView>
#include <QVariant>

class QStandardItemModel;

namespace nuv::lodge::file {
class PackageFile;
}

namespace nuv::lodge::gui {

// The ".ZPK" files of the main data folder, every row with the package icon.
class DataPackageFileTreeView : public PcTreeView
{
    Q_OBJECT

public:
    explicit DataPackageFileTreeView(QWidget *parent = nullptr);

    QPixmap getDragPixmap(QList<QModelIndex> indexes) override;
    using LocalTreeView::reload;

public Q_SLOTS:
    // This override would hide the inherited reload overloads, hence the using-declaration above.
    void reload() override;

private:
    QIcon packageIcon;
};

// Read-only tree of every filled slot of the edited package, by category.
class DataPackageAllContentsTreeView : public QTreeView, public velk::gui::GrabbableScrollAreaMixin
{
    Q_OBJECT

public:
    explicit DataPackageAllContentsTreeView(QWidget *parent = nullptr);

    void reload(file::PackageFile &package);
    // Call while the old items still exist; recallTreeState() works only after the new root is
    // set.
    void storeTreeState();
    void recallTreeState();

    QStandardItemModel *treeModel() const { return m_model; }

public Q_SLOTS:
    void reload(QVariant value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;

private:
    QStandardItemModel *m_model;
    // Only collapsed categories are kept, by display name, so categories sharing a name would fold
    // together.
    QStringList collapsedCategoryNames;
    bool rootExpanded = true;
};

} // namespace nuv::lodge::gui
