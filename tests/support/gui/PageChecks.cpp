/*
 * Measures texts and colours on a page that is already shown, returning one line per problem. For
 * cut texts, a Checker visits the page and then its descendants, picks a measure by widget class,
 * works out the room the text has and compares it with the text's size in the font. Combo lists
 * are judged from pixels: the popup is opened, one row is grabbed, and the contrast between bar
 * and text is computed. Both pass over hidden widgets, so the page must be visible first.
 */
#include "PageChecks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

namespace nuv::test {

namespace {

// What the style draws for a text with mnemonics: "&Open" shows as "Open", "&&" as "&".
QString shown(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // The character after an ampersand is copied unread, so "A&&B" gives "A&B". An ampersand
        // at the very end marks nothing and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

int widest(const QFontMetrics &metrics, const QString &text)
{
    // The longest line decides: lines of 30, 55 and 40 px give 55.
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// The object's name, or its class under the nearest named ancestor.
QString describe(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    // Names beginning with "qt_" belong to Qt's own inner widgets, such as a scroll area's
    // viewport, so the search climbs past them.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return p->objectName() + QLatin1Char('/') + name;
    return name;
}

// Holds one page's run: reports gather in `found` in the order of the check() calls.
class Checker
{
public:
    Checker(const QString &page, const QStringList &exempt) : m_page(page), m_exempt(exempt) { }

    void check(const QWidget *w)
    {
        // isVisible() is also false when an ancestor is hidden, so tab pages that are not in front
        // go unmeasured.
        if (!w->isVisible() || m_exempt.contains(w->objectName()) || m_exempt.contains(describe(w)))
            return;
        if (auto *label = qobject_cast<const QLabel *>(w))
            checkLabel(label);
        else if (auto *box = qobject_cast<const QGroupBox *>(w))
            checkGroupBox(box);
        else if (auto *bar = qobject_cast<const QTabBar *>(w))
            checkTabs(bar);
        else if (auto *header = qobject_cast<const QHeaderView *>(w))
            checkHeader(header);
        else if (auto *button = qobject_cast<const QAbstractButton *>(w))
            checkButton(button);
    }

    QStringList found;

private:
    void report(const QWidget *w, const QString &text, int need, int room)
    {
        // A text exactly as wide as its room passes: 80 in 80 is silent, 81 in 80 is reported.
        if (need > room)
            found << QStringLiteral("%1: %2 \"%3\" is %4 px wide, its room %5 px")
                             .arg(m_page, describe(w), text)
                             .arg(need)
                             .arg(room);
    }

    void checkLabel(const QLabel *label)
    {
        if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
            return;
        // contentsRect() already leaves out the frame; the margin lies inside it, so 100 px with a
        // margin of 4 leave 92.
        const int margin = label->margin();
        const QRect contents = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->wordWrap()) {
            // Wrapped text is cut when its lines need more height than the label has.
            const int need = label->heightForWidth(label->width());
            // heightForWidth() counts margin and frame in, hence the label's full height here and
            // not that of `contents`.
            if (need > label->height())
                found << QStringLiteral("%1: %2 \"%3\" wraps to %4 px high, its room %5 px")
                                 .arg(m_page, describe(label), label->text())
                                 .arg(need)
                                 .arg(label->height());
            return;
        }
        const QFontMetrics metrics(label->font());
        int indent = label->indent();
        // A negative indent lets QLabel choose: half an "x" when there is a frame, otherwise none.
        if (indent < 0)
            indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        const Qt::Alignment align =
                QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        // Centred text loses nothing to the indent: of 100 px with an indent of 3, left-aligned
        // text has 97 and centred text 100.
        const int room = contents.width() - ((align & (Qt::AlignLeft | Qt::AlignRight)) ? indent : 0);
        const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        int need = 0;
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            // The document's default margin would widen the measure, while the label's own is
            // already off `contents`.
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            need = qCeil(document.idealWidth());
        } else {
            // QLabel reads ampersands as mnemonics when it has a buddy; without one they are
            // drawn, and so measured.
            need = widest(metrics, label->buddy() ? shown(label->text()) : label->text());
        }
        report(label, label->text(), need, room);
    }

    void checkButton(const QAbstractButton *button)
    {
        if (button->text().isEmpty())
            return;
        // The buttons fill their own option in a protected method, so what shapes the contents
        // rectangle is copied here by hand.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement contents;
        // For a check box or radio button the contents element leaves out the indicator. Other
        // kinds, tool buttons for example, are not measured.
        if (qobject_cast<const QCheckBox *>(button)) {
            contents = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<const QRadioButton *>(button)) {
            contents = QStyle::SE_RadioButtonContents;
        } else if (auto *push = qobject_cast<const QPushButton *>(button)) {
            contents = QStyle::SE_PushButtonContents;
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            if (push->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
            if (push->menu())
                option.features |= QStyleOptionButton::HasMenu;
        } else {
            return;
        }
        const QRect room = button->style()->subElementRect(contents, &option, button);
        int need = widest(button->fontMetrics(), shown(button->text()));
        // Icon and text share the rectangle: a 60 px text beside a 16 px icon needs 60 + 16 + 4 =
        // 80.
        if (!option.icon.isNull())
            need += option.iconSize.width() + 4;
        report(button, button->text(), need, room.width());
    }

    void checkGroupBox(const QGroupBox *box)
    {
        if (box->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = Qt::Alignment(box->alignment());
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        if (box->isCheckable()) {
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
            option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
        }
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        // The style sizes the title to its text; what lies past the box's edge is cut.
        const int need = box->fontMetrics().horizontalAdvance(shown(box->title()));
        // In a box 100 px wide with the label starting at 8, a 110 px title has min(110, 92) = 92
        // px and is reported; an 80 px one has min(80, 92) = 80 and passes.
        report(box, box->title(), need, std::min(label.width(), box->width() - label.left()));
    }

    void checkTabs(const QTabBar *bar)
    {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
                continue;
            QStyleOptionTab option;
            option.initFrom(bar);
            // Has to follow initFrom(), which sets the rectangle to the whole bar.
            option.rect = bar->tabRect(i);
            option.text = bar->tabText(i);
            option.icon = bar->tabIcon(i);
            option.iconSize = bar->iconSize();
            option.shape = bar->shape();
            option.documentMode = bar->documentMode();
            // Buttons on a tab take room from its text. The conditional picks which of the two
            // size members is assigned.
            for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
                if (QWidget *button = bar->tabButton(i, side))
                    (side == QTabBar::LeftSide ? option.leftButtonSize : option.rightButtonSize) =
                            button->size();
            const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
            // On west and east bars the text runs along the tab's height.
            const bool vertical = option.shape == QTabBar::RoundedWest
                    || option.shape == QTabBar::RoundedEast || option.shape == QTabBar::TriangularWest
                    || option.shape == QTabBar::TriangularEast;
            const QString shownText = shown(bar->tabText(i));
            report(bar, QStringLiteral("tab ") + shownText,
                   bar->fontMetrics().horizontalAdvance(shownText),
                   vertical ? text.height() : text.width());
        }
    }

    void checkHeader(const QHeaderView *header)
    {
        const QAbstractItemModel *model = header->model();
        if (!model)
            return;
        const Qt::Orientation orientation = header->orientation();
        for (int visual = 0; visual < header->count(); ++visual) {
            // Sections can be moved, so the position on screen is turned into the logical index
            // that the model and the section getters use.
            const int section = header->logicalIndex(visual);
            if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
                continue;
            const QString text = model->headerData(section, orientation).toString();
            if (text.isEmpty())
                continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = section;
            option.text = text;
            option.orientation = orientation;
            // One section's rectangle replaces the whole header's from initFrom(); the origin can
            // stay 0, as only the label's size is read.
            option.rect = orientation == Qt::Horizontal
                    ? QRect(0, 0, header->sectionSize(section), header->height())
                    : QRect(0, 0, header->width(), header->sectionSize(section));
            // The sort arrow can take room from the label. Ascending goes with SortDown, as in
            // QHeaderView itself.
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
                option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder
                        ? QStyleOptionHeader::SortDown
                        : QStyleOptionHeader::SortUp;
            const QVariant font = model->headerData(section, orientation, Qt::FontRole);
            const QFontMetrics metrics(font.canConvert<QFont>() ? font.value<QFont>()
                                                                : header->font());
            const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option,
                                                                header);
            report(header, QStringLiteral("section ") + text, widest(metrics, text),
                   orientation == Qt::Horizontal ? label.width() : label.height());
        }
    }

    QString m_page;
    QStringList m_exempt;
};

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(QRgb rgb)
{
    // Makes an 8-bit channel linear before weighting. The weights add up to 1, so black gives 0
    // and white 1.
    const auto channel = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    // The lighter colour goes on top, so argument order does not matter: equal colours give 1,
    // black and white 1.05 / 0.05 = 21.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

QStringList cutTexts(const QWidget *page, const QString &pageName, const QStringList &exempt)
{
    Checker checker(pageName, exempt);
    // findChildren() leaves out the page itself, hence this separate call.
    checker.check(page);
    for (const QWidget *w : page->findChildren<QWidget *>())
        checker.check(w);
    return checker.found;
}

QStringList unreadableComboLists(QWidget *page, const QString &pageName)
{
    QStringList found;
    QList<QComboBox *> boxes = page->findChildren<QComboBox *>();
    if (auto *self = qobject_cast<QComboBox *>(page))
        boxes.prepend(self);
    for (QComboBox *box : boxes) {
        if (!box->isVisible() || !box->isEnabled() || box->count() == 0)
            continue;
        // The current item, or the first with a text where the current one has none.
        int row = std::max(0, box->currentIndex());
        // With the texts "", "" and "C" and row 0 current, row goes 0, 1, 2 and stops at "C". If
        // all are blank it ends on the last row, and the box is skipped below.
        for (int i = 0; box->itemText(row).trimmed().isEmpty() && i < box->count(); ++i)
            row = i;
        if (box->itemText(row).trimmed().isEmpty())
            continue;
        box->showPopup();
        QApplication::processEvents();
        QAbstractItemView *view = box->view();
        // The list's rows hang under the box's root index, in its model column.
        const QModelIndex item =
                box->model()->index(row, box->modelColumn(), box->rootModelIndex());
        // Made current so that the view draws its selection bar behind the row.
        view->setCurrentIndex(item);
        const QImage image = view->viewport()->grab(view->visualRect(item)).toImage();
        // Closed before the size test, so skipping a tiny image leaves no popup open.
        box->hidePopup();
        if (image.width() < 4 || image.height() < 4)
            continue;
        // The bar's colour is what lies above the text; the text's core is the pixel on the
        // bar that stands out from it most.
        const QRgb bar = image.pixel(2, 1);
        // Walks right along the row of pixels the bar's colour came from, until a pixel reaches a
        // contrast of 1.5 with it or the image ends. Pixels past the bar would otherwise pass for
        // text.
        int end = 2;
        while (end < image.width() && contrast(image.pixel(end, 1), bar) < 1.5)
            ++end;
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 2; x < end; ++x)
                best = std::max(best, contrast(bar, image.pixel(x, y)));
        // On a black bar, a text of luminance 0.04 reaches 0.09 / 0.05 = 1.8 and is reported; 0.06
        // gives 2.2 and passes.
        if (best < 2)
            found << QStringLiteral("%1: %2's list draws \"%3\" at a contrast of %4 on %5")
                             .arg(pageName, describe(box), box->itemText(row))
                             .arg(best, 0, 'f', 2)
                             .arg(QColor(bar).name());
    }
    return found;
}

} // namespace nuv::test
