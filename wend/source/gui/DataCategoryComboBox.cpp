/*
 * Fills a drop-down with the data categories of a keyboard model, leaves out those whose key name
 * is masked, and announces the chosen one by signal. Rebuilding the list moves the combo box's
 * index several times, so m_reloading silences the handler until the new list stands; then one
 * announcement is made for the final choice. The package variant differs only in which model
 * supplies the categories.
 */
#include "DataCategoryComboBox.h"

#include "DataCategory.h"
#include "KeyboardInfo.h"
#include "PackageFile.h"

namespace nuv::lodge::gui {

using data::DataCategory;
using data::KeyboardInfo;

namespace {

data::DataCategoryList categoriesOf(const KeyboardInfo *model)
{
    data::DataCategoryList list;
    for (const data::KeyboardDataCategoryInfo &info : model->dataCategoryInfoList())
        list.append(info.category);
    return list;
}

} // namespace

DataCategoryComboBox::DataCategoryComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(emitCurrentCategoryChangedSignal(int)));
}

const DataCategory *DataCategoryComboBox::categoryAt(int index) const
{
    return itemData(index, Qt::UserRole).value<const DataCategory *>();
}

void DataCategoryComboBox::emitCurrentCategoryChangedSignal(int index)
{
    if (index < 0 || index >= count() || m_reloading)
        return;
    const DataCategory *category = categoryAt(index);
    Q_EMIT currentCategoryChanged(category);
    // Set after the signal, so a directly connected slot that reads lastCategory() still sees the
    // previous category.
    m_lastCategory = category;
}

void DataCategoryComboBox::emitCurrentCategoryChangedSignal()
{
    if (m_reloading)
        return;
    // Repeats the announcement for the current entry, or, when nothing has been announced yet,
    // announces the first one.
    if (m_lastCategory)
        emitCurrentCategoryChangedSignal(currentIndex());
    else if (count() > 0)
        emitCurrentCategoryChangedSignal(0);
}

void DataCategoryComboBox::reload(data::DataCategoryList list)
{
    m_reloading = true;
    // The current category stays when the new list holds it, else the first one shown.
    const int current = currentIndex();
    const DataCategory *keep = current >= 0 && current < count() ? categoryAt(current) : nullptr;
    if (!keep || !list.contains(keep))
        keep = nullptr;
    clear();
    int chosen = -1;
    for (const DataCategory *category : list) {
        if (!category || m_mask.contains(category->keyName()))
            continue;
        addItem(category->iconSmall(), category->displayName(), QVariant::fromValue(category));
        if (category == keep)
            chosen = count() - 1;
    }
    // Also reached when the category to keep is masked now and was skipped above.
    if (chosen < 0 && count() > 0)
        chosen = 0;
    m_reloading = false;
    if (chosen >= 0) {
        // Adding to an empty combo box already selects entry 0, so choosing 0 would change nothing
        // and emit nothing. Going through -1, which the handler ignores, forces the one
        // announcement.
        setCurrentIndex(-1);
        setCurrentIndex(chosen);
    }
}

void DataCategoryComboBox::reload()
{
    if (KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard)
        reload(categoriesOf(model));
}

void DataCategoryComboBoxForPackage::reload()
{
    if (!package)
        return;
    if (KeyboardInfo *model = KeyboardInfo::fromName(package->modelName))
        DataCategoryComboBox::reload(categoriesOf(model));
}

} // namespace nuv::lodge::gui
