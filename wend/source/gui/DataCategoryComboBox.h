#pragma once

#include "DataCategory.h"

#include <QComboBox>
#include <QList>
#include <QStringList>
namespace nuv::lodge::file {
class PackageFile;
}

namespace nuv::lodge::gui {

// The drop-down list that chooses which kind of user data a page's lists show.
class DataCategoryComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList categoryMask READ categoryMask WRITE setCategoryMask DESIGNABLE true)

public:
    explicit DataCategoryComboBox(QWidget *parent = nullptr);

    QStringList categoryMask() const { return m_mask; }
    void setCategoryMask(const QStringList &mask) { m_mask = mask; }
    const data::DataCategory *lastCategory() const { return m_lastCategory; }
    const data::DataCategory *categoryAt(int index) const;

Q_SIGNALS:
    void currentCategoryChanged(const nuv::lodge::data::DataCategory *category);

public Q_SLOTS:
    void emitCurrentCategoryChangedSignal(int index);
    void emitCurrentCategoryChangedSignal();
    void reload(nuv::lodge::data::DataCategoryList list);
    virtual void reload();

private:
    const data::DataCategory *m_lastCategory = nullptr;
    QStringList m_mask;
    bool m_reloading = false;
};

// The package-edit page's variant: the categories of the model the package names.
class DataCategoryComboBoxForPackage : public DataCategoryComboBox
{
    Q_OBJECT

public:
    using DataCategoryComboBox::DataCategoryComboBox;

    // Not owned; set by the host.
    file::PackageFile *package = nullptr;

public Q_SLOTS:
    void reload() override;
};

} // namespace nuv::lodge::gui
