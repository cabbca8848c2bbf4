/*
 * Maps parameter texts to positions in a combo box list and back. A change of the current index
 * sends the item's text out and then records it as the last value. Lookups share itemPosition(),
 * which compares the whole text, is case-sensitive and yields the first match or -1.
 */
#include "EditorPartsComboBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>

namespace nuv::velk::gui {

EditorPartsComboBox::EditorPartsComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(emitPsDataChangeRequired(QString)));
    // Keeps the drop-down at least three text lines high, plus 10 pixels.
    view()->setMinimumHeight(QFontMetrics(font()).height() * 3 + 10);
}

void EditorPartsComboBox::emitPsDataChangeRequired(QString text)
{
    Q_EMIT psDataChangeRequired(text);
    setLastValue(text);
}

void EditorPartsComboBox::setValueFromString(const QString &text)
{
    if (text.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    // An item text wins over an index. With the items "1", "2" and "3", the text "1" selects
    // position 0, while "0" matches no item and is then read as index 0.
    const QString trimmed = text.trimmed();
    const int found = itemPosition(trimmed);
    if (found >= 0) {
        setCurrentIndex(found);
        return;
    }
    bool ok = false;
    const int index = trimmed.toInt(&ok);
    if (ok && index < count()) {
        // Negative numbers all mean no selection.
        setCurrentIndex(index < 0 ? -1 : index);
        return;
    }
    // The caller decides what a value the list lacks means; a reload logs it once.
    throw trimmed;
}

void EditorPartsComboBox::setValueWithForceSignal(const QVariant &value)
{
    const int before = currentIndex();
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        setCurrentIndex(value.toInt());
        break;
    case QMetaType::QString:
        setValueFromString(value.toString());
        break;
    default:
        break;
    }
    // An unchanged index makes Qt stay silent, so the signal is invoked by name with the current
    // text. If setValueFromString() throws, this point is not reached.
    if (currentIndex() == before)
        QMetaObject::invokeMethod(this, "currentIndexChanged", Qt::DirectConnection,
                                  Q_ARG(QString, currentText()));
}

void EditorPartsComboBox::assignItemList(const QStringList &items)
{
    // Both must be read before clear() wipes them. The old position is tried first, so that with
    // duplicate texts the same entry stays selected; otherwise the text is looked up, and a
    // vanished text leaves no selection.
    const int oldIndex = currentIndex();
    const QString oldText = currentText();
    clear();
    QStringList trimmed;
    trimmed.reserve(items.size());
    for (const QString &item : items)
        trimmed.append(item.trimmed());
    addItems(trimmed);
    if (oldIndex >= 0 && oldIndex < count() && itemText(oldIndex) == oldText)
        setCurrentIndex(oldIndex);
    else
        setCurrentIndex(itemPosition(oldText));
}

QString EditorPartsComboBox::getWidgetValueAsString()
{
    return currentIndex() < 0 ? QString("") : currentText();
}

void EditorPartsComboBox::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &) { }

int EditorPartsComboBox::getValueDiff(const QString &from, const QString &to)
{
    // Counts list positions: from the first item to the third is 2. A text missing from the list
    // gives 0.
    const int a = itemPosition(from);
    const int b = itemPosition(to);
    return a < 0 || b < 0 ? 0 : b - a;
}

QString EditorPartsComboBox::addDiffValue(const QString &value, int diff)
{
    const int at = itemPosition(value);
    if (at < 0)
        return value;
    // Steps stop at the ends of the list: with three items, position 1 plus 5 gives position 2.
    return itemText(qBound(0, at + diff, count() - 1));
}

bool EditorPartsComboBox::modifyLowHighRelation(EditorPartsComboBox *edited,
                                                EditorPartsComboBox *low, EditorPartsComboBox *high,
                                                bool equalAllowed)
{
    const int lo = low->currentIndex();
    const int hi = high->currentIndex();
    // For low at 5 and high at 3, an edited low goes back to 3 when equality is allowed and to 2
    // when it is not.
    const bool outOfOrder = equalAllowed ? hi < lo : hi <= lo;
    if (!outOfOrder)
        return false;
    if (edited == low) {
        low->setCurrentIndex(equalAllowed ? hi : hi - 1);
        return true;
    }
    if (edited == high) {
        high->setCurrentIndex(equalAllowed ? lo : lo + 1);
        return true;
    }
    return false;
}

int EditorPartsComboBox::itemPosition(const QString &text) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == text)
            return i;
    return -1;
}

} // namespace nuv::velk::gui
