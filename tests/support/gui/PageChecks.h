#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace nuv::test {

// Texts a user would see cut on a shown page: each visible label, push button, check box,
// radio button, group box title, tab and header section whose text, in the control's own
// font, is wider than the room the control gives it. One line per text, naming the page,
// the object and both widths. Objects named in `exempt` (an unnamed one as its nearest named
// ancestor and its class: "psTreeWidget/QHeaderView") are left out.
QStringList cutTexts(const QWidget *page, const QString &pageName,
                     const QStringList &exempt = {});

// Combo boxes whose popup list draws the current item's text in a colour that hardly
// stands out from the bar behind it. Opens and closes each enabled list of the page.
QStringList unreadableComboLists(QWidget *page, const QString &pageName);

} // namespace nuv::test
